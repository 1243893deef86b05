// "Soil Stiffness ": the soil model (none, Mindlin or Vlasov) and its values.
// The Mindlin group shows E, nu and the initial stiffness; the Vlasov group E
// at top and bottom, nu, soil depth and initial gamma. The opener copies the
// model's values in and, on OK, back (RunSoilStiffnessDialog). Values the
// chosen soil cannot take are refused as the model check refuses them.
#pragma once

#include <array>
#include <functional>

#include "model/ModelCodes.h"
#include "platform/ui/Dialog.h"

class ModelData;

class DlgSoilStiffness : public ui::Dialog {
public:
    static constexpr int kTemplateId = 2030;
    enum {
        IDC_NONE = 3201,
        IDC_MINDLIN,
        IDC_VLASOV,
        IDC_MINDLIN_GROUP,
        IDC_MINDLIN_E_LABEL,
        IDC_MINDLIN_E,
        IDC_MINDLIN_NU_LABEL,
        IDC_MINDLIN_NU,
        IDC_STIFFNESS_LABEL,
        IDC_STIFFNESS,
        IDC_VLASOV_GROUP,
        IDC_TOP_E_LABEL,
        IDC_TOP_E,
        IDC_BOTTOM_E_LABEL,
        IDC_BOTTOM_E,
        IDC_VLASOV_NU_LABEL,
        IDC_VLASOV_NU,
        IDC_DEPTH_LABEL,
        IDC_DEPTH,
        IDC_GAMMA_LABEL,
        IDC_GAMMA,
        IDC_ESTIMATE,
        IDC_APPLY,
    };

    explicit DlgSoilStiffness(ui::Window* parent = nullptr);

    ui::DialogTemplate BuildTemplate() const override;
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& dx) override;
    // OK closes only on values the chosen soil can take (as Apply stores
    // only those): the first that it cannot take is named in a message and
    // its field takes the focus.
    void OnOK() override;

    // Members from the model's values, and the model's values from the
    // members (the Vlasov fields win with selector 2); the model marks
    // itself changed only when a value ends up different.
    void LoadFrom(const ModelData& model);
    void StoreTo(ModelData& model) const;
    // "Apply": the fields, once they read, go to the model through this
    // (the opener's store) and the dialog stays open.
    std::function<void()> onApply;

    // The radio buttons: none, Mindlin, Vlasov.
    static constexpr std::array kSoilButtons{SoilKind::Winkler, SoilKind::Mindlin, SoilKind::Vlasov};
    int m_selector = 0;
    SoilKind Soil() const { return ButtonCode(kSoilButtons, m_selector); }
    double m_mindlinE = 1000.0, m_mindlinNu = 0.3, m_stiffness = 500.0;
    double m_topE = 1000.0, m_bottomE = 1000.0, m_vlasovNu = 0.3, m_depth = 10.0, m_gamma = 1.0;
    int m_estimate = 0;  // a flag that nothing reads

private:
    // Shows, hides, enables and disables the two groups by the selector.
    void ApplyEnabling();
    // The soil values as StoreTo gives them to the model.
    std::array<double, 6> SoilValues() const;
    // The check of OK and Apply on the members read: true (after the
    // message, with the field focused) when a value is refused.
    bool RefuseSoilValues();
};
