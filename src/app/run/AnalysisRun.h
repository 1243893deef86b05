#pragma once
// One analysis of a saved model: the run files named from the model path,
// the old results deleted, the model check, then either the solver library
// (loaded from the program's folder, its export ITORVE called with 2) or the
// separate analysis program, and the results read back into the model.
//
// Questions, progress and messages go through RunHost, which the desktop
// document and the command-line runner implement.

#include <string>
#include <utility>

#include "model/ResultsReadFailure.h"
#include "platform/ui/Failure.h"
#include "platform/ui/Icon.h"

class ModelData;

class RunHost {
public:
    virtual ~RunHost() = default;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const std::string& question) = 0;
    // Progress title and subtitle; closeAfterMs > 0 closes the display after
    // that delay.
    virtual void Progress(const std::string& title, const std::string& subtitle, int closeAfterMs) = 0;
    // A note that is no failure (a soil left in tension after a run that
    // completed).
    virtual void Message(const std::string& text, ui::Icon icon) = 0;
    // The run was refused or failed: shown where the host shows the run's
    // words, by default as a message of the failure's text and icon.
    virtual void Fail(const Failure& failure) { Message(failure.Why(), failure.Icon()); }
    // Shows a text file (the message file after a solver run).
    virtual void OpenTextFile(const std::string& path) = 0;
    // Pauses the run (the progress window's short waits).
    virtual void Sleep(int ms);
    // Around the solver call, which runs on a thread of its own: true when
    // the run can be cancelled (the library can be asked to stop), false
    // when the call has returned.
    virtual void OfferCancel(bool offered) { (void)offered; }
    // Called every few tens of milliseconds during the solver call: keeps
    // the progress display alive; true once the user asked to cancel.
    virtual bool PollCancel() { return false; }
    // The program that calls the solver library in a process of its own
    // (ServeSolverProcess), or "" to call it on a thread of this process.
    virtual std::string SolverProcessProgram() const { return {}; }
    // Whether the model changed since its file was read or written: the
    // separate program's route then writes it first.
    virtual bool ModelUnsaved() const { return false; }
    // The model was written to its file: the document is no longer modified.
    virtual void ModelSaved() {}
    // The document's results flag after the read-back.
    virtual void ResultsFlagChanged(bool hasResults) { (void)hasResults; }
};

// How a run ended: the step that stopped it, or how the analysis it
// reached ended. The status line, the command-line runner and the tests read
// it; what the user was told is the outcome's failure.
enum class RunEnd {
    Completed,          // the results were read back
    Declined,           // the user kept the previous results
    NameRefused,        // the model's path holds a control character
    LockRefused,        // another run of the model holds its lock (reason: that run)
    FolderBusy,         // another model of the folder is being analysed: the solver's file
                        // list and scratch files are its (reason: its model and holder)
    OutOfMemory,        // the run needed more memory than there is
    ModelErrors,        // the model check found errors
    SaveFailed,         // the model could not be written to its file (reason: the system's)
    FolderFailed,       // the model's folder could not be made the current one (idem)
    ListFailed,         // the file list could not be written (idem)
    InputFailed,        // the solver input could not be prepared or written (idem)
    ProgramNotStarted,  // the separate analysis program could not be started
    LibraryNotLoaded,   // the solver library (or the process that serves it) could not be had
    ExportMissing,      // the solver library has no ITORVE
    Cancelled,          // the user cancelled the solver call, which stopped: its steps
                        // are in "<model>.unfinished.sds"
    Halted,             // the analysis gave a positive status, or its process ended without
                        // one (reason: how it ended)
    NoResults,          // the analysis left no step results
    ResultsUnreadable,  // the step results could not be read (resultsRead says why)
    CutUnreadable,      // the section-cut results could not be read (cutRead says why)
};

// What happened during one run, for callers that report more than the
// messages (the status line, the command-line runner).
struct RunOutcome {
    RunEnd end = RunEnd::Completed;
    // Why, in the system's words (or the run that holds the lock or the
    // folder, or how the solver's process ended), where the end has one.
    std::string reason;
    // The refusal or failure the host was last told of (RunHost::Fail), in
    // the words shown; none when the run was not refused and did not fail
    // (results it could not read are resultsRead and cutRead).
    Failure failure;
    bool ownProcess = false;         // the solver library was called in a process of its own
    int solverStatus = 0;            // what ITORVE returned
    ResultsReadFailure resultsRead;  // why the step results could not be read
    bool hasResults = false;         // the step results were read back whole (the document's results flag)
    ResultsReadFailure cutRead;      // why the section-cut results could not be read
                                     // (read only when found); the run's caller shows it
    std::string libraryPath;
    std::string messageFile;
    // The message file's note on a linear soil left in tension ("the soil
    // carries tension at n nodes (largest q): ..."), empty when none.
    std::string soilNote;
};

// The run file names of a document path: the path less its last four
// characters plus the extension.
std::string RunFileName(const std::string& documentPath, const std::string& extension);

// Folder of a path with its trailing separator ("" for a bare file name).
std::string GetDirectoryOfPath(const std::string& path);

// The solver's file list holds one path a line, so a path with a line break
// would name other files than the run's. Nothing fails when `path` holds no
// control character (a byte below the blank, or DEL); else the refusal, in
// words that show each such character as \n, \r, \t or \xHH.
Failure ControlCharacterRefusal(const std::string& path);

// A model file that could not be written (`written` failed), as the user
// is told: the path, the system's reason and the first word the file
// cannot hold (`unwritable`, ModelData::UnwritableText). Nothing failed
// when the write did not.
Failure SaveFailure(const std::string& path, const Failure& written, const std::string& unwritable);

// The words for a file whose reading or run ran out of memory: "<path>
// (<size>) needs more memory than there is".
std::string NeedsMoreMemoryText(const std::string& path);

// For the command-line runner: SIGINT, SIGTERM and SIGHUP (the terminal
// closed) end the process cleanly.
// During the solver call the step results written so far are renamed to
// "<model less .slb>.unfinished.sds" and the message file says that the run
// did not finish; at any time the run's lock is released. The model file is
// only ever replaced whole, so it stays intact. The process ends with status
// 128 + the signal number.
void InstallRunInterruptHandlers();

// Runs the analysis of `model`, whose document is `documentPath` (made
// absolute first). A path holding a control character is refused
// (ControlCharacterRefusal) before anything is written. `hadResults`: the document shows results, so the user is
// asked before they are deleted. `programFolder`: where the solver library
// and the analysis program lie. Returns 0 when the user declined or the model
// check found errors, 1 when a route was taken. A run holds the model's run
// lock (RunLock) from before the old results are deleted to the end; when
// another run holds it, the run is refused with a message naming that run
// and 0 returned. On the solver route the run also holds the solver's file
// list "torve.dat" in the model's folder, which names the solver's scratch
// files too: another model of the folder being analysed, the run is refused
// naming that model and its run, and 0 returned. Running out of memory
// ends the run with a message saying so (the model file is only ever
// replaced whole). The solver is called on a thread of its own; a cancel
// reported by the host asks the library to stop (ITORVE_STOP), and a run
// that stopped is marked as not finished as on an interrupt: its step
// results renamed to "<model less .slb>.unfinished.sds", nothing read back.
int RunAnalysis(ModelData& model, const std::string& documentPath, bool hadResults, const std::string& programFolder,
                RunHost& host, RunOutcome* outcome = nullptr);
