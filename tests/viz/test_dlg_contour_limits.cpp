// "Contour Plot Options" on a 3 x 3 node slab with 12 result steps, through a
// view that keeps the contour settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ResultDialogTestSupport.h"
#include "VizTestSupport.h"
#include "platform/ui/HeadlessTest.h"
#include "viz/ui/DlgContourLimits.h"

using D = DlgContourLimits;

namespace {

// Row r of column 0 holds kTop * (r + 1) / 9, so row 8 reaches kTop and row 0 holds kTop / 9,
// about 0.0013717.
constexpr double kTop = 0.0123456;  // largest value of column 0 at step 1

// Each test gets a freshly loaded slab with 12 result steps and a dialog bound to a view of it.
class ContourDialogTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        // ASSERT here stops the test before any dialog is built on a missing fixture.
        ASSERT_TRUE(viztest::LoadFixture(model, "slab_2x2_q4.slb"));
        // Column 0 rises to kTop over the nine nodes; the others c * 100 + row + step.
        viztest::AddResultSteps(model, 12,
                                [](int c, int r, int s) { return c == 0 ? kTop * (r + 1) / 9.0 : c * 100.0 + r + s; });
        // The dialog reaches the model only through the view, so this must be set before Open
        // creates the dialog.
        view.model = &model;
    }

    // An ASSERT in a helper returns only from the helper, so callers continue after a failed
    // Create.
    void Open() { ASSERT_TRUE(dlg.Create()); }
    std::string Text(int id) const { return dlg.GetDlgItemText(id); }
    bool Enabled(int id) const { return dlg.GetDlgItem(id)->IsWindowEnabled(); }
    ContourLimits Stored() const { return view.GetContourLimits(); }

    ModelData model;
    viztest::FakeView view;
    // Members are built in declaration order, so view already exists when dlg takes its reference.
    DlgContourLimits dlg{view};
};

TEST_F(ContourDialogTest, OpenedWithoutContourShowsEveryPlotControlDisabled) {
    Open();
    EXPECT_EQ(dlg.IsDlgButtonChecked(D::IDC_SHOW_CONTOUR), 0);
    EXPECT_EQ(dlg.Get<ui::ComboBox>(D::IDC_VARIABLE)->GetCurSel(), -1);
    // Streaming the id names the control that is wrongly enabled.
    for (int id : {D::IDC_MINIMUM, D::IDC_MINIMUM_SPIN, D::IDC_MAXIMUM, D::IDC_MAXIMUM_SPIN, D::IDC_DIVISIONS,
                   D::IDC_DIVISIONS_SPIN, D::IDC_SHOW_LEGEND, D::IDC_VARIABLE, D::IDC_SHADING, D::IDC_LINES,
                   D::IDC_SHADING_AND_LINES, D::IDC_SHOW_MESH, D::IDC_DISPLACEMENTS, D::IDC_SOIL_REACTIONS,
                   D::IDC_INCREMENT, D::IDC_APPLY})
        EXPECT_FALSE(Enabled(id)) << id;
    // With nothing pending the cancel button reads "Close"; a pending change turns it into
    // "Cancel".
    EXPECT_EQ(Text(ui::IDCANCEL), "Close");
}

TEST_F(ContourDialogTest, TickingTakesTheFirstVariableWithItsRangeAndClearingDropsTheColumn) {
    Open();
    dlg.UserClick(D::IDC_SHOW_CONTOUR);
    EXPECT_EQ(dlg.Get<ui::ComboBox>(D::IDC_VARIABLE)->GetCurSel(), 0);
    EXPECT_EQ(dlg.Get<ui::ComboBox>(D::IDC_VARIABLE)->Items(),
              (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4", "C5"}));
    // The view counts the variable index from 1 and the column from 1, with column 0 meaning no
    // contour, so combo item 0 ("C0") is column 1.
    EXPECT_EQ(view.contour.index, 1);
    EXPECT_EQ(view.contour.column, 1);
    EXPECT_TRUE(Enabled(D::IDC_MINIMUM));
    // The automatic range of column 0 at step 1, shown to four digits.
    EXPECT_EQ(Text(D::IDC_MAXIMUM), "1.235e-02");
    EXPECT_EQ(Text(D::IDC_MINIMUM), "1.372e-03");
    EXPECT_EQ(Text(D::IDC_DIVISIONS), "10");
    // The stored maximum is the exact kTop, not the rounded text in the field.
    EXPECT_DOUBLE_EQ(Stored().maximum, kTop);

    // Apply keeps the automatic range exactly, not the fields' rounding.
    const ContourLimits automatic = view.GetDefaultContourLimits();
    dlg.UserClick(D::IDC_APPLY);
    // EXPECT_EQ, not EXPECT_DOUBLE_EQ: reparsing the four-digit field text would miss these
    // values.
    EXPECT_EQ(Stored().maximum, automatic.maximum);
    EXPECT_EQ(Stored().minimum, automatic.minimum);
    EXPECT_EQ(Stored().increment, automatic.increment);
    // Ten divisions is the automatic level count.
    EXPECT_EQ(Stored().levels, 10);

    // A second click unticks the box and takes the contour out of the view.
    dlg.UserClick(D::IDC_SHOW_CONTOUR);
    EXPECT_EQ(view.contour.column, 0);
}

TEST_F(ContourDialogTest, VariableTypeTakesTheNewGroupIntoTheView) {
    // The view already holds contour settings, so the dialog opens on them rather than on an empty
    // plot.
    view.contour = {0, 3, 3, ContourStyle::Filled, 0, 1};
    Open();
    dlg.UserClick(D::IDC_PLATE_FORCES);
    // The plate force group offers five variables.
    EXPECT_EQ(dlg.Get<ui::ComboBox>(D::IDC_VARIABLE)->GetCount(), 5);
    EXPECT_EQ(view.contour.group, 2);
    // The group changes but the index 3 is kept, so the column is the group's first column 12 plus
    // 3.
    EXPECT_EQ(view.contour.column, 12 + 3);
    dlg.UserClick(D::IDC_SOIL_REACTIONS);
    // One column: the index comes down to 1.
    EXPECT_EQ(dlg.Get<ui::ComboBox>(D::IDC_VARIABLE)->Items(), std::vector<std::string>{"C23"});
    EXPECT_EQ(view.contour.column, 24);
    // Values from 1000 up to below 10000 show one decimal, so 2309 reads "2309.0".
    EXPECT_EQ(Text(D::IDC_MAXIMUM), "2309.0");  // 23 * 100 + last row 8 + step 1
    dlg.UserSelect(D::IDC_VARIABLE, 0);
    // Reselecting the only item still marks a change as pending.
    EXPECT_TRUE(Enabled(D::IDC_APPLY));
}

// A variable that goes into the view repaints the whole picture, so that
// the picture, its legend and the dialog name one variable also when the
// dialog is then cancelled; a pick of the variable shown repaints nothing.
TEST_F(ContourDialogTest, AVariableTakenIntoTheViewRepaintsThePicture) {
    view.contour = {0, 3, 3, ContourStyle::Filled, 0, 1};
    Open();
    // Counts the "Repaint" entries the fake view has logged so far.
    const auto repaints = [this] { return std::count(view.calls.begin(), view.calls.end(), "Repaint"); };
    // Item 2 is the variable the view already shows, so nothing is repainted.
    dlg.UserSelect(D::IDC_VARIABLE, 2);
    EXPECT_EQ(repaints(), 0);
    dlg.UserSelect(D::IDC_VARIABLE, 0);
    // Item 0 goes straight into the view as column 1, without Apply.
    EXPECT_EQ(view.contour.column, 1);
    EXPECT_EQ(repaints(), 1);
    dlg.UserClick(D::IDC_PLATE_FORCES);
    // A group change also takes a new column into the view and repaints.
    EXPECT_EQ(repaints(), 2);
    dlg.UserClick(D::IDC_SHOW_CONTOUR);
    EXPECT_EQ(view.contour.column, 0);
    EXPECT_EQ(repaints(), 3);
    dlg.UserClick(ui::IDCANCEL);
    // Cancel does not restore the earlier column: the variable already went into the view.
    EXPECT_EQ(view.contour.column, 0);
}

// The cases show the rule: below 1 in size, zero, and 10000 or more are scientific with four
// digits; 1 to below 100 shows three decimals; 100 to below 10000 shows one.
TEST_F(ContourDialogTest, LimitsAreFormattedBySize) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0005, "5.000e-04"},    {0.5, "5.000e-01"},     {1234.56, "1234.6"}, {12346.0, "1.235e+04"},
                 {0.0, "0.000e+00"},       {-0.5, "-5.000e-01"},   {999.9, "999.9"},    {0.001, "1.000e-03"},
                 {-0.00144, "-1.440e-03"}, {0.00174, "1.740e-03"}, {12.5, "12.500"},    {1.0, "1.000"}};
    // Streaming the value names the failing case.
    for (const auto& c : cases) EXPECT_EQ(D::FormatLimit(c.value), c.text) << c.value;
}

TEST_F(ContourDialogTest, ValueSpinStepsTheLeadingDigit) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    Open();
    const struct {
        const char* start;
        bool up;
        double expected;
    } cases[] = {{"0", true, 1.0},     {"0", false, -1.0},   {"9", true, 10.0},  {"10", true, 20.0},
                 {"1", false, 0.9},    {"0.1", false, 0.09}, {"-1", true, -0.9}, {"-10", true, -9.0},
                 {"-9", false, -10.0}, {"30", false, 20.0}};
    // Each spin reads the text just typed. The step is one unit of the leading digit (30 down
    // gives 20, 9 up gives 10), but moving towards zero from a power of ten takes the next smaller
    // unit, so 1 down gives 0.9 and -1 up gives -0.9; 0 steps by 1.
    for (const auto& c : cases) {
        dlg.UserType(D::IDC_MAXIMUM, c.start);
        dlg.UserSpin(D::IDC_MAXIMUM_SPIN, c.up);
        // The tolerance covers results such as 0.09 that decimal text cannot hold exactly.
        EXPECT_NEAR(std::atof(Text(D::IDC_MAXIMUM).c_str()), c.expected, 1e-9) << c.start << (c.up ? " up" : " down");
        // Maximum() agrees with the field text after every spin.
        EXPECT_DOUBLE_EQ(dlg.Maximum(), std::atof(Text(D::IDC_MAXIMUM).c_str()));
    }
}

// Displacements in metres: ranges of a few thousandths, as the example mats
// give them. Ticking "Show Contour Plot" and OK keep the automatic range
// exactly; typing over a field reads what was typed.
TEST_F(ContourDialogTest, MillimetreRangesSurviveTickingAndOK) {
    const struct {
        double low, high;
        const char* lowText;
        const char* highText;
    } cases[] = {{1.74e-3, 2.46e-3, "1.740e-03", "2.460e-03"},
                 {-1.44e-3, 0.0, "-1.440e-03", "0.000e+00"},
                 {8.2e-3, 9.0e-3, "8.200e-03", "9.000e-03"}};
    // Each case builds its own model, view and dialog, so no range carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lowText);
        ModelData mat;
        ASSERT_TRUE(viztest::LoadFixture(mat, "slab_2x2_q4.slb"));
        viztest::AddResultSteps(mat, 1, [&](int col, int r, int) {
            if (col != 0) return 1.0;
            // Column 0 runs linearly from low at row 0 to high at row 8; the end rows return the
            // exact bounds so the range is exactly low..high.
            return r == 0 ? c.low : r == 8 ? c.high : c.low + (c.high - c.low) * r / 8.0;
        });
        viztest::FakeView matView;
        matView.model = &mat;
        DlgContourLimits limits{matView};
        ASSERT_TRUE(limits.Create());
        limits.UserClick(D::IDC_SHOW_CONTOUR);
        EXPECT_EQ(limits.GetDlgItemText(D::IDC_MINIMUM), c.lowText);
        EXPECT_EQ(limits.GetDlgItemText(D::IDC_MAXIMUM), c.highText);
        limits.UserClick(ui::IDOK);
        // OK hides the dialog rather than destroying it, so it can be shown again below.
        EXPECT_FALSE(limits.IsShown());
        ContourLimits stored = matView.GetContourLimits();
        EXPECT_EQ(stored.minimum, c.low);
        EXPECT_EQ(stored.maximum, c.high);
        EXPECT_EQ(stored.levels, 10);
        // For the first case (2.46e-3 - 1.74e-3) / 10 gives an increment of 7.2e-5.
        EXPECT_DOUBLE_EQ(stored.increment, (c.high - c.low) / 10);

        // A typed limit is read as typed; leaving the field keeps it.
        limits.ShowWindow(true);
        limits.UserType(D::IDC_MINIMUM, "-0.0025");
        // Moving focus away is what makes the dialog take the typed minimum.
        limits.UserFocus(D::IDC_DIVISIONS);
        EXPECT_EQ(limits.Minimum(), -0.0025);
        EXPECT_EQ(limits.Maximum(), c.high);
        limits.UserClick(ui::IDOK);
        stored = matView.GetContourLimits();
        EXPECT_EQ(stored.minimum, -0.0025);
        EXPECT_EQ(stored.maximum, c.high);
    }
}

// Stepping either way from the largest finite doubles and from subnormals such as 4.9e-324 and
// 1e-310 must not give inf or nan.
TEST_F(ContourDialogTest, ValueSpinAtTheEndsOfTheDoubleRangeStaysFinite) {
    for (double v : {1.7e308, -1.7e308, 4.9e-324, -4.9e-324, 1e-310})
        for (int d : {-1, 1}) EXPECT_TRUE(std::isfinite(D::StepValue(v, d))) << v << " " << d;
    // Stepping down from 1.7e308 stays within four ULPs of it.
    EXPECT_DOUBLE_EQ(D::StepValue(1.7e308, -1), 1.7e308);
}

TEST_F(ContourDialogTest, DivisionsSpinStoresTheLimitsAtOnce) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    Open();
    // A range of 0 to 60 makes each expected increment 60 / levels.
    dlg.UserType(D::IDC_MINIMUM, "0");
    dlg.UserType(D::IDC_MAXIMUM, "60");
    const struct {
        const char* start;
        bool up;
        int expected;
    } cases[] = {{"2", false, 1},  {"1", false, 2}, {"1", true, 2},       {"15", true, 20}, {"15", false, 9},
                 {"10", false, 9}, {"9", true, 10}, {"1000", true, 1000}, {"0", true, 2}};
    // The cases pin each result, e.g. 15 up gives 20 and 15 down gives 9; 1000 up stays at 1000.
    for (const auto& c : cases) {
        dlg.UserType(D::IDC_DIVISIONS, c.start);
        dlg.UserSpin(D::IDC_DIVISIONS_SPIN, c.up);
        EXPECT_EQ(Text(D::IDC_DIVISIONS), std::to_string(c.expected)) << c.start;
        // A spin stores the levels in the view at once, without Apply.
        EXPECT_EQ(Stored().levels, c.expected);
        // For 20 divisions the increment is 60 / 20 = 3.
        EXPECT_DOUBLE_EQ(Stored().increment, 60.0 / c.expected);
        EXPECT_DOUBLE_EQ(Stored().maximum, 60.0);
    }
}

TEST_F(ContourDialogTest, TypedLimitsAreReadAsTheFieldsShowThem) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    // ContourLimits lists minimum, maximum, levels and increment in that order.
    view.SetContourLimits({1.0, 2.0, 10, 0.1});
    Open();
    // A lone "-" leaves the maximum at its stored 2.0.
    dlg.UserType(D::IDC_MAXIMUM, "-");
    EXPECT_DOUBLE_EQ(dlg.Maximum(), 2.0);
    dlg.UserType(D::IDC_MINIMUM, "-");
    // A lone "-" in the minimum reads as 0.0.
    EXPECT_DOUBLE_EQ(dlg.Minimum(), 0.0);
    dlg.UserType(D::IDC_MINIMUM, "inf");
    // "inf" and "nan" read as 0.0, so no non-finite limit comes from typing.
    EXPECT_DOUBLE_EQ(dlg.Minimum(), 0.0);
    dlg.UserType(D::IDC_MAXIMUM, "nan");
    EXPECT_DOUBLE_EQ(dlg.Maximum(), 0.0);
    dlg.UserType(D::IDC_MAXIMUM, "2");
    // A minimum above the maximum becomes the maximum when the field is left.
    dlg.UserType(D::IDC_MINIMUM, "5");
    dlg.UserFocus(D::IDC_DIVISIONS);
    // The raised minimum 2 is shown with three decimals, as FormatLimit writes values from 1 to
    // below 100.
    EXPECT_EQ(Text(D::IDC_MINIMUM), "2.000");
    EXPECT_DOUBLE_EQ(dlg.Minimum(), 2.0);
}

TEST_F(ContourDialogTest, ApplyClearsThePendingMarkAndShowMeshSetsIt) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    Open();
    // Picking a style marks a pending change: Apply enables and the cancel button reads "Cancel".
    dlg.UserClick(D::IDC_LINES);
    EXPECT_TRUE(Enabled(D::IDC_APPLY));
    EXPECT_EQ(Text(ui::IDCANCEL), "Cancel");
    dlg.UserClick(D::IDC_APPLY);
    EXPECT_EQ(view.contour.type, ContourStyle::Lines);
    // Apply clears the pending mark again.
    EXPECT_FALSE(Enabled(D::IDC_APPLY));
    EXPECT_EQ(Text(ui::IDCANCEL), "Close");
    dlg.UserClick(D::IDC_SHOW_MESH);
    EXPECT_TRUE(Enabled(D::IDC_APPLY));
    EXPECT_EQ(Text(ui::IDCANCEL), "Cancel");
    dlg.UserClick(D::IDC_APPLY);
    EXPECT_EQ(view.contour.meshOverContours, 1);
}

// A hidden dialog keeps its fields; showing it again does not reload them from the view.
TEST_F(ContourDialogTest, ReopenedItShowsWhatItWasLeftWith) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    Open();
    dlg.UserType(D::IDC_MAXIMUM, "7.5");
    dlg.UserClick(ui::IDCANCEL);
    EXPECT_FALSE(dlg.IsShown());
    // The view's step and limits change while the dialog is hidden.
    view.step = 3;
    view.SetContourLimits({0, 1, 4, 0.25});
    dlg.ShowWindow(true);
    EXPECT_EQ(Text(D::IDC_MAXIMUM), "7.5");
    EXPECT_DOUBLE_EQ(dlg.Maximum(), 7.5);
}

TEST_F(ContourDialogTest, MoreThanAThousandDivisionsAreRefused) {
    view.contour = {0, 1, 1, ContourStyle::Filled, 0, 1};
    view.SetContourLimits({0, 1, 4, 0.25});
    Open();
    // The cast gives both ids one type, as a braced list in a range-for needs.
    for (int button : {int(D::IDC_APPLY), ui::IDOK}) {
        // Clearing the logs makes the message box count apply to this button alone.
        driver.ClearLogs();
        dlg.UserType(D::IDC_DIVISIONS, "1001");
        dlg.UserClick(button);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text, "Number of divisions can not be larger than 1000");
        // After the refusal focus goes back to the divisions field.
        EXPECT_EQ(dlg.GetFocus(), dlg.GetDlgItem(D::IDC_DIVISIONS));
        // The refused value never reaches the view: the stored 4 divisions stay.
        EXPECT_EQ(Stored().levels, 4);
        EXPECT_TRUE(dlg.IsShown());
    }
    dlg.UserType(D::IDC_DIVISIONS, "1000");
    dlg.UserClick(ui::IDOK);
    // 1000 itself is accepted, and OK then stores it and closes.
    EXPECT_EQ(Stored().levels, 1000);
    EXPECT_FALSE(dlg.IsShown());
}

}  // namespace
