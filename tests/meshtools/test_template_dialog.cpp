// The foundation template dialog, headless: its defaults for both kinds, the
// typical size that follows the divisions, the element and integration
// radios, the checks of OK, the shear-force notice, what OK stores and the
// sketch that suits the desktop.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "meshtools/ui/DlgTemplateOctagon.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"

namespace {

using D = DlgTemplateOctagon;

// Returns 0 when no control has the focus, so a case that expects no particular field can be told
// apart from one that expects a control id.
int FocusId(const ui::Dialog& d) { return d.GetFocus() ? d.GetFocus()->GetDlgCtrlID() : 0; }

// Each test starts from a reset model, so what a dialog stores on OK is the only template data the
// model holds.
class TemplateDialogTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        model.Reset();
    }
    // The driver registers the script before DoModal, and runs it when the dialog with kTemplateId
    // opens. The script must end the dialog with OK or Cancel, and DoModal's result is returned
    // for the tests to check.
    int Run(TemplateKind kind, std::function<void(ui::Dialog&)> script) {
        D dialog(&model, kind);
        driver.ExpectModal(std::move(script), D::kTemplateId);
        return dialog.DoModal();
    }
    // Gives an empty string when no message box was shown, so a passing case can compare its empty
    // expected message directly.
    std::string LastBox() const {
        return driver.MessageBoxes().empty() ? std::string() : driver.MessageBoxes().back().text;
    }
    ModelData model;
};

// Each kind must set its own title, labels, plan dimensions, size and divisions, while the section
// dimensions, loads, element and rule radios are shared. Every case is cancelled, so the dialog
// stores nothing.
TEST_F(TemplateDialogTest, OpensWithTheDefaultsOfEachKind) {
    struct Case {
        TemplateKind kind;
        const char* title;
        const char* labels[4];
        const char* dims[3];
        const char* size;
        const char* divisions;
    } cases[] = {
        {TemplateKind::Octagon,
         "Template of Octagon Wind Turbine Foundation",
         {"L1", "L2", "D", "Division of L1"},
         {"21.0", "17.0", "14.0"},
         "1.75",
         "12"},
        {TemplateKind::Circular,
         "Template of Circular Wind Turbine Foundation",
         {"R1", "R2", "R3", "Division of 2*Pi*R3"},
         {"3.5", "5.0", "14.0"},
         "1.10",
         "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CodeNumber(c.kind));
        Run(c.kind, [&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), c.title);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM1_LABEL), c.labels[0]);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM2_LABEL), c.labels[1]);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM3_LABEL), c.labels[2]);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIVISIONS_LABEL), c.labels[3]);
            // The three dimension edits have ids two apart, so k = 0, 1, 2 reaches IDC_DIM1,
            // IDC_DIM2 and IDC_DIM3.
            for (int k = 0; k < 3; ++k) EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM1 + 2 * k), c.dims[k]);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_ANGLE), "0");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_D1), "1.5");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_D2), "5.0");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_D3), "3.5");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_P), "600.0");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_V), "0.0");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_M), "50000.0");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), c.size);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIVISIONS), c.divisions);
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_QUADRATIC8), 1);
            EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE2), 1);
            EXPECT_FALSE(d.GetDlgItem(D::IDC_RULE1)->IsWindowEnabled());
            EXPECT_FALSE(d.Get<ui::Picture>(D::IDC_SKETCH)->GetImage().Empty());
            d.UserClick(ui::IDCANCEL);
        });
    }
    // Cancelling both dialogs must leave the model without a template.
    EXPECT_EQ(model.GetTemplateKind(), TemplateKind::NoTemplate);
}

// For the octagon the size is L1 / divisions, rounded to two places. 21 / 24 = 0.875 shows "0.88",
// 42 / 24 gives "1.75" and 42 / 12 gives "3.50". The size is recomputed when focus leaves the
// divisions or L1 field.
TEST_F(TemplateDialogTest, TypicalSizeFollowsOnLeavingAFieldAndOnEnter) {
    Run(TemplateKind::Octagon, [](ui::Dialog& d) {
        d.UserType(D::IDC_DIVISIONS, "24");
        d.UserFocus(D::IDC_ANGLE);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "0.88");
        d.UserType(D::IDC_DIM1, "42.0");
        d.UserFocus(D::IDC_DIM2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "1.75");
        d.UserType(D::IDC_DIVISIONS, "12");
        // Enter recomputes the size as leaving a field does, but must not close the dialog.
        d.UserKey(ui::key::Enter);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "3.50");
        EXPECT_FALSE(static_cast<D&>(d).IsEnded());
        d.UserClick(ui::IDCANCEL);
    });
    Run(TemplateKind::Circular, [](ui::Dialog& d) {
        // pi R3 / divisions, although the label reads 2*Pi*R3.
        d.UserType(D::IDC_DIM3, "28.0");
        d.UserFocus(D::IDC_D1);
        // pi * 28 / 40 = 2.199 shows "2.20", as the default pi * 14 / 40 = 1.0996 shows "1.10".
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "2.20");
        // L1's field is R1 here: leaving it changes nothing.
        d.UserType(D::IDC_DIM1, "1.0");
        d.UserType(D::IDC_SIZE, "0.7");
        d.UserFocus(D::IDC_DIM1);
        d.UserFocus(D::IDC_DIM2);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "0.7");
        d.UserClick(ui::IDCANCEL);
    });
}

// Quad9 forces the third rule and disables the first two. Linear4 falls back to the second rule
// and disables the third, leaving the first rule free to choose.
TEST_F(TemplateDialogTest, ElementTypeChoosesAndLimitsTheIntegrationRule) {
    Run(TemplateKind::Octagon, [](ui::Dialog& d) {
        d.UserClick(D::IDC_QUADRATIC9);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE3), 1);
        EXPECT_FALSE(d.GetDlgItem(D::IDC_RULE1)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(D::IDC_RULE2)->IsWindowEnabled());
        d.UserClick(D::IDC_LINEAR4);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE2), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE3), 0);
        EXPECT_FALSE(d.GetDlgItem(D::IDC_RULE3)->IsWindowEnabled());
        // The click must take effect, since the first rule is enabled for four-node elements
        // although it is disabled for the default Quad8.
        EXPECT_TRUE(d.UserClick(D::IDC_RULE1));
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE1), 1);
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_RULE2), 0);
        d.UserClick(ui::IDOK);
    });
    // OK with Linear4 and the first rule must store four nodes per element and integration order
    // 1.
    const ElementTable* elements = model.GetElementTable();
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(elements->GetNodesPerElement(), 4);
    EXPECT_EQ(elements->GetIntegrationOrder2(), 1);
}

TEST_F(TemplateDialogTest, ChecksOfOkReportTheLastFailureAndFocusItsField) {
    struct Case {
        const char* name;
        TemplateKind kind;
        std::vector<std::pair<int, std::string>> typed;
        // An empty message means OK must succeed. A focus of 0 skips the focus check, since the
        // comparison cases do not name a field.
        const char* message;  // "" passes
        int focus;            // 0: no focus check
    } cases[] = {
        {"R1 = R2",
         TemplateKind::Circular,
         {{D::IDC_DIM1, "5.0"}},
         "Dimension R1 can not be larger than dimension R2",
         0},
        {"R2 = R3",
         TemplateKind::Circular,
         {{D::IDC_DIM2, "14.0"}},
         "Dimension R2 can not be larger than dimension R3",
         0},
        {"D = L1",
         TemplateKind::Octagon,
         {{D::IDC_DIM3, "21.0"}},
         "Dimension D can not be larger than dimension L1",
         0},
        {"D1 = 0", TemplateKind::Octagon, {{D::IDC_D1, "0"}}, "Invalid dimension input", D::IDC_D1},
        {"D2 = D3 = 0", TemplateKind::Octagon, {{D::IDC_D2, "0"}, {D::IDC_D3, "0"}}, "", 0},
        {"L2 not a number", TemplateKind::Octagon, {{D::IDC_DIM2, "1e3"}}, "Invalid dimension input", D::IDC_DIM2},
        {"D3 not a number", TemplateKind::Circular, {{D::IDC_D3, "abc"}}, "Invalid dimension input", D::IDC_D3},
        {"size 0", TemplateKind::Octagon, {{D::IDC_SIZE, "0"}}, "Invalid dimension input", D::IDC_SIZE},
        {"size not a number", TemplateKind::Circular, {{D::IDC_SIZE, "x"}}, "Invalid dimension input", D::IDC_SIZE},
        {"bad D and divisions",
         TemplateKind::Octagon,
         {{D::IDC_DIM3, "-1"}, {D::IDC_DIVISIONS, "0"}},
         "Invalid division input",
         D::IDC_DIVISIONS},
        {"divisions not a number",
         TemplateKind::Circular,
         {{D::IDC_DIVISIONS, "4.5"}},
         "Invalid division input",
         D::IDC_DIVISIONS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the logs makes each case count only its own message boxes.
        driver.ClearLogs();
        const int result = Run(c.kind, [&](ui::Dialog& d) {
            for (const auto& [id, text] : c.typed) d.UserType(id, text);
            d.UserClick(ui::IDOK);
            // After a failed check the dialog stays open, so the script must cancel it, and
            // DoModal then returns IDCANCEL.
            if (*c.message) {
                EXPECT_FALSE(static_cast<D&>(d).IsEnded());
                if (c.focus) {
                    EXPECT_EQ(FocusId(d), c.focus);
                }
                d.UserClick(ui::IDCANCEL);
            }
        });
        EXPECT_EQ(result, *c.message ? ui::IDCANCEL : ui::IDOK);
        EXPECT_EQ(LastBox(), c.message);
        // A failing case shows exactly one box, and a passing one shows none.
        EXPECT_EQ(driver.MessageBoxes().size(), *c.message ? 1u : 0u);
    }
}

// A nonzero V brings an information notice, yet OK still closes the dialog and stores V as the
// second load.
TEST_F(TemplateDialogTest, ShearForceBringsTheNoticeAndGoesOn) {
    EXPECT_EQ(Run(TemplateKind::Circular,
                  [](ui::Dialog& d) {
                      d.UserType(D::IDC_V, "100");
                      d.UserClick(ui::IDOK);
                  }),
              ui::IDOK);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, D::kShearNotice);
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Information);
    EXPECT_EQ(model.GetTemplateParameters().loads[1], 100.0);
}

// Fields left untouched keep their defaults in what OK stores, such as D2 = 5.0, D3 = 3.5 and V =
// 0.
TEST_F(TemplateDialogTest, OkStoresTheValuesTheFieldsShow) {
    Run(TemplateKind::Circular, [](ui::Dialog& d) {
        d.UserType(D::IDC_DIM1, "4.0");
        d.UserType(D::IDC_DIM2, "6.5");
        d.UserType(D::IDC_DIM3, "15.0");
        d.UserType(D::IDC_ANGLE, "30");
        d.UserType(D::IDC_D1, "1.25");
        d.UserType(D::IDC_P, "700");
        d.UserType(D::IDC_M, "-2e4");
        d.UserType(D::IDC_DIVISIONS, "50");
        // Quad9 selects the third rule, stored as integrationRule 2, while the element table gets
        // order 3 and nine nodes.
        d.UserClick(D::IDC_QUADRATIC9);
        d.UserClick(ui::IDOK);
    });
    // The size shown after leaving the divisions: pi * 15 / 50 = 0.94.
    EXPECT_EQ(model.GetTemplateParameters(), (TemplateParameters{.kind = TemplateKind::Circular,
                                                                 .elementOption = TemplateElement::Quad9,
                                                                 .integrationRule = 2,
                                                                 .planDims = {4.0, 6.5, 15.0},
                                                                 .angle = 30.0,
                                                                 .sectionDims = {1.25, 5.0, 3.5},
                                                                 .loads = {700.0, 0.0, -2e4},
                                                                 .elementSize = 0.94}));
    EXPECT_EQ(model.GetElementTable()->GetNodesPerElement(), 9);
    EXPECT_EQ(model.GetElementTable()->GetIntegrationOrder2(), 3);
}

// A load that is not a number is refused before the template checks run. The exchange shows its
// own message, keeps the dialog open with the focus on P, and after the cancel the model has no
// template.
TEST_F(TemplateDialogTest, LoadThatIsNotANumberIsRefusedByTheExchange) {
    Run(TemplateKind::Octagon, [](ui::Dialog& d) {
        d.UserType(D::IDC_P, "much");
        d.UserClick(ui::IDOK);
        EXPECT_FALSE(static_cast<D&>(d).IsEnded());
        EXPECT_EQ(FocusId(d), D::IDC_P);
        d.UserClick(ui::IDCANCEL);
    });
    EXPECT_EQ(LastBox(), "Please enter a number.");
    EXPECT_EQ(model.GetTemplateKind(), TemplateKind::NoTemplate);
}

// The large sketch is chosen only when the desktop exceeds 2560 in width or in height. 2560 x 1440
// keeps the small one, while 2561 x 1440 and 1440 x 2561 both take the large one.
TEST_F(TemplateDialogTest, LargeDesktopShowsTheLargeSketch) {
    const ui::Image small =
        ui::LoadImage(ui::ProgramFolder() + "images/" + D::SketchFileName(TemplateKind::Octagon, false));
    const ui::Image large =
        ui::LoadImage(ui::ProgramFolder() + "images/" + D::SketchFileName(TemplateKind::Octagon, true));
    // Both sketch files are read from the program's images folder. The cases below can only be
    // told apart by width if the large sketch is wider.
    ASSERT_FALSE(small.Empty());
    ASSERT_GT(large.width, small.width);
    struct Case {
        ui::Rect desktop;
        int width;
    } cases[] = {
        {{0, 0, 2560, 1440}, small.width}, {{0, 0, 2561, 1440}, large.width}, {{0, 0, 1440, 2561}, large.width}};
    for (const Case& c : cases) {
        // The desktop is set before the dialog opens, because the sketch is chosen when the dialog
        // starts.
        driver.SetDesktop(c.desktop);
        Run(TemplateKind::Octagon, [&](ui::Dialog& d) {
            EXPECT_EQ(d.Get<ui::Picture>(D::IDC_SKETCH)->GetImage().width, c.width);
            d.UserClick(ui::IDCANCEL);
        });
    }
}

}  // namespace
