/*
 * Runs the dialog that picks a slab shape and element type, plus either the size and division
 * counts or, for general spacing, the totals of the model's two grid-line tables. OnInitDialog
 * loads the model's mesh parameters into the members, DoDataExchange moves them to and from the
 * fields, and UpdateShapeControls shows only the fields of the chosen shape and redraws the
 * sketch. The shape and grid buttons refresh the members through UpdateData before the controls
 * are rebuilt; the grid buttons open DlgGrid on the model and copy its sums back after OK. OnOK
 * reads the page, runs CheckValues, then writes the parameters to the model.
 */
#include "meshtools/ui/DlgNewTemplate.h"

#include <algorithm>
#include <climits>

#include "meshtools/StructuredMesh.h"
#include "meshtools/ui/DlgGrid.h"
#include "meshtools/ui/TemplateSketch.h"
#include "model/ModelData.h"
#include "platform/ui/Services.h"

namespace {

// Nodes of one element, indexed by the element-type radio position: 0 linear 4, 1 quadratic 8, 2
// quadratic 9.
constexpr int kNodesPerElement[3] = {4, 8, 9};

// Sums of a grid-line table: span lengths and divisions (64 bits).
struct GridTotals {
    double length = 0.0;
    long long divisions = 0;
};

// Walks the linked rows, taking each row's x as a span length and its id as that span's divisions;
// a null model or a missing table gives zero sums. Divisions add up in 64 bits so large counts
// cannot wrap, e.g. two spans of 2,000,000,000 divisions sum to 4,000,000,000.
GridTotals TotalsOf(const ModelData* model, GridDirection direction) {
    GridTotals t;
    const NodeTable* grid = model ? model->GetGridTable(direction) : nullptr;
    if (!grid) return t;
    for (const NodeRow* r = grid->GetHead(); r; r = r->next) {
        t.length += r->x;
        t.divisions += r->id;
    }
    return t;
}

}  // namespace

DlgNewTemplate::DlgNewTemplate(ModelData* model, ui::Window* parent) : ui::Dialog(kTemplateId, parent), model_(model) {
    // The shape and element-type radios share one handler that rereads the page and rebuilds the
    // shown controls.
    for (int id : {IDC_CIRCULAR, IDC_EQUAL_SPACING, IDC_LINEAR4, IDC_QUADRATIC8, IDC_QUADRATIC9})
        OnClicked(id, [this] { OnShapeOrType(); });
    OnClicked(IDC_GENERAL_SPACING, [this] { OnGeneralSpacing(); });
    // The button labelled for the Y-direction opens the GridDirection::X table and the Z-direction
    // button the GridDirection::Y table, matching TakeGridTotals, which puts X into the length and
    // the first count.
    OnClicked(IDC_GRID_Y, [this] { OnGrid(GridDirection::X); });
    OnClicked(IDC_GRID_Z, [this] { OnGrid(GridDirection::Y); });
}

ui::DialogTemplate DlgNewTemplate::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "New Project from Template";
    t.rect = {0, 0, 356, 232};
    t.Group(ui::IDSTATIC, "Shape", {7, 7, 150, 52});
    t.Radio(IDC_CIRCULAR, "Circular", {15, 19, 135, 10}, ui::cs::Group);
    t.Radio(IDC_EQUAL_SPACING, "Rectangular - Equally Spaced", {15, 31, 135, 10});
    t.Radio(IDC_GENERAL_SPACING, "Rectangular - General Spacing", {15, 43, 135, 10});
    t.Group(ui::IDSTATIC, "Element Type", {7, 65, 150, 52});
    t.Radio(IDC_LINEAR4, "Linear 4 noded", {15, 77, 135, 10}, ui::cs::Group);
    t.Radio(IDC_QUADRATIC8, "Quadratic 8 noded", {15, 89, 135, 10});
    t.Radio(IDC_QUADRATIC9, "Quadratic 9 noded", {15, 101, 135, 10});
    t.Label(IDC_CAPTION, "", {165, 9, 184, 8}, ui::cs::Group);
    t.Label(IDC_LENGTH_LABEL, "Length ", {165, 25, 96, 8});
    t.EditBox(IDC_LENGTH, {264, 23, 36, 12});
    t.Label(IDC_WIDTH_LABEL, "Width ", {165, 41, 96, 8});
    t.EditBox(IDC_WIDTH, {264, 39, 36, 12});
    t.Label(IDC_DIVISIONS_LABEL, "Number of divisions", {165, 57, 96, 8});
    t.EditBox(IDC_DIVISIONS1, {264, 55, 36, 12});
    t.Label(IDC_Y_DIRECTION, "Y-direction", {304, 57, 46, 8});
    t.Label(IDC_DIVISIONS2_LABEL, "Number of divisions", {165, 73, 96, 8});
    t.EditBox(IDC_DIVISIONS2, {264, 71, 36, 12});
    t.Label(IDC_Z_DIRECTION, "Z-direction", {304, 73, 46, 8});
    t.PushButton(IDC_GRID_Y, "Grid Y-direction", {165, 90, 85, 14});
    t.PushButton(IDC_GRID_Z, "Grid Z-direction", {254, 90, 85, 14});
    t.PictureBox(IDC_SKETCH, {165, 110, 110, 96}, ui::cs::Border);
    t.DefPushButton(ui::IDOK, "OK", {244, 210, 50, 14});
    t.PushButton(ui::IDCANCEL, "Cancel", {299, 210, 50, 14});
    return t;
}

bool DlgNewTemplate::OnInitDialog() {
    // Without a model the member defaults stay (equal spacing, quadratic 8, 1.0 by 1.0, 5 by 5);
    // ButtonIndex turns the stored option into a radio position, later used as an offset from
    // IDC_CIRCULAR.
    if (model_) {
        GridOption option = GridOption::Equal;
        TemplateElement type = TemplateElement::Quad8;
        model_->GetMeshParameters(option, length_, width_, divisions1_, divisions2_, type);
        shape_ = ButtonIndex(kShapeButtons, option);
        elementType_ = CodeNumber(type);
    }
    ui::Dialog::OnInitDialog();
    UpdateShapeControls();
    // The focus goes to the checked shape radio, which relies on the three shape radios having
    // consecutive ids; false is returned because the focus has been set here.
    GotoDlgCtrl(GetDlgItem(IDC_CIRCULAR + shape_));
    return false;
}

void DlgNewTemplate::DoDataExchange(ui::DataExchange& dx) {
    dx.Radio(IDC_CIRCULAR, shape_);
    dx.Radio(IDC_LINEAR4, elementType_);
    // Hidden fields are not read: a circular slab takes its width and second
    // count from the diameter and first count, whatever they hold.
    auto shown = [&](int id) { return !dx.Saving() || GetDlgItem(id)->IsShown(); };
    dx.Text(IDC_LENGTH, length_);
    if (shown(IDC_WIDTH)) dx.Text(IDC_WIDTH, width_);
    dx.Text(IDC_DIVISIONS1, divisions1_);
    if (shown(IDC_DIVISIONS2)) dx.Text(IDC_DIVISIONS2, divisions2_);
}

void DlgNewTemplate::UpdateShapeControls() {
    // Every optional control is hidden and every size field enabled first, so each case only shows
    // what it needs and nothing from the previous shape carries over.
    for (int id : {IDC_GRID_Y, IDC_GRID_Z, IDC_WIDTH, IDC_WIDTH_LABEL, IDC_DIVISIONS2, IDC_DIVISIONS2_LABEL,
                   IDC_Y_DIRECTION, IDC_Z_DIRECTION})
        GetDlgItem(id)->ShowWindow(false);
    for (int id : {IDC_LENGTH, IDC_WIDTH, IDC_DIVISIONS1, IDC_DIVISIONS2}) GetDlgItem(id)->EnableWindow(true);
    auto show = [this](std::initializer_list<int> ids) {
        for (int id : ids) GetDlgItem(id)->ShowWindow(true);
    };
    switch (shape_) {
        case 0:
            SetDlgItemText(IDC_CAPTION, "Circular");
            SetDlgItemText(IDC_LENGTH_LABEL, "Diameter");
            SetDlgItemText(IDC_DIVISIONS_LABEL, "Number of divisions");
            break;
        case 1:
            SetDlgItemText(IDC_CAPTION, "Rectangular - Equally Spaced");
            SetDlgItemText(IDC_LENGTH_LABEL, "Length");
            SetDlgItemText(IDC_DIVISIONS_LABEL, "Number of divisions");
            show({IDC_WIDTH, IDC_WIDTH_LABEL, IDC_DIVISIONS2, IDC_DIVISIONS2_LABEL, IDC_Y_DIRECTION, IDC_Z_DIRECTION});
            break;
        case 2:
            SetDlgItemText(IDC_CAPTION, "Rectangular - General Spacing");
            SetDlgItemText(IDC_LENGTH_LABEL, "Length");
            SetDlgItemText(IDC_DIVISIONS_LABEL, "Number of divisions");
            show({IDC_GRID_Y, IDC_GRID_Z, IDC_WIDTH, IDC_WIDTH_LABEL, IDC_DIVISIONS2, IDC_DIVISIONS2_LABEL});
            // The fields only show the totals of the grid-line tables.
            for (int id : {IDC_LENGTH, IDC_WIDTH, IDC_DIVISIONS1, IDC_DIVISIONS2}) GetDlgItem(id)->EnableWindow(false);
            break;
        default: break;
    }
    auto* sketch = Get<ui::Picture>(IDC_SKETCH);
    const ui::Rect r = sketch->GetWindowRect();
    // The sketch is drawn 4 units smaller than the picture box each way, but at least 1 by 1, so a
    // box 3 wide still asks for an image 1 wide.
    sketch->SetImage(sketch::DrawTemplateSketch(shape_, elementType_, std::max(r.w - 4, 1), std::max(r.h - 4, 1)));
    sketch->ShowWindow(true);
}

void DlgNewTemplate::OnShapeOrType() {
    // UpdateData(true) first stores the newly checked radio in shape_ and elementType_, which
    // UpdateShapeControls reads.
    UpdateData(true);
    UpdateShapeControls();
}

void DlgNewTemplate::TakeGridTotals(GridDirection direction) {
    const GridTotals t = TotalsOf(model_, direction);
    // Sums beyond the int range are clamped, e.g. 3,000,000,000 divisions become INT_MAX;
    // CheckValues recounts from the 64-bit sums for its node limit.
    const int divisions = static_cast<int>(std::clamp<long long>(t.divisions, INT_MIN, INT_MAX));
    if (direction == GridDirection::X) {
        length_ = t.length;
        divisions1_ = divisions;
    } else {
        width_ = t.length;
        divisions2_ = divisions;
    }
}

void DlgNewTemplate::OnGeneralSpacing() {
    // The page is saved first so that the radio change is kept; both table sums then replace the
    // length, width and counts and are written back to the now disabled fields.
    UpdateData(true);
    TakeGridTotals(GridDirection::X);
    TakeGridTotals(GridDirection::Y);
    UpdateData(false);
    UpdateShapeControls();
}

void DlgNewTemplate::OnGrid(GridDirection direction) {
    // DlgGrid works on its own copy of the table, which reaches the model only on OK; after Cancel
    // the fields stay as they were.
    DlgGrid grid(model_, direction, this);
    if (grid.DoModal() != ui::IDOK) return;
    TakeGridTotals(direction);
    UpdateData(false);
}

// Always returns false, so a check can return its result as its own outcome.
bool DlgNewTemplate::Refuse(const char* message, int focusId) {
    ui::MessageBox(message);
    if (ui::Control* c = GetDlgItem(focusId)) GotoDlgCtrl(c);
    return false;
}

bool DlgNewTemplate::CheckValues() {
    switch (shape_) {
        case 0:
            if (length_ <= 0.0) return Refuse("Diameter must be greater than 0.0", IDC_LENGTH);
            if (divisions1_ <= 0) return Refuse("Number of defined divisions must be greater than 0", IDC_DIVISIONS1);
            // A circular slab is square in the parameters: the diameter also serves as width, and
            // the first count as the second.
            width_ = length_;
            divisions2_ = divisions1_;
            break;
        case 1:
            if (length_ <= 0.0) return Refuse("Lenght must be greater than 0.0", IDC_LENGTH);
            if (divisions1_ <= 0)
                return Refuse("Number of divisions in X-direction must be greater than 0", IDC_DIVISIONS1);
            break;
        case 2: {
            const NodeTable* grid = model_ ? model_->GetGridTable(GridDirection::X) : nullptr;
            // General spacing needs only the X table; when the Y table is empty, the X values are
            // used for it further down.
            if (!grid || grid->GetCount() == 0)
                return Refuse("At least Grid in the X-direction must be defined", IDC_GRID_Y);
            break;
        }
        default: return false;
    }
    // A rectangular shape with a non-positive width or second count takes the length and first
    // count instead, e.g. width 0 with length 6 gives 6; the fields are then refreshed to show it.
    if (width_ <= 0.0) width_ = length_;
    if (divisions2_ <= 0) divisions2_ = divisions1_;
    UpdateData(false);

    // The mesh must fit the generator's node numbering (and the model file).
    long long nx = divisions1_, ny = divisions2_;
    if (shape_ == 2) {
        nx = TotalsOf(model_, GridDirection::X).divisions;
        ny = TotalsOf(model_, GridDirection::Y).divisions;
        if (ny <= 0) ny = nx;
    }
    const long long nodes = StructuredNodeCount(nx, ny, kNodesPerElement[elementType_]);
    // A negative count is refused as well as one above kMaxStructuredNodes; for general spacing
    // the focus goes to the first grid button, since its fields are disabled.
    if (nodes < 0 || nodes > kMaxStructuredNodes)
        return Refuse("Number of divisions is too large", shape_ == 2 ? IDC_GRID_Y : IDC_DIVISIONS1);
    return true;
}

void DlgNewTemplate::OnOK() {
    if (!UpdateData(true)) return;
    // An element type outside 0..2 is reset to quadratic 8 before it indexes kNodesPerElement.
    if (elementType_ < 0 || elementType_ > 2) elementType_ = 1;
    if (!CheckValues()) return;
    // ButtonCode maps the radio position back to the stored option; the element type is stored as
    // its node count, e.g. radio 2 as 9.
    if (model_)
        model_->SetMeshParameters(ButtonCode(kShapeButtons, shape_), length_, width_, divisions1_, divisions2_,
                                  kNodesPerElement[elementType_]);
    EndDialog(ui::IDOK);
}
