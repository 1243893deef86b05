// The set and list dialogs behind the document's hooks: the sets grid hands a
// set to the member grid, picks reach it, closing it resumes the sets grid;
// the stiffness dialog gets the node set chosen in the picker.
#include <gtest/gtest.h>

#include "KorbelTestSupport.h"
#include <functional>
#include "app/DialogFactories.h"
#include "app/KorbelDoc.h"
#include "dialogs/CDlgNodalNonlinearActions.h"
#include "dialogs/CDlgNonlinearSpring.h"
#include "dialogs/CDlgSetSelection.h"
#include "dialogs/DlgDefineSet.h"
#include "dialogs/DlgDefineSets.h"
#include "dialogs/DlgNodalActions.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"

using namespace korbeltest;

namespace {

// Fixture for the set and list dialogs: each test runs on a headless driver with the program's
// dialogs registered and on a fresh document of four nodes, so a document-level hook can be called
// without the main frame.
class ProgramSetDialogs : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        // The factory table is set back to a default DocDialogFactories before
        // RegisterProgramDialogs fills it, so each test starts from the same registrations.
        InputDialogFactories() = DocDialogFactories{};
        RegisterProgramDialogs();
        NewDocument();
    }
    // A new document of four nodes.
    void NewDocument() {
        // Replacing the pointer destroys any earlier document, so cases in a loop each start on an
        // unchanged model with no grid open.
        doc = std::make_unique<CKorbelDoc>();
        ASSERT_TRUE(doc->OnNewDocument());
        NodeTable& nodes = *doc->GetModelData()->GetNodeTable();
        // Nodes 1 to 4 give targets such as "1" and "3" something to name.
        for (int n = 1; n <= 4; ++n) nodes.AddNodeRow(n, 0.0, n, 0.0);
        // Rows are added first, then counted, then indexed, and the model's node index is rebuilt
        // last; NodalLoads and NodeSet keep the same add, count, rebuild order.
        nodes.CountNodeRows();
        nodes.RebuildNodeTableIndex();
        doc->GetModelData()->RebuildNodeIndex();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: document first, then the factory table,
        // then the headless base.
        doc.reset();
        InputDialogFactories() = DocDialogFactories{};
        ui::HeadlessTest::TearDown();
    }
    // Nodal loads on the targets given, straight into the model.
    void NodalLoads(std::initializer_list<const char*> targets) {
        NodalActionTable& t = *doc->GetModelData()->GetNodalActionTable(NodalKind::Load);
        // Every target gets the same row, first value 1 with its first flag set and the rest zero;
        // NodalLoads({"1", "3 4"}) makes two rows whose second target is "3 4".
        const double values[6] = {1, 0, 0, 0, 0, 0};
        const int flags[6] = {1, 0, 0, 0, 0, 0};
        for (const char* target : targets) t.AddNodalActionRow(target, values, flags);
        t.CountRows();
        t.RebuildIndex();
    }
    // Adds a node set with one member row; NodeSet("A", "B") makes a set A whose only item is the
    // set B.
    void NodeSet(const std::string& name, const char* member = "1") {
        SetMemberList members;
        members.AddSetMemberRow(member, 2, 1, 1);
        members.CountSetMemberRows();
        members.RebuildSetMemberIndex();
        SetTable& sets = *doc->GetModelData()->GetSetTable(SetKind::Node);
        sets.AddSetRow(name, &members);
        sets.CountRows();
        sets.RebuildIndex();
    }
    // Returns an empty string when no box was shown, so an expected text fails the comparison
    // instead of reading past an empty log.
    std::string LastBox() const { return driver.MessageBoxes().empty() ? "" : driver.MessageBoxes().back().text; }
    std::unique_ptr<CKorbelDoc> doc;
    RecordingView view;
};

TEST_F(ProgramSetDialogs, DefinePickAndCloseRunThroughTheDocument) {
    doc->ShowSetsDialog(SetKind::Node, view);
    auto* sets = dynamic_cast<DlgDefineSets*>(doc->SlotDialog(CKorbelDoc::NodeSetsSlot));
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->GetWindowText(), "Node Set");
    // Add Row gives row 2, which the test names and then defines.
    sets->UserClick(DlgDefineSets::IDC_ADD_ROW);
    sets->UserType(GridPage::CellId(2, 1), "EDGE");
    // Define on row 2 opens the member grid for that row's set, titled with its name, and turns
    // the document's pick mode to set members.
    sets->UserClick(DlgDefineSets::DefineId(2));

    auto* members = dynamic_cast<DlgDefineSet*>(doc->SlotDialog(CKorbelDoc::SetMembersSlot));
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->GetWindowText(), "Node Set - EDGE");
    EXPECT_EQ(doc->PickMode(), DocPickMode::SetMembers);
    members->UserClick(DlgDefineSet::IDC_ADD_ROW);
    // With pick mode on set members, a pick from the view lands in the member grid's new row.
    doc->DispatchPick("3");
    EXPECT_EQ(members->GetDlgItemText(GridPage::CellId(1, 1)), "3");
    // OK writes EDGE with member 3 into the model, closes the member grid, ends pick mode and
    // shows the sets grid again.
    members->UserClick(ui::IDOK);
    EXPECT_EQ(doc->GetModelData()->FindSetTable(SetKind::Node, "EDGE")->GetText(0), "3");
    EXPECT_TRUE(sets->IsWindowVisible());
    EXPECT_EQ(doc->PickMode(), DocPickMode::NoDialog);
    // OK on the sets grid closes it, and the document counts no sets grid as open.
    sets->UserClick(ui::IDOK);
    EXPECT_EQ(doc->SetsDialogOpen(), 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ProgramSetDialogs, PickerHandsItsSetToTheStiffnessDialog) {
    SetTable& sets = *doc->GetModelData()->GetSetTable(SetKind::Node);
    // A set with no members is enough for the picker to list it.
    sets.AddSetRow("EDGE", nullptr);
    sets.CountRows();
    sets.RebuildIndex();
    doc->ShowNodalNonlinearDialog(view);
    auto* nonlinear = dynamic_cast<CDlgNodalNonlinearActions*>(doc->SlotDialog(CKorbelDoc::NodalNonlinearSlot));
    ASSERT_NE(nonlinear, nullptr);
    nonlinear->UserClick(CDlgNodalNonlinearActions::IDC_NEW);
    // The picker hides the stiffness dialog while it is open.
    doc->ShowSetSelection(view);
    EXPECT_FALSE(nonlinear->IsWindowVisible());
    auto* picker = dynamic_cast<CDlgSetSelection*>(doc->SlotDialog(CKorbelDoc::SetPickerSlot));
    ASSERT_NE(picker, nullptr);
    // Double-clicking list entry 1 hands EDGE back: the stiffness dialog shows again with the set
    // written in its node list.
    picker->UserDoubleClick(CDlgSetSelection::IDC_SET_LIST, 1);
    EXPECT_TRUE(nonlinear->IsWindowVisible());
    EXPECT_EQ(nonlinear->GetDlgItemText(CDlgNodalNonlinearActions::IDC_NODE_LIST), "UserSet \"EDGE\"");
    EXPECT_EQ(nonlinear->NodeSetName(), "EDGE");
}

TEST_F(ProgramSetDialogs, SpringAndPathDialogsOpenFromTheDocument) {
    doc->ShowNonlinearSpringDialog(view);
    ASSERT_NE(doc->SlotDialog(CKorbelDoc::NonlinearSpringSlot), nullptr);
    EXPECT_EQ(doc->SlotDialog(CKorbelDoc::NonlinearSpringSlot)->GetWindowText(), "Nonlinear Spring");
    doc->ShowNodePathDialog(view);
    ASSERT_NE(doc->SlotDialog(CKorbelDoc::NodePathSlot), nullptr);
    EXPECT_EQ(doc->SlotDialog(CKorbelDoc::NodePathSlot)->GetWindowText(), "Node Path");
}

// What the model file cannot hold as one word is refused where it is typed,
// with the row and the rule; the model keeps what it had.
TEST_F(ProgramSetDialogs, BlanksAndOverlongWordsAreRefusedWithTheirRow) {
    // One character longer than modelfile::kMaxSetNameLength; the box quotes only its first 40
    // characters followed by "...".
    const std::string longName = "S" + std::string(modelfile::kMaxSetNameLength, 'x');
    struct Case {
        const char* what;
        std::function<void()> type;
        std::string box;
    };
    // Each case types a bad word and commits it by Apply or OK; box is the exact text expected.
    const Case cases[] = {
        {"target with a trailing blank",
         [&] {
             doc->ShowNodalActionsDialog(view, NodalKind::Load);
             ui::Dialog& d = *doc->SlotDialog(CKorbelDoc::NodalActionsSlot);
             d.UserClick(DlgNodalActions::IDC_ADD_ROW);
             d.UserType(GridPage::CellId(1, 1), "3 ");
             d.UserClick(GridPage::kApplyId);
         },
         " Target \"3 \" must not contain blanks\n Check row 1"},
        {"set name with a blank",
         [&] {
             doc->ShowSetsDialog(SetKind::Node, view);
             ui::Dialog& d = *doc->SlotDialog(CKorbelDoc::NodeSetsSlot);
             d.UserClick(DlgDefineSets::IDC_ADD_ROW);
             d.UserType(GridPage::CellId(2, 1), "Edge Nodes");
             d.UserClick(ui::IDOK);
         },
         " Set name \"Edge Nodes\" must not contain blanks\n Check row 2"},
        {"set name too long",
         [&] {
             doc->ShowSetsDialog(SetKind::Node, view);
             ui::Dialog& d = *doc->SlotDialog(CKorbelDoc::NodeSetsSlot);
             d.UserClick(DlgDefineSets::IDC_ADD_ROW);
             d.UserType(GridPage::CellId(2, 1), longName);
             d.UserClick(GridPage::kApplyId);
         },
         " Set name \"" + longName.substr(0, 40) + "...\" must not be longer than 251 characters\n Check row 2"},
        {"set item with a blank",
         [&] {
             NodeSet("EDGE");
             doc->ShowSetDialog(SetKind::Node, "EDGE", nullptr, view);
             ui::Dialog& d = *doc->SlotDialog(CKorbelDoc::SetMembersSlot);
             d.UserClick(DlgDefineSet::IDC_ADD_ROW);
             d.UserType(GridPage::CellId(2, 1), "3 4");
             d.UserClick(ui::IDOK);
         },
         " Item \"3 4\" must not contain blanks\n Check row 2"},
    };
    for (const Case& c : cases) {
        NewDocument();
        // Logs are cleared so LastBox shows only this case's box.
        driver.ClearLogs();
        c.type();
        EXPECT_EQ(LastBox(), c.box) << c.what;
        Scratch dir;
        // A write that succeeds shows that the refused word never reached the model.
        EXPECT_FALSE(doc->GetModelData()->WriteModelFile(dir.File("m.slb")).Failed()) << c.what;
    }

    // A word that came in another way: the failed save names table and row.
    NewDocument();
    // Loaded straight into the table, "3 4" passes no grid check; it is caught only when the file
    // is written, and the box names the table and the row.
    NodalLoads({"1", "3 4"});
    Scratch dir;
    EXPECT_FALSE(SaveAndShow(*doc, dir.File("m.slb")));
    EXPECT_EQ(LastBox(), "Can not save the model file\n" + dir.File("m.slb") +
                             "\nPlease Check.\nNodal Loads row 2: target \"3 4\" must not contain blanks");
}

// A renamed set is renamed in the rows that use it, and the user is told
// where; a set in use cannot be deleted.
TEST_F(ProgramSetDialogs, RenamedSetFollowsIntoItsRowsAndAUsedSetStays) {
    // In the sets grid EDGE lands on row 2 and SPARE on row 3, the rows the later edits and
    // deletes use.
    NodeSet("EDGE");
    NodeSet("SPARE");
    // EDGE is used by load rows 2 and 3, once alone and once inside the list "3,EDGE"; row 1 names
    // only node 1.
    NodalLoads({"1", "EDGE", "3,EDGE"});
    doc->ShowSetsDialog(SetKind::Node, view);
    ui::Dialog& sets = *doc->SlotDialog(CKorbelDoc::NodeSetsSlot);
    sets.UserType(GridPage::CellId(2, 1), "RIM");
    // Tab leaves the edited cell before Apply.
    sets.UserKey(ui::key::Tab);
    sets.UserClick(GridPage::kApplyId);
    EXPECT_EQ(LastBox(), " EDGE is renamed to RIM in:\n   Nodal Loads");
    const NodalActionTable& loads = *doc->GetModelData()->GetNodalActionTable(NodalKind::Load);
    EXPECT_EQ(loads.GetTarget(1), "RIM");
    // The rename reaches the set inside a comma list, not only whole targets.
    EXPECT_EQ(loads.GetTarget(2), "3,RIM");
    EXPECT_TRUE(doc->HasUnsavedChanges());

    // The renamed set is still used: its row stays. An unused one goes.
    driver.ClearLogs();
    sets.UserFocus(GridPage::CellId(2, 1));
    sets.UserClick(DlgDefineSets::IDC_DELETE_ROW);
    // Deleting RIM is refused, and the box lists every load row that uses it.
    EXPECT_EQ(LastBox(), " RIM can not be deleted. It is used in:\n   Nodal Loads row 2\n   Nodal Loads row 3");
    sets.UserFocus(GridPage::CellId(3, 1));
    sets.UserClick(DlgDefineSets::IDC_DELETE_ROW);
    sets.UserClick(ui::IDOK);
    const SetTable& table = *doc->GetModelData()->GetSetTable(SetKind::Node);
    // After OK, RIM stays, SPARE is gone and EDGE is absent because it was renamed.
    EXPECT_GE(table.FindRowByName("RIM"), 0);
    EXPECT_LT(table.FindRowByName("SPARE"), 0);
    EXPECT_LT(table.FindRowByName("EDGE"), 0);
}

// Define on a fresh row "0" checks the name as a write does: no set "0".
TEST_F(ProgramSetDialogs, DefineOnAFreshRowMakesNoSetNamedZero) {
    doc->ShowSetsDialog(SetKind::Node, view);
    ui::Dialog& sets = *doc->SlotDialog(CKorbelDoc::NodeSetsSlot);
    sets.UserClick(DlgDefineSets::IDC_ADD_ROW);
    // A fresh row's name cell starts as "0".
    ASSERT_EQ(sets.GetDlgItemText(GridPage::CellId(2, 1)), "0");
    sets.UserClick(DlgDefineSets::DefineId(2));
    // Define checks the name the way a write does, so a name starting with a digit is refused
    // before any set or member grid is made.
    EXPECT_EQ(LastBox(), "SetName must begin with an alphabet letter\n.Check row 2, name 0");
    EXPECT_EQ(doc->GetModelData()->FindSetTable(SetKind::Node, "0"), nullptr);
    EXPECT_EQ(doc->SlotDialog(CKorbelDoc::SetMembersSlot), nullptr);
    EXPECT_TRUE(sets.IsWindowVisible());
}

// A set may not hold itself, directly or through the sets it names; the
// model keeps the members it had.
TEST_F(ProgramSetDialogs, SetsCannotHoldThemselves) {
    struct Case {
        const char* item;
        const char* box;
    };
    // Set B is edited while A holds B and C holds A; adding A closes a loop directly, C closes one
    // through A, B names itself, and "2,A" hides A in a list.
    const Case cases[] = {
        {"A", " Set A holds B: a set can not hold itself\n Check row 2"},
        {"C", " Set C holds B: a set can not hold itself\n Check row 2"},
        {"B", "Set Name should not be the same as the one being defined, B\n Check row 2"},
        {"2,A", " Set A holds B: a set can not hold itself\n Check row 2"},
    };
    for (const Case& c : cases) {
        NewDocument();
        NodeSet("A", "B");
        NodeSet("B");
        NodeSet("C", "A");
        driver.ClearLogs();
        doc->ShowSetDialog(SetKind::Node, "B", nullptr, view);
        ui::Dialog& d = *doc->SlotDialog(CKorbelDoc::SetMembersSlot);
        d.UserClick(DlgDefineSet::IDC_ADD_ROW);
        d.UserType(GridPage::CellId(2, 1), c.item);
        // The new item sits on row 2 because B already has one member row.
        d.UserClick(ui::IDOK);
        EXPECT_EQ(LastBox(), c.box) << c.item;
        // B keeps only its original member after each refused OK.
        EXPECT_EQ(doc->GetModelData()->FindSetTable(SetKind::Node, "B")->GetCount(), 1) << c.item;
    }
}

}  // namespace
