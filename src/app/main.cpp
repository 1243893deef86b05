// Brennix: the desktop program. Numbers are read and written with the C
// locale's decimal point whatever the user's locale says.
#include <clocale>
#include <csignal>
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

int main(int argc, char** argv) {
    // Under an address-space limit the software GL rasterizer also draws on
    // the calling thread instead of starting a thread (with its stack and
    // arena) per core, and keeps no shader cache on disk (whose writer thread
    // and index take some 10 MB).
    if (FitWithinAnAddressSpaceLimit()) {
        ::setenv("LP_NUM_THREADS", "0", 0);  // what the user set stays
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    }
    // Serving a solver call for the program where its server is not beside
    // it (see SolverProcess.h): no window.
    if (argc == 3 && (std::string(argv[1]) == kSolverProcessOption || std::string(argv[1]) == kSolverProbeOption)) {
        std::setlocale(LC_ALL, "C");
        return ServeSolverProcess(argv[2], std::string(argv[1]) == kSolverProbeOption);
    }
    {
        // The program's own server beside it, else the program itself.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path server = self.parent_path() / "brennix-solver";
        if (!ec) CKorbelDoc::SetSolverProcessProgram(std::filesystem::exists(server, ec) ? server : self);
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
