// Handing a dialog's working copy of a table back to the model. The model's
// table object is kept and its rows overwritten when the row counts agree;
// otherwise the model gets a new table holding a full copy. A change is
// counted only when something changed (never for grid lines).

#include "model/ModelCodes.h"
#include "model/ModelData.h"

namespace {

// Keeps `slot` and copies values when the counts agree (and `sameShape`),
// else replaces it by a full copy of `copy`. Returns true when the model's
// table changed.
template <class Table, class Compare, class CopyValues, class CopyAll>
bool ReplaceTable(std::unique_ptr<Table>& slot, const Table& copy, ModelData* model, bool sameShape, Compare differ,
                  CopyValues copyValues, CopyAll copyAll) {
    if (slot && sameShape && slot->GetCount() == copy.GetCount()) {
        if (!(slot.get()->*differ)(copy)) return false;
        (slot.get()->*copyValues)(copy);
        slot->SetModel(model);
        return true;
    }
    auto fresh = std::make_unique<Table>();
    (fresh.get()->*copyAll)(copy);
    fresh->SetModel(model);
    slot = std::move(fresh);
    return true;
}

}  // namespace

void ModelData::ReplaceNodalTable(const NodalActionTable& copy) {
    // A copy of no kind (a working table) has no place among the model's tables.
    const std::optional<NodalKind> kind = copy.GetNodalKind();
    if (!kind) return;
    const std::size_t i = static_cast<std::size_t>(CodeNumber(*kind) - 1);
    if (i >= nodalTables.size()) return;
    auto& slot = nodalTables[i];
    if (ReplaceTable(slot, copy, this, true, &NodalActionTable::CompareWith,
                     &NodalActionTable::CopyNodalActionRowValues, &NodalActionTable::CopyFrom))
        NoteChange();
}

void ModelData::ReplaceConcentratedTable(const ConcentratedActionTable& copy) {
    const std::optional<PointKind> kind = copy.GetPointKind();
    if (kind != PointKind::Load && kind != PointKind::Stiffness) return;
    auto& slot = kind == PointKind::Load ? concentratedLoads : concentratedStiffness;
    if (ReplaceTable(slot, copy, this, true, &ConcentratedActionTable::CompareConcentratedActionTable,
                     &ConcentratedActionTable::CopyConcentratedActionRowValues,
                     &ConcentratedActionTable::CopyConcentratedActionTable))
        NoteChange();
}

void ModelData::ReplaceEdgeTable(const EdgeActionTable& copy) {
    const std::optional<EdgeKind> kind = copy.GetEdgeKind();
    if (kind != EdgeKind::Load && kind != EdgeKind::Stiffness) return;
    auto& slot = kind == EdgeKind::Load ? edgeLoads : edgeStiffness;
    if (ReplaceTable(slot, copy, this, true, &EdgeActionTable::CompareEdgeActionTable,
                     &EdgeActionTable::CopyEdgeActionRowValues, &EdgeActionTable::CopyEdgeActionTable))
        NoteChange();
}

void ModelData::ReplaceElementTable(const ElementTable& copy) {
    const bool sameShape = elementTable && elementTable->GetNodesPerElement() == copy.GetNodesPerElement();
    const ElementTable* before = elementTable.get();
    if (ReplaceTable(elementTable, copy, this, sameShape, &ElementTable::CompareElementTable,
                     &ElementTable::CopyElementRowValues, &ElementTable::CopyElementTable))
        NoteChange();
    if (elementTable.get() != before) edgeFlags.assign(static_cast<std::size_t>(elementTable->GetCount()) * 4, 0);
    // Element numbers may have changed: the number maps follow the table.
    RebuildNodeIndex();
    if (edgeFlags.size() != static_cast<std::size_t>(elementTable->GetCount()) * 4)
        edgeFlags.assign(static_cast<std::size_t>(elementTable->GetCount()) * 4, 0);
    BuildEdgeFlags();
    // The material rows name elements by number and through sets.
    AssignMaterialsToElements();
}

void ModelData::ReplaceGridLineTable(GridDirection kind, const NodeTable& copy) {
    if (kind != GridDirection::X && kind != GridDirection::Y) return;
    ReplaceTable(gridTables[kind == GridDirection::X ? 0 : 1], copy, this, true, &NodeTable::CompareNodeTable,
                 &NodeTable::CopyNodeRowValues, &NodeTable::CopyNodeTable);
}

void ModelData::ReplaceSetMembers(SetKind kind, const std::string& name, const SetMemberList& members) {
    SetTable* table = GetSetTable(kind);
    if (!table) return;
    const int index = table->FindRowByName(name);
    if (index < 0) return;
    SetRow* set = table->GetRow(index);
    if (set->members && set->members->GetCount() == members.GetCount()) {
        if (!set->members->CompareSetMemberList(members)) return;
        set->members->CopySetMemberRowValues(members);
    } else {
        table->ReplaceSetRowMembers(index, &members);
    }
    NoteChange();
    // Material rows that name the set now reach other elements.
    if (kind == SetKind::Element) AssignMaterialsToElements();
}

void ModelData::ReplaceMaterialTable(const MaterialTable& copy) {
    if (ReplaceTable(materialTable, copy, this, true, &MaterialTable::CompareMaterialTable,
                     &MaterialTable::CopyMaterialRowValues, &MaterialTable::CopyMaterialTable))
        NoteChange();
    AssignMaterialsToElements();
}

void ModelData::ReplaceNodeTable(const NodeTable& copy) {
    // Decided on the node count field; the table itself must agree as well
    // before its rows are overwritten in place.
    const bool sameShape = nodeCount == copy.GetCount() && nodeTable && nodeTable->GetCount() == copy.GetCount();
    const NodeTable* before = nodeTable.get();
    if (ReplaceTable(nodeTable, copy, this, sameShape, &NodeTable::CompareNodeTable, &NodeTable::CopyNodeRowValues,
                     &NodeTable::CopyNodeTable))
        NoteChange();
    if (nodeTable.get() != before) nodeCount = nodeTable->GetCount();
    RebuildNodeIndex();
}

void ModelData::ReplaceSetTable(const SetTable& copy) {
    if (!copy.GetSetKind()) return;
    const SetKind kind = *copy.GetSetKind();
    const int k = CodeNumber(kind);
    auto& slot = setTables[static_cast<std::size_t>(k - 1)];
    if (ReplaceTable(slot, copy, this, true, &SetTable::CompareSetTable, &SetTable::CopySetRowValues,
                     &SetTable::CopySetTable))
        NoteChange();
    if (kind == SetKind::Element) AssignMaterialsToElements();
}
