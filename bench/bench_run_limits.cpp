// One analysis under the address-space limit this process was started with
// (ulimit -v), run as the program runs it under a limit: in its solver
// server, brennix-solver, beside this program. Prints the solver's status,
// the largest address space the server took and the box the program would
// show, so that a ladder of limits (bench/run_limits.py) can set it beside
// brennix-run's status under the same limit.
//
//   bench_run_limits MODEL.slb
#include <cstdio>
#include <string>

#include "app/run/AnalysisRun.h"
#include "app/run/SolverProcess.h"
#include "model/ModelData.h"

namespace {

// A host whose solver calls go to the program's server; the boxes kept.
class ServerHost : public RunHost {
public:
    explicit ServerHost(std::string program) : program_(std::move(program)) {}
    bool Ask(const std::string&) override { return true; }
    void Progress(const std::string&, const std::string&, int) override {}
    void Message(const std::string& text, ui::Icon) override { messages += text + "\n"; }
    void OpenTextFile(const std::string&) override {}
    void Sleep(int) override {}
    std::string SolverProcessProgram() const override { return program_; }

    std::string messages;

private:
    std::string program_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench_run_limits MODEL.slb (under ulimit -v)\n", stderr);
        return 2;
    }
    const std::string folder = GetDirectoryOfPath(argv[0]);
    ModelData model;
    if (model.ReadModelFile(argv[1], true)) {
        std::fprintf(stderr, "bench_run_limits: %s could not be read\n", argv[1]);
        return 1;
    }
    ServerHost host(folder + "brennix-solver");
    RunOutcome outcome;
    RunAnalysis(model, argv[1], false, folder, host, &outcome);
    std::printf("Status: %d\n", outcome.solverStatus);
    std::printf("Results: %d\n", outcome.hasResults ? 1 : 0);
    std::printf("Limit: %zu MB\n", AddressSpaceLimit() >> 20);
    std::printf("Box: %s\n", host.messages.c_str());
    return outcome.solverStatus == 0 && outcome.hasResults ? 0 : 1;
}
