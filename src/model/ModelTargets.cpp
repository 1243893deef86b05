// The targets of the input tables as names of sets: who uses a set, renaming
// a set through every text that names it, and the check that every target
// names something that exists.

#include <algorithm>
#include <ostream>

#include "model/MaterialTable.h"
#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/ModelFileText.h"
#include "model/SetWalk.h"

namespace {

// Pairs a nodal table kind with `table`, its name in messages, and `keyword`, which is printed in
// parentheses after that name.
struct NodalTableName {
    NodalKind kind;
    const char* table;
    const char* keyword;
};

struct EdgeTableName {
    EdgeKind kind;
    const char* table;
    const char* keyword;
};

// Constraints, loads and stiffnesses act on nodes, the distributed ones on
// elements (TargetOf).
const NodalTableName kNodalTables[5] = {
    {NodalKind::Constraint, "Nodal Constraints", "NODAL_CONSTRAINT_DATA"},
    {NodalKind::Load, "Nodal Loads", "NODAL_LOAD_DATA"},
    {NodalKind::Stiffness, "Nodal Stiffness", "NODAL_STIFFNESS_DATA"},
    {NodalKind::DistributedLoad, "Distributed Loads", "DISTRIBUTED_LOAD_DATA"},
    {NodalKind::DistributedStiffness, "Distributed Stiffness", "DISTRIBUTED_STIFFNESS_DATA"},
};

// Edge tables always target edge sets; their rows enter TargetRows as SetKind::Edge.
const EdgeTableName kEdgeTables[2] = {
    {EdgeKind::Load, "Edge Loads", "EDGE_LOAD_DATA"},
    {EdgeKind::Stiffness, "Edge Stiffness", "EDGE_STIFFNESS_DATA"},
};

const char* const kGroupTable = "Nonlinear Nodal Stiffness";

// The comma items of a text exactly as typed (no trimming).
std::vector<std::string> Items(const std::string& text) {
    // The text is split at every comma, with nothing trimmed or dropped. An empty text gives one
    // empty item, "A,,B" gives three items, and "A, B" gives "A" and " B", so " B" does not match
    // a set named B.
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

// Only items that are not numbers are compared, each by its exact text.
bool NamesSet(const std::string& text, const std::string& name) {
    for (const std::string& item : Items(text))
        if (!setwalk::IsNumberItem(item) && item == name) return true;
    return false;
}

// The text with every name item equal to `from` replaced; true when changed.
bool RenameItems(std::string& text, const std::string& from, const std::string& to) {
    // Items are rejoined with bare commas, and because they were never trimmed, the rest of the
    // text comes back as it was. Renaming A to C in "1,A, A" gives "1,C, A", because " A" is not
    // the name A.
    std::vector<std::string> items = Items(text);
    bool changed = false;
    for (std::string& item : items)
        if (!setwalk::IsNumberItem(item) && item == from) {
            item = to;
            changed = true;
        }
    // A text with no matching item is left as it was and reported as unchanged.
    if (!changed) return false;
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i ? "," : "") + items[i];
    text = joined;
    return true;
}

const char* SetNoun(SetKind kind) {
    // Every kind that is neither Node nor Element is called an edge set.
    return kind == SetKind::Node ? "node set" : kind == SetKind::Element ? "element set" : "edge set";
}

// Edge targets name elements, so only Node gives "node".
const char* ItemNoun(SetKind kind) { return kind == SetKind::Node ? "node" : "element"; }

}  // namespace

// Rows are gathered in a fixed order: the five nodal tables, the two edge tables, the materials,
// then the nonlinear groups. Row numbers start at 1 and restart for each table, and a missing
// table adds no rows.
std::vector<ModelData::TargetRow> ModelData::TargetRows() const {
    std::vector<TargetRow> rows;
    for (const NodalTableName& n : kNodalTables) {
        int row = 0;
        if (const NodalActionTable* t = GetNodalActionTable(n.kind))
            for (const NodalRow* r = t->GetHead(); r; r = r->next)
                rows.push_back({n.table, n.keyword, ++row, TargetOf(n.kind), r->target});
    }
    for (const EdgeTableName& e : kEdgeTables) {
        int row = 0;
        if (const EdgeActionTable* t = GetEdgeActionTable(e.kind))
            for (const EdgeRow* r = t->GetHead(); r; r = r->next)
                rows.push_back({e.table, e.keyword, ++row, SetKind::Edge, r->target});
    }
    int row = 0;
    if (materialTable)
        for (const MaterialRow* m = materialTable->GetHead(); m; m = m->next)
            rows.push_back({"Material Properties", "MATERIAL_DATA", ++row, SetKind::Element, m->element});
    row = 0;
    // Every group is counted, including groups with node lists, so a row number is the group's
    // position in the list.
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next) {
        ++row;
        // A node list holds numbers only; a set name is the whole text.
        if (a->setSelector)
            rows.push_back({kGroupTable, "NONLINEAR_NODAL_STIFFNESS_DATA", row, SetKind::Node, a->nodeText});
    }
    return rows;
}

// A user is either a table row whose target names the set, or another set of the same kind that
// names it among its members. Use further down a chain of nested sets is not followed.
std::vector<std::string> ModelData::SetUsers(SetKind kind, const std::string& name) const {
    std::vector<std::string> users;
    for (const TargetRow& r : TargetRows())
        if (r.setKind == kind && NamesSet(r.text, name))
            users.push_back(std::string(r.table) + " row " + std::to_string(r.row));
    if (const SetTable* sets = GetSetTable(kind))
        for (const SetRow* s = sets->GetHead(); s; s = s->next) {
            // A set is not listed as a user of itself.
            if (s->name == name || !s->members) continue;
            for (const SetMemberRow* m = s->members->GetHead(); m; m = m->next)
                if (NamesSet(m->first, name)) {
                    users.push_back(std::string(SetNoun(kind)) + " " + s->name);
                    // Each set is listed once, however many of its member rows name the set.
                    break;
                }
        }
    return users;
}

// Only targets of the set's own kind are rewritten, so renaming node set A leaves element set A
// untouched. The returned list names each changed table or set once, while NoteChange is called
// for every changed row.
std::vector<std::string> ModelData::RenameSetInTargets(SetKind kind, const std::string& from, const std::string& to) {
    std::vector<std::string> changed;
    auto note = [&](bool renamed, const std::string& table) {
        if (renamed && std::find(changed.begin(), changed.end(), table) == changed.end()) changed.push_back(table);
        if (renamed) NoteChange();
    };
    // A nodal table is rewritten only when TargetOf gives it this set kind, so the distributed
    // tables follow element sets.
    for (const NodalTableName& n : kNodalTables)
        if (NodalActionTable* t = GetNodalActionTable(n.kind); t && TargetOf(n.kind) == kind)
            for (NodalRow* r = t->GetHead(); r; r = r->next) note(RenameItems(r->target, from, to), n.table);
    for (const EdgeTableName& e : kEdgeTables)
        if (EdgeActionTable* t = GetEdgeActionTable(e.kind); t && kind == SetKind::Edge)
            for (EdgeRow* r = t->GetHead(); r; r = r->next) note(RenameItems(r->target, from, to), e.table);
    if (materialTable && kind == SetKind::Element)
        for (MaterialRow* m = materialTable->GetHead(); m; m = m->next)
            note(RenameItems(m->element, from, to), "Material Properties");
    // A group's set name is its whole text, so it is compared as a whole rather than item by item.
    if (kind == SetKind::Node)
        for (NonlinearAction* a = nonlinearActions; a; a = a->next)
            if (a->setSelector && a->nodeText == from) {
                a->nodeText = to;
                note(true, kGroupTable);
            }
    // The member texts of every set of this kind are rewritten, the renamed set's own members
    // included. No set's own name field is changed here.
    if (SetTable* sets = GetSetTable(kind))
        for (SetRow* s = sets->GetHead(); s; s = s->next)
            if (s->members)
                for (SetMemberRow* m = s->members->GetHead(); m; m = m->next)
                    note(RenameItems(m->first, from, to), std::string(SetNoun(kind)) + " " + s->name);
    return changed;
}

// Every bad item is reported and checking goes on. The result is true when at least one error was
// written.
bool ModelData::CheckTargets(std::ostream& out) const {
    bool error = false;
    // Anything other than a node is looked up as an element, so edge targets are checked as
    // element numbers.
    auto exists = [this](SetKind kind, int number) {
        return kind == SetKind::Node ? NodeRowOfNumber(number) >= 0 : ElementRowOfNumber(number) >= 0;
    };
    auto report = [&](const TargetRow& r, const std::string& what) {
        out << "    Error:\n"
            << "      " << r.table << " (" << r.keyword << ") row " << r.row << ": " << what << '\n';
        error = true;
    };
    for (const TargetRow& r : TargetRows()) {
        // A group's unknown set leaves it without nodes, which the model
        // check reports with the group.
        if (r.table == kGroupTable) continue;
        for (const std::string& item : Items(r.text)) {
            if (setwalk::IsMalformedNumberItem(item)) continue;  // one of ItemFaults
            // A number item must name an existing row; any other item must be ALL or the name of a
            // set of the row's kind.
            if (setwalk::IsNumberItem(item)) {
                const int number = ParseInt(item);
                if (!exists(r.setKind, number))
                    report(r, "no " + std::string(ItemNoun(r.setKind)) + " " + item + " in the model");
            } else if (item != "ALL" && !setwalk::FindSetRow(GetSetTable(r.setKind), item)) {
                report(r, "no " + std::string(SetNoun(r.setKind)) + " named \"" + item + "\"");
            }
        }
    }
    // Node lists of the stiffness groups: every single node must exist (a
    // group left without any node is reported with the group).
    int row = 0;
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next) {
        ++row;
        if (a->setSelector || a->nodes.empty()) continue;
        const TargetRow r{kGroupTable, "NONLINEAR_NODAL_STIFFNESS_DATA", row, SetKind::Node, a->nodeText};
        // In the list "3,07", the item "07" is refused for its leading zero even if node 7 exists.
        for (const std::string& item : Items(a->nodeText)) {
            if (item.find(':') != std::string::npos) continue;
            // A leading 0 makes a set member item a set name; here it would
            // quietly be a number: refused alike in both.
            if (!item.empty() && item[0] == '0')
                report(r, "\"" + item + "\" is not a node number: a number begins with a digit 1 to 9");
            else if (!IsNumberText(item) || !exists(SetKind::Node, ParseInt(item)))
                report(r, "no node " + item + " in the model");
        }
    }
    return error;
}

// Returns the first text that cannot be written, together with where it is, or an empty string
// when every text passes. Target rows are checked first, then the set names and member items of
// each set kind.
std::string ModelData::UnwritableText() const {
    auto problem = [](const std::string& where, const char* what, const std::string& text, std::size_t limit) {
        // An empty text is always refused. Otherwise WordRule's answer is used, and an empty
        // answer means the text passes.
        const std::string rule = text.empty() ? "must not be empty" : modelfile::WordRule(text, limit);
        return rule.empty() ? rule : where + ": " + what + " \"" + text + "\" " + rule;
    };
    for (const TargetRow& r : TargetRows()) {
        // Group rows are skipped here.
        if (r.table == kGroupTable) continue;
        const std::string p = problem(std::string(r.table) + " row " + std::to_string(r.row), "target", r.text,
                                      modelfile::kMaxWordLength);
        if (!p.empty()) return p;
    }
    static const char* const kSetTables[3] = {"Node Set", "Element Set", "Edge Set"};
    for (SetKind kind : modelcodes::Values<SetKind>::all) {
        const SetTable* sets = GetSetTable(kind);
        int row = 0;
        for (const SetRow* s = sets ? sets->GetHead() : nullptr; s; s = s->next) {
            ++row;
            // The table name is indexed by CodeNumber(kind) - 1, so each set kind's code must lie
            // in 1 to 3.
            const std::string table = kSetTables[CodeNumber(kind) - 1];
            std::string p =
                problem(table + " row " + std::to_string(row), "set name", s->name, modelfile::kMaxSetNameLength);
            if (!p.empty()) return p;
            // Member rows are numbered from 1 within each set.
            int item = 0;
            for (const SetMemberRow* m = s->members ? s->members->GetHead() : nullptr; m; m = m->next) {
                p = problem(table + " " + s->name + " row " + std::to_string(++item), "item", m->first,
                            modelfile::kMaxWordLength);
                if (!p.empty()) return p;
            }
        }
    }
    return {};
}

// A depth-first search over the set names reachable from `outer`. It returns true when `inner` is
// named among the members of outer or of any set nested in it. With A holding B and B holding C,
// SetHolds(A, C) pops A, pushes B, then finds C among B's members.
bool ModelData::SetHolds(SetKind kind, const std::string& outer, const std::string& inner) const {
    const SetTable* sets = GetSetTable(kind);
    std::vector<std::string> seen;
    // `outer` itself is never compared with `inner`, so SetHolds(A, A) is true only when A is
    // reached again through its members.
    std::vector<std::string> open{outer};
    while (!open.empty()) {
        const std::string name = open.back();
        open.pop_back();
        // Names already expanded are skipped, so a cycle of sets ends the search instead of
        // looping.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        // An unknown name has no members and adds nothing to the search.
        const SetRow* set = setwalk::FindSetRow(sets, name);
        for (const SetMemberRow* m = set && set->members ? set->members->GetHead() : nullptr; m; m = m->next)
            for (const std::string& item : Items(m->first)) {
                if (setwalk::IsNumberItem(item)) continue;
                if (item == inner) return true;
                open.push_back(item);
            }
    }
    return false;
}
