/*
 * Edits a working copy of the model's edge-action table of one kind, ten rows at a time. LoadSlot
 * copies a table row into a Slot buffer, ExchangeSlot moves it to and from the cells, and
 * StoreSlot writes it back. Each row is checked by CheckSlot and CheckTarget against an
 * element-number lookup that Validate rebuilds first. Picks from the view come in through
 * InsertPickedName, which turns a pick number back into an element and a side. Reopen and
 * LoadFromModel start again from the model and drop any edits not yet written.
 */
#include "dialogs/DlgEdgeActions.h"

#include <algorithm>
#include <tuple>

#include "model/ModelData.h"
#include "model/TextParse.h"

namespace {

// Row s of the grid sits at y = kTop + (s - 1) * kPitch, so row 3 is at 32 + 28 = 60.
constexpr int kTop = 32, kPitch = 14;
// Left edges and widths of the six cells.
constexpr int kCellX[7] = {0, 26, 70, 96, 122, 174, 226};
constexpr int kCellW[7] = {0, 40, 22, 22, 48, 48, 48};

// The wording that changes with the edge kind.
struct EdgeWords {
    const char* title;
    const char* value;  // heading over the node values
    const char* table;  // the table in the duplicate message
};

// Any kind other than Stiffness gets the load wording.
const EdgeWords& WordsOf(EdgeKind kind) {
    static const EdgeWords words[2] = {{"Edge Loads", "Load", " Loads "},
                                       {"Edge Stiffnesses", "Stiff.", " Stiffness "}};
    return words[kind == EdgeKind::Stiffness ? 1 : 0];
}

// Only a leading 1 to 9 counts as a number here, so the placeholder "0" and a set name both give
// false. A false result skips the side check and the pick-number arithmetic.
bool BeginsWithNumber(const std::string& text) { return !text.empty() && text[0] >= '1' && text[0] <= '9'; }

}  // namespace

// The grid has seven columns: the row label in 0, then target, side, dof and the three node values
// in 1 to 6.
DlgEdgeActions::DlgEdgeActions(DocHost* doc, ViewHost* view, EdgeKind kind)
    : ActionGrid(kTemplateId, doc, view, kRows, 7), m_kind(kind), m_slot(kRows) {}

DlgEdgeActions::~DlgEdgeActions() = default;

ui::DialogTemplate DlgEdgeActions::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Edge Actions";
    // The dialog is 360 wide and 32 + 10 * 14 + 10 = 182 high.
    const int right = 290;  // the buttons' column
    t.rect = {0, 0, right + 70, kTop + kRows * kPitch + 10};
    for (int s = 1; s <= kRows; ++s) {
        const int y = kTop + (s - 1) * kPitch;
        t.Label(CellId(s, 0), "", {2, y + 2, 20, 8}, ui::cs::RightText);
        t.EditBox(CellId(s, kTarget), {kCellX[1], y, kCellW[1], 12});
        // Side, dof and the three values are numeric cells, so they are right-aligned.
        for (int c = kSide; c <= 6; ++c) t.EditBox(CellId(s, c), {kCellX[c], y, kCellW[c], 12}, ui::cs::RightText);
    }
    t.Label(ui::IDSTATIC, "Element", {kCellX[1], 16, kCellW[1], 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "Side", {kCellX[2], 16, kCellW[2], 8}, ui::cs::CenterText);
    t.Label(ui::IDSTATIC, "DOF", {kCellX[3], 16, kCellW[3], 8}, ui::cs::CenterText);
    static const char* const nodes[3] = {"Node 1", "Node 2", "Node 3"};
    for (int i = 0; i < 3; ++i) {
        // These headings are left blank here. LoadFromModel fills them because Reopen can change
        // the kind after the dialog is built.
        t.Label(IDC_VALUE_HEADING + i, "", {kCellX[4 + i], 6, kCellW[4 + i], 8}, ui::cs::CenterText);
        t.Label(ui::IDSTATIC, nodes[i], {kCellX[4 + i], 16, kCellW[4 + i], 8}, ui::cs::CenterText);
    }
    // The scroll bar sits 6 units right of the last cell's edge: 226 + 48 + 6 = 280.
    t.VScrollBar(kScrollBarId, {kCellX[6] + kCellW[6] + 6, kTop, 10, kRows * kPitch - 2});
    AddButtonColumn(t, right);
    return t;
}

bool DlgEdgeActions::OnInitDialog() {
    // The base class creates the controls first, so LoadFromModel can set the caption and the
    // headings.
    ui::Dialog::OnInitDialog();
    LoadFromModel();
    return true;
}

// The working copy is dropped before the base class tears down the window.
bool DlgEdgeActions::DestroyWindow() {
    m_table.reset();
    return GridPage::DestroyWindow();
}

// Switching kind reloads from the model, so edits not yet written for the old kind are lost.
void DlgEdgeActions::Reopen(EdgeKind kind) {
    m_kind = kind;
    m_reload = true;
    LoadFromModel();
}

void DlgEdgeActions::LoadFromModel() {
    // A fresh table each time; when the model has no table of this kind, the working copy stays
    // empty.
    m_table = std::make_unique<EdgeActionTable>(m_kind);
    const ModelData* model = Model();
    if (const EdgeActionTable* source = model ? model->GetEdgeActionTable(m_kind) : nullptr)
        m_table->CopyEdgeActionTable(*source);
    // The kind is set after the copy, so the working copy carries m_kind whatever the copy
    // brought. The recount and the index rebuild follow every change in the row count.
    m_table->SetEdgeKind(m_kind);
    m_table->CountEdgeActionRows();
    m_table->RebuildEdgeActionIndex();
    // The fresh copy matches the model.
    m_modified = 0;
    const EdgeWords& w = WordsOf(m_kind);
    SetWindowText(w.title);
    for (int i = 0; i < 3; ++i) SetDlgItemText(IDC_VALUE_HEADING + i, w.value);
    StartAtFirstRow();
}

void DlgEdgeActions::LoadSlot(int slot, int row) {
    Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    s.target = m_table->GetTarget(row);
    s.side = m_table->GetSide(row);
    s.dof = m_table->GetDof(row);
    for (int j = 0; j < 3; ++j) s.values[static_cast<size_t>(j)] = m_table->GetValue(row, j);
}

void DlgEdgeActions::ExchangeSlot(ui::DataExchange& dx, int slot) {
    Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    dx.Text(CellId(slot, kTarget), s.target);
    dx.Text(CellId(slot, kSide), s.side);
    dx.Text(CellId(slot, kDof), s.dof);
    for (int j = 0; j < 3; ++j) dx.Text(CellId(slot, kValue1 + j), s.values[static_cast<size_t>(j)]);
}

// The lookup is rebuilt before the base class runs CheckSlot over the rows, so element numbers
// changed elsewhere since opening are seen.
int DlgEdgeActions::Validate() {
    const ModelData* model = Model();
    m_elements = NumberLookup(model ? model->GetElementTable() : nullptr,
                              [](const ElementTable& t, int i) { return t.GetId(i); });
    return GridPage::Validate();
}

int DlgEdgeActions::CheckSlot(int slot) {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // The 1-based row number used in messages.
    const int row = TableRow(slot) + 1;
    // The key takes the side and the dof, which a row being filled has not
    // reached yet when its element is typed (a new row repeats the row
    // above's): it is checked once the row is left or written.
    const bool filling = RowBeingFilled(slot);
    const auto key = std::make_tuple(s.target, s.side, s.dof);
    const auto tableKey = [this](int j) {
        return std::make_tuple(m_table->GetTarget(j), m_table->GetSide(j), m_table->GetDof(j));
    };
    // Nor is another row compared with the row being filled (a line break,
    // which no target holds, keeps its key apart).
    const auto slotKey = [this](int k) {
        const Slot& o = m_slot[static_cast<size_t>(k - 1)];
        return std::make_tuple(RowBeingFilled(k) ? std::string("\n") : o.target, o.side, o.dof);
    };
    // The checks run in order: a duplicate key, then the target and side, then the dof. The first
    // failure shows its message and stops the rest.
    if (const int other = filling ? -1 : FindDuplicate(slot, key, tableKey, slotKey); other >= 0) {
        RowMessage(Format(" %s are already defined \n Check rows %d and %d", WordsOf(m_kind).table, other + 1, row));
        return 1;
    }
    if (CheckTarget(slot, s) > 0) return 1;
    // A dof of 0, as a fresh row has, passes while the row is being filled and fails once the row
    // is left.
    if (s.dof < 1 || s.dof > 6) {
        if (filling) return 0;
        RowMessage(Format(" Dof number should be between 1 and 6\n Check row %d", row));
        return 1;
    }
    return 0;
}

int DlgEdgeActions::CheckTarget(int slot, const Slot& s) {
    const int row = TableRow(slot) + 1;
    // A Placeholder target passes with no lookup and no side check.
    if (CheckWord(slot, "Target", s.target) > 0) return 1;
    switch (ClassifyTarget(slot, s.target)) {
        case TargetKind::Placeholder: return 0;
        case TargetKind::Number:
            // The placeholder "0" of a new row, checked on a move or a write.
            if (s.target[0] == '0' && !m_elements.Contains(0) && !DeletingSlot(slot)) {
                RowMessage(Format(" Element Number %s is not defined\n Check row %d", s.target.c_str(), row));
                return 1;
            }
            break;
        case TargetKind::SetName: break;
    }
    const ModelData* model = Model();
    // The lookup is skipped for the row being deleted and for a "0" still being typed in the
    // current row. Both then get the default ItemFault.
    const bool lookUp = !DeletingSlot(slot) && !(s.target[0] == '0' && slot == m_currentRow);
    const ItemFault fault =
        lookUp ? FindItemFault(s.target, m_elements, model ? model->GetSetTable(SetKind::Edge) : nullptr) : ItemFault{};
    switch (fault.kind) {
        case ItemFault::None: break;
        case ItemFault::Malformed:
            return MalformedItemMessage(slot, "Element", fault.item, "A range of elements is given as an edge set.");
        case ItemFault::NoNumber:
            RowMessage(Format(" Element Number %s is not defined\n Check row %d", fault.item.c_str(), row));
            return 1;
        case ItemFault::NoSet:
            RowMessage(Format(" Edge Set %s is not defined \n Check row %d", fault.item.c_str(), row));
            return 1;
    }
    // The side of a set row names no side of its own; a bad side counts on
    // the row about to be deleted too.
    if (!BeginsWithNumber(s.target) || (s.side >= 1 && s.side <= 4) || RowBeingFilled(slot)) return 0;
    RowMessage(Format(" Side number should be between 1 and 4\n Check row %d", row));
    return 1;
}

void DlgEdgeActions::StoreSlot(int slot, int row) {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    m_table->SetTarget(row, s.target);
    m_table->SetSide(row, s.side);
    m_table->SetDof(row, s.dof);
    for (int j = 0; j < 3; ++j) m_table->SetValue(row, j, s.values[static_cast<size_t>(j)]);
}

std::string DlgEdgeActions::SlotHighlightText(int slot) const {
    const Slot& s = m_slot[static_cast<size_t>(slot - 1)];
    // A set name is highlighted as written.
    if (!BeginsWithNumber(s.target)) return s.target;
    // A side is highlighted by its pick number: element 12, side 3 gives 12 * 4 + 3 = 51. The
    // arithmetic is done in long long so a large element number cannot overflow int.
    return std::to_string(static_cast<long long>(ParseInt(s.target)) * 4 + s.side);
}

bool DlgEdgeActions::DiffersFromModel() const {
    const ModelData* model = Model();
    const EdgeActionTable* source = model ? model->GetEdgeActionTable(m_kind) : nullptr;
    // With no model table, the copy differs only when it has rows.
    if (!source) return m_table && m_table->GetCount() != 0;
    return m_table && source->CompareEdgeActionTable(*m_table);
}

void DlgEdgeActions::WriteToModel() {
    if (ModelData* model = Model()) model->ReplaceEdgeTable(*m_table);
}

// The dialog ends first and then the document is told, if there is one.
void DlgEdgeActions::CloseGrid(int result) {
    EndDialog(result);
    if (m_doc) m_doc->OnEdgeActionsDialogClosed();
}

void DlgEdgeActions::InsertPickedName(const std::string& text) {
    // When BeginPick refuses, the pick is ignored.
    if (!BeginPick()) return;
    Slot& s = m_slot[static_cast<size_t>(m_currentRow - 1)];
    if (!BeginsWithNumber(text)) {
        s.target = text;
        // A picked edge set names no side of its own, so side 1 is written.
        s.side = 1;
    } else {
        const int pick = ParseInt(text);
        // Pick 51 gives element (51 - 1) / 4 = 12 and side 50 mod 4 + 1 = 3, the inverse of
        // SlotHighlightText.
        s.target = std::to_string((pick - 1) / 4);
        s.side = (pick - 1) % 4 + 1;
    }
    // EndPick receives kSide when the pick came in while the target column was current, and
    // kTarget otherwise.
    EndPick(m_currentColumn == kTarget ? kSide : kTarget);
}

DlgEdgeActions::Slot DlgEdgeActions::RowTemplate(int row) const {
    Slot s;
    s.target = "0";
    // Out of range, including row -1 for an empty table or an insert at the top, the new row keeps
    // side 0, dof 0 and zero values.
    if (row < 0 || row >= WorkingCount()) return s;
    s.side = m_table->GetSide(row);
    s.dof = m_table->GetDof(row);
    for (int j = 0; j < 3; ++j) s.values[static_cast<size_t>(j)] = m_table->GetValue(row, j);
    return s;
}

void DlgEdgeActions::OnBnClickedAddRow() {
    if (!BeginAppend(false)) return;
    // The appended row copies the last row's side, dof and values, with target "0".
    const Slot s = RowTemplate(m_table->GetCount() - 1);
    m_table->AddEdgeActionRow(s.target, s.side, s.dof, s.values);
    m_table->CountEdgeActionRows();
    m_table->RebuildEdgeActionIndex();
    RowsChanged();
}

void DlgEdgeActions::OnBnClickedInsertRow() {
    const int k = BeginInsert();
    if (k < 0) return;
    // The inserted row copies the row above it (k - 1).
    const Slot s = RowTemplate(k - 1);
    m_table->InsertEdgeActionRow(k, s.target, s.side, s.dof, s.values);
    m_currentColumn = kTarget;
    RowsChanged();
}

void DlgEdgeActions::OnBnClickedDeleteRow() {
    const int row = BeginDelete();
    if (row < 0) return;
    m_table->RemoveEdgeActionRow(row);
    RowsChanged();
}

void DlgEdgeActions::SortWorkingCopy() { m_table->SortEdgeActionRows(); }
