// brennix-run MODEL.slb
//
// Analyses a saved model without the desktop program: the same run as the
// program's Run Analysis (model check, save, solver input, the solver
// library from this program's folder, results read back), then a short
// summary of the results. Exits non-zero when anything failed, saying what;
// Ctrl-C, SIGTERM or SIGHUP end it with 128 + the signal, the run marked
// unfinished. A model too large for the memory is said to be so.

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>
#include <string>

#include "app/run/AnalysisRun.h"
#include "app/run/SolverProcess.h"
#include "model/ModelData.h"
#include "model/ModelFile.h"

namespace {

class ConsoleHost : public RunHost {
public:
    bool Ask(const std::string& question) override {
        std::cerr << Flat(question) << " Yes\n";
        return true;
    }
    void Progress(const std::string& title, const std::string& subtitle, int) override {
        std::cerr << title << (subtitle.empty() ? "" : " ") << subtitle << '\n';
    }
    void Message(const std::string& text, ui::Icon) override {
        std::cerr << Flat(text) << '\n';
        messages += Flat(text) + "\n";
    }
    void OpenTextFile(const std::string& path) override { std::cerr << "Message file: " << path << '\n'; }

    std::string messages;

private:
    static std::string Flat(const std::string& text) {
        std::string s = text;
        for (char& c : s)
            if (c == '\n') c = ' ';
        return s;
    }
};

std::string ProgramFolder(const char* argv0) {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string(argv0);
    return GetDirectoryOfPath(path);
}

bool FileContains(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// Prints the summary; returns the number of result values that are not
// finite (counted per column, never taken for an extreme).
long PrintSummary(const ModelData& model) {
    long notFinite = 0;
    const int nodes = model.GetNodeCount();
    std::vector<int> steps(static_cast<std::size_t>(model.GetStepCount()));
    model.GetStepNumbers(steps.data());
    std::printf("Steps: %d\n", model.GetStepCount());
    std::printf("Nodes: %d\n", nodes);
    if (steps.empty() || nodes == 0) return 0;
    const int step = steps.back();
    const NodeTable* table = model.GetNodeTable();
    std::printf("Results of step %d (column, minimum at node, maximum at node):\n", step);
    for (int c = 0; c < model.GetResultColumnCount(); ++c) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        int loNode = 0, hiNode = 0;
        long bad = 0;
        for (int r = 0; r < nodes; ++r) {
            const double v = model.GetResultValue(c, r, step);
            if (!std::isfinite(v)) {
                ++bad;
                continue;
            }
            if (v < lo) {
                lo = v;
                loNode = table->GetNodeId(r);
            }
            if (v > hi) {
                hi = v;
                hiNode = table->GetNodeId(r);
            }
        }
        const std::string caption =
            c < static_cast<int>(model.resultCaptions.size()) ? model.resultCaptions[static_cast<std::size_t>(c)] : "";
        if (bad == nodes)
            std::printf("  %-14s no finite value", caption.c_str());
        else
            std::printf("  %-14s %14.6e at %6d  %14.6e at %6d", caption.c_str(), lo, loNode, hi, hiNode);
        if (bad > 0) std::printf("  (%ld values not finite)", bad);
        std::printf("\n");
        notFinite += bad;
    }
    return notFinite;
}

// Result values of every step that are not finite.
long CountNotFinite(const ModelData& model) {
    std::vector<int> steps(static_cast<std::size_t>(model.GetStepCount()));
    model.GetStepNumbers(steps.data());
    long count = 0;
    for (int step : steps)
        for (int c = 0; c < model.GetResultColumnCount(); ++c)
            for (int r = 0; r < model.GetNodeCount(); ++r)
                if (!std::isfinite(model.GetResultValue(c, r, step))) ++count;
    return count;
}

bool HasModelExtension(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".slb" && path[path.size() - 5] != '/';
}

int Fail(const std::string& why) {
    std::printf("Status: failed\n");
    std::fprintf(stderr, "brennix-run: %s\n", why.c_str());
    return 1;
}

// Why the run failed, in the runner's words; "" when the analysis ended
// with results to summarise.
std::string RunFailureText(const RunOutcome& outcome, const std::string& path) {
    const std::string reason = outcome.reason.empty() ? "" : ": " + outcome.reason;
    switch (outcome.end) {
        case RunEnd::Declined: return "the previous results were kept";
        case RunEnd::NameRefused: return "the model's file name holds a control character; nothing was written";
        case RunEnd::LockRefused:
            return outcome.reason.empty() ? "the run lock of the model could not be taken"
                                          : "the model is being analysed by another run" + reason;
        case RunEnd::FolderBusy: return "another model in the same folder is being analysed" + reason;
        case RunEnd::OutOfMemory: return "the analysis of " + NeedsMoreMemoryText(path);
        case RunEnd::ModelErrors: return "the model check found errors; see " + outcome.messageFile;
        case RunEnd::SaveFailed: return "the model could not be saved: " + path + reason;
        case RunEnd::FolderFailed:
            return "the folder of the model could not be made the current folder: " + GetDirectoryOfPath(path) + reason;
        case RunEnd::ListFailed: return "the file list of the run could not be written" + reason;
        case RunEnd::InputFailed: return "the solver input could not be written" + reason;
        case RunEnd::LibraryNotLoaded: return "the solver library could not be loaded: " + outcome.libraryPath;
        case RunEnd::ExportMissing: return "the solver library has no ITORVE: " + outcome.libraryPath;
        case RunEnd::ProgramNotStarted: return "the analysis program could not be started";
        default: break;
    }
    // The analysis ran: its status and its message file say whether it
    // ended well.
    if (outcome.solverStatus != 0 || FileContains(outcome.messageFile, "Analysis terminated"))
        return "the analysis reported an error (status " + std::to_string(outcome.solverStatus) + "); see " +
               outcome.messageFile;
    switch (outcome.end) {
        case RunEnd::NoResults: return "the analysis wrote no step results";
        case RunEnd::ResultsUnreadable:
            return "the step results could not be read (code " + std::to_string(outcome.resultsRead.Code()) +
                   "): " + outcome.resultsRead.Why();
        case RunEnd::CutUnreadable: return "the section-cut results could not be read: " + outcome.cutRead.Why();
        default: return {};
    }
}

// Reads the model, runs its analysis and prints the summary; the exit
// status of the runner.
int AnalyseAndSummarise(const std::string& path, const std::string& programFolder) {
    ModelData model;
    const FirstWord version = model.ReadFirstLine(path);
    if (version.failed) return Fail("not a model file of version V4.1: " + path + ": " + version.failed.Why());
    if (version.word != "V4.1") return Fail("not a model file of version V4.1: " + path);
    if (const ModelReadFailure read = model.ReadModelFile(path, true))
        return Fail("model file could not be read (code " + std::to_string(read.Code()) + "): " + path + ": " +
                    read.Why());

    ConsoleHost host;
    RunOutcome outcome;
    // Ctrl-C, SIGTERM and SIGHUP end the run cleanly (see
    // InstallRunInterruptHandlers).
    InstallRunInterruptHandlers();
    const bool hadResults = FileExists(RunFileName(path, ".sds")) != 0;
    RunAnalysis(model, path, hadResults, programFolder, host, &outcome);

    if (const std::string failed = RunFailureText(outcome, path); !failed.empty()) return Fail(failed);
    // Results that are not finite are no result: the run failed.
    const long notFinite = CountNotFinite(model);
    std::printf(notFinite == 0 ? "Status: 0\n" : "Status: failed\n");
    if (!outcome.soilNote.empty()) std::printf("Note: %s\n", outcome.soilNote.c_str());
    PrintSummary(model);
    if (notFinite > 0) {
        std::fprintf(stderr, "brennix-run: %ld result values are not finite; see %s\n", notFinite,
                     outcome.messageFile.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Under an address-space limit the runner shares out its room as the
    // program and its solver server do, so that a run fits both alike.
    FitWithinAnAddressSpaceLimit();
    const char* usage =
        "usage: brennix-run MODEL.slb\n"
        "Analyses the saved model MODEL.slb as the program's Run Analysis does (the model is\n"
        "checked and saved first) and prints a summary of the results.\n";
    if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    // A write beyond the file-size limit fails with its reason (EFBIG) and
    // the run ends as on a full disk: told, its lock and scratch files gone.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string path = argv[1];
    // The run files are named from the model path less its last four
    // characters; any other ending would let them fall on the model itself.
    if (!HasModelExtension(path)) return Fail("the model file name must end in .slb: " + path);
    if (!FileExists(path)) return Fail("model file not found: " + path);
    std::error_code kindError;
    const auto kind = std::filesystem::status(path, kindError).type();
    if (kind == std::filesystem::file_type::directory) return Fail("the model file is a folder: " + path);
    if (kind != std::filesystem::file_type::regular)
        return Fail("the model file is not a regular file (a pipe, socket or device): " + path);

    // A model too large for the memory ends with a message, never an abort;
    // the model file is only ever replaced whole, so nothing is lost.
    try {
        return AnalyseAndSummarise(path, ProgramFolder(argv[0]));
    } catch (const std::bad_alloc&) {
        return Fail("the model file " + NeedsMoreMemoryText(path));
    }
}
