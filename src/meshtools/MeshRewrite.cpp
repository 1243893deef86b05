/*
 * Installs a rebuilt mesh into the model. MakeNewTables first builds every replacement table from
 * the old model and the LocalGridMesh; InstallRebuiltMesh then swaps them in and fixes node paths.
 * A Renumbering, read from the old model's number maps, turns an old node into its new number and
 * an old element or element side into its sub-elements. Set members, action targets and material
 * texts are split into items, their numbers expanded through it and their names kept. Tables that
 * name elements are rewritten only when the plan renumbers elements. Node paths are paired with
 * the stored ones by position and copied back only when they differ.
 */
#include "meshtools/MeshRewrite.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

using setwalk::ForEachInRange;
using setwalk::IsNumberItem;
using setwalk::ListItems;

// What a number in a text refers to.
enum class Ref { Node, Element, Edge };

// Old numbers to new ones, read from the model before anything is replaced.
class Renumbering {
public:
    // The highest old node and element numbers bound the ranges that set members expand over.
    Renumbering(const ModelData& model, const LocalGridMesh& mesh) : model_(model), mesh_(mesh) {
        nodeLimit_ = model.GetNodeTable() ? model.GetNodeTable()->MaxNodeId() : 0;
        elementLimit_ = model.GetElementTable() ? model.GetElementTable()->MaxId() : 0;
    }

    // New number of an old node; 0 when it has no place or never existed.
    int NodeNumber(int oldNumber) const {
        // Old number to old row through the model's number map, then row to new index; a node map
        // entry of -1 gives -1 + 1 = 0, and index 6 gives number 7.
        const int row = model_.NodeRowOfNumber(oldNumber);
        if (row < 0 || row >= static_cast<int>(mesh_.nodeMap.size())) return 0;
        return mesh_.nodeMap[static_cast<std::size_t>(row)] + 1;
    }

    // Appends the new numbers an old number stands for (edge rows: the
    // sub-elements along `side`, in order along the side).
    void Expand(Ref ref, int oldNumber, int side, std::vector<int>& out) const {
        if (ref == Ref::Node) {
            if (const int n = NodeNumber(oldNumber)) out.push_back(n);
            return;
        }
        const int row = model_.ElementRowOfNumber(oldNumber);
        if (row < 0) return;
        const int a = mesh_.a, b = mesh_.b;
        // A parent's sub-elements are consecutive: old row 2 with a = 3, b = 2 starts at 2 * 6 + 1
        // = 13.
        const int first = SubElementIndex(row, 0, a, b) + 1;
        if (ref == Ref::Element) {
            for (int k = 0; k < a * b; ++k) out.push_back(first + k);
            return;
        }
        // Side 1 is the first sub-element row, 2 the last column, 3 the last row, 4 the first
        // column, each listed by increasing index. With a = 3, b = 2 and first = 1, side 2 gives
        // 3, 6; side 3 gives 4, 5, 6; side 4 gives 1, 4.
        switch (side) {
            case 1:
                for (int u = 0; u < a; ++u) out.push_back(first + u);
                break;
            case 2:
                for (int v = 0; v < b; ++v) out.push_back(first + v * a + a - 1);
                break;
            case 3:
                for (int u = 0; u < a; ++u) out.push_back(first + (b - 1) * a + u);
                break;
            case 4:
                for (int v = 0; v < b; ++v) out.push_back(first + v * a);
                break;
            default: break;  // no such side: names nothing
        }
    }

    // Edge references use the element bound, since an edge is named by its element.
    int Limit(Ref ref) const { return ref == Ref::Node ? nodeLimit_ : elementLimit_; }

private:
    const ModelData& model_;
    const LocalGridMesh& mesh_;
    int nodeLimit_ = 0;
    int elementLimit_ = 0;
};

// Comma-separated with no spaces; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ',';
        text += item;
    }
    return text;
}

// A text of several items with its numbers rewritten and its names kept;
// empty when nothing is left.
std::string RewriteItems(const std::string& text, Ref ref, int side, const Renumbering& renumbering) {
    // Names pass through unchanged, while each number becomes zero, one or several numbers. For
    // example, "3,A,5" with node 3 renumbered 8 and node 5 dropped becomes "8,A".
    std::vector<std::string> kept;
    std::vector<int> numbers;
    for (const std::string& item : ListItems(text)) {
        if (!IsNumberItem(item)) {
            kept.push_back(item);
            continue;
        }
        numbers.clear();
        renumbering.Expand(ref, ParseInt(item), side, numbers);
        for (int n : numbers) kept.push_back(std::to_string(n));
    }
    return Join(kept);
}

bool IsSingleNumber(const std::vector<std::string>& items) { return items.size() == 1 && IsNumberItem(items[0]); }

// ---------------------------------------------------------------------------
// Sets

void RewriteMember(const SetMemberRow& m, Ref ref, const Renumbering& renumbering, SetMemberList& out) {
    // The member is either several items, a text that is not one number (a set name), or one
    // number that may start a range with final and increment.
    const std::vector<std::string> items = ListItems(m.first);
    if (items.size() > 1) {
        const std::string text = RewriteItems(m.first, ref, m.side, renumbering);
        // The rewritten list becomes one member with no range; a text left empty drops the member.
        if (!text.empty()) out.AddSetMemberRow(text, 0, 0, m.side);
        return;
    }
    if (!IsSingleNumber(items)) {
        // A set name: edge members stay as they are.
        if (ref == Ref::Edge)
            out.AddSetMemberRow(m.first, m.final, m.increment, m.side);
        else
            out.AddSetMemberRow(m.first, 0, 0, m.side);
        return;
    }
    std::vector<int> numbers;
    // ForEachInRange walks first..final by increment, with the old highest number of this kind as
    // limit, and every visited number is expanded in order.
    ForEachInRange(ParseInt(m.first), m.final, m.increment, renumbering.Limit(ref),
                   [&](int n) { renumbering.Expand(ref, n, m.side, numbers); });
    // Edge members get one row per sub-element, each carrying the member's side; node and element
    // members are joined into one list row, which is dropped when nothing maps.
    if (ref == Ref::Edge) {
        for (int n : numbers) out.AddSetMemberRow(std::to_string(n), 0, 0, m.side);
    } else if (!numbers.empty()) {
        out.AddSetMemberRow(ModelData::JoinNumbers(numbers), 0, 0, m.side);
    }
}

bool NamesNumbers(const SetTable& table) {
    for (const SetRow* set = table.GetHead(); set; set = set->next)
        if (set->members && set->members->HasNumericMember()) return true;
    return false;
}

// A rewritten copy of the set table, or null when no member names a number.
std::unique_ptr<SetTable> RewriteSets(const SetTable* table, Ref ref, const Renumbering& renumbering) {
    // A table whose members are all names needs no rewrite; null tells the installer to keep the
    // model's table.
    if (!table || !NamesNumbers(*table)) return nullptr;
    auto copy = std::make_unique<SetTable>(table->GetSetKind());
    // The copy keeps set names and order; only each set's member list is replaced.
    copy->CopySetTable(*table);
    for (SetRow* set = copy->GetHead(); set; set = set->next) {
        if (!set->members) continue;
        SetMemberList rewritten;
        for (const SetMemberRow* m = set->members->GetHead(); m; m = m->next)
            RewriteMember(*m, ref, renumbering, rewritten);
        rewritten.CountRows();
        rewritten.RebuildIndex();
        set->members->CopySetMemberList(&rewritten);
    }
    return copy;
}

// ---------------------------------------------------------------------------
// Action tables: each row becomes the rows of its rewritten target, made by
// `emit(target)`; a row naming one number becomes one row per new number.

template <class Row, class Emit>
void RewriteTargets(const Row* head, Ref ref, const Renumbering& renumbering, Emit emit) {
    std::vector<int> numbers;
    for (const Row* row = head; row; row = row->next) {
        int side = 0;
        // Row types with a side field pass it on for edge expansion; other rows use 0.
        if constexpr (requires { row->side; }) side = row->side;
        const std::vector<std::string> items = ListItems(row->target);
        // One number gives one emitted row per new number, so a dropped node removes the row and a
        // split element repeats it with the same values.
        if (IsSingleNumber(items)) {
            numbers.clear();
            renumbering.Expand(ref, ParseInt(items[0]), side, numbers);
            for (int n : numbers) emit(*row, std::to_string(n));
        } else if (items.size() == 1) {
            emit(*row, row->target);
        } else if (std::string text = RewriteItems(row->target, ref, side, renumbering); !text.empty()) {
            emit(*row, text);
        }
    }
}

// A copy of the table (its kind and parameters by `copyAll`) with every row
// rewritten and appended by `add(table, row, target)`; null for an empty
// table.
template <class Table, class CopyAll, class Add>
std::unique_ptr<Table> RewriteActions(const Table* table, Ref ref, const Renumbering& renumbering, CopyAll copyAll,
                                      Add add) {
    if (!table || table->GetCount() == 0) return nullptr;
    auto copy = std::make_unique<Table>();
    (copy.get()->*copyAll)(*table);
    // After copyAll, any copied rows are cleared so the table holds only rewritten rows.
    copy->DeleteRows();
    RewriteTargets(table->GetHead(), ref, renumbering,
                   [&](const auto& row, const std::string& target) { add(*copy, row, target); });
    copy->CountRows();
    copy->RebuildIndex();
    return copy;
}

std::unique_ptr<NodalActionTable> RewriteNodal(const NodalActionTable* table, Ref ref, const Renumbering& renumbering) {
    return RewriteActions(table, ref, renumbering, &NodalActionTable::CopyFrom,
                          [](NodalActionTable& t, const NodalRow& row, const std::string& target) {
                              // Values and flags go unchanged to each new row.
                              t.AddNodalActionRow(target, row.values, row.flags);
                          });
}

std::unique_ptr<EdgeActionTable> RewriteEdges(const EdgeActionTable* table, const Renumbering& renumbering) {
    return RewriteActions(table, Ref::Edge, renumbering, &EdgeActionTable::CopyEdgeActionTable,
                          [](EdgeActionTable& t, const EdgeRow& row, const std::string& target) {
                              // The side stays with each row; it already chose which sub-elements
                              // the target lists.
                              t.AddEdgeActionRow(target, row.side, row.dof, row.values);
                          });
}

// Material texts name elements and element sets; their numbers become the
// sub-elements. A text left without items names nothing: "0".
std::unique_ptr<MaterialTable> RewriteMaterials(const MaterialTable* table, const Renumbering& renumbering) {
    if (!table || table->GetCount() == 0) return nullptr;
    auto copy = std::make_unique<MaterialTable>();
    copy->CopyMaterialTable(*table);
    bool changed = false;
    for (MaterialRow* row = copy->GetHead(); row; row = row->next) {
        const std::vector<std::string> items = ListItems(row->element);
        // Rows naming only sets are left alone and do not count as a change.
        if (std::none_of(items.begin(), items.end(), IsNumberItem)) continue;
        std::string text = RewriteItems(row->element, Ref::Element, 0, renumbering);
        row->element = text.empty() ? "0" : text;
        changed = true;
    }
    // Null when no row named a number, so the model's material table is kept.
    return changed ? std::move(copy) : nullptr;
}

// ---------------------------------------------------------------------------
// Node paths: start and end node, list text and node numbers follow the
// node map. A path naming a node that has no new number keeps its name and
// loses its nodes. A path between two nodes is resolved again on the new
// mesh afterwards, as reading the model file would.

struct PathUpdate {
    NodePath path;
    // When set, InstallRebuiltMesh recomputes the path's nodes instead of using mapped ones.
    bool resolve = false;
};

std::vector<PathUpdate> RewriteNodePaths(const ModelData& model, const Renumbering& renumbering) {
    std::vector<PathUpdate> updates;
    for (const NodePath* p = model.FirstNodePath(); p; p = p->next) {
        PathUpdate u{*p, false};
        bool lost = false;
        // Maps one number and records any failure; a single failure clears the whole path below.
        auto map = [&](int n) {
            const int mapped = renumbering.NodeNumber(n);
            if (mapped == 0) lost = true;
            return mapped;
        };
        // Start and end values of 0 or less are kept as they are.
        if (u.path.startNode > 0) u.path.startNode = map(u.path.startNode);
        if (u.path.endNode > 0) u.path.endNode = map(u.path.endNode);
        // Mode 1 paths do not map their node list, since it is rebuilt from the new start and end.
        if (u.path.mode == 1) {
            u.resolve = true;
        } else {
            for (int& n : u.path.nodes) n = map(n);
            // Mode 2 also rebuilds its list text from the mapped nodes.
            if (u.path.mode == 2) u.path.nodeListText = ModelData::JoinNumbers(u.path.nodes);
        }
        // Clearing resolve as well keeps a lost path from being resolved between node 0 and node
        // 0.
        if (lost) {
            u.path.startNode = u.path.endNode = 0;
            u.path.nodeListText.clear();
            u.path.nodes.clear();
            u.resolve = false;
        }
        updates.push_back(std::move(u));
    }
    return updates;
}

// ---------------------------------------------------------------------------
// New node and element tables

std::unique_ptr<NodeTable> NewNodeTable(const ModelData& model, const LocalGridMesh& mesh) {
    // Keeps the old table's column layout; new node i gets number i + 1, so numbers run from 1 to
    // NodeCount without gaps.
    auto table = std::make_unique<NodeTable>(model.GetNodeTable()->GetColumns());
    for (int i = 0; i < mesh.NodeCount(); ++i)
        table->AddNodeRow(i + 1, mesh.x[static_cast<std::size_t>(i)], mesh.y[static_cast<std::size_t>(i)],
                          mesh.z[static_cast<std::size_t>(i)]);
    table->CountRows();
    table->RebuildIndex();
    table->SortNodeRows();
    return table;
}

// Every new element takes its parent's material index; a conversion keeps
// the parent's number, a refinement numbers in creation order.
std::unique_ptr<ElementTable> NewElementTable(const ModelData& model, const LocalGridMesh& mesh,
                                              const MeshRewritePlan& plan) {
    const ElementTable& old = *model.GetElementTable();
    const int n = mesh.nodesPerElement;
    auto table = std::make_unique<ElementTable>(n);
    // Old orders are carried over, then replaced for the new node count only when the plan asks.
    table->SetIntegrationOrder1(old.GetIntegrationOrder1());
    table->SetIntegrationOrder2(old.GetIntegrationOrder2());
    if (plan.adjustIntegration) {
        table->SetIntegrationOrder1(IntegrationOrderFor(n, old.GetIntegrationOrder1()));
        table->SetIntegrationOrder2(IntegrationOrderFor(n, old.GetIntegrationOrder2()));
    }
    const int perParent = mesh.a * mesh.b;
    int index = 0;
    for (const ElementRow* parent = old.GetHead(); parent; parent = parent->next)
        for (int k = 0; k < perParent; ++k, ++index) {
            const int number = plan.elementsRenumbered ? index + 1 : parent->id;
            const int* nodes = mesh.elementNodes.data() + static_cast<std::ptrdiff_t>(index) * n;
            std::array<int, 9> numbers{};
            // Mesh indices are 0-based and node numbers are index + 1; the array fits the largest
            // order, 9.
            for (int j = 0; j < n; ++j) numbers[static_cast<std::size_t>(j)] = nodes[j] + 1;
            table->AddElementRow(number, parent->material,
                                 std::span<const int>(numbers.data(), static_cast<std::size_t>(n)));
        }
    table->CountRows();
    table->RebuildIndex();
    table->SortById();
    return table;
}

// Everything a rebuild replaces, made before the model changes.
struct NewTables {
    std::unique_ptr<NodeTable> nodes;
    std::unique_ptr<ElementTable> elements;
    // sets holds node, element and edge sets in that order; nodal and edges are indexed by
    // CodeNumber(kind) - 1; a null entry keeps the model's table.
    std::array<std::unique_ptr<SetTable>, 3> sets;
    std::array<std::unique_ptr<NodalActionTable>, 5> nodal;
    std::array<std::unique_ptr<EdgeActionTable>, 2> edges;
    std::unique_ptr<MaterialTable> materials;
    std::vector<PathUpdate> paths;
};

NewTables MakeNewTables(const ModelData& model, const LocalGridMesh& mesh, const MeshRewritePlan& plan) {
    // Built once from the unchanged model; every rewrite below reads old numbers through it.
    const Renumbering renumbering(model, mesh);
    NewTables t;
    t.nodes = NewNodeTable(model, mesh);
    t.elements = NewElementTable(model, mesh, plan);
    t.sets[0] = RewriteSets(model.GetSetTable(SetKind::Node), Ref::Node, renumbering);
    // Node constraints, loads and stiffnesses name nodes, so they follow the node map in every
    // rebuild.
    for (NodalKind k : {NodalKind::Constraint, NodalKind::Load, NodalKind::Stiffness})
        t.nodal[static_cast<std::size_t>(CodeNumber(k) - 1)] =
            RewriteNodal(model.GetNodalActionTable(k), Ref::Node, renumbering);
    // Element and edge sets, distributed actions, edge actions and materials name elements, so
    // they are rewritten only when element numbers change.
    if (plan.elementsRenumbered) {
        t.sets[1] = RewriteSets(model.GetSetTable(SetKind::Element), Ref::Element, renumbering);
        t.sets[2] = RewriteSets(model.GetSetTable(SetKind::Edge), Ref::Edge, renumbering);
        for (NodalKind k : {NodalKind::DistributedLoad, NodalKind::DistributedStiffness})
            t.nodal[static_cast<std::size_t>(CodeNumber(k) - 1)] =
                RewriteNodal(model.GetNodalActionTable(k), Ref::Element, renumbering);
        for (EdgeKind k : {EdgeKind::Load, EdgeKind::Stiffness})
            t.edges[static_cast<std::size_t>(CodeNumber(k) - 1)] =
                RewriteEdges(model.GetEdgeActionTable(k), renumbering);
        t.materials = RewriteMaterials(model.GetMaterialTable(), renumbering);
    }
    t.paths = RewriteNodePaths(model, renumbering);
    return t;
}

}  // namespace

int IntegrationOrderFor(int nodesPerElement, int order) {
    // Linear4 caps order 3 at 2, Quad8 raises 1 to 2, and any other count raises the order to at
    // least 3. For example, Quad8 to Linear4 with order 3 gives 2, and Linear4 to Quad9 with order
    // 2 gives 3.
    if (IsCode(nodesPerElement, ElementKind::Linear4)) return order == 3 ? 2 : order;
    if (IsCode(nodesPerElement, ElementKind::Quad8)) return order == 1 ? 2 : order;
    return order < 3 ? 3 : order;
}

void InstallRebuiltMesh(ModelData& model, const LocalGridMesh& mesh, const MeshRewritePlan& plan) {
    // Every replacement is built before the first Replace call, because the Renumbering reads the
    // old node and element maps.
    const NewTables t = MakeNewTables(model, mesh, plan);
    model.ReplaceNodeTable(*t.nodes);
    model.ReplaceElementTable(*t.elements);
    for (const auto& sets : t.sets)
        if (sets) model.ReplaceSetTable(*sets);
    for (const auto& nodal : t.nodal)
        if (nodal) model.ReplaceNodalTable(*nodal);
    for (const auto& edges : t.edges)
        if (edges) model.ReplaceEdgeTable(*edges);
    if (t.materials) model.ReplaceMaterialTable(*t.materials);
    // The number maps serve the path resolution below, and the callers.
    model.RebuildNodeIndex();
    NodePath* stored = model.FirstNodePath();
    // Updates are paired with the stored paths by position, and the walk stops at whichever list
    // ends first.
    for (std::size_t i = 0; stored && i < t.paths.size(); ++i, stored = stored->next) {
        NodePath path = t.paths[i].path;
        if (t.paths[i].resolve)
            model.ResolveNodePath(path.nodes, std::to_string(path.startNode), std::to_string(path.endNode));
        // Only a changed path is copied back and recorded as a model change.
        if (ModelData::IsNodePathChanged(&path, stored) || path.nodes != stored->nodes) {
            model.CopyNodePath(static_cast<int>(i), path);
            model.NoteChange();
        }
    }
}
