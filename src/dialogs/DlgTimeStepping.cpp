/*
 * Edits the six time-stepping and convergence values held in m_stepping, which LoadFrom and
 * StoreTo copy whole from and to the model. Saving the fields also runs two model checks, and a
 * failure marks the read as failed so neither OK nor Apply goes on. The iteration count is stepped
 * by hand from the spin notification and never from the spin's own position.
 */
#include "dialogs/DlgTimeStepping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/ModelData.h"
#include "platform/ui/Services.h"

DlgTimeStepping::DlgTimeStepping(ui::Window* parent) : ui::Dialog(kTemplateId, parent) {
    // The spin's position change is routed to OnDeltaPosSpin, which takes over the count.
    OnNotify(ui::Notify::DeltaPos, IDC_SPIN, [this](ui::Notification& n) { OnDeltaPosSpin(n); });
    OnClicked(IDC_APPLY, [this] {
        // Apply goes on only when the read passes, which includes both stepping checks in
        // DoDataExchange.
        if (onApply && UpdateData(true)) onApply();
    });
}

ui::DialogTemplate DlgTimeStepping::BuildTemplate() const {
    ui::DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "Time Stepping";
    t.rect = {0, 0, 250, 170};
    const auto field = [&t](const char* label, int id, int x, int y) {
        t.Label(ui::IDSTATIC, label, {x, y + 2, 92, 8});
        t.EditBox(id, {x + 96, y, 56, 12}, ui::cs::RightText);
    };
    t.Group(ui::IDSTATIC, "Time Increment", {6, 6, 174, 46});
    field("Initial", IDC_INITIAL_INCREMENT, 12, 18);
    field("Minimum ", IDC_MIN_INCREMENT, 12, 34);
    t.Group(ui::IDSTATIC, "Analysis Time", {6, 58, 174, 46});
    field("Initial", IDC_INITIAL_TIME, 12, 70);
    field("Final", IDC_FINAL_TIME, 12, 86);
    t.Group(ui::IDSTATIC, "Convergence parameters", {6, 110, 174, 50});
    field("Max. Iterations/Step", IDC_ITERATIONS, 12, 122);
    // The edit box of this row spans x 108 to 164, so the spin sits just right of the iteration
    // count.
    t.SpinBox(IDC_SPIN, {164, 122, 10, 12});
    field("Error Tolerance", IDC_TOLERANCE, 12, 140);
    t.DefPushButton(ui::IDOK, "OK", {186, 8, 56, 14});
    t.PushButton(ui::IDCANCEL, "Cancel", {186, 26, 56, 14});
    t.PushButton(IDC_APPLY, "Apply", {186, 44, 56, 14});
    return t;
}

void DlgTimeStepping::DoDataExchange(ui::DataExchange& dx) {
    dx.Text(IDC_INITIAL_INCREMENT, m_stepping.initialIncrement);
    dx.Text(IDC_INITIAL_TIME, m_stepping.initialTime);
    dx.Text(IDC_FINAL_TIME, m_stepping.finalTime);
    dx.Text(IDC_MIN_INCREMENT, m_stepping.minIncrement);
    dx.Text(IDC_ITERATIONS, m_stepping.iterations);
    dx.Text(IDC_TOLERANCE, m_stepping.tolerance);
    // A stepping that makes no step has no results to give.
    if (dx.Saving() && !dx.Failed()) {
        const std::string none =
            ModelData::NoTimeStepText(m_stepping.initialIncrement, m_stepping.initialTime, m_stepping.finalTime);
        if (!none.empty()) {
            ui::MessageBox(none, ui::Buttons::Ok, ui::Icon::Exclamation);
            // The focus goes to the final time, the field a stepping without a step is refused on.
            dx.Fail(IDC_FINAL_TIME);
        }
    }
    // A stepping beyond the increment limit would write results until the
    // disk is full.
    if (dx.Saving() && !dx.Failed()) {
        // The count can be non-finite; such a count gets the increment message instead of a
        // figure.
        const double count =
            ModelData::TimeIncrementCount(m_stepping.initialIncrement, m_stepping.initialTime, m_stepping.finalTime);
        if (count > ModelData::kMaxTimeIncrements) {
            char text[160];
            if (std::isfinite(count))
                std::snprintf(text, sizeof text, "The time stepping takes %.0f increments; at most %.0f are allowed.",
                              count, ModelData::kMaxTimeIncrements);
            else
                std::snprintf(text, sizeof text, "The initial time increment must be greater than zero.");
            ui::MessageBox(text, ui::Buttons::Ok, ui::Icon::Exclamation);
            // Failing on the initial increment puts the focus on the value that sets the count.
            dx.Fail(IDC_INITIAL_INCREMENT);
        }
    }
}

void DlgTimeStepping::OnDeltaPosSpin(ui::Notification& n) {
    // The typed text is read first so the spin steps from what is shown; text that does not parse
    // leaves the member's count as the start. Example: "7" with a negative delta gives 8, and "1"
    // with a positive delta gives 0, which is raised to 1.
    int count = m_stepping.iterations;
    if (ui::ParseInt(GetDlgItemText(IDC_ITERATIONS), count)) m_stepping.iterations = count;
    m_stepping.iterations += n.delta < 0 ? 1 : -1;
    m_stepping.iterations = std::max(m_stepping.iterations, 1);
    SetDlgItemText(IDC_ITERATIONS, ui::FormatInt(m_stepping.iterations));
    n.result = 1;  // the count is kept here, not in the spin's position
}

// The whole TimeStepping is copied, replacing the 50-iteration default.
void DlgTimeStepping::LoadFrom(const ModelData& model) { m_stepping = model.GetTimeSteppingParameters(); }

void DlgTimeStepping::StoreTo(ModelData& model) const { model.SetTimeSteppingParameters(m_stepping); }
