// Resolution of the loosely named targets of the input tables into concrete
// nodes, elements and element sides: the per-node and per-element working
// tables, edge expansion, the nodes of nonlinear springs, material
// assignment and the set questions.
//
// Target texts are comma lists. An item beginning with a digit 1..9 is a
// number, any other item the name of a set ("ALL" for every node, element or
// side). Numbers that name nothing and names that name no set contribute
// nothing. A set that names itself, directly or through other sets, is
// followed once along each path and then ignored, so no expansion loops.

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

using setwalk::FindSetRow;
using setwalk::ForEachTargetItem;
using setwalk::WalkSetMembers;

bool OnPath(const std::vector<std::string>& path, const std::string& name) {
    return std::find(path.begin(), path.end(), name) != path.end();
}

std::vector<double> SixValues(const NodalRow* row) {
    std::vector<double> v(6, 0.0);
    for (std::size_t j = 0; j < 6 && j < row->values.size(); ++j) v[j] = row->values[j];
    return v;
}

std::vector<int> SixFlags(const NodalRow* row) {
    std::vector<int> f(6, 0);
    for (std::size_t j = 0; j < 6 && j < row->flags.size(); ++j) f[j] = row->flags[j];
    return f;
}

int EdgeFlagAt(const std::vector<int>& flags, int row, int side) {
    const std::size_t k = static_cast<std::size_t>(4 * row + side);
    return k < flags.size() ? flags[k] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Working tables

void ModelData::PrepareExpandedTable(SetKind kind) {
    if (kind != SetKind::Node && kind != SetKind::Element) return;
    std::unique_ptr<NodalActionTable>& table = kind == SetKind::Node ? perNodeTable : perElementTable;
    const int rows = kind == SetKind::Node ? GetNodeCount() : GetElementCount();
    if (table) {
        table->CountRows();
        table->RebuildIndex();
    }
    if (table && table->GetCount() == rows) {
        ResetExpandedTable(kind);
        return;
    }
    static const std::array<double, 6> zeros{};
    static const std::array<int, 6> noFlags{};
    table = std::make_unique<NodalActionTable>();
    table->SetModel(this);
    for (int i = 0; i < rows; ++i) table->AddNodalActionRow("0", zeros, noFlags);
    table->CountRows();
    table->RebuildIndex();
    (kind == SetKind::Node ? perNodeTouched : perElementTouched) = 0;
}

void ModelData::ResetExpandedTable(SetKind kind) {
    if (kind != SetKind::Node && kind != SetKind::Element) return;
    NodalActionTable* table = kind == SetKind::Node ? perNodeTable.get() : perElementTable.get();
    (kind == SetKind::Node ? perNodeTouched : perElementTouched) = 0;
    if (!table) return;
    for (NodalRow* r = table->GetHead(); r; r = r->next) {
        r->target.assign(1, '0');
        r->flags.assign(6, 0);
        r->values.assign(6, 0.0);
    }
}

void ModelData::ApplyActionToRow(SetKind kind, int position, const std::vector<double>& values,
                                 const std::vector<int>& flags) {
    NodalActionTable* table = kind == SetKind::Node      ? perNodeTable.get()
                              : kind == SetKind::Element ? perElementTable.get()
                                                         : nullptr;
    if (!table) return;
    NodalRow* row = table->RowOrNull(position);
    if (!row) return;
    int number = 0;
    if (kind == SetKind::Node) {
        const NodeRow* n = nodeTable ? nodeTable->RowOrNull(position) : nullptr;
        number = n ? n->id : 0;
    } else {
        const ElementRow* e = elementTable ? elementTable->RowOrNull(position) : nullptr;
        number = e ? e->id : 0;
    }
    if (row->target == "0") ++(kind == SetKind::Node ? perNodeTouched : perElementTouched);
    row->target = std::to_string(number);
    if (row->flags.size() < 6) row->flags.resize(6, 0);
    if (row->values.size() < 6) row->values.resize(6, 0.0);
    for (std::size_t j = 0; j < 6; ++j) {
        // A component acts where its flag is not off, as the grid, the
        // symbols and the in-plane check take it, and then it is on (the
        // model check refuses every flag other than off and on before a run).
        if (!Acts(j < flags.size() ? flags[j] : CodeNumber(ActionFlag::Off))) continue;
        row->flags[j] = CodeNumber(ActionFlag::On);
        row->values[j] = j < values.size() ? values[j] : 0.0;
    }
}

namespace {

struct SetApplier {
    ModelData& model;
    SetKind kind;
    const std::vector<double>& values;
    const std::vector<int>& flags;
    setwalk::SetLookup sets;
    setwalk::SetNames path;

    int Position(int number) const {
        return kind == SetKind::Node ? model.NodeRowOfNumber(number) : model.ElementRowOfNumber(number);
    }
    int Limit() const { return model.NumberLimit(kind); }

    void Apply(const std::string& name) {
        if (name == "ALL") {
            const int rows = kind == SetKind::Node ? model.GetNodeCount() : model.GetElementCount();
            for (int i = 0; i < rows; ++i) model.ApplyActionToRow(kind, i, values, flags);
            return;
        }
        const SetRow* set = sets.Find(name);
        if (!set || !path.insert(name).second) return;
        WalkSetMembers(
            set->members.get(), Limit(),
            [&](int n, int) {
                const int p = Position(n);
                if (p >= 0) model.ApplyActionToRow(kind, p, values, flags);
            },
            [&](const std::string& nested) { Apply(nested); });
        path.erase(name);
    }
};

}  // namespace

void ModelData::ApplyActionToSet(SetKind kind, const std::string& name, const std::vector<double>& values,
                                 const std::vector<int>& flags) {
    if (kind != SetKind::Node && kind != SetKind::Element) return;
    SetApplier applier{*this, kind, values, flags, setwalk::SetLookup(GetSetTable(kind)), {}};
    applier.Apply(name);
}

int ModelData::ExpandNodalTable(SetKind kind, const NodalActionTable* table, bool reset) {
    if (kind != SetKind::Node && kind != SetKind::Element) return 0;
    if (table) {
        for (const NodalRow* row = table->GetHead(); row; row = row->next) {
            const std::vector<double> values = SixValues(row);
            const std::vector<int> flags = SixFlags(row);
            ForEachTargetItem(
                row->target,
                [&](int number) {
                    const int p = kind == SetKind::Node ? NodeRowOfNumber(number) : ElementRowOfNumber(number);
                    if (p >= 0) ApplyActionToRow(kind, p, values, flags);
                },
                [&](const std::string& name) { ApplyActionToSet(kind, name, values, flags); });
        }
    }
    const int touched = kind == SetKind::Node ? perNodeTouched : perElementTouched;
    if (reset) ResetExpandedTable(kind);
    return touched;
}

// ---------------------------------------------------------------------------
// Edge expansion

namespace {

// The emit of an edge walk that passes each element side on once: a side
// that a set reaches twice (listed twice, in two overlapping ranges or
// through two nested sets) is acted on once, as a node or element is.
template <class Emit>
auto EmitOnce(Emit emit) {
    return [emit, seen = std::unordered_set<long long>()](int element, int side) mutable {
        const long long key = (static_cast<long long>(element) << 32) | static_cast<std::uint32_t>(side);
        if (seen.insert(key).second) emit(element, side);
    };
}

// Walks the element sides an edge target names and calls emit(element
// number, side) for each; a set gives each of its sides once, "ALL" every
// distinct side of the mesh once.
struct EdgeWalker {
    const ModelData& model;
    setwalk::SetLookup sets{model.GetSetTable(SetKind::Edge)};
    setwalk::SetNames path{};

    template <class Emit>
    void Set(const std::string& name, Emit emit) {
        auto once = EmitOnce(emit);
        Walk(name, once);
    }

    // Each item of a row acts on its own: a row naming one side twice
    // gives it twice (each set in it holds a side once).
    template <class Emit>
    void Row(const EdgeRow* row, Emit emit) {
        ForEachTargetItem(
            row->target,
            [&](int n) {
                if (model.ElementRowOfNumber(n) >= 0) emit(n, row->side);
            },
            [&](const std::string& name) { Set(name, emit); });
    }

private:
    template <class Emit>
    void Walk(const std::string& name, Emit& emit) {
        if (name == "ALL") {
            const ElementTable* t = model.GetElementTable();
            const int rows = t ? t->GetCount() : 0;
            for (int j = 0; j < rows; ++j)
                for (int k = 0; k < 4; ++k) {
                    const int flag = EdgeFlagAt(model.edgeFlags, j, k);
                    if (flag == 0 || flag == 1) emit(t->GetRow(j)->id, k + 1);
                }
            return;
        }
        const SetRow* set = sets.Find(name);
        if (!set || !path.insert(name).second) return;
        WalkSetMembers(
            set->members.get(), model.elementLookup.Largest(),
            [&](int n, int side) {
                if (model.ElementRowOfNumber(n) >= 0) emit(n, side);
            },
            [&](const std::string& nested) { Walk(nested, emit); });
        path.erase(name);
    }
};

}  // namespace

int ModelData::CountEdgeExpansion(const EdgeActionTable* table) const {
    if (!table) return 0;
    int count = 0;
    EdgeWalker walker{*this};
    for (const EdgeRow* row = table->GetHead(); row; row = row->next) walker.Row(row, [&](int, int) { ++count; });
    return count;
}

int ModelData::CountEdgeSetExpansion(const std::string& name) const {
    int count = 0;
    EdgeWalker walker{*this};
    walker.Set(name, [&](int, int) { ++count; });
    return count;
}

void ModelData::ExpandEdgeTable(EdgeActionTable& target, const EdgeActionTable* table) const {
    if (!table) return;
    EdgeWalker walker{*this};
    for (const EdgeRow* row = table->GetHead(); row; row = row->next)
        walker.Row(row, [&](int element, int side) {
            target.AddEdgeActionRow(std::to_string(element), side, row->dof, row->values);
        });
}

void ModelData::ExpandEdgeSet(EdgeActionTable& target, const std::string& name, const std::array<double, 3>& values,
                              int, int dof) const {
    EdgeWalker walker{*this};
    walker.Set(name,
               [&](int element, int side) { target.AddEdgeActionRow(std::to_string(element), side, dof, values); });
}

// ---------------------------------------------------------------------------
// Nonlinear springs, materials, set questions

bool ModelData::NodeInActionList(int node, const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), node) != list.end();
}

void ModelData::CollectNonlinearNodes(std::vector<int>& nodes, std::vector<int>& springs) const {
    nodes.clear();
    springs.clear();
    std::unordered_set<int> seen;
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next) {
        int spring = 0;
        int position = 1;
        for (const NonlinearSpring* s = nonlinearSprings; s; s = s->next, ++position)
            if (s->name == a->springName) {
                spring = position;
                break;
            }
        for (int n : SetNodeList(a->nodeText, a->setSelector ? NodeListKind::SetName : NodeListKind::Numbers)) {
            if (NodeRowOfNumber(n) < 0 || !seen.insert(n).second) continue;
            nodes.push_back(n);
            springs.push_back(spring);
        }
    }
}

void ModelData::AssignMaterialsToElements() {
    if (!materialTable || !elementTable) return;
    int i = 0;
    for (const MaterialRow* m = materialTable->GetHead(); m; m = m->next, ++i) {
        ForEachTargetItem(
            m->element,
            [&](int number) {
                const int row = ElementRowOfNumber(number);
                if (ElementRow* e = row >= 0 ? elementTable->RowOrNull(row) : nullptr) e->material = i + 1;
            },
            [&](const std::string& name) { AssignMaterialToSet(name, i + 1); });
    }
}

int ModelData::FindSetIndex(SetKind kind, const std::string& name) const {
    const SetTable* table = GetSetTable(kind);
    if (!table) return -1;
    int i = 0;
    for (const SetRow* s = table->GetHead(); s; s = s->next, ++i)
        if (s->name == name) return i;
    return -1;
}

namespace {

bool InSet(const ModelData& model, int id, const std::string& name, SetKind kind, std::vector<std::string>& path) {
    if (name == "ALL") return true;
    if (OnPath(path, name)) return false;
    const SetRow* set = FindSetRow(model.GetSetTable(kind), name);
    if (!set || !set->members) return false;
    // Members above the id (edge sets: elements past id / 4 + 1) cannot
    // match, so the walk stops there.
    const int limit = kind == SetKind::Edge ? std::max(id, 0) / 4 + 1 : id;
    path.push_back(name);
    bool found = false;
    WalkSetMembers(
        set->members.get(), limit,
        [&](int v, int side) {
            const long long value = kind == SetKind::Edge ? 4LL * (v - 1) + side : v;
            if (value == id) found = true;
        },
        [&](const std::string& nested) {
            if (!found && InSet(model, id, nested, kind, path)) found = true;
        });
    path.pop_back();
    return found;
}

}  // namespace

int ModelData::IsInSet(int id, const std::string& name, SetKind kind) const {
    std::vector<std::string> path;
    return InSet(*this, id, name, kind, path) ? 1 : 0;
}

std::string ModelData::FindNextSetContaining(int id, SetKind kind, const std::string& current,
                                             const std::string& excluded) const {
    const SetTable* table = GetSetTable(kind);
    if (!table) return "0";
    std::vector<const SetRow*> sets;
    for (const SetRow* s = table->GetHead(); s; s = s->next) sets.push_back(s);
    if (sets.empty()) return "0";
    const int n = static_cast<int>(sets.size());
    int start = 0;
    for (int i = 0; i < n; ++i)
        if (sets[static_cast<std::size_t>(i)]->name == current) {
            start = i;
            break;
        }
    for (int k = 1; k <= n; ++k) {
        const SetRow* s = sets[static_cast<std::size_t>((start + k) % n)];
        if (s->name != excluded && IsInSet(id, s->name, kind)) return s->name;
    }
    return "0";
}

int ModelData::ElementOfNode(int node) const {
    if (!elementTable) return 0;
    for (const ElementRow* e = elementTable->GetHead(); e; e = e->next)
        if (std::find(e->nodes.begin(), e->nodes.end(), node) != e->nodes.end()) return e->id;
    return 0;
}

void ModelData::StoreCutLines(const CutLineTable& lines) {
    auto fresh = std::make_unique<CutLineTable>();
    fresh->CopyCutLineTable(lines);
    fresh->SetModel(this);
    storedCutLines = std::move(fresh);
}
