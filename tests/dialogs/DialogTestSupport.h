// Shared fixture of the dialog tests: a small model behind fake document and
// view hosts that record what the dialogs ask of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "uibase/Hosts.h"
#include "model/ModelData.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/HeadlessTest.h"

namespace dialogtest {

// A DocHost whose overrides only store what they are given or count their calls, so a test can
// read back what a dialog asked of the document: the modified flag, view updates, the pick mode,
// each closed-dialog notice and the last chosen node set.
class FakeDoc : public DocHost {
public:
    ModelData* GetModelData() const override { return model; }
    void SetModifiedFlag(bool m) override { modifiedFlag = m; }
    void UpdateAllViews() override { ++updates; }
    DocPickMode PickMode() const override { return pickMode; }
    void SetPickMode(DocPickMode mode) override { pickMode = mode; }
    void OnMaterialDataDialogClosed() override { ++materialClosed; }
    void OnNodalActionsDialogClosed() override { ++nodalClosed; }
    void OnEdgeActionsDialogClosed() override { ++edgeClosed; }
    std::string LastChosenNodeSet() const override { return chosenNodeSet; }
    void SetLastChosenNodeSet(const std::string& name) override { chosenNodeSet = name; }

    // Not owned; it stays null until DialogFixture::SetUp points it at the fixture's model.
    ModelData* model = nullptr;
    std::string chosenNodeSet;
    bool modifiedFlag = false;
    int updates = 0;
    DocPickMode pickMode = DocPickMode::NoDialog;
    int materialClosed = 0;
    int nodalClosed = 0;
    int edgeClosed = 0;
};

// A ViewHost that records requests: highlight and state keep only the last (kind code, text) pair,
// picked items pile up in call order until ClearPickedItems, and rebuilds and repaints are
// counted.
class FakeView : public ViewHost {
public:
    ModelData* GetModelData() const override { return model; }
    void SetHighlightedItems(PickKind kind, const std::string& text) override { highlight = {CodeNumber(kind), text}; }
    void SetHighlightState(PickKind kind, const std::string& text) override { state = {CodeNumber(kind), text}; }
    void AddPickedItem(PickKind kind, const std::string& text) override { picked.emplace_back(CodeNumber(kind), text); }
    void ClearPickedItems() override { picked.clear(); }
    void SetPickTarget(PickKind kind) override { pickTarget = CodeNumber(kind); }
    // Returns 0 when no model is attached; otherwise it gives the model's own answer for the node.
    int FindElementUsingNode(int node) const override { return model ? model->ElementOfNode(node) : 0; }
    void RebuildScene() override { ++rebuilds; }
    void RepaintView() override { ++repaints; }

    ModelData* model = nullptr;
    // Stays {0, ""} until the first call; each later call overwrites the pair.
    std::pair<int, std::string> highlight{0, ""};
    std::pair<int, std::string> state{0, ""};
    std::vector<std::pair<int, std::string>> picked;
    int pickTarget = 0;
    int rebuilds = 0;
    int repaints = 0;
};

// Nodes 1 (0,0,0), 2 (0,1,0), 3 (0,1,1), 4 (0,0,1); the 4-node element 1 on
// them; the element set "MID" holding element 1; one material row "1".
inline void BuildSmallModel(ModelData& m) {
    m.nodesPerElement = 4;
    m.Reset();
    NodeTable& nodes = *m.GetNodeTable();
    nodes.AddNodeRow(1, 0, 0, 0);
    nodes.AddNodeRow(2, 0, 1, 0);
    nodes.AddNodeRow(3, 0, 1, 1);
    nodes.AddNodeRow(4, 0, 0, 1);
    // Each table is filled first, then counted, then its index rebuilt; every table in this
    // function follows that order.
    nodes.CountNodeRows();
    nodes.RebuildNodeTableIndex();
    // Set by hand to match the four node rows added above.
    m.nodeCount = 4;
    ElementTable& elements = *m.GetElementTable();
    const int ids[] = {1, 2, 3, 4};
    elements.AddElementRow(1, 1, ids);
    elements.CountRows();
    elements.RebuildIndex();
    SetMemberList members;
    members.AddSetMemberRow("1", 0, 1, 1);
    members.CountSetMemberRows();
    members.RebuildSetMemberIndex();
    SetTable& sets = *m.GetSetTable(SetKind::Element);
    sets.AddSetRow("MID", &members);
    sets.CountRows();
    sets.RebuildIndex();
    MaterialTable& materials = *m.GetMaterialTable();
    materials.AddMaterialRow("1", kMaterialIsotropic, 30000.0, 2000.0, 0.2, 0.3);
    materials.CountMaterialRows();
    materials.RebuildMaterialIndex();
    // Rebuilt last, once nodes and elements are in place; FreeNodeOne repeats it after it changes
    // element 1.
    m.RebuildNodeIndex();
}

// The small model with a fifth node taking node 1's place in element 1, so
// node 1 belongs to no element and may be renumbered.
inline void FreeNodeOne(ModelData& m) {
    NodeTable& nodes = *m.GetNodeTable();
    // Added to the existing four rows, so nodeCount goes from 4 to 5.
    nodes.AddNodeRow(5, 0, 0.5, 0);
    nodes.CountNodeRows();
    nodes.RebuildNodeTableIndex();
    m.nodeCount = 5;
    ElementTable& elements = *m.GetElementTable();
    // Element 1 is cleared and re-added rather than edited, so its node list becomes 5, 2, 3, 4.
    elements.Clear();
    const int ids[] = {5, 2, 3, 4};
    elements.AddElementRow(1, 1, ids);
    elements.CountRows();
    elements.RebuildIndex();
    m.RebuildNodeIndex();
}

// Gives each test a fresh small model with both fakes pointed at it; ActionGridFixture runs this
// SetUp and then rebuilds the model as the square mesh.
class DialogFixture : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        // The model is built before the hosts are given its address.
        BuildSmallModel(model);
        doc.model = &model;
        view.model = &model;
    }
    // The texts of the message boxes shown so far.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        // The texts come in the order the driver recorded the boxes.
        for (const auto& b : driver.MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    // Creates a dialog modeless and shows it, as the user would find it.
    static void Open(ui::Dialog& d) {
        // A failed assertion here returns only from Open; the calling test goes on unless it
        // checks HasFatalFailure.
        ASSERT_TRUE(d.Create());
        d.ShowWindow(true);
    }
    // An empty string when no box has been shown yet, otherwise the text of the most recent box.
    std::string LastBox() const { return driver.MessageBoxes().empty() ? "" : driver.MessageBoxes().back().text; }

    ModelData model;
    FakeDoc doc;
    FakeView view;
};

}  // namespace dialogtest
