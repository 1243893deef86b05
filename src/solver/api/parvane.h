// The public interface of the solver library Parvane_DLL: its two exports,
// the names a program binds them by (the library is loaded with dlopen and
// its exports found with dlsym, never linked), the mode of an analysis and
// the status values ITORVE returns.  The solver's own routines pass the same
// values on through their `int& status`.  Includes nothing, so that every
// layer may include it.
//
// A run: write the control file "torve.dat" (six lines: the model file, the
// numeric input, the listing, the step results, the message file and the cut
// results) and the numeric input into the current directory, then call
// ITORVE(kModeAnalysis); it returns when the analysis is over.  Another thread
// may call ITORVE_STOP meanwhile.
#pragma once

extern "C" {

// Runs one analysis (mode kModeAnalysis) and returns its status (0 or one
// of the kStatus values below).
__attribute__((visibility("default"))) int ITORVE(int mode);

// Asks the ITORVE call running on another thread to stop: it ends at its
// next iteration or element with kStatusStopped, its files closed and the
// steps done so far written.  A call while no analysis runs is forgotten at
// the next one.
__attribute__((visibility("default"))) void ITORVE_STOP();

}  // extern "C"

namespace parvane {

// The exports as a program binds them.
using AnalysisEntry = decltype(&ITORVE);
using StopEntry = decltype(&ITORVE_STOP);
inline constexpr const char* kAnalysisEntryName = "ITORVE";
inline constexpr const char* kStopEntryName = "ITORVE_STOP";

// The soil kinds of the numeric input (its soil kind number, head record 1):
// springs only (Winkler), the elastic half-space by Mindlin's solution, the
// Vlasov layer.  A number of no kind runs on the springs of the input alone
// and reads no nodal stiffness records.
enum class SoilKind : int { Winkler = 0, Mindlin = 1, Vlasov = 2 };

// The mode of ITORVE that runs an analysis; any other mode does nothing and
// returns kStatusMode.
inline constexpr int kModeAnalysis = 2;

// Status values.  0 means success; a positive value names the first failure,
// which ends the run with the termination banner.  The calling program and
// the message files of earlier runs hold these numbers: they never change.
//
// Status 1 has two causes.  A call with another mode than kModeAnalysis
// opens, writes and changes no file; a nonlinear spring beyond its curve
// ends a run that writes the line "********** Error found during
// calculation. Analysis is terminated. **********" to its message file.  So
// a caller that called with kModeAnalysis (as every caller does) has the
// second; one that cannot know its mode tells them apart by that line.
inline constexpr int kStatusMode = 1;           // ITORVE called with a mode other than kModeAnalysis
inline constexpr int kStatusSpringCurve = 1;    // a nonlinear spring's displacement beyond its curve
inline constexpr int kStatusJacobian = 2;       // an element with a zero or negative Jacobian determinant
inline constexpr int kStatusPivot = 3;          // the system could not be solved: a zero pivot, a front
                                                // overflow, a bad node number or element order, or stored
                                                // equations that could not be written or read back
inline constexpr int kStatusIncrement = 4;      // the increment fell below dtmin before the end time
inline constexpr int kStatusInput = 5;          // the numeric input was rejected
inline constexpr int kStatusRunFiles = 7;       // the control file or a run file missing or unreadable; also
                                                // an unexpected exception, named in the message file
inline constexpr int kStatusAlloc = 10;         // working storage could not be reserved
inline constexpr int kStatusSvdRefused = 11;    // a section-cut fit with fewer points than unknowns
inline constexpr int kStatusSoilGeometry = 12;  // an element whose area gives no finite Mindlin soil pressure
inline constexpr int kStatusNotFinite = 13;     // a result of the step that is not finite
inline constexpr int kStatusStopped = 14;       // the caller asked the run to stop (ITORVE_STOP)

}  // namespace parvane
