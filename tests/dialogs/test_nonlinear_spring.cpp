// "Nonlinear Spring" driven as the user drives it: profiles proposed, typed,
// read from a file, checked and stored, the window over many points, and the
// selected profile in the compact chart.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SquareMeshSupport.h"
#include "dialogs/CDlgNonlinearSpring.h"

namespace {

using dialogtest::SquareMeshFixture;
using S = CDlgNonlinearSpring;

// A text file for one test, removed with it.
class SpringFile {
public:
    // The file name joins the process id and the current test's name, so two test processes or two
    // tests in one run never write the same file.
    explicit SpringFile(const std::string& text) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = (std::filesystem::temp_directory_path() /
                 ("spring_" + std::to_string(::getpid()) + "_" + info->name() + ".txt"))
                    .string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the text is on disk before Path is handed out.
        std::ofstream(path_) << text;
    }
    // Removal errors are ignored; a file that is already gone does not fail the test.
    ~SpringFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Builds a profile from two parallel vectors; their lengths are not compared here.
NonlinearSpring Profile(std::vector<double> d, std::vector<double> f) {
    NonlinearSpring p;
    p.deformations = std::move(d);
    p.forces = std::move(f);
    return p;
}

class SpringTest : public SquareMeshFixture {
protected:
    // New, then n points typed as (i, 10 i) through Add Row and the cells.
    void NewWithPoints(S& d, int n) {
        d.UserClick(S::IDC_NEW);
        for (int i = 0; i < n; ++i) {
            d.UserClick(S::IDC_ADD_ROW);
            const int row = d.CurrentRow();
            d.UserType(S::DeformationId(row), std::to_string(i));
            d.UserType(S::ForceId(row), std::to_string(10 * i));
            d.UserFocus(S::DeformationId(row));  // leaves the force cell
        }
    }
    // Unlike NewWithPoints, the focus is not moved off the last force cell, and values are written
    // through ui::FormatDouble.
    void TypePoints(S& d, const std::vector<std::pair<double, double>>& points) {
        d.UserClick(S::IDC_NEW);
        for (const auto& [def, force] : points) {
            d.UserClick(S::IDC_ADD_ROW);
            d.UserType(S::DeformationId(d.CurrentRow()), ui::FormatDouble(def));
            d.UserType(S::ForceId(d.CurrentRow()), ui::FormatDouble(force));
        }
    }
};

// CheckAscending compares neighbouring points with a tolerance of 1e-10, so a gap of 1e-11 is a
// repeat and a gap of 1e-9 is not. Empty and single-point profiles pass. One pair repeated in both
// values, or two repeated deformation pairs, give kRepeats. A drop after a repeat gives
// kDescending, so order takes precedence over the repeat found first.
TEST(SpringPointCheck, RepeatsAndOrder) {
    struct Case {
        const char* name;
        NonlinearSpring profile;
        int expected;
    };
    const Case cases[] = {
        {"none", Profile({}, {}), S::kAccepted},
        {"one point", Profile({1}, {1}), S::kAccepted},
        {"ascending", Profile({0, 0.01, 0.02}, {0, 100, 150}), S::kAccepted},
        {"repeated deformation", Profile({0, 0}, {0, 5}), S::kRepeatedDeformations},
        {"repeated force", Profile({0, 1}, {0, 0}), S::kRepeatedForces},
        {"both on one pair", Profile({0, 0}, {0, 0}), S::kRepeats},
        {"two pairs of repeated deformations", Profile({0, 0, 0}, {0, 1, 2}), S::kRepeats},
        {"descending after a repeat", Profile({0, 0, -1}, {0, 0, 1}), S::kDescending},
        {"within 1e-10", Profile({1, 1 + 1e-11}, {0, 1}), S::kRepeatedDeformations},
        {"beyond 1e-10", Profile({1, 1 + 1e-9}, {0, 1}), S::kAccepted},
    };
    // Each outcome is printed with the case name when it differs.
    for (const Case& c : cases) EXPECT_EQ(S::CheckAscending(c.profile), c.expected) << c.name;
}

TEST_F(SpringTest, EmptyModelOffersOnlyNewWhichProposesTheFirstName) {
    // A reset model with no profiles, swapped in before the dialog is built.
    ModelData fresh;
    fresh.Reset();
    doc.model = &fresh;
    S d(&doc, &view);
    Open(d);
    EXPECT_TRUE(ListItems(d, S::IDC_PROFILE_LIST).empty());
    EXPECT_TRUE(Enabled(d, S::IDC_NEW));
    // With nothing selected, only New is enabled; the name, chart and file button are hidden.
    for (int id : {S::IDC_SAVE, S::IDC_UPDATE, S::IDC_DELETE}) EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_FALSE(Visible(d, S::IDC_NAME));
    EXPECT_FALSE(Visible(d, S::IDC_CHART));
    EXPECT_FALSE(Visible(d, S::IDC_OPEN_FILE));
    // New proposes number 1 on an empty model, shows the file button, keeps Save disabled until a
    // point exists, and marks the document modified on its own.
    d.UserClick(S::IDC_NEW);
    EXPECT_EQ(d.GetDlgItemText(S::IDC_NAME), "New Data Profile 1");
    EXPECT_TRUE(Visible(d, S::IDC_OPEN_FILE));
    EXPECT_FALSE(Enabled(d, S::IDC_SAVE));  // no point yet
    EXPECT_TRUE(doc.modifiedFlag);
}

TEST_F(SpringTest, SaveRefusesBadPointsAndStoresGoodOnes) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        const char* message;
    };
    // One case for each refusal CheckAscending can give; the repeated-force case is only a
    // warning, yet the count staying at 2 shows it is not stored either.
    const Case cases[] = {
        {"repeated deformation", {{0, 0}, {0, 5}}, "Error: \n Repeated defomrations are not allowed."},
        {"repeated force", {{0, 0}, {1, 0}}, "Warning: \n Repeated forces may cause zero-stiffness spring."},
        {"both", {{0, 0}, {0, 0}}, "Error: \n Deformation/forces are repeated."},
        {"descending",
         {{0, 0}, {0, 0}, {-1, 1}},
         "Error: \n Deformation and force inputs should be in ascending order."},
    };
    S d(&doc, &view);
    Open(d);
    for (const Case& c : cases) {
        TypePoints(d, c.points);
        // This answers the save prompt raised by the New at the start of the next TypePoints call,
        // the last one being the call after the loop; the count check shows the answer stores
        // nothing.
        driver.ExpectMessageBox(ui::IDCANCEL, "Save current data?");  // the next New
        d.UserClick(S::IDC_SAVE);
        EXPECT_EQ(LastBox(), c.message) << c.name;
        // Two is the number of profiles the fixture provides, Soft and Stiff.
        EXPECT_EQ(model.NonlinearSpringCount(), 2) << c.name;
    }
    TypePoints(d, {{0, 0}, {0.5, 20}});
    d.UserType(S::IDC_NAME, "Soft");
    d.UserClick(S::IDC_SAVE);
    // Soft is already one of the fixture's profiles.
    EXPECT_EQ(LastBox(), "Error: \n Same name already exists.");
    d.UserType(S::IDC_NAME, "Medium");
    d.UserClick(S::IDC_SAVE);
    ASSERT_EQ(model.NonlinearSpringCount(), 3);
    const NonlinearSpring* stored = model.FindNonlinearSpring("Medium");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->deformations, (std::vector<double>{0, 0.5}));
    EXPECT_EQ(stored->forces, (std::vector<double>{0, 20}));
    EXPECT_EQ(ListItems(d, S::IDC_PROFILE_LIST).back(), "Medium");
    // After a store, Save is disabled, Add Row is hidden and the model reports a change.
    EXPECT_FALSE(Enabled(d, S::IDC_SAVE));
    EXPECT_FALSE(Visible(d, S::IDC_ADD_ROW));
    EXPECT_TRUE(doc.ModelChanged());
}

TEST_F(SpringTest, TwentyPointsScrollInAWindowOfFourteen) {
    S d(&doc, &view);
    Open(d);
    // Twenty points against a window of fourteen rows leave 20 − 14 = 6 as the scroll maximum.
    NewWithPoints(d, 20);
    const auto* bar = d.Get<ui::ScrollBar>(S::IDC_SCROLL);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetMin(), 0);
    EXPECT_EQ(bar->GetMax(), 6);
    // Rows and labels are 1-based while points are 0-based: from first point 6, row 1 is labelled
    // 7 and row 14 shows point 19, labelled 20, with deformation 19.
    EXPECT_EQ(d.FirstVisiblePoint(), 6);  // the last point added is in view
    EXPECT_EQ(d.GetDlgItemText(S::RowLabelId(1)), "7");
    EXPECT_EQ(d.GetDlgItemText(S::RowLabelId(14)), "20");
    EXPECT_EQ(d.GetDlgItemText(S::DeformationId(14)), "19");
    // PageUp goes back to the start, where row 2 shows point 1 with force 10; Bottom returns to 6.
    d.UserScroll(S::IDC_SCROLL, ui::sb::PageUp);
    EXPECT_EQ(d.FirstVisiblePoint(), 0);
    EXPECT_EQ(d.GetDlgItemText(S::ForceId(2)), "10");
    d.UserScroll(S::IDC_SCROLL, ui::sb::Bottom);
    EXPECT_EQ(d.FirstVisiblePoint(), 6);
    // Insert with the focus on row 3 of the window from point 7: the zero
    // point follows point 9.
    d.UserFocus(S::DeformationId(3));
    // Row 3 of the window from index 6 is index 8, with deformation 8; the inserted zero goes to
    // index 9 and the profile has 21 points.
    d.UserClick(S::IDC_INSERT_ROW);
    ASSERT_EQ(d.WorkingProfile()->deformations.size(), 21u);
    EXPECT_EQ(d.WorkingProfile()->deformations[9], 0.0);
    EXPECT_EQ(d.WorkingProfile()->deformations[8], 8.0);
    // With the window still from index 6, row 4 is index 9, the inserted zero; deleting it brings
    // 9 back to that index and resets the current row to 0.
    d.UserFocus(S::DeformationId(4));
    d.UserClick(S::IDC_DELETE_ROW);
    EXPECT_EQ(d.WorkingProfile()->deformations[9], 9.0);
    EXPECT_EQ(d.CurrentRow(), 0);
    // With two profiles stored, the proposed name is number 3, against 1 on an empty model; force
    // 190 of the last typed point survives the insert and the delete.
    d.UserClick(S::IDC_SAVE);
    ASSERT_NE(model.FindNonlinearSpring("New Data Profile 3"), nullptr);
    EXPECT_EQ(model.FindNonlinearSpring("New Data Profile 3")->forces[19], 190.0);
}

TEST_F(SpringTest, FileOfPairsFillsTheProfileAndABadLineKeepsIt) {
    S d(&doc, &view);
    Open(d);
    d.UserClick(S::IDC_NEW);
    SpringFile good("0 0\n0.01 100\n0.02 150\n");
    // The driver returns this path from the next file dialog the dialog opens.
    driver.ExpectFileDialog(good.Path());
    d.UserClick(S::IDC_OPEN_FILE);
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    const auto& filters = driver.FileDialogs()[0].request.filters;
    // Two filters are offered, the first matching *.txt.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(d.WorkingProfile()->forces, (std::vector<double>{0, 100, 150}));
    // Three lines give three points: the current row is 3 with focus on its deformation, row 4
    // stays hidden and the file button disappears.
    EXPECT_EQ(d.CurrentRow(), 3);
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(S::DeformationId(3)));
    EXPECT_FALSE(Visible(d, S::IDC_OPEN_FILE));
    EXPECT_FALSE(Visible(d, S::RowLabelId(4)));

    SpringFile bad("0 0\n0.5\n");
    driver.ExpectFileDialog(bad.Path());
    d.OnBnClickedOpenFile();  // the button is hidden once a file was read
    EXPECT_EQ(LastBox(), "Error:\n Fail to read external nonlinear spring data\n line 2 is no deformation and force");
    EXPECT_EQ(d.WorkingProfile()->forces, (std::vector<double>{0, 100, 150}));
}

// A cell that does not read as a number keeps the focus when a button is
// clicked: one message, and the button does nothing.
TEST_F(SpringTest, AnUnreadableCellStopsAButtonWithOneMessage) {
    S d(&doc, &view);
    Open(d);
    d.UserSelect(S::IDC_PROFILE_LIST, 0);
    // "1,5" does not read as a number, so the cell stays unaccepted.
    d.UserType(S::DeformationId(2), "1,5");
    d.UserClick(S::IDC_ADD_ROW);
    // Exactly one box appears and the focus returns to the bad cell; Soft has three points, so a
    // visible row 4 would mean Add Row had gone ahead.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(S::DeformationId(2)));
    EXPECT_FALSE(Visible(d, S::DeformationId(4)));
}

TEST_F(SpringTest, SelectedProfileGoesToTheCompactChartAndEditsEnableUpdate) {
    S d(&doc, &view);
    Open(d);
    EXPECT_EQ(ListItems(d, S::IDC_PROFILE_LIST), (std::vector<std::string>{"Soft", "Stiff"}));
    // Selecting Soft fills the compact chart with its three points, drawn in plot mode 1 with
    // width 2.
    d.UserSelect(S::IDC_PROFILE_LIST, 0);
    EXPECT_TRUE(Visible(d, S::IDC_CHART));
    const CCurvePlot& chart = d.Chart();
    EXPECT_EQ(chart.PlotMode(), 1);
    EXPECT_EQ(chart.LineColor(), ui::Color{255});
    EXPECT_EQ(chart.LineWidth(), 2);
    EXPECT_EQ(chart.PointCount(), 3);
    // The chart's Y values are the profile's forces.
    EXPECT_EQ(chart.YValues(), (std::vector<double>{0, 100, 150}));
    EXPECT_EQ(d.GetDlgItemText(S::IDC_NAME), "Soft");
    // The cancel button reads Close while nothing differs from the stored profile.
    EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "Close");

    // Editing force 2 to 120 and leaving the cell enables Update and relabels the button Cancel;
    // typing back 100 restores Close, so the label follows a comparison with the stored values,
    // not just whether a cell was typed in.
    d.UserType(S::ForceId(2), "120");
    d.UserFocus(S::ForceId(3));
    EXPECT_TRUE(Enabled(d, S::IDC_UPDATE));
    EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "Cancel");
    d.UserType(S::ForceId(2), "100");
    d.UserFocus(S::ForceId(1));
    EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "Close");

    d.UserType(S::ForceId(2), "120");
    // Renaming to Stiff clashes with the other profile, and Update is refused.
    d.UserType(S::IDC_NAME, "Stiff");
    d.UserClick(S::IDC_UPDATE);
    EXPECT_EQ(LastBox(), "Error: \n Same name already exists.");
    d.UserType(S::IDC_NAME, "Softer");
    // Update stores the rename and force index 1, which is row 2; afterwards nothing is selected
    // and the chart is hidden.
    d.UserClick(S::IDC_UPDATE);
    EXPECT_EQ(model.NonlinearSpringName(0), "Softer");
    EXPECT_EQ(model.NonlinearSpringAt(0)->forces[1], 120.0);
    EXPECT_EQ(d.SelectedIndex(), -1);
    EXPECT_FALSE(Visible(d, S::IDC_CHART));
}

TEST_F(SpringTest, OkAsksAndARefusedStoreKeepsTheDialogOpen) {
    S d(&doc, &view);
    Open(d);
    TypePoints(d, {{0, 0}, {0, 5}});
    // Answering OK to the exit question tries to store, the repeated deformation refuses it, and
    // the dialog stays open.
    driver.ExpectMessageBox(ui::IDOK, "Data have been changed. Save data before exit?");
    d.UserClick(ui::IDOK);
    EXPECT_EQ(LastBox(), "Error: \n Repeated defomrations are not allowed.");
    EXPECT_FALSE(d.IsEnded());
    // Cancel to the same question ends the dialog without storing and drops the working profile.
    driver.ExpectMessageBox(ui::IDCANCEL, "Data have been changed. Save data before exit?");
    d.UserClick(ui::IDOK);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(model.NonlinearSpringCount(), 2);
    EXPECT_EQ(d.WorkingProfile(), nullptr);
}

TEST_F(SpringTest, DeleteAsksAndRemovesTheSelectedProfile) {
    S d(&doc, &view);
    Open(d);
    // Index 1 is Stiff; No keeps both profiles and leaves the document unmodified, Yes leaves only
    // Soft in both the model and the list.
    d.UserSelect(S::IDC_PROFILE_LIST, 1);
    driver.ExpectMessageBox(ui::IDNO, "Delete Nonlinear Spring?");
    d.UserClick(S::IDC_DELETE);
    EXPECT_EQ(model.NonlinearSpringCount(), 2);
    EXPECT_FALSE(doc.modifiedFlag);
    driver.ExpectMessageBox(ui::IDYES, "Delete Nonlinear Spring?");
    d.UserClick(S::IDC_DELETE);
    EXPECT_EQ(model.NonlinearSpringNames(), (std::vector<std::string>{"Soft"}));
    EXPECT_EQ(ListItems(d, S::IDC_PROFILE_LIST), (std::vector<std::string>{"Soft"}));
    EXPECT_TRUE(doc.modifiedFlag);
}

}  // namespace
