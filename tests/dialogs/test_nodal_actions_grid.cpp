// The nodal actions grid driven as the user drives it: targets checked as
// nodes, elements and sets, the check boxes and the dof-4 rule, picks from
// the view, and the model's table after Apply, OK and Cancel.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ActionGridSupport.h"
#include "dialogs/DlgNodalActions.h"
#include "dialogs/DlgNodeData.h"

namespace {

using G = GridPage;
using D = DlgNodalActions;

class NodalActionsGridTest : public dialogtest::ActionGridFixture {
protected:
    // Appends a row to the model's table of the kind.
    void ModelRow(int kind, const std::string& target, std::array<double, 6> values, std::array<int, 6> flags) {
        // ModelCode turns the fixture's integer kind into a NodalKind. As the tests here use it, 1
        // is constraints, 2 is loads and 5 is distributed stiffnesses.
        NodalActionTable& t = *model.GetNodalActionTable(*ModelCode<NodalKind>(kind));
        t.AddNodalActionRow(target, values, flags);
        t.CountRows();
        t.RebuildIndex();
        // Resets the document's change mark, so a later ModelChanged() reports only what the
        // dialog did and not this setup row.
        doc.MarkModelUnchanged();
    }
    bool Enabled(D& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // Lists the targets in the model's table order, so the tests can check the order that Apply or
    // Sort leaves behind.
    std::vector<std::string> Targets(int kind) {
        std::vector<std::string> t;
        const NodalActionTable& table = *model.GetNodalActionTable(*ModelCode<NodalKind>(kind));
        for (int i = 0; i < table.GetCount(); ++i) t.push_back(table.GetTarget(i));
        return t;
    }
};

// Value cells sit in column dof+1 because column 1 of each slot holds the target. Check box dof N
// matches value index N-1 in the model's table.
TEST_F(NodalActionsGridTest, FreshRowOfSpecifiedDisplacementsIsCheckedAsTheUserMovesOn) {
    D d(&doc, &view, NodalKind::Constraint);
    Open(d);
    EXPECT_EQ(d.GetWindowText(), "Specified Nodal Displacements");
    EXPECT_EQ(d.GetDlgItemText(D::IDC_TARGET_HEADING), "Node");
    EXPECT_EQ(d.GetDlgItemText(D::ValueHeadingId(1)), "Displac.");
    EXPECT_EQ(d.GetDlgItemText(D::ValueHeadingId(6)), "Rotation");
    // With no rows, the first slot is hidden and Delete Row is disabled.
    EXPECT_FALSE(d.GetDlgItem(G::CellId(1, 1))->IsShown());
    EXPECT_FALSE(Enabled(d, D::IDC_DELETE_ROW));

    // A fresh row targets "0" and has every value at "0". Only dof 4 is checked, and only its
    // value cell is enabled.
    d.UserClick(D::IDC_ADD_ROW);
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 1)), "0");
    for (int dof = 1; dof <= 6; ++dof) {
        EXPECT_EQ(d.IsDlgButtonChecked(D::CheckId(1, dof)), dof == 4 ? 1 : 0) << dof;
        EXPECT_EQ(Enabled(d, G::CellId(1, dof + 1)), dof == 4) << dof;
        EXPECT_EQ(d.GetDlgItemText(G::CellId(1, dof + 1)), "0") << dof;
    }
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 1)));
    // Moving within the row lets the fresh row pass; Tab does not.
    d.UserFocus(G::CellId(1, 5));
    EXPECT_TRUE(Boxes().empty());
    d.UserFocus(G::CellId(1, 1));
    // Tab checks the row. "0" is read as a node number that does not exist, while "EDGX" and the
    // empty text are read as set names. Note that the two messages are spaced differently.
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "  Node  Number 0 is not defined\n Check row 1");
    d.UserType(G::CellId(1, 1), "EDGX");
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "  Node  Set EDGX is not defined \n Check row 1");
    d.UserType(G::CellId(1, 1), "");
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "  Node  Set  is not defined \n Check row 1");
    d.UserType(G::CellId(1, 1), "3");
    d.UserKey(ui::key::Tab);
    // Node 3 passes, so no fourth box appears, and the view highlights it under kind 1.
    EXPECT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(view.highlight, std::make_pair(1, std::string("3")));

    d.UserClick(D::IDC_ADD_ROW);
    d.UserType(G::CellId(2, 1), "3");
    d.UserKey(ui::key::Tab);
    // The duplicate message names the new row first and the earlier row second.
    EXPECT_EQ(LastBox(), "  Node  in  Specified Displacements  3 are already defined \n Check rows 2 and 1");
    // A duplicate blocks even its own deletion; an undefined target does not.
    d.UserClick(D::IDC_DELETE_ROW);
    // Delete Row with the duplicate still in row 2 adds the fifth box and keeps both rows. Once
    // the row's target is "EDGX", the delete goes through without a box.
    EXPECT_EQ(Boxes().size(), 5u);
    EXPECT_EQ(d.GetDlgItemText(G::kCountLabelId), "2");
    d.UserType(G::CellId(2, 1), "EDGX");
    d.UserClick(D::IDC_DELETE_ROW);
    EXPECT_EQ(Boxes().size(), 5u);
    EXPECT_EQ(d.GetDlgItemText(G::kCountLabelId), "1");

    d.UserClick(G::kApplyId);
    ASSERT_EQ(Targets(1), std::vector<std::string>{"3"});
    // Only the surviving row "3" reaches the model. Flag index 3 is dof 4, the only dof checked by
    // default.
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Constraint)->GetFlag(0, 3), 1);
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Constraint)->GetFlag(0, 0), 0);
    EXPECT_TRUE(doc.ModelChanged());
}

// Each case opens a fresh dialog on one new row. The logs are cleared first, so LastBox gives only
// this case's box, or an empty text when none was shown.
TEST_F(NodalActionsGridTest, TargetsOfEachKindAreLookedUpInTheirOwnTables) {
    struct Case {
        const char* name;
        NodalKind kind;
        const char* target;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"node", NodalKind::Load, "12", ""},
        {"missing node", NodalKind::Stiffness, "17", "  Node  Number 17 is not defined\n Check row 1"},
        {"node set", NodalKind::Load, "EDGE", ""},
        {"element set is no node set", NodalKind::Load, "MID", "  Node  Set MID is not defined \n Check row 1"},
        {"missing element", NodalKind::DistributedLoad, "12", "  Element  Number 12 is not defined\n Check row 1"},
        {"element", NodalKind::DistributedStiffness, "9", ""},
        {"element set", NodalKind::DistributedLoad, "MID", ""},
        {"node set is no element set", NodalKind::DistributedStiffness, "EDGE",
         "  Element  Set EDGE is not defined \n Check row 1"},
        {"leading number", NodalKind::DistributedLoad, "9,3", ""},
        {"case-sensitive set", NodalKind::Load, "edge", "  Node  Set edge is not defined \n Check row 1"},
    };
    // Loads and stiffnesses look targets up among nodes and node sets. The distributed kinds look
    // them up among elements and element sets. Set names are matched case-sensitively, and "9,3"
    // passes on its leading number.
    for (const Case& c : cases) {
        driver.ClearLogs();
        D d(&doc, &view, c.kind);
        Open(d);
        d.UserClick(D::IDC_ADD_ROW);
        d.UserType(G::CellId(1, 1), c.target);
        d.UserKey(ui::key::Tab);
        EXPECT_EQ(LastBox(), c.message) << c.name;
    }
}

TEST_F(NodalActionsGridTest, CheckBoxesEnableTheirValuesAndUncheckedValuesStoreZero) {
    // The value is 30 on dof 3, but its box is unchecked, so the grid shows "0" and keeps the cell
    // disabled.
    ModelRow(2, "5", {10, 20, 30, 0, 0, 0}, {1, 1, 0, 0, 0, 0});
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    EXPECT_EQ(d.GetWindowText(), "Nodal Loads");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 3)), "20");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 4)), "0");  // unchecked: shown as 0
    EXPECT_FALSE(Enabled(d, G::CellId(1, 4)));

    // Unchecking dof 2 disables its cell and zeroes both the shown text and the working copy's
    // value and flag.
    d.UserClick(D::CheckId(1, 2));
    EXPECT_FALSE(Enabled(d, G::CellId(1, 3)));
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 3)), "0");
    EXPECT_EQ(d.WorkingCopy()->GetValue(0, 1), 0.0);
    EXPECT_EQ(d.WorkingCopy()->GetFlag(0, 1), 0);

    // Checking dof 3 enables its cell and moves focus into it, so the next typing lands there.
    d.UserClick(D::CheckId(1, 3));
    EXPECT_TRUE(Enabled(d, G::CellId(1, 4)));
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 4)));
    d.UserType(G::CellId(1, 4), "-7.5");
    d.UserClick(G::kApplyId);
    const NodalActionTable& t = *model.GetNodalActionTable(NodalKind::Load);
    // After Apply, dof 1 keeps 10, dof 2 stays at the zero it got when unchecked, and dof 3 stores
    // -7.5 with its flag set.
    EXPECT_EQ(t.GetValue(0, 0), 10.0);
    EXPECT_EQ(t.GetValue(0, 1), 0.0);
    EXPECT_EQ(t.GetValue(0, 2), -7.5);
    EXPECT_EQ(t.GetFlag(0, 2), 1);
    EXPECT_TRUE(Boxes().empty());
}

// The row check runs before the box click takes effect. With "99" refused, the click is dropped:
// dof 2 stays checked, so its cell stays enabled, and the working copy keeps "5".
TEST_F(NodalActionsGridTest, ABoxClickOnAFailingPageKeepsWhatWasTyped) {
    ModelRow(2, "5", {10, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    d.UserType(G::CellId(1, 1), "99");
    d.UserClick(D::CheckId(1, 2));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"  Node  Number 99 is not defined\n Check row 1"});
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 1)), "99");
    EXPECT_TRUE(Enabled(d, G::CellId(1, 3)));
    EXPECT_EQ(d.WorkingCopy()->GetTarget(0), "5");
}

TEST_F(NodalActionsGridTest, EightNodeElementsDisableDofFourInEveryRow) {
    // The mesh is rebuilt with 8 as its second argument. Row 1 has dof 4 flagged, yet its box and
    // value are still disabled like those of row 2, while dof 5 stays usable.
    dialogtest::BuildSquareMesh(model, 8);
    ModelRow(1, "1", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
    ModelRow(1, "2", {0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0});
    D d(&doc, &view, NodalKind::Constraint);
    Open(d);
    for (int slot = 1; slot <= 2; ++slot) {
        EXPECT_FALSE(Enabled(d, D::CheckId(slot, 4))) << slot;
        EXPECT_FALSE(Enabled(d, G::CellId(slot, 5))) << slot;
        EXPECT_TRUE(Enabled(d, D::CheckId(slot, 5))) << slot;
    }
    // Tab passes over the disabled value.
    d.UserFocus(G::CellId(1, 4));
    // Tab from the dof 3 cell passes over the disabled dof 4 cell to dof 5, in slot column 6.
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 6)));
}

TEST_F(NodalActionsGridTest, PicksGoIntoTheCurrentRowAndTypedValuesSurvive) {
    ModelRow(2, "5", {10, 20, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0});
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 1)));
    // A pick goes into the focused target cell, updates the working copy at once and moves focus
    // on to the first value cell.
    d.InsertPickedName("7");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 1)), "7");
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 2)));
    EXPECT_EQ(d.WorkingCopy()->GetTarget(0), "7");
    EXPECT_EQ(view.highlight, std::make_pair(1, std::string("7")));

    d.UserType(G::CellId(1, 3), "9.5");
    // With focus on a value cell, the pick still replaces the row's target and sends focus back to
    // the target cell. The 9.5 typed before it is kept in the grid and in the working copy.
    d.InsertPickedName("8");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 1)), "8");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 3)), "9.5");
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(1, 1)));
    EXPECT_EQ(d.WorkingCopy()->GetTarget(0), "8");
    EXPECT_EQ(d.WorkingCopy()->GetValue(0, 1), 9.5);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NodalActionsGridTest, ApplyKeepsTheOrderAndSortOrdersByNumber) {
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    for (const char* target : {"9", "EDGE", "3"}) {
        d.UserClick(D::IDC_ADD_ROW);
        // m_currentRow is the slot of the row just added, so each target goes into its own new
        // row.
        d.UserType(G::CellId(d.m_currentRow, 1), target);
    }
    d.UserClick(G::kApplyId);
    // Apply stores rows in the order they were entered. Sort puts the set name first and then the
    // numbers in ascending order.
    EXPECT_EQ(Targets(2), (std::vector<std::string>{"9", "EDGE", "3"}));
    d.UserClick(D::IDC_SORT);
    d.UserClick(G::kApplyId);
    EXPECT_EQ(Targets(2), (std::vector<std::string>{"EDGE", "3", "9"}));
    // Add Row copies the last row's boxes and values.
    d.UserClick(D::CheckId(3, 5));
    d.UserType(G::CellId(3, 6), "4");
    d.UserClick(D::IDC_ADD_ROW);
    EXPECT_EQ(d.IsDlgButtonChecked(D::CheckId(4, 5)), 1);
    EXPECT_EQ(d.GetDlgItemText(G::CellId(4, 6)), "4");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(4, 1)), "0");
}

TEST_F(NodalActionsGridTest, OkAndCancelHideTheGridAndReopeningReloadsTheKind) {
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    d.UserClick(D::IDC_ADD_ROW);
    d.UserType(G::CellId(1, 1), "4");
    // Cancel ends and hides the grid, and the document counts the close. The "4" was never
    // applied, so the load table stays empty.
    d.UserClick(ui::IDCANCEL);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_FALSE(d.IsWindowVisible());
    EXPECT_EQ(doc.nodalClosed, 1);
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Load)->GetCount(), 0);

    // Reopen switches the same dialog to another kind. Its title, headings, view state and row
    // count are all reloaded for the distributed stiffnesses.
    d.Reopen(NodalKind::DistributedStiffness);
    d.ShowWindow(true);
    EXPECT_EQ(d.GetWindowText(), "Distributed Stiffnesses");
    EXPECT_EQ(d.GetDlgItemText(D::IDC_TARGET_HEADING), "Element");
    EXPECT_EQ(d.GetDlgItemText(D::ValueHeadingId(2)), "D. Tr. K");
    EXPECT_EQ(d.GetDlgItemText(D::ValueHeadingId(5)), "D. Rot K");
    EXPECT_EQ(view.state, std::make_pair(2, std::string("0")));
    EXPECT_EQ(d.GetDlgItemText(G::kCountLabelId), "0");

    d.UserClick(D::IDC_ADD_ROW);
    d.UserClick(ui::IDOK);  // the fresh row fails the check: the grid stays
    EXPECT_EQ(LastBox(), "  Element  Number 0 is not defined\n Check row 1");
    EXPECT_EQ(doc.nodalClosed, 1);
    d.UserType(G::CellId(1, 1), "MID");
    // With a valid element set the OK goes through: the close count rises and the row is stored
    // under kind 5.
    d.UserClick(ui::IDOK);
    EXPECT_EQ(doc.nodalClosed, 2);
    EXPECT_EQ(Targets(5), std::vector<std::string>{"MID"});
}

TEST_F(NodalActionsGridTest, ChecksFollowANodeTableReplacedWhileTheGridIsOpen) {
    ModelRow(2, "16", {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0});
    D d(&doc, &view, NodalKind::Load);
    Open(d);
    // The "17" is typed before node 17 exists and is not checked yet, because the focus has not
    // left the row.
    d.UserType(G::CellId(1, 1), "17");
    // The node grid adds node 17 and applies: the model's node table is
    // replaced by a larger one while the nodal grid stays open.
    DlgNodeData nodes(&doc, &view);
    Open(nodes);
    nodes.UserClick(DlgNodeData::IDC_ADD_NODE);
    nodes.UserClick(G::kApplyId);
    ASSERT_EQ(model.GetNodeTable()->GetCount(), 17);
    nodes.UserClick(ui::IDOK);
    // Leaving the row with Down checks "17" against the model's new, larger node table, so no box
    // appears.
    d.UserKey(ui::key::Down);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(d.WorkingCopy()->GetTarget(0), "17");
}

}  // namespace
