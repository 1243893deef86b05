// The body of the export ITORVE, in the static core so that the tests reach
// it: one analysis on a run state, whatever it throws turned into a status.
#pragma once

#include "solver/run/state.h"

namespace parvane {

// Runs `analysis` (run_analysis in the library) on `st` and returns its
// status.  An exception ends the run through end_run: std::bad_alloc with
// kStatusAlloc and the line "error in allocating memory" on the message
// file, any other with kStatusRunFiles and a line on the message file (and
// the listing) that names it ("error: the analysis ended on the exception
// std::length_error: vector::reserve"); a status already set stays.
int run_guarded(RunState& st, void (*analysis)(RunState&, int&));

}  // namespace parvane
