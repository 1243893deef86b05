// A stand-in for the solver library whose loading ends the process, as a
// run-time library of the solver does when it cannot allocate while it
// starts (under a tight address-space limit): it says so and exits with 1.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void EndWhileStarting() {
    std::fputs("Operating system error: Cannot allocate memory\nMemory allocation failed\n", stderr);
    std::exit(1);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ITORVE(int) { return 0; }
