#include "app/run/SolverStart.h"

#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/run/AnalysisRun.h"
#include "app/run/RunRoom.h"
#include "app/run/SolverProcess.h"
#include "model/LibraryLoad.h"

namespace {

// The words written where a run-time library ends this process while the
// solver library loads (one that cannot allocate while it starts ends the
// process): made before the load, as no memory is to be had then.
char g_endWords[2048];
volatile std::sig_atomic_t g_loading = 0;

extern "C" void SayWhyTheLoadEnded() {
    if (g_loading == 0) return;
    const std::size_t length = std::strlen(g_endWords);
    for (std::size_t at = 0; at < length;) {
        const ssize_t n = ::write(STDERR_FILENO, g_endWords + at, length - at);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
    }
}

void KeepEndWords(const std::string& words) {
    static const bool registered = std::atexit(SayWhyTheLoadEnded) == 0;
    (void)registered;
    const std::string line = words + "\n";
    std::strncpy(g_endWords, line.c_str(), sizeof g_endWords - 1);
    g_endWords[sizeof g_endWords - 1] = '\0';
}

// Whether the loader's refusal (as OpenProgramLibrary words it) was for want
// of memory.
bool RefusedForMemory(const std::string& failure) { return failure.find("not enough memory") != std::string::npos; }

// What the run needs in all where it could not start within `limit`: its
// start lies beyond the limit, and the estimate counts from there.
std::size_t NeedFrom(const ModelData& model, const std::string& listing, std::size_t limit) {
    return EstimatedRunBytes(model, listing, limit);
}

}  // namespace

SolverStart::~SolverStart() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

bool SolverStart::Try(const std::string& library, RunHost& host, const ModelData& model, const std::string& listing) {
    if (AddressSpaceLimit() == 0) return true;
    if (const std::string program = host.SolverProcessProgram(); !program.empty())
        return TryInServer(program, library, host, model, listing);
    return TryInThisProcess(library, model, listing);
}

bool SolverStart::TryInThisProcess(const std::string& library, const ModelData& model, const std::string& listing) {
    const std::size_t limit = AddressSpaceLimit(), need = NeedFrom(model, listing, limit);
    KeepEndWords(TooSmallToStartText(limit, need, "a run-time library of the solver could not start within it"));
    std::string failure;
    g_loading = 1;
    handle_ = OpenProgramLibrary(library, failure);
    g_loading = 0;
    if (handle_ != nullptr || !RefusedForMemory(failure)) return true;
    failure_ = failure + "\n\n" + TooSmallToStartText(limit, need, "the solver library could not be loaded within it");
    return false;
}

bool SolverStart::TryInServer(const std::string& program, const std::string& library, RunHost& host,
                              const ModelData& model, const std::string& listing) {
    const SolverProcessEnd end = ProbeSolverProcess(program, library, host);
    if (!end.started || end.loaded) return true;
    // The server's own limit, which its runs meet.
    const std::size_t limit = end.limitBytes > 0 ? end.limitBytes : AddressSpaceLimit();
    const std::size_t need = NeedFrom(model, listing, limit);
    if (!end.loadFailure.empty()) {
        if (!RefusedForMemory(end.loadFailure)) return true;
        failure_ = end.loadFailure + "\n\n" +
                   TooSmallToStartText(limit, need, "the solver library could not be loaded within it");
        return false;
    }
    failure_ = TooSmallToStartText(
        limit, need, "a run-time library of the solver ended its process while it started (" + end.endReason + ")");
    return false;
}
