// Soil stiffness, time stepping and title dialogs through their openers, and
// the openers of the grids: what reaches the model and when the document is
// marked modified.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogTestSupport.h"
#include "dialogs/DlgMaterialDataNew.h"
#include "dialogs/DlgMaterialProps.h"
#include "dialogs/DlgNodeData.h"
#include "dialogs/DlgSoilStiffness.h"
#include "dialogs/DlgTimeStepping.h"
#include "dialogs/DlgTitle.h"
#include "dialogs/InputDialogOpeners.h"

namespace {

using dialogtest::DialogFixture;
using S = DlgSoilStiffness;
using T = DlgTimeStepping;

// Drives the soil stiffness, time stepping, title, material grid and new material dialogs as a
// user would and checks what each leaves in the model and in the document's modified flag. Each
// modal test first queues a script with driver.ExpectModal and then calls the opener, so the
// script runs while that opener's dialog is shown and the checks after the opener see the result.
// Refused input is checked through the message boxes the driver logs, the dialog's focus and
// IsEnded, and the model's unchanged values. The material grid is modeless and is held in a slot
// the opener fills once and reuses.
class SettingsTest : public DialogFixture {};

TEST_F(SettingsTest, SoilModelTakesTheFieldsOfTheChosenApproach) {
    driver.ExpectModal([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Soil Stiffness ");
        // Selector 0: the Mindlin fields shown but disabled, Vlasov hidden.
        EXPECT_TRUE(d.GetDlgItem(S::IDC_MINDLIN_E)->IsShown());
        EXPECT_FALSE(d.GetDlgItem(S::IDC_MINDLIN_E)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(S::IDC_VLASOV_GROUP)->IsShown());
        d.UserClick(S::IDC_VLASOV);
        EXPECT_FALSE(d.GetDlgItem(S::IDC_MINDLIN_GROUP)->IsShown());
        EXPECT_FALSE(d.GetDlgItem(S::IDC_MINDLIN_E)->IsShown());
        EXPECT_TRUE(d.GetDlgItem(S::IDC_GAMMA)->IsWindowEnabled());
        EXPECT_EQ(d.GetDlgItemText(S::IDC_MINDLIN_E), "1000");
        // For Vlasov, the top E goes to soil value 0 and the Vlasov Poisson ratio to value 2.
        d.UserType(S::IDC_TOP_E, "2000");
        d.UserType(S::IDC_VLASOV_NU, "0.25");
        d.UserClick(ui::IDOK);
    });
    inputdialogs::RunSoilStiffnessDialog(doc);
    EXPECT_EQ(model.GetSoilModel(), SoilKind::Vlasov);
    EXPECT_EQ(model.GetSoilValue(0), 2000.0);
    EXPECT_EQ(model.GetSoilValue(2), 0.25);
    EXPECT_TRUE(doc.modifiedFlag);

    // Mindlin: its own E, and the hidden Vlasov depth and gamma as shown.
    driver.ExpectModal([](ui::Dialog& d) {
        // The Mindlin E field is loaded from soil value 0, which the Vlasov top E set to 2000 in
        // the first run.
        EXPECT_EQ(d.GetDlgItemText(S::IDC_MINDLIN_E), "2000");
        // Depth and gamma are typed while Vlasov is still chosen; they are stored as values 4 and
        // 5 even though the Mindlin choice hides them.
        d.UserType(S::IDC_DEPTH, "12");
        d.UserType(S::IDC_GAMMA, "2.5");
        d.UserClick(S::IDC_MINDLIN);
        EXPECT_TRUE(d.GetDlgItem(S::IDC_MINDLIN_E)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(S::IDC_DEPTH)->IsShown());
        d.UserType(S::IDC_MINDLIN_E, "1000");
        d.UserClick(ui::IDOK);
    });
    inputdialogs::RunSoilStiffnessDialog(doc);
    EXPECT_EQ(model.GetSoilModel(), SoilKind::Mindlin);
    EXPECT_EQ(model.GetSoilValue(0), 1000.0);
    EXPECT_EQ(model.GetSoilValue(4), 12.0);
    EXPECT_EQ(model.GetSoilValue(5), 2.5);
}

// Values the chosen soil cannot take are refused on OK and on Apply, as the
// model check refuses them in a file: the message names the value and the
// soil, the field takes the focus, the dialog stays open and the model keeps
// its values. Switching the approach with such a value shown says nothing.
TEST_F(SettingsTest, SoilValuesNoSoilHasAreRefusedNamingTheValue) {
    // One bad value per case: the approach to choose, the field to type into, the text typed and
    // the exact message expected.
    struct Case {
        int approach;
        int field;
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {S::IDC_MINDLIN, S::IDC_STIFFNESS, "-5000", "Initial stiffness -5000 of the Mindlin soil must be above 0"},
        {S::IDC_MINDLIN, S::IDC_STIFFNESS, "0", "Initial stiffness 0 of the Mindlin soil must be above 0"},
        {S::IDC_MINDLIN, S::IDC_MINDLIN_E, "0", "Young's modulus 0 of the Mindlin soil must be above 0"},
        {S::IDC_MINDLIN, S::IDC_MINDLIN_NU, "0.5",
         "Poisson's ratio 0.5 of the Mindlin soil must lie between -1 and 0.5"},
        {S::IDC_VLASOV, S::IDC_BOTTOM_E, "-30000",
         "Young's modulus at the bottom -30000 of the Vlasov soil must be above 0"},
        {S::IDC_VLASOV, S::IDC_BOTTOM_E, "0", "Young's modulus at the bottom 0 of the Vlasov soil must be above 0"},
        {S::IDC_VLASOV, S::IDC_TOP_E, "-1", "Young's modulus -1 of the Vlasov soil must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        driver.ClearLogs();
        // Cleared for each case so that the final check shows a refused value did not mark the
        // document.
        doc.modifiedFlag = false;
        bool applied = false;
        driver.ExpectModal([&](ui::Dialog& d) {
            auto& soil = static_cast<S&>(d);
            // The original handler is copied before it is replaced, so the wrapper can still call
            // it without calling itself; applied stays false unless a value gets past the check.
            const std::function<void()> store = soil.onApply;
            soil.onApply = [&] {
                applied = true;
                if (store) store();
            };
            d.UserClick(c.approach);
            d.UserType(c.field, c.typed);
            // Switching to the other approach and back with the bad value shown must not raise a
            // message; the empty message log is checked next.
            d.UserClick(c.approach == S::IDC_MINDLIN ? S::IDC_VLASOV : S::IDC_MINDLIN);
            d.UserClick(c.approach);
            EXPECT_TRUE(driver.MessageBoxes().empty());
            for (const int button : {int(S::IDC_APPLY), int(ui::IDOK)}) {
                d.UserClick(button);
                // The log is cumulative: Apply adds the first message and OK the second, so the
                // counts are 1 then 2.
                ASSERT_EQ(driver.MessageBoxes().size(), button == S::IDC_APPLY ? 1u : 2u);
                EXPECT_EQ(driver.MessageBoxes().back().text, c.text);
                EXPECT_FALSE(d.IsEnded());
                EXPECT_EQ(d.GetFocus(), d.GetDlgItem(c.field));
            }
            d.UserClick(ui::IDCANCEL);
        });
        inputdialogs::RunSoilStiffnessDialog(doc);
        EXPECT_FALSE(applied);
        // The fixture's starting soil: Winkler with values 0, 1 and 3 at 1000, 1000 and 500,
        // untouched after Cancel.
        EXPECT_EQ(model.GetSoilModel(), SoilKind::Winkler);
        EXPECT_EQ(model.GetSoilValue(0), 1000.0);
        EXPECT_EQ(model.GetSoilValue(1), 1000.0);
        EXPECT_EQ(model.GetSoilValue(3), 500.0);
        EXPECT_FALSE(doc.modifiedFlag);
    }
}

TEST_F(SettingsTest, UnchangedSettingsLeaveTheDocumentUnmodified) {
    // The Vlasov values differ from the Mindlin ones: the model ends as it was.
    model.SetSoilModel(SoilKind::Vlasov);
    model.SetSoilValue(0, 2000.0);
    // Clears the changed state so that ModelChanged reports only what the three dialogs below do.
    doc.MarkModelUnchanged();
    const auto okAsShown = [](ui::Dialog& d) { d.UserClick(ui::IDOK); };
    driver.ExpectModal(okAsShown);
    inputdialogs::RunSoilStiffnessDialog(doc);
    driver.ExpectModal(okAsShown);
    inputdialogs::RunTimeSteppingDialog(doc, view);
    driver.ExpectModal(okAsShown);
    // The title dialog is built and run directly, not through an opener, so the queued script
    // still handles its OK.
    DlgTitle(&doc).DoModal();
    EXPECT_FALSE(doc.ModelChanged());
    EXPECT_FALSE(doc.modifiedFlag);
    EXPECT_EQ(model.GetSoilValue(0), 2000.0);

    // Cancel writes nothing.
    driver.ExpectModal([](ui::Dialog& d) {
        d.UserType(T::IDC_FINAL_TIME, "9");
        d.UserClick(ui::IDCANCEL);
    });
    inputdialogs::RunTimeSteppingDialog(doc, view);
    // 1.0 is the fixture's final time; the 9 typed before Cancel never reaches the model.
    EXPECT_EQ(model.finalTime, 1.0);
    EXPECT_FALSE(doc.modifiedFlag);
}

// Apply stores what the fields hold and marks the document, and the dialog
// stays open: a Cancel or the close box after it keeps what was applied. A
// field that does not read stores nothing.
TEST_F(SettingsTest, ApplyStoresIntoTheModelAndMarksTheDocument) {
    driver.ExpectModal([this](ui::Dialog& d) {
        d.UserClick(S::IDC_MINDLIN);
        d.UserType(S::IDC_MINDLIN_E, "25000");
        // An unreadable Poisson ratio makes the first Apply store nothing, not even the E typed
        // before it, and leave the flag clear.
        d.UserType(S::IDC_MINDLIN_NU, "abc");
        d.UserClick(S::IDC_APPLY);
        EXPECT_EQ(model.GetSoilModel(), SoilKind::Winkler);
        EXPECT_FALSE(doc.modifiedFlag);
        d.UserType(S::IDC_MINDLIN_NU, "0.35");
        d.UserType(S::IDC_STIFFNESS, "800");
        d.UserClick(S::IDC_APPLY);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_TRUE(doc.modifiedFlag);
        // Closing with the close box after a successful Apply keeps the applied Mindlin values
        // checked below.
        d.UserClose();
    });
    inputdialogs::RunSoilStiffnessDialog(doc);
    // The only message box is the one raised by "abc"; the second Apply raised none.
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);  // the unreadable field's
    EXPECT_EQ(model.GetSoilModel(), SoilKind::Mindlin);
    EXPECT_EQ(model.GetSoilValue(0), 25000.0);
    EXPECT_EQ(model.GetSoilValue(2), 0.35);
    EXPECT_EQ(model.GetSoilValue(3), 800.0);

    doc.modifiedFlag = false;
    doc.MarkModelUnchanged();
    // Kept so that the check after the run shows Apply repainted the view.
    const int repaints = view.repaints;
    driver.ExpectModal([](ui::Dialog& d) {
        d.UserType(T::IDC_FINAL_TIME, "2");
        d.UserClick(T::IDC_APPLY);
        // Typed after the Apply and then cancelled, so 2 stays in the model and 3 is lost.
        d.UserType(T::IDC_FINAL_TIME, "3");
        d.UserClick(ui::IDCANCEL);
    });
    inputdialogs::RunTimeSteppingDialog(doc, view);
    EXPECT_EQ(model.finalTime, 2.0);
    EXPECT_TRUE(doc.modifiedFlag);
    EXPECT_GT(view.repaints, repaints);
}

TEST_F(SettingsTest, TimeSteppingAndItsSpin) {
    struct Case {
        const char* start;
        bool up;
        const char* want;
    };
    const Case cases[] = {
        {"1", false, "1"}, {"50", true, "51"}, {"50", false, "49"}, {"-4", true, "1"}, {"0", false, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // A modeless instance is made for each case so that the spin can be tested without the
        // modal driver.
        T d;
        ASSERT_TRUE(d.Create());
        d.ShowWindow(true);
        d.SetDlgItemText(T::IDC_ITERATIONS, c.start);
        d.UserSpin(T::IDC_SPIN, c.up);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_ITERATIONS), c.want);
    }
    driver.ExpectModal([](ui::Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Time Stepping");
        // The fixture's iteration count is 50, so one spin up gives the 51 checked after OK.
        EXPECT_EQ(d.GetDlgItemText(T::IDC_ITERATIONS), "50");
        d.UserSpin(T::IDC_SPIN, true);
        d.UserType(T::IDC_INITIAL_INCREMENT, "0.5");
        d.UserType(T::IDC_MIN_INCREMENT, "0.1");
        d.UserType(T::IDC_INITIAL_TIME, "0.25");
        d.UserType(T::IDC_FINAL_TIME, "4");
        d.UserType(T::IDC_TOLERANCE, "1e-5");
        d.UserClick(ui::IDOK);
    });
    inputdialogs::RunTimeSteppingDialog(doc, view);
    EXPECT_EQ(model.iterationsPerStep, 51);
    EXPECT_EQ(model.initialIncrement, 0.5);
    EXPECT_EQ(model.minIncrement, 0.1);
    EXPECT_EQ(model.initialTime, 0.25);
    EXPECT_EQ(model.finalTime, 4.0);
    EXPECT_EQ(model.errorTolerance, 1e-5);
    EXPECT_TRUE(doc.modifiedFlag);
    // The opener repaints the view exactly once on OK.
    EXPECT_EQ(view.repaints, 1);
}

// A stepping of more increments than a run may take is refused with the
// count and the limit; the dialog stays open and the model keeps its values.
TEST_F(SettingsTest, TimeSteppingBeyondTheIncrementLimitIsRefused) {
    driver.ExpectModal([this](ui::Dialog& d) {
        d.UserType(T::IDC_INITIAL_INCREMENT, "1");
        d.UserType(T::IDC_INITIAL_TIME, "0");
        // From 0 to 1e9 by an increment of 1 the message names 1000000000 increments, above the
        // limit of 10000.
        d.UserType(T::IDC_FINAL_TIME, "1e9");
        d.UserClick(ui::IDOK);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text,
                  "The time stepping takes 1000000000 increments; at most 10000 are allowed.");
        EXPECT_FALSE(d.IsEnded());
        // From 0 to 10000 by 1 gives exactly 10000 increments, the limit itself, so this OK is
        // accepted and no second message is added.
        d.UserType(T::IDC_FINAL_TIME, "10000");
        d.UserClick(ui::IDOK);
    });
    inputdialogs::RunTimeSteppingDialog(doc, view);
    EXPECT_EQ(model.finalTime, 10000.0);
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
}

// A stepping that makes no step (the increment above the final time, the
// final time below the increment, the start after the end) is refused with
// the three values; the dialog stays open and the model keeps its values.
TEST_F(SettingsTest, TimeSteppingThatMakesNoStepIsRefused) {
    struct Case {
        const char* increment;
        const char* start;
        const char* end;
        const char* text;
    };
    const Case cases[] = {
        {"2", "0", "1",
         "The time stepping makes no step: the initial analysis time 0 plus the initial time increment 2 lies beyond "
         "the final analysis time 1."},
        {"1", "0", "0.001",
         "The time stepping makes no step: the initial analysis time 0 plus the initial time increment 1 lies beyond "
         "the final analysis time 0.001."},
        {"1", "5", "1",
         "The time stepping makes no step: the initial analysis time 5 plus the initial time increment 1 lies beyond "
         "the final analysis time 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the message log from the earlier case so the expected count stays 1.
        driver.ClearLogs();
        driver.ExpectModal([&](ui::Dialog& d) {
            d.UserType(T::IDC_INITIAL_INCREMENT, c.increment);
            d.UserType(T::IDC_INITIAL_TIME, c.start);
            d.UserType(T::IDC_FINAL_TIME, c.end);
            d.UserClick(ui::IDOK);
            ASSERT_EQ(driver.MessageBoxes().size(), 1u);
            EXPECT_EQ(driver.MessageBoxes()[0].text, c.text);
            EXPECT_FALSE(d.IsEnded());
            d.UserClick(ui::IDCANCEL);
        });
        inputdialogs::RunTimeSteppingDialog(doc, view);
        // The fixture's stepping, increment 1 from 0 to 1, is unchanged after the refusal and the
        // Cancel.
        EXPECT_EQ(model.initialIncrement, 1.0);
        EXPECT_EQ(model.initialTime, 0.0);
        EXPECT_EQ(model.finalTime, 1.0);
    }
}

TEST_F(SettingsTest, MaterialGridIsCreatedOnceAndReloaded) {
    // The slot owns the modeless grid; the opener creates it on the first call and reuses it on
    // later calls.
    std::unique_ptr<DlgMaterialDataNew> slot;
    inputdialogs::ShowMaterialDataDialog(slot, doc, view);
    ASSERT_TRUE(slot);
    DlgMaterialDataNew* first = slot.get();
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(view.pickTarget, 2);
    EXPECT_EQ(doc.pickMode, DocPickMode::MaterialData);
    const ui::Rect placed = first->GetWindowRect();
    first->UserClick(DlgMaterialDataNew::IDC_ADD_MATERIAL);
    // Cancel only hides the grid, so the same object comes back on the second call.
    first->UserClick(ui::IDCANCEL);
    EXPECT_FALSE(first->IsWindowVisible());
    inputdialogs::ShowMaterialDataDialog(slot, doc, view);
    EXPECT_EQ(slot.get(), first);
    // Reopening keeps the window's place and reloads the grid, whose count label now shows the
    // added material.
    EXPECT_EQ(first->GetWindowRect(), placed);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetDlgItemText(GridPage::kCountLabelId), "1");
    // The window is destroyed before the slot goes out of scope and deletes the object.
    slot->DestroyWindow();
}

TEST_F(SettingsTest, NewMaterialRefusesATakenName) {
    // The first script is matched to the property dialog's template, and its typed name "1" is
    // already taken.
    driver.ExpectModal(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_NAME), "NUEVO_MAT");
            EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_YOUNG), "2000");
            EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_POISSON), "0.3");
            EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_THICKNESS), "1");
            d.UserType(DlgMaterialProps::IDC_NAME, "1");
            d.UserType(DlgMaterialProps::IDC_THICKNESS, "0.4");
            d.UserClick(ui::IDOK);
        },
        DlgMaterialProps::kTemplateId);
    // After the refusal the property dialog opens again with the typed name and thickness kept,
    // and the user picks a free name.
    driver.ExpectModal([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_NAME), "1");
        EXPECT_EQ(d.GetDlgItemText(DlgMaterialProps::IDC_THICKNESS), "0.4");
        d.UserType(DlgMaterialProps::IDC_NAME, "MID");
        d.UserClick(ui::IDOK);
    });
    EXPECT_TRUE(inputdialogs::RunNewMaterialDialog(doc));
    // The taken name gives exactly one message box.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Element Set already defined"});
    const MaterialTable& t = *model.GetMaterialTable();
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetMaterialRowTextAt(1), "MID");
    EXPECT_EQ(t.GetMaterialThickness(1), 0.4);
    // The new material keeps the default Young's modulus 2000 in both E and Es.
    EXPECT_EQ(t.GetMaterialE(1), 2000.0);
    EXPECT_EQ(t.GetMaterialEs(1), 2000.0);
    EXPECT_TRUE(doc.modifiedFlag);
}

}  // namespace
