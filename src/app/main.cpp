// Brennix: the desktop program. Numbers are read and written with the C
// locale's decimal point whatever the user's locale says.
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "app/KorbelDoc.h"
#include "app/run/SolverProcess.h"
#include "platform/fltk/FltkBackend.h"

namespace {

// The stack of a thread started under an address-space limit. The solver's
// threads (the one that runs an analysis beside the progress window, those
// that share an element pass or a settlement sum) go deepest, and every
// example and test model runs on threads of 256 KB.
constexpr std::size_t kThreadStackUnderALimit = std::size_t{2} << 20;

// Under an address-space limit (ulimit -v) every mapping counts against the
// room a run needs, and the solver's BLAS maps 128 MB at once: all threads
// share one malloc arena instead of reserving 64 MB each, and blocks of
// 128 KB and more are mapped on their own whatever was freed before (so that
// the arrays of a large model, once freed, leave no room taken in the heap
// behind them: a later run of a small model needed 15 MB more); the software GL
// rasterizer draws on the calling thread instead of starting a thread (with
// its stack and arena) per core, and keeps no shader cache on disk (whose
// writer thread and index take some 10 MB); threads get stacks of 2 MB
// instead of the 8 MB the stack limit gives. Without a limit nothing changes.
void FitWithinAnAddressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
    ::setenv("LP_NUM_THREADS", "0", 0);  // what the user set stays
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) return;
    std::size_t stack = 0;
    if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kThreadStackUnderALimit &&
        ::pthread_attr_setstacksize(&attributes, kThreadStackUnderALimit) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

}  // namespace

int main(int argc, char** argv) {
    FitWithinAnAddressSpaceLimit();
    // Serving a solver call for the program (see SolverProcess.h): no
    // window, no drawing library.
    if (argc == 3 && std::string(argv[1]) == kSolverProcessOption) {
        std::setlocale(LC_ALL, "C");
        return ServeSolverProcess(argv[2]);
    }
    {
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) CKorbelDoc::SetSolverProcessProgram(self.string());
    }
    // A write beyond the file-size limit fails with its reason (EFBIG), told
    // like a full disk, instead of ending the program and its unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_ALL, "C");
    brennix::fltk::FltkBackend backend;
    backend.Install();
    std::setlocale(LC_NUMERIC, "C");
    RegisterProgramDialogs();
    CKorbelApp app;
    return app.Run(std::vector<std::string>(argv + 1, argv + argc));
}
