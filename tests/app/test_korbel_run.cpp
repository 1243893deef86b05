// Computations > Run Analysis through the view and the document: Save As
// first for a new model, the results question, model errors, the solver
// route with a stand-in solver library, the separate analysis program, and
// every failure the run reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "KorbelTestSupport.h"
#include "app/KorbelApp.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/SplashWindow.h"
#include "app/TextFileWindow.h"
#include "app/run/RunLock.h"
#include "app/run/RunMessages.h"
#include "model/ModelData.h"
#include "platform/ui/App.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Frame.h"
#include "platform/ui/HeadlessTest.h"
#include "platform/ui/Services.h"
#include "solver/api/parvane.h"

using namespace korbeltest;
using bridgetest::Lines;

namespace {

namespace fs = std::filesystem;

// What the stand-in solver saw during its call, and what it is to do.
struct SolverCall {
    // Set by the test.
    int status = 0;
    std::string sds;  // canned step results ("" leaves the file empty, as a refused run does)
    std::string cut;  // canned cut results ("" writes none)
    std::string sms;  // lines added to the message file ("" adds none)
    ui::Headless* driver = nullptr;
    // Recorded.
    int calls = 0;
    std::string folder;
    std::string list;
    bool marker = false;
    int waitCursor = 0;
    std::string progressTitle;
    std::string progressSubtitle;
    bool progressShown = false;
    std::size_t boxesBefore = 0;
    std::string modelText;  // the model file as the solver found it
};
SolverCall g_solver;
// A run that waits for a stop request after writing its results: the
// solver's thread says when it waits and hears the request.
bool g_waitForStop = false;
std::atomic<bool> g_solverWaiting{false};
std::atomic<bool> g_stopAsked{false};

}  // namespace

// The stand-in library's ITORVE hands its call here.
extern "C" __attribute__((visibility("default"))) int BrennixTestSolverCall(int mode) {
    SolverCall& s = g_solver;
    ++s.calls;
    s.folder = fs::current_path().string();
    s.list = ReadAll("torve.dat");
    s.marker = ui::FindGlobalMarker("Brennix");
    s.waitCursor = s.driver ? s.driver->WaitCursorDepth() : 0;
    s.progressTitle = CSplashWindow::Title();
    s.progressSubtitle = CSplashWindow::Subtitle();
    s.progressShown = CSplashWindow::Current() && CSplashWindow::Current()->IsWindowVisible();
    s.boxesBefore = s.driver ? s.driver->MessageBoxes().size() : 0;
    const std::vector<std::string> files = Lines(s.list);
    if (files.size() == 6) {
        s.modelText = ReadAll(files[0]);
        WriteAll(files[3], s.sds);
        if (!s.cut.empty()) WriteAll(files[5], s.cut);
        if (!s.sms.empty()) WriteAll(files[4], ReadAll(files[4]) + s.sms);
    }
    if (g_waitForStop) {
        // Runs until the program asks it to stop (a minute at most, so that
        // a program that never asks fails the test instead of hanging it).
        g_solverWaiting = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!g_stopAsked && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        g_solverWaiting = false;
        if (g_stopAsked) return parvane::kStatusStopped;
    }
    return mode == 2 ? s.status : -1;
}

extern "C" __attribute__((visibility("default"))) void BrennixTestSolverStop() { g_stopAsked = true; }

namespace {

// OnePlate with its corners counter-clockwise in the plate's frame (y, -z)
// and on springs across its plane, as the model check before a run wants.
std::string RunPlate() {
    std::string text = OnePlate();
    const std::string element = "*\t1\t1\t1\t2\t3\t4\nEND_ELEMENT_DATA\n";
    text.replace(text.find(element), element.size(),
                 "*\t1\t1\t4\t3\t2\t1\nEND_ELEMENT_DATA\nDISTRIBUTED_STIFFNESS_DATA\n"
                 "*\t1\t 1  0  0  0  0  0 \t10000\t0\t0\t0\t0\t0\nEND_DISTRIBUTED_STIFFNESS_DATA\n");
    return text;
}

class KorbelRun : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        cwd_ = fs::current_path();
        CSplashWindow::ResetState();
        g_solver = SolverCall{};
        g_waitForStop = false;
        g_solverWaiting = false;
        g_stopAsked = false;
        g_solver.driver = &driver;
        g_solver.sds = OneStep();
        doc.Factories() = DocDialogFactories{};
        doc.SetProgramFolder(BRENNIX_FAKE_PARVANE_DIR);
        view.SetDocument(&doc);
        folder = fs::canonical(dir.Path()).string();
        path = folder + "/m.slb";
        // The analysis marker is per user: other test programs running at
        // the same time add and delete theirs, so this one gets a folder
        // of its own.
        if (const char* run = std::getenv("XDG_RUNTIME_DIR")) savedRuntimeDir_ = run;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override {
        CSplashWindow::ResetState();
        view.SetDocument(nullptr);
        fs::current_path(cwd_);
        if (savedRuntimeDir_)
            ::setenv("XDG_RUNTIME_DIR", savedRuntimeDir_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        ui::HeadlessTest::TearDown();
    }
    void Open(const std::string& text) {
        WriteAll(path, text);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.SetPathName(path, false);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::vector<std::string> Edited() const {
        std::vector<std::string> files;
        for (const auto& line : driver.Log())
            if (line.rfind("TextEditor ", 0) == 0) files.push_back(line.substr(11));
        return files;
    }

    Scratch dir;
    std::string folder;
    std::string path;
    CKorbelDoc doc;
    CKorbelView view;

private:
    fs::path cwd_;
    std::optional<std::string> savedRuntimeDir_;
};

// A run whose linear soil was left pulling completes, and says so where the
// user looks when it ends: the completion box and the status line.
TEST_F(KorbelRun, ACompletedRunTellsOfASoilLeftInTension) {
    Open(RunPlate());
    const std::string note =
        "the soil carries tension at 12 nodes (largest 7.09): a real soil would let the slab lift there";
    g_solver.sms = " step     1\n  *** note: " + note + "\n";
    view.OnRunAnalysis();
    ASSERT_EQ(g_solver.calls, 1);
    EXPECT_EQ(doc.LastRunOutcome().soilNote, note);
    EXPECT_EQ(CSplashWindow::Title(), "Analysis Completed...");
    EXPECT_EQ(CSplashWindow::Subtitle(), note);
    EXPECT_EQ(RunStatusText(doc.LastRunOutcome()), "Analysis completed; " + note);
    // The progress window closes by itself: a box that stays says it.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Analysis completed; " + note});
    EXPECT_EQ(doc.ResultsFlag(), 1);
}

TEST_F(KorbelRun, SolverRouteWritesTheListCallsTheLibraryAndReadsTheResults) {
    Open(RunPlate());
    g_solver.cut =
        ("2 5 9\nA B C D E F G H I\n2\n1 0 0 0 0 0 0 0 0 0\n2 0 0 0 0 0 0 0 0 0\n"
         "3\n1 0 0 0 0 0 0 0 0 0\n2 0 0 0 0 0 0 0 0 0\n3 0 0 0 0 0 0 0 0 0\n");
    WriteAll(folder + "/m.cut", "old cut results\n");  // deleted before the run
    view.OnRunAnalysis();

    ASSERT_EQ(g_solver.calls, 1);
    const std::string base = folder + "/m";
    EXPECT_EQ(g_solver.list,
              path + "\n" + base + ".sin\n" + base + ".sou\n" + base + ".sds\n" + base + ".sms\n" + base + ".cut\n");
    EXPECT_EQ(g_solver.folder, folder);
    EXPECT_EQ(fs::current_path().string(), folder);  // stays the document's folder
    EXPECT_TRUE(g_solver.marker);
    EXPECT_EQ(g_solver.waitCursor, 1);
    EXPECT_EQ(g_solver.progressTitle, "Analysis In Progress...");
    EXPECT_EQ(g_solver.progressSubtitle, "Please Wait...");
    EXPECT_TRUE(g_solver.progressShown);
    EXPECT_FALSE(ui::FindGlobalMarker("Brennix"));
    EXPECT_EQ(driver.WaitCursorDepth(), 0);
    EXPECT_FALSE(fs::exists(folder + "/torve.dat"));
    EXPECT_TRUE(fs::exists(base + ".sin"));
    EXPECT_EQ(Edited(), std::vector<std::string>{base + ".sms"});
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(doc.ResultsFlag(), 1);
    EXPECT_EQ(doc.GetModelData()->cutLineCount, 2);

    // "Analysis Completed..." closes itself at the first pump 100 ms later.
    ASSERT_NE(CSplashWindow::Current(), nullptr);
    EXPECT_EQ(CSplashWindow::Title(), "Analysis Completed...");
    EXPECT_EQ(CSplashWindow::Subtitle(), "");
    ui::PumpWindowMessages(*CSplashWindow::Current());
    EXPECT_EQ(CSplashWindow::Current(), nullptr);
}

// One step whose first result column holds scale x node number at each of
// the four nodes (the other columns 0).
std::string ScaledStep(double scale) {
    std::string sds = "step_data 26";
    for (int c = 0; c < 26; ++c) sds += " c";
    sds += " STEP 1";
    for (int n = 1; n <= 4; ++n) {
        sds += " " + std::to_string(n) + " " + std::to_string(scale * n);
        for (int c = 1; c < 26; ++c) sds += " 0";
    }
    return sds + " END_STEP_DATA\n";
}

// After a re-run the legend spans the new results, as after a step change,
// unless the user typed limits of his own: those stay.
TEST_F(KorbelRun, ARerunRefreshesTheAutomaticContourLimitsAndKeepsTypedOnes) {
    Open(RunPlate());
    g_solver.sds = ScaledStep(1.0);
    view.OnRunAnalysis();
    ModelData& m = *doc.GetModelData();
    ASSERT_TRUE(doc.HasResults());
    view.display.contourColumn = 1;
    view.SetContourRange();
    const auto limits = [&] {
        const auto [lo, hi, levels, increment] = view.GetContourLimits();
        return std::array<double, 3>{lo, hi, increment};
    };
    ASSERT_EQ(limits(), (std::array<double, 3>{1.0, 4.0, 0.3}));

    struct Rerun {
        double scale;
        bool typed;  // the user typed -10 .. 10 before the run
        std::array<double, 3> legend;
    } reruns[] = {
        {0.5, false, {0.5, 2.0, 0.15}},
        {-2.0, false, {-8.0, -2.0, 0.6}},
        {3.0, true, {-10.0, 10.0, 2.0}},
    };
    for (const Rerun& r : reruns) {
        SCOPED_TRACE(r.scale);
        if (r.typed) view.SetContourLimits({-10.0, 10.0, 10, 2.0});
        g_solver.sds = ScaledStep(r.scale);
        driver.ExpectMessageBox(ui::IDYES);  // the earlier results go
        view.OnRunAnalysis();
        ASSERT_TRUE(doc.HasResults());
        const std::array<double, 3> got = limits();
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[static_cast<size_t>(k)], r.legend[static_cast<size_t>(k)], 1e-12) << k;
    }
}

TEST_F(KorbelRun, CancelOnTheProgressWindowStopsTheRunAndMarksItsStepsUnfinished) {
    Open(RunPlate());
    const int nodes = doc.GetModelData()->GetNodeCount();
    const std::string base = folder + "/m";
    g_waitForStop = true;
    int presses = 0;
    bool lockHeld = false;
    driver.onPump = [&](ui::Window& w) {
        auto* progress = dynamic_cast<CSplashWindow*>(&w);
        if (!progress || !g_solverWaiting || presses > 0) return;
        ++presses;
        EXPECT_TRUE(CSplashWindow::CancelOffered());
        lockHeld = fs::exists(RunLockPath(path));
        // A click beside the button asks nothing; one on it cancels.
        const ui::Rect b = CSplashWindow::kCancelButton;
        progress->OnPopupClick({b.x - 5, b.y + b.h / 2});
        EXPECT_FALSE(CSplashWindow::CancelAsked());
        progress->OnPopupClick({b.x + b.w / 2, b.y + b.h / 2});
        EXPECT_TRUE(CSplashWindow::CancelAsked());
        EXPECT_EQ(CSplashWindow::Subtitle(), "Cancelling...");
    };
    view.OnRunAnalysis();
    driver.onPump = nullptr;

    ASSERT_EQ(presses, 1);
    EXPECT_TRUE(lockHeld);
    EXPECT_TRUE(g_stopAsked);
    const RunOutcome& run = doc.LastRunOutcome();
    EXPECT_EQ(run.end, RunEnd::Cancelled);
    EXPECT_EQ(run.solverStatus, parvane::kStatusStopped);
    EXPECT_EQ(RunStatusText(run), "Analysis cancelled: not a finished run (see the message file)");
    EXPECT_EQ(CSplashWindow::Title(), "Analysis Cancelled...");
    EXPECT_FALSE(CSplashWindow::CancelOffered());
    // The steps written so far are kept under the unfinished name and said
    // so in the message file; nothing is read back, no editor, no box.
    EXPECT_FALSE(fs::exists(base + ".sds"));
    EXPECT_EQ(ReadAll(base + ".unfinished.sds"), OneStep());
    EXPECT_NE(ReadAll(base + ".sms")
                  .find("\n *** Analysis cancelled: not a finished run. The steps written so far are in " + base +
                        ".unfinished.sds\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder + "/torve.dat"));
    EXPECT_EQ(doc.ResultsFlag(), 0);
    EXPECT_TRUE(Edited().empty());
    EXPECT_TRUE(driver.MessageBoxes().empty());
    // The model is as the run saved it, and the lock is free.
    EXPECT_EQ(ReadAll(path), g_solver.modelText);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetModelData()->GetNodeCount(), nodes);
    EXPECT_FALSE(fs::exists(RunLockPath(path)));

    // The next run goes through and offers nothing once it is over.
    g_waitForStop = false;
    view.OnRunAnalysis();
    EXPECT_EQ(doc.LastRunOutcome().end, RunEnd::Completed);
    EXPECT_EQ(RunStatusText(doc.LastRunOutcome()), "Analysis completed");
    EXPECT_EQ(doc.ResultsFlag(), 1);
    EXPECT_FALSE(CSplashWindow::CancelOffered());
    // Its results stand alone: the cancelled run's steps went.
    EXPECT_TRUE(fs::exists(base + ".sds"));
    EXPECT_FALSE(fs::exists(base + ".unfinished.sds"));
}

TEST_F(KorbelRun, UnnamedModelIsSavedFirstAndCancelDoesNothing) {
    Open(RunPlate());
    WriteAll(folder + "/m.sds", OneStep());
    ASSERT_TRUE(doc.OnOpenDocument(path));
    ASSERT_EQ(doc.ResultsFlag(), 1);
    doc.SetPathName("", false);

    driver.ExpectFileDialog(std::nullopt);
    view.OnRunAnalysis();
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_EQ(driver.FileDialogs()[0].request.title, "Save As - the model is named and saved before its analysis");
    EXPECT_EQ(g_solver.calls, 0);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_FALSE(fs::exists(folder + "/n.slb"));

    // After the save the results are gone from the new name: no question.
    driver.ExpectFileDialog(folder + "/n.slb");
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 1);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(Lines(g_solver.list).front(), folder + "/n.slb");
    EXPECT_EQ(doc.GetPathName(), folder + "/n.slb");
}

TEST_F(KorbelRun, ResultsQuestionKeepsOrDeletesTheResultFiles) {
    std::string text = RunPlate();
    text.insert(text.find("END_DATA"),
                "NONLINEAR_NODAL_STIFFNESS_DATA\n1\nPiles\n1,2\n0\n0\nNoSuchSpring\n0\n"
                "END_NONLINEAR_NODAL_STIFFNESS_DATA\n");
    WriteAll(folder + "/m.sds", OneStep());
    Open(text);
    ASSERT_EQ(doc.ResultsFlag(), 1);
    const char* exts[] = {".sds", ".sou", ".sms", ".cut"};
    for (const char* ext : exts)
        if (!fs::exists(folder + "/m" + ext)) WriteAll(folder + "/m" + ext, "old\n");

    driver.ExpectMessageBox(ui::IDNO, "Analysis will delete previous results\n Do you want to continue?");
    view.OnRunAnalysis();
    for (const char* ext : exts) EXPECT_TRUE(fs::exists(folder + "/m" + ext)) << ext;

    driver.ClearLogs();
    driver.ExpectMessageBox(ui::IDYES, "delete previous results");
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 0);
    // The box names the check's error (the message file was not shown).
    EXPECT_EQ(Texts().back(),
              "Model has errors. Please see message file for details\n\n"
              "Can not find data of nonlinear spring \"NoSuchSpring\"");
    EXPECT_TRUE(Edited().empty());
    for (const char* ext : {".sds", ".sou", ".cut"}) EXPECT_FALSE(fs::exists(folder + "/m" + ext)) << ext;
    // The message file holds the check's report, not the old text.
    EXPECT_NE(ReadAll(folder + "/m.sms").find("NoSuchSpring"), std::string::npos);
    EXPECT_EQ(doc.ResultsFlag(), 1);
}

TEST_F(KorbelRun, FailuresOfTheSolverRouteAreReported) {
    struct Case {
        const char* what;
        std::string libraryFolder;  // "" the stand-in
        int status;
        bool writeResults;
        std::vector<std::string> messages;
        bool called;
        bool results;
        const char* statusText;     // the status bar after the run
        const char* title = "";     // the progress window's last text, for a called solver
        const char* sds = nullptr;  // step results other than one step
        const char* cut = nullptr;  // cut results
    };
    Scratch empty, noExport;
    for (const char* lib : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6"})
        if (fs::exists(lib) && !fs::exists(noExport.File("Parvane_DLL.so")))
            fs::copy_file(lib, noExport.File("Parvane_DLL.so"));
    const std::string noLibrary = empty.Path() + "/";
    const Case cases[] = {
        {"no library",
         noLibrary,
         0,
         true,
         // The loader's reason stands before "Please Check.".
         {"Can not load Executable Library\n" + noLibrary + "Parvane_DLL.so\n" + noLibrary +
          "Parvane_DLL.so: cannot open shared object file: No such file or directory\nPlease Check."},
         false,
         false,
         "Analysis failed: the solver library could not be loaded"},
        {"no export",
         noExport.Path() + "/",
         0,
         true,
         {"Can not find function in Library\nPlease Check."},
         false,
         false,
         "Analysis failed: the solver library has no entry point"},
        {"analysis error",
         "",
         3,
         true,
         {"Analysis terminated with errors. Please see message file for details"},
         true,
         true,
         "Analysis terminated with errors (see the message file)",
         "Analysis Terminated..."},
        {"no step results",
         "",
         0,
         false,
         {},
         true,
         false,
         "Analysis ended without results (see the message file)",
         "Analysis Terminated..."},
        {"unreadable step results",
         "",
         0,
         true,
         {},
         true,
         false,
         // Why, on the status line: no box tells it.
         "Analysis ended: the results could not be read: the file ends inside its column captions",
         "Analysis Terminated...",
         "step_data\n26\nEND_STEP_DATA\n"},
        {"unreadable cut results",
         "",
         0,
         true,
         // The box, after the message file, says why.
         {"Error in reading cut line results.\nits counts (2 cut lines, 5 points, 9 columns) do not fit a file of 8 bytes"},
         true,
         true,
         "Analysis ended: the cut line results could not be read",
         "Analysis Terminated...",
         nullptr,
         "2 5 9\nA\n"},
        {"complete", "", 0, true, {}, true, true, "Analysis completed", "Analysis Completed..."},
    };
    ui::App app;
    app.SetMainFrame(std::make_unique<ui::Frame>());
    ui::Frame& frame = *app.MainFrame();
    frame.CreateStatusBar({"CAP"});
    for (const Case& c : cases) {
        CSplashWindow::ResetState();
        g_solver = SolverCall{};
        g_waitForStop = false;
        g_solverWaiting = false;
        g_stopAsked = false;
        g_solver.driver = &driver;
        g_solver.status = c.status;
        g_solver.sds = !c.writeResults ? "" : c.sds ? c.sds : OneStep();
        g_solver.cut = c.cut ? c.cut : "";
        driver.ClearLogs();
        fs::remove(folder + "/m.sds");
        Open(RunPlate());
        doc.SetProgramFolder(c.libraryFolder.empty() ? BRENNIX_FAKE_PARVANE_DIR : c.libraryFolder);
        view.OnRunAnalysis();
        EXPECT_EQ(Texts(), c.messages) << c.what;
        // The run's failure is the one box it raised, kept as shown; the cut
        // results that cannot be read are the view's box after the run.
        const Failure& failure = doc.LastRunOutcome().failure;
        const bool runFailed = !c.messages.empty() && !c.cut;
        EXPECT_EQ(failure.Failed(), runFailed) << c.what;
        EXPECT_EQ(failure.Why(), runFailed ? c.messages.front() : "") << c.what;
        EXPECT_EQ(failure.Icon(), runFailed ? ui::Icon::Stop : ui::Icon::None) << c.what;
        EXPECT_EQ(doc.LastRunOutcome().cutRead.Failed(), c.cut != nullptr) << c.what;
        EXPECT_EQ(g_solver.calls, c.called ? 1 : 0) << c.what;
        EXPECT_EQ(doc.ResultsFlag(), c.results ? 1 : 0) << c.what;
        EXPECT_EQ(Edited().size(), c.called ? 1u : 0u) << c.what;
        EXPECT_EQ(CSplashWindow::Current() != nullptr, c.called) << c.what;
        // Never "Completed" before a failure.
        if (c.called) {
            EXPECT_EQ(CSplashWindow::Title(), c.title) << c.what;
        }
        EXPECT_FALSE(fs::exists(folder + "/torve.dat")) << c.what;
        // The outcome stays when the pointer leaves the button that ran it.
        EXPECT_EQ(frame.GetStatusBar().message, c.statusText) << c.what;
        frame.UserHoverEnd();
        EXPECT_EQ(frame.GetStatusBar().message, c.statusText) << c.what;
        // The analysis error comes after the progress window's last text.
        if (c.status > 0) {
            EXPECT_EQ(g_solver.boxesBefore, 0u) << c.what;
        }
    }
}

TEST_F(KorbelRun, TheNextCommandClearsTheOutcomeAndAMissingEditorIsReported) {
    ui::App app;
    app.SetMainFrame(std::make_unique<ui::Frame>());
    ui::Frame& frame = *app.MainFrame();
    frame.CreateStatusBar({"CAP"});
    Open(RunPlate());
    driver.FailLaunches(true);
    std::string shown;
    driver.ExpectModal(
        [&](ui::Dialog& d) {
            shown = d.GetDlgItemText(CTextFileWindow::IDC_TEXT);
            d.UserClick(ui::IDOK);
        },
        CTextFileWindow::kTemplateId);
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 1);
    EXPECT_EQ(shown, ReadAll(folder + "/m.sms"));  // the message file, in the program
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(folder + "/m.sms"), std::string::npos) << Texts()[0];
    EXPECT_NE(Texts()[0].find("TextEditor"), std::string::npos) << Texts()[0];
    EXPECT_EQ(frame.GetStatusBar().message, "Analysis completed");
    ASSERT_TRUE(frame.ExecuteCommand(ui::cmd::ViewStatusBar));
    EXPECT_EQ(frame.GetStatusBar().message, ui::kIdleMessage);
    frame.UserHoverEnd();
    EXPECT_EQ(frame.GetStatusBar().message, ui::kIdleMessage);
}

// A run the solver refused: its box gives the reasons of the message file;
// an editor that starts but ends without showing the file (the desktop's
// opener finding no program for it) is reported, and the file is shown in
// the program.
TEST_F(KorbelRun, ARefusedRunNamesItsReasonsAndAFailedOpenerShowsTheFileInTheProgram) {
    ui::App app;
    Open(RunPlate());
    g_solver.status = 3;
    g_solver.sds.clear();
    g_solver.sms =
        " ****** Run Analysis ******\n"
        " V4.1 run of m.sin\n"
        "   *** Mindlin soil: the resultant of the vertical loads (599.035) lies 83.47 m from the centre\n"
        "   *** make the moment of the loads smaller than 16473.4\n"
        " ********* Analysis terminated **********\n"
        " Execution time 0.1 seconds.\n";
    view.OnRunAnalysis();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0],
              "Analysis terminated with errors. Please see message file for details\n\n"
              "*** Mindlin soil: the resultant of the vertical loads (599.035) lies 83.47 m from the centre\n"
              "*** make the moment of the loads smaller than 16473.4");
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Stop);
    // The step file the solver opened and never wrote to is gone.
    EXPECT_FALSE(fs::exists(folder + "/m.sds"));
    ASSERT_EQ(Edited(), std::vector<std::string>{folder + "/m.sms"});

    // The editor ends with a failure: the user is told, the file shown.
    std::string shown;
    driver.ExpectModal(
        [&](ui::Dialog& d) {
            shown = d.GetDlgItemText(CTextFileWindow::IDC_TEXT);
            d.UserClick(ui::IDOK);
        },
        CTextFileWindow::kTemplateId);
    driver.FailStartedPrograms("it ended with status 3");
    EXPECT_TRUE(driver.AllScriptsUsed());
    EXPECT_EQ(shown, ReadAll(folder + "/m.sms"));
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_NE(Texts()[1].find("\"xdg-open\" did not show\n" + folder + "/m.sms\n(it ended with status 3)"),
              std::string::npos)
        << Texts()[1];
    EXPECT_NE(Texts()[1].find("TextEditor"), std::string::npos) << Texts()[1];
}

// Once the text editor has failed in the session, a file is shown in the
// program at once: no editor started again, no box, no wait for it to fail.
// Another editor chosen is tried again.
TEST_F(KorbelRun, OnceTheEditorFailedFilesAreShownInTheProgramAtOnce) {
    CKorbelApp app;
    app.GetSettings().SetPath(folder + "/settings");
    Open(RunPlate());
    view.OnRunAnalysis();
    ASSERT_EQ(Edited(), std::vector<std::string>{folder + "/m.sms"});
    driver.ExpectModal([](ui::Dialog& d) { d.UserClick(ui::IDOK); }, CTextFileWindow::kTemplateId);
    driver.FailStartedPrograms("it ended with status 4");
    ASSERT_EQ(Texts().size(), 1u);  // the first failure is explained

    for (const char* extension : {".sms", ""}) {
        const std::string file = extension[0] ? folder + "/m" + extension : path;
        driver.ClearLogs();
        std::string shown, note;
        driver.ExpectModal(
            [&](ui::Dialog& d) {
                shown = d.GetDlgItemText(CTextFileWindow::IDC_TEXT);
                note = d.GetDlgItemText(CTextFileWindow::IDC_NOTE);
                d.UserClick(ui::IDOK);
            },
            CTextFileWindow::kTemplateId);
        view.OnViewFile(extension);
        EXPECT_TRUE(driver.AllScriptsUsed()) << file;
        EXPECT_EQ(shown, ReadAll(file)) << file;
        EXPECT_TRUE(Edited().empty()) << file;
        EXPECT_TRUE(driver.MessageBoxes().empty()) << file;
        EXPECT_EQ(note.rfind("The text editor \"xdg-open\" failed earlier in this session", 0), 0u) << note;
        EXPECT_NE(note.find("TextEditor"), std::string::npos) << note;
    }

    driver.ClearLogs();
    ui::SetTextEditorCommand("gedit");
    view.OnViewFile(".sms");
    EXPECT_EQ(Edited(), std::vector<std::string>{folder + "/m.sms"});
}

// The check's message file as it writes it: warnings, errors of one and of
// two lines, the closing banner. The box takes the errors' lines only, and
// no more than the limit.
TEST(RunMessages, TheCheckRefusalNamesTheErrorLinesAndNotTheWarnings) {
    Scratch dir;
    const std::string sms = dir.File("m.sms");
    WriteAll(sms,
             " ****** Check Model ******\n\n"
             "   Warning:\n"
             "       Inadequate data for nonlinear spring \"S\"\n"
             "    Error:\n"
             "      Can not find nodes assigned with nonlinear spring \"S\"\n"
             "      Please check node set \"Piles\"\n"
             "    Error:\n"
             "      Loads act in the plane of the slab (y, z or about x), but nothing holds its in-plane motion\n"
             "   Warning:\n"
             "       Nodal stiffnesses are ignored under the soil model\n"
             "\n ****** End of Model Check ******\n\n");
    EXPECT_EQ(CheckRefusalText(sms),
              "Model has errors. Please see message file for details\n\n"
              "Can not find nodes assigned with nonlinear spring \"S\"\n"
              "Please check node set \"Piles\"\n"
              "Loads act in the plane of the slab (y, z or about x), but nothing holds its in-plane motion");
    EXPECT_EQ(CheckErrorLines(sms, 2),
              (std::vector<std::string>{"Can not find nodes assigned with nonlinear spring \"S\"",
                                        "Please check node set \"Piles\"", "..."}));
    // A message file that could not be read leaves the bare words.
    EXPECT_EQ(CheckRefusalText(dir.File("none.sms")), "Model has errors. Please see message file for details");
}

TEST_F(KorbelRun, UnwritableFileListSkipsTheSolver) {
    Open(RunPlate());
    fs::create_directory(folder + "/torve.dat");
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 0);
    // The box says why, as the system gave it, and the outcome keeps it.
    const std::string reason = doc.LastRunOutcome().reason;
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Can not write the file list\n" + folder +
                                                "/torve.dat\nPlease Check.\n" + reason});
    EXPECT_EQ(doc.LastRunOutcome().end, RunEnd::ListFailed);
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(Edited().empty());
}

// The solver's file list is the folder's: while another model of the
// folder is being analysed, Run Analysis is refused naming that model and
// touches nothing; the status bar says why.
TEST_F(KorbelRun, AnotherModelOfTheFolderBeingAnalysedRefusesTheRun) {
    ui::App app;
    app.SetMainFrame(std::make_unique<ui::Frame>());
    ui::Frame& frame = *app.MainFrame();
    frame.CreateStatusBar({"CAP"});
    Open(RunPlate());
    WriteAll(folder + "/m.sds", OneStep());
    ASSERT_TRUE(doc.OnOpenDocument(path));
    RunLock other;
    ASSERT_TRUE(other.AcquireFile(folder + "/torve.dat", folder + "/other.slb\n" + folder + "/other.sin\n"));
    driver.ExpectMessageBox(ui::IDYES, "delete previous results");
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 0);
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], "Another model in the same folder is being analysed: " + folder +
                              "/other.slb.\nPlease wait until that run ends.");
    EXPECT_EQ(driver.MessageBoxes()[1].icon, ui::Icon::Stop);
    EXPECT_EQ(frame.GetStatusBar().message, "Analysis not run: another model in the same folder is being analysed");
    EXPECT_EQ(ReadAll(folder + "/m.sds"), OneStep());
    EXPECT_EQ(ReadAll(folder + "/torve.dat"), folder + "/other.slb\n" + folder + "/other.sin\n");
    EXPECT_FALSE(fs::exists(RunLockPath(path)));
    EXPECT_EQ(doc.ResultsFlag(), 1);

    // Once that run is over the model runs.
    other.Release();
    driver.ClearLogs();
    driver.ExpectMessageBox(ui::IDYES, "delete previous results");
    view.OnRunAnalysis();
    EXPECT_EQ(g_solver.calls, 1);
    EXPECT_EQ(frame.GetStatusBar().message, "Analysis completed");
}

TEST_F(KorbelRun, SeparateProgramRouteListsNineFilesAndLeavesAnUnchangedModelAlone) {
    Scratch bin;
    const std::string program = fs::canonical(bin.Path()).string() + "/";
    doc.SetProgramFolder(program);
    std::string text = RunPlate();
    text.insert(text.find('\n') + 1, "HALVOR_FC\n");
    Open(text);
    const auto stamp = fs::last_write_time(path);
    const std::string before = ReadAll(path);

    // Without the program: reported, then the read-back.
    view.OnRunAnalysis();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Can not start program\n" + program + "Halvor\nPlease Check."});
    EXPECT_FALSE(fs::exists(program + "names.dat"));

    WriteAll(program + "Halvor",
             "#!/bin/sh\ncp names.dat seen-names.txt\n"
             "printf '%s\\n' '" +
                 OneStep() +
                 "' > \"$(sed -n 7p names.dat)\"\n"
                 "echo broken > \"$(dirname \"$(sed -n 9p names.dat)\")/m.cut\"\n");
    fs::permissions(program + "Halvor", fs::perms::owner_all);
    driver.ClearLogs();
    view.OnRunAnalysis();
    const std::string base = folder + "/m";
    std::string expected;
    for (const char* ext : {".gpd", ".gpo", ".gpp", ".gpr", ".sin", ".sou", ".sds", ".sms", ".slb"})
        expected += base + ext + "\n";
    EXPECT_EQ(ReadAll(program + "seen-names.txt"), expected);
    EXPECT_FALSE(fs::exists(program + "names.dat"));
    EXPECT_TRUE(driver.MessageBoxes().empty());  // the broken ".cut" is not read
    EXPECT_EQ(doc.ResultsFlag(), 1);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(fs::last_write_time(path), stamp);
    EXPECT_TRUE(Edited().empty());
    EXPECT_EQ(g_solver.calls, 0);
}

// The solver's file list takes one path a line: a model whose file name holds
// a line break or another control character is neither run nor saved under
// such a name, and nothing is written in its folder.
TEST_F(KorbelRun, FileNameWithAControlCharacterIsRefusedBeforeAnythingIsWritten) {
    const struct {
        std::string name;
        const char* shown;
    } cases[] = {
        {"report\nother.slb", "report\\nother.slb"},
        {"a\rb.slb", "a\\rb.slb"},
        {"tab\there.slb", "tab\\there.slb"},
        {std::string("esc\x1b.slb"), "esc\\x1B.slb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Scratch folderOf;
        const std::string named = fs::canonical(folderOf.Path()).string() + "/" + c.name;
        WriteAll(folderOf.File("report"), "notes to keep\n");
        WriteAll(named, RunPlate());
        ASSERT_TRUE(doc.OnOpenDocument(named));
        doc.SetPathName(named, false);
        const auto before = [&] {
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(folderOf.Path())) files.push_back(e.path().filename());
            std::sort(files.begin(), files.end());
            return files;
        }();

        driver.ClearLogs();
        view.OnRunAnalysis();
        EXPECT_EQ(g_solver.calls, 0);
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_NE(Texts()[0].find(std::string("The file name ") + folderOf.Path()), std::string::npos) << Texts()[0];
        EXPECT_NE(Texts()[0].find(std::string(c.shown) + " holds a line break or another control character"),
                  std::string::npos)
            << Texts()[0];
        EXPECT_EQ(doc.LastRunOutcome().end, RunEnd::NameRefused);
        EXPECT_EQ(RunStatusText(doc.LastRunOutcome()),
                  "Analysis not run: the model's file name holds a control character");

        // Save As under the name from a model of a plain name.
        Open(RunPlate());
        driver.ClearLogs();
        driver.ExpectFileDialog(named + ".slb");
        EXPECT_FALSE(doc.DoSave(""));
        EXPECT_EQ(doc.GetPathName(), path);
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_NE(Texts()[0].find("holds a line break or another control character"), std::string::npos);

        std::vector<std::string> after;
        for (const auto& e : fs::directory_iterator(folderOf.Path())) after.push_back(e.path().filename());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(ReadAll(folderOf.File("report")), "notes to keep\n");
    }
    // A plain new name is saved.
    driver.ExpectFileDialog(folder + "/plain.slb");
    EXPECT_TRUE(doc.DoSave(""));
    EXPECT_TRUE(fs::exists(folder + "/plain.slb"));
}

}  // namespace
