// brennix-solver: serves one solver call of the desktop program in a process
// of its own (see app/run/SolverProcess.h). It opens no window and maps no
// drawing library, so under an address-space limit the run has the room the
// command-line runner has. Started by the program only.
#include <clocale>
#include <cstdio>
#include <string>

#include "app/run/SolverProcess.h"

int main(int argc, char** argv) {
    FitWithinAnAddressSpaceLimit();
    const bool probe = argc == 3 && std::string(argv[1]) == kSolverProbeOption;
    if (argc != 3 || (std::string(argv[1]) != kSolverProcessOption && !probe)) {
        std::fprintf(stderr, "usage: %s %s LIBRARY (started by the program, which reports on descriptor 3)\n", argv[0],
                     kSolverProcessOption);
        return 2;
    }
    std::setlocale(LC_ALL, "C");
    return ServeSolverProcess(argv[2], probe);
}
