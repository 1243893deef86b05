// The exported entries of the solver library (solver/api/parvane.h): the
// analysis and the request to stop it.
#include <cstdio>
#include <memory>

#include "solver/api/parvane.h"
#include "solver/run/driver.h"
#include "solver/run/entry.h"
#include "solver/run/state.h"
#include "solver/run/stop.h"

extern "C" __attribute__((visibility("default"))) int ITORVE(int mode) {
    if (mode != parvane::kModeAnalysis) return parvane::kStatusMode;
    parvane::clear_stop_request();
    std::unique_ptr<parvane::RunState> st;
    try {
        st = std::make_unique<parvane::RunState>();
    } catch (...) {
        // No state, so no file is open: the standard error says why.
        std::fputs("error in allocating memory\n", stderr);
        return parvane::kStatusAlloc;
    }
    return parvane::run_guarded(*st, parvane::run_analysis);
}

extern "C" __attribute__((visibility("default"))) void ITORVE_STOP() { parvane::request_stop(); }
