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

// Under a limit of the process's address space (ulimit -v) a thread may find
// no room for a malloc arena of its own (each reserves 64 MB); the C library
// then maps each allocation of that thread on its own, and a run short of
// memory crawls for many seconds before it fails.  Where such a limit is
// set, every thread of the process takes the arenas already there instead
// (run_guarded does this first).
void share_arenas_under_address_limit();

}  // namespace parvane
