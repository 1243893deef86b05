/*
 * Edits the view's deformed-shape settings: a scale factor and two show flags, read from the view
 * on open and written back on Apply or OK. The working values are factor_, deformed_ and
 * undeformed_, with a copy of the last applied ones beside them. Every edit, check or spin step
 * re-reads the controls, compares the two sets to set modified_, and then enables Apply and
 * relabels Cancel. The spin keeps no position of its own: each step rewrites the factor through
 * StepFactor and writes it back to the field.
 */
#include "viz/ui/DlgDefFactor.h"

#include <cstdio>

#include "uibase/Hosts.h"
#include "viz/ui/ResultDialogSupport.h"

namespace {

// Upper bound used when the factor field is parsed; the lower bound is 0.
constexpr double kMaxFactor = 1e128;

}  // namespace

DlgDefFactor::DlgDefFactor(ViewHost& view, ui::Window* parent) : ui::Dialog(kTemplateId, parent), view_(view) {
    OnClicked(IDC_APPLY, [this] { OnApply(); });
    OnClicked(IDC_SHOW_DEFORMED, [this] { OnOptionChanged(); });
    OnClicked(IDC_SHOW_UNDEFORMED, [this] { OnOptionChanged(); });
    // Typing in the field counts as a change, so Apply enables as soon as the parsed text differs
    // from the applied factor.
    OnNotify(ui::Notify::Change, IDC_FACTOR, [this] { OnOptionChanged(); });
    OnNotify(ui::Notify::DeltaPos, IDC_FACTOR_SPIN, [this](ui::Notification& n) { OnDeltaPosFactor(n); });
}

ui::DialogTemplate DlgDefFactor::BuildTemplate() const {
    using namespace ui;
    DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Deformed Shape";
    t.style |= style::Visible;
    t.rect = {0, 0, 200, 86};
    t.DefPushButton(IDOK, "OK", {143, 7, 50, 14});
    t.PushButton(IDCANCEL, "Cancel", {143, 24, 50, 14});
    t.Label(IDC_FACTOR_LABEL, "Deformed Shape Factor", {34, 10, 105, 8});
    t.EditBox(IDC_FACTOR, {34, 22, 80, 12}, cs::TabStop | cs::AutoHScroll);
    t.SpinBox(IDC_FACTOR_SPIN, {114, 22, 10, 12});
    t.PushButton(IDC_APPLY, "Apply", {143, 41, 50, 14});
    t.CheckBox(IDC_SHOW_DEFORMED, "Show Deformed Shape", {34, 44, 100, 10});
    t.CheckBox(IDC_SHOW_UNDEFORMED, "Show Undeformed Model", {34, 58, 100, 10});
    t.PictureBox(IDC_ICON, {7, 7, 20, 20});
    return t;
}

bool DlgDefFactor::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // The view's values are loaded and pushed into the controls before they are recorded as
    // applied, so modified_ starts false and Apply starts disabled.
    factor_ = view_.GetDeformationFactor();
    view_.GetDeformedShape(deformed_, undeformed_);
    UpdateData(false);
    SaveAppliedState();
    UpdateApplyState();
    return true;
}

std::string DlgDefFactor::FormatFactor(double f) {
    char text[64];
    // %.15g gives up to 15 significant digits without trailing zeros, e.g. 0.5 becomes "0.5" and
    // 1e20 becomes "1e+20".
    std::snprintf(text, sizeof text, "%.15g", f);
    return text;
}

// The field shows the factor to 15 digits; a field that still shows the
// factor's own text keeps the factor's exact value, so that the spin steps
// on from it.
void DlgDefFactor::DoDataExchange(ui::DataExchange& dx) {
    // When saving, the field is parsed only if its text differs from FormatFactor(factor_), and
    // then within 0 .. kMaxFactor; OnApply tests UpdateData's result.
    if (!dx.Saving())
        SetDlgItemText(IDC_FACTOR, FormatFactor(factor_));
    else if (!resultdlg::ShowsOwnText(GetDlgItemText(IDC_FACTOR), factor_, FormatFactor))
        dx.Text(IDC_FACTOR, factor_, 0.0, kMaxFactor);
    dx.Check(IDC_SHOW_DEFORMED, deformed_);
    dx.Check(IDC_SHOW_UNDEFORMED, undeformed_);
}

void DlgDefFactor::OnOptionChanged() {
    UpdateData(true);
    CheckModified();
    UpdateApplyState();
}

bool DlgDefFactor::OnApply() {
    // If UpdateData reports failure, Apply stops here, before the applied copy or the view
    // changes.
    if (!UpdateData(true)) return false;
    SaveAppliedState();
    UpdateApplyState();
    view_.SetDeformedShape(deformed_, undeformed_);
    // The factor shown is the one applied, whether or not a picture is drawn.
    view_.SetDeformationFactor(factor_);
    view_.RepaintView();
    return true;
}

void DlgDefFactor::OnOK() {
    if (OnApply()) EndDialog(ui::IDOK);
}

double DlgDefFactor::StepFactor(double f, int d) {
    // A zero or negative factor restarts the spin at 1 in either direction; otherwise
    // StepLeadingDigit steps it, downward when delta is negative.
    if (f <= 0.0) return 1.0;
    return resultdlg::StepLeadingDigit(f, d < 0, 0.0);
}

void DlgDefFactor::OnDeltaPosFactor(ui::Notification& n) {
    // The field is read first so a typed but unapplied value is the one stepped.
    UpdateData(true);
    factor_ = StepFactor(factor_, n.delta);
    UpdateData(false);
    CheckModified();
    UpdateApplyState();
    n.result = 0;
}

void DlgDefFactor::CheckModified() {
    modified_ = factor_ != appliedFactor_ || deformed_ != appliedDeformed_ || undeformed_ != appliedUndeformed_;
}

void DlgDefFactor::SaveAppliedState() {
    appliedFactor_ = factor_;
    appliedDeformed_ = deformed_;
    appliedUndeformed_ = undeformed_;
    modified_ = false;
}

void DlgDefFactor::UpdateApplyState() {
    // Factor, spin and undeformed-model box are enabled only while Show Deformed Shape is ticked,
    // Apply only while modified_, and Cancel reads Close when nothing is pending.
    const bool deformed = IsDlgButtonChecked(IDC_SHOW_DEFORMED) != 0;
    for (int id : {IDC_SHOW_UNDEFORMED, IDC_FACTOR, IDC_FACTOR_SPIN})
        if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(deformed);
    if (ui::Control* c = GetDlgItem(IDC_APPLY)) c->EnableWindow(modified_);
    SetDlgItemText(ui::IDCANCEL, modified_ ? "Cancel" : "Close");
}
