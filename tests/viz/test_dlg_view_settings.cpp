// "Deformed Shape", "Font and Color" and "Rotation Menu" through a view that
// keeps their settings.

#include <gtest/gtest.h>

#include <cstdlib>

#include "ResultDialogTestSupport.h"
#include "VizTestSupport.h"
#include "platform/ui/HeadlessTest.h"
#include "viz/ui/DlgDefFactor.h"
#include "viz/ui/DlgFontColor.h"
#include "viz/ui/DlgRotation.h"

namespace {

// Every test starts from the 2 x 2 slab fixture with the fake view pointing at it; if the fixture
// fails to load, the ASSERT ends SetUp and gtest skips the test body.
class ViewSettingsTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        ASSERT_TRUE(viztest::LoadFixture(model, "slab_2x2_q4.slb"));
        // The view reads its deformation factor through the model it points at, so the fixture
        // model's factor is what each dialog shows unless a test sets it.
        view.model = &model;
    }
    ModelData model;
    viztest::FakeView view;
};

using F = DlgDefFactor;

// StepFactor's second argument is -1 for the up arrow and +1 for the down arrow. The table pins
// these cases: 0 goes to 1 either way, -3 up goes to 1, 9 up crosses the decade to 10, 10 up goes
// to 20, 1 down goes to 0.9, 0.1 down goes to 0.09, and 20 down goes to 10.
TEST_F(ViewSettingsTest, FactorSpinStepsTheLeadingDigit) {
    const struct {
        double start;
        bool up;
        double expected;
    } cases[] = {{0.0, true, 1.0},   {0.0, false, 1.0}, {-3.0, true, 1.0},  {9.0, true, 10.0},
                 {10.0, true, 20.0}, {1.0, false, 0.9}, {0.1, false, 0.09}, {20.0, false, 10.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(F::StepFactor(c.start, c.up ? -1 : 1), c.expected, 1e-12) << c.start << (c.up ? " up" : " down");
}

// Starting from a typed 0.3, the first up spin leaves the text at "0.3" and only the second gives
// "0.4"; both texts are compared as strings, not as numbers.
TEST_F(ViewSettingsTest, FactorSpinFromPointThreeShowsItAgainThenPointFour) {
    view.deformed = 1;
    F dlg(view);
    ASSERT_TRUE(dlg.Create());
    dlg.UserType(F::IDC_FACTOR, "0.3");
    dlg.UserSpin(F::IDC_FACTOR_SPIN, true);
    EXPECT_EQ(dlg.GetDlgItemText(F::IDC_FACTOR), "0.3");
    dlg.UserSpin(F::IDC_FACTOR_SPIN, true);
    EXPECT_EQ(dlg.GetDlgItemText(F::IDC_FACTOR), "0.4");
}

// Apply makes the typed factor the one the view draws with, exactly as
// typed: from an unset (0) factor, from a set one, and from a factor the typed one is no whole multiple of.
TEST_F(ViewSettingsTest, ApplyMakesTheTypedFactorTheViews) {
    const struct {
        double before;
        const char* typed;
        double expected;
    } cases[] = {{0.0, "6", 6.0}, {2.0, "6", 6.0}, {0.3, "0.7", 0.7}};
    // One view is reused for all cases, and each case sets its own starting factor and builds a
    // fresh dialog. Case {0.3, "0.7"} shows that the stored 0.7 is kept exactly and is not snapped
    // to a multiple of 0.3.
    for (const auto& c : cases) {
        view.SetDeformationFactor(c.before);
        view.deformed = 1;
        F dlg(view);
        ASSERT_TRUE(dlg.Create());
        // The field opens with FormatFactor of the current factor, so the test does not depend on
        // how a particular value such as 0 is printed.
        EXPECT_EQ(dlg.GetDlgItemText(F::IDC_FACTOR), F::FormatFactor(c.before)) << c.before;
        dlg.UserType(F::IDC_FACTOR, c.typed);
        EXPECT_TRUE(dlg.GetDlgItem(F::IDC_APPLY)->IsWindowEnabled());
        dlg.UserClick(F::IDC_APPLY);
        EXPECT_EQ(view.GetDeformationFactor(), c.expected) << c.before << " " << c.typed;
        // After Apply, Apply is disabled again and Cancel is relabelled "Close", because nothing
        // is left to discard.
        EXPECT_FALSE(dlg.GetDlgItem(F::IDC_APPLY)->IsWindowEnabled());
        EXPECT_EQ(dlg.GetDlgItemText(ui::IDCANCEL), "Close");
    }
}

// The factor belongs to the model it was set for: a model made afresh (a new
// one, one opened or meshed) is shown at 1, and the dialog offers 1 for it.
TEST_F(ViewSettingsTest, AFreshModelHasTheFactorOne) {
    view.SetDeformationFactor(4.0);
    EXPECT_EQ(view.GetDeformationFactor(), 4.0);
    ModelData fresh;
    view.model = &fresh;
    EXPECT_EQ(view.GetDeformationFactor(), 1.0);
    F dlg(view);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetDlgItemText(F::IDC_FACTOR), "1");
    // Pointing the view back at the fixture model keeps it from holding the address of `fresh`
    // once this local goes out of scope.
    view.model = &model;
}

TEST_F(ViewSettingsTest, FactorFieldRefusesTextOutsideItsRange) {
    view.deformed = 1;
    F dlg(view);
    ASSERT_TRUE(dlg.Create());
    dlg.UserType(F::IDC_FACTOR, "-1");
    // `driver` comes from HeadlessTest and logs each message box instead of showing it, so exactly
    // one prompt must have been raised for "-1".
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("Please enter a number"), std::string::npos);
    // With the refused text still in the field, OK leaves the dialog open and the factor stays at
    // 1.0.
    dlg.UserClick(ui::IDOK);
    EXPECT_TRUE(dlg.IsShown());
    EXPECT_DOUBLE_EQ(view.GetDeformationFactor(), 1.0);
}

// With both boxes set, Apply starts disabled. Clearing "Show Deformed" disables the undeformed
// box, the factor field and its spin, enables Apply and sets the button back to "Cancel". OK then
// writes deformed 0, keeps undeformed at 1 and closes the dialog.
TEST_F(ViewSettingsTest, ClearingShowDeformedDisablesTheFactor) {
    view.deformed = 1;
    view.undeformed = 1;
    F dlg(view);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.GetDlgItem(F::IDC_APPLY)->IsWindowEnabled());
    dlg.UserClick(F::IDC_SHOW_DEFORMED);
    for (int id : {F::IDC_SHOW_UNDEFORMED, F::IDC_FACTOR, F::IDC_FACTOR_SPIN})
        EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(dlg.GetDlgItem(F::IDC_APPLY)->IsWindowEnabled());
    EXPECT_EQ(dlg.GetDlgItemText(ui::IDCANCEL), "Cancel");
    dlg.UserClick(ui::IDOK);
    EXPECT_EQ(view.deformed, 0);
    EXPECT_EQ(view.undeformed, 1);
    EXPECT_FALSE(dlg.IsShown());
}

using C = DlgFontColor;

TEST_F(ViewSettingsTest, FontChoicesAndColoursGoIntoTheView) {
    C dlg(view);
    ASSERT_TRUE(dlg.Create());
    auto* faces = dlg.Get<ui::ComboBox>(C::IDC_FACE);
    EXPECT_EQ(faces->Items(),
              (std::vector<std::string>{"Arial", "Consolas", "Georgia", "Tahoma", "Times New Roman", "Tunga"}));
    // Opening applies bold at once.
    EXPECT_EQ(view.font.weight, 700);
    EXPECT_EQ(view.calls.front(), "RebuildFont");

    dlg.UserSelect(C::IDC_FACE, faces->FindStringExact("Tahoma"));
    EXPECT_EQ(view.font.face, "Tahoma");
    auto* sizes = dlg.Get<ui::ComboBox>(C::IDC_SIZE);
    const struct {
        const char* size;
        int offset;
    } offsets[] = {{"18", 30}, {"12", 0}, {"16", 20}, {"20", 50}, {"6", 0}};
    for (const auto& o : offsets) {
        dlg.UserSelect(C::IDC_SIZE, sizes->FindStringExact(o.size));
        EXPECT_EQ(view.font.size, std::atoi(o.size));
        EXPECT_EQ(view.font.legendOffset, o.offset) << o.size;
    }
    dlg.UserPickColor(C::IDC_BACKGROUND, ui::Rgb(255, 0, 0));
    EXPECT_EQ(view.background, ui::Rgb(255, 0, 0));
    // Both checks on the label foreground fit 255 minus each background channel: a red background
    // gives cyan here, and white gives black after Use Default.
    EXPECT_EQ(view.labelColors.foreground, ui::Rgb(0, 255, 255));
    dlg.UserPickColor(C::IDC_NODE_COLOR, ui::Rgb(1, 2, 3));
    dlg.UserPickColor(C::IDC_ELEMENT_COLOR, ui::Rgb(4, 5, 6));
    EXPECT_EQ(view.labelColors.nodeNumbers, ui::Rgb(1, 2, 3));
    EXPECT_EQ(view.labelColors.elementNumbers, ui::Rgb(4, 5, 6));
    dlg.UserClick(C::IDC_BOLD);
    EXPECT_EQ(view.font.weight, 700);  // read at Apply
    dlg.UserClick(C::IDC_APPLY);
    EXPECT_EQ(view.font.weight, 400);

    // Use Default puts every font and colour setting back at once and also updates the combo boxes
    // and the colour button, so the controls match the view.
    dlg.UserClick(C::IDC_USE_DEFAULT);
    EXPECT_EQ(view.font.face, "Arial");
    EXPECT_EQ(view.font.size, 14);
    EXPECT_EQ(view.font.weight, 400);
    EXPECT_EQ(view.font.legendOffset, 0);
    EXPECT_EQ(view.labelColors.nodeNumbers, ui::Rgb(0, 0, 0));
    EXPECT_EQ(view.labelColors.elementNumbers, ui::Rgb(255, 255, 255));
    EXPECT_EQ(view.background, ui::Rgb(255, 255, 255));
    EXPECT_EQ(view.labelColors.foreground, ui::Rgb(0, 0, 0));
    EXPECT_EQ(dlg.GetDlgItemText(C::IDC_FACE), "Arial");
    EXPECT_EQ(dlg.GetDlgItemText(C::IDC_SIZE), "14");
    EXPECT_EQ(dlg.Get<ui::ColorButton>(C::IDC_BACKGROUND)->GetColor(), ui::Rgb(255, 255, 255));
}

using Rot = DlgRotation;

TEST_F(ViewSettingsTest, RotationShowsYAndZNegatedAndWritesThemBack) {
    view.rotationX = 10.0f;
    view.rotationY = 30.0f;
    view.rotationZ = -5.0f;
    Rot dlg(view);
    // ExpectModal's script runs inside DoModal's modal loop, and it must end the dialog for
    // DoModal to return.
    driver.ExpectModal([](ui::Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(Rot::IDC_X), "10");
        EXPECT_EQ(d.GetDlgItemText(Rot::IDC_Y), "-30");
        EXPECT_EQ(d.GetDlgItemText(Rot::IDC_Z), "5");
        d.UserClick(Rot::IDC_APPLY);
        d.UserClick(ui::IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
    // The dialog shows Y and Z negated, and Apply negates them back: "-30" stores 30 and "5"
    // stores -5. Apply leaves rebuildScene at 0.
    EXPECT_FLOAT_EQ(view.rotationY, 30.0f);
    EXPECT_FLOAT_EQ(view.rotationZ, -5.0f);
    EXPECT_EQ(view.rebuildScene, 0);
}

// Negating 0.0f gives -0.0f, so all three fields must still read "0" without a minus sign.
TEST_F(ViewSettingsTest, RotationOfZeroShowsNoMinusSign) {
    Rot dlg(view);
    driver.ExpectModal([](ui::Dialog& d) {
        for (int id : {Rot::IDC_X, Rot::IDC_Y, Rot::IDC_Z}) EXPECT_EQ(d.GetDlgItemText(id), "0");
        d.UserClick(ui::IDCANCEL);
    });
    dlg.DoModal();
}

TEST_F(ViewSettingsTest, AngleSpinStepsWholeDegreesWithinATurn) {
    const struct {
        float start;
        int delta;
        float expected;
    } cases[] = {{359.6f, 1, 0.0f},  {359.4f, 1, 360.0f},    {-2.3f, 1, 0.0f},
                 {-2.3f, -1, -2.0f}, {-360.0f, -1, -360.0f}, {-360.6f, -1, 0.0f},
                 {5.0f, -1, 4.0f},   {3.0e9f, 1, 0.0f},      {-1.0e30f, -1, 0.0f}};
    // The table pins these cases: a result that stays within -360..360 is kept (359.4 + 1 gives
    // 360, and -360 - 1 stays at -360), 359.6 + 1 and -360.6 - 1 come back as 0, and the huge
    // starts 3e9 and -1e30 give 0.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Rot::StepAngle(c.start, c.delta), c.expected) << c.start;

    Rot dlg(view);
    driver.ExpectModal([](ui::Dialog& d) {
        d.UserType(Rot::IDC_X, "359.6");
        d.UserSpin(Rot::IDC_X_SPIN, false);  // the down arrow's positive change
        EXPECT_EQ(d.GetDlgItemText(Rot::IDC_X), "0");
        d.UserType(Rot::IDC_Y, "12");
        // The up arrow takes one degree off the shown value, so 12 becomes 11. Because Y is shown
        // negated, OK stores rotationY as -11.
        d.UserSpin(Rot::IDC_Y_SPIN, true);
        EXPECT_EQ(d.GetDlgItemText(Rot::IDC_Y), "11");
        d.UserClick(ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_FLOAT_EQ(view.rotationY, -11.0f);
}

}  // namespace
