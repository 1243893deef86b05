// The program's document: new, open (early versions, damaged files, large
// models, results), save, the openers of the input dialogs with their slots,
// placement and pick routing, and the closing steps.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>

#include "KorbelTestSupport.h"
#include "app/KorbelDoc.h"
#include "app/run/RunLock.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"

using namespace korbeltest;

namespace {

namespace fs = std::filesystem;
// Each test starts from a new document whose factories are emptied, so no dialog opens unless the
// test installs a factory. The `made` member collects the TestDialogs that such factories build.
class KorbelDocTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        doc.Factories() = DocDialogFactories{};
        ASSERT_TRUE(doc.OnNewDocument());
    }
    // Counts the windows the driver still reports as alive that are TestDialogs. This tells a
    // replaced dialog that was destroyed apart from one that was only hidden.
    int LiveTestDialogs() const {
        int n = 0;
        for (ui::Window* w : driver.LiveWindows())
            if (dynamic_cast<TestDialog*>(w)) ++n;
        return n;
    }
    CKorbelDoc doc;
    RecordingView view;
    Made made;
};

using KorbelDocOpen = KorbelDocTest;

TEST_F(KorbelDocOpen, VersionsAskOnlyForEarlyFilesAndConvertedFilesStayModified) {
    struct Case {
        const char* what;
        std::string text;
        bool asks;
    };
    const std::string plate = OnePlate("V4.1");
    // The body is everything after the first newline, with the version line removed. Each case
    // puts its own first line in front of it.
    const std::string body = plate.substr(plate.find('\n') + 1);
    const Case cases[] = {
        {"current", "V4.1\n" + body, false},
        {"V3.0", "V3.0\n" + body, true},
        {"V3.1", "V3.1\n" + body, true},
        {"empty first line", "\n" + body, true},
        {"another word, read from the first line on", body, true},
    };
    for (const Case& c : cases) {
        Scratch dir;
        WriteAll(dir.File("m.slb"), c.text);
        CKorbelDoc d;
        // The conversion question is scripted only for the cases that ask. The count check at the
        // end then proves the other cases raised no box.
        if (c.asks)
            driver.ExpectMessageBox(ui::IDYES, "You are reading a file in early version. Convert to current version?");
        ASSERT_TRUE(OpenAndShow(d, dir.File("m.slb"))) << c.what;
        // Every converted file opens with both flags set and version V4.1, while the current file
        // opens with neither flag set.
        EXPECT_EQ(d.IsModified(), c.asks) << c.what;
        EXPECT_EQ(d.ModelChanged(), c.asks) << c.what;
        EXPECT_EQ(d.GetModelData()->GetVersion(), "V4.1") << c.what;
        EXPECT_EQ(d.GetModelData()->GetElementCount(), 1) << c.what;
        EXPECT_EQ(driver.MessageBoxes().size(), c.asks ? 1u : 0u) << c.what;
        // Logs are cleared per case, so the box count belongs to that case alone.
        driver.ClearLogs();
    }
}

TEST_F(KorbelDocOpen, DeclinedConversionAndDamagedFilesFail) {
    Scratch dir;
    WriteAll(dir.File("old.slb"), OnePlate("V3.0"));
    driver.ExpectMessageBox(ui::IDNO, "early version");
    // Answering No to the conversion makes the open fail.
    EXPECT_FALSE(OpenAndShow(doc, dir.File("old.slb")));

    // The node line stops after two fields and the block never ends. The single exclamation box
    // starts with the file name and names block NODE_DATA.
    WriteAll(dir.File("bad.slb"), "V4.1\nNODE_DATA\n*\t1\t0\n");
    driver.ClearLogs();
    EXPECT_FALSE(OpenAndShow(doc, dir.File("bad.slb")));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    // The message names the file, then where reading stopped and why.
    EXPECT_EQ(driver.MessageBoxes()[0].text.rfind("Error reading file \"" + dir.File("bad.slb") + "\"\n", 0), 0u)
        << driver.MessageBoxes()[0].text;
    EXPECT_NE(driver.MessageBoxes()[0].text.find("block NODE_DATA"), std::string::npos)
        << driver.MessageBoxes()[0].text;
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Exclamation);

    WriteAll(dir.File("nan.slb"), "V4.1\nNODE_DATA\n*\t1\t0\tnan\t0\nEND_NODE_DATA\nEND_DATA\n");
    driver.ClearLogs();
    EXPECT_FALSE(OpenAndShow(doc, dir.File("nan.slb")));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("line 3, field 4 of block NODE_DATA: expected a finite number, "
                                                 "found \"nan\""),
              std::string::npos)
        << driver.MessageBoxes()[0].text;
}

// A folder or a pipe named like a model is refused with a message before
// anything is read or asked (a pipe would block the program).
TEST_F(KorbelDocOpen, FoldersAndPipesAreRefusedUnread) {
    // The folder and the FIFO exist before the open. 0600 gives the owner read and write.
    Scratch dir;
    std::filesystem::create_directory(dir.File("d.slb"));
    ASSERT_EQ(::mkfifo(dir.File("p.slb").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"d.slb", "is a folder"}, {"p.slb", "is not a regular file"}};
    for (const auto& c : cases) {
        driver.ClearLogs();
        EXPECT_FALSE(OpenAndShow(doc, dir.File(c.name))) << c.name;
        ASSERT_EQ(driver.MessageBoxes().size(), 1u) << c.name;
        // rfind at position 0 checks a prefix: the text must begin with the quoted path and the
        // reason.
        EXPECT_EQ(driver.MessageBoxes()[0].text.rfind("Can not open \"" + dir.File(c.name) + "\": " + c.why, 0), 0u)
            << driver.MessageBoxes()[0].text;
    }
}

// 1000 and 1001 lie on either side of the limit. A model of 1000 elements keeps solid faces
// (setting 1) and one of 1001 gets 0. Both leave one display setting pending.
TEST_F(KorbelDocOpen, LargeModelsOpenWithoutSolidFaces) {
    for (int elements : {1000, 1001}) {
        Scratch dir;
        // Strip(n) writes 2(n+1) nodes and n elements, so these files hold 2002 and 2004 nodes.
        WriteAll(dir.File("m.slb"), Strip(elements));
        CKorbelDoc d;
        ASSERT_TRUE(OpenAndShow(d, dir.File("m.slb")));
        ASSERT_EQ(d.GetModelData()->GetElementCount(), elements);
        EXPECT_EQ(d.SolidFaceSetting(), elements > 1000 ? 0 : 1) << elements;
        EXPECT_EQ(d.DisplaySettingsPending(), 1);
    }
}

TEST_F(KorbelDocOpen, StepResultsWithoutCutFileOpenSilently) {
    Scratch dir;
    WriteAll(dir.File("m.slb"), OnePlate());
    ASSERT_TRUE(OpenAndShow(doc, dir.File("m.slb")));
    EXPECT_FALSE(doc.HasResults());

    // m.sds is written beside m.slb with no m.cut. A new document then loads one step and raises
    // no box, so step results load without a cut file.
    WriteAll(dir.File("m.sds"), OneStep());
    CKorbelDoc d;
    ASSERT_TRUE(OpenAndShow(d, dir.File("m.slb")));
    EXPECT_TRUE(d.HasResults());
    EXPECT_EQ(d.ResultsFlag(), 1);
    EXPECT_EQ(d.GetModelData()->GetStepCount(), 1);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// Results beside the model that cannot be read are told once, with the file
// and why; the model opens. A step file that ends early keeps no results;
// cut results that cannot be read leave the step results loaded.
TEST_F(KorbelDocOpen, ResultsThatCannotBeReadAreToldOnceWithTheirReason) {
    const std::string step = OneStep();
    // The step file is cut at its last END_STEP_DATA, so it loses its closing marker. The ASSERT
    // proves the marker was there to cut.
    const std::string unfinished = step.substr(0, step.rfind("END_STEP_DATA"));
    ASSERT_NE(unfinished, step);
    // The cut file "2 5 9\nA\n" is 6 + 2 = 8 bytes, which the expected reason says cannot hold 2
    // cut lines, 5 points and 9 columns.
    const struct {
        const char* what;
        std::string sds;
        const char* cut;  // nullptr: no cut file
        std::string why;  // "" no box
        bool results;
    } cases[] = {
        {"steps end early", unfinished, nullptr,
         "the step results m.sds: the file ends after step 1, without END_STEP_DATA", false},
        {"steps end early, cut results read", unfinished, "0 0 0\n",
         "the step results m.sds: the file ends after step 1, without END_STEP_DATA", false},
        {"cut results end in their names", step, "2 5 9\nA\n",
         "the cut line results m.cut: its counts (2 cut lines, 5 points, 9 columns) do not fit a file of 8 bytes",
         true},
        {"both read", step, "0 0 0\n", "", true},
    };
    for (const auto& c : cases) {
        Scratch dir;
        const std::string path = dir.File("m.slb");
        WriteAll(path, OnePlate());
        WriteAll(dir.File("m.sds"), c.sds);
        if (c.cut) WriteAll(dir.File("m.cut"), c.cut);
        driver.ClearLogs();
        CKorbelDoc d;
        ASSERT_TRUE(OpenAndShow(d, path)) << c.what;
        EXPECT_EQ(d.HasResults(), c.results) << c.what;
        if (c.why.empty()) {
            EXPECT_TRUE(driver.MessageBoxes().empty()) << c.what;
            continue;
        }
        ASSERT_EQ(driver.MessageBoxes().size(), 1u) << c.what;
        std::string why = c.why;
        // The expected reasons use short names. Replacing the one character "m" of the first "m."
        // with the scratch path turns "m.sds" into "<dir>/m.sds", and likewise "m.cut" in the cut
        // case.
        why.replace(why.find("m."), 1, dir.File("m"));
        EXPECT_EQ(driver.MessageBoxes()[0].text,
                  "The results of \"" + path + "\" could not be read: " + why + ".\nRun the analysis again.")
            << c.what;
        EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Exclamation) << c.what;
    }
}

// A file without a first word is no model of an early version: its reason
// is told in the one box of a failed read, with no conversion offered.
TEST_F(KorbelDocOpen, FilesWithoutAFirstWordSayWhyWithoutOfferingAConversion) {
    // The 100000 "V"s contain no blank, so the whole file is one word too long for the reader. No
    // box is scripted and exactly one is expected, so no conversion question comes in any case.
    const struct {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"blank", " \n\t\n", "the file holds no word"},
        {"endless first word", std::string(100000, 'V'), "the file begins with a word longer than any of a model file"},
    };
    for (const auto& c : cases) {
        Scratch dir;
        WriteAll(dir.File("m.slb"), c.text);
        driver.ClearLogs();
        CKorbelDoc d;
        EXPECT_FALSE(OpenAndShow(d, dir.File("m.slb"))) << c.what;
        ASSERT_EQ(driver.MessageBoxes().size(), 1u) << c.what;
        EXPECT_EQ(driver.MessageBoxes()[0].text, "Error reading file \"" + dir.File("m.slb") + "\"\n" + c.why)
            << c.what;
        EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Exclamation) << c.what;
    }
}

// A run killed before it was over leaves its lock with no holder: opening
// the model says that the last run did not finish and loads none of its
// partial results. A lock held by a run in progress, or none, says nothing.
TEST_F(KorbelDocOpen, ModelOfAKilledRunSaysThatTheRunDidNotFinish) {
    Scratch dir;
    const std::string path = dir.File("m.slb");
    WriteAll(path, OnePlate());
    WriteAll(dir.File("m.sds"), OneStep());
    // The lock is plain text written at the path RunLockPath gives for the model. Without it, the
    // same m.sds loads, as the last open in this test shows (flag 1).
    WriteAll(RunLockPath(path), "process 999999999 (brennix-run) on elsewhere\n");
    ASSERT_TRUE(OpenAndShow(doc, path));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "The last analysis of \"" + path +
                                                 "\" did not finish: its partial results are not loaded.\n"
                                                 "Run the analysis again.");
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Exclamation);
    EXPECT_FALSE(doc.HasResults());
    EXPECT_EQ(doc.ResultsFlag(), 0);
    EXPECT_TRUE(fs::exists(dir.File("m.sds")));  // nothing deleted

    driver.ClearLogs();
    {
        // While this RunLock holds the model's lock inside the block, the open raises no box.
        // After the block, the open also loads the results, so the stale lock no longer stops
        // them.
        RunLock running;
        ASSERT_TRUE(running.Acquire(path, "test_app"));
        CKorbelDoc d;
        ASSERT_TRUE(OpenAndShow(d, path));
        EXPECT_TRUE(driver.MessageBoxes().empty());
    }
    CKorbelDoc d;
    ASSERT_TRUE(OpenAndShow(d, path));
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(d.ResultsFlag(), 1);
}

// The document raises no box of its own when it opens or saves: it tells
// why it failed, or the note of an opening that went on, with the icon of
// its box, for the caller that owns the window to show once.
TEST_F(KorbelDocTest, OpeningAndSavingTellWhatTheCallerShows) {
    // Three failure paths share one model folder: a folder named like a model, a model whose run
    // lock has no holder, and a save to a name with a line break.
    Scratch dir;
    const std::string path = dir.File("m.slb");
    WriteAll(path, OnePlate());
    WriteAll(dir.File("m.sds"), OneStep());
    WriteAll(RunLockPath(path), "process 999999999 (brennix-run) on elsewhere\n");
    fs::create_directory(dir.File("d.slb"));
    // The newline in the name makes the save fail with a Stop-icon failure whose text comes from
    // ControlCharacterRefusal. The check after the loop shows that no file of that name was made.
    const std::string renamed = dir.File("line\nbreak.slb");
    const struct {
        const char* what;
        std::function<bool(CKorbelDoc&)> call;
        bool succeeds;
        std::string told;
        ui::Icon icon;
    } cases[] = {
        {"a folder", [&](CKorbelDoc& d) { return d.OnOpenDocument(dir.File("d.slb")); }, false,
         "Can not open \"" + dir.File("d.slb") + "\": is a folder", ui::Icon::Exclamation},
        {"a run that did not finish", [&](CKorbelDoc& d) { return d.OnOpenDocument(path); }, true,
         "The last analysis of \"" + path +
             "\" did not finish: its partial results are not loaded.\n"
             "Run the analysis again.",
         ui::Icon::Exclamation},
        {"a name the run cannot use", [&](CKorbelDoc& d) { return d.OnSaveDocument(renamed); }, false,
         ControlCharacterRefusal(renamed).Why(), ui::Icon::Stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CKorbelDoc d;
        ASSERT_TRUE(d.OnNewDocument());
        driver.ClearLogs();
        // Calling OnOpenDocument or OnSaveDocument directly, without ShowTold, shows no box. The
        // failure waits in the document, and TakeTold hands it over once, leaving nothing for the
        // second call.
        EXPECT_EQ(c.call(d), c.succeeds);
        EXPECT_TRUE(driver.MessageBoxes().empty());
        const std::vector<Failure> told = d.TakeTold();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].Why().rfind(c.told, 0), 0u) << told[0].Why();
        EXPECT_EQ(told[0].Icon(), c.icon);
        EXPECT_TRUE(d.TakeTold().empty());
    }
    EXPECT_FALSE(fs::exists(renamed));
}

// A model that needs more memory than there is is refused with its size,
// the program going on with an empty model. (Under AddressSanitizer memory
// never runs out with an exception, so the open is made to run out.)
TEST_F(KorbelDocOpen, ModelTooLargeForTheMemoryIsRefusedWithItsSize) {
    // DeleteContents throws bad_alloc, so the open runs out of memory. The expected message
    // carries the file's size from text.size() and uses the Stop icon.
    class StarvedDoc : public CKorbelDoc {
        void DeleteContents() override { throw std::bad_alloc(); }
    };
    Scratch dir;
    const std::string text = OnePlate();
    WriteAll(dir.File("m.slb"), text);
    StarvedDoc doc;
    EXPECT_FALSE(OpenAndShow(doc, dir.File("m.slb")));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "The model file " + dir.File("m.slb") + " (" +
                                                 std::to_string(text.size()) +
                                                 " bytes) needs more memory than there is.");
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Stop);
    // After the refusal the document still holds model data, with no nodes.
    ASSERT_NE(doc.GetModelData(), nullptr);
    EXPECT_EQ(doc.GetModelData()->GetNodeCount(), 0);
}

TEST_F(KorbelDocTest, NewModelIsUnmodifiedWithoutResults) {
    ASSERT_NE(doc.GetModelData(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.ModelChanged());
    EXPECT_EQ(doc.ResultsFlag(), 0);
    EXPECT_NE(doc.GetModelData()->GetNodeTable(), nullptr);
}

// Another program wrote the model file after this document read it: a save
// or a run (which saves first) asks before writing over it. Yes writes, No
// reloads the file, Cancel leaves both as they are; an unchanged file is
// written without a question.
TEST_F(KorbelDocTest, WritingOverAFileChangedOnDiskAsksFirst) {
    // Builds a plate whose TITLE block follows the version line. The other program's title is
    // longer than "Ours", so the rewritten file also differs in size.
    const auto titled = [](const std::string& title) {
        const std::string plate = OnePlate();
        return "V4.1\nTITLE\n" + title + "\n" + plate.substr(plate.find('\n') + 1);
    };
    // Yes writes "Mine" and clears the flag. No reloads the other program's file into the
    // document. Cancel leaves the file and the model as they are, still modified. Both run cases
    // return 0 from RunAnalysis.
    const struct {
        const char* what;
        bool run;
        int answer;
        const char* fileAfter;
        const char* modelAfter;
        bool modifiedAfter;
    } cases[] = {
        {"save, Yes", false, ui::IDYES, "Mine", "Mine", false},
        {"save, No", false, ui::IDNO, "Theirs, a longer title", "Theirs, a longer title", false},
        {"save, Cancel", false, ui::IDCANCEL, "Theirs, a longer title", "Mine", true},
        {"run, Cancel", true, ui::IDCANCEL, "Theirs, a longer title", "Mine", true},
        {"run, No", true, ui::IDNO, "Theirs, a longer title", "Theirs, a longer title", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch dir;
        const std::string path = dir.File("m.slb");
        WriteAll(path, titled("Ours"));
        CKorbelDoc d;
        d.Factories() = DocDialogFactories{};
        // The program folder is the scratch folder. The m.sin check shows that no case writes a
        // solver input.
        d.SetProgramFolder(dir.Path());
        ASSERT_TRUE(OpenAndShow(d, path));
        d.SetPathName(path, false);
        d.GetModelData()->SetModelTitle("Mine");
        d.SetModifiedFlag(true);
        // This write comes after the open, so the file on disk is no longer the one the document
        // read.
        WriteAll(path, titled("Theirs, a longer title"));
        driver.ClearLogs();
        // The question is matched by the start of its text, with the model's path on its own line.
        driver.ExpectMessageBox(c.answer,
                                "The model file\n" + path + "\nwas changed on disk since it was read or saved here");
        if (c.run)
            EXPECT_EQ(d.RunAnalysis(), 0);
        else
            EXPECT_EQ(d.DoFileSave(), c.answer == ui::IDYES);
        // AllScriptsUsed proves the question was really asked, and the count proves it was asked
        // only once.
        EXPECT_TRUE(driver.AllScriptsUsed());
        EXPECT_EQ(driver.MessageBoxes().size(), 1u);
        ModelData back;
        ASSERT_EQ(back.ReadModelFile(path, true).Code(), 0);
        EXPECT_EQ(back.GetTitle(), c.fileAfter);
        EXPECT_EQ(d.GetModelData()->GetTitle(), c.modelAfter);
        EXPECT_EQ(d.IsModified(), c.modifiedAfter);
        EXPECT_FALSE(fs::exists(dir.File("m.sin")));

        // What the document wrote or read last is not asked about again.
        if (c.answer == ui::IDCANCEL) continue;
        // After Yes or No the document has recorded the file it wrote or read. Cancel is skipped
        // above because the file still differs from what the document knows.
        driver.ClearLogs();
        d.GetModelData()->SetModelTitle("Mine again");
        d.SetModifiedFlag(true);
        EXPECT_TRUE(d.DoFileSave());
        EXPECT_TRUE(driver.MessageBoxes().empty());
        ASSERT_EQ(back.ReadModelFile(path, true).Code(), 0);
        EXPECT_EQ(back.GetTitle(), "Mine again");
    }
}

// Results whose model file was written after the run that made them (its
// solver input is written just after the run's save) say so when opened.
TEST_F(KorbelDocOpen, ResultsOfAnEarlierStateOfTheModelSaySo) {
    // The model's write time is set 5 s after or before that of m.sin. Only a model newer than its
    // solver input gets the earlier-state box, and the results load in both cases.
    for (const bool changedAfter : {true, false}) {
        SCOPED_TRACE(changedAfter);
        Scratch dir;
        WriteAll(dir.File("m.slb"), OnePlate());
        WriteAll(dir.File("m.sin"), "input\n");
        WriteAll(dir.File("m.sds"), OneStep());
        const auto input = fs::last_write_time(dir.File("m.sin"));
        fs::last_write_time(dir.File("m.slb"), input + std::chrono::seconds(changedAfter ? 5 : -5));
        driver.ClearLogs();
        CKorbelDoc d;
        ASSERT_TRUE(OpenAndShow(d, dir.File("m.slb")));
        EXPECT_TRUE(d.HasResults());
        if (changedAfter) {
            ASSERT_EQ(driver.MessageBoxes().size(), 1u);
            EXPECT_EQ(driver.MessageBoxes()[0].text,
                      "The results of \"" + dir.File("m.slb") +
                          "\" were computed for an earlier state of the model: the model file was changed after "
                          "the analysis.\nRun the analysis again for results of the model shown.");
        } else {
            EXPECT_TRUE(driver.MessageBoxes().empty());
        }
    }
}

TEST_F(KorbelDocTest, SaveWritesTheModelFileOrKeepsBothFlags) {
    Scratch dir;
    WriteAll(dir.File("m.slb"), OnePlate());
    ASSERT_TRUE(OpenAndShow(doc, dir.File("m.slb")));
    doc.GetModelData()->SetModelTitle("Saved");
    doc.SetModifiedFlag(true);
    // A save under a new name clears both flags, and n.slb reads back with the title and the
    // single element.
    ASSERT_TRUE(SaveAndShow(doc, dir.File("n.slb")));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.ModelChanged());
    ModelData back;
    ASSERT_EQ(back.ReadModelFile(dir.File("n.slb"), true).Code(), 0);
    EXPECT_EQ(back.GetTitle(), "Saved");
    EXPECT_EQ(back.GetElementCount(), 1);

    // Every scratch name the model file's writer tries is taken, so the
    // write fails after the file itself was found writable: the box says
    // so with the system's reason, as a save by the run does.
    doc.GetModelData()->SetModelTitle("Lost");
    // The edit is marked again, so a failed save can be seen to keep both flags.
    doc.SetModifiedFlag(true);
    const std::string target = dir.File("n.slb");
    // Names run from target + ".tmp" + pid + "_0" to "_99", 100 in all. Each is made a directory,
    // so creating a file by that name fails with EEXIST, whose system text ends the expected box.
    for (int i = 0; i < 100; ++i)
        fs::create_directory(target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(i));
    EXPECT_FALSE(SaveAndShow(doc, target));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "Can not save the model file\n" + target + "\nPlease Check.\n" + std::strerror(EEXIST));
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.ModelChanged());
}

using KorbelDocOpeners = KorbelDocTest;

// A second opener replaces the first section cut dialog: two are made, only one is alive, and the
// slot holds the newer.
TEST_F(KorbelDocOpeners, SectionCutTwiceLeavesTheNewestDialogOnly) {
    doc.Factories().sectionCut = made.Factory();
    doc.ShowSectionCutDialog(view);
    doc.ShowSectionCutDialog(view);
    ASSERT_EQ(made.dialogs.size(), 2u);
    EXPECT_EQ(LiveTestDialogs(), 1);
    EXPECT_EQ(doc.SlotDialog(CKorbelDoc::SectionCutSlot), made.dialogs[1]);
    EXPECT_TRUE(made.dialogs[1]->IsWindowVisible());
}

// createdAt is taken in the create hook straight after Create. The opener then moves the window 50
// pixels right and down and keeps its size.
TEST_F(KorbelDocOpeners, ModelessDialogsOpenFiftyPixelsRightAndDown) {
    doc.Factories().xyPlot = made.Factory();
    doc.ShowXYPlotDialog(view);
    ASSERT_EQ(made.dialogs.size(), 1u);
    const ui::Rect was = made.dialogs[0]->createdAt;
    const ui::Rect now = made.dialogs[0]->GetWindowRect();
    EXPECT_EQ(now.x, was.x + 50);
    EXPECT_EQ(now.y, was.y + 50);
    EXPECT_EQ(now.w, was.w);
    EXPECT_EQ(now.h, was.h);
}

// Load, after Constraint, retargets the one dialog: one is made, reloaded once, and now of kind
// Load. Constraint and Load both log pick target 1 and distributed loads log 2.
TEST_F(KorbelDocOpeners, NodalActionsOfAnotherKindRetargetTheSameWindow) {
    doc.Factories().nodalActions = made.Factory();
    doc.ShowNodalActionsDialog(view, NodalKind::Constraint);
    doc.ShowNodalActionsDialog(view, NodalKind::Load);
    ASSERT_EQ(made.dialogs.size(), 1u);
    EXPECT_EQ(made.dialogs[0]->kind, DocDialogKind{NodalKind::Load});
    EXPECT_EQ(made.dialogs[0]->reloads, 1);
    EXPECT_EQ(LiveTestDialogs(), 1);
    EXPECT_EQ(doc.PickMode(), DocPickMode::NodalActions);
    doc.ShowNodalActionsDialog(view, NodalKind::DistributedLoad);  // distributed loads pick elements
    EXPECT_EQ(view.calls, (std::vector<std::string>{"PickTarget 1", "PickTarget 1", "PickTarget 2"}));
}

// Opening material data switches the pick mode away from nodal, so "7" reaches only the material
// dialog. "29" reaches the edge dialog. "1" under SetMembers and "2" under NoDialog reach no
// dialog.
TEST_F(KorbelDocOpeners, PicksReachOnlyTheDialogOfThePickMode) {
    Made nodal, material, edge;
    doc.Factories().nodalActions = nodal.Factory();
    doc.Factories().materialData = material.Factory();
    doc.Factories().edgeActions = edge.Factory();
    doc.ShowNodalActionsDialog(view, NodalKind::Constraint);
    doc.ShowMaterialDataDialog(view);
    EXPECT_EQ(doc.PickMode(), DocPickMode::MaterialData);
    doc.DispatchPick("7");
    doc.ShowEdgeActionsDialog(view, EdgeKind::Load);
    doc.DispatchPick("29");                    // element 7, side 1
    doc.SetPickMode(DocPickMode::SetMembers);  // no set-members dialog is open
    doc.DispatchPick("1");
    doc.SetPickMode(DocPickMode::NoDialog);
    doc.DispatchPick("2");
    EXPECT_TRUE(nodal.dialogs[0]->picks.empty());
    EXPECT_EQ(material.dialogs[0]->picks, std::vector<std::string>{"7"});
    EXPECT_EQ(edge.dialogs[0]->picks, std::vector<std::string>{"29"});
}

// With empty factories each opener does nothing: no pick mode, no sets count, no view call and no
// window.
TEST_F(KorbelDocOpeners, WithoutAFactoryNothingOpens) {
    doc.ShowNodalActionsDialog(view, NodalKind::Constraint);
    doc.ShowSetsDialog(SetKind::Node, view);
    doc.ShowNodeDataDialog(view);
    EXPECT_EQ(doc.PickMode(), DocPickMode::NoDialog);
    EXPECT_EQ(doc.SetsDialogOpen(), 0);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(driver.LiveWindows().empty());
}

// The runner returns IDOK and notes a model change only while `change` is set. The document is
// marked only on that second run.
TEST_F(KorbelDocOpeners, ModalDialogsMarkTheDocumentWhenTheModelChanged) {
    bool change = false;
    const ModalRunner runner = [&](const DocDialogRequest& request) {
        if (change) request.doc.GetModelData()->NoteChange();
        return ui::IDOK;
    };
    doc.Factories().nodeData = runner;
    doc.Factories().title = runner;
    // Closed unchanged: the grid's highlight goes all the same.
    doc.ShowNodeDataDialog(view);
    // Closing the node grid sends highlight state code 0 with text "0", then a rebuild and a
    // repaint, changed or not.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"HighlightState 0 0", "Rebuild", "Repaint"}));

    view.calls.clear();
    change = true;
    doc.ShowNodeDataDialog(view);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.calls, (std::vector<std::string>{"HighlightState 0 0", "Rebuild", "Repaint"}));

    // The title leaves the picture alone.
    view.calls.clear();
    // The flag is cleared first, so the title dialog alone marks the document. It makes no call to
    // the view.
    doc.SetModifiedFlag(false);
    doc.ShowTitleDialog(view);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(view.calls.empty());
}

// Node, Element, Node makes three sets dialogs, and two stay alive. The node sets slot holds the
// third, made after the element one.
TEST_F(KorbelDocOpeners, SetsDialogsAreRecreatedPerKindAndTheSetDialogRetargeted) {
    Made sets, members;
    doc.Factories().sets = sets.Factory();
    doc.Factories().setMembers = members.Factory();
    doc.ShowSetsDialog(SetKind::Node, view);
    doc.ShowSetsDialog(SetKind::Element, view);
    doc.ShowSetsDialog(SetKind::Node, view);
    EXPECT_EQ(LiveTestDialogs(), 2);
    EXPECT_EQ(doc.SetsDialogOpen(), 1);
    EXPECT_EQ(doc.SlotDialog(CKorbelDoc::NodeSetsSlot), sets.dialogs[2]);

    // The set-members dialog is made once and then retargeted to Edge and "RIM". Each opener logs
    // its pick target (node 1, edge 3), the set's highlight, a rebuild and a repaint.
    doc.ShowSetDialog(SetKind::Node, "A", sets.dialogs[2], view);
    doc.ShowSetDialog(SetKind::Edge, "RIM", sets.dialogs[2], view);
    ASSERT_EQ(members.dialogs.size(), 1u);
    EXPECT_EQ(members.dialogs[0]->kind, DocDialogKind{SetKind::Edge});
    EXPECT_EQ(members.dialogs[0]->setName, "RIM");
    EXPECT_EQ(doc.PickMode(), DocPickMode::SetMembers);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"PickTarget 1", "HighlightState 1 A", "Rebuild", "Repaint",
                                                    "PickTarget 3", "HighlightState 3 RIM", "Rebuild", "Repaint"}));
    view.calls.clear();
    // Closing the sets dialog brings the count back to 0 and clears the highlight with the same
    // three calls.
    doc.OnSetsDialogClosed();
    EXPECT_EQ(doc.SetsDialogOpen(), 0);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"HighlightState 0 0", "Rebuild", "Repaint"}));
}

TEST_F(KorbelDocOpeners, ClosingAGridEndsItsPickingAndRestoresTheView) {
    doc.Factories().nodalActions = made.Factory();
    doc.ShowNodalActionsDialog(view, NodalKind::Load);
    doc.GetModelData()->NoteChange();
    view.calls.clear();
    // Closing the nodal grid marks the document for the noted change and sets the pick mode to
    // NoDialog. It then clears the highlight, rebuilds, repaints, sets pick target 0 and tells the
    // view last.
    doc.OnNodalActionsDialogClosed();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.PickMode(), DocPickMode::NoDialog);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"HighlightState 0 0", "Rebuild", "Repaint", "PickTarget 0", "NodalClosed"}));
}

TEST_F(KorbelDocOpeners, SetChosenInThePickerGoesToTheNonlinearDialog) {
    Scratch dir;
    std::string text = OnePlate();
    text.insert(text.find("END_DATA"), "NODESET_DATA\n*\tALL\nEND_ALL\n*\tA\n*\t1\t2\t1\nEND_A\nEND_NODESET_DATA\n");
    WriteAll(dir.File("m.slb"), text);
    ASSERT_TRUE(OpenAndShow(doc, dir.File("m.slb")));

    Made nonlinear, picker;
    std::string nodeText, setName;
    // Each factory wraps a Made factory and adds a hook. The nonlinear dialog gets the one that
    // receives a node set, and the picker gets the one that reports the chosen set, always "A".
    doc.Factories().nodalNonlinear = [&](const DocDialogRequest& r) {
        DocDialog d = nonlinear.Factory()(r);
        d.takeNodeSet = [&](const std::string& t, const std::string& n) { nodeText = t, setName = n; };
        return d;
    };
    doc.Factories().setSelection = [&](const DocDialogRequest& r) {
        DocDialog d = picker.Factory()(r);
        d.chosenSetName = [] { return std::string("A"); };
        return d;
    };
    doc.ShowNodalNonlinearDialog(view);
    doc.ShowSetSelection(view);
    EXPECT_FALSE(nonlinear.dialogs[0]->IsShown());  // hidden while the picker is open
    // OnSetSelected takes the picker's "A" and hands the nonlinear dialog the text UserSet "A" and
    // the name. It shows that dialog again, hides the picker, and highlights the set as nodes 1,2.
    doc.OnSetSelected();
    EXPECT_TRUE(nonlinear.dialogs[0]->IsShown());
    EXPECT_FALSE(picker.dialogs[0]->IsShown());
    EXPECT_EQ(nodeText, "UserSet \"A\"");
    EXPECT_EQ(setName, "A");
    EXPECT_EQ(view.calls.back(), "Highlight 1 1,2");
}

TEST_F(KorbelDocOpeners, PickLabelNamesTheNextSetHoldingTheItem) {
    Scratch dir;
    std::string text = OnePlate();
    text.insert(text.find("END_DATA"),
                "NODESET_DATA\n*\tALL\nEND_ALL\n*\tA\n*\t1\t2\t1\nEND_A\n*\tB\n*\t2\t4\t1\n"
                "END_B\nEND_NODESET_DATA\n");
    WriteAll(dir.File("m.slb"), text);
    ASSERT_TRUE(OpenAndShow(doc, dir.File("m.slb")));
    // With no dialog taking picks the label is "0". With the nodal grid open, node 2 is labelled A
    // and node 3 B.
    EXPECT_EQ(doc.FormatPickLabel(2), "0");  // no routed dialog

    Made nodal, members;
    doc.Factories().nodalActions = nodal.Factory();
    doc.Factories().setMembers = members.Factory();
    doc.ShowNodalActionsDialog(view, NodalKind::Constraint);
    EXPECT_EQ(doc.FormatPickLabel(2), "A");
    EXPECT_EQ(doc.FormatPickLabel(3), "B");
    // The set being edited is passed over.
    doc.ShowSetDialog(SetKind::Node, "A", nullptr, view);
    // While set A is edited it is passed over, so node 2 is labelled B and node 1 ALL.
    EXPECT_EQ(doc.FormatPickLabel(2), "B");
    EXPECT_EQ(doc.FormatPickLabel(1), "ALL");
}

}  // namespace
