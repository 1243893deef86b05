// "Node Path" driven as the user drives it: paths proposed, created from
// two nodes or typed, stored, selected, updated and deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SquareMeshSupport.h"
#include "dialogs/CDlgNodePath.h"

namespace {

using dialogtest::SquareMeshFixture;
using P = CDlgNodePath;

// Fixture over the shared square mesh, in which nodes 1 to 16 are valid; it adds only the four
// steps a user takes to build a path.
class NodePathTest : public SquareMeshFixture {
protected:
    // New, start and end typed, Create.
    void CreatePath(P& d, const std::string& start, const std::string& end) {
        // New comes first so the node fields are reset to 0 and Create is shown; Create then
        // resolves the nodes between the typed start and end.
        d.UserClick(P::IDC_NEW);
        d.UserType(P::IDC_START, start);
        d.UserType(P::IDC_END, end);
        d.UserClick(P::IDC_CREATE);
    }
};

// Before New, Create is hidden and Save is disabled; New fills in the first proposed name, zeros
// in both node fields and the start/end choice, and then enables both buttons.
TEST_F(NodePathTest, NewProposesANameWithZeroNodes) {
    P d(&doc, &view);
    Open(d);
    EXPECT_FALSE(Visible(d, P::IDC_CREATE));
    EXPECT_FALSE(Enabled(d, P::IDC_SAVE));
    d.UserClick(P::IDC_NEW);
    EXPECT_EQ(d.GetDlgItemText(P::IDC_NAME), "Node Path Group 1");
    EXPECT_EQ(d.GetDlgItemText(P::IDC_START), "0");
    EXPECT_EQ(d.GetDlgItemText(P::IDC_END), "0");
    EXPECT_EQ(d.IsDlgButtonChecked(P::IDC_START_END), 1);
    EXPECT_TRUE(Enabled(d, P::IDC_CREATE));
    EXPECT_TRUE(Enabled(d, P::IDC_SAVE));
}

TEST_F(NodePathTest, CreateChecksTheNodesAndListsTheDiagonal) {
    P d(&doc, &view);
    Open(d);
    // Each case pairs an invalid start and end with the exact message box text it must raise.
    struct Case {
        const char* start;
        const char* end;
        const char* message;
    };
    // Zero and a non-number share one message; 17 is past the sixteen nodes, so it gets the
    // validity message instead.
    const Case cases[] = {
        {"0", "16", "Please input non-zero/non-negative node number"},
        {"1", "x", "Please input non-zero/non-negative node number"},
        {"1", "17", "Please input valid node number"},
    };
    // The same dialog is reused for every case, which works because New resets the fields each
    // time; a refused Create must leave the node list empty.
    for (const Case& c : cases) {
        CreatePath(d, c.start, c.end);
        // The streamed start and end name the failing case in the test output.
        EXPECT_EQ(LastBox(), c.message) << c.start << " " << c.end;
        EXPECT_EQ(d.GetDlgItemText(P::IDC_NODE_LIST), "");
    }
    // From corner 1 to corner 16 the list follows the diagonal, which on this mesh steps by 5: 1,
    // 6, 11, 16.
    CreatePath(d, "1", "16");
    EXPECT_EQ(d.GetDlgItemText(P::IDC_NODE_LIST), "1,6,11,16");
    // The working path holds the resolved numbers as integers, not only the text shown in the
    // list.
    EXPECT_EQ(d.WorkingPath()->nodes, (std::vector<int>{1, 6, 11, 16}));
}

// Node numbers need not be contiguous: after renumbering, 17 to 39 are unused, but 40 must be
// accepted because a node carries it.
TEST_F(NodePathTest, NumbersWithGapsAreValidWhenANodeHasThem) {
    model.GetNodeTable()->SetNodeId(15, 40);  // node 16 becomes 40
    model.RebuildNodeIndex();
    P d(&doc, &view);
    Open(d);
    CreatePath(d, "1", "40");
    // No box of any kind may appear; if one does, its text is printed.
    EXPECT_TRUE(Boxes().empty()) << LastBox();
    // The diagonal now ends at the renumbered node, 40, in place of 16.
    EXPECT_EQ(d.GetDlgItemText(P::IDC_NODE_LIST), "1,6,11,40");
}

TEST_F(NodePathTest, SaveChecksNameAndListAndStoresResolvedNodes) {
    P d(&doc, &view);
    Open(d);
    d.UserClick(P::IDC_NEW);
    // Save straight after New, with no node list, is refused and stores nothing.
    d.UserClick(P::IDC_SAVE);
    EXPECT_EQ(LastBox(), "Please create node list before save");
    EXPECT_EQ(model.NodePathCount(), 0);
    // From 1 to 4 the path runs along the first row of the mesh.
    CreatePath(d, "1", "4");
    d.UserClick(P::IDC_SAVE);
    ASSERT_EQ(model.NodePathCount(), 1);
    EXPECT_EQ(model.NodePathAt(0)->nodes, (std::vector<int>{1, 2, 3, 4}));
    // Mode 1 marks a path built from start and end.
    EXPECT_EQ(model.NodePathAt(0)->mode, 1);
    EXPECT_EQ(ListItems(d, P::IDC_PATH_LIST), std::vector<std::string>{"Node Path Group 1"});
    // A successful save hides the node list again and marks the document modified.
    EXPECT_FALSE(Visible(d, P::IDC_NODE_LIST));
    EXPECT_TRUE(doc.modifiedFlag);

    // A typed list of a new path: its nodes come from the text.
    d.UserClick(P::IDC_NEW);
    // Manual switches to a typed list, so the nodes come from the text and the path is stored with
    // mode 2.
    d.UserClick(P::IDC_MANUAL);
    d.UserType(P::IDC_NODE_LIST, "13,14,15");
    // Reusing the first path's name refuses the save with the duplicate message, and the count
    // stays at one.
    d.UserType(P::IDC_NAME, "Node Path Group 1");
    d.UserClick(P::IDC_SAVE);
    EXPECT_EQ(LastBox(), "Error:\n Group of node path already exists.");
    d.UserType(P::IDC_NAME, "Top");
    d.UserClick(P::IDC_SAVE);
    ASSERT_EQ(model.NodePathCount(), 2);
    EXPECT_EQ(model.NodePathAt(1)->mode, 2);
    EXPECT_EQ(model.NodePathAt(1)->nodes, (std::vector<int>{13, 14, 15}));
}

TEST_F(NodePathTest, SelectionRebuildsTheListAndUpdateStoresTheEdit) {
    // The stored text has only the two end nodes, so the test can tell whether selection rebuilds
    // the list from start and end.
    NodePath stored;
    stored.mode = 1;
    stored.name = "Diagonal";
    stored.startNode = 1;
    stored.endNode = 16;
    stored.nodeListText = "1,16";  // written before the mesh had its middle nodes
    model.AddNodePath(stored);
    P d(&doc, &view);
    Open(d);
    // Selection recomputes 1,6,11,16 from start 1 and end 16 and ignores the stored "1,16"; the
    // view receives the same list with mode 1.
    d.UserSelect(P::IDC_PATH_LIST, 0);
    EXPECT_EQ(d.GetDlgItemText(P::IDC_NODE_LIST), "1,6,11,16");
    EXPECT_EQ(view.highlight, std::make_pair(1, std::string("1,6,11,16")));
    // Create and Update stay disabled until something is edited.
    EXPECT_FALSE(Enabled(d, P::IDC_CREATE));
    EXPECT_FALSE(Enabled(d, P::IDC_UPDATE));
    // Changing the end node to 4 enables both Update and Create.
    d.UserType(P::IDC_END, "4");
    EXPECT_TRUE(Enabled(d, P::IDC_UPDATE));
    EXPECT_TRUE(Enabled(d, P::IDC_CREATE));
    // Update rewrites the path in place at index 0 with end 4 and the recomputed row 1 to 4, then
    // hides the node list.
    d.UserClick(P::IDC_UPDATE);
    EXPECT_EQ(model.NodePathAt(0)->endNode, 4);
    EXPECT_EQ(model.NodePathAt(0)->nodes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(Visible(d, P::IDC_NODE_LIST));
}

TEST_F(NodePathTest, DeleteAsksAndNoChangesNothing) {
    NodePath stored;
    stored.mode = 2;
    stored.name = "Typed";
    stored.nodeListText = "2,3";
    model.AddNodePath(stored);
    P d(&doc, &view);
    Open(d);
    d.UserSelect(P::IDC_PATH_LIST, 0);
    // A mode 2 path selects Manual and disables the start field.
    EXPECT_EQ(d.IsDlgButtonChecked(P::IDC_MANUAL), 1);
    EXPECT_FALSE(Enabled(d, P::IDC_START));
    // The driver answers the next box with No and checks that its text is the delete question.
    driver.ExpectMessageBox(ui::IDNO, "Delete Node Path?");
    d.UserClick(P::IDC_DELETE);
    // No changes neither the count, the modified flag nor the model.
    EXPECT_EQ(model.NodePathCount(), 1);
    EXPECT_FALSE(doc.modifiedFlag);
    EXPECT_FALSE(doc.ModelChanged());
    // Yes removes the only path, empties the list and marks the document modified.
    driver.ExpectMessageBox(ui::IDYES, "Delete Node Path?");
    d.UserClick(P::IDC_DELETE);
    EXPECT_EQ(model.NodePathCount(), 0);
    EXPECT_TRUE(ListItems(d, P::IDC_PATH_LIST).empty());
    EXPECT_TRUE(doc.modifiedFlag);
}

TEST_F(NodePathTest, CloseOffersANewPathAndStaysOpenWhenTheSaveIsRefused) {
    NodePath stored;
    stored.mode = 2;
    stored.name = "Node Path Group 2";
    stored.nodeListText = "2";
    model.AddNodePath(stored);
    P d(&doc, &view);
    Open(d);
    // An unsaved path named like the stored one, so any save on close must clash.
    CreatePath(d, "1", "4");
    d.UserType(P::IDC_NAME, "Node Path Group 2");
    // Escape asks whether to save; Yes runs the save, the name clash refuses it, and the dialog
    // stays open.
    driver.ExpectMessageBox(ui::IDYES, "Save data before close?");
    d.UserKey(ui::key::Escape);
    EXPECT_EQ(LastBox(), "Error:\n Group of node path already exists.");
    EXPECT_FALSE(d.IsEnded());
    // Closing with No ends the dialog without storing, leaving only the path added before opening.
    driver.ExpectMessageBox(ui::IDNO, "Save data before close?");
    d.UserClose();
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(model.NodePathCount(), 1);
}

}  // namespace
