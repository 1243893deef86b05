// The refine dialog driven as a user would: its two modes, the refusals of
// bad input and the hand-over of good input to the view.

#include <string>
#include <vector>

#include "GridMeshSupport.h"
#include "uibase/Hosts.h"
#include "meshtools/ui/DlgRefine.h"
#include "platform/ui/HeadlessTest.h"

namespace {

// One call the dialog made to the view: the two division counts and the size, as they were passed.
struct RefineCall {
    int a, b;
    double size;
};

// Stands in for the view by recording each RefineMesh call instead of refining, so a test can
// check what the dialog handed over and that nothing was handed over after a refusal. Its model
// must be set before a dialog is created over it.
class FakeView : public ViewHost {
public:
    ModelData* GetModelData() const override { return model; }
    void RefineMesh(int a, int b, double size) override { calls.push_back({a, b, size}); }

    ModelData* model = nullptr;
    std::vector<RefineCall> calls;
};

class DlgRefineTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        // A 2 x 2 grid of 8-node elements gives the dialog a mesh to work on, and the view is
        // pointed at it.
        gridmesh::BuildGrid(model, {.nx = 2, .ny = 2, .nodesPerElement = 8});
        view.model = &model;
    }

    // Texts of the message boxes the driver has logged, in order. Tests compare the whole list, so
    // a second box would show up as a second entry.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }

    ModelData model;
    FakeView view;
};

// Tells the template layout from the free layout by which controls are visible.
bool Shown(const ui::Dialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }

}  // namespace

TEST_F(DlgRefineTest, TemplateModelAsksForTheTypicalSizeOnly) {
    DlgRefine d(view, nullptr, TemplateKind::Octagon, 1.25);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.GetWindowText(), "Refine Mesh");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_FIRST_LABEL), "Typical FE size");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_FIRST), "1.250");
    EXPECT_TRUE(Shown(d, DlgRefine::IDC_FIRST));
    EXPECT_FALSE(Shown(d, DlgRefine::IDC_CAPTION));
    EXPECT_FALSE(Shown(d, DlgRefine::IDC_SECOND));
    EXPECT_FALSE(Shown(d, DlgRefine::IDC_SECOND_LABEL));

    // A negative size is refused: one "Invalid input" box, focus back on the field with its text
    // selected, and no call to the view.
    d.UserType(DlgRefine::IDC_FIRST, "-1");
    d.UserClick(ui::IDOK);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid input"});
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(DlgRefine::IDC_FIRST));
    EXPECT_EQ(d.Get<ui::Edit>(DlgRefine::IDC_FIRST)->SelectedText(), "-1");
    EXPECT_TRUE(view.calls.empty());

    // Zero is accepted and reaches the view as 0.0. The message count staying at 1 shows that no
    // second box was opened.
    d.UserType(DlgRefine::IDC_FIRST, "0");
    d.UserClick(ui::IDOK);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].size, 0.0);
    EXPECT_EQ(Messages().size(), 1u);
    d.DestroyWindow();
}

TEST_F(DlgRefineTest, FreeModelTakesTwoDivisionsAndStaysOpen) {
    DlgRefine d(view, nullptr, TemplateKind::NoTemplate, 1.0);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_CAPTION), "Number of divisions");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_FIRST_LABEL), "Y-direction");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_SECOND_LABEL), "Z-direction");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_FIRST), "2");
    EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_SECOND), "2");
    EXPECT_TRUE(Shown(d, DlgRefine::IDC_SECOND));

    // "2.7" reaches the view as 2, so the fractional part is dropped rather than refused.
    d.UserType(DlgRefine::IDC_FIRST, "2.7");
    d.UserType(DlgRefine::IDC_SECOND, "3");
    d.UserClick(ui::IDOK);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0].a, 2);
    EXPECT_EQ(view.calls[0].b, 3);
    // OK refines without ending the dialog, so a second OK makes a second call with the same
    // divisions.
    EXPECT_FALSE(d.IsEnded());
    d.UserClick(ui::IDOK);  // again: refines the current mesh once more
    EXPECT_EQ(view.calls.size(), 2u);
    EXPECT_TRUE(Messages().empty());

    // Cancel only hides the dialog, so the window still exists and DestroyWindow is still needed.
    d.UserClick(ui::IDCANCEL);
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_TRUE(d.IsWindow());
    d.DestroyWindow();
}

TEST_F(DlgRefineTest, BadDivisionsAreRefusedOnTheirField) {
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        int focus;
        const char* shownFirst;
        const char* shownSecond;
    };
    // Each case gives the typed texts, the field expected to take focus and the texts the fields
    // show after the refusal. Letters and an empty field read back as "0", and "3-" reads back as
    // "3". A zero in the second field moves focus to that field. The last case is refused although
    // both numbers are positive.
    const Case cases[] = {
        {"letters", "abc", "2", DlgRefine::IDC_FIRST, "0", "2"},
        {"zero", "2", "0", DlgRefine::IDC_SECOND, "2", "0"},
        {"negative", "-3", "2", DlgRefine::IDC_FIRST, "-3", "2"},
        {"empty", "", "2", DlgRefine::IDC_FIRST, "0", "2"},
        {"sign after digits", "4", "3-", DlgRefine::IDC_SECOND, "4", "3"},
        {"too many nodes", "100000", "100000", DlgRefine::IDC_FIRST, "100000", "100000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logs and calls are cleared for each case, so MessageBoxes()[0] and the empty call list
        // refer to this case only.
        driver.ClearLogs();
        view.calls.clear();
        DlgRefine d(view, nullptr, TemplateKind::NoTemplate, 1.0);
        ASSERT_TRUE(d.Create());
        d.UserType(DlgRefine::IDC_FIRST, c.first);
        d.UserType(DlgRefine::IDC_SECOND, c.second);
        d.UserClick(ui::IDOK);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Invalid input"});
        EXPECT_EQ(driver.MessageBoxes()[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(d.GetFocus(), d.GetDlgItem(c.focus));
        EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_FIRST), c.shownFirst);
        EXPECT_EQ(d.GetDlgItemText(DlgRefine::IDC_SECOND), c.shownSecond);
        EXPECT_TRUE(view.calls.empty());
        d.DestroyWindow();
    }
}
