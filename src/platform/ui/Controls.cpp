/*
 * Controls keep their state (texts, entry lists, selections, ranges and colours) in the layer's
 * model. Each mutator checks or clamps its input, updates its fields and calls StateChanged so the
 * back end can mirror the change; some also Invalidate to get a repaint. Combo and list boxes
 * share the helpers in the anonymous namespace for sorted insertion, case-insensitive exact
 * search, and keeping the selection index on its entry as others come and go.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Dialog.h"

namespace ui {

namespace {

// Compares byte by byte through tolower on unsigned char. A shorter prefix sorts first: "Abc"
// equals "aBC", and "ab" comes before "ABC".
int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Index where a sorted list takes a new entry: after every entry that is not
// greater than it.
int SortedPosition(const std::vector<std::string>& items, const std::string& s) {
    // Inserting after equal entries keeps equal texts in the order they were added: with
    // {"a","B","c"}, "b" lands at index 2.
    int i = 0;
    while (i < static_cast<int>(items.size()) && CompareNoCase(items[i], s) <= 0) ++i;
    return i;
}

int FindExact(const std::vector<std::string>& items, const std::string& s) {
    // Returns the first case-insensitive match, or -1 when there is none.
    for (size_t i = 0; i < items.size(); ++i)
        if (CompareNoCase(items[i], s) == 0) return static_cast<int>(i);
    return -1;
}

// The entry lists of combo and list boxes: the selection follows its entry
// when others are inserted or deleted before it.
int InsertEntry(std::vector<std::string>& items, int& cursel, int index, const std::string& s) {
    // Any index out of range, -1 included, appends. Once clamped, the index is never negative, so
    // a selection of -1 stays -1; a selection of 2 with an insert at 2 becomes 3 and still names
    // the same entry.
    if (index < 0 || index > static_cast<int>(items.size())) index = static_cast<int>(items.size());
    items.insert(items.begin() + index, s);
    if (cursel >= index) ++cursel;
    return index;
}

// False when there is no such entry; the selection is lost with its entry.
bool DeleteEntry(std::vector<std::string>& items, int& cursel, int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return false;
    items.erase(items.begin() + index);
    // For example, with the selection at 3, deleting entry 1 moves it to 2.
    if (cursel == index)
        cursel = -1;
    else if (cursel > index)
        --cursel;
    return true;
}

std::string EntryAt(const std::vector<std::string>& items, int index) {
    // An index out of range gives an empty string rather than failing.
    return (index >= 0 && index < static_cast<int>(items.size())) ? items[index] : std::string();
}

}  // namespace

Control::Control(ControlKind kind, Dialog* owner, int id, unsigned styleBits)
    : Window(WindowKind::Control), controlKind_(kind), owner_(owner), id_(id), cstyle_(styleBits) {
    // The owning dialog becomes the window parent, even when it is null.
    SetParent(owner);
}

void Control::SetFocus() {
    // The focus moves through the owner silently, so no user-focus notification is produced;
    // without an owner nothing happens.
    if (owner_) owner_->SetFocusSilently(this);
}

bool Control::IsTabStop() const { return HasStyle(cs::TabStop); }

void Picture::SetImage(Image image) {
    image_ = std::move(image);
    StateChanged();
    Invalidate(true);
}

void Button::SetCheck(int state) {
    if (state == check_) return;
    check_ = state;
    StateChanged();
}

void Edit::SetWindowText(const std::string& text) {
    // The selection is reset to 0..0 before the new text is stored.
    selStart_ = selEnd_ = 0;
    Control::SetWindowText(text);
}

void Edit::SetReadOnly(bool on) {
    SetControlStyle(on ? (ControlStyle() | cs::ReadOnly) : (ControlStyle() & ~cs::ReadOnly));
    StateChanged();
}

void Edit::SetSel(int start, int end) {
    const int len = static_cast<int>(GetWindowText().size());
    // With text length 5, SetSel(7, 2) clamps the start to 5 and then swaps the ends to give 2..5;
    // an end below 0 means the end of the text.
    if (start < 0) {  // no selection, caret at the end
        selStart_ = selEnd_ = len;
    } else {
        if (end < 0 || end > len) end = len;
        if (start > len) start = len;
        if (start > end) std::swap(start, end);
        selStart_ = start;
        selEnd_ = end;
    }
    StateChanged();
}

std::string Edit::SelectedText() const {
    const std::string& t = GetWindowText();
    // Empty when nothing is selected or the start lies past the text.
    if (selStart_ >= selEnd_ || selStart_ >= static_cast<int>(t.size())) return "";
    return t.substr(selStart_, selEnd_ - selStart_);
}

// Sorted combos insert at the sorted position; others pass -1, which appends.
int ComboBox::AddString(const std::string& s) { return InsertString(IsSorted() ? SortedPosition(items_, s) : -1, s); }

int ComboBox::InsertString(int index, const std::string& s) {
    index = InsertEntry(items_, cursel_, index, s);
    StateChanged();
    return index;
}

int ComboBox::DeleteString(int index) {
    // This is captured before DeleteEntry resets cursel_. Without an edit field, the shown text is
    // cleared when its entry goes; an edit field keeps what was typed. Returns the remaining
    // count, or -1 when there is no such entry.
    const bool wasSelected = index == cursel_;
    if (!DeleteEntry(items_, cursel_, index)) return -1;
    if (wasSelected && !HasEdit()) SetTextSilently("");
    StateChanged();
    return GetCount();
}

void ComboBox::ResetContent() {
    items_.clear();
    cursel_ = -1;
    SetTextSilently("");
    StateChanged();
}

std::string ComboBox::GetLBText(int index) const { return EntryAt(items_, index); }

int ComboBox::FindStringExact(const std::string& s) const { return FindExact(items_, s); }

int ComboBox::SetCurSel(int index) {
    // Any invalid index, -1 included, clears both the selection and the shown text.
    if (index < 0 || index >= GetCount()) {
        cursel_ = -1;
        SetTextSilently("");
        StateChanged();
        return -1;
    }
    cursel_ = index;
    SetTextSilently(items_[index]);
    StateChanged();
    return index;
}

void ComboBox::SetWindowText(const std::string& text) {
    const int match = FindStringExact(text);
    // An editable combo accepts any text and selects the matching entry or -1. A drop list selects
    // only on a case-insensitive match and then shows the entry's own spelling; otherwise it stays
    // unchanged.
    if (HasEdit()) {
        cursel_ = match;
        SetTextSilently(text);
        StateChanged();
    } else if (match >= 0) {
        SetCurSel(match);
    }
}

int ListBox::AddString(const std::string& s) {
    return InsertString(HasStyle(cs::Sorted) ? SortedPosition(items_, s) : -1, s);
}

int ListBox::InsertString(int index, const std::string& s) {
    index = InsertEntry(items_, cursel_, index, s);
    StateChanged();
    return index;
}

int ListBox::DeleteString(int index) {
    // Unlike a combo, a list box has no shown text to clear when its selected entry goes.
    if (!DeleteEntry(items_, cursel_, index)) return -1;
    StateChanged();
    return GetCount();
}

void ListBox::ResetContent() {
    items_.clear();
    cursel_ = -1;
    StateChanged();
}

std::string ListBox::GetText(int index) const { return EntryAt(items_, index); }

int ListBox::FindStringExact(const std::string& s) const { return FindExact(items_, s); }

int ListBox::SetCurSel(int index) {
    // An invalid index deselects; the result is the new selection, -1 included.
    cursel_ = (index >= 0 && index < GetCount()) ? index : -1;
    StateChanged();
    return cursel_;
}

int ListView::InsertColumn(int index, const std::string& text, int format, int width) {
    if (index < 0 || index > GetColumnCount()) index = GetColumnCount();
    // An out-of-range index appends; a negative width gives the default of 60.
    columns_.insert(columns_.begin() + index, Column{text, width < 0 ? 60 : width, format});
    StateChanged();
    return index;
}

bool ListView::DeleteColumn(int index) {
    if (index < 0 || index >= GetColumnCount()) return false;
    columns_.erase(columns_.begin() + index);
    // Each item also loses that column's text, and later texts shift left; items too short to have
    // it stay as they are.
    for (Item& item : items_)
        if (index < static_cast<int>(item.texts.size())) item.texts.erase(item.texts.begin() + index);
    StateChanged();
    return true;
}

int ListView::InsertItem(int index, const std::string& text) {
    if (index < 0 || index > GetItemCount()) index = GetItemCount();
    Item item;
    // A new item holds only its first text, and the other columns read as empty.
    item.texts.push_back(text);
    items_.insert(items_.begin() + index, std::move(item));
    StateChanged();
    return index;
}

bool ListView::SetItemText(int item, int subItem, const std::string& text) {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return false;
    auto& texts = items_[item].texts;
    // The texts grow as needed: setting column 3 of an item with one text adds empty texts at 1
    // and 2.
    if (static_cast<int>(texts.size()) <= subItem) texts.resize(subItem + 1);
    texts[subItem] = text;
    StateChanged();
    return true;
}

std::string ListView::GetItemText(int item, int subItem) const {
    if (item < 0 || item >= GetItemCount() || subItem < 0) return "";
    const auto& texts = items_[item].texts;
    return subItem < static_cast<int>(texts.size()) ? texts[subItem] : "";
}

bool ListView::DeleteItem(int item) {
    if (item < 0 || item >= GetItemCount()) return false;
    items_.erase(items_.begin() + item);
    StateChanged();
    return true;
}

void ListView::DeleteAllItems() {
    items_.clear();
    StateChanged();
}

void ListView::SetAllItems(std::vector<std::vector<std::string>> rows) {
    items_.clear();
    items_.reserve(rows.size());
    for (auto& texts : rows) {
        Item item;
        item.texts = std::move(texts);
        items_.push_back(std::move(item));
    }
    StateChanged();
}

bool ListView::IsSelected(int item) const { return item >= 0 && item < GetItemCount() && items_[item].selected; }

bool ListView::SetSelected(int item, bool selected) {
    if (item < 0 || item >= GetItemCount()) return false;
    // In single selection, selecting one item clears all the others first; deselecting touches
    // only this item.
    if (selected && !IsMultiSelect())
        for (auto& it : items_) it.selected = false;
    items_[item].selected = selected;
    StateChanged();
    return true;
}

int ListView::GetSelectedCount() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

int ListView::GetNextSelected(int after) const {
    // A negative "after" starts at 0, so -1 finds the first selected item.
    for (int i = std::max(after + 1, 0); i < GetItemCount(); ++i)
        if (items_[i].selected) return i;
    return -1;
}

void ScrollBar::SetScrollRange(int min, int max) {
    min_ = min;
    // A max below min is raised to min, and the position is pulled into the new range.
    max_ = std::max(min, max);
    pos_ = std::clamp(pos_, min_, max_);
    StateChanged();
}

void ScrollBar::SetScrollPos(int pos) {
    pos_ = std::clamp(pos, min_, max_);
    StateChanged();
}

void Spin::SetRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
    // The range may be reversed, and clamping uses the smaller and larger bound: with SetRange(10,
    // 0), a position of 15 becomes 10.
    pos_ = std::clamp(pos_, std::min(lower_, upper_), std::max(lower_, upper_));
    StateChanged();
}

void Spin::SetPos(int pos) {
    pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
    StateChanged();
}

int Spin::StepOf(bool up) const {
    // Up steps towards upper_: with the range 0..10, up gives +1; with 10..0, up gives -1.
    const int toUpper = upper_ >= lower_ ? 1 : -1;
    return up ? toUpper : -toUpper;
}

void ColorButton::SetColor(Color c) {
    color_ = c;
    StateChanged();
    Invalidate(false);
}

void ColorButton::SetColumnsNumber(int n) {
    columns_ = n;
    StateChanged();
}

void ColorButton::EnableOtherButton(bool on) {
    other_ = on;
    StateChanged();
}

void ColorButton::EnableAutomaticButton(bool on) {
    automatic_ = on;
    StateChanged();
}

void CustomControl::SetDrawable(Drawable* d) {
    drawable_ = d;
    Invalidate(true);
}

// Without a drawable, erasing reports false and nothing is drawn.
bool CustomControl::OnEraseBackground(Painter& p) { return drawable_ ? drawable_->EraseBackground(p) : false; }

void CustomControl::OnPaint(Painter& p) {
    if (drawable_) drawable_->Draw(p);
}

}  // namespace ui
