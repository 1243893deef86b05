/*
 * Lets the user pick a soil model (none, Mindlin or Vlasov) and edit its values, holding them in
 * public members between the model and the fields. LoadFrom fills the members from the model and
 * the dialog template shows them. Clicking a radio button or the check box reads the fields and
 * shows or enables the matching group. Apply and OK read the fields and run RefuseSoilValues,
 * which tests SoilValues with ModelData::SoilValueFaults. Only values that pass reach the opener,
 * through onApply or the closed dialog followed by StoreTo.
 */
#include "dialogs/DlgSoilStiffness.h"

#include <cctype>
#include <string>
#include <vector>

#include "model/ModelData.h"
#include "platform/ui/Services.h"

namespace {
// Indices of ModelData::soilValues.
enum { kSoilE = 0, kSoilBottomE = 1, kSoilNu = 2, kSoilStiffness = 3, kSoilDepth = 4, kSoilGamma = 5 };

// Controls shown whenever the soil is not Vlasov, so with "none" selected the Mindlin group stays
// visible (its fields greyed out by kMindlinFields).
const int kMindlinIds[] = {DlgSoilStiffness::IDC_MINDLIN_GROUP, DlgSoilStiffness::IDC_MINDLIN_E_LABEL,
                           DlgSoilStiffness::IDC_MINDLIN_E,     DlgSoilStiffness::IDC_MINDLIN_NU_LABEL,
                           DlgSoilStiffness::IDC_MINDLIN_NU,    DlgSoilStiffness::IDC_STIFFNESS_LABEL,
                           DlgSoilStiffness::IDC_STIFFNESS};
// The Mindlin edit boxes, enabled only while Mindlin is selected.
const int kMindlinFields[] = {DlgSoilStiffness::IDC_MINDLIN_E, DlgSoilStiffness::IDC_MINDLIN_NU,
                              DlgSoilStiffness::IDC_STIFFNESS};
// Every control of the Vlasov group, shown only for Vlasov and never disabled.
const int kVlasovIds[] = {
    DlgSoilStiffness::IDC_VLASOV_GROUP,   DlgSoilStiffness::IDC_TOP_E_LABEL, DlgSoilStiffness::IDC_TOP_E,
    DlgSoilStiffness::IDC_BOTTOM_E_LABEL, DlgSoilStiffness::IDC_BOTTOM_E,    DlgSoilStiffness::IDC_VLASOV_NU_LABEL,
    DlgSoilStiffness::IDC_VLASOV_NU,      DlgSoilStiffness::IDC_DEPTH_LABEL, DlgSoilStiffness::IDC_DEPTH,
    DlgSoilStiffness::IDC_GAMMA_LABEL,    DlgSoilStiffness::IDC_GAMMA};
}  // namespace

DlgSoilStiffness::DlgSoilStiffness(ui::Window* parent) : ui::Dialog(kTemplateId, parent) {
    // Each of these clicks reads the fields first, so m_selector already holds the new radio
    // choice when ApplyEnabling runs.
    for (int id : {int(IDC_NONE), int(IDC_MINDLIN), int(IDC_VLASOV), int(IDC_ESTIMATE)})
        OnClicked(id, [this] {
            UpdateData(true);
            ApplyEnabling();
        });
    OnClicked(IDC_APPLY, [this] {
        // Needs an opener callback, fields that read and values the chosen soil accepts; otherwise
        // nothing is stored and the dialog stays open.
        if (onApply && UpdateData(true) && !RefuseSoilValues()) onApply();
    });
}

ui::DialogTemplate DlgSoilStiffness::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Soil Stiffness ";
    t.rect = {0, 0, 300, 200};
    // Group and TabStop on the first radio start the group; m_selector is exchanged through
    // IDC_NONE as the index 0..2 of the three buttons.
    t.Radio(IDC_NONE, "Do not consider Soil Stiffness", {10, 8, 200, 10}, ui::cs::Group | ui::cs::TabStop);
    t.Radio(IDC_MINDLIN, "Estimate Soil Stiffness using Mindlin Equation", {10, 22, 200, 10});
    t.Radio(IDC_VLASOV, "Estimate Soil Stiffness using Vlasov Approach", {10, 36, 200, 10});
    // Both groups take the same place: one of them is shown.
    t.Group(IDC_MINDLIN_GROUP, "", {8, 54, 220, 64}, ui::cs::Group);
    // The label sits 2 units below its edit box so the texts line up, and every edit box starts at
    // x 130.
    const auto field = [&t](int labelId, const char* label, int id, int y) {
        t.Label(labelId, label, {16, y + 2, 110, 8});
        t.EditBox(id, {130, y, 80, 12}, ui::cs::RightText);
    };
    field(IDC_MINDLIN_E_LABEL, "Young Modulus", IDC_MINDLIN_E, 66);
    field(IDC_MINDLIN_NU_LABEL, "Poisson's Ratio", IDC_MINDLIN_NU, 82);
    field(IDC_STIFFNESS_LABEL, "Initial Stiffness", IDC_STIFFNESS, 98);
    // Same origin as the Mindlin group, so the two overlap, but 96 high for five fields instead of
    // 64 for three.
    t.Group(IDC_VLASOV_GROUP, "", {8, 54, 220, 96});
    field(IDC_TOP_E_LABEL, "Young Modulus at Top", IDC_TOP_E, 66);
    field(IDC_BOTTOM_E_LABEL, "Young Modulus at Bottom", IDC_BOTTOM_E, 82);
    field(IDC_VLASOV_NU_LABEL, "Poisson's Ratio", IDC_VLASOV_NU, 98);
    field(IDC_DEPTH_LABEL, "Soil Depth", IDC_DEPTH, 114);
    field(IDC_GAMMA_LABEL, "Initial Gamma", IDC_GAMMA, 130);
    t.CheckBox(IDC_ESTIMATE, "Estimate soil stiffness", {10, 160, 120, 10});
    t.DefPushButton(ui::IDOK, "OK", {236, 8, 56, 14});
    t.PushButton(ui::IDCANCEL, "Cancel", {236, 26, 56, 14});
    t.PushButton(IDC_APPLY, "Apply", {236, 44, 56, 14});
    return t;
}

bool DlgSoilStiffness::OnInitDialog() {
    // The base initialisation runs first, so the controls exist and hold the values LoadFrom set
    // before the groups are matched to m_selector.
    ui::Dialog::OnInitDialog();
    ApplyEnabling();
    return true;
}

void DlgSoilStiffness::DoDataExchange(ui::DataExchange& dx) {
    dx.Radio(IDC_NONE, m_selector);
    dx.Text(IDC_MINDLIN_E, m_mindlinE);
    dx.Text(IDC_MINDLIN_NU, m_mindlinNu);
    dx.Text(IDC_STIFFNESS, m_stiffness);
    dx.Text(IDC_TOP_E, m_topE);
    dx.Text(IDC_BOTTOM_E, m_bottomE);
    dx.Text(IDC_VLASOV_NU, m_vlasovNu);
    dx.Text(IDC_DEPTH, m_depth);
    dx.Text(IDC_GAMMA, m_gamma);
    dx.Check(IDC_ESTIMATE, m_estimate);
}

void DlgSoilStiffness::OnOK() {
    // A field that does not read, or a refused value, keeps the dialog open with the focus already
    // moved.
    if (!UpdateData(true) || RefuseSoilValues()) return;
    ui::Dialog::OnOK();
}

// E and nu come from the group of the chosen soil (selector 2 gives m_topE and m_vlasovNu); the
// other four slots are filled the same way for every soil.
std::array<double, 6> DlgSoilStiffness::SoilValues() const {
    const bool vlasov = Soil() == SoilKind::Vlasov;
    std::array<double, 6> values{};
    values[kSoilE] = vlasov ? m_topE : m_mindlinE;
    values[kSoilBottomE] = m_bottomE;
    values[kSoilNu] = vlasov ? m_vlasovNu : m_mindlinNu;
    values[kSoilStiffness] = m_stiffness;
    values[kSoilDepth] = m_depth;
    values[kSoilGamma] = m_gamma;
    return values;
}

bool DlgSoilStiffness::RefuseSoilValues() {
    // Only the first fault is reported. Its value index picks the field to focus, and
    // kSoilStiffness and any other index fall back to IDC_STIFFNESS.
    const std::vector<ModelData::SoilValueFault> faults = ModelData::SoilValueFaults(Soil(), SoilValues());
    if (faults.empty()) return false;
    const bool vlasov = Soil() == SoilKind::Vlasov;
    int field = IDC_STIFFNESS;
    switch (faults.front().value) {
        case kSoilE: field = vlasov ? IDC_TOP_E : IDC_MINDLIN_E; break;
        case kSoilBottomE: field = IDC_BOTTOM_E; break;
        case kSoilNu: field = vlasov ? IDC_VLASOV_NU : IDC_MINDLIN_NU; break;
        case kSoilDepth: field = IDC_DEPTH; break;
        case kSoilGamma: field = IDC_GAMMA; break;
        default: break;
    }
    std::string text = faults.front().text;
    // The fault text is shown with its first letter in upper case.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    ui::MessageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    if (ui::Control* c = GetDlgItem(field)) GotoDlgCtrl(c);
    return true;
}

void DlgSoilStiffness::ApplyEnabling() {
    // An index outside the three buttons leaves every control as it is.
    if (m_selector < 0 || m_selector >= static_cast<int>(kSoilButtons.size())) return;
    for (int id : kMindlinIds)
        if (ui::Control* c = GetDlgItem(id)) c->ShowWindow(Soil() != SoilKind::Vlasov);
    for (int id : kMindlinFields)
        if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(Soil() == SoilKind::Mindlin);
    for (int id : kVlasovIds)
        if (ui::Control* c = GetDlgItem(id)) {
            c->ShowWindow(Soil() == SoilKind::Vlasov);
            // Vlasov controls change only their visibility; enabling them here undoes nothing
            // else.
            c->EnableWindow(true);
        }
}

void DlgSoilStiffness::LoadFrom(const ModelData& model) {
    // ButtonIndex turns the model's soil code into the radio index, the reverse of ButtonCode in
    // Soil().
    m_selector = ButtonIndex(kSoilButtons, model.GetSoilModel());
    // Both groups start from the model's one E (and, below, one nu), so switching the soil in the
    // dialog shows the stored value in either group.
    m_mindlinE = m_topE = model.GetSoilValue(kSoilE);
    m_bottomE = model.GetSoilValue(kSoilBottomE);
    m_mindlinNu = m_vlasovNu = model.GetSoilValue(kSoilNu);
    m_stiffness = model.GetSoilValue(kSoilStiffness);
    m_depth = model.GetSoilValue(kSoilDepth);
    m_gamma = model.GetSoilValue(kSoilGamma);
}

void DlgSoilStiffness::StoreTo(ModelData& model) const {
    // Each value is set once with its final value, so the model is marked
    // changed only when the dialog changed it.
    const bool vlasov = Soil() == SoilKind::Vlasov;
    model.SetSoilModel(Soil());
    model.SetSoilValue(kSoilE, vlasov ? m_topE : m_mindlinE);
    model.SetSoilValue(kSoilBottomE, m_bottomE);
    model.SetSoilValue(kSoilStiffness, m_stiffness);
    model.SetSoilValue(kSoilDepth, m_depth);
    model.SetSoilValue(kSoilNu, vlasov ? m_vlasovNu : m_mindlinNu);
    model.SetSoilValue(kSoilGamma, m_gamma);
}
