/*
 * Provides the UI layer's free services: message boxes and file dialogs are built into request
 * structs and handed to GetBackend(), while path, directory and user-name helpers, library
 * loading, child processes and per-user marker files call POSIX directly. Child processes are
 * spawned with posix_spawn; Process::Detach and watched programs that outlive kWatchSeconds feed
 * one mutex-guarded pid list that each later Spawn reaps without blocking. Programs started to
 * show a file are watched, and PollStartedPrograms must be called from time to time to collect
 * those that ended and call the OpenerFailed callback of each that failed.
 */
#include "platform/ui/Services.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/ui/App.h"
#include "platform/ui/Backend.h"

extern char** environ;

namespace ui {

int MessageBox(const std::string& text, Buttons buttons, Icon icon, const std::string& caption) {
    MessageBoxRequest req;
    req.text = text;
    req.caption = caption;
    // An empty caption falls back to the application's name when an App exists.
    if (req.caption.empty() && App::Get()) req.caption = App::Get()->AppName();
    req.buttons = buttons;
    req.icon = icon;
    return GetBackend().ShowMessageBox(req);
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    // Starts with one empty piece, so the result is never empty: "" gives {""}, "a||b" gives {"a",
    // "", "b"}, and a trailing separator adds an empty last piece.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// Reads name and pattern pairs: "Text|*.txt; *.log|All|*.*||" gives Text with *.txt and *.log,
// then All with *.*.
std::vector<FileFilter> ParseFilter(const std::string& filter) {
    const std::vector<std::string> parts = SplitAt(filter, '|');
    std::vector<FileFilter> out;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // An empty name ends the list, so the "||" terminator and anything after it are ignored; a
        // final name without patterns is dropped by the loop bound.
        if (parts[i].empty()) break;
        FileFilter f;
        f.name = parts[i];
        for (std::string p : SplitAt(parts[i + 1], ';')) {
            p.erase(std::remove(p.begin(), p.end(), ' '), p.end());
            if (!p.empty()) f.patterns.push_back(p);
        }
        out.push_back(std::move(f));
    }
    return out;
}

bool MatchesPattern(const std::string& fileName, const std::string& pattern) {
    // "*.*" also matches names without a dot, which fnmatch alone would not; other patterns ignore
    // case through FNM_CASEFOLD.
    if (pattern == "*.*" || pattern == "*") return true;
    return ::fnmatch(pattern.c_str(), fileName.c_str(), FNM_CASEFOLD) == 0;
}

std::string ResolveTypedPath(const std::string& folder, const std::string& typed) {
    // Leading and trailing blanks and tabs are trimmed; a name of blanks only resolves to "".
    const size_t first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const size_t last = typed.find_last_not_of(" \t");
    std::string name = typed.substr(first, last - first + 1);
    if (name[0] == '/') return name;
    // Only "~" and "~/..." are expanded, from HOME; "~user" or an unset HOME falls through and is
    // taken as relative.
    if (name == "~" || name.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) return std::string(home) + name.substr(1);
    }
    // Relative names join the folder, or the current directory when none is given: folder "/data"
    // and typed " notes.txt " give "/data/notes.txt"; if the current directory cannot be read the
    // result is "/notes.txt".
    std::string path = folder.empty() ? CurrentDirectory() : folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path + name;
}

FileDialog::FileDialog(bool open, std::string defaultExt, std::string fileName, unsigned flags, std::string filter,
                       Window* parent)
    : open_(open), defExt_(std::move(defaultExt)), fileName_(std::move(fileName)), flags_(flags),
      filter_(std::move(filter)), parent_(parent) {
    // A leading dot is dropped, so ".txt" and "txt" behave the same.
    if (!defExt_.empty() && defExt_[0] == '.') defExt_.erase(0, 1);
}

int FileDialog::DoModal() {
    FileDialogRequest req;
    req.open = open_;
    req.title = title;
    req.initialDir = initialDir;
    req.fileName = fileName_;
    req.defaultExt = defExt_;
    req.filters = ParseFilter(filter_);
    req.flags = flags_;
    req.parent = parent_;
    std::optional<std::string> chosen = GetBackend().ShowFileDialog(req);
    // A cancelled or empty choice leaves path_ as it was.
    if (!chosen || chosen->empty()) return IDCANCEL;
    path_ = *chosen;
    // Only the last component is checked for a dot: with default extension "txt",
    // "/home/a.b/report" becomes "/home/a.b/report.txt" while "report.tar" is kept.
    if (!open_ && !defExt_.empty()) {
        const std::string name = std::filesystem::path(path_).filename().string();
        if (name.find('.') == std::string::npos) path_ += "." + defExt_;
    }
    return IDOK;
}

std::string FileDialog::GetFileName() const { return std::filesystem::path(path_).filename().string(); }

void Sleep(int ms) { GetBackend().Sleep(ms); }
void PumpWindowMessages(Window& w) { GetBackend().PumpMessages(w); }
Rect DesktopRect() { return GetBackend().DesktopRect(); }

std::string ProgramFolder() {
    std::error_code ec;
    // The link names the running executable; the result ends in '/' or is "" when the link cannot
    // be read.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "";
    return exe.parent_path().string() + "/";
}

std::string CurrentDirectory() {
    std::error_code ec;
    const auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

bool SetCurrentDirectory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::string DirectoryOfPath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Keeps the trailing slash: "/a/b.txt" gives "/a/", a bare "b.txt" gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

std::string LogonUserName() {
    // The password entry of the effective user comes first; USER and LOGNAME are fallbacks, and ""
    // is returned when nothing is found.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && v[0]) return v;
    return "";
}

// ---------------------------------------------------------------------------

Library::~Library() { Close(); }

bool Library::Open(const std::string& path) {
    // Any library already open is closed first and the old error text cleared.
    Close();
    path_ = path;
    error_.clear();
    ::dlerror();
    // The dlerror call before it clears any earlier message, so the text read on failure belongs
    // to this call; RTLD_NOW resolves every symbol at load, so missing ones fail here rather than
    // later.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = "Cannot load the library " + path + (why ? std::string(": ") + why : std::string());
        return false;
    }
    return true;
}

void* Library::Symbol(const std::string& name) {
    if (!handle_) {
        error_ = "The library " + path_ + " is not loaded";
        return nullptr;
    }
    ::dlerror();
    void* sym = ::dlsym(handle_, name.c_str());
    // A null result is reported as not found, with dlerror's reason when one is set.
    if (!sym) {
        const char* why = ::dlerror();
        error_ = "Cannot find " + name + " in the library " + path_ + (why ? std::string(": ") + why : std::string());
    }
    return sym;
}

void Library::Close() {
    if (handle_) ::dlclose(handle_);
    // Reset so a second Close, or the destructor after Close, does nothing.
    handle_ = nullptr;
}

// ---------------------------------------------------------------------------

namespace {

// Guards both g_detached and g_watched.
std::mutex g_reapMutex;
std::vector<int> g_detached;

// Collects the exit status of detached processes that have ended.
void ReapDetached() {
    std::lock_guard<std::mutex> lock(g_reapMutex);
    std::vector<int> running;
    for (int pid : g_detached) {
        int st = 0;
        // WNOHANG returns 0 while the child still runs; any other result, an ended child or an
        // error, drops the pid.
        if (::waitpid(pid, &st, WNOHANG) == 0) running.push_back(pid);
    }
    g_detached.swap(running);
}

int Spawn(const std::vector<std::string>& argv, const std::string& workDir, bool newSession, std::string& error) {
    // Each start first reaps detached children that have ended, so they do not linger as zombies.
    ReapDetached();
    if (argv.empty() || argv[0].empty()) {
        error = "No program to start";
        return -1;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changing directory in the child uses a glibc extension; an empty workDir keeps this
    // process's directory.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session keeps the child out of this process's session and process group.
    if (newSession) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    // A program name with a slash is used as a path; a bare name is searched in PATH.
    const bool byPath = argv[0].find('/') != std::string::npos;
    const int rc = byPath ? ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ)
                          : ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, so rc itself is described.
    if (rc != 0) {
        error = "Cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

}  // namespace

Process::~Process() { Detach(); }

bool Process::Start(const std::vector<std::string>& argv, const std::string& workDir) {
    // A process still held is detached, not waited for, before the new start.
    if (pid_ > 0) Detach();
    error_.clear();
    pid_ = Spawn(argv, workDir, false, error_);
    return pid_ > 0;
}

int Process::Wait() {
    if (pid_ <= 0) return -1;
    int st = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
    // Cleared whether or not the wait worked, so a second Wait returns -1.
    pid_ = -1;
    if (r < 0) return -1;
    if (WIFEXITED(st)) return WEXITSTATUS(st);
    // Follows the shell convention: a child killed by signal 9 gives 137.
    if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
    return -1;
}

void Process::Detach() {
    if (pid_ <= 0) return;
    {
        std::lock_guard<std::mutex> lock(g_reapMutex);
        // The pid joins the reap list so a later Spawn collects its exit status instead of leaving
        // a zombie.
        g_detached.push_back(pid_);
    }
    pid_ = -1;
}

namespace {

struct Watched {
    int pid;
    std::chrono::steady_clock::time_point started;
    OpenerFailed failed;
};
std::vector<Watched> g_watched;

std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("it was ended by signal ") + ::strsignal(WTERMSIG(status));
    return "it ended";
}

}  // namespace

bool StartWatched(const std::vector<std::string>& argv, OpenerFailed failed, std::string* error) {
    std::string why;
    const int pid = Spawn(argv, "", true, why);
    if (pid <= 0) {
        if (error) *error = why;
        return false;
    }
    std::lock_guard<std::mutex> lock(g_reapMutex);
    g_watched.push_back({pid, std::chrono::steady_clock::now(), std::move(failed)});
    return true;
}

void PollStartedPrograms() {
    std::vector<std::pair<OpenerFailed, std::string>> failures;
    {
        std::lock_guard<std::mutex> lock(g_reapMutex);
        const auto now = std::chrono::steady_clock::now();
        std::vector<Watched> running;
        for (Watched& w : g_watched) {
            int status = 0;
            if (::waitpid(w.pid, &status, WNOHANG) == w.pid) {
                // Exit status 0 drops the program silently; a nonzero status or a signal calls its
                // callback, if any.
                const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
                if (!ok && w.failed) failures.emplace_back(std::move(w.failed), HowItEnded(status));
            } else if (now - w.started > std::chrono::seconds(kWatchSeconds)) {
                // Still running after the watch time: it goes to the reap list and can no longer
                // trigger its callback.
                g_detached.push_back(w.pid);  // showing its file: no longer watched
            } else {
                running.push_back(std::move(w));
            }
        }
        g_watched.swap(running);
    }
    // Called outside the lock: a callback may start another program.
    for (auto& [failed, why] : failures) failed(why);
}

void ForgetStartedPrograms() {
    std::lock_guard<std::mutex> lock(g_reapMutex);
    // No callback will be called for these; their pids are still reaped by a later Spawn.
    for (const Watched& w : g_watched) g_detached.push_back(w.pid);
    g_watched.clear();
}

// Routed through the back end, so a test back end can record the request instead of starting a
// program.
bool ShellOpen(const std::string& path, OpenerFailed failed) { return GetBackend().ShellOpen(path, std::move(failed)); }
bool OpenInTextEditor(const std::string& path, OpenerFailed failed) {
    return GetBackend().OpenInTextEditor(path, std::move(failed));
}

// Splits at blanks and tabs outside double quotes; quotes are removed and cannot be escaped: edit
// "my file.txt" "" gives edit, my file.txt and an empty word.
std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false;
    // Marks a word as started, so a quoted empty string still yields a word while runs of blanks
    // yield none.
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

std::vector<std::string> TextEditorCommand() {
    std::string line;
    // Read when used: the user may have added the line since the start.
    if (App* app = App::Get()) {
        app->GetSettings().Refresh();
        line = app->GetSettings().GetString("Tools", "TextEditor");
    }
    std::vector<std::string> words = SplitCommandLine(line);
    // No App, or no editor set, falls back to xdg-open.
    if (words.empty()) words.push_back("xdg-open");
    return words;
}

void SetTextEditorCommand(const std::string& commandLine) {
    if (App* app = App::Get()) app->GetSettings().SetString("Tools", "TextEditor", commandLine);
}

bool LaunchShellOpen(const std::string& path, OpenerFailed failed) {
    return StartWatched({"xdg-open", path}, std::move(failed));
}

bool LaunchTextEditor(const std::string& path, OpenerFailed failed) {
    std::vector<std::string> argv = TextEditorCommand();
    argv.push_back(path);
    return StartWatched(argv, std::move(failed));
}

// ---------------------------------------------------------------------------

std::string GlobalMarkerPath(const std::string& name) {
    // XDG_RUNTIME_DIR is used only when it is an absolute path; otherwise the temporary folder, or
    // "/tmp" if that cannot be found.
    std::string folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && run[0] == '/') {
        folder = run;
    } else {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec).string();
        if (folder.empty()) folder = "/tmp";
    }
    // The real user id keeps users apart: name "app" for uid 1000 in "/run/user/1000" gives
    // "/run/user/1000/app.1000.marker".
    return folder + "/" + name + "." + std::to_string(::getuid()) + ".marker";
}

bool AddGlobalMarker(const std::string& name) {
    // The folder may be the shared temporary folder: a link planted at the
    // marker's name is refused rather than followed.
    const int fd = ::open(GlobalMarkerPath(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The marker holds this process's id; O_TRUNC replaces an older marker's text, and mode 0600
    // gives only the owner access.
    const std::string text = std::to_string(::getpid()) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // True only when the whole text was written and the file closed without error.
    return ::close(fd) == 0 && written;
}

// Only existence is checked; the stored process id is not read, so a marker left by an ended
// process still counts.
bool FindGlobalMarker(const std::string& name) { return FileExists(GlobalMarkerPath(name)); }

void DeleteGlobalMarker(const std::string& name) {
    std::error_code ec;
    // A missing marker is not an error.
    std::filesystem::remove(GlobalMarkerPath(name), ec);
}

}  // namespace ui
