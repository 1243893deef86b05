/*
 * Runs the modeless grid that edits the members of one node, element or edge set. LoadFromModel
 * copies the set's stored members into a working list, and the GridPage base pages that list
 * through the ten on-screen slots. LoadSlot and ExchangeSlot fill a page, CheckSlot with
 * CheckRange and CheckItem vets each slot, and StoreSlot normalises it back into the list.
 * WriteToModel replaces the model's members only on Apply or OK. Validate rebuilds the number
 * lookup from the model's current node or element table before each check, and closing hands
 * control back to the sets dialog.
 */
#include "dialogs/DlgDefineSet.h"

#include "dialogs/DlgDefineSets.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

// Marks a row that reads as a node or element number rather than a set name; leading '0' rows are
// the fresh placeholders added by the row buttons.
bool StartsWithNonZeroDigit(const std::string& text) { return !text.empty() && text[0] >= '1' && text[0] <= '9'; }

// The label of the row messages, by kind.
const char* MemberLabel(SetKind kind) {
    switch (kind) {
        case SetKind::Node: return " Node ";
        case SetKind::Element: return " Element ";
        default: return " node ";
    }
}

}  // namespace

// The page shows kRows slots of four cells each, so m_slot holds one Slot per visible row, indexed
// by slot minus 1.
DlgDefineSet::DlgDefineSet(SetKind kind, const std::string& setName, DlgDefineSets* returnDialog, DocHost* doc,
                           ViewHost* view)
    : GridPage(kTemplateId, doc, view, kRows, 4), m_kind(kind), m_setName(setName), m_return(returnDialog),
      m_slot(kRows) {
    OnClicked(IDC_SORT, [this] { OnBnClickedSort(); });
    OnClicked(IDC_ADD_ROW, [this] { OnBnClickedAddRow(); });
    OnClicked(IDC_INSERT_ROW, [this] { OnBnClickedInsertRow(); });
    OnClicked(IDC_DELETE_ROW, [this] { OnBnClickedDeleteRow(); });
}

DlgDefineSet::~DlgDefineSet() = default;

ui::DialogTemplate DlgDefineSet::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Define Set";
    t.rect = {0, 0, 320, 200};
    const int top = 32, pitch = 15;
    for (int s = 1; s <= kRows; ++s) {
        const int y = top + (s - 1) * pitch;
        t.Label(CellId(s, 0), "", {4, y + 2, 18, 8}, ui::cs::RightText);
        t.EditBox(CellId(s, 1), {26, y, 70, 12}, ui::cs::RightText);
        t.EditBox(CellId(s, 2), {100, y, 40, 12}, ui::cs::RightText);
        t.EditBox(CellId(s, 3), {144, y, 40, 12}, ui::cs::RightText);
        t.EditBox(CellId(s, 4), {188, y, 30, 12}, ui::cs::RightText);
    }
    t.Label(IDC_HEADING, "Node", {26, 6, 70, 8}, ui::cs::CenterText);
    t.Label(IDC_MEMBER_HEADING, "Number/Set", {26, 16, 70, 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "Final", {100, 16, 40, 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "Increment", {144, 16, 40, 8}, ui::cs::CenterText);
    t.Label(IDC_SIDE_HEADING, "Side", {188, 16, 30, 8}, ui::cs::CenterText);
    t.VScrollBar(kScrollBarId, {222, top, 10, kRows * pitch - 3});
    t.PushButton(ui::IDOK, "OK", {250, 8, 62, 14});
    t.PushButton(ui::IDCANCEL, "Cancel", {250, 26, 62, 14});
    t.PushButton(kApplyId, "Apply", {250, 44, 62, 14});
    t.PushButton(IDC_SORT, "Sort", {250, 62, 62, 14});
    t.PushButton(IDC_ADD_ROW, "Add Row", {250, 86, 62, 14});
    t.PushButton(IDC_INSERT_ROW, "Insert Row", {250, 104, 62, 14});
    t.PushButton(IDC_DELETE_ROW, "Delete Row", {250, 122, 62, 14});
    t.Label(ui::IDSTATIC, "Number of", {250, 144, 62, 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "Rows", {250, 153, 62, 8}, ui::cs::CenterText);
    t.Label(kCountLabelId, "", {256, 164, 50, 12}, ui::cs::CenterText | ui::cs::Border);
    // Enter presses this invisible button, which does nothing.
    t.DefPushButton(IDC_NONE, "None", {4, 184, 40, 12}, ui::cs::Hidden);
    return t;
}

bool DlgDefineSet::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    LoadFromModel();
    return true;
}

// The working copy is dropped before the base class tears down the window.
bool DlgDefineSet::DestroyWindow() {
    m_members.reset();
    return GridPage::DestroyWindow();
}

// Lets one open dialog switch to another set; the reload discards any unapplied edits to the
// previous set.
void DlgDefineSet::Retarget(SetKind kind, const std::string& setName, DlgDefineSets* returnDialog, DocHost* doc,
                            ViewHost* view) {
    m_kind = kind;
    m_setName = setName;
    m_return = returnDialog;
    m_doc = doc;
    m_view = view;
    LoadFromModel();
}

void DlgDefineSet::SetTitleAndHeadings() {
    static const char* const kTitles[] = {"Node Set - %s", "Element Set - %s", "Edge Set - %s"};
    // kTitles is indexed by the kind's code minus 1, so it relies on codes 1 to 3.
    SetWindowText(Format(kTitles[CodeNumber(m_kind) - 1], m_setName.c_str()));
    SetDlgItemText(IDC_HEADING, m_kind == SetKind::Node      ? "Node"
                                : m_kind == SetKind::Element ? "Element"
                                                             : "Elem. NFum/");
    SetDlgItemText(IDC_MEMBER_HEADING, m_kind == SetKind::Edge ? "Edge Set" : "Number/Set");
    // The side column heading is visible only for edge sets, matching ColumnShown.
    if (ui::Control* side = GetDlgItem(IDC_SIDE_HEADING)) side->ShowWindow(m_kind == SetKind::Edge);
}

void DlgDefineSet::LoadFromModel() {
    const ModelData* model = Model();
    // With no stored table for this name, CopyOf gets null and the empty list below stands in, so
    // the grid starts with no rows.
    m_members = SetMemberList::CopyOf(model ? model->FindSetTable(m_kind, m_setName) : nullptr);
    if (!m_members) m_members = std::make_unique<SetMemberList>();
    m_members->CountSetMemberRows();
    m_members->RebuildSetMemberIndex();
    // Reset so that a fresh load does not count as unsaved changes.
    m_modified = 0;
    SetTitleAndHeadings();
    StartAtFirstRow();
}

DlgDefineSet::Slot DlgDefineSet::RowAt(int row) const {
    return Slot{m_members->GetText(row), m_members->GetFinal(row), m_members->GetIncrement(row),
                m_members->GetSide(row)};
}

void DlgDefineSet::LoadSlot(int slot, int row) { m_slot[static_cast<size_t>(slot - 1)] = RowAt(row); }

void DlgDefineSet::ExchangeSlot(ui::DataExchange& dx, int slot) {
    Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    dx.Text(CellId(slot, 1), s.text);
    dx.Text(CellId(slot, 2), s.final);
    dx.Text(CellId(slot, 3), s.increment);
    if (m_kind == SetKind::Edge) dx.Text(CellId(slot, 4), s.side);
}

std::string DlgDefineSet::SlotHighlightText(int slot) const {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // Names and lists go to the view as typed; a number goes with its range, so "5" with final 9
    // and increment 2 becomes "5;9;2", and an edge row adds its side as "5;9;2;3".
    if (!StartsWithNonZeroDigit(s.text)) return s.text;
    if (m_kind == SetKind::Edge) return Format("%s;%d;%d;%d", s.text.c_str(), s.final, s.increment, s.side);
    return Format("%s;%d;%d", s.text.c_str(), s.final, s.increment);
}

int DlgDefineSet::Validate() {
    // The model's tables are read afresh: they may have changed since the load.
    const ModelData* model = Model();
    if (m_kind == SetKind::Node)
        m_numbers = NumberLookup(model ? model->GetNodeTable() : nullptr,
                                 [](const NodeTable& t, int i) { return t.GetNodeId(i); });
    else
        m_numbers = NumberLookup(model ? model->GetElementTable() : nullptr,
                                 [](const ElementTable& t, int i) { return t.GetId(i); });
    // Each failing row raises its own message inside the base walk, so a nonzero result means at
    // least one refusal was shown.
    const int result = GridPage::Validate();
    if (result == 0) UpdateData(false);  // the normalised finals and increments
    return result;
}

bool DlgDefineSet::SameMember(const Slot& a, const Slot& b) const {
    return a.text == b.text && a.final == b.final && a.increment == b.increment &&
           (m_kind != SetKind::Edge || a.side == b.side);
}

int DlgDefineSet::CheckSlot(int slot) {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // One-based row number for the messages.
    const int row = TableRow(slot) + 1;
    int other = -1;
    // Rows on the current page are read from the slots, which may hold unsaved typing, and all
    // others from the working list; the first match stops the search.
    for (int j = 0; j < m_rowCount && other < 0; ++j) {
        const bool onPage = j >= m_firstVisibleRow && j < m_firstVisibleRow + VisibleRows();
        if (j == TableRow(slot)) continue;
        const Slot candidate = onPage ? m_slot[static_cast<size_t>(j - m_firstVisibleRow)] : RowAt(j);
        if (SameMember(candidate, s)) other = j;
    }
    if (other >= 0) {
        RowMessage(Format(" %s is already defined \n Check rows %d and %d", MemberLabel(m_kind), other + 1, row));
        return 1;
    }
    if (s.text == m_setName) {
        RowMessage(
            Format("Set Name should not be the same as the one being defined, %s\n Check row %d", s.text.c_str(), row));
        return 1;
    }
    // Every edge member names a side of its elements.
    if (m_kind == SetKind::Edge && (s.side < 1 || s.side > 4)) {
        RowMessage(Format(" Side should be between 1 and 4\n Check row %d", row));
        return 1;
    }
    if (CheckWord(slot, "Item", s.text) > 0) return 1;
    if (CheckRange(slot) > 0) return 1;
    std::vector<std::string> items;
    SplitList(s.text, items);
    const int count = CountListItems(s.text);
    for (int i = 0; i < count; ++i)
        if (CheckItem(slot, items[static_cast<size_t>(i)]) > 0) return 1;
    return 0;
}

int DlgDefineSet::CheckRange(int slot) {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // Names and lists have no range; a range is checked once its row is left
    // or written, not while its cells are typed one by one.
    if (CountListItems(s.text) != 1 || !StartsWithNonZeroDigit(s.text)) return 0;
    // A range is left alone while its row is being deleted, or while Tab moves between cells of
    // the current row.
    if (DeletingSlot(slot) || (slot == m_currentRow && TabWithinRow())) return 0;
    const int row = TableRow(slot) + 1;
    // A final of 0, or the number itself, stands for the number alone,
    // whose increment counts for nothing.
    const int first = ParseInt(s.text);
    // For first number 5, final 9 with increment 0 is refused, while final 0 or 5 passes whatever
    // the increment.
    if (s.final > first && s.increment < 1) {
        RowMessage(
            Format(" Increment %d is not valid: a range counts up by 1 or more\n Check row %d", s.increment, row));
        return 1;
    }
    // Final 3 under first number 5 is refused; final 0 is exempt.
    if (s.final != 0 && s.final < first) {
        RowMessage(
            Format(" Final %d is below the first number %s: a range counts up from its first number\n"
                   " Check row %d",
                   s.final, s.text.c_str(), row));
        return 1;
    }
    return 0;
}

int DlgDefineSet::CheckItem(int slot, const std::string& item) {
    const bool current = slot == m_currentRow;
    // While the current row is being deleted, missing numbers and sets are let through so the row
    // can go.
    const bool deleting = current && Reason() == kReasonDelete;
    // A move, a row button or a write counts as touched: then a placeholder "0" is checked like
    // any other number.
    const bool touched = Reason() == kReasonMove || Reason() == kReasonWrite;
    const int row = TableRow(slot) + 1;
    const bool zero = !item.empty() && item[0] == '0';
    if (zero && current && !touched) return 0;  // a fresh row while it is being typed
    if (setwalk::IsMalformedNumberItem(item) && !deleting)
        return MalformedItemMessage(slot, MemberLabel(m_kind), item,
                                    "A range is given by its first number, Final and Increment.");
    // A "0" in the current row reaches the number lookup once touched, and is refused there unless
    // the lookup holds 0.
    if (StartsWithNonZeroDigit(item) || (zero && current)) {
        if (m_numbers.Contains(ParseInt(item)) || deleting) return 0;
        RowMessage(Format(" %s Number %s is not defined\n Check row %d", MemberLabel(m_kind), item.c_str(), row));
        return 1;
    }
    const ModelData* model = Model();
    const SetTable* sets = model ? model->GetSetTable(m_kind) : nullptr;
    // Checked after the table lookup, so a deleted row naming an unknown set still passes.
    if (deleting) return 0;
    if (!sets || sets->FindRowByName(item) < 0) {
        RowMessage(Format(" %s Set %s is not defined\n Check row %d", MemberLabel(m_kind), item.c_str(), row));
        return 1;
    }
    // A set may not hold itself through the sets it names.
    if (model->SetHolds(m_kind, item, m_setName)) {
        RowMessage(
            Format(" Set %s holds %s: a set can not hold itself\n Check row %d", item.c_str(), m_setName.c_str(), row));
        return 1;
    }
    return 0;
}

void DlgDefineSet::StoreSlot(int slot, int row) {
    Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // One number: a final of 0 is the number itself (CheckRange refuses a
    // final below the number and an increment below 1); names and lists have
    // neither.
    if (CountListItems(s.text) == 1 && StartsWithNonZeroDigit(s.text)) {
        const int value = ParseInt(s.text);
        if (s.final < value) s.final = value;
        if (s.increment < 1) s.increment = 1;
    } else {
        s.final = 0;
        s.increment = 0;
    }
    m_members->SetText(row, s.text);
    m_members->SetFinal(row, s.final);
    m_members->SetIncrement(row, s.increment);
    // Non-edge rows leave the stored side untouched.
    if (m_kind == SetKind::Edge) m_members->SetSide(row, s.side);
}

bool DlgDefineSet::DiffersFromModel() const {
    const ModelData* model = Model();
    const SetMemberList* stored = model ? model->FindSetTable(m_kind, m_setName) : nullptr;
    // With no stored set, only a non-empty working list counts as a change.
    if (!stored) return m_members && m_members->GetCount() != 0;
    return m_members && stored->CompareSetMemberList(*m_members);
}

void DlgDefineSet::WriteToModel() {
    if (ModelData* model = Model()) model->ReplaceSetMembers(m_kind, m_setName, *m_members);
}

// The sets dialog is resumed after this one ends; it re-shows itself and copies the model's set
// table again.
void DlgDefineSet::CloseGrid(int result) {
    EndDialog(result);
    if (m_return) m_return->ResumeAfterSetDialog();
}

void DlgDefineSet::OnBnClickedAddRow() {
    // Read before BeginAppend, which may change the list, so an empty list gives its first row an
    // increment of 0 and later rows 1.
    const bool wasEmpty = m_members->GetCount() == 0;
    if (!BeginAppend(false)) return;
    m_members->AddSetMemberRow("0", 0, wasEmpty ? 0 : 1, 1);
    // Count and index are rebuilt before RowsChanged so the grid pages the new row.
    m_members->CountSetMemberRows();
    m_members->RebuildSetMemberIndex();
    RowsChanged();
}

void DlgDefineSet::OnBnClickedInsertRow() {
    const int row = BeginInsert();
    if (row < 0) return;
    // Likewise the row inserted at the top gets increment 0, any other 1; focus then returns to
    // the member column.
    m_members->InsertSetMemberRow(row, "0", 0, row == 0 ? 0 : 1, 1);
    m_members->CountSetMemberRows();
    m_members->RebuildSetMemberIndex();
    m_currentColumn = 1;
    RowsChanged();
}

void DlgDefineSet::OnBnClickedDeleteRow() {
    const int row = BeginDelete();
    if (row < 0) return;
    m_members->RemoveSetMemberRow(row);
    RowsChanged();
}

void DlgDefineSet::OnBnClickedSort() {
    // Sorting reorders rows, so every row is first checked as on a move, placeholders included; a
    // refusal leaves the order as it was.
    if (!ValidateFor(kReasonMove)) return;
    m_members->SortSetMemberRows();
    Refresh();
}

void DlgDefineSet::InsertPickedName(const std::string& text) {
    // Slot 0 or a slot beyond the page means no current row is shown, so the pick is ignored.
    if (m_currentRow == 0 || m_currentRow > VisibleRows()) return;
    // Reads the typed cells into the slots first so that the write-back below does not lose them.
    UpdateData(true);
    Slot& s = m_slot[static_cast<size_t>(m_currentRow - 1)];
    if (m_kind == SetKind::Edge && StartsWithNonZeroDigit(text)) {
        // An element side arrives as 4 x element + side.
        const int code = ParseInt(text);
        // For code 10: element (10 - 1) / 4 = 2 and side (10 - 1) % 4 + 1 = 2.
        s.text = std::to_string((code - 1) / 4);
        s.side = (code - 1) % 4 + 1;
    } else {
        s.text = text;
        s.side = 1;
    }
    // A picked item replaces any range: final 0 and increment 1.
    s.final = 0;
    s.increment = 1;
    UpdateData(false);
    // Focus moves to column 2 when the cursor was in column 1, otherwise to column 1.
    const int column = m_currentColumn == 1 ? 2 : 1;
    if (ui::Control* cell = GetCellWnd(m_currentRow, column)) GotoDlgCtrl(cell);
}
