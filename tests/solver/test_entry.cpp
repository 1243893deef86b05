// The exported entry of the solver library, loaded as the program loads it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "solver/api/parvane.h"
#include "solver/run/entry.h"
#include "solver/run/shares.h"
#include "test_input_support.h"

namespace {

using namespace solver_test;
namespace fs = std::filesystem;

const char* const kLibrary = BRENNIX_BIN_DIR "/Parvane_DLL.so";

class Library {
public:
    Library() {
        handle_ = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (handle_) fn_ = reinterpret_cast<parvane::AnalysisEntry>(dlsym(handle_, parvane::kAnalysisEntryName));
    }
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    void* handle() const { return handle_; }
    int call(int mode) const { return fn_(mode); }
    bool ok() const { return fn_ != nullptr; }

private:
    void* handle_ = nullptr;
    parvane::AnalysisEntry fn_ = nullptr;
};

// A clamped strip of two elements with a load at its free end.
// Two 4-node elements, numbered counter-clockwise in the plate frame (y, -z).
const char* const kStrip =
    "strip\n0\n6  2  1  4  2  2  2  1  0  0  0  0  0  0  0  0  0  0  \n0  0  0\n1  0  1  0.5  10  0.001  \n"
    "  1  11  1  1  2  5  4\n  2  12  1  2  3  6  5\n"
    "  1  1  0 0  0\n  2  2  0 1  0\n  3  3  0 2  0\n  4  4  0 0  -1\n  5  5  0 1  -1\n  6  6  0 2  -1\n"
    "  1   1  1  1  1  1  1   0  0  0  0  0  0\n  4   1  1  1  1  1  1   0  0  0  0  0  0\n"
    " 1\t1  3e+07  0.2  0.3\n"
    "  3    -10  0  0  0  0  0\n"
    "0 1\t5\n\n";

// The run files of a model named "m" in `dir`; `lines` of "torve.dat".
void write_run(const ScratchDir& dir, const std::string& sin_text, int lines = 6) {
    write_text(dir.file("m.sin"), sin_text);
    write_text(dir.file("m.sms"), " ****** Check Model ******\n ****** End of Model Check ******\n");
    const std::string names[6] = {dir.file("m.slb"), dir.file("m.sin"), dir.file("m.sou"),
                                  dir.file("m.sds"), dir.file("m.sms"), dir.file("m.cut")};
    std::string t;
    for (int k = 0; k < lines; ++k) t += names[k] + "\n";
    write_text(dir.file("torve.dat"), t);
}

std::map<std::string, std::string> snapshot(const fs::path& p) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(p)) files[e.path().filename().string()] = read_text(e.path().string());
    return files;
}

// Text of a run file without the lines that carry the clock.
std::string without_clock(const std::string& path) {
    static const std::regex clock(R"(^( ?\d{1,2}/\d\d/\d{4}| ?\d{1,2}:\d\d:\d\d:\d\d| Execution time.*)$)");
    std::string out;
    for (const auto& l : read_lines(path))
        if (!std::regex_match(l, clock)) out += l + "\n";
    return out;
}

TEST(Itorve, OnlyTheEntryIsExported) {
    Library lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    EXPECT_EQ(dlsym(lib.handle(), "_ZN7parvane10read_inputERNS_8RunStateERi"), nullptr);
    EXPECT_EQ(dlsym(lib.handle(), "_ZN3fio5fmt_eEdii"), nullptr);
}

TEST(Itorve, ModesOtherThanTwoReturnOneAndTouchNothing) {
    ScratchDir dir("modes");
    write_run(dir, kStrip);
    const auto before = snapshot(dir.path());
    CurrentDir cd(dir.path());
    Library lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    for (int mode : {0, 1, 3, -2, 1 << 30}) EXPECT_EQ(lib.call(mode), 1) << mode;
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(Itorve, MissingOrShortRunFilesGiveAStatus) {
    Library lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    {
        ScratchDir dir("nocontrol");
        CurrentDir cd(dir.path());
        EXPECT_GT(lib.call(2), 0);
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
    {
        // Five lines: the message file is named, so the fault is told there.
        ScratchDir dir("shortcontrol");
        write_run(dir, kStrip, 5);
        CurrentDir cd(dir.path());
        EXPECT_EQ(lib.call(2), parvane::kStatusRunFiles);
        const auto msg = read_lines(dir.file("m.sms"));
        ASSERT_FALSE(msg.empty());
        EXPECT_EQ(msg[0], " ****** Check Model ******");
        EXPECT_NE(
            read_text(dir.file("m.sms")).find(" error in reading the control file torve.dat: fewer than six lines"),
            std::string::npos);
        EXPECT_FALSE(fs::exists(dir.file("fort2")));
    }
    {
        ScratchDir dir("noinput");
        write_run(dir, kStrip);
        fs::remove(dir.file("m.sin"));
        CurrentDir cd(dir.path());
        EXPECT_EQ(lib.call(2), parvane::kStatusRunFiles);
        EXPECT_NE(read_text(dir.file("m.sms")).find(" error in opening file " + dir.file("m.sin")), std::string::npos);
        for (const char* f : {"fort2", "fort3", "fort4"}) EXPECT_FALSE(fs::exists(dir.file(f))) << f;
    }
    {
        ScratchDir dir("emptyinput");
        write_run(dir, "");
        CurrentDir cd(dir.path());
        EXPECT_EQ(lib.call(2), parvane::kStatusInput);
        EXPECT_NE(read_text(dir.file("m.sms")).find(" *** error in numeric input, title: end of file"),
                  std::string::npos);
        EXPECT_NE(read_text(dir.file("m.sms")).find(" ********* Analysis terminated **********"), std::string::npos);
    }
}

// A refused input ends the run with its reason in the message file (what
// the program shows) as well as in the listing.
TEST(Itorve, RejectedInputEndsTheRunAndCleansUp) {
    struct Case {
        const char* what;
        std::string from, to;  // change of the clamped strip
        int status;
        std::vector<std::string> reason;  // lines of the listing and, one after the other, of the message file
        bool cards;                       // the listing of the data cards follows
    };
    const Case cases[] = {
        {"element 2 names material 0 (check2)",
         "  2  12  1",
         "  2  12  0",
         parvane::kStatusInput,
         {" *** diagnosis by check2, error 14       associated number    1"},
         true},
        {"ten nodes per element (check1)",
         "6  2  1  4  2",
         "6  2  1  10  2",
         parvane::kStatusInput,
         {" *** diagnosis by check1, error  6"},
         true},
        {"element 2 turned clockwise (jacob2)",
         "  2  12  1  2  3  6  5",
         "  2  12  1  2  5  6  3",
         parvane::kStatusJacobian,
         {" PROGRAM halted in SUBROUTINE jacob2", "            zero or negative area",
          "           element number     2"},
         false},
    };
    for (const auto& c : cases) {
        ScratchDir dir("rejected");
        std::string bad = kStrip;
        bad.replace(bad.find(c.from), c.from.size(), c.to);
        write_run(dir, bad);
        CurrentDir cd(dir.path());
        Library lib;
        ASSERT_TRUE(lib.ok()) << dlerror();
        EXPECT_EQ(lib.call(2), c.status) << c.what;
        for (const char* f : {"fort2", "fort3", "fort4", "m.cut"}) EXPECT_FALSE(fs::exists(dir.file(f))) << f;
        const auto msg = read_lines(dir.file("m.sms"));
        ASSERT_GE(msg.size(), 10u) << c.what;
        EXPECT_EQ(msg[0], " ****** Check Model ******");
        EXPECT_EQ(msg[1], " ****** End of Model Check ******");
        EXPECT_EQ(msg[2], " ****** Run Analysis ******");
        EXPECT_TRUE(std::regex_match(msg[3], std::regex(R"([ 1]\d/\d\d/\d{4})"))) << msg[3];
        EXPECT_TRUE(std::regex_match(msg[4], std::regex(R"([ 12]\d:\d\d:\d\d:\d\d)"))) << msg[4];
        const auto first = std::find(msg.begin() + 5, msg.end(), c.reason.front());
        ASSERT_NE(first, msg.end()) << c.what << "\n" << read_text(dir.file("m.sms"));
        std::size_t k = static_cast<std::size_t>(first - msg.begin());
        for (const auto& d : c.reason) EXPECT_EQ(msg[k++], d) << c.what;
        EXPECT_EQ(msg[k++], " ********* Analysis terminated **********") << c.what;
        EXPECT_EQ(msg[k++], "") << c.what;
        EXPECT_TRUE(std::regex_match(msg[k], std::regex(R"( Execution time +[0-9.E+-]+ +seconds\.)"))) << msg[k];
        const std::string listing = read_text(dir.file("m.sou"));
        std::string block;
        for (const auto& d : c.reason) block += d + "\n";
        EXPECT_NE(listing.find(block), std::string::npos) << c.what;
        EXPECT_EQ(listing.find(" now following a listing of post-disaster data cards\n") != std::string::npos, c.cards)
            << c.what;
    }
}

TEST(Itorve, LoadRunUnloadAndRunAgainGiveTheSameFiles) {
    ScratchDir dir("twice");
    write_run(dir, kStrip);
    CurrentDir cd(dir.path());
    std::map<std::string, std::string> first;
    for (int round = 0; round < 2; ++round) {
        write_text(dir.file("m.sms"), " ****** Check Model ******\n");
        {
            Library lib;
            ASSERT_TRUE(lib.ok()) << dlerror();
            EXPECT_EQ(lib.call(2), 0);
        }
        // Unloading really unloads: the library is no longer mapped.
        EXPECT_EQ(dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD), nullptr);
        for (const char* f : {"fort2", "fort3", "fort4"}) EXPECT_FALSE(fs::exists(dir.file(f))) << f;
        std::map<std::string, std::string> files;
        for (const char* f : {"m.sou", "m.sms", "m.sds", "m.cut"})
            files[f] = fs::exists(dir.file(f)) ? without_clock(dir.file(f)) : "<none>";
        if (round == 0)
            first = files;
        else
            EXPECT_EQ(files, first);
    }
    EXPECT_NE(first["m.sou"].find("strip"), std::string::npos);
}

TEST(Itorve, ControlLinesAreReadWholeAndTheFirstIsIgnored) {
    ScratchDir dir("longnames");
    // A folder name that makes every run-file path longer than 128 characters.
    const fs::path deep = dir.path() / std::string(140, 'd');
    fs::create_directories(deep);
    const std::string sin = (deep / "m.sin").string();
    ASSERT_GT(sin.size(), 128u);
    write_text(sin, kStrip);
    std::string t = std::string(300, 'x') + " anything at all\n";
    for (const char* ext : {".sin", ".sou", ".sds", ".sms", ".cut"})
        t += (deep / (std::string("m") + ext)).string() + "   \n";
    write_text(dir.file("torve.dat"), t);
    CurrentDir cd(dir.path());
    Library lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    EXPECT_EQ(lib.call(2), 0);
    EXPECT_TRUE(fs::exists(deep / "m.sou"));
    EXPECT_TRUE(fs::exists(deep / "m.sms"));
}

// The CPU time of this process so far, in seconds.
double process_seconds() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// The seconds of the "Execution time" line of a message file (-1 without one).
double execution_seconds(const std::string& path) {
    std::smatch m;
    const std::string text = read_text(path);
    static const std::regex line(R"( Execution time +([0-9.E+-]+) +seconds\.)");
    return std::regex_search(text, m, line) ? std::stod(m[1].str()) : -1.0;
}

// A process that runs many analyses (the program does) gives each its own
// execution time, whatever the process spent before it.
TEST(Itorve, ExecutionTimeIsTheRunsOwnAfterEarlierWorkOfTheProcess) {
    Library lib;
    ASSERT_TRUE(lib.ok()) << dlerror();
    for (int round = 0; round < 2; ++round) {
        // Earlier work of the process: half a second of CPU.
        const double busy_until = process_seconds() + 0.5;
        volatile double sink = 0.0;
        while (process_seconds() < busy_until)
            for (int k = 0; k < 100000; ++k) sink = sink + 1e-9 * k;
        ScratchDir dir("exectime");
        write_run(dir, kStrip);
        CurrentDir cd(dir.path());
        const double before = process_seconds();
        ASSERT_EQ(lib.call(2), 0);
        const double spent = process_seconds() - before;
        const double written = execution_seconds(dir.file("m.sms"));
        EXPECT_GE(written, 0.0) << "round " << round;
        EXPECT_LE(written, spent + 0.01) << "round " << round << ": the call took " << spent << " s";
        EXPECT_EQ(execution_seconds(dir.file("m.sou")), written) << "round " << round;
    }
}

// The address space this process holds now, in bytes.
unsigned long long address_space_in_use() {
    std::ifstream in("/proc/self/statm");
    unsigned long long pages = 0;
    in >> pages;
    return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnAllocator = true;  // the sanitizer's allocator has no arenas
#else
constexpr bool kOwnAllocator = false;
#endif

// The numbers among the words of a text, in their order.
std::vector<double> numbers_of(const std::string& text) {
    std::vector<double> numbers;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end != word.c_str() && *end == '\0') numbers.push_back(v);
    }
    return numbers;
}

// Runs the strip in a child process that may map `room` bytes beyond what it
// holds when it starts (a limit relative to the process, so that it serves
// the sanitizer builds too, whose start reserves terabytes of address space).
// The exit code of ITORVE, or -1 when the child is still running after 30 s
// (it is then killed).
int run_strip_with_room(const ScratchDir& dir, unsigned long long room) {
    write_run(dir, kStrip);
    const pid_t pid = ::fork();
    if (pid == 0) {
        CurrentDir cd(dir.path());
        Library lib;
        if (!lib.ok()) ::_exit(126);
        const unsigned long long limit = address_space_in_use() + room;
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
        ::_exit(lib.call(2));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -2;
}

// A run whose address space leaves no room for the work buffer of the BLAS
// (128 MB) completes without it, its displacements those of a run with room
// to round-off; a run without room for its own arrays ends at once with the
// memory status and says so in the message file.
TEST(Itorve, TooLittleAddressSpaceEndsTheRunWithTheMemoryStatus) {
    struct Case {
        const char* what;
        unsigned long long room;
        int status;
    };
    const Case cases[] = {
        {"1 MB more", 1ull << 20, parvane::kStatusAlloc},
        {"96 MB more", 96ull << 20, 0},
        {"1 GB more", 1ull << 30, 0},
    };
    std::vector<std::vector<double>> completed;
    for (const Case& c : cases) {
        // The sanitizer's own allocator fails in its own way when it has
        // next to no room.
        if (kOwnAllocator && c.status != 0) continue;
        ScratchDir dir("addressroom");
        EXPECT_EQ(run_strip_with_room(dir, c.room), c.status) << c.what;
        const std::string msg = read_text(dir.file("m.sms"));
        EXPECT_EQ(msg.find("rror in allocating memory") != std::string::npos, c.status == parvane::kStatusAlloc)
            << c.what << "\n"
            << msg;
        for (const char* f : {"fort2", "fort3", "fort4"}) EXPECT_FALSE(fs::exists(dir.file(f))) << c.what << f;
        if (c.status == 0) completed.push_back(numbers_of(read_text(dir.file("m.sds"))));
    }
    ASSERT_EQ(completed.size(), 2u);
    ASSERT_EQ(completed[0].size(), completed[1].size());
    ASSERT_FALSE(completed[0].empty());
    double scale = 0;
    for (const double v : completed[1]) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < completed[0].size(); ++i)
        EXPECT_NEAR(completed[0][i], completed[1][i], 1e-9 * scale) << "value " << i;
}

// Whether the C library mapped the block at p on its own (the flag of its
// chunk header) instead of taking it from an arena.
bool mapped_on_its_own(const void* p) { return (static_cast<const std::size_t*>(p)[-1] & 2u) != 0; }

// A run on a thread of its own in a process that may map little more than it
// holds (less than a malloc arena reserves) takes its small blocks from the
// arenas there are, not each mapped on its own: such a run short of memory
// fails within moments instead of crawling through a system call per
// allocation.  The child reports 0 when the run's blocks came from an arena.
TEST(Itorve, ARunOnAThreadUnderAnAddressLimitAllocatesFromTheArenas) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator replaces the C library's";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const unsigned long long limit = address_space_in_use() + (24ull << 20);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(125);
        static int mapped = -1;
        std::thread run([] {
            parvane::RunState st;
            parvane::run_guarded(st, [](parvane::RunState&, int&) {
                int count = 0;
                std::vector<void*> blocks;
                for (int k = 0; k < 64; ++k) {
                    blocks.push_back(std::malloc(200));
                    count += blocks.back() != nullptr && mapped_on_its_own(blocks.back()) ? 1 : 0;
                }
                for (void* b : blocks) std::free(b);
                mapped = count;
            });
        });
        run.join();
        ::_exit(mapped == 0 ? 0 : 1);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

// Work shared among threads whose worker thread (never the calling one)
// runs out of memory.
void memory_fails_on_a_worker(parvane::RunState&, int&) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> worker{false};
    parvane::share_items(64, 4, [&](int, int) {
        if (std::this_thread::get_id() != caller) {
            worker = true;
            throw std::bad_alloc();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!worker.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// What an analysis throws, on its own thread or on a worker thread, ends the
// run with a status: memory with its own and the line that says so, any
// other exception with the run-file status and a line on the message file
// that names it (a length or logic error is no missing file).
TEST(Itorve, AnExceptionEndsTheRunWithAStatusAndOtherThanMemoryIsNamed) {
    struct Case {
        const char* what;
        void (*analysis)(parvane::RunState&, int&);
        int status;
        const char* line;  // "" when no line names the exception
    };
    const Case cases[] = {
        {"length error", [](parvane::RunState&, int&) { throw std::length_error("vector::reserve"); },
         parvane::kStatusRunFiles, "error: the analysis ended on the exception std::length_error: vector::reserve"},
        {"logic error", [](parvane::RunState&, int&) { throw std::logic_error("front not empty"); },
         parvane::kStatusRunFiles, "error: the analysis ended on the exception std::logic_error: front not empty"},
        {"not an exception class", [](parvane::RunState&, int&) { throw 3; }, parvane::kStatusRunFiles,
         "error: the analysis ended on the exception an exception of unknown type"},
        {"memory", [](parvane::RunState&, int&) { throw std::bad_alloc(); }, parvane::kStatusAlloc, ""},
        {"memory on a worker thread", memory_fails_on_a_worker, parvane::kStatusAlloc, ""},
        {"status set before",
         [](parvane::RunState&, int& status) {
             status = parvane::kStatusPivot;
             throw std::runtime_error("late");
         },
         parvane::kStatusPivot, "error: the analysis ended on the exception std::runtime_error: late"},
    };
    for (const Case& c : cases) {
        ScratchDir dir("exception");
        auto st = std::make_unique<parvane::RunState>();
        ASSERT_EQ(st->units.open(parvane::kUnitMessages, dir.file("m.sms"), fio::OpenStatus::Unknown), fio::kOk);
        EXPECT_EQ(parvane::run_guarded(*st, c.analysis), c.status) << c.what;
        const std::string msg = read_text(dir.file("m.sms"));
        EXPECT_NE(msg.find("Analysis terminated"), std::string::npos) << c.what << "\n" << msg;
        EXPECT_EQ(msg.find("error in allocating memory") != std::string::npos, c.status == parvane::kStatusAlloc)
            << c.what << "\n"
            << msg;
        EXPECT_EQ(msg.find("error: the analysis ended on the exception") != std::string::npos, *c.line != '\0')
            << c.what << "\n"
            << msg;
        if (*c.line) {
            EXPECT_NE(msg.find(c.line), std::string::npos) << c.what << "\n" << msg;
        }
    }
}

}  // namespace
