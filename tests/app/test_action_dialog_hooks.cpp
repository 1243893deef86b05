// The action grids as the program's document opens them through its hooks:
// the nodal grid made once and reloaded per kind, picks routed into it and
// its closing steps; the edge grid's side picks; the modal concentrated grid.
#include <gtest/gtest.h>

#include <algorithm>

#include "../dialogs/ActionGridSupport.h"
#include "KorbelTestSupport.h"
#include "app/ActionDialogHooks.h"
#include "app/KorbelDoc.h"
#include "dialogs/DlgConcentratedActions.h"
#include "dialogs/DlgEdgeActions.h"
#include "dialogs/DlgNodalActions.h"
#include "platform/ui/HeadlessTest.h"

namespace {

using G = GridPage;

// The fixture empties the document's factories and then installs the program's action grid hooks,
// so the openers here build the real grid dialogs. The recording view keeps every call the
// document makes to the picture.
class ActionDialogHooksTest : public ui::HeadlessTest {
protected:
    // The square mesh is built into the model of the new document, so it must come after
    // OnNewDocument.
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        doc.Factories() = DocDialogFactories{};
        InstallActionDialogHooks(doc.Factories());
        ASSERT_TRUE(doc.OnNewDocument());
        dialogtest::BuildSquareMesh(*doc.GetModelData());
    }
    // True when the view received exactly this line at any point, in the form the recording view
    // writes, such as "PickTarget 1".
    bool Logged(const std::string& call) const {
        return std::find(view.calls.begin(), view.calls.end(), call) != view.calls.end();
    }
    CKorbelDoc doc;
    korbeltest::RecordingView view;
};

// The nodal grid lives in the document's nodal actions slot. A second opener with another kind
// finds the same pointer there, shown again and retitled. Loads set pick target code 1 and
// distributed loads code 2, as the two Logged checks show.
TEST_F(ActionDialogHooksTest, NodalGridIsMadeOnceReloadedPerKindAndTakesPicks) {
    doc.ShowNodalActionsDialog(view, NodalKind::Load);
    auto* grid = dynamic_cast<DlgNodalActions*>(doc.SlotDialog(CKorbelDoc::NodalActionsSlot));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsWindowVisible());
    EXPECT_EQ(grid->GetWindowText(), "Nodal Loads");
    EXPECT_EQ(doc.PickMode(), DocPickMode::NodalActions);
    EXPECT_TRUE(Logged("PickTarget 1"));

    // A new row is added before the pick, so dispatching "7" fills cell (1, 1) of that row. With
    // no row, the pick would have no cell to land in.
    grid->UserClick(DlgNodalActions::IDC_ADD_ROW);
    doc.DispatchPick("7");
    EXPECT_EQ(grid->GetDlgItemText(G::CellId(1, 1)), "7");
    // Cancel hides the grid rather than destroying it, since the second opener gets the same
    // pointer back. It also sets the pick mode to NoDialog and sends the view its nodal closing
    // call.
    grid->UserClick(ui::IDCANCEL);
    EXPECT_FALSE(grid->IsWindowVisible());
    EXPECT_EQ(doc.PickMode(), DocPickMode::NoDialog);
    EXPECT_TRUE(Logged("NodalClosed"));

    doc.ShowNodalActionsDialog(view, NodalKind::DistributedLoad);
    EXPECT_EQ(doc.SlotDialog(CKorbelDoc::NodalActionsSlot), grid);
    EXPECT_TRUE(grid->IsWindowVisible());
    EXPECT_EQ(grid->GetWindowText(), "Distributed Loads");
    EXPECT_EQ(grid->GetDlgItemText(G::kCountLabelId), "0");  // the unapplied row is gone
    EXPECT_TRUE(Logged("PickTarget 2"));
    grid->UserClick(DlgNodalActions::IDC_ADD_ROW);
    doc.DispatchPick("MID");
    // OK applies the row to the model's distributed load table, so the picked "MID" becomes its
    // first target, and the document is marked modified.
    grid->UserClick(ui::IDOK);
    EXPECT_EQ(doc.GetModelData()->GetNodalActionTable(NodalKind::DistributedLoad)->GetTarget(0), "MID");
    EXPECT_TRUE(doc.IsModified());
}

// An edge pick arrives as one number holding element and side. Both examples in these tests fit 4
// × element + side: "27" lands as element 6, side 3 (4 × 6 + 3 = 27), and "29" in the document
// tests is element 7, side 1.
TEST_F(ActionDialogHooksTest, EdgeGridTakesSidePicks) {
    doc.ShowEdgeActionsDialog(view, EdgeKind::Stiffness);
    auto* grid = dynamic_cast<DlgEdgeActions*>(doc.SlotDialog(CKorbelDoc::EdgeActionsSlot));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWindowText(), "Edge Stiffnesses");
    EXPECT_EQ(doc.PickMode(), DocPickMode::EdgeActions);
    EXPECT_TRUE(Logged("PickTarget 3"));
    grid->UserClick(DlgEdgeActions::IDC_ADD_ROW);
    doc.DispatchPick("27");
    EXPECT_EQ(grid->GetDlgItemText(G::CellId(1, DlgEdgeActions::kTarget)), "6");
    EXPECT_EQ(grid->GetDlgItemText(G::CellId(1, DlgEdgeActions::kSide)), "3");
    grid->UserClick(ui::IDCANCEL);
    EXPECT_TRUE(Logged("EdgeClosed"));
    EXPECT_EQ(doc.PickMode(), DocPickMode::NoDialog);
}

// The concentrated grid runs modally. The script passed to ExpectModal runs while
// ShowConcentratedActionsDialog waits: it adds a row, types into columns 2 and 3 and presses OK.
// The table can therefore be checked as soon as the opener returns.
TEST_F(ActionDialogHooksTest, ConcentratedGridRunsModally) {
    driver.ExpectModal(
        [](ui::Dialog& grid) {
            EXPECT_EQ(grid.GetWindowText(), "Concentrated Stiffnesses");
            grid.UserClick(DlgConcentratedActions::IDC_ADD_ROW);
            grid.UserType(G::CellId(1, 2), "2");
            grid.UserType(G::CellId(1, 3), "1");
            grid.UserClick(ui::IDOK);
        },
        DlgConcentratedActions::kTemplateId);
    doc.ShowConcentratedActionsDialog(view, PointKind::Stiffness);
    ASSERT_EQ(doc.GetModelData()->GetConcentratedActionTable(PointKind::Stiffness)->GetCount(), 1);
    // Coordinate index 1 holds what was typed into grid column 2, so "2" reads back as 2.0.
    EXPECT_EQ(doc.GetModelData()->GetConcentratedActionTable(PointKind::Stiffness)->GetCoordinate(0, 1), 2.0);
    EXPECT_TRUE(doc.IsModified());
}

}  // namespace
