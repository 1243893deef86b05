// Rows of one table that act on one target. Nodal and distributed rows are
// applied in order, and a later row replaces an earlier one in each
// component both of them give; they are not added. Edge rows on one side
// and freedom are added. An engineer may expect the other rule, so the model
// check names the rows that meet at a node, element or element side.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <utility>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

// At most this many targets of one meeting of rows are named.
constexpr std::size_t kTargetsShown = 10;

// The components (bit j for component j) that a row's flags give.
unsigned ComponentMask(const NodalRow& row) {
    unsigned mask = 0;
    for (std::size_t j = 0; j < 6 && j < row.flags.size(); ++j)
        if (Acts(row.flags[j])) mask |= 1u << j;
    return mask;
}

// "1 and 2", "1, 2 and 3".
std::string RowList(const std::vector<int>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

// Per target the rows (1-based) that act on it, with their components.
template <class Key>
using RowsAt = std::map<Key, std::vector<std::pair<int, unsigned>>>;

// The rows of a target that give a component a later row gives again, with
// that later row; targets met by the same rows are grouped.
template <class Key>
std::map<std::vector<int>, std::vector<Key>> Meetings(const RowsAt<Key>& rowsAt) {
    std::map<std::vector<int>, std::vector<Key>> targetsOf;
    for (const auto& [target, rows] : rowsAt) {
        std::vector<int> meeting;
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t k = i + 1; k < rows.size(); ++k)
                if (rows[i].second & rows[k].second) {
                    meeting.push_back(rows[i].first);
                    meeting.push_back(rows[k].first);
                }
        if (meeting.empty()) continue;
        std::sort(meeting.begin(), meeting.end());
        meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
        targetsOf[meeting].push_back(target);
    }
    return targetsOf;
}

// "node 3", "nodes 2, 3, ... (12 in all)".
std::string TargetList(const char* noun, const std::vector<std::string>& names) {
    std::string text = std::string(noun) + (names.size() == 1 ? " " : "s ");
    for (std::size_t i = 0; i < names.size() && i < kTargetsShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kTargetsShown) text += ", ... (" + std::to_string(names.size()) + " in all)";
    return text;
}

// A table whose rows given twice for one target draw a warning.
template <typename Kind>
struct RepeatTable {
    Kind kind;
    const char* table;
    const char* keyword;
    const char* verb;
};

const RepeatTable<NodalKind> kNodalRepeats[4] = {
    {NodalKind::Load, "Nodal Loads", "NODAL_LOAD_DATA", "loaded"},
    {NodalKind::Stiffness, "Nodal Stiffness", "NODAL_STIFFNESS_DATA", "sprung"},
    {NodalKind::DistributedLoad, "Distributed Loads", "DISTRIBUTED_LOAD_DATA", "loaded"},
    {NodalKind::DistributedStiffness, "Distributed Stiffness", "DISTRIBUTED_STIFFNESS_DATA", "sprung"},
};

const RepeatTable<EdgeKind> kEdgeRepeats[2] = {
    {EdgeKind::Load, "Edge Loads", "EDGE_LOAD_DATA", "loaded"},
    {EdgeKind::Stiffness, "Edge Stiffness", "EDGE_STIFFNESS_DATA", "sprung"},
};

}  // namespace

std::vector<int> ModelData::TargetNumbers(SetKind kind, const std::string& text) const {
    std::vector<int> numbers;
    const setwalk::SetLookup sets(GetSetTable(kind));
    setwalk::SetNames met;
    const auto addSet = [&](const std::string& name, const auto& self) -> void {
        if (name == "ALL") {
            if (kind == SetKind::Node)
                for (const NodeRow* r = nodeTable ? nodeTable->GetHead() : nullptr; r; r = r->next)
                    numbers.push_back(r->id);
            else
                for (const ElementRow* r = elementTable ? elementTable->GetHead() : nullptr; r; r = r->next)
                    numbers.push_back(r->id);
            return;
        }
        const SetRow* set = sets.Find(name);
        if (!set || !met.insert(name).second) return;
        setwalk::WalkSetMembers(
            set->members.get(), NumberLimit(kind), [&](int n, int) { numbers.push_back(n); },
            [&](const std::string& inner) { self(inner, self); });
    };
    setwalk::ForEachTargetItem(
        text, [&](int n) { numbers.push_back(n); }, [&](const std::string& name) { addSet(name, addSet); });
    numbers.erase(std::remove_if(numbers.begin(), numbers.end(), [&](int n) { return !NumberExists(kind, n); }),
                  numbers.end());
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<int> ModelData::TargetNodeNumbers(const std::string& text) const {
    return TargetNumbers(SetKind::Node, text);
}

std::vector<std::string> ModelData::RepeatedNodalRows(NodalKind kind, const char* table, const char* keyword,
                                                      const char* verb) const {
    const NodalActionTable* rowsTable = GetNodalActionTable(kind);
    if (!rowsTable) return {};
    const SetKind target = TargetOf(kind);
    RowsAt<int> rowsAt;
    int row = 0;
    for (const NodalRow* r = rowsTable->GetHead(); r; r = r->next) {
        ++row;
        const unsigned mask = ComponentMask(*r);
        if (mask == 0) continue;
        for (int n : TargetNumbers(target, r->target)) rowsAt[n].emplace_back(row, mask);
    }
    std::vector<std::string> warnings;
    for (const auto& [rows, targets] : Meetings(rowsAt)) {
        std::vector<std::string> names;
        for (int n : targets) names.push_back(std::to_string(n));
        warnings.push_back(std::string(table) + " (" + keyword +
                           "): " + TargetList(target == SetKind::Node ? "node" : "element", names) +
                           (names.size() == 1 ? " is " : " are ") + verb + " by rows " + RowList(rows) + "; row " +
                           std::to_string(rows.back()) + " is used");
    }
    return warnings;
}

std::vector<std::string> ModelData::RepeatedEdgeRows(EdgeKind kind, const char* table, const char* keyword,
                                                     const char* verb) const {
    const EdgeActionTable* rowsTable = GetEdgeActionTable(kind);
    if (!rowsTable) return {};
    // Per element side the rows that act on it, one component per freedom.
    RowsAt<std::pair<int, int>> rowsAt;
    int row = 0;
    for (const EdgeRow* r = rowsTable->GetHead(); r; r = r->next) {
        ++row;
        if (r->dof < 1 || r->dof > 6) continue;
        EdgeActionTable one, sides;
        one.AddEdgeActionRow(r->target, r->side, r->dof, r->values);
        ExpandEdgeTable(sides, &one);
        for (const EdgeRow* s = sides.GetHead(); s; s = s->next)
            rowsAt[{std::atoi(s->target.c_str()), s->side}].emplace_back(row, 1u << (r->dof - 1));
    }
    std::vector<std::string> warnings;
    for (const auto& [rows, targets] : Meetings(rowsAt)) {
        std::vector<std::string> names;
        for (const auto& [element, side] : targets)
            names.push_back(std::to_string(element) + " side " + std::to_string(side));
        warnings.push_back(std::string(table) + " (" + keyword + "): " + TargetList("element", names) +
                           (names.size() == 1 ? " is " : " are ") + verb + " by rows " + RowList(rows) +
                           "; the rows are added");
    }
    return warnings;
}

std::vector<std::string> ModelData::OverlappingLoads() const {
    std::vector<std::string> warnings;
    for (const RepeatTable<NodalKind>& t : kNodalRepeats) {
        // Under a soil model the nodal springs are not used (a warning of
        // its own says so).
        if (t.kind == NodalKind::Stiffness && soilModel != SoilKind::Winkler) continue;
        for (std::string& w : RepeatedNodalRows(t.kind, t.table, t.keyword, t.verb)) warnings.push_back(std::move(w));
    }
    for (const RepeatTable<EdgeKind>& t : kEdgeRepeats)
        for (std::string& w : RepeatedEdgeRows(t.kind, t.table, t.keyword, t.verb)) warnings.push_back(std::move(w));
    return warnings;
}

void ModelData::WarnOverlappingLoads(std::ostream& out) const {
    for (const std::string& warning : OverlappingLoads()) out << "   Warning:\n       " << warning << '\n';
}
