#include "app/run/AnalysisRun.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/run/RunLock.h"
#include "app/run/RunMessages.h"
#include "app/run/RunRoom.h"
#include "app/run/SolverProcess.h"
#include "app/run/SolverStart.h"
#include "model/LibraryLoad.h"
#include "model/ModelData.h"
#include "model/ModelFile.h"
#include "solver/api/parvane.h"

Failure SaveFailure(const std::string& path, const Failure& written, const std::string& unwritable) {
    if (!written) return Failure();
    const std::string& reason = written.Why();
    return Failure::Because("Can not save the model file\n" + path + "\nPlease Check." +
                            (reason.empty() ? "" : "\n" + reason) + (unwritable.empty() ? "" : "\n" + unwritable));
}

namespace {

// What the interrupt handlers act on: set while a run holds its lock, the
// solver flag while the solver writes its results. Plain buffers, so that
// the handlers only read memory and make system calls.
struct InterruptTarget {
    char lock[4096] = "";
    char messages[4096] = "";
    char results[4096] = "";
    char unfinished[4096] = "";
    char cut[4096] = "";
    char list[4096] = "";
};
InterruptTarget g_target;
volatile std::sig_atomic_t g_runActive = 0;
volatile std::sig_atomic_t g_solverActive = 0;

void CopyPath(char (&to)[4096], const std::string& from) {
    const std::size_t n = std::min(from.size(), sizeof to - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

void WriteText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// True when `path` names a file of 0 bytes.
bool EmptyFile(const char* path) {
    struct stat status {};
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
}

// Marks the solver run that did not finish: the message file says how it
// ended ("interrupted (SIGINT)", "cancelled") and where its steps went, and
// the step results written so far are renamed to the unfinished name; a
// run that finished no step leaves no step file, and the message file says
// so. A section-cut file the run opened and left empty goes too. Only
// system calls on the stored paths, so that the signal handlers can use it.
void MarkRunUnfinished(const char* how) {
    const bool noStep = EmptyFile(g_target.results) || ::access(g_target.results, F_OK) != 0;
    const int fd = ::open(g_target.messages, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        WriteText(fd, "\n *** Analysis ");
        WriteText(fd, how);
        if (noStep) {
            WriteText(fd, ": not a finished run. No step was finished, so no step results were kept.\n");
        } else {
            WriteText(fd, ": not a finished run. The steps written so far are in ");
            WriteText(fd, g_target.unfinished);
            WriteText(fd, "\n");
        }
        ::close(fd);
    }
    if (noStep)
        ::unlink(g_target.results);
    else
        ::rename(g_target.results, g_target.unfinished);
    if (EmptyFile(g_target.cut)) ::unlink(g_target.cut);
}

const char* InterruptText(int sig) {
    switch (sig) {
        case SIGINT: return "interrupted (SIGINT)";
        case SIGHUP: return "interrupted (SIGHUP)";
        default: return "interrupted (SIGTERM)";
    }
}

extern "C" void OnRunInterrupt(int sig) {
    if (g_runActive) {
        if (g_solverActive) MarkRunUnfinished(InterruptText(sig));
        if (g_target.list[0] != '\0') ::unlink(g_target.list);
        ::unlink(g_target.lock);
    }
    ::_exit(128 + sig);
}

// Calls ITORVE(2) on a thread of its own while this thread keeps the
// progress display alive through the host. Once the host reports a cancel,
// the stop export is called at every poll until the analysis returns (a
// request made before the analysis began is cleared by its start).
int CallSolver(parvane::AnalysisEntry entry, parvane::StopEntry stop, RunHost& host, bool& cancelAsked) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int status = 0;
    std::thread worker;
    try {
        worker = std::thread([&] {
            const int result = entry(parvane::kModeAnalysis);
            std::lock_guard<std::mutex> hold(mutex);
            status = result;
            done = true;
            ended.notify_one();
        });
    } catch (const std::system_error&) {
        return entry(parvane::kModeAnalysis);  // no thread to be had: the call blocks as it is
    }
    std::unique_lock<std::mutex> hold(mutex);
    while (!done) {
        hold.unlock();
        if (host.PollCancel()) cancelAsked = true;
        if (cancelAsked && stop) stop();
        hold.lock();
        ended.wait_for(hold, std::chrono::milliseconds(25), [&] { return done; });
    }
    hold.unlock();
    worker.join();
    return status;
}

// The model's lock for the length of one run; the interrupt handlers learn
// its paths.
class RunScope {
public:
    RunScope(const std::string& documentPath, const std::string& sms, const std::string& sds) {
        CopyPath(g_target.messages, sms);
        CopyPath(g_target.results, sds);
        CopyPath(g_target.cut, RunFileName(documentPath, ".cut"));
        CopyPath(g_target.unfinished, RunFileName(documentPath, ".unfinished.sds"));
    }
    ~RunScope() {
        g_runActive = 0;
        g_solverActive = 0;
        g_target.list[0] = '\0';
        list.Release();
        lock.Release();
    }
    bool Acquire(const std::string& documentPath) {
        if (!lock.Acquire(documentPath, program_invocation_short_name)) return false;
        CopyPath(g_target.lock, lock.Path());
        g_runActive = 1;
        return true;
    }
    // The solver's file list in the model's folder, written with `lines`:
    // false when another run of the folder holds it. A list that cannot be
    // made is not held, and the run fails where it needs the list.
    bool AcquireList(const std::string& path, const std::string& lines) {
        if (!list.AcquireFile(path, lines)) return list.Holder().empty();
        CopyPath(g_target.list, path);
        return true;
    }
    RunLock lock;
    RunLock list;
};

// The run that holds a folder's solver file list, from the list's text: its
// model (the first line) and the holder named in that model's lock.
std::string ListHolder(const std::string& listText) {
    const std::string model = listText.substr(0, listText.find('\n'));
    std::string holder;
    std::getline(std::ifstream(RunLockPath(model)), holder);
    if (model.empty() || model == listText) return listText;
    return holder.empty() ? model : model + ", " + holder;
}

// The lines of the listing that say why the solver halted (the halt block
// of a routine and the diagnoses of the input checks), appended to the
// message file unless it has them already.
void CopyHaltReason(const std::string& listing, const std::string& messages) {
    std::ifstream in(listing);
    std::ostringstream existing;
    existing << std::ifstream(messages).rdbuf();
    const std::string have = existing.str();
    std::vector<std::string> reason;
    std::string line;
    int following = 0;
    while (std::getline(in, line)) {
        if (line.find("PROGRAM halted") != std::string::npos) following = 3;
        const bool diagnosis = line.find("*** diagnosis by check") != std::string::npos;
        if ((following > 0 || diagnosis) && !line.empty() && have.find(line) == std::string::npos)
            reason.push_back(line);
        if (following > 0) --following;
    }
    if (reason.empty()) return;
    std::ofstream out(messages, std::ios::app);
    out << "\n Reason given in the listing " << listing << ":\n";
    for (const std::string& l : reason) out << l << '\n';
}

const char* const kLibraryName = "Parvane_DLL.so";
const char* const kProgramName = "Halvor";

void DeleteIfExists(const std::string& path) {
    if (FileExists(path)) ::unlink(path.c_str());
}

// The system's words for the error number of a failed call ("" for none).
std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : std::string(); }

// The lines of a file list, each followed by a newline.
std::string ListText(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

// Ends the run as `end` for `reason` (the system's words, or the run in
// the way), tells the host in `text` with `icon`, and keeps what it was told.
void Fail(RunHost& host, RunOutcome& outcome, RunEnd end, const std::string& text, ui::Icon icon,
          std::string reason = {}) {
    outcome.end = end;
    outcome.reason = std::move(reason);
    outcome.failure = Failure::Because(text, icon);
    host.Fail(outcome.failure);
}

// The file list could not be written: the box says why, as the system gave
// it, as a failed save does.
void ReportListFailure(const std::string& path, const std::string& reason, RunHost& host, RunOutcome& outcome) {
    Fail(host, outcome, RunEnd::ListFailed,
         "Can not write the file list\n" + path + "\nPlease Check." + (reason.empty() ? "" : "\n" + reason),
         ui::Icon::Stop, reason);
}

// Writes `text` to the file at `path`, replacing it. The stream is checked
// after it opened, after its text went out and after it closed, each time
// with the system's words for that step's failure.
Failure WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) return Failure::OfSystem();
    if (!(out << text).flush()) return Failure::OfSystem();
    out.close();
    if (!out) return Failure::OfSystem();
    return Failure();
}

// Writes the file list; a failure is reported and false returned, so the
// run skips the analysis that would find no list.
bool WriteFileList(const std::string& path, std::initializer_list<std::string> lines, RunHost& host,
                   RunOutcome& outcome) {
    const Failure written = WriteTextFile(path, ListText(lines));
    if (written) ReportListFailure(path, written.Why(), host, outcome);
    return !written;
}

// Starts the program with `folder` as its working directory and waits for
// it without a limit; false when it could not be started.
bool StartAndWait(const std::string& program, const std::string& folder) {
    if (::access(program.c_str(), X_OK) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return true;
}

// Writes the model to its document; on success the host is told, and the
// document is no longer modified. A failed save is reported and tells nothing.
bool SaveModel(ModelData& model, const std::string& path, RunHost& host, RunOutcome& outcome) {
    if (const Failure written = model.WriteModelFile(path)) {
        const Failure failed = SaveFailure(path, written, model.UnwritableText());
        Fail(host, outcome, RunEnd::SaveFailed, failed.Why(), ui::Icon::Stop, written.Why());
        return false;
    }
    host.ModelSaved();
    return true;
}

// Prepares and writes the numeric input of the solver; a failure is
// reported with the refused item or the system's reason.
bool WriteInput(ModelData& model, const std::string& sin, RunHost& host, RunOutcome& outcome) {
    Failure failed = model.PrepareSolverInput();
    if (!failed) failed = model.WriteSolverInput(sin);
    if (!failed) return true;
    const std::string& reason = failed.Why();
    Fail(host, outcome, RunEnd::InputFailed,
         "Can not write the solver input file\n" + sin + "\nPlease Check." + (reason.empty() ? "" : "\n" + reason),
         ui::Icon::Stop, reason);
    return false;
}

// The run files of a document.
struct RunFiles {
    explicit RunFiles(const std::string& document)
        : document(document), folder(GetDirectoryOfPath(document)), sds(RunFileName(document, ".sds")),
          sin(RunFileName(document, ".sin")), sou(RunFileName(document, ".sou")), sms(RunFileName(document, ".sms")),
          gpd(RunFileName(document, ".gpd")), gpo(RunFileName(document, ".gpo")), gpp(RunFileName(document, ".gpp")),
          gpr(RunFileName(document, ".gpr")), cut(RunFileName(document, ".cut")), solverList(folder + "torve.dat") {}
    std::string document, folder, sds, sin, sou, sms, gpd, gpo, gpp, gpr, cut;
    std::string solverList;  // "torve.dat" in the document's folder
};

// Reads the step results and, on the solver route, the section-cut results
// back into the model; the outcome keeps why they could not be read. False
// when there were no step results.
bool ReadResultsBack(ModelData& model, const RunFiles& files, bool solverRoute, RunOutcome& outcome) {
    outcome.hasResults = false;
    // A step or section-cut file the run opened and left empty (refused,
    // halted or killed before its first step, or before its cuts) holds no
    // results: it is not left beside the model.
    for (const std::string* file : {&files.sds, &files.cut})
        if (EmptyFile(file->c_str())) DeleteIfExists(*file);
    if (!FileExists(files.sds)) return false;
    outcome.resultsRead = model.ReadResultsFile(files.sds);
    outcome.hasResults = !outcome.resultsRead;
    if (solverRoute && FileExists(files.cut)) outcome.cutRead = model.ReadCutLineResults(files.cut);
    return true;
}

// How an analysis that ran to its end ended, its results read back
// (`found`: there were step results). A run that halted, or whose results
// cannot be read, has not completed.
RunEnd AnalysisEnd(const RunOutcome& outcome, bool cancelled, bool found) {
    if (cancelled) return RunEnd::Cancelled;
    if (outcome.solverStatus > 0) return RunEnd::Halted;
    if (!found) return RunEnd::NoResults;
    if (outcome.resultsRead) return RunEnd::ResultsUnreadable;
    if (outcome.cutRead) return RunEnd::CutUnreadable;
    return RunEnd::Completed;
}

// Reading back: an analysis that ran read its results as it ended; what a
// run that failed before it left is read here. What could not be read
// stays in the outcome for the caller to show.
void ReadBack(ModelData& model, const RunFiles& files, bool halvor, bool analysed, RunHost& host, RunOutcome& outcome) {
    if (!analysed) (void)ReadResultsBack(model, files, !halvor, outcome);
    // A finished run's results stand: the steps a cancelled run left go.
    if (outcome.end == RunEnd::Completed) DeleteIfExists(RunFileName(files.document, ".unfinished.sds"));
    host.ResultsFlagChanged(outcome.hasResults);
}

// The last note of the message file on a linear soil left in tension, from
// "the soil carries" to the end of its line ("" when there is none).
std::string SoilTensionNote(const std::string& messages) {
    std::ifstream in(messages);
    std::string line, note;
    while (std::getline(in, line))
        if (const std::size_t at = line.find("the soil carries tension at"); at != std::string::npos)
            note = line.substr(at);
    return note;
}

// Under an address-space limit, the free memory at the top of the heap (what
// an earlier model or meshing left there) is given back before the solver
// library and its buffers are mapped: within the limit it counts as taken.
void GiveBackFreeMemoryUnderALimit() {
    if (AddressSpaceLimit() != 0) ::malloc_trim(0);
}

// The progress display while the solver call runs.
void ShowSolverStarted(RunHost& host) {
    host.Progress("Analysis Started...", "", 0);
    host.Sleep(100);
    host.Progress("Analysis In Progress...", "Please Wait...", 0);
    g_solverActive = 1;
}

// After the solver call returned its status: a cancelled run marked as not
// finished, the results read back, the run's end and the last progress
// text.
void EndSolverCall(ModelData& model, const RunFiles& files, RunHost& host, RunOutcome& outcome, bool cancelAsked) {
    // Only a run that the stop ended is cancelled: one that finished first
    // stands as it ended.
    const bool cancelled = cancelAsked && outcome.solverStatus == parvane::kStatusStopped;
    if (cancelled) MarkRunUnfinished("cancelled");
    g_solverActive = 0;
    const bool found = ReadResultsBack(model, files, true, outcome);
    outcome.soilNote = SoilTensionNote(files.sms);
    outcome.end = AnalysisEnd(outcome, cancelled, found);
    const bool completed = outcome.end == RunEnd::Completed;
    host.Progress(cancelled    ? "Analysis Cancelled..."
                  : !completed ? "Analysis Terminated..."
                               : "Analysis Completed...",
                  completed ? outcome.soilNote : "", 100);
    host.Sleep(100);
}

// The largest address space of the run, the limit it ran under and what
// the run is estimated to need in all (EstimatedRunBytes).
struct RunRoom {
    std::size_t peakBytes = 0, limitBytes = 0, needBytes = 0;
};

// Under an address-space limit, the words for a run that ran out of memory
// after it had taken `room.peakBytes` of it: how much it needs ("" without
// a limit).
std::string AddressSpaceNeedText(const RunRoom& room) {
    if (room.limitBytes == 0) return {};
    const auto megabytes = [](std::size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20); };
    const std::string taken = "The analysis needs more than the address-space limit (ulimit -v) of " +
                              megabytes(room.limitBytes) + " MB allows: it had taken " + megabytes(room.peakBytes) +
                              " MB when it asked for more";
    // An estimate within the limit says nothing the run did not.
    if (room.needBytes <= room.limitBytes) return taken + ". A larger limit lets it run.";
    return taken + ", and needs some " + megabytes(room.needBytes) +
           " MB in all (estimated from the model). A limit of " + megabytes(room.needBytes) +
           " MB or more lets it run.";
}

// What the user is told at the end of a solver call, and the message file
// shown; `room`, what the run took of its address-space limit;
// `processEnd`, how the solver's process ended when it gave no status.
void ReportSolverEnd(const RunFiles& files, RunHost& host, RunOutcome& outcome, RunRoom room,
                     const std::string& processEnd = {}) {
    const bool cancelled = outcome.end == RunEnd::Cancelled;
    if (cancelled) {
        // The user ended it: the status line says so, and the message file
        // holds where the steps went.
    } else if (!processEnd.empty()) {
        Fail(host, outcome, RunEnd::Halted,
             "The analysis ended without a status (" + processEnd +
                 ").\nThe message file holds what it did.\nPlease Check.",
             ui::Icon::Stop, processEnd);
    } else if (outcome.solverStatus > 0) {
        CopyHaltReason(files.sou, files.sms);
        const std::string need =
            outcome.solverStatus == parvane::kStatusAlloc ? AddressSpaceNeedText(room) : std::string();
        Fail(host, outcome, RunEnd::Halted, HaltMessageText(files.sms) + (need.empty() ? "" : "\n\n" + need),
             ui::Icon::Stop);
    } else if (outcome.end == RunEnd::Completed && !outcome.soilNote.empty()) {
        // The progress window closes by itself at once: a soil in tension
        // makes results the user must not take as they are, so a box says it.
        host.Message("Analysis completed; " + outcome.soilNote, ui::Icon::Exclamation);
    }
    if (!cancelled) host.OpenTextFile(files.sms);
}

// The solver library in a process of its own (the host names the program
// that serves it): the same messages, progress and cancel as on a thread.
// True when the library was called.
bool CallSolverProcessRoute(ModelData& model, const RunFiles& files, const std::string& program,
                            const std::string& library, RunHost& host, RunOutcome& outcome) {
    outcome.ownProcess = true;
    GiveBackFreeMemoryUnderALimit();
    const SolverProcessEnd end = CallSolverProcess(program, library, host, [&](bool stoppable) {
        ShowSolverStarted(host);
        host.OfferCancel(stoppable);
    });
    host.OfferCancel(false);
    if (!end.started) {
        Fail(host, outcome, RunEnd::LibraryNotLoaded,
             "Can not start the analysis process\n" + program + "\n" + end.startFailure + "\nPlease Check.",
             ui::Icon::Stop, end.startFailure);
        return false;
    }
    if (!end.loadFailure.empty() || (!end.loaded && !end.endReason.empty())) {
        Fail(host, outcome, RunEnd::LibraryNotLoaded,
             !end.loadFailure.empty() ? end.loadFailure
                                      : LibraryLoadFailureText(library, "the process ended: " + end.endReason),
             ui::Icon::Stop);
        return false;
    }
    if (!end.exportFound) {
        Fail(host, outcome, RunEnd::ExportMissing, "Can not find function in Library\nPlease Check.", ui::Icon::Stop);
        return false;
    }
    std::string processEnd;
    if (end.statusGiven) {
        outcome.solverStatus = end.status;
    } else {
        // No status: the run did not end as the library ends one (a fault of
        // the process, or it was killed). Nothing of it counts as completed,
        // and the scratch files it left in the folder (whose solver list this
        // run holds) go as the library's end would take them.
        processEnd = end.endReason;
        outcome.solverStatus = parvane::kStatusRunFiles;
        for (const char* scratch : {"fort2", "fort3", "fort4", "section_cut.tmp"})
            DeleteIfExists(files.folder + scratch);
    }
    EndSolverCall(model, files, host, outcome, end.cancelAsked);
    ReportSolverEnd(files, host, outcome,
                    {end.peakBytes, end.limitBytes, EstimatedRunBytes(model, files.sou, end.startBytes)}, processEnd);
    return true;
}

// Loads the solver library, calls ITORVE(2) behind the progress display and
// frees the library; failures are reported. Where the host names a program
// for it, the call runs in a process of its own. True when the library was
// called.
bool CallSolverLibrary(ModelData& model, const RunFiles& files, const std::string& library, RunHost& host,
                       RunOutcome& outcome) {
    if (const std::string program = host.SolverProcessProgram(); !program.empty())
        return CallSolverProcessRoute(model, files, program, library, host, outcome);
    GiveBackFreeMemoryUnderALimit();
    std::string failure;
    void* handle = OpenProgramLibrary(library, failure);
    if (!handle) {
        Fail(host, outcome, RunEnd::LibraryNotLoaded, failure, ui::Icon::Stop);
        return false;
    }
    auto entry = reinterpret_cast<parvane::AnalysisEntry>(::dlsym(handle, parvane::kAnalysisEntryName));
    auto stop = reinterpret_cast<parvane::StopEntry>(::dlsym(handle, parvane::kStopEntryName));
    if (!entry) {
        Fail(host, outcome, RunEnd::ExportMissing, "Can not find function in Library\nPlease Check.", ui::Icon::Stop);
        ::dlclose(handle);
        return false;
    }
    ShowSolverStarted(host);
    bool cancelAsked = false;
    host.OfferCancel(stop != nullptr);
    const std::size_t start = AddressSpaceSize();
    outcome.solverStatus = CallSolver(entry, stop, host, cancelAsked);
    host.OfferCancel(false);
    EndSolverCall(model, files, host, outcome, cancelAsked);
    ::dlclose(handle);
    ReportSolverEnd(files, host, outcome,
                    {AddressSpacePeak(), AddressSpaceLimit(), EstimatedRunBytes(model, files.sou, start)});
    return true;
}

// The solver route after the model check: save, the document's folder made
// the current one, the file list (written when its lock was taken), the
// numeric input and the solver library. True when the library was called.
bool SolverRoute(ModelData& model, const RunFiles& files, const RunLock& list, const std::string& programFolder,
                 RunHost& host, RunOutcome& outcome) {
    if (!SaveModel(model, files.document, host, outcome)) return false;
    const std::string library = programFolder + kLibraryName;
    outcome.libraryPath = library;
    // The solver finds its file list in the current directory only: in
    // another folder it would read another run's list.
    if (!files.folder.empty() && ::chdir(files.folder.c_str()) != 0) {
        const std::string reason = SystemReason(errno);
        Fail(host, outcome, RunEnd::FolderFailed,
             "Can not make the folder of the model the current folder\n" + files.folder + "\n" + reason +
                 "\nPlease Check.",
             ui::Icon::Stop, reason);
        return false;
    }
    if (!list.Held() || !list.WriteError().empty()) {
        ReportListFailure(files.solverList, list.Held() ? list.WriteError() : list.Error(), host, outcome);
        return false;
    }
    return WriteInput(model, files.sin, host, outcome) && CallSolverLibrary(model, files, library, host, outcome);
}

// Starts the separate analysis program from its folder and waits for it,
// then reads its results back; false when it could not be started.
bool RunHalvor(ModelData& model, const RunFiles& files, const std::string& programFolder, RunHost& host,
               RunOutcome& outcome) {
    const std::string program = programFolder + kProgramName;
    if (!StartAndWait(program, programFolder)) {
        Fail(host, outcome, RunEnd::ProgramNotStarted, "Can not start program\n" + program + "\nPlease Check.",
             ui::Icon::Stop);
        return false;
    }
    outcome.end = AnalysisEnd(outcome, false, ReadResultsBack(model, files, false, outcome));
    return true;
}

// The separate program's route after the model check. True when the
// program ran.
bool HalvorRoute(ModelData& model, const RunFiles& files, const std::string& programFolder, RunHost& host,
                 RunOutcome& outcome) {
    if (host.ModelUnsaved() && !SaveModel(model, files.document, host, outcome)) return false;
    const std::string listFile = programFolder + "names.dat";
    const bool ran =
        WriteFileList(
            listFile,
            {files.gpd, files.gpo, files.gpp, files.gpr, files.sin, files.sou, files.sds, files.sms, files.document},
            host, outcome) &&
        WriteInput(model, files.sin, host, outcome) && RunHalvor(model, files, programFolder, host, outcome);
    DeleteIfExists(listFile);
    return ran;
}

// The run in its order: the model's lock, the question about earlier
// results, the folder's solver list, the deletions, the model check, one of
// the two routes and the read-back.
int RunAnalysisSteps(ModelData& model, const RunFiles& files, bool hadResults, const std::string& programFolder,
                     RunHost& host, RunScope& scope, RunOutcome& outcome) {
    outcome.messageFile = files.sms;

    // Under an address-space limit the solver is loaded (or its server has
    // it loaded) before anything of the model is touched: a limit too small
    // for the analysis to start ends the run here.
    const bool halvor = model.GetHalvorFlag() != 0;
    SolverStart start;
    if (!halvor && !start.Try(programFolder + kLibraryName, host, model, files.sou)) {
        outcome.libraryPath = programFolder + kLibraryName;
        Fail(host, outcome, RunEnd::LibraryNotLoaded, start.Failure(), ui::Icon::Stop);
        return 0;
    }

    // One run per model: the lock is taken before anything of an earlier
    // run is touched.
    // (A lock file that cannot be made, in a folder that cannot be
    // written, leaves the run to fail where it writes its files.)
    if (!scope.Acquire(files.document) && !scope.lock.Holder().empty()) {
        Fail(host, outcome, RunEnd::LockRefused,
             "The model is being analysed by another run: " + scope.lock.Holder() +
                 ".\nPlease wait until that run ends.",
             ui::Icon::Stop, scope.lock.Holder());
        return 0;
    }

    if (hadResults && !host.Ask("Analysis will delete previous results\n Do you want to continue?")) {
        outcome.end = RunEnd::Declined;
        return 0;
    }

    // The solver's file list and scratch files are the folder's: one solver
    // run per folder, taken before anything of this model is touched.
    if (!halvor && !scope.AcquireList(files.solverList, ListText({files.document, files.sin, files.sou, files.sds,
                                                                  files.sms, files.cut}))) {
        const std::string holder = ListHolder(scope.list.Holder());
        Fail(host, outcome, RunEnd::FolderBusy,
             "Another model in the same folder is being analysed: " + holder + ".\nPlease wait until that run ends.",
             ui::Icon::Stop, holder);
        return 0;
    }

    DeleteIfExists(files.sds);
    DeleteIfExists(files.sou);
    DeleteIfExists(files.sms);
    DeleteIfExists(files.cut);

    bool errors = false;
    model.CheckModel(files.sms, errors);
    if (errors) {
        Fail(host, outcome, RunEnd::ModelErrors, CheckRefusalText(files.sms), ui::Icon::None);
        return 0;
    }

    const bool analysed = halvor ? HalvorRoute(model, files, programFolder, host, outcome)
                                 : SolverRoute(model, files, scope.list, programFolder, host, outcome);
    ReadBack(model, files, halvor, analysed, host, outcome);
    return 1;
}

}  // namespace

void InstallRunInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnRunInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

Failure ControlCharacterRefusal(const std::string& path) {
    std::string shown;
    bool found = false;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            shown += c;
            continue;
        }
        found = true;
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            shown += hex;
        }
    }
    if (!found) return Failure();
    return Failure::Because("The file name " + shown +
                            " holds a line break or another control character (shown as \\n, \\r, \\t or \\xHH): "
                            "the analysis could not name its files with it.\nPlease choose a name without it.");
}

std::string NeedsMoreMemoryText(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    char size[64] = "";
    if (!ec) {
        if (bytes >= 1000u * 1000u)
            std::snprintf(size, sizeof size, " (%.1f MB)", static_cast<double>(bytes) / 1e6);
        else
            std::snprintf(size, sizeof size, " (%ju bytes)", static_cast<std::uintmax_t>(bytes));
    }
    return path + size + " needs more memory than there is";
}

void RunHost::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string RunFileName(const std::string& documentPath, const std::string& extension) {
    const std::size_t keep = documentPath.size() >= 4 ? documentPath.size() - 4 : documentPath.size();
    return documentPath.substr(0, keep) + extension;
}

std::string GetDirectoryOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int RunAnalysis(ModelData& model, const std::string& documentPathIn, bool hadResults,
                const std::string& programFolderIn, RunHost& host, RunOutcome* outcomeOut) {
    RunOutcome local;
    RunOutcome& outcome = outcomeOut ? *outcomeOut : local;
    outcome = RunOutcome{};

    // The run changes the current directory, so every path is made absolute
    // first.
    std::error_code ec;
    std::string documentPath = std::filesystem::absolute(documentPathIn, ec).string();
    if (ec) documentPath = documentPathIn;
    std::string programFolder = programFolderIn;
    if (!programFolder.empty()) {
        const std::string abs = std::filesystem::absolute(programFolder, ec).string();
        if (!ec) programFolder = abs;
        if (programFolder.back() != '/') programFolder += '/';
    }

    if (const Failure refusal = ControlCharacterRefusal(documentPath)) {
        Fail(host, outcome, RunEnd::NameRefused, refusal.Why(), ui::Icon::Stop);
        return 0;
    }

    const RunFiles files(documentPath);
    RunScope scope(documentPath, files.sms, files.sds);
    try {
        return RunAnalysisSteps(model, files, hadResults, programFolder, host, scope, outcome);
    } catch (const std::bad_alloc&) {
        // The model file is written whole or not at all, so nothing is lost;
        // results of this run are not kept.
        outcome.hasResults = false;
        Fail(host, outcome, RunEnd::OutOfMemory, "The analysis of " + NeedsMoreMemoryText(documentPath) + ".",
             ui::Icon::Stop);
        host.ResultsFlagChanged(false);
        return 1;
    }
}
