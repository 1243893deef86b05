// The set dialogs driven as the user drives them: the sets of a kind named
// and checked, Define handing a set to the member grid, the member rows
// checked, normalised and stored, picks from the view, and the node-set
// picker handing its choice on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SquareMeshSupport.h"
#include "dialogs/CDlgNodalNonlinearActions.h"
#include "dialogs/CDlgSetSelection.h"
#include "dialogs/DlgDefineSet.h"
#include "dialogs/DlgDefineSets.h"

namespace {

using dialogtest::SquareMeshFixture;
using G = GridPage;

// The document's part in the set dialogs: Define opens the member grid (once,
// re-targeted later) and the picker's choice goes to the stiffness dialog.
class SetsDoc : public dialogtest::FakeDoc {
public:
    // The member grid is created once as a modeless window, and later calls re-target that same
    // window to the new kind and name; either way it is shown and the document switches to picking
    // set members. The cast yields null when the return dialog is not a sets dialog, as with the
    // null that Members passes.
    void ShowSetDialog(SetKind kind, const std::string& name, ui::Dialog* returnDialog) override {
        auto* back = dynamic_cast<DlgDefineSets*>(returnDialog);
        if (!members) {
            members = std::make_unique<DlgDefineSet>(kind, name, back, this, view);
            members->CreateModeless();
        } else {
            members->Retarget(kind, name, back, this, view);
        }
        members->ShowWindow(true);
        SetPickMode(DocPickMode::SetMembers);
    }
    // Counts closings so a test can check the sets dialog reported it was closed exactly once.
    void OnSetsDialogClosed() override { ++setsClosed; }
    // Does nothing unless a stiffness dialog and a model are both attached; otherwise it shows
    // that dialog again and hands it the chosen node set's display text and name.
    void OnSetSelected() override {
        if (!nonlinear || !model) return;
        nonlinear->ShowWindow(true);
        nonlinear->TakeNodeSet(CDlgNodalNonlinearActions::UserSetText(chosenNodeSet), chosenNodeSet);
    }
    void OnSetSelectionCancelled() override {
        if (nonlinear) nonlinear->ShowWindow(true);
    }

    // The view is handed to the member grid; the grid is owned here, while the stiffness dialog
    // belongs to the test.
    ViewHost* view = nullptr;
    std::unique_ptr<DlgDefineSet> members;
    CDlgNodalNonlinearActions* nonlinear = nullptr;
    int setsClosed = 0;
};

class SetGridTest : public SquareMeshFixture {
protected:
    // The document must point at the fixture's model and view before any dialog is built on it.
    void SetUp() override {
        SquareMeshFixture::SetUp();
        setsDoc.model = &model;
        setsDoc.view = &view;
    }
    // Opens the member grid of (kind, name) as Define would.
    DlgDefineSet& Members(SetKind kind, const std::string& name) {
        // Passes no return dialog, so the grid is opened as Define would open it but without a
        // sets dialog behind it.
        setsDoc.ShowSetDialog(kind, name, nullptr);
        return *setsDoc.members;
    }
    // The tests pass 1 and get the node sets back, ALL first, in table order.
    std::vector<std::string> SetNames(int kind) const {
        std::vector<std::string> names;
        const SetTable& t = *model.GetSetTable(*ModelCode<SetKind>(kind));
        for (int i = 0; i < t.GetCount(); ++i) names.push_back(t.GetRowName(i));
        return names;
    }
    SetsDoc setsDoc;
};

TEST_F(SetGridTest, NewModelShowsOnlyAllWhichCannotBeEditedOrDefined) {
    ModelData fresh;
    fresh.Reset();
    setsDoc.model = &fresh;
    // A reset model holds only ALL, which is locked: its cell and Define are disabled, row 2's
    // Define is hidden, and insert, delete and Apply are disabled.
    DlgDefineSets d(SetKind::Node, &setsDoc, &view);
    Open(d);
    EXPECT_EQ(d.GetWindowText(), "Node Set");
    EXPECT_EQ(d.GetDlgItemText(G::CellId(1, 1)), "ALL");
    EXPECT_FALSE(Enabled(d, G::CellId(1, 1)));
    EXPECT_FALSE(Enabled(d, DlgDefineSets::DefineId(1)));
    EXPECT_FALSE(Visible(d, DlgDefineSets::DefineId(2)));
    EXPECT_FALSE(Enabled(d, DlgDefineSets::IDC_INSERT_ROW));
    EXPECT_FALSE(Enabled(d, DlgDefineSets::IDC_DELETE_ROW));
    EXPECT_FALSE(Enabled(d, G::kApplyId));
    EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "Close");
    // No usable cell: the keys return at once and change nothing.
    d.UserKey(ui::key::Tab);
    d.UserKey(ui::key::Down);
    EXPECT_TRUE(Boxes().empty());
    // The keys leave the current row at 1.
    EXPECT_EQ(d.m_currentRow, 1);
    // Close ends the dialog and reports the closing to the document once.
    d.UserClick(ui::IDCANCEL);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(setsDoc.setsClosed, 1);
}

TEST_F(SetGridTest, NamesAreCheckedForLetterAndDuplicate) {
    DlgDefineSets d(SetKind::Node, &setsDoc, &view);
    Open(d);
    EXPECT_TRUE(Enabled(d, DlgDefineSets::IDC_DELETE_ROW));
    // Add Row appends row 3 holding "0" and moves the focus to its name cell.
    d.UserClick(DlgDefineSets::IDC_ADD_ROW);
    EXPECT_EQ(d.GetDlgItemText(G::CellId(3, 1)), "0");
    EXPECT_EQ(d.GetFocus(), d.GetDlgItem(G::CellId(3, 1)));
    // A click within the fresh row keeps it; Tab checks it.
    d.UserFocus(G::CellId(3, 1));
    EXPECT_TRUE(Boxes().empty());
    // Tab checks the current row: "0" and "_X" break the first-letter rule, and "EDGE" clashes
    // with row 2, which the message names after row 3.
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "SetName must begin with an alphabet letter\n.Check row 3, name 0");
    d.UserType(G::CellId(3, 1), "EDGE");
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "  Node Set  is already defined \n Check rows 3 and 2");
    d.UserType(G::CellId(3, 1), "_X");
    d.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "SetName must begin with an alphabet letter\n.Check row 3, name _X");
    d.UserType(G::CellId(3, 1), "edge");  // case makes names distinct
    // Apply stores all three names in row order and leaves the button reading Close.
    d.UserClick(G::kApplyId);
    EXPECT_EQ(SetNames(1), (std::vector<std::string>{"ALL", "EDGE", "edge"}));
    EXPECT_TRUE(setsDoc.ModelChanged());
    EXPECT_EQ(d.GetDlgItemText(ui::IDCANCEL), "Close");
}

TEST_F(SetGridTest, EdgeSetDuplicatesAreNamedAsNodes) {
    DlgDefineSets d(SetKind::Edge, &setsDoc, &view);
    Open(d);
    EXPECT_EQ(d.GetWindowText(), "Edge Set");
    d.UserClick(DlgDefineSets::IDC_ADD_ROW);
    // Row 2 is given the same name as the fixed ALL row.
    d.UserType(G::CellId(2, 1), "ALL");
    d.UserKey(ui::key::Tab);
    // The first row checked is "ALL": it meets its twin below.
    EXPECT_EQ(LastBox(), "  node  is already defined \n Check rows 2 and 1");
}

TEST_F(SetGridTest, DeleteRowOnAllDoesNothingAndOkKeepsAFailingPageOpen) {
    DlgDefineSets d(SetKind::Node, &setsDoc, &view);
    Open(d);
    ASSERT_EQ(d.m_currentRow, 1);  // "ALL", current at opening
    // Delete on the current ALL row changes neither the stored table nor the working copy.
    d.UserClick(DlgDefineSets::IDC_DELETE_ROW);
    EXPECT_EQ(SetNames(1), (std::vector<std::string>{"ALL", "EDGE"}));
    EXPECT_EQ(d.WorkingCopy()->GetRowName(0), "ALL");
    d.UserClick(DlgDefineSets::IDC_ADD_ROW);
    d.UserClick(ui::IDOK);  // the fresh "0" fails the write check
    EXPECT_EQ(LastBox(), "SetName must begin with an alphabet letter\n.Check row 3, name 0");
    EXPECT_FALSE(d.IsEnded());
    d.UserType(G::CellId(3, 1), "INNER");
    // Once row 3 has a valid name, OK ends the dialog and stores INNER after the existing sets.
    d.UserClick(ui::IDOK);
    EXPECT_TRUE(d.IsEnded());
    EXPECT_EQ(SetNames(1), (std::vector<std::string>{"ALL", "EDGE", "INNER"}));
}

TEST_F(SetGridTest, DefineStoresTheTableAndOpensTheMemberGridWhichReturns) {
    DlgDefineSets d(SetKind::Node, &setsDoc, &view);
    Open(d);
    d.UserClick(DlgDefineSets::IDC_ADD_ROW);
    d.UserType(G::CellId(3, 1), "INNER");
    // Define on row 2 first stores the whole table, INNER included, and hides the sets dialog
    // before opening EDGE's members.
    d.UserClick(DlgDefineSets::DefineId(2));
    EXPECT_EQ(SetNames(1), (std::vector<std::string>{"ALL", "EDGE", "INNER"}));
    EXPECT_FALSE(d.IsWindowVisible());
    ASSERT_TRUE(setsDoc.members);
    DlgDefineSet& m = *setsDoc.members;
    EXPECT_EQ(m.GetWindowText(), "Node Set - EDGE");
    // EDGE holds one member from 1 to 4; the side column is hidden for node sets, and the view
    // receives that member with mode 1.
    EXPECT_EQ(m.GetDlgItemText(G::CellId(1, 1)), "1");
    EXPECT_EQ(m.GetDlgItemText(G::CellId(1, 2)), "4");
    EXPECT_FALSE(Visible(m, G::CellId(1, 4)));
    EXPECT_EQ(view.highlight, std::make_pair(1, std::string("1;4;1")));
    EXPECT_EQ(setsDoc.pickMode, DocPickMode::SetMembers);

    // Cancel on the member grid shows the sets dialog again, ends picking and clears the pick
    // target; the working copy still has three rows.
    m.UserClick(ui::IDCANCEL);
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(setsDoc.pickMode, DocPickMode::NoDialog);
    EXPECT_EQ(view.pickTarget, 0);
    EXPECT_EQ(d.WorkingCopy()->GetCount(), 3);
}

TEST_F(SetGridTest, MemberRowsAreNormalisedWhenStored) {
    DlgDefineSet& m = Members(SetKind::Node, "EDGE");
    m.UserClick(DlgDefineSet::IDC_ADD_ROW);
    EXPECT_EQ(m.GetDlgItemText(G::CellId(2, 1)), "0");
    m.UserType(G::CellId(2, 1), "5");  // final 0: the number alone
    m.UserClick(DlgDefineSet::IDC_ADD_ROW);
    m.UserType(G::CellId(3, 1), "ALL");
    m.UserType(G::CellId(3, 2), "7");
    m.UserType(G::CellId(3, 3), "3");
    // Apply adds two rows to EDGE's one: first 5 alone becomes final 5 with increment 1, and the
    // ALL row drops the 7 and 3 typed for it to final 0 and increment 0; the normalised final
    // shows in the grid at once.
    m.UserClick(G::kApplyId);
    ASSERT_TRUE(Boxes().empty()) << LastBox();
    const SetMemberList& stored = *model.FindSetTable(SetKind::Node, "EDGE");
    ASSERT_EQ(stored.GetCount(), 3);
    EXPECT_EQ(stored.GetFinal(1), 5);
    EXPECT_EQ(stored.GetIncrement(1), 1);
    EXPECT_EQ(stored.GetText(2), "ALL");
    EXPECT_EQ(stored.GetFinal(2), 0);
    EXPECT_EQ(stored.GetIncrement(2), 0);
    EXPECT_EQ(m.GetDlgItemText(G::CellId(2, 2)), "5");  // shown at once
    EXPECT_TRUE(setsDoc.ModelChanged());
}

// A range that counts down or not at all is refused with its row, and the
// member keeps what was typed: nothing turns it quietly into another range.
TEST_F(SetGridTest, RangesThatDoNotCountUpAreRefusedWithTheirRow) {
    struct Case {
        const char* first;
        const char* final;
        const char* increment;
        const char* message;  // "" when stored as typed
    };
    const Case cases[] = {
        {"1", "9", "0", " Increment 0 is not valid: a range counts up by 1 or more\n Check row 2"},
        {"1", "9", "-1", " Increment -1 is not valid: a range counts up by 1 or more\n Check row 2"},
        {"9", "1", "1", " Final 1 is below the first number 9: a range counts up from its first number\n Check row 2"},
        {"1", "2", "-3", " Increment -3 is not valid: a range counts up by 1 or more\n Check row 2"},
        {"1", "9", "2", ""},
        {"9", "9", "1", ""},
    };
    // EDGE's original members are copied so every case starts from the same single row.
    const std::unique_ptr<SetMemberList> original = SetMemberList::CopyOf(model.FindSetTable(SetKind::Node, "EDGE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.final + " " + c.increment);
        DlgDefineSet& m = Members(SetKind::Node, "EDGE");
        m.UserClick(DlgDefineSet::IDC_ADD_ROW);
        m.UserType(G::CellId(2, 1), c.first);
        m.UserType(G::CellId(2, 2), c.final);
        m.UserType(G::CellId(2, 3), c.increment);
        const size_t before = Boxes().size();
        m.UserClick(G::kApplyId);
        const SetMemberList& stored = *model.FindSetTable(SetKind::Node, "EDGE");
        // A non-empty message means a refusal: one more box, the original single row still stored,
        // and the typed final and increment left in their cells.
        if (*c.message) {
            EXPECT_EQ(Boxes().size(), before + 1);
            EXPECT_EQ(LastBox(), c.message);
            EXPECT_EQ(stored.GetCount(), 1);  // nothing stored
            EXPECT_EQ(m.GetDlgItemText(G::CellId(2, 2)), c.final);
            EXPECT_EQ(m.GetDlgItemText(G::CellId(2, 3)), c.increment);
        } else {
            EXPECT_EQ(Boxes().size(), before) << LastBox();
            ASSERT_EQ(stored.GetCount(), 2);
            EXPECT_EQ(stored.GetFinal(1), std::stoi(c.final));
            EXPECT_EQ(stored.GetIncrement(1), std::stoi(c.increment));
        }
        // The grid is destroyed and released so the next Members call builds it afresh, and EDGE
        // is restored to its single original row.
        m.DestroyWindow();
        setsDoc.members.reset();
        model.ReplaceSetMembers(SetKind::Node, "EDGE", *original);
    }
}

TEST_F(SetGridTest, MemberChecksNameTheFirstFailingItem) {
    struct Case {
        const char* name;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"own name", "EDGE", "Set Name should not be the same as the one being defined, EDGE\n Check row 1"},
        {"absent node", "99", "  Node  Number 99 is not defined\n Check row 1"},
        {"absent set in a list", "1,2,FOO", "  Node  Set FOO is not defined\n Check row 1"},
    };
    // One grid is reused; each case replaces row 1's text and Tab checks it, the third naming FOO
    // as the first failing item in its list.
    DlgDefineSet& m = Members(SetKind::Node, "EDGE");
    for (const Case& c : cases) {
        m.UserType(G::CellId(1, 1), c.text);
        m.UserKey(ui::key::Tab);
        EXPECT_EQ(LastBox(), c.message) << c.name;
    }
    // None of the refused texts reached the model.
    EXPECT_EQ(model.FindSetTable(SetKind::Node, "EDGE")->GetText(0), "1");  // nothing stored
    // Two rows differing only in the final are not duplicates.
    m.UserType(G::CellId(1, 1), "1");
    m.UserClick(DlgDefineSet::IDC_ADD_ROW);
    m.UserType(G::CellId(2, 1), "1");
    // First 1 with final 2 against row 1's first 1 with final 4 raises no box; changing the final
    // to 4 makes row 2 a duplicate of row 1.
    m.UserType(G::CellId(2, 2), "2");
    const size_t before = Boxes().size();
    m.UserKey(ui::key::Tab);
    EXPECT_EQ(Boxes().size(), before) << LastBox();
    m.UserType(G::CellId(2, 2), "4");
    m.UserKey(ui::key::Tab);
    EXPECT_EQ(LastBox(), "  Node  is already defined \n Check rows 2 and 1");
}

TEST_F(SetGridTest, EdgePickEntersElementAndSideAndSidesAreChecked) {
    SetTable& edges = *model.GetSetTable(SetKind::Edge);
    // A new, empty edge set RIM is counted and indexed before its grid opens.
    edges.AddSetRow("RIM", nullptr);
    edges.CountRows();
    edges.RebuildIndex();
    DlgDefineSet& m = Members(SetKind::Edge, "RIM");
    EXPECT_EQ(m.GetWindowText(), "Edge Set - RIM");
    EXPECT_EQ(m.GetDlgItemText(DlgDefineSet::IDC_MEMBER_HEADING), "Edge Set");
    m.UserClick(DlgDefineSet::IDC_ADD_ROW);
    // Edge sets show the side column.
    EXPECT_TRUE(Visible(m, G::CellId(1, 4)));
    // The picked item fills element 3 and side 2 and moves the focus to the final cell.
    m.InsertPickedName("14");
    EXPECT_EQ(m.GetDlgItemText(G::CellId(1, 1)), "3");
    EXPECT_EQ(m.GetDlgItemText(G::CellId(1, 4)), "2");
    EXPECT_EQ(m.GetFocus(), m.GetDlgItem(G::CellId(1, 2)));
    m.UserType(G::CellId(1, 4), "5");
    m.UserClick(G::kApplyId);
    // Side 5 is refused because sides run from 1 to 4; after correcting it, OK stores element 3
    // with side 2.
    EXPECT_EQ(LastBox(), " Side should be between 1 and 4\n Check row 1");
    m.UserType(G::CellId(1, 4), "2");
    m.UserClick(ui::IDOK);
    const SetMemberList& stored = *model.FindSetTable(SetKind::Edge, "RIM");
    ASSERT_EQ(stored.GetCount(), 1);
    EXPECT_EQ(stored.GetText(0), "3");
    EXPECT_EQ(stored.GetSide(0), 2);
}

TEST_F(SetGridTest, CancelAfterApplyKeepsWhatApplyStored) {
    DlgDefineSet& m = Members(SetKind::Node, "EDGE");
    m.UserType(G::CellId(1, 2), "3");
    m.UserKey(ui::key::Tab);
    // Apply stores final 3; the later edit to 2 is dropped by Cancel, and the applied value stays.
    m.UserClick(G::kApplyId);
    m.UserType(G::CellId(1, 2), "2");
    m.UserClick(ui::IDCANCEL);
    EXPECT_EQ(model.FindSetTable(SetKind::Node, "EDGE")->GetFinal(0), 3);
}

class SetPickerTest : public SetGridTest {};

TEST_F(SetPickerTest, ListsNodeSetsOnlyAndRefusesOkWithoutAChoice) {
    // An element set is added so the picker can be seen to leave it out.
    SetTable& elementSets = *model.GetSetTable(SetKind::Element);
    elementSets.AddSetRow("SLAB", nullptr);
    elementSets.CountRows();
    elementSets.RebuildIndex();
    CDlgSetSelection picker(&setsDoc, &view);
    Open(picker);
    EXPECT_EQ(picker.GetWindowText(), "Select Set");
    const auto* list = picker.Get<ui::ListView>(CDlgSetSelection::IDC_SET_LIST);
    ASSERT_EQ(list->GetColumnCount(), 3);
    EXPECT_EQ(list->Columns()[0].text, "Set");
    EXPECT_EQ(list->Columns()[1].width, 80);
    // Only the two node sets are listed, with EDGE in row 1 and its kind shown as Node.
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), "EDGE");
    EXPECT_EQ(list->GetItemText(1, 1), "Node");
    // OK with no choice is refused with a message, keeps the picker open and records no set.
    picker.UserClick(ui::IDOK);
    EXPECT_EQ(LastBox(), "Error: Internal error in selecting set");
    EXPECT_FALSE(picker.IsEnded());
    EXPECT_EQ(setsDoc.LastChosenNodeSet(), "");
}

TEST_F(SetPickerTest, DoubleClickChoosesTheSetForTheStiffnessDialog) {
    CDlgNodalNonlinearActions nonlinear(&setsDoc, &view);
    Open(nonlinear);
    setsDoc.nonlinear = &nonlinear;
    // New and Use Node Set put the stiffness dialog in the state where it waits for a set, and it
    // is hidden as the document would hide it.
    nonlinear.UserClick(CDlgNodalNonlinearActions::IDC_NEW);
    nonlinear.UserClick(CDlgNodalNonlinearActions::IDC_USE_NODE_SET);
    nonlinear.ShowWindow(false);  // as the document hides it for the picker

    CDlgSetSelection picker(&setsDoc, &view);
    Open(picker);
    // Double-clicking EDGE ends the picker; the document records the choice and shows the
    // stiffness dialog again with the set's display text and name.
    picker.UserDoubleClick(CDlgSetSelection::IDC_SET_LIST, 1);
    EXPECT_TRUE(picker.IsEnded());
    EXPECT_EQ(picker.SelectedSetName(), "EDGE");
    EXPECT_EQ(setsDoc.LastChosenNodeSet(), "EDGE");
    EXPECT_TRUE(nonlinear.IsWindowVisible());
    EXPECT_EQ(nonlinear.GetDlgItemText(CDlgNodalNonlinearActions::IDC_NODE_LIST), "UserSet \"EDGE\"");
    EXPECT_EQ(nonlinear.NodeSetName(), "EDGE");
}

TEST_F(SetPickerTest, CancelBringsTheHiddenStiffnessDialogBack) {
    CDlgNodalNonlinearActions nonlinear(&setsDoc, &view);
    Open(nonlinear);
    setsDoc.nonlinear = &nonlinear;
    nonlinear.ShowWindow(false);
    CDlgSetSelection picker(&setsDoc, &view);
    Open(picker);
    // Escape ends the picker, and the cancel callback shows the hidden stiffness dialog again.
    picker.UserKey(ui::key::Escape);
    EXPECT_TRUE(picker.IsEnded());
    EXPECT_TRUE(nonlinear.IsWindowVisible());
}

}  // namespace
