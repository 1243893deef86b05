#pragma once
// The solver library called in a process of its own: the program starts
// itself again with kSolverProcessOption and the library's path, in the
// model's folder (where the solver finds its file list). That process loads
// the library, calls ITORVE(2) and reports on a pipe; the program keeps its
// progress display alive meanwhile and passes a cancel on.
//
// Under an address-space limit the program's windows and drawing (the
// rasterizer's context, picture buffers and threads) take most of the room
// before any run; the process of its own opens no window and draws nothing,
// so the run has the limit's room less the program's mapped libraries.

#include <cstddef>
#include <functional>
#include <string>

class RunHost;

// Under an address-space limit (ulimit -v) every mapping counts against the
// room a run needs: all threads share one malloc arena instead of reserving
// 64 MB each, blocks of 128 KB and more are mapped on their own whatever was
// freed before (so that the arrays of a large model, once freed, leave no
// room taken in the heap behind them), and threads get stacks of 2 MB
// instead of the 8 MB the stack limit gives. Without a limit nothing
// changes; true when a limit is set. For the program and the process that
// serves its solver calls, first thing in main.
bool FitWithinAnAddressSpaceLimit();

// The largest address space this process has taken so far (VmPeak), 0
// when the system does not say.
std::size_t AddressSpacePeak();

// The address space this process has mapped now (VmSize), 0 when the
// system does not say.
std::size_t AddressSpaceSize();

// The address-space limit of this process (ulimit -v), 0 when there is none.
std::size_t AddressSpaceLimit();

// The first argument that makes the program serve one solver call, the
// library's path its second.
inline constexpr const char* kSolverProcessOption = "--solver-process";

// The first argument that makes the program only load the library (its
// second) and report whether it could, without calling it.
inline constexpr const char* kSolverProbeOption = "--solver-probe";

// The side of the process that serves the call: loads `library`, reports
// what happened on descriptor 3 and asks the library to stop at each byte
// that arrives on descriptor 0. End of input there (the program is gone)
// ends the process. With `probe` it ends once the library is loaded and
// reported. Returns the process's exit status.
int ServeSolverProcess(const std::string& library, bool probe = false);

// What the program learned from the serving process.
struct SolverProcessEnd {
    bool started = false;      // the process ran
    std::string startFailure;  // why it could not be started (the system's words)
    bool loaded = false;       // the library was loaded
    std::string loadFailure;   // else the loader's refusal, as OpenProgramLibrary words it
    bool exportFound = false;
    bool stopFound = false;
    bool statusGiven = false;  // ITORVE returned and its status was reported
    int status = 0;
    std::size_t peakBytes = 0;   // the largest address space the process took, 0 when not told
    std::size_t limitBytes = 0;  // its address-space limit, 0 when none or not told
    std::size_t startBytes = 0;  // what it had mapped when the call began, 0 when not told
    std::string endReason;       // how a process that gave no status ended ("killed by signal 9 (Killed)")
    bool cancelAsked = false;
};

// The program's side: starts `program` with kSolverProcessOption and
// `library`, and calls `loaded` (with whether the library can be stopped)
// once the library is in and the call begins. Until the process ends it
// polls the host's cancel every few tens of milliseconds and passes a
// cancel on.
SolverProcessEnd CallSolverProcess(const std::string& program, const std::string& library, RunHost& host,
                                   const std::function<void(bool)>& loaded);

// Whether `program` can load `library` as a call would, under this
// process's limits: started with kSolverProbeOption it loads the library,
// reports as for a call and ends without calling it; `limitBytes` is the
// process's address-space limit. A library whose
// run-time libraries end the process while they start (a failed
// allocation under a tight address-space limit) gives the end in
// `endReason`, `loaded` false.
SolverProcessEnd ProbeSolverProcess(const std::string& program, const std::string& library, RunHost& host);
