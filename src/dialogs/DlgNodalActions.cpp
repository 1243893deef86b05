/*
 * Edits a working copy of one of five nodal action tables in a scrolling grid of ten slots, each
 * with a target column and six degree-of-freedom columns made of a check box and a value.
 * LoadFromModel copies the model's table of the current kind, writes the captions from WordsOf and
 * starts at the first row. The grid base then moves rows between the copy and the slots through
 * LoadSlot, ExchangeSlot, CheckSlot and StoreSlot. Validate rebuilds the node or element lookup
 * before each check, and WriteToModel replaces the model's table with the copy.
 */
#include "dialogs/DlgNodalActions.h"

#include <algorithm>

#include "model/ModelData.h"
#include "model/TextParse.h"

namespace {

constexpr int kLeft = 26;                           // the target edits
constexpr int kTargetWidth = 60;                    // a set name such as "COLUMNS" in full
constexpr int kDofLeft = kLeft + kTargetWidth + 4;  // the first degree of freedom's check box
constexpr int kDofPitch = 52;                       // check box and value edit of one dof
constexpr int kTop = 32, kPitch = 14;

// Dof 1 starts at 90 and each later dof 52 units to the right, so dof 6 starts at 350 and DofX(7),
// 402, marks where the dof columns end.
int DofX(int dof) { return kDofLeft + (dof - 1) * kDofPitch; }

const char* const kAxes[3] = {"X", "Y", "Z"};

}  // namespace

const DlgNodalActions::Words& DlgNodalActions::WordsOf(NodalKind kind) {
    static const Words words[5] = {
        {"Specified Nodal Displacements", "Node", "Displac.", "Rotation", " Node ", " Specified Displacements "},
        {"Nodal Loads", "Node", "Force", "Moment", " Node ", " Loads "},
        {"Nodal Stiffnesses", "Node", "Trans. K", "Rotat. K", " Node ", " Stiffness "},
        {"Distributed Loads", "Element", "D. Force", "D. Mom", " Element ", " Loads "},
        {"Distributed Stiffnesses", "Element", "D. Tr. K", "D. Rot K", " Element ", " Stiffness "},
    };
    // Entries follow the kinds' code numbers 1 to 5, so CodeNumber(kind) - 1 picks the row; kind
    // 4, distributed loads, reads the fourth entry.
    return words[CodeNumber(kind) - 1];
}

DlgNodalActions::DlgNodalActions(DocHost* doc, ViewHost* view, NodalKind kind)
    : ActionGrid(kTemplateId, doc, view, kRows, 1 + kDofs), m_kind(kind), m_target(kRows, " "),
      m_value(kRows, std::array<double, kDofs>{}), m_flag(kRows, std::array<int, kDofs>{}) {
    // One handler per dof covers the boxes of all ten slots. The slot is the clicked id's offset
    // from slot 1's box plus one, which presumes that a dof's boxes take consecutive ids by slot.
    for (int dof = 1; dof <= kDofs; ++dof)
        OnNotifyRange(ui::Notify::Clicked, CheckId(1, dof), CheckId(kRows, dof),
                      [this, dof](ui::Notification& n) { OnBnClickedConstraint(n.id - CheckId(1, dof) + 1, dof); });
}

DlgNodalActions::~DlgNodalActions() = default;

ui::DialogTemplate DlgNodalActions::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Nodal Actions";
    // With six dofs, right is DofX(7) + 4 = 406, so the dialog is 476 wide and 32 + 140 + 10 = 182
    // high.
    const int right = DofX(kDofs + 1) + 4;  // the buttons' column
    t.rect = {0, 0, right + 70, kTop + kRows * kPitch + 10};
    for (int s = 1; s <= kRows; ++s) {
        const int y = kTop + (s - 1) * kPitch;
        t.Label(CellId(s, 0), "", {2, y + 2, 20, 8}, ui::cs::RightText);
        t.EditBox(CellId(s, 1), {kLeft, y, kTargetWidth, 12});
        for (int dof = 1; dof <= kDofs; ++dof) {
            t.CheckBox(CheckId(s, dof), "", {DofX(dof), y + 1, 10, 10});
            t.EditBox(CellId(s, dof + 1), {DofX(dof) + 11, y, 38, 12}, ui::cs::RightText);
        }
    }
    // The heading labels start empty; LoadFromModel writes the words of the current kind into
    // them.
    t.Label(IDC_TARGET_HEADING, "", {kLeft, 6, kTargetWidth, 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "Number", {kLeft, 16, kTargetWidth, 8}, ui::cs::CenterText);
    for (int dof = 1; dof <= kDofs; ++dof) {
        t.Label(ValueHeadingId(dof), "", {DofX(dof), 6, kDofPitch - 2, 8}, ui::cs::CenterText);
        // Dofs 1-3 and dofs 4-6 both read X, Y, Z, under the translation and rotation headings
        // respectively.
        t.Label(ui::IDSTATIC, kAxes[(dof - 1) % 3], {DofX(dof), 16, kDofPitch - 2, 8}, ui::cs::CenterText);
    }
    t.VScrollBar(kScrollBarId, {DofX(kDofs + 1) - 6, kTop, 10, kRows * kPitch - 2});
    AddButtonColumn(t, right);
    return t;
}

bool DlgNodalActions::OnInitDialog() {
    // The base initialisation runs first, so the controls exist before LoadFromModel sets captions
    // and fills the slots.
    ui::Dialog::OnInitDialog();
    LoadFromModel();
    return true;
}

bool DlgNodalActions::DestroyWindow() {
    // The working copy is dropped with the window; the next LoadFromModel builds a fresh one.
    m_table.reset();
    return GridPage::DestroyWindow();
}

void DlgNodalActions::Reopen(NodalKind kind) {
    // Unapplied edits of the previous kind are lost, because LoadFromModel replaces the working
    // copy.
    m_kind = kind;
    m_reload = true;
    LoadFromModel();
}

void DlgNodalActions::LoadFromModel() {
    // Picking switches to nodes for kinds 1-3 and to elements for kinds 4-5.
    if (m_view) m_view->SetHighlightState(OnNodes() ? PickKind::Node : PickKind::Element, "0");
    m_table = std::make_unique<NodalActionTable>(m_kind);
    const ModelData* model = Model();
    // With no model, or no table of this kind, the copy stays empty and the grid starts with zero
    // rows.
    if (const NodalActionTable* source = model ? model->GetNodalActionTable(m_kind) : nullptr)
        m_table->CopyFrom(*source);
    // Set after CopyFrom, so the copy carries m_kind whatever the source held.
    m_table->SetNodalKind(m_kind);
    m_table->CountRows();
    m_table->RebuildIndex();
    // The fresh copy matches the model, so the modified flag is cleared.
    m_modified = 0;
    const Words& w = WordsOf(m_kind);
    SetWindowText(w.title);
    SetDlgItemText(IDC_TARGET_HEADING, w.targetHeading);
    for (int dof = 1; dof <= kDofs; ++dof) SetDlgItemText(ValueHeadingId(dof), dof <= 3 ? w.translations : w.rotations);
    StartAtFirstRow();
}

bool DlgNodalActions::DofFourFree() const {
    const ModelData* model = Model();
    const ElementTable* elements = model ? model->GetElementTable() : nullptr;
    // Without a model or an element table, dof 4 counts as free; otherwise it is free only when
    // the nodes-per-element code is Linear4.
    return !elements || IsCode(elements->GetNodesPerElement(), ElementKind::Linear4);
}

// The table's values per row, clamped to 0-6; with no table all six count. A table with 3 values
// per row leaves dofs 4-6 unread, unwritten and disabled.
int DlgNodalActions::ValueCount() const { return m_table ? std::clamp(m_table->GetValuesPerRow(), 0, kDofs) : kDofs; }

bool DlgNodalActions::CellEnabled(int slot, int column) const {
    // Columns 0 and 1, the row label and the target, are always enabled; column c holds dof c - 1.
    if (column <= 1) return true;
    const int dof = column - 1;
    if (dof == 4 && !DofFourFree()) return false;
    const int row = TableRow(slot);
    // A value cell is enabled only for a counted dof of an existing row whose flag is set in the
    // table. It therefore follows the stored flag, not the box on screen.
    return dof <= ValueCount() && row < WorkingCount() && m_table->GetFlag(row, dof - 1) != 0;
}

void DlgNodalActions::ShowCheckBoxes() {
    const int used = VisibleRows();
    const bool dofFour = DofFourFree();
    for (int s = 1; s <= kRows; ++s)
        for (int dof = 1; dof <= kDofs; ++dof) {
            ui::Control* box = GetDlgItem(CheckId(s, dof));
            if (!box) continue;
            // Boxes of slots past the used rows are hidden. Dof 4's boxes stay visible but are
            // disabled unless dof 4 is free.
            box->ShowWindow(s <= used);
            box->EnableWindow(dof != 4 || dofFour);
        }
}

void DlgNodalActions::Refresh() {
    // The boxes are set before the base refresh redraws the cells.
    ShowCheckBoxes();
    GridPage::Refresh();
}

void DlgNodalActions::LoadSlot(int slot, int row) {
    const size_t s = static_cast<size_t>(slot - 1);
    m_target[s] = m_table->GetTarget(row);
    for (int j = 0; j < kDofs; ++j) {
        // Dofs past ValueCount load unchecked, with the value 0.
        const bool counted = j < ValueCount();
        m_flag[s][static_cast<size_t>(j)] = counted ? m_table->GetFlag(row, j) : 0;
        // An unchecked value shows 0, so the next validation stores 0.
        m_value[s][static_cast<size_t>(j)] =
            counted && m_flag[s][static_cast<size_t>(j)] ? m_table->GetValue(row, j) : 0.0;
    }
}

void DlgNodalActions::ExchangeSlot(ui::DataExchange& dx, int slot) {
    const size_t s = static_cast<size_t>(slot - 1);
    dx.Text(CellId(slot, 1), m_target[s]);
    for (int dof = 1; dof <= kDofs; ++dof) {
        dx.Check(CheckId(slot, dof), m_flag[s][static_cast<size_t>(dof - 1)]);
        dx.Text(CellId(slot, dof + 1), m_value[s][static_cast<size_t>(dof - 1)]);
    }
}

int DlgNodalActions::Validate() {
    const ModelData* model = Model();
    // Kinds 1-3 look numbers up among the node ids, and kinds 4-5 among the element ids. With no
    // model, the lookup gets a null table.
    if (OnNodes())
        m_numbers = NumberLookup(model ? model->GetNodeTable() : nullptr,
                                 [](const NodeTable& t, int i) { return t.GetNodeId(i); });
    else
        m_numbers = NumberLookup(model ? model->GetElementTable() : nullptr,
                                 [](const ElementTable& t, int i) { return t.GetId(i); });
    return GridPage::Validate();
}

int DlgNodalActions::CheckSlot(int slot) {
    const std::string& text = m_target[static_cast<size_t>(slot - 1)];
    const Words& w = WordsOf(m_kind);
    // TableRow is zero-based, so this is the one-based number shown in messages; table row 4 is
    // reported as row 5.
    const int row = TableRow(slot) + 1;
    // Compares the text with the other table rows and slots. A hit returns the other row's
    // zero-based index, which the message prints plus one.
    const int other = FindDuplicate(
        slot, text, [this](int j) { return m_table->GetTarget(j); },
        [this](int k) { return m_target[static_cast<size_t>(k - 1)]; });
    if (other >= 0) {
        RowMessage(Format(" %s in %s %s are already defined \n Check rows %d and %d", w.item, w.table, text.c_str(),
                          other + 1, row));
        return 1;
    }
    // Any positive CheckWord result rejects the slot.
    if (CheckWord(slot, "Target", text) > 0) return 1;
    switch (ClassifyTarget(slot, text)) {
        // A placeholder target passes without further checks.
        case TargetKind::Placeholder: return 0;
        case TargetKind::Number:
            // The placeholder "0" of a new row, checked on a move or a write.
            if (text[0] != '0' || m_numbers.Contains(ParseInt(text)) || DeletingSlot(slot)) break;
            RowMessage(Format(" %s Number %s is not defined\n Check row %d", w.item, text.c_str(), row));
            return 1;
        case TargetKind::SetName: break;
    }
    // A row about to be deleted, or the current row while its target starts with '0', is accepted
    // before any items are resolved.
    if (DeletingSlot(slot) || (text[0] == '0' && slot == m_currentRow)) return 0;
    const ModelData* model = Model();
    // The text is resolved against the number lookup and against the node or element set table
    // that matches the kind.
    const ItemFault fault = FindItemFault(
        text, m_numbers, model ? model->GetSetTable(OnNodes() ? SetKind::Node : SetKind::Element) : nullptr);
    switch (fault.kind) {
        case ItemFault::None: return 0;
        case ItemFault::Malformed:
            return MalformedItemMessage(slot, w.item, fault.item, "A range of numbers is given as a set.");
        case ItemFault::NoNumber:
            RowMessage(Format(" %s Number %s is not defined\n Check row %d", w.item, fault.item.c_str(), row));
            return 1;
        // A missing set falls through to the message after the switch.
        case ItemFault::NoSet: break;
    }
    RowMessage(Format(" %s Set %s is not defined \n Check row %d", w.item, fault.item.c_str(), row));
    return 1;
}

void DlgNodalActions::StoreSlot(int slot, int row) {
    const size_t s = static_cast<size_t>(slot - 1);
    m_table->SetTarget(row, m_target[s]);
    // Only the first ValueCount dofs are written; the later ones keep whatever the table holds.
    for (int j = 0; j < ValueCount(); ++j) {
        const int flag = m_flag[s][static_cast<size_t>(j)];
        // A value counts only while its box is checked.
        m_table->SetValue(row, j, flag ? m_value[s][static_cast<size_t>(j)] : 0.0);
        m_table->SetFlag(row, j, flag);
    }
}

bool DlgNodalActions::DiffersFromModel() const {
    const ModelData* model = Model();
    const NodalActionTable* source = model ? model->GetNodalActionTable(m_kind) : nullptr;
    // With no model table, the copy differs only if it has rows, so an empty new table is not a
    // change.
    if (!source) return m_table && m_table->GetCount() != 0;
    // Whatever CompareWith reports is returned as the difference.
    return m_table && source->CompareWith(*m_table);
}

void DlgNodalActions::WriteToModel() {
    if (ModelData* model = Model()) model->ReplaceNodalTable(*m_table);
}

void DlgNodalActions::CloseGrid(int result) {
    // The dialog ends before the document is told, so the document sees it already closed.
    EndDialog(result);
    if (m_doc) m_doc->OnNodalActionsDialogClosed();
}

void DlgNodalActions::InsertPickedName(const std::string& text) {
    // When BeginPick refuses, the picked text is dropped.
    if (!BeginPick()) return;
    m_target[static_cast<size_t>(m_currentRow - 1)] = text;
    EndPick(m_currentColumn == 1 ? 2 : 1);
}

void DlgNodalActions::OnBnClickedConstraint(int slot, int dof) {
    // Clicks in slots past the visible rows are ignored.
    if (slot < 1 || slot > VisibleRows()) return;
    // The cursor moves to the dof's value cell and the page is validated. Only when both pass does
    // Refresh redraw the slots, with CellEnabled reading the flag from the table.
    if (SetCurrentCell(slot, dof + 1) <= 0 && Validate() <= 0) {
        Refresh();
        return;
    }
    // The page failed its check (message shown): the cells keep what was
    // typed and only the value cell follows its box.
    if (ui::Control* cell = GetCellWnd(slot, dof + 1))
        cell->EnableWindow(IsDlgButtonChecked(CheckId(slot, dof)) != 0 && (dof != 4 || DofFourFree()));
}

void DlgNodalActions::RowTemplate(int row, std::array<double, kDofs>& values, std::array<int, kDofs>& flags) const {
    values.fill(0.0);
    flags.fill(0);
    // An out-of-range row, such as -1 for an empty table, gives all zeros.
    if (row < 0 || row >= WorkingCount()) return;
    for (int j = 0; j < ValueCount(); ++j) {
        values[static_cast<size_t>(j)] = m_table->GetValue(row, j);
        flags[static_cast<size_t>(j)] = m_table->GetFlag(row, j);
    }
}

void DlgNodalActions::OnBnClickedAddRow() {
    if (!BeginAppend(false)) return;
    std::array<double, kDofs> values;
    std::array<int, kDofs> flags;
    // A new row copies the flags and values of the last row: with 3 rows it copies row 2, and with
    // none it gets zeros.
    RowTemplate(m_table->GetCount() - 1, values, flags);
    // A first specified displacement holds the rotation about the
    // deflection axis.
    if (m_table->GetCount() == 0 && m_kind == NodalKind::Constraint) flags[3] = CodeNumber(ActionFlag::On);
    // The new row carries the target "0" until a node or element is named.
    m_table->AddNodalActionRow("0", values, flags);
    m_table->CountRows();
    m_table->RebuildIndex();
    RowsChanged();
}

void DlgNodalActions::OnBnClickedInsertRow() {
    const int k = BeginInsert();
    if (k < 0) return;
    std::array<double, kDofs> values;
    std::array<int, kDofs> flags;
    // The template comes from the row above the insert point, so inserting at row 0 gives zeros.
    RowTemplate(k - 1, values, flags);
    m_table->InsertNodalActionRow(k, "0", values, flags);
    // The cursor lands on the target column of the new row.
    m_currentColumn = 1;
    RowsChanged();
}

void DlgNodalActions::OnBnClickedDeleteRow() {
    // A negative result means the deletion was refused.
    const int row = BeginDelete();
    if (row < 0) return;
    m_table->RemoveRow(row);
    RowsChanged();
}

void DlgNodalActions::SortWorkingCopy() { m_table->SortNodalActionRows(); }
