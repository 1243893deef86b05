// The mesher binding with fake mesher libraries: the messages of a missing
// library, a missing entry and a failed meshing, nothing imported and no
// temporary file left behind; the library taken from the program's folder;
// two meshings in one process; the new-foundation step of the document.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FoundationDoc.h"
#include "TemplateSupport.h"
#include "meshtools/MesherBinding.h"
#include "meshtools/TemplateGeometry.h"
#include "meshtools/TemplateMeshing.h"
#include "meshtools/ui/DlgTemplateOctagon.h"
#include "meshtools/ui/NewProject.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"

namespace {

namespace fs = std::filesystem;
using templatetest::FakeMesherFolder;
using templatetest::StoreDefaults;

// Fixture for the binding: each test starts with the headless UI driver ready and an empty model,
// and tmp is a private temporary folder whose leftover entries LeftInTmp lists, so each test can
// check that meshing left no files behind.
class MesherBindingTest : public ui::HeadlessTest {
protected:
    // The base setup runs first so the headless driver exists before anything is stored; the reset
    // then gives every test an empty model.
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        model.Reset();
    }
    std::vector<std::string> LeftInTmp() const { return tmp.Left(); }
    templatetest::PrivateTmp tmp;
    ModelData model;
};

// The folder does not exist, so loading fails. The message names the library path twice: once on
// its own line, and once more at the start of the loader's own error text.
TEST_F(MesherBindingTest, MissingLibraryNamesItsPathThenTheImport) {
    StoreDefaults(model, 1);
    const std::string folder = tmp.Path() + "/nowhere";
    // A Failure converts to true when the step failed; Why carries the text the user would see and
    // Icon the message-box icon.
    const Failure failed = MeshAndImportTemplate(model, folder);
    ASSERT_TRUE(failed);
    // The library name the binding looks for inside the folder it is given.
    const std::string library = folder + "/Tessaro_DLL.so";
    EXPECT_EQ(failed.Why(), "Can not load Executable Library\n" + library + "\n" + library +
                                ": cannot open shared object file: No such file or directory\nPlease Check.");
    EXPECT_EQ(failed.Icon(), ui::Icon::Stop);
    EXPECT_EQ(model.GetNodeCount(), 0);
    EXPECT_TRUE(LeftInTmp().empty());
}

// Each mode makes the fake mesher fail its own way: no entry function, an error line, a warning
// line, or a failure with no text. The message must hold only the cause, and the model must stay
// empty.
TEST_F(MesherBindingTest, FailedMeshingImportsNothingAndLeavesNoFile) {
    struct Case {
        const char* mode;
        std::string message;
    } cases[] = {
        {"noentry", "Can not find function in Library\nPlease Check."},
        {"error", "Mesh generation failed\nError: wrong interface flag"},
        {"warning",
         "Mesh generation failed\nWarning: region 1 with free scheme -31 is not meshed, free meshing is not available"},
        {"empty", "Mesh generation failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The same model is reused across cases; this works only because a failed meshing imports
        // nothing, which the counts below confirm.
        StoreDefaults(model, 2);
        const Failure failed = MeshAndImportTemplate(model, FakeMesherFolder(c.mode));
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed.Why(), c.message);  // the cause alone
        EXPECT_EQ(failed.Icon(), ui::Icon::Stop);
        EXPECT_EQ(model.GetNodeCount(), 0);
        EXPECT_EQ(model.GetElementCount(), 0);
        EXPECT_TRUE(LeftInTmp().empty());
    }
}

// The extra arguments store a typical element size of 30.0. The size check refuses it before the
// good mesher is even loaded, so no temporary file is written. rfind with position 0 checks for a
// prefix, because the suggested maximum follows it.
TEST_F(MesherBindingTest, UnsuitableSizeStopsBeforeTheMesher) {
    StoreDefaults(model, 2, 1, 30.0);
    const Failure failed = MeshAndImportTemplate(model, FakeMesherFolder("good"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed.Why().rfind("Typical FE size 30.000 does not suit this template: make it at most ", 0), 0u)
        << failed.Why();
    EXPECT_TRUE(LeftInTmp().empty());
}

// A fresh model is used per pass, so the counts belong to that pass only. Kind 2 gives 16 regions,
// and kind 1 gives 36 elements and 8 * 36 = 288 nodes.
TEST_F(MesherBindingTest, TwoMeshingsInOneProcessBothImport) {
    for (int kind : {2, 1}) {
        SCOPED_TRACE(kind);
        ModelData fresh;
        fresh.Reset();
        StoreDefaults(fresh, kind);
        const Failure failed = MeshAndImportTemplate(fresh, FakeMesherFolder("good"));
        EXPECT_FALSE(failed) << failed.Why();
        // One square of eight nodes per region.
        const int regions = kind == 1 ? 36 : 16;
        EXPECT_EQ(fresh.GetElementCount(), regions);
        EXPECT_EQ(fresh.GetNodeCount(), 8 * regions);
        // A row index of zero or more means the named element set was created by the import.
        for (const char* set : {"set_1", "set_2", "set_3", "set_4"})
            EXPECT_GE(fresh.GetSetTable(SetKind::Element)->FindRowByName(set), 0) << set;
    }
    EXPECT_TRUE(LeftInTmp().empty());
}

// A failing library is copied into a scratch folder that is made current. Success shows that the
// binding loaded the good library from the folder it was passed.
TEST_F(MesherBindingTest, LibraryComesFromTheProgramFolderNotTheCurrentOne) {
    // A failing mesher in the current folder must not be the one used.
    slbtest::ScratchDir documents;
    // The copied file is the "error" mode library, so using it would fail the meshing.
    fs::copy_file(FakeMesherFolder("error") + "/Tessaro_DLL.so", documents.File("Tessaro_DLL.so"));
    const fs::path before = fs::current_path();
    fs::current_path(documents.Path());
    StoreDefaults(model, 2);
    const Failure failed = MeshAndImportTemplate(model, FakeMesherFolder("good"));
    // The current folder is restored before any expectation, so later tests do not run inside the
    // scratch folder.
    fs::current_path(before);
    EXPECT_FALSE(failed) << failed.Why();
    // The first entry found in the scratch folder is still the copied library.
    EXPECT_EQ(fs::directory_iterator(documents.Path())->path().filename(), "Tessaro_DLL.so");
}

// Here the template is written and the mesher is run by hand, so the import can be given lists
// that do not match the mesh.
TEST_F(MesherBindingTest, ImportRefusesAMeshWithAnEmptyTemplateRegion) {
    StoreDefaults(model, 2);
    const std::string input = tmp.File("temp.i");
    TemplateLists lists;
    // Writing the template also fills the region and set lists that the import later needs to
    // match against the mesh.
    ASSERT_EQ(WriteCircularTemplate(model, input, lists), TemplateWrite::Written);
    // The good mesher writes temp.fem next to the input, and that file is what gets imported
    // below.
    ASSERT_FALSE(RunMesher(input, FakeMesherFolder("good")).Failed());
    // A region id the mesh never received; the import must refuse the whole mesh and leave the
    // model without nodes.
    lists.regionNames.push_back("Region_17");
    lists.regionIds.push_back(117);
    EXPECT_EQ(model
                  .ImportMeshFile(tmp.File("temp.fem"), MeshFileFormat::Binary, lists.regionNames, lists.regionIds,
                                  lists.setNames, lists.setRegions, lists.setHeights)
                  .Why(),
              "template region Region_17 (117) has no elements in the mesh");
    EXPECT_EQ(model.GetNodeCount(), 0);
    // With the extra region removed, the lists match again and the same file imports 16 elements.
    lists.regionNames.pop_back();
    lists.regionIds.pop_back();
    EXPECT_FALSE(model
                     .ImportMeshFile(tmp.File("temp.fem"), MeshFileFormat::Binary, lists.regionNames, lists.regionIds,
                                     lists.setNames, lists.setRegions, lists.setHeights)
                     .Failed());
    EXPECT_EQ(model.GetElementCount(), 16);
}

// ---------------------------------------------------------------------------
// The document's step

using templatetest::FoundationDoc;

// Queues a script for the next octagon template dialog that accepts it unchanged with OK.
void AcceptDefaults(ui::Headless& driver) {
    driver.ExpectModal([](ui::Dialog& d) { d.UserClick(ui::IDOK); }, DlgTemplateOctagon::kTemplateId);
}

// With the default values, New meshes 36 elements, sets the Vlasov soil model, marks the document
// modified, and updates the views at least twice, without any message box.
TEST_F(MesherBindingTest, NewFoundationImportsSetsSoilModelAndMarksModified) {
    FoundationDoc program(FakeMesherFolder("good"));
    AcceptDefaults(driver);
    EXPECT_TRUE(program.New(TemplateKind::Octagon));
    EXPECT_EQ(program.model().GetTemplateKind(), TemplateKind::Octagon);
    EXPECT_EQ(program.model().GetElementCount(), 36);
    EXPECT_EQ(program.model().GetSoilModel(), SoilKind::Vlasov);
    EXPECT_TRUE(program.doc.IsModified());
    EXPECT_GE(program.view.updates, 2);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(LeftInTmp().empty());
}

// A failed meshing brings the template dialog back showing what the user
// typed; Cancel then leaves the document as it was.
TEST_F(MesherBindingTest, FailedFoundationReopensTheDialogWithTheTypedValues) {
    // The "warning" mesher always fails. The first dialog types new values, and the dialog
    // reopened after the failure must show them, with DIM2 still at its default "5".
    FoundationDoc program(FakeMesherFolder("warning"));
    using D = DlgTemplateOctagon;
    driver.ExpectModal(
        [](ui::Dialog& d) {
            d.UserType(D::IDC_DIM1, "3.25");
            d.UserType(D::IDC_DIM3, "12.5");
            d.UserType(D::IDC_SIZE, "1.3");
            d.UserType(D::IDC_P, "750");
            d.UserClick(ui::IDOK);
        },
        D::kTemplateId);
    driver.ExpectModal(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM1), "3.25");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM2), "5");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_DIM3), "12.5");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SIZE), "1.3");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_P), "750");
            d.UserClick(ui::IDCANCEL);
        },
        D::kTemplateId);
    // The circular kind is still served by the dialog queued under
    // DlgTemplateOctagon::kTemplateId.
    EXPECT_FALSE(program.New(TemplateKind::Circular));
    EXPECT_EQ(program.model().GetNodeCount(), 0);
    EXPECT_NE(program.model().GetSoilModel(), SoilKind::Vlasov);
    EXPECT_FALSE(program.doc.IsModified());
    // The mesher's reason, shown by the document, and nothing after it.
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    // rfind with position 0 checks for a prefix, since the warning text itself comes from the fake
    // mesher.
    EXPECT_EQ(driver.MessageBoxes()[0].text.rfind("Mesh generation failed\nWarning: ", 0), 0u);
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Stop);
}

// Cancel stops before any meshing, so the template kind stays NoTemplate and the document stays
// unmodified.
TEST_F(MesherBindingTest, CancelledDialogMeshesNothing) {
    FoundationDoc program(FakeMesherFolder("good"));
    driver.ExpectModal([](ui::Dialog& d) { d.UserClick(ui::IDCANCEL); }, DlgTemplateOctagon::kTemplateId);
    EXPECT_FALSE(program.New(TemplateKind::Octagon));
    EXPECT_EQ(program.model().GetTemplateKind(), TemplateKind::NoTemplate);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_FALSE(program.doc.IsModified());
}

// The question comes only when the node count is above kHugeModelNodes; exactly the limit goes
// through silently. The "padded" mesher produces as many nodes as FAKE_MESHER_NODES says.
TEST_F(MesherBindingTest, HugeMeshAsksFirstAndNoKeepsTheMeshOnly) {
    struct Case {
        const char* name;
        int nodes;
        int answer;
        bool asked, done;
    } cases[] = {
        {"exactly the limit", kHugeModelNodes, ui::IDYES, false, true},
        {"one node more, Yes", kHugeModelNodes + 1, ui::IDYES, true, true},
        {"one node more, No", kHugeModelNodes + 1, ui::IDNO, true, false},
    };
    const char* const question =
        "This model has huge number of nodes. It may cause memory allocation error or very slow analysis. Continue?";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new program per case, so each case starts from an unmodified document.
        FoundationDoc program(FakeMesherFolder("padded"));
        // Logs are cleared so that MessageBoxes holds only this case's boxes.
        driver.ClearLogs();
        ::setenv("FAKE_MESHER_NODES", std::to_string(c.nodes).c_str(), 1);
        AcceptDefaults(driver);
        if (c.asked) driver.ExpectMessageBox(c.answer, question);
        // The variable is unset straight after, so it does not reach later cases or tests.
        EXPECT_EQ(program.New(TemplateKind::Circular), c.done);
        ::unsetenv("FAKE_MESHER_NODES");
        // After No, the mesh still stays in the model.
        EXPECT_EQ(program.model().GetNodeCount(), c.nodes);
        ASSERT_EQ(driver.MessageBoxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(driver.MessageBoxes()[0].text, question);
        }
        // The mesh is in the model either way: the document is changed.
        EXPECT_TRUE(program.doc.IsModified());
        // The Vlasov soil model is set only when the user goes on, so after No it stays unset.
        EXPECT_EQ(program.model().GetSoilModel() == SoilKind::Vlasov, c.done);
    }
}

}  // namespace

// Every error line of a mesher log counts, whatever follows "Error" (older
// meshers wrote "Error in ..." and "error to ..."); other lines do not.
TEST(MesherLog, EveryErrorLineIsAProblem) {
    // MesherLogProblems returns the error and warning lines with their leading spaces removed; the
    // heap and boundary progress lines are dropped.
    slbtest::ScratchDir dir;
    const std::string log = dir.File("temp.msh");
    {
        // The inner scope closes the stream, so the file is complete before it is parsed.
        std::ofstream out(log);
        out << "\n used heap = 21\nError in fixing beam vertex: can not find element neighbour\n"
            << "  error to match recover nodes\nWarning: a warning\n node on boundary==3, under construction ...\n"
            << "Error: region 1: a refusal\n";
    }
    EXPECT_EQ(
        MesherLogProblems(log),
        (std::vector<std::string>{"Error in fixing beam vertex: can not find element neighbour",
                                  "error to match recover nodes", "Warning: a warning", "Error: region 1: a refusal"}));
}
