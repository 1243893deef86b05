// Runs in the program's solver server (brennix-solver) on a real X display,
// the boxes answered with Enter through the X server and photographed: under
// an address-space limit the program runs what brennix-run runs under the
// same limit, with its results, and tells the same reason where the model
// fails; beyond the limit the box says how much the run had taken and how
// much it needs. A server
// killed during a run leaves a message file of whole lines and no empty
// result file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The program's headers before the X headers, which define None.
#include "../HalfSpaceMat.h"
#include "../model/test_slb_support.h"
#include "app/KorbelApp.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/MainFrame.h"
#include "platform/ui/Services.h"
#include "platform/ui/Settings.h"
// Then the X input helpers.
#include "../fltk/XInput.h"
#include "DesktopWidgets.h"

namespace {

namespace fs = std::filesystem;
using desktoptest::RunAnswering;
using desktoptest::Text;

// A mat of 60 x 40 8-node elements of 1 m (7,401 nodes) on the half-space
// soil (E 1000, nu 0.3) under a uniform load of 50, held in its plane; bare:
// no soil and no load, so nothing holds it against x.
std::string SeventyFourHundredNodeMat(bool bare) {
    std::string text = HalfSpaceMatOfQuad8(60, 40, 60, 40, {});
    auto replace = [&text](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    if (bare) {
        replace("SOIL_STIFFNESS_DATA_MINDLIN\n30000\t0.3\t3000\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n", "");
    } else {
        replace("30000\t0.3\t3000", "1000\t0.3\t500");
        replace("CONCENTRATED_LOAD_DATA\n",
                "DISTRIBUTED_LOAD_DATA\n*\tALL\t 1  0  0  0  0  0 \t50\t0\t0\t0\t0\t0\nEND_DISTRIBUTED_LOAD_DATA\n"
                "CONCENTRATED_LOAD_DATA\n");
    }
    return text;
}

// The step rows of a results file (the node lines of every step).
std::vector<std::string> StepRows(const std::string& path) {
    std::vector<std::string> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 5 && line.rfind("STEP", 0) != 0 && line.find("E+") != std::string::npos) rows.push_back(line);
    return rows;
}

// The sanitizer's shadow memory rules out an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// The pid of this process's child running `program` (its /proc comm), 0
// while there is none.
pid_t ChildRunning(const std::string& program) {
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string stat = Text(entry.path().string() + "/stat");
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        if (parent == self && stat.substr(open + 1, close - open - 1) == program.substr(0, 15))
            return static_cast<pid_t>(std::stol(entry.path().filename().string()));
    }
    return 0;
}

class RunLimitsDesktop : public FltkDisplayTest {
protected:
    void SetUp() override {
        FltkDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's reservations rule out an address-space limit";
        if (!fs::exists(server)) GTEST_SKIP() << "the solver server is not built";
        shots = fs::current_path().string() + "/";
        // The program's own limit, far above what it needs, sends its runs to
        // the server; the server's own limit is the one the runs meet.
        const rlimit limit{rlim_t{16} << 30, rlim_t{16} << 30};
        ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
        ui::Settings stored(dir.File("settings"));
        stored.SetString(CKorbelApp::kUserKey, CKorbelApp::kUserNameValue, "Desktop Test");
        ASSERT_TRUE(stored.Save());
        app.GetSettings().SetPath(dir.File("settings"));
        const std::string editor = dir.File("editor.sh");
        std::ofstream(editor) << "#!/bin/sh\nexit 0\n";
        fs::permissions(editor, fs::perms::owner_all);
        ui::SetTextEditorCommand(editor);
    }
    void TearDown() override {
        CKorbelDoc::SetSolverProcessProgram("");
        if (app.MainFrame()) {
            app.CloseAllDocuments();
            CloseWindow(*app.MainFrame());
        }
        // The runs made the model's folder the current one.
        if (!shots.empty()) fs::current_path(fs::path(shots));
        FltkDisplayTest::TearDown();
    }
    // The server started under a limit of `megabytes` (0: none of its own),
    // as the program's server is under the program's limit.
    void ServeUnder(int megabytes) {
        const std::string wrapper = dir.File("limited-server.sh");
        std::ofstream(wrapper) << "#!/bin/sh\n"
                               << (megabytes > 0 ? "ulimit -v " + std::to_string(megabytes * 1024) + "\n" : "")
                               << "exec '" << server << "' \"$@\"\n";
        fs::permissions(wrapper, fs::perms::owner_all);
        CKorbelDoc::SetSolverProcessProgram(wrapper);
    }
    // The model written and opened in the program.
    void Open(const std::string& model, const std::string& text) {
        std::ofstream(model) << text;
        if (!app.MainFrame()) {
            ASSERT_TRUE(app.InitInstance());
        }
        ASSERT_NE(app.OpenDocumentFile(model), nullptr);
        doc = app.FindOpenDocument();
        doc->SetProgramFolder(BRENNIX_BIN_DIR);
        view = dynamic_cast<CKorbelView*>(app.MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        Fl_Window* frame = backend.TopWindowOf(*app.MainFrame());
        ASSERT_TRUE(frame && WaitFor([&] { return frame->shown() && frame->visible(); }));
        ASSERT_TRUE(Settle());
    }
    // brennix-run on a copy of `model` in a folder of its own under the
    // limit; the copy's path less ".slb" and plus `extension`.
    std::string RunnerUnder(int megabytes, const std::string& model, const std::string& extension) {
        fs::create_directory(dir.File("runner"));
        const std::string copy = dir.File("runner/" + fs::path(model).filename().string());
        fs::copy_file(model, copy, fs::copy_options::overwrite_existing);
        const std::string command = "ulimit -v " + std::to_string(megabytes * 1024) + "; '" + BRENNIX_BIN_DIR +
                                    "/brennix-run' '" + copy + "' >/dev/null 2>&1";
        std::system(command.c_str());
        return copy.substr(0, copy.size() - 4) + extension;
    }
    std::string StatusLine() { return app.MainFrame()->GetStatusBar().message; }

    const std::string server = std::string(BRENNIX_BIN_DIR) + "/brennix-solver";
    slbtest::ScratchDir dir;
    CKorbelApp app;
    CKorbelDoc* doc = nullptr;
    CKorbelView* view = nullptr;
    std::string shots;
};

}  // namespace

// A mat of 7,401 nodes under 300 MB: the server completes it with the runner's
// results; without soil and supports the model check refuses it in both,
// before any solver work.
TEST_F(RunLimitsDesktop, UnderALimitTheProgramRunsWhatTheRunnerRunsWithItsResults) {
    ServeUnder(300);
    const std::string model = dir.File("mat7k.slb");
    Open(model, SeventyFourHundredNodeMat(false));
    if (HasFatalFailure()) return;
    ASSERT_EQ(doc->GetModelData()->GetNodeCount(), 7401);
    EXPECT_EQ(RunAnswering(*view, shots + "app_run_limit_300MB_box"), std::vector<std::string>{});
    SaveShot(Screenshot(0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)),
             shots + "app_run_limit_300MB.bmp");
    EXPECT_TRUE(doc->LastRunOutcome().ownProcess);
    EXPECT_EQ(doc->LastRunOutcome().solverStatus, 0);
    EXPECT_EQ(StatusLine(), "Analysis completed");
    EXPECT_EQ(doc->ResultsFlag(), 1);
    const std::vector<std::string> program = StepRows(dir.File("mat7k.sds"));
    const std::vector<std::string> runner = StepRows(RunnerUnder(300, model, ".sds"));
    ASSERT_EQ(program.size(), 7401u);
    EXPECT_TRUE(program == runner) << "the program's results differ from the runner's";

    // Without soil and supports the slab is free in x: the box says so, as
    // the runner's message file does, and no word of memory.
    const std::string bare = dir.File("bare7k.slb");
    Open(bare, SeventyFourHundredNodeMat(true));
    if (HasFatalFailure()) return;
    const std::vector<std::string> boxes = RunAnswering(*view, shots + "app_run_limit_300MB_unheld_box");
    ASSERT_EQ(boxes.size(), 1u);
    const char* const unheld = "Nothing holds the slab across its plane";
    EXPECT_NE(boxes[0].find(unheld), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("memory"), std::string::npos) << boxes[0];
    const std::string runnerSms = Text(RunnerUnder(300, bare, ".sms"));
    EXPECT_NE(runnerSms.find(unheld), std::string::npos) << runnerSms;
}

// At 125 MB, within a few MB of the least the mat needs, the server completes
// the run with the results brennix-run gives under the same limit: the
// passes shared among threads start no more threads than the room holds.
TEST_F(RunLimitsDesktop, JustAboveWhatTheRunNeedsTheProgramCompletesItAsTheRunnerDoes) {
    ServeUnder(125);
    const std::string model = dir.File("mat7k.slb");
    Open(model, SeventyFourHundredNodeMat(false));
    if (HasFatalFailure()) return;
    EXPECT_EQ(RunAnswering(*view, shots + "app_run_limit_125MB_box"), std::vector<std::string>{});
    SaveShot(Screenshot(0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)),
             shots + "app_run_limit_125MB.bmp");
    EXPECT_EQ(doc->LastRunOutcome().solverStatus, 0);
    EXPECT_EQ(StatusLine(), "Analysis completed");
    const std::vector<std::string> program = StepRows(dir.File("mat7k.sds"));
    ASSERT_EQ(program.size(), 7401u);
    EXPECT_TRUE(program == StepRows(RunnerUnder(125, model, ".sds")))
        << "the program's results differ from the runner's";
}

// Beyond what the limit allows the box says how much the run had taken when
// it needed more and how much it needs in all; under that much the run
// completes.
TEST_F(RunLimitsDesktop, ARunBeyondTheLimitSaysHowMuchItNeeds) {
    ServeUnder(100);
    Open(dir.File("mat7k.slb"), SeventyFourHundredNodeMat(false));
    if (HasFatalFailure()) return;
    const std::vector<std::string> boxes = RunAnswering(*view, shots + "app_run_limit_100MB_box");
    ASSERT_EQ(boxes.size(), 1u);
    const std::string& box = boxes[0];
    EXPECT_NE(box.find("rror in allocating memory"), std::string::npos) << box;
    const std::string says =
        "The analysis needs more than the address-space limit (ulimit -v) of 100 MB allows: it had "
        "taken ";
    ASSERT_NE(box.find(says), std::string::npos) << box;
    const int taken = std::atoi(box.c_str() + box.find(says) + says.size());
    EXPECT_GT(taken, 60) << box;
    EXPECT_LE(taken, 100) << box;
    const std::string needs = "MB when it asked for more, and needs some ";
    ASSERT_NE(box.find(needs), std::string::npos) << box;
    const int need = std::atoi(box.c_str() + box.find(needs) + needs.size());
    EXPECT_NE(box.find("MB in all (estimated from the model). A limit of " + std::to_string(need) +
                       " MB or more lets it run."),
              std::string::npos)
        << box;
    // More than the limit it failed under, and not far above what it takes.
    EXPECT_GT(need, 100) << box;
    EXPECT_LE(need, 160) << box;

    // Under the limit the box names, the same run completes.
    ServeUnder(need);
    EXPECT_EQ(RunAnswering(*view, shots + "app_run_limit_named_box"), std::vector<std::string>{});
    EXPECT_EQ(doc->LastRunOutcome().solverStatus, 0);
    EXPECT_EQ(StatusLine(), "Analysis completed");
}

// Under a limit too small for the solver library to load and start in the
// server, the box says the limit is too small for the analysis to start and
// names a limit that lets it run; the run took no lock and touched no file,
// the earlier results stay; under the limit named the run completes.
// (Before, the model check's listing and the solver input were written and
// the earlier results gone.)
TEST_F(RunLimitsDesktop, ALimitTooSmallForTheAnalysisToStartLeavesTheFolderAsItWas) {
    ServeUnder(0);
    const std::string model = dir.File("winkler-mat.slb");
    Open(model, Text(std::string(BRENNIX_TEST_DATA) + "/../../examples/winkler-mat.slb"));
    if (HasFatalFailure()) return;
    ASSERT_EQ(RunAnswering(*view, shots + "app_run_limit_unstarted_first_box"), std::vector<std::string>{});
    ASSERT_EQ(doc->LastRunOutcome().solverStatus, 0);
    auto contents = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (const std::string name = entry.path().filename().string();
                name.rfind("winkler-mat", 0) == 0 || name == "torve.dat")
                files[name] = Text(entry.path().string());
        return files;
    };
    ServeUnder(38);
    const auto before = contents();
    ASSERT_TRUE(before.count("winkler-mat.sds"));
    const std::vector<std::string> boxes = RunAnswering(*view, shots + "app_run_limit_unstarted_box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The address-space limit (ulimit -v) of 38 MB is too small for the analysis to start"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(doc->LastRunOutcome().end, RunEnd::LibraryNotLoaded);
    EXPECT_TRUE(contents() == before) << "the folder changed";
    EXPECT_EQ(doc->ResultsFlag(), 1);
    const std::string named = "A limit of ";
    const std::size_t at = boxes[0].find(named);
    ASSERT_NE(at, std::string::npos) << boxes[0];

    ServeUnder(std::atoi(boxes[0].c_str() + at + named.size()));
    const std::vector<std::string> again = RunAnswering(*view, shots + "app_run_limit_unstarted_named_box");
    EXPECT_EQ(doc->LastRunOutcome().solverStatus, 0) << (again.empty() ? "" : again.back());
    EXPECT_EQ(StatusLine(), "Analysis completed");
}

// A server killed while it iterates: the box says so, the message file holds
// every line up to the kill and ends with a whole one, and no empty step or
// section-cut file is left.
TEST_F(RunLimitsDesktop, AKilledServerLeavesWholeLinesAndNoEmptyResultFile) {
    ServeUnder(0);
    Open(dir.File("mat7k.slb"), SeventyFourHundredNodeMat(false));
    if (HasFatalFailure()) return;
    const std::string sms = dir.File("mat7k.sms");
    std::atomic<pid_t> killed{0};
    std::thread killer([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
            const pid_t pid = ChildRunning("brennix-solver");
            // Its second iteration, or (where the file is written in blocks)
            // a first block of it, on the disk.
            const std::string written = Text(sms);
            if (pid != 0 && (written.find("iter =    2") != std::string::npos || written.size() >= 4096)) {
                ::kill(pid, SIGKILL);
                killed = pid;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const std::vector<std::string> boxes = RunAnswering(*view, shots + "app_killed_server_box");
    killer.join();
    ASSERT_NE(killed.load(), 0) << "the server never reached its second iteration";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The analysis ended without a status (killed by signal 9"), std::string::npos) << boxes[0];
    const std::string messages = Text(sms);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), '\n') << messages.substr(messages.size() > 200 ? messages.size() - 200 : 0);
    EXPECT_NE(messages.find("iter =    2"), std::string::npos);
    for (const char* ext : {".sds", ".cut", ".unfinished.sds"}) {
        const std::string file = dir.File(std::string("mat7k") + ext);
        EXPECT_TRUE(!fs::exists(file) || fs::file_size(file) > 0) << file << " is empty";
    }
    for (const char* scratch : {"fort2", "fort3", "fort4"}) EXPECT_FALSE(fs::exists(dir.File(scratch))) << scratch;
    EXPECT_EQ(doc->ResultsFlag(), 0);
}
