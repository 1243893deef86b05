// The items of targets and set members taken whole: a number item is digits
// only, a set name holds no separator, and every number a set member reaches
// names a node or element. Used by the model check, the solver input writer
// and the grids that would leave a member naming nothing.

#include <algorithm>
#include <ostream>
#include <unordered_map>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

const char* SetTableName(SetKind kind) {
    return kind == SetKind::Node ? "Node set" : kind == SetKind::Element ? "Element set" : "Edge set";
}

const char* SetKeyword(SetKind kind) {
    return kind == SetKind::Node ? "NODESET_DATA" : kind == SetKind::Element ? "ELEMENTSET_DATA" : "EDGESET_DATA";
}

// Node sets hold nodes; element and edge sets elements.
const char* NumberNoun(SetKind setKind) { return setKind == SetKind::Node ? "node" : "element"; }

// At most this many missing numbers of one member row are named.
constexpr std::size_t kMissingShown = 10;

// The pieces of MissingMembers: the numbers and ranges, the last one
// "... (N in all)" when there were more than kMissingShown.
std::string MissingText(SetKind setKind, const std::vector<std::string>& missing) {
    const bool several = missing.size() > 1 || missing[0].find(' ') != std::string::npos;
    std::string text = std::string("no ") + NumberNoun(setKind) + (several ? "s " : " ");
    for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
    return text + " in the model";
}

std::string MalformedText(SetKind setKind, const std::string& item) {
    return "\"" + item + "\" is not " + (setKind == SetKind::Node ? "a node" : "an element") +
           " number: a number item is digits only";
}

// A list or a set name stands for its own members: the final and step of its
// row are not read. The program writes 0 and 1 (or 0 and 0) there; any
// other value would be dropped, and the set would hold less than written.
std::string UnusedRangeFault(const SetMemberRow& member) {
    std::string unused;
    if (member.final != 0) unused = "final " + std::to_string(member.final);
    if (member.increment != 0 && member.increment != 1)
        unused += (unused.empty() ? "step " : " and step ") + std::to_string(member.increment);
    if (unused.empty()) return {};
    const bool both = member.final != 0 && member.increment != 0 && member.increment != 1;
    return unused + (both ? " are" : " is") + " not used after a list or a set name: write 0 and 1 there";
}

// The sets of one table grouped by the cycles of their names: a set that a
// member of set S names holds S, itself or through other sets, exactly when
// both lie in one group (S names it, so it reaches S only around a cycle).
// The groups come from one walk over all members (Tarjan's strongly
// connected components), so the cost grows with the total size of the sets
// however deep they nest.
class SetCycles {
public:
    explicit SetCycles(const SetTable* sets) {
        for (const SetRow* s = sets ? sets->GetHead() : nullptr; s; s = s->next) {
            index_.emplace(s->name, static_cast<int>(rows_.size()));  // the first of a name
            rows_.push_back(s);
        }
        named_.resize(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            for (const SetMemberRow* m = rows_[i]->members ? rows_[i]->members->GetHead() : nullptr; m; m = m->next)
                for (const std::string& item : setwalk::ListItems(m->first))
                    if (const int j = Find(item); !setwalk::IsNumberItem(item) && j >= 0) named_[i].push_back(j);
        Group();
    }

    // The set named `item` holds the set `name`, itself or through others.
    bool Holds(const std::string& item, const std::string& name) const {
        const int a = Find(item), b = Find(name);
        return a >= 0 && b >= 0 && group_[static_cast<std::size_t>(a)] == group_[static_cast<std::size_t>(b)] &&
               (a != b || NamesItself(a));
    }

private:
    std::vector<const SetRow*> rows_;
    std::unordered_map<std::string, int> index_;
    std::vector<std::vector<int>> named_;
    std::vector<int> group_;

    int Find(const std::string& name) const {
        const auto it = index_.find(name);
        return it == index_.end() ? -1 : it->second;
    }

    // A group of one set is a cycle only when the set names itself.
    bool NamesItself(int a) const {
        const std::vector<int>& n = named_[static_cast<std::size_t>(a)];
        if (std::find(n.begin(), n.end(), a) != n.end()) return true;
        return std::count(group_.begin(), group_.end(), group_[static_cast<std::size_t>(a)]) > 1;
    }

    void Group() {
        const std::size_t n = rows_.size();
        group_.assign(n, -1);
        std::vector<int> order(n, -1), low(n, 0), stack;
        std::vector<char> onStack(n, 0);
        std::vector<std::pair<int, std::size_t>> walk;  // set, next named set to follow
        int counter = 0, groups = 0;
        for (std::size_t root = 0; root < n; ++root) {
            if (order[root] >= 0) continue;
            walk.emplace_back(static_cast<int>(root), 0);
            while (!walk.empty()) {
                auto& [v, next] = walk.back();
                const std::size_t u = static_cast<std::size_t>(v);
                if (next == 0 && order[u] < 0) {
                    order[u] = low[u] = counter++;
                    stack.push_back(v);
                    onStack[u] = 1;
                }
                if (next < named_[u].size()) {
                    const std::size_t w = static_cast<std::size_t>(named_[u][next++]);
                    if (order[w] < 0)
                        walk.emplace_back(static_cast<int>(w), 0);
                    else if (onStack[w])
                        low[u] = std::min(low[u], order[w]);
                    continue;
                }
                if (low[u] == order[u]) {
                    for (;;) {
                        const std::size_t w = static_cast<std::size_t>(stack.back());
                        stack.pop_back();
                        onStack[w] = 0;
                        group_[w] = groups;
                        if (w == u) break;
                    }
                    ++groups;
                }
                const int done = v;
                walk.pop_back();
                if (!walk.empty()) {
                    const std::size_t parent = static_cast<std::size_t>(walk.back().first);
                    low[parent] = std::min(low[parent], low[static_cast<std::size_t>(done)]);
                }
            }
        }
    }
};

}  // namespace

bool ModelData::NumberExists(SetKind setKind, int number) const {
    return setKind == SetKind::Node ? NodeRowOfNumber(number) >= 0 : ElementRowOfNumber(number) >= 0;
}

int ModelData::NumberLimit(SetKind setKind) const {
    return setKind == SetKind::Node ? nodeLookup.Largest() : elementLookup.Largest();
}

std::vector<std::string> ModelData::ItemFaults() const {
    std::vector<std::string> faults;
    for (const TargetRow& r : TargetRows())
        for (const std::string& item : setwalk::ListItems(r.text))
            if (setwalk::IsMalformedNumberItem(item))
                faults.push_back(std::string(r.table) + " (" + r.keyword + ") row " + std::to_string(r.row) + ": " +
                                 MalformedText(r.setKind, item));
    for (SetKind code : modelcodes::Values<SetKind>::all) {
        const SetKind kind = code;
        const SetTable* sets = GetSetTable(kind);
        const SetCycles cycles(sets);
        const setwalk::SetLookup lookup(sets);
        int row = 0;
        for (const SetRow* s = sets ? sets->GetHead() : nullptr; s; s = s->next) {
            ++row;
            const std::string where = std::string(SetTableName(kind)) + " ";
            if (setwalk::HasSeparator(s->name))
                faults.push_back(where + "row " + std::to_string(row) + " (" + SetKeyword(kind) + "): set name \"" +
                                 s->name + "\" must not contain \",\", \":\" or \";\"");
            int member = 0;
            for (const SetMemberRow* m = s->members ? s->members->GetHead() : nullptr; m; m = m->next) {
                ++member;
                const std::string at = where + s->name + " row " + std::to_string(member) + ": ";
                for (const std::string& item : setwalk::ListItems(m->first))
                    if (setwalk::IsMalformedNumberItem(item)) faults.push_back(at + MalformedText(kind, item));
                for (const std::string& fault : UnknownSetItems(kind, *m, lookup)) faults.push_back(at + fault);
                const std::vector<std::string> missing = MissingMembers(kind, *m);
                if (!missing.empty()) faults.push_back(at + MissingText(kind, missing));
                if (const std::string fault = MemberFault(kind, s->name, *m); !fault.empty())
                    faults.push_back(at + fault);
                for (const std::string& item : setwalk::ListItems(m->first))
                    if (!setwalk::IsNumberItem(item) && cycles.Holds(item, s->name)) {
                        faults.push_back(at + "set " + item + " holds " + s->name + ": a set can not hold itself");
                        break;
                    }
            }
            // A set that something names and that holds nothing would drop
            // what acts on it.
            if (!s->members || s->members->GetCount() == 0) {
                const std::vector<std::string> users =
                    s->name == "ALL" ? std::vector<std::string>() : SetUsers(kind, s->name);
                if (!users.empty()) faults.push_back(where + s->name + ": no members; it is named in " + users.front());
            }
        }
    }
    return faults;
}

std::string ModelData::MemberFault(SetKind kind, const std::string&, const SetMemberRow& member) const {
    const std::vector<std::string> items = setwalk::ListItems(member.first);
    if (kind == SetKind::Edge && (member.side < 1 || member.side > 4))
        return "side " + std::to_string(member.side) + " should be between 1 and 4";
    if (items.size() != 1 || !setwalk::IsNumberItem(items[0])) return UnusedRangeFault(member);
    if (setwalk::IsMalformedNumberItem(items[0])) return {};
    // One number: the range first .. final by the step; a final of 0 (no
    // number is 0) gives the number alone.
    if (member.final == 0) return {};
    if (member.increment <= 0) return "step " + std::to_string(member.increment) + " is not positive";
    const int first = ParseInt(items[0]);
    if (member.final < first) return "first " + std::to_string(first) + " beyond final " + std::to_string(member.final);
    return {};
}

std::vector<std::string> ModelData::UnknownSetItems(SetKind, const SetMemberRow& member,
                                                    const setwalk::SetLookup& sets) const {
    // Every item that is no number names a set; one that names none ("032",
    // "+32", "-32", a misspelt name, the empty item of ",,") would be passed
    // over by every walk of the set, dropping what the member meant.
    std::vector<std::string> faults;
    const std::vector<std::string> items = setwalk::ListItems(member.first);
    for (const std::string& item : items) {
        if (setwalk::IsNumberItem(item) || item == "ALL" || sets.Find(item)) continue;
        faults.push_back(item.empty() ? "an empty item in \"" + member.first + "\"" : "no set named \"" + item + "\"");
    }
    return faults;
}

std::vector<std::string> ModelData::MissingMembers(SetKind kind, const SetMemberRow& member) const {
    // The first kMissingShown pieces are kept, then only counted.
    std::vector<std::string> missing;
    std::size_t count = 0;
    auto note = [&](std::string piece) {
        if (++count <= kMissingShown) missing.push_back(std::move(piece));
    };
    const std::vector<std::string> items = setwalk::ListItems(member.first);
    const bool single = items.size() == 1;
    const int limit = NumberLimit(kind);
    for (const std::string& item : items) {
        if (!setwalk::IsNumberItem(item) || setwalk::IsMalformedNumberItem(item)) continue;
        const int first = ParseInt(item);
        const int last = single ? member.final : first;
        const int step = single ? member.increment : 1;
        if (step <= 0 || last <= first) {
            if (!NumberExists(kind, first)) note(std::to_string(first));
            continue;
        }
        setwalk::ForEachInRange(first, last, step, limit, [&](int n) {
            if (!NumberExists(kind, n)) note(std::to_string(n));
        });
        // The numbers of the range past the largest in use name nothing.
        if (last > limit) {
            const long long reach = first + static_cast<long long>(last - first) / step * step;
            const long long beyond =
                first <= limit ? first + (static_cast<long long>(limit - first) / step + 1) * step : first;
            if (beyond <= reach)
                note(beyond == reach ? std::to_string(reach) : std::to_string(beyond) + " to " + std::to_string(reach));
        }
    }
    if (count > kMissingShown) missing.push_back("... (" + std::to_string(count) + " in all)");
    return missing;
}

bool ModelData::CheckItems(std::ostream& out) const {
    const std::vector<std::string> faults = ItemFaults();
    for (const std::string& fault : faults) out << "    Error:\n      " << fault << '\n';
    return !faults.empty();
}

std::vector<std::string> ModelData::NumberUsers(SetKind kind, int number) const {
    std::vector<std::string> users;
    auto names = [number](const std::string& text) {
        for (const std::string& item : setwalk::ListItems(text))
            if (setwalk::IsNumberItem(item) && !setwalk::IsMalformedNumberItem(item) && ParseInt(item) == number)
                return true;
        return false;
    };
    // Node targets name nodes; element and edge targets elements.
    const auto ofKind = [kind](SetKind setKind) { return (kind == SetKind::Node) == (setKind == SetKind::Node); };
    for (const TargetRow& r : TargetRows())
        if (ofKind(r.setKind) && names(r.text)) users.push_back(std::string(r.table) + " row " + std::to_string(r.row));
    for (SetKind code : modelcodes::Values<SetKind>::all) {
        const SetKind setKind = code;
        if (!ofKind(setKind)) continue;
        const SetTable* sets = GetSetTable(setKind);
        for (const SetRow* s = sets ? sets->GetHead() : nullptr; s; s = s->next) {
            bool found = false;
            setwalk::WalkSetMembers(
                s->members.get(), std::max(NumberLimit(setKind), number),
                [&](int n, int) { found = found || n == number; }, [](const std::string&) {});
            if (found) users.push_back(std::string(SetTableName(setKind)) + " " + s->name);
        }
    }
    return users;
}
