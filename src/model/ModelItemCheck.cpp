// The items of targets and set members taken whole: a number item is digits
// only, a set name holds no separator, and every number a set member reaches
// names a node or element. Used by the model check, the solver input writer
// and the grids that would leave a member naming nothing.

#include <ostream>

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
                for (const std::string& fault : UnknownSetItems(kind, *m)) faults.push_back(at + fault);
                const std::vector<std::string> missing = MissingMembers(kind, *m);
                if (!missing.empty()) faults.push_back(at + MissingText(kind, missing));
                if (const std::string fault = MemberFault(kind, s->name, *m); !fault.empty())
                    faults.push_back(at + fault);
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

std::string ModelData::MemberFault(SetKind kind, const std::string& setName, const SetMemberRow& member) const {
    const std::vector<std::string> items = setwalk::ListItems(member.first);
    if (kind == SetKind::Edge && (member.side < 1 || member.side > 4))
        return "side " + std::to_string(member.side) + " should be between 1 and 4";
    for (const std::string& item : items)
        if (!setwalk::IsNumberItem(item) && SetHolds(kind, item, setName))
            return "set " + item + " holds " + setName + ": a set can not hold itself";
    if (items.size() != 1 || !setwalk::IsNumberItem(items[0]) || setwalk::IsMalformedNumberItem(items[0])) return {};
    // One number: the range first .. final by the step; a final of 0 (no
    // number is 0) gives the number alone.
    if (member.final == 0) return {};
    if (member.increment <= 0) return "step " + std::to_string(member.increment) + " is not positive";
    const int first = ParseInt(items[0]);
    if (member.final < first) return "first " + std::to_string(first) + " beyond final " + std::to_string(member.final);
    return {};
}

std::vector<std::string> ModelData::UnknownSetItems(SetKind kind, const SetMemberRow& member) const {
    // Every item that is no number names a set; one that names none ("032",
    // "+32", "-32", a misspelt name, the empty item of ",,") would be passed
    // over by every walk of the set, dropping what the member meant.
    std::vector<std::string> faults;
    const std::vector<std::string> items = setwalk::ListItems(member.first);
    for (const std::string& item : items) {
        if (setwalk::IsNumberItem(item) || item == "ALL" || setwalk::FindSetRow(GetSetTable(kind), item)) continue;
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
