// The view's result and view-settings dialogs: the commands that open them
// and what they read and set of the view.

#include "app/KorbelView.h"
#include "model/ModelData.h"
#include "viz/ui/DlgContourLimits.h"
#include "viz/ui/DlgDefFactor.h"
#include "viz/ui/DlgFontColor.h"
#include "viz/ui/DlgNodeResults.h"
#include "viz/ui/DlgResultValues.h"
#include "viz/ui/DlgRotation.h"
#include "viz/ui/DlgSelectStep.h"

// Opens and keeps the view's modeless result dialogs, runs its modal step and rotation dialogs,
// and gives the dialogs getters and setters over the view's display state. The modeless dialogs
// live in a ResultDialogs holder that Dialogs() makes at first need. Each dialog window is made at
// first show and placed 50 pixels lower. Opening node results or result values puts the view into
// node picking, and picked nodes go only to whichever of those two is shown. CloseResultDialogs
// and CloseAllResultWindows destroy the windows and then run the same closed handlers a user close
// would.
struct CKorbelView::ResultDialogs {
    std::unique_ptr<DlgContourLimits> contour;
    std::unique_ptr<DlgDefFactor> deformed;
    std::unique_ptr<DlgFontColor> fontColor;
    std::unique_ptr<DlgNodeResults> nodeResults;
    std::unique_ptr<DlgResultValues> resultValues;
};

namespace {

// Makes a modeless dialog of the view 50 pixels below its template's place;
// null when its window could not be made.
template <class Dlg>
std::unique_ptr<Dlg> CreateBelowTemplate(CKorbelView& view) {
    auto dlg = std::make_unique<Dlg>(view);
    if (!dlg->Create()) return nullptr;
    ui::Rect r = dlg->GetWindowRect();
    r.y += 50;
    dlg->MoveWindow(r, false);
    return dlg;
}

// The dialog, made at first use, shown.
template <class Dlg>
Dlg* ShowOnce(CKorbelView& view, std::unique_ptr<Dlg>& slot) {
    // If Create failed the slot stays null, so the next command tries to make the window again.
    if (!slot) slot = CreateBelowTemplate<Dlg>(view);
    if (slot) slot->ShowWindow(true);
    return slot.get();
}

}  // namespace

// The holder is made lazily here. The query and close methods below test resultDialogs_ directly
// instead, so they do nothing and create nothing before any dialog was opened.
CKorbelView::ResultDialogs& CKorbelView::Dialogs() {
    if (!resultDialogs_) resultDialogs_ = std::make_shared<ResultDialogs>();
    return *resultDialogs_;
}

// ---------------------------------------------------------------------------
// Commands

void CKorbelView::OnResultsContourPlot() { ShowOnce(*this, Dialogs().contour); }

void CKorbelView::OnResultsDeformedMesh() { ShowOnce(*this, Dialogs().deformed); }

void CKorbelView::OnOptionsFontAndColor() { ShowOnce(*this, Dialogs().fontColor); }

// The window takes node picks.
void CKorbelView::ShowResultValues(DlgResultValues::Shown kind) {
    ResultDialogs& d = Dialogs();
    // Unlike ShowOnce, the kind is set on every call, so a window that is already open switches to
    // what it shows now.
    if (!d.resultValues) d.resultValues = CreateBelowTemplate<DlgResultValues>(*this);
    if (!d.resultValues) return;
    d.resultValues->SetKind(kind);
    d.resultValues->ShowWindow(true);
    StartResultPicking();
}

void CKorbelView::OnResultsNodeResults() {
    ResultDialogs& d = Dialogs();
    // This window is destroyed and made anew on every command, while the other dialogs are reused.
    d.nodeResults.reset();
    d.nodeResults = CreateBelowTemplate<DlgNodeResults>(*this);
    // When creation fails, the command returns before picking starts, so the view's mouse mode and
    // labels stay untouched.
    if (!d.nodeResults) return;
    d.nodeResults->ShowWindow(true);
    StartResultPicking();
}

// Selection > Select Node is offered and chosen, the nodes are marked, and
// the node clicked goes to the result windows at once. The mouse mode and
// the node labels found when the first result window opened are given back
// when the last one closes (EndResultPicking).
void CKorbelView::StartResultPicking() {
    // State is saved only when picking is not already on. A second window opening later therefore
    // cannot overwrite the saved values with picking's own mode and labels.
    if (!mouse.nodeResultsPick) {
        actions.savedNodeLabels = display.nodeLabels;
        // The mouse mode is saved only when no selection mode was active.
        if (mouse.selectionMode == SelectionMode::None) mouse.savedMouseMode = mouse.mouseMode;
    }
    SetPickTarget(PickKind::Node);
    mouse.nodeResultsPick = 1;
    mouse.selectionMode = SelectionMode::Node;
    mouse.mouseMode = -1;
    // Bumps the label setting to the next odd value: 0 becomes 1 and 2 becomes 3, while 1 and 3
    // stay as they are.
    if (display.nodeLabels == 0 || display.nodeLabels == 2) ++display.nodeLabels;
    SetPickState(CurrentSetKind(), "0");
    Invalidate(false);
}

bool CKorbelView::ResultWindowShown() const {
    if (!resultDialogs_) return false;
    const ResultDialogs& d = *resultDialogs_;
    // Visibility counts, not existence: a window that is made but hidden does not count as shown.
    return (d.nodeResults && d.nodeResults->IsShown()) || (d.resultValues && d.resultValues->IsShown());
}

void CKorbelView::OnResultsSelectStep() {
    DlgSelectStep dlg(*this);
    // Cancel leaves the step, the contour range and the picture unchanged.
    if (dlg.DoModal() != ui::IDOK) return;
    display.step = dlg.Step();
    // The contour range is worked out again for the new step before the redraw.
    SetContourRange();
    Invalidate(false);
}

void CKorbelView::OnTransformRotationAngles() {
    DlgRotation dlg(*this);
    dlg.DoModal();
}

void CKorbelView::ShowNodeInResultDialogs(int node) {
    if (!resultDialogs_) return;
    // A closed (hidden) window keeps its node.
    const ResultDialogs& d = *resultDialogs_;
    if (d.resultValues && d.resultValues->IsShown()) d.resultValues->ShowNode(node);
    if (d.nodeResults && d.nodeResults->IsShown()) d.nodeResults->ShowNode(node);
}

void CKorbelView::CloseResultDialogs() {
    if (!resultDialogs_) return;
    ResultDialogs& d = *resultDialogs_;
    // Visibility must be read before the reset, because afterwards the pointer is null.
    const bool valuesShown = d.resultValues && d.resultValues->IsShown();
    d.deformed.reset();
    d.contour.reset();
    d.resultValues.reset();
    // As if the user had closed it: labels back, picking ended.
    if (valuesShown) OnResultValuesDialogClosed();
}

void CKorbelView::CloseAllResultWindows() {
    if (!resultDialogs_) return;
    ResultDialogs& d = *resultDialogs_;
    // Read before CloseResultDialogs. The result-values handler runs first, then the node-results
    // one.
    const bool nodeResultsShown = d.nodeResults && d.nodeResults->IsShown();
    CloseResultDialogs();
    d.nodeResults.reset();
    if (nodeResultsShown) OnNodeResultsDialogClosed();
}

// ---------------------------------------------------------------------------
// What the dialogs read and set

void CKorbelView::GetRotation(float& x, float& y, float& z) const {
    x = display.rotationX;
    y = display.rotationY;
    z = display.rotationZ;
}

ViewHost::ContourSettings CKorbelView::GetContourSettings() const {
    return {contourGroup_,     contourIndex_, display.contourColumn, display.contourType, display.meshOverContours,
            display.showLegend};
}

void CKorbelView::SetContourSettings(const ContourSettings& s) {
    contourGroup_ = s.group;
    contourIndex_ = s.index;
    display.contourColumn = s.column;
    display.contourType = s.type;
    display.meshOverContours = s.meshOverContours;
    display.showLegend = s.showLegend;
}

void CKorbelView::GetDeformedShape(int& deformed, int& undeformed) const {
    deformed = display.showDeformed;
    undeformed = display.showUndeformed;
}

void CKorbelView::SetDeformedShape(int deformed, int undeformed) {
    display.showDeformed = deformed;
    display.showUndeformed = undeformed;
}

double CKorbelView::GetDeformationFactor() const {
    const ModelData* model = GetModelData();
    // Without a model the factor reads as 1.0, and the setter below ignores the value.
    return model ? deformation_.For(*model) : 1.0;
}

void CKorbelView::SetDeformationFactor(double factor) {
    if (const ModelData* model = GetModelData()) deformation_.Set(*model, factor);
}

ViewHost::LabelFont CKorbelView::GetLabelFont() const {
    LabelFont font = labelFont_;
    // The legend offset lives in display.legendSpacing, not in labelFont_. The getter patches the
    // copy, and the setter writes both places.
    font.legendOffset = display.legendSpacing;
    return font;
}

void CKorbelView::SetLabelFont(const LabelFont& font) {
    labelFont_ = font;
    display.legendSpacing = font.legendOffset;
}

// SetLabelFont only stores the font; the bitmap font changes only when this is called.
void CKorbelView::RebuildFont() {
    SetBitmapFont(labelFont_.face, labelFont_.size, labelFont_.weight);
    Invalidate(true);
}

void CKorbelView::SetBackgroundColor(unsigned rgb) {
    // The colour is stored first, so it is kept even when there is no context or it cannot be made
    // current. It is applied to the context only when that succeeds.
    StoreClearColor(rgb);
    if (!HasContext() || !MakeCurrent()) return;
    SetClearColor(rgb);
    ReleaseCurrent();
}

ViewHost::LabelColors CKorbelView::GetLabelColors() const {
    return {labelColors_.nodeNumbers, labelColors_.elementNumbers, labelColors_.foreground};
}

void CKorbelView::SetLabelColors(const LabelColors& c) {
    labelColors_ = {c.nodeNumbers, c.elementNumbers, c.foreground};
}
