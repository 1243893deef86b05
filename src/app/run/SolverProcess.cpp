/*
 * Runs the solver library's analysis in a process of its own and follows it from the program's
 * side. WatchSolverProcess spawns a program with an option and the library path. The program's
 * descriptor 3 is a pipe that carries a line-based report, and its descriptor 0 is one end of a
 * socket pair that carries stop bytes. ServeSolverProcess, in that process, loads the library and
 * reports "room", "failure", "noexport" or "loaded", and after the call reports "status", "peak",
 * "limit" and "start" lines. The watcher polls the report every 25 ms, polls the host's cancel
 * once the library is announced, and reads the report's words when the pipe closes.
 */
#include "app/run/SolverProcess.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <thread>

#include "app/run/AnalysisRun.h"
#include "model/LibraryLoad.h"
#include "solver/api/parvane.h"

// Handed to posix_spawn, so the serving process gets this process's environment.
extern char** environ;

namespace {

// The serving process's report and command descriptors.
constexpr int kReportDescriptor = 3;
// The serving process's standard input becomes its end of the socket pair, so reads there wait for
// stop bytes.
constexpr int kCommandDescriptor = 0;

// How long the program waits for the serving process between two polls of
// the host's cancel.
constexpr int kPollMilliseconds = 25;

// Partial writes are resumed and EINTR retried. Any other failed or empty write ends the loop
// without a report.
void WriteAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
}

// How a process that reported no status ended, in words.
std::string EndInWords(int waitStatus) {
    // An exit(1), for example, gives "exit status 1". A status neither signalled nor exited reads
    // "ended".
    if (WIFSIGNALED(waitStatus)) {
        const int sig = WTERMSIG(waitStatus);
        return "killed by signal " + std::to_string(sig) + " (" + ::strsignal(sig) + ")";
    }
    if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    return "ended";
}

// The stack of a thread started under an address-space limit. The solver's
// threads (the one that runs an analysis beside the progress window, those
// that share an element pass or a settlement sum) go deepest, and every
// example and test model runs on threads of 256 KB.
constexpr std::size_t kThreadStackUnderALimit = std::size_t{2} << 20;

}  // namespace

// 0 stands for no limit, both when there is none and when it cannot be read.
// FitWithinAnAddressSpaceLimit tests for that 0.
std::size_t AddressSpaceLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// Under a limit, a single malloc arena keeps each thread from reserving an arena's worth of
// address space. Blocks of 128 KB and up are mapped on their own, so freeing them returns the
// space. The default thread stack is only lowered, to 2 MB, never raised. True whenever a limit
// exists, even when the stack default could not be read.
bool FitWithinAnAddressSpaceLimit() {
    if (AddressSpaceLimit() == 0) return false;
    ::mallopt(M_ARENA_MAX, 1);
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) return true;
    std::size_t stack = 0;
    if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kThreadStackUnderALimit &&
        ::pthread_attr_setstacksize(&attributes, kThreadStackUnderALimit) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
    return true;
}

namespace {

// The bytes of a "Vm" line of this process's status (`key` with its colon).
std::size_t StatusBytes(const std::string& key) {
    // The Vm lines give kB, hence the factor 1024. A missing line yields 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    return 0;
}

}  // namespace

std::size_t AddressSpacePeak() { return StatusBytes("VmPeak:"); }

std::size_t AddressSpaceSize() { return StatusBytes("VmSize:"); }

// Exit status 1 after a "failure" or "noexport" report. A probe returns 0 right after its "loaded"
// line, without calling the analysis.
int ServeSolverProcess(const std::string& library, bool probe) {
    // A probe says its limit first: the loading may end the process.
    if (probe) WriteAll(kReportDescriptor, "room " + std::to_string(AddressSpaceLimit()) + "\n");
    std::string failure;
    void* handle = OpenProgramLibrary(library, failure);
    if (!handle) {
        WriteAll(kReportDescriptor, "failure\n" + failure);
        return 1;
    }
    auto entry = reinterpret_cast<parvane::AnalysisEntry>(::dlsym(handle, parvane::kAnalysisEntryName));
    // The stop export may be absent: "loaded 0" then tells the watcher to send no stop bytes.
    auto stop = reinterpret_cast<parvane::StopEntry>(::dlsym(handle, parvane::kStopEntryName));
    if (!entry) {
        WriteAll(kReportDescriptor, "noexport\n");
        return 1;
    }
    WriteAll(kReportDescriptor, std::string("loaded ") + (stop ? "1" : "0") + "\n");
    if (probe) return 0;
    // Each byte from the program asks the library to stop; the end of the
    // program's side (it ended, say by an interrupt) ends this process, whose
    // run nobody would read back.
    try {
        // Reads the command socket for the whole call. A byte asks for a stop, while end of file
        // or an error other than EINTR exits at once.
        std::thread([stop] {
            char byte = 0;
            for (;;) {
                const ssize_t n = ::read(kCommandDescriptor, &byte, 1);
                if (n > 0) {
                    if (stop) stop();
                } else if (n == 0 || errno != EINTR) {
                    ::_exit(1);
                }
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the call runs without the stop.
    }
    // Taken just before the call, so "start" is what the process had mapped before the analysis
    // began.
    const std::size_t start = AddressSpaceSize();
    const int status = entry(parvane::kModeAnalysis);
    WriteAll(kReportDescriptor, "status " + std::to_string(status) + "\npeak " + std::to_string(AddressSpacePeak()) +
                                    "\nlimit " + std::to_string(AddressSpaceLimit()) + "\nstart " +
                                    std::to_string(start) + "\n");
    return 0;
}

namespace {

// Starts `program` with `option` and `library` and follows its report until
// it ends (see CallSolverProcess).
SolverProcessEnd WatchSolverProcess(const std::string& program, const char* option, const std::string& library,
                                    RunHost& host, const std::function<void(bool)>& loaded) {
    SolverProcessEnd end;
    int report[2] = {-1, -1}, commands[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other processes this program starts. The spawn's dup2
    // leaves the two targets open in the child.
    if (::pipe2(report, O_CLOEXEC) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0) {
        end.startFailure = std::strerror(errno);
        for (int fd : {report[0], report[1], commands[0], commands[1]})
            if (fd >= 0) ::close(fd);
        return end;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, commands[1], kCommandDescriptor);
    ::posix_spawn_file_actions_adddup2(&actions, report[1], kReportDescriptor);
    // argv needs writable char pointers, hence the copies.
    std::string optionText = option, path = program, libraryPath = library;
    char* argv[] = {path.data(), optionText.data(), libraryPath.data(), nullptr};
    pid_t pid = 0;
    // The child's ends are closed right after the spawn, so the report pipe reaches end of file
    // once the serving process has closed its copy.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    ::close(commands[1]);
    if (spawned != 0) {
        end.startFailure = std::strerror(spawned);
        ::close(report[0]);
        ::close(commands[0]);
        return end;
    }
    end.started = true;
    std::string text;
    bool announced = false;
    // Ends on end of file or on a read or poll error other than EINTR. Timeouts only let the
    // cancel poll run.
    for (;;) {
        pollfd ready{report[0], POLLIN, 0};
        const int n = ::poll(&ready, 1, kPollMilliseconds);
        if (n > 0) {
            char buffer[4096];
            const ssize_t got = ::read(report[0], buffer, sizeof buffer);
            if (got == 0 || (got < 0 && errno != EINTR)) break;
            if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
        } else if (n < 0 && errno != EINTR) {
            break;
        }
        // "room 4294967296\n", for example, sets limitBytes to 4294967296 and is dropped, so the
        // "loaded " prefix test below sees the text's start.
        if (text.rfind("room ", 0) == 0 && text.find('\n') != std::string::npos) {
            end.limitBytes = std::strtoull(text.c_str() + 5, nullptr, 10);
            text.erase(0, text.find('\n') + 1);
        }
        // The callback runs once, with whether the library can be stopped.
        if (!announced && text.rfind("loaded ", 0) == 0 && text.find('\n') != std::string::npos) {
            announced = true;
            end.loaded = end.exportFound = true;
            end.stopFound = text.compare(7, 1, "1") == 0;
            loaded(end.stopFound);
        }
        // Before the library is loaded there is no call to cancel, so the host is not polled.
        if (!announced) continue;
        if (host.PollCancel()) end.cancelAsked = true;
        // A byte is sent on each poll once cancel is asked. MSG_DONTWAIT keeps a full socket from
        // blocking, and MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE.
        if (end.cancelAsked && end.stopFound) ::send(commands[0], "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::close(report[0]);
    int waitStatus = 0;
    // Reaped after the report ends, retrying when a signal interrupts the wait.
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {}
    ::close(commands[0]);
    if (text.rfind("failure\n", 0) == 0) {
        end.loadFailure = text.substr(8);
    } else if (text.rfind("noexport\n", 0) == 0) {
        end.loaded = true;
    } else if (const std::size_t at = text.find("\nstatus "); announced && at != std::string::npos) {
        end.statusGiven = true;
        end.status = std::atoi(text.c_str() + at + 8);
        if (const std::size_t peak = text.find("\npeak "); peak != std::string::npos)
            end.peakBytes = std::strtoull(text.c_str() + peak + 6, nullptr, 10);
        if (const std::size_t limit = text.find("\nlimit "); limit != std::string::npos)
            end.limitBytes = std::strtoull(text.c_str() + limit + 7, nullptr, 10);
        if (const std::size_t start = text.find("\nstart "); start != std::string::npos)
            end.startBytes = std::strtoull(text.c_str() + start + 7, nullptr, 10);
    }
    // How the process ended is put into words only when it gave no status, no load failure and no
    // "noexport".
    if (!end.statusGiven && end.loadFailure.empty() && !(end.loaded && !end.exportFound))
        end.endReason = EndInWords(waitStatus);
    return end;
}

}  // namespace

SolverProcessEnd CallSolverProcess(const std::string& program, const std::string& library, RunHost& host,
                                   const std::function<void(bool)>& loaded) {
    return WatchSolverProcess(program, kSolverProcessOption, library, host, loaded);
}

// A probe loads the library and reports its limit; its loaded callback does nothing.
SolverProcessEnd ProbeSolverProcess(const std::string& program, const std::string& library, RunHost& host) {
    return WatchSolverProcess(program, kSolverProbeOption, library, host, [](bool) {});
}
