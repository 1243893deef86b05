/*
 * Edits the section cut lines in a modeless dialog that works on a copy of the model's stored
 * cut-line table, which the view shows while the dialog is open. A fixed page of edit cells,
 * kColumns per row, shows the lines from m_firstVisibleRow on; Validate writes the page and the
 * option and division choices into the copy, and Refresh writes the copy back onto the page. Apply
 * runs the three line checks, records the applied state and rebuilds the view; OK runs the same
 * checks and stores the copy in the model through the view; Cancel only takes the copy off the
 * view. Apply stays enabled while the copy differs from m_applied, and lines that IsDefaultLine
 * reports are read-only and refused by Delete.
 */
#include "viz/ui/DlgSectionCut.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/DataTable.h"
#include "model/ModelData.h"
#include "platform/ui/Services.h"
#include "viz/ui/ModelessOpen.h"

namespace {

// The division list; the table stores the position in it.
const char* const kDivisions[] = {"2", "3", "4", "5", "6"};
// The first two lines are the ones tested for the default pattern at opening.
constexpr int kDefaultLines = 2;

void StopMessage(const std::string& text) { ui::MessageBox(text, ui::Buttons::Ok, ui::Icon::Stop); }

// Start (sy, sz) and end (ey, ez) of one cut line in y and z.
struct Line {
    double sy, sz, ey, ez;
};

// i is zero-based, while lines elsewhere in the dialog count from 1.
Line LineAt(const CutLineTable& t, int i) { return {t.GetStartY(i), t.GetStartZ(i), t.GetEndY(i), t.GetEndZ(i)}; }

// True when the working table holds other lines or options than the stored one.
bool DiffersFromStored(const CutLineTable* working, const ModelData& model) {
    const CutLineTable* stored = model.GetStoredCutLines();
    // With either table missing they differ unless both are missing.
    if (!working || !stored) return working != stored;
    // Counts and options are compared first, so the loop only runs over tables of equal size.
    if (working->GetCount() != stored->GetCount() ||
        working->GetInterpolationOption() != stored->GetInterpolationOption() ||
        working->GetSegmentDivisionCode() != stored->GetSegmentDivisionCode())
        return true;
    for (int i = 0; i < working->GetCount(); ++i) {
        const Line a = LineAt(*working, i), b = LineAt(*stored, i);
        // Exact comparison: any change to a coordinate, however small, counts as a difference.
        if (a.sy != b.sy || a.sz != b.sz || a.ey != b.ey || a.ez != b.ez) return true;
    }
    return false;
}

// A working table: a copy of the model's stored cut lines.
std::shared_ptr<CutLineTable> WorkingCopyOf(ModelData& model) {
    // Without a stored table the copy starts empty.
    auto copy = std::make_shared<CutLineTable>();
    if (const CutLineTable* stored = model.GetStoredCutLines()) copy->CopyCutLineTable(*stored);
    copy->SetModel(&model);
    return copy;
}

}  // namespace

CDlgSectionCut::CDlgSectionCut(ui::Window* parent) : TDialog(IDD, parent) {
    m_rowsPerPage = kRowsPerPage;
    m_columns = kColumns;
    // One pair of range handlers per column; the row is the notifying id minus the column's first
    // cell id, plus one, so CellId(3, c) gives row 3 when a column's ids count up by row.
    for (int c = 1; c <= kColumns; ++c) {
        OnNotifyRange(ui::Notify::SetFocus, CellId(1, c), CellId(kRowsPerPage, c),
                      [this, c](ui::Notification& n) { OnSetFocusCell(n.id - CellId(1, c) + 1, c); });
        OnNotifyRange(ui::Notify::Change, CellId(1, c), CellId(kRowsPerPage, c),
                      [this, c](ui::Notification& n) { OnChangeCell(n.id - CellId(1, c) + 1, c); });
    }
    OnClicked(IDC_ADD_CUT_LINE, [this] { OnAddCutLine(); });
    OnClicked(IDC_DEL_CUT_LINE, [this] { DeleteCutLine(); });
    OnClicked(ui::IDOK, [this] { OnBnClickedOk(); });
    OnClicked(IDC_APPLY, [this] { OnApply(); });
    OnClicked(ui::IDCANCEL, [this] { OnBnClickedCancel(); });
    OnClicked(IDC_INTEGRATION_POINT, [this] { OnIntegrationPoint(); });
    OnClicked(IDC_NODE, [this] { OnNode(); });
    OnNotify(ui::Notify::SelChange, IDC_DIVISION, [this] { OnSelChangeDivision(); });
}

std::unique_ptr<CDlgSectionCut> CDlgSectionCut::Open(DocHost* doc, ViewHost* view, ui::Window* parent) {
    // The dialog is destroyed and null returned when it cannot be shown.
    auto dlg = std::make_unique<CDlgSectionCut>(parent);
    dlg->m_pDoc = doc;
    dlg->m_pView = view;
    if (!ShowModelessBelowTemplate(*dlg)) return nullptr;
    return dlg;
}

ui::DialogTemplate CDlgSectionCut::BuildTemplate() const {
    using namespace ui;
    DialogTemplate t;
    t.id = IDD;
    t.caption = "Section Cut";
    t.rect = {0, 0, 335, 200};
    // Row r sits 14 units below row r - 1: row 1 at 34, row 3 at 62; column c starts at 28 + 55 *
    // (c - 1).
    auto rowTop = [](int r) { return 34 + 14 * (r - 1); };
    for (int r = 1; r <= kRowsPerPage; ++r)
        for (int c = 1; c <= kColumns; ++c) t.EditBox(CellId(r, c), {28 + 55 * (c - 1), rowTop(r), 52, 12});
    t.Radio(IDC_INTEGRATION_POINT, "Integration Point", {16, 164, 100, 10}, cs::Group);
    t.Radio(IDC_NODE, "Node", {16, 178, 100, 10});
    t.Combo(IDC_DIVISION, {150, 162, 48, 80});
    t.DefPushButton(IDOK, "OK", {272, 34, 55, 14});
    t.PushButton(IDCANCEL, "Cancel", {272, 52, 55, 14});
    t.PushButton(IDC_APPLY, "Apply", {272, 70, 55, 14});
    t.PushButton(IDC_ADD_CUT_LINE, "Add Cut Line", {272, 100, 55, 14});
    t.PushButton(IDC_DEL_CUT_LINE, "Del Cut Line", {272, 118, 55, 14});
    t.Label(IDSTATIC, "Start Point", {28, 8, 107, 8}, cs::CenterText);
    t.Label(IDSTATIC, "End Point", {138, 8, 107, 8}, cs::CenterText);
    // Column 0 holds the row labels; Refresh replaces their text with each visible row's line
    // number.
    for (int r = 1; r <= kRowsPerPage; ++r) t.Label(CellId(r, 0), std::to_string(r), {6, rowTop(r) + 2, 18, 8});
    const char* heads[] = {"coordinate y", "coordinate z", "coordinate y", "coordinate z"};
    for (int c = 1; c <= kColumns; ++c) t.Label(IDSTATIC, heads[c - 1], {28 + 55 * (c - 1), 20, 52, 8}, cs::CenterText);
    t.VScrollBar(IDC_SCROLL_BAR, {250, 34, 10, 14 * kRowsPerPage - 2});
    t.Group(IDSTATIC, "Interpolation Option", {8, 152, 125, 42});
    t.Label(IDSTATIC, "Segment division", {150, 152, 70, 8});
    return t;
}

void CDlgSectionCut::DoDataExchange(ui::DataExchange& dx) {
    TDialog::DoDataExchange(dx);
    for (int r = 1; r <= kRowsPerPage; ++r)
        for (int c = 1; c <= kColumns; ++c) dx.Text(CellId(r, c), m_values[r - 1][c - 1]);
    // m_option 0 is the integration point radio and 1 the node radio; the table stores the option
    // plus one.
    dx.Radio(IDC_INTEGRATION_POINT, m_option);
    dx.ComboIndex(IDC_DIVISION, m_division);
}

ModelData* CDlgSectionCut::Model() const { return m_pDoc ? m_pDoc->GetModelData() : nullptr; }

// With fewer lines than a page, the lower rows stay hidden.
int CDlgSectionCut::VisibleRows() const { return std::min(kRowsPerPage, m_cutLineCount); }

ui::Control* CDlgSectionCut::GetCellWnd(int line, int column) {
    // Column 0, the row labels, is not a cell here.
    if (line < 1 || line > kRowsPerPage || column < 1 || column > kColumns) return nullptr;
    return GetDlgItem(CellId(line, column));
}

void CDlgSectionCut::RepaintView() {
    if (m_pView) m_pView->RepaintView();
}

void CDlgSectionCut::EnableApply(bool enable) {
    if (ui::Control* apply = GetDlgItem(IDC_APPLY)) apply->EnableWindow(enable);
}

// A snapshot of option, division and every line of the working table, compared with m_applied by
// UpdateApply.
CDlgSectionCut::AppliedState CDlgSectionCut::WorkingState() const {
    AppliedState state;
    state.option = m_option;
    state.division = m_division;
    const CutLineTable* table = Table();
    for (int i = 0; table && i < table->GetCount(); ++i) {
        const Line l = LineAt(*table, i);
        state.lines.push_back({l.sy, l.sz, l.ey, l.ez});
    }
    return state;
}

// Apply is enabled while the lines or the options differ from those last
// applied: after a line is added, deleted or edited.
void CDlgSectionCut::UpdateApply() {
    const AppliedState now = WorkingState();
    EnableApply(now.lines != m_applied.lines || now.option != m_applied.option || now.division != m_applied.division);
}

// A cell typed into: Apply is enabled while its text reads other than the
// line's value (a text that is no number is refused by Apply).
void CDlgSectionCut::OnChangeCell(int row, int column) {
    const CutLineTable* table = Table();
    const int line = LineOfRow(row);
    double typed = 0.0;
    // A row past the table, or text that is no number, enables Apply at once; a number is compared
    // with the line's value. Example: typing 4.50 over a start y of 4.5 parses equal, so the other
    // lines and the options decide.
    if (!table || line < 1 || line > table->GetCount() ||
        !ui::ParseDouble(GetDlgItemText(CellId(row, column)), typed)) {
        EnableApply(true);
        return;
    }
    const Line l = LineAt(*table, line - 1);
    const double shown[] = {l.sy, l.sz, l.ey, l.ez};
    if (typed != shown[column - 1])
        EnableApply(true);
    else
        UpdateApply();
}

// ---------------------------------------------------------------------------
// Opening, page and commit

bool CDlgSectionCut::OnInitDialog() {
    // Every opening starts again from the stored lines.
    ModelData* model = Model();
    m_working = model ? WorkingCopyOf(*model) : nullptr;
    TDialog::OnInitDialog();
    // The dialog works on a copy of the cut lines made for it: no line of
    // it is highlighted yet.
    if (m_pView) m_pView->SetHighlightedCutLine(0);
    const CutLineTable* table = Table();
    m_cutLineCount = table ? table->GetCount() : 0;
    m_defaultLines = false;
    // Default lines: the first with equal start and end z, and the second with equal start and end
    // y.
    if (table && m_cutLineCount >= kDefaultLines) {
        const Line first = LineAt(*table, 0), second = LineAt(*table, 1);
        m_defaultLines = first.sz == first.ez && second.sy == second.ey;
    }
    // The table counts the option from 1: a stored 2 gives 1, the node radio; other values are
    // clamped into 0..1.
    m_option = table ? std::clamp(table->GetInterpolationOption() - 1, 0, 1) : 0;
    // Clamped to 0..4, the five entries of kDivisions; without a table it is index 2, the entry
    // "4".
    m_division = table ? std::clamp(table->GetSegmentDivisionCode(), 0, 4) : 2;
    m_firstVisibleRow = 0;
    m_currentRow = 1;
    m_currentColumn = 1;
    m_rowCount = m_cutLineCount;
    if (auto* list = Get<ui::ComboBox>(IDC_DIVISION)) {
        list->ResetContent();
        for (const char* d : kDivisions) list->AddString(d);
        list->SetCurSel(m_division);
    }
    // The modified flag is judged against these until Validate takes in new choices.
    m_committedOption = m_option;
    m_committedDivision = m_division;
    // m_applied starts equal to the copy, so Apply starts disabled.
    m_applied = WorkingState();
    if (m_pView) m_pView->ShowCutLines(m_working);
    UpdateData(false);
    Refresh();
    EnableApply(false);
    // The refresh has put the focus into the current cell when there is one.
    return VisibleRows() == 0;
}

void CDlgSectionCut::ShowRow(int row, bool show) {
    // Rows of a default line are read-only; the column 0 label is shown and hidden with the row's
    // cells.
    const bool readOnly = IsDefaultLine(LineOfRow(row));
    for (int c = 0; c <= kColumns; ++c) {
        ui::Control* control = GetDlgItem(CellId(row, c));
        if (!control) continue;
        control->ShowWindow(show);
        if (auto* edit = dynamic_cast<ui::Edit*>(control)) edit->SetReadOnly(readOnly);
    }
}

void CDlgSectionCut::Refresh() {
    if (m_firstVisibleRow < 0) m_firstVisibleRow = 0;
    const int visible = VisibleRows();
    if (auto* bar = Get<ui::ScrollBar>(IDC_SCROLL_BAR)) {
        // The bar appears only when the lines overflow the page; three lines more than a page give
        // a scroll range of 0 to 3.
        bar->ShowWindow(m_cutLineCount > kRowsPerPage);
        if (m_cutLineCount > kRowsPerPage) {
            bar->SetScrollRange(0, m_cutLineCount - kRowsPerPage);
            bar->SetScrollPos(m_firstVisibleRow);
        }
    }
    const CutLineTable* table = Table();
    for (int r = 1; r <= kRowsPerPage; ++r) {
        ShowRow(r, r <= visible);
        if (r > visible || !table) continue;
        SetDlgItemText(CellId(r, 0), std::to_string(LineOfRow(r)));
        const Line l = LineAt(*table, LineOfRow(r) - 1);
        // The page takes its values from the table, so text typed but not yet taken in by Validate
        // is replaced.
        m_values[r - 1] = {l.sy, l.sz, l.ey, l.ez};
    }
    // The cells show the values before the current one takes the focus, so
    // that its whole new text is selected.
    UpdateData(false);
    if (m_currentRow > 0 && m_currentRow <= visible) FocusCell(m_currentRow, m_currentColumn);
}

int CDlgSectionCut::Validate() {
    // Every cell and the option controls are read before anything is written into the table.
    UpdateData(true);
    CutLineTable* table = Table();
    m_committedOption = m_option;
    m_committedDivision = m_division;
    if (table) {
        // The radio index goes back to the table's 1-based option.
        table->SetInterpolationOption(m_option + 1);
        table->SetSegmentDivisionCode(m_division);
        // Only the rows on the page are written; lines scrolled off keep what the table holds.
        for (int r = 1; r <= VisibleRows(); ++r) {
            const int i = LineOfRow(r) - 1;
            if (i >= table->GetCount()) break;
            table->SetStartY(i, m_values[r - 1][0]);
            table->SetStartZ(i, m_values[r - 1][1]);
            table->SetEndY(i, m_values[r - 1][2]);
            table->SetEndZ(i, m_values[r - 1][3]);
        }
    }
    UpdateApply();
    // Always 0; the line checks are left to CheckCutLine.
    return 0;
}

// ---------------------------------------------------------------------------
// Focus and highlight

void CDlgSectionCut::FocusCell(int row, int column) {
    ui::Control* cell = GetCellWnd(row, column);
    if (!cell) return;
    // If the cell already has the focus, the current cell and highlight are left as they are;
    // otherwise they are set here.
    const bool held = GetFocus() == cell;
    GotoDlgCtrl(cell);
    if (!held) OnSetFocusCell(row, column);
}

void CDlgSectionCut::OnSetFocusCell(int row, int column) {
    SetCurrentCell(row, column);
    HighlightCutLine(row);
    RepaintView();
}

void CDlgSectionCut::HighlightCutLine(int row) {
    const CutLineTable* table = Table();
    if (!table || !m_pView) return;
    const int line = row > 0 ? LineOfRow(row) : 0;
    m_pView->SetHighlightedCutLine(line >= 1 && line <= table->GetCount() ? line : 0);
}

// ---------------------------------------------------------------------------
// Row buttons

void CDlgSectionCut::OnAddCutLine() {
    // Edits on the page go into the table first, because Refresh below rewrites the page from it.
    Validate();
    const int count = m_cutLineCount;
    // Scrolls so the new line lands on the page: with fewer lines than a page there is no scroll
    // and the current row is count + 1; otherwise it is the last row of the page.
    m_firstVisibleRow = count - (kRowsPerPage - 1);
    if (m_firstVisibleRow < 0) {
        m_firstVisibleRow = 0;
        m_currentRow = count + 1;
    } else {
        m_currentRow = kRowsPerPage;
    }
    m_currentColumn = 1;
    UpdateData(false);
    ModelData* model = Model();
    CutLineTable* table = Table();
    if (model && table) {
        // The box diagonal, lengthened by a tenth of the box at each end.
        const NodeBox box = model->Bounds();
        // Example: y from 0 to 10 and z from 0 to 20 give a line from (-1, -2) to (11, 22).
        const double dy = box.maxY - box.minY;
        const double dz = box.maxZ - box.minZ;
        table->AddCutLineRow(box.minY - dy / 10, box.minZ - dz / 10, box.maxY + dy / 10, box.maxZ + dz / 10);
        table->CountCutLineRows();
        table->RebuildCutLineIndex();
        m_cutLineCount = table->GetCount();
    }
    m_rowCount = m_cutLineCount;
    // The view is handed the copy again after its table changed.
    if (m_pView) m_pView->ShowCutLines(m_working);
    Refresh();
    UpdateApply();
    RepaintView();
}

void CDlgSectionCut::DeleteCutLine() {
    // Nothing happens without a current row.
    if (m_currentRow <= 0) return;
    const int line = LineOfRow(m_currentRow);
    CutLineTable* table = Table();
    // Default lines and the only remaining line are refused; a line number past the table leads
    // only to the refresh below.
    if (IsDefaultLine(line)) {
        StopMessage("Default cutlines are not deletable");
    } else if (table && line <= table->GetCount() && table->GetCount() == 1) {
        StopMessage("The last cut line is not deletable");
    } else if (table && line <= table->GetCount()) {
        table->RemoveCutLineRow(line - 1);
        // The highlight stays on its line; a deleted line takes it along.
        if (m_pView) {
            const int highlighted = m_pView->HighlightedCutLine();
            if (highlighted == line)
                m_pView->SetHighlightedCutLine(0);
            else if (highlighted > line)
                m_pView->SetHighlightedCutLine(highlighted - 1);
        }
        m_cutLineCount = table->GetCount();
        m_rowCount = m_cutLineCount;
        ClampScroll();
    }
    if (m_pView) m_pView->ShowCutLines(m_working);
    Refresh();
    UpdateApply();
    RepaintView();
}

// ---------------------------------------------------------------------------
// Options and keys

void CDlgSectionCut::OptionChanged(int option) {
    // Compared with the option last taken in by Validate, not the applied one; switching back does
    // not clear a flag already set.
    m_option = option;
    HighlightCutLine(0);
    if (m_option != m_committedOption && m_pDoc) m_pDoc->SetModifiedFlag(true);
    UpdateApply();
    RepaintView();
}

void CDlgSectionCut::OnIntegrationPoint() { OptionChanged(0); }

void CDlgSectionCut::OnNode() { OptionChanged(1); }

void CDlgSectionCut::OnSelChangeDivision() {
    UpdateData(true);
    // The division read back is judged against the one last taken in by Validate.
    if (m_division != m_committedDivision && m_pDoc) m_pDoc->SetModifiedFlag(true);
    HighlightCutLine(0);
    Refresh();
    UpdateApply();
    RepaintView();
}

namespace {

// Keys that would change the text of a cell: characters, Backspace, Delete.
bool IsTypingKey(int key) {
    return key == ui::key::Backspace || key == ui::key::Delete || key == ui::key::Space || (key >= '0' && key <= '9') ||
           (key >= 'A' && key <= 'Z') || (key >= 96 && key <= 111) || (key >= 186 && key <= 222);
}

}  // namespace

bool CDlgSectionCut::PreTranslateMessage(const ui::Message& msg) {
    // Only a read-only cell of a default line refuses the key; the message is shown and the key is
    // consumed.
    if (msg.type == ui::Message::KeyDown && IsTypingKey(msg.key) && m_currentRow > 0 &&
        IsDefaultLine(LineOfRow(m_currentRow))) {
        if (auto* edit = dynamic_cast<ui::Edit*>(GetFocus()); edit && edit->IsReadOnly()) {
            StopMessage("Default cutlines are not editable");
            return true;
        }
    }
    // Enter is consumed here and never reaches the base handling; typed text not yet taken in by
    // Validate is replaced by the table's values.
    if (msg.type == ui::Message::KeyDown && msg.key == ui::key::Enter) {
        // Enter puts the working table back on the page; the dialog stays.
        Refresh();
        UpdateApply();
        RepaintView();
        return true;
    }
    return TDialog::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------------------
// Checks, Apply, OK and Cancel

int CDlgSectionCut::FirstZeroLengthLine() const {
    const CutLineTable* table = Table();
    for (int i = 0; table && i < table->GetCount(); ++i) {
        const Line l = LineAt(*table, i);
        // Returns the zero-based index of the first failing line, or -1.
        if (CutLineTable::HasNoLength(l.sy, l.sz, l.ey, l.ez)) return i;
    }
    return -1;
}

int CDlgSectionCut::FirstLineInsideTheBox() const {
    const ModelData* model = Model();
    const CutLineTable* table = Table();
    // Without a model no line fails this check.
    if (!model) return -1;
    const NodeBox box = model->Bounds();
    for (int i = 0; table && i < table->GetCount(); ++i) {
        const Line l = LineAt(*table, i);
        // A line fails when its larger y and larger z both lie strictly below the box maxima, or
        // its smaller y and smaller z both lie strictly above the minima. Example: box 0..10 in y
        // and z; (-1, -1)-(5, 12) passes, (1, -1)-(5, 8) fails since 5 and 8 are both below 10.
        const bool endsInside = std::max(l.sy, l.ey) < box.maxY && std::max(l.sz, l.ez) < box.maxZ;
        const bool startsInside = std::min(l.sy, l.ey) > box.minY && std::min(l.sz, l.ez) > box.minZ;
        if (endsInside || startsInside) return i;
    }
    return -1;
}

int CDlgSectionCut::FirstReversedLine() const {
    const CutLineTable* table = Table();
    for (int i = 0; table && i < table->GetCount(); ++i) {
        const Line l = LineAt(*table, i);
        // A start with a larger y or a larger z than its end fails; equal values pass.
        if (l.sy > l.ey || l.sz > l.ez) return i;
    }
    return -1;
}

void CDlgSectionCut::ShowFailingLine(int line) {
    if (line <= m_firstVisibleRow) {
        m_firstVisibleRow = line - 1;
    } else if (line > m_firstVisibleRow + kRowsPerPage) {
        m_firstVisibleRow = line - kRowsPerPage;
    }
    m_currentRow = line - m_firstVisibleRow;
    m_currentColumn = 1;
    Refresh();
    // The cell may have held the focus already: the line is marked either way.
    HighlightCutLine(m_currentRow);
    RepaintView();
}

int CDlgSectionCut::CheckCutLine() {
    UpdateData(true);
    struct Check {
        int (CDlgSectionCut::*first)() const;
        const char* message;
    };
    const Check checks[] = {
        {&CDlgSectionCut::FirstZeroLengthLine, "Cutline can not be set with zero length"},
        {&CDlgSectionCut::FirstLineInsideTheBox, "End coordinates of cutline can not locate inside of mesh"},
        {&CDlgSectionCut::FirstReversedLine, "Cutline starts from left-top to right-bottom only."},
    };
    // Checks run in order and only the first with a failing line reports: its message is shown,
    // the line brought onto the page, and 1 returned.
    for (const Check& c : checks) {
        const int failing = (this->*c.first)();
        if (failing < 0) continue;
        StopMessage(c.message);
        ShowFailingLine(failing + 1);
        return 1;
    }
    return 0;
}

void CDlgSectionCut::OnApply() {
    Validate();
    // A failing check leaves the page's values in the copy but keeps m_applied unchanged.
    if (CheckCutLine()) return;
    m_applied = WorkingState();
    EnableApply(false);
    // m_touched records that an Apply passed the checks.
    m_touched = 1;
    if (m_pView) m_pView->RebuildScene();
    if (m_pDoc) m_pDoc->UpdateAllViews();
    Refresh();
}

// The lines reach the model's stored table (and the solver) only when they
// pass the checks that Apply runs.
void CDlgSectionCut::OnBnClickedOk() {
    Validate();
    if (CheckCutLine()) return;
    ModelData* model = Model();
    // Compared before the copy is stored, so the flag reflects the difference from the lines
    // stored until now.
    const bool changed = model && DiffersFromStored(Table(), *model);
    if (m_pView) {
        // The view drops the copy before the scene is rebuilt and the copy stored in the model.
        m_pView->ShowCutLines(nullptr);
        m_pView->RebuildScene();
        if (m_working) m_pView->StoreCutLines(*m_working);
        m_pView->RepaintView();
    }
    if (changed && m_pDoc) m_pDoc->SetModifiedFlag(true);
    TDialog::OnOK();
}

void CDlgSectionCut::OnBnClickedCancel() {
    // Cancel stores nothing and only takes the copy off the view; a modified flag set by an option
    // change stays set.
    if (m_pView) {
        m_pView->ShowCutLines(nullptr);
        m_pView->RepaintView();
    }
    TDialog::OnCancel();
}
