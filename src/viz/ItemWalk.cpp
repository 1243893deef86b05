/*
 * Expands item texts into visits of row positions and sides for nodes, elements or element sides.
 * Text and EdgeRowText split a text into items; number items go through NumberItem, EdgeCode and
 * Number, names through Name, which recurses into nested sets, and "ALL" through All. Every visit
 * goes out through the one stored callback. expanded_ and steps_ are never cleared, so on one
 * walker a set expanded by an earlier text is not expanded again and the step count keeps growing.
 */
#include "viz/ItemWalk.h"

#include "model/ModelData.h"
#include "model/SetWalk.h"
#include "viz/ElementGeometry.h"

namespace viz {

ItemWalk::ItemWalk(const ModelData& model, SetKind kind, Visit visit)
    : model_(model), kind_(kind), visit_(std::move(visit)) {}

void ItemWalk::Text(const std::string& text) {
    if (text.empty()) return;
    for (const std::string& item : setwalk::ListItems(text)) {
        if (setwalk::IsNumberItem(item))
            NumberItem(item);
        else
            Name(item);
    }
}

void ItemWalk::EdgeRowText(const std::string& text, int side) {
    if (text.empty()) return;
    // Here a plain number is an element taking the row's side, not an edge code as in Text.
    setwalk::ForEachTargetItem(
        text, [&](int element) { Number(element, side); }, [&](const std::string& name) { Name(name); });
}

// The largest number in use of the kind: ranges stop there.
int ItemWalk::Limit() const {
    return kind_ == SetKind::Node ? model_.nodeLookup.Largest() : model_.elementLookup.Largest();
}

int ItemWalk::RowOf(int number) const {
    return kind_ == SetKind::Node ? model_.NodeRowOfNumber(number) : model_.ElementRowOfNumber(number);
}

void ItemWalk::Number(int number, int side) {
    // Counted before the lookup, so numbers that name nothing still add to the work.
    ++steps_;
    const int row = RowOf(number);
    // A negative row means the number names nothing of the kind; it is skipped silently.
    if (row >= 0) visit_(row, side);
}

// An edge code 4 x element + side.
void ItemWalk::EdgeCode(int code) {
    // Worked example: code 9 gives element (9 - 1) / 4 = 2 and side 9 - 8 = 1; code 8 gives
    // element 1 and side 4, so sides come out 1..4.
    const int element = (code - 1) / 4;
    Number(element, code - 4 * element);
}

void ItemWalk::NumberItem(const std::string& item) {
    if (item.find(';') == std::string::npos) {
        const int n = ParseInt(item);
        if (kind_ == SetKind::Edge)
            EdgeCode(n);
        else
            Number(n, 0);
        return;
    }
    // Side starts at 1, so a range that names no side visits side 1 of each element.
    int first = 0, last = 0, step = 1, side = 1;
    ParseRangeText(item, first, last, step, side);
    if (step < 1) step = 1;
    // A step below 1 would never advance, and a reversed range such as 9;3 shrinks to 9;9, a
    // single number.
    if (last < first) last = first;
    setwalk::ForEachInRange(first, last, step, Limit(), [&](int n) { Number(n, kind_ == SetKind::Edge ? side : 0); });
}

void ItemWalk::Name(const std::string& name) {
    // ALL is handled before the seen-list check, so it may appear any number of times.
    if (name == "ALL") {
        All();
        return;
    }
    // Each set is expanded once: a set naming itself, or one naming an
    // enclosing set, ends there.
    for (const std::string& seen : expanded_)
        if (seen == name) return;
    // The name is recorded before its members are walked, so a nested reference back to it stops
    // at the check above.
    expanded_.push_back(name);
    const SetMemberList* members = model_.FindSetTable(kind_, name);
    setwalk::WalkSetMembers(
        members, Limit(), [&](int n, int side) { Number(n, kind_ == SetKind::Edge ? side : 0); },
        [&](const std::string& nested) { Name(nested); });
}

void ItemWalk::All() {
    // For edges the count grows by one per element, not by the four sides visited.
    steps_ += kind_ == SetKind::Node ? model_.GetNodeCount() : model_.GetElementCount();
    if (kind_ == SetKind::Node) {
        for (int i = 0; i < model_.GetNodeCount(); ++i) visit_(i, 0);
        return;
    }
    for (int e = 0; e < model_.GetElementCount(); ++e) {
        if (kind_ == SetKind::Element) {
            visit_(e, 0);
            continue;
        }
        for (int s = 0; s < 4; ++s)
            if (EdgeFlag(model_, e, s) < 2) visit_(e, s + 1);
    }
}

}  // namespace viz
