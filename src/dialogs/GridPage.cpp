/*
 * Runs the shared behaviour of a grid dialog over a table the derived class owns. The derived
 * class only moves values between its working copy, per-slot members and cells. Refresh pushes
 * rows to slots and cells and keeps focus, highlight and buttons in step, while Validate reads the
 * cells, checks each shown slot and stores it back. Row buttons go through BeginAppend,
 * BeginInsert or BeginDelete, the derived edit and then RowsChanged. Apply and OK finish in
 * ApplySteps, and m_touched, m_reason, m_modified and m_typed carry state between these steps.
 * Checks shared by several grids (words, targets, numbers named elsewhere) end in a row message.
 */
#include "dialogs/GridPage.h"

#include <cstdarg>
#include <cstdio>

#include "model/ModelData.h"
#include "model/SetWalk.h"
#include "platform/ui/Services.h"

GridPage::GridPage(int templateId, DocHost* doc, ViewHost* view, int rowsPerPage, int columns)
    : TDialog(templateId, nullptr), m_doc(doc), m_view(view) {
    // Both counts must be set before the handlers below, which cover cell ids 1..rowsPerPage of
    // each column.
    m_rowsPerPage = rowsPerPage;
    m_columns = columns;
    // Focus entering a cell makes it the current cell.
    for (int column = 1; column <= columns; ++column)
        OnNotifyRange(ui::Notify::SetFocus, CellId(1, column), CellId(rowsPerPage, column),
                      [this, column](ui::Notification& n) { SetCurrentCell(n.id - CellId(1, column) + 1, column); });
    OnClicked(kApplyId, [this] { OnBnClickedApply(); });
    // Any change notification in a cell marks the page as typed in, even before it is read;
    // Refresh clears the mark.
    for (int column = 1; column <= columns; ++column)
        OnNotifyRange(ui::Notify::Change, CellId(1, column), CellId(rowsPerPage, column),
                      [this](ui::Notification&) { m_typed = true; });
}

ModelData* GridPage::Model() const { return m_doc ? m_doc->GetModelData() : nullptr; }

ui::Control* GridPage::GetCellWnd(int line, int column) {
    // Ids outside the page, including the row-number column 0, give null rather than an unrelated
    // control.
    if (line < 1 || line > m_rowsPerPage || column < 1 || column > m_columns) return nullptr;
    return GetDlgItem(CellId(line, column));
}

void GridPage::DoDataExchange(ui::DataExchange& dx) {
    // Only the used slots exchange, so hidden slots beyond a short table are never read.
    const int visible = VisibleRows();
    for (int slot = 1; slot <= visible; ++slot) ExchangeSlot(dx, slot);
}

void GridPage::CheckModified() {
    // Once set, the flag stays until ApplySteps clears it, so the comparison with the model runs
    // only while it is clear.
    if (!m_modified && DiffersFromModel()) m_modified = 1;
}

void GridPage::ShowSlots(int used) {
    for (int slot = 1; slot <= m_rowsPerPage; ++slot) {
        const bool on = slot <= used;
        if (ui::Control* label = GetDlgItem(CellId(slot, 0))) label->ShowWindow(on);
        for (int column = 1; column <= m_columns; ++column) {
            ui::Control* cell = GetDlgItem(CellId(slot, column));
            if (!cell) continue;
            cell->ShowWindow(on && ColumnShown(column));
            // Hidden slots still take the column's enabled state, so an unused cell of a disabled
            // column stays disabled.
            cell->EnableWindow(on ? CellEnabled(slot, column) : ColumnEnabled(column));
        }
    }
}

void GridPage::ShowScrollBar() {
    auto* bar = Get<ui::ScrollBar>(kScrollBarId);
    if (!bar) return;
    // With 20 rows and 15 per page the bar runs 0..5, the first visible row it can reach.
    if (m_rowCount > m_rowsPerPage) {
        bar->SetScrollRange(0, m_rowCount - m_rowsPerPage);
        bar->SetScrollPos(m_firstVisibleRow);
        bar->ShowWindow(true);
    } else {
        bar->ShowWindow(false);
    }
}

void GridPage::Refresh() {
    if (m_firstVisibleRow < 0) m_firstVisibleRow = 0;
    CheckModified();
    ShowScrollBar();
    const int used = VisibleRows();
    ShowSlots(used);
    for (int slot = 1; slot <= used; ++slot) {
        // Row labels are 1-based: the slot showing table row 0 reads "1".
        SetDlgItemText(CellId(slot, 0), std::to_string(TableRow(slot) + 1));
        LoadSlot(slot, TableRow(slot));
    }
    SetDlgItemText(kCountLabelId, std::to_string(m_rowCount));
    UpdateData(false);
    // Cleared after the values are put into the cells, so only typing after this refresh counts as
    // unapplied.
    m_typed = false;
    if (m_currentRow > 0) {
        // The scene is rebuilt once per reopening, and only when there is a row to highlight.
        if (m_reload && m_view && m_rowCount > 0) {
            m_view->RebuildScene();
            m_reload = false;
        }
        if (IsCellUsable(m_currentRow, m_currentColumn))
            GotoDlgCtrl(GetCellWnd(m_currentRow, m_currentColumn));
        else
            LeaveOtherCells();
        // The highlight is set only for a current slot that is in use.
        if (m_view && m_currentRow <= used)
            m_view->SetHighlightedItems(HighlightKind(), SlotHighlightText(m_currentRow));
    }
    // Runs last, after CheckModified above, so Apply and Cancel/Close follow this refresh's
    // modified flag.
    UpdateButtons();
}

// The current cell takes no focus (a disabled one): the focus must not stay
// in another cell, where a click would not move it and so not make that
// row the current one. It goes to OK.
void GridPage::LeaveOtherCells() {
    // Without a focused control the loop does not run and the focus stays where it is.
    ui::Control* focus = GetFocus();
    for (int line = 1; focus && line <= m_rowsPerPage; ++line)
        for (int column = 1; column <= m_columns; ++column)
            if (focus == GetCellWnd(line, column)) {
                GotoDlgCtrl(GetDlgItem(ui::IDOK));
                return;
            }
}

void GridPage::UpdateButtons() {
    if (ui::Control* apply = GetDlgItem(kApplyId)) apply->EnableWindow(m_modified != 0);
    // Unmodified, the cancel button only closes, and its caption says so.
    SetDlgItemText(ui::IDCANCEL, m_modified ? "Cancel" : "Close");
    for (int id : CurrentRowButtons())
        if (ui::Control* b = GetDlgItem(id)) b->EnableWindow(m_rowCount != 0);
}

int GridPage::Validate() {
    // The reason a button set is consumed here, so the next validation without one (focus moving
    // between cells) runs as kReasonNone.
    m_reason = m_touched;
    m_touched = 0;
    // A cell that does not read as a number has had the layer's message and
    // the focus: the page stays as typed.
    if (!UpdateData(true)) return 1;
    const int visible = VisibleRows();
    for (int slot = 1; slot <= visible; ++slot)
        if (CheckSlot(slot) > 0) return 1;
    for (int slot = 1; slot <= visible; ++slot) StoreSlot(slot, TableRow(slot));
    return 0;
}

void GridPage::OnKeyDown(int key, int repeat, int flags) {
    // The flag holds only while the base class handles the key, which may validate the page; it is
    // false again afterwards.
    m_tabInRow = key == ui::key::Tab && m_currentRow > 0 && TabStaysInRow();
    TDialog::OnKeyDown(key, repeat, flags);
    m_tabInRow = false;
}

bool GridPage::TabStaysInRow() {
    // Every field MoveColumn may change is saved here and restored below, so the test leaves the
    // current cell and page as they were.
    const int first = m_firstVisibleRow, line = m_currentRow, column = m_currentColumn, visible = m_visibleRows;
    const int before = CurrentTableRow();
    const int step = m_shiftDown ? -1 : 1;
    m_currentColumn += step;
    const bool stays = MoveColumn(step) && CurrentTableRow() == before;
    m_firstVisibleRow = first;
    m_currentRow = line;
    m_currentColumn = column;
    m_visibleRows = visible;
    return stays;
}

bool GridPage::ValidateFor(int reason) {
    m_touched = reason;
    return Validate() <= 0;
}

bool GridPage::BeginAppend(bool keepColumn) {
    if (!ValidateFor(kReasonMove)) return false;
    // The page is placed so the row about to be added lands on a slot. With 20 rows and 15 per
    // page it starts at row 6 and the new row goes on slot 15; with 5 rows first is negative, the
    // page starts at 0 and the new row goes on slot 6.
    const int first = m_rowCount - m_rowsPerPage + 1;
    if (first < 0) {
        m_firstVisibleRow = 0;
        m_currentRow = m_rowCount + 1;
    } else {
        m_firstVisibleRow = first;
        m_currentRow = m_rowsPerPage;
    }
    // A column of 0 (no current cell) is not kept.
    if (!keepColumn || m_currentColumn < 1) m_currentColumn = 1;
    return true;
}

int GridPage::BeginInsert() {
    // Without a current slot no validation runs at all.
    if (m_currentRow == 0 || !ValidateFor(kReasonMove)) return -1;
    return CurrentTableRow();
}

int GridPage::BeginDelete() {
    if (m_currentRow == 0 || !ValidateFor(kReasonDelete)) return -1;
    return CurrentTableRow();
}

void GridPage::RowsChanged() {
    // The row count is taken from the copy before clamping the scroll, so after a delete the page
    // is not left past the end.
    SyncRowCount();
    ClampScroll();
    Refresh();
}

void GridPage::StartAtFirstRow(int column) {
    SyncRowCount();
    m_firstVisibleRow = 0;
    m_currentRow = 1;
    m_currentColumn = column;
    Refresh();
    // Set after Refresh, so an empty table is refreshed with slot 1 current but leaves no current
    // row for the buttons and checks.
    if (m_rowCount == 0) m_currentRow = 0;
}

void GridPage::ApplySteps() {
    WriteToModel();
    // Applied edits belong to the document at once: Save is enabled and
    // leaving the file asks to save while the grid stays open.
    if (m_doc && m_doc->ModelChanged()) m_doc->SetModifiedFlag(true);
    // The scene is rebuilt after the model takes the copy, then every view of the document is
    // updated.
    if (m_view) m_view->RebuildScene();
    if (m_doc) m_doc->UpdateAllViews();
    // Cleared before Refresh, whose CheckModified sets it again only if the copy still differs
    // from the model.
    m_modified = 0;
    Refresh();
}

bool GridPage::HasUnappliedEdits() {
    // A closed or hidden grid never counts as holding edits, whatever its flags say.
    if (!IsWindow() || !IsWindowVisible()) return false;
    CheckModified();
    return m_modified != 0 || m_typed;
}

bool GridPage::ApplyEdits() {
    if (!ValidateFor(kReasonWrite)) return false;
    ApplySteps();
    return true;
}

void GridPage::OnBnClickedApply() {
    if (!ValidateFor(kReasonWrite)) return;
    ApplySteps();
}

void GridPage::OnOK() {
    if (!ValidateFor(kReasonWrite)) return;
    // Validate has just stored the slots into the copy, so the comparison sees this page's edits;
    // an unchanged page closes without writing.
    CheckModified();
    if (m_modified) ApplySteps();
    CloseGrid(ui::IDOK);
}

void GridPage::OnCancel() { CloseGrid(ui::IDCANCEL); }

bool GridPage::BeginPick() {
    // A current row beyond the used slots (the slot of a row about to be added) cannot take a
    // pick.
    if (m_currentRow == 0 || m_currentRow > VisibleRows()) return false;
    return UpdateData(true);
}

void GridPage::EndPick(int column) {
    UpdateData(false);
    if (IsCellUsable(m_currentRow, column)) GotoDlgCtrl(GetCellWnd(m_currentRow, column));
    // Called even when the focus was not moved, since moving it from code gives no notification.
    SetCurrentCell(m_currentRow, column);
}

int GridPage::CheckWord(int slot, const char* what, const std::string& text, std::size_t limit) {
    // The row about to be deleted passes without its text being looked at.
    if (DeletingSlot(slot)) return 0;
    const std::string rule = modelfile::WordRule(text, limit);
    if (rule.empty()) return 0;
    // Long texts are cut to 40 characters plus "..." in the message; the rule text comes from
    // modelfile::WordRule, and an empty rule means the word passes.
    const std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
    RowMessage(Format(" %s \"%s\" %s\n Check row %d", what, shown.c_str(), rule.c_str(), TableRow(slot) + 1));
    return 1;
}

GridPage::TargetKind GridPage::ClassifyTarget(int slot, const std::string& text) const {
    // An empty text counts as a set name.
    const char first = text.empty() ? '\0' : text[0];
    if (first >= '1' && first <= '9') return TargetKind::Number;
    if (first == '0' && slot == m_currentRow)
        return Reason() == kReasonMove || Reason() == kReasonWrite ? TargetKind::Number : TargetKind::Placeholder;
    return TargetKind::SetName;
}

void GridPage::RowMessage(const std::string& text) { ui::MessageBox(text, ui::Buttons::Ok, ui::Icon::None); }

std::string GridPage::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second pass needs this copy.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // The first pass measures the text; a negative result gives an empty string, and the buffer's
    // own terminator gives the +1 below room.
    std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

int GridPage::MalformedItemMessage(int slot, const char* noun, const std::string& item, const char* hint) {
    RowMessage(Format(" %s Number %s is not valid: a number is digits only\n %s\n Check row %d", noun, item.c_str(),
                      hint, TableRow(slot) + 1));
    return 1;
}

ItemFault FindItemFault(const std::string& text, const NumberLookup& numbers, const SetTable* sets) {
    for (const std::string& item : setwalk::ListItems(text)) {
        // The malformed test comes first, so "3O" is reported as malformed rather than as a
        // missing number or set.
        if (setwalk::IsMalformedNumberItem(item)) return {ItemFault::Malformed, item};
        if (setwalk::IsNumberItem(item)) {
            if (!numbers.Contains(ParseInt(item))) return {ItemFault::NoNumber, item};
        } else if (!sets || sets->FindRowByName(item) < 0) {
            return {ItemFault::NoSet, item};
        }
    }
    return {};
}

int GridPage::CheckRenumbering(SetKind kind, int old, int number) {
    // A number left as it was passes without asking the model.
    if (old == number) return 0;
    return RefuseNamedNumber(kind, old, "renumbered");
}

int GridPage::CheckDeletion(SetKind kind, int number) { return RefuseNamedNumber(kind, number, "deleted"); }

int GridPage::RefuseNamedNumber(SetKind kind, int number, const char* change) {
    const ModelData* model = Model();
    // Without a model nothing can name the number, so it passes.
    if (!model) return 0;
    const std::vector<std::string> users = model->NumberUsers(kind, number);
    if (users.empty()) return 0;
    std::string text = Format(
        " %s Number %d can not be %s \n it is named in:", kind == SetKind::Node ? "Node" : "Element", number, change);
    // Each user goes on its own indented line under the heading.
    for (const std::string& user : users) text += "\n   " + user;
    RowMessage(text);
    return 1;
}
