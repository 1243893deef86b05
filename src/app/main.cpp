// Brennix: the desktop program. Numbers are read and written with the C
// locale's decimal point whatever the user's locale says.
#include <malloc.h>
#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "platform/fltk/FltkBackend.h"

namespace {

// Under an address-space limit (ulimit -v) every mapping counts against the
// room a run needs, and the solver's BLAS maps 128 MB at once: all threads
// share one malloc arena instead of reserving 64 MB each, and the software
// GL rasterizer draws on the calling thread instead of starting a thread
// (with its stack and arena) per core. Without a limit nothing changes.
void FitWithinAnAddressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    ::mallopt(M_ARENA_MAX, 1);
    ::setenv("LP_NUM_THREADS", "0", 0);  // a count the user gave stays
}

}  // namespace

int main(int argc, char** argv) {
    FitWithinAnAddressSpaceLimit();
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
