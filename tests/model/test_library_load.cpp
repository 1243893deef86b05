// Loading the program's libraries: when the loader refuses one, the message
// gives the loader's reason, and a full address space is named as memory.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "model/LibraryLoad.h"
#include "test_slb_support.h"

namespace {

// The failure text of OpenProgramLibrary(path) in a child process whose
// address space may grow by `room` bytes at most (none: no limit).
std::string FailureInChild(const std::string& path, long room) {
    int fds[2];
    if (::pipe(fds) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (room >= 0) {
            // The address space in use now, from the process's own record.
            std::ifstream status("/proc/self/status");
            std::string word;
            long kb = 0;
            while (status >> word)
                if (word == "VmSize:") status >> kb;
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(kb) * 1024 + static_cast<rlim_t>(room);
            ::setrlimit(RLIMIT_AS, &limit);
        }
        std::string failure;
        if (OpenProgramLibrary(path, failure)) failure = "(loaded)";
        const ssize_t written = ::write(fds[1], failure.data(), failure.size());
        ::_exit(written == static_cast<ssize_t>(failure.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

}  // namespace

TEST(LibraryLoad, TheLoadersReasonIsGivenAndMemoryNamed) {
    slbtest::ScratchDir dir;
    const std::string missing = dir.File("Parvane_DLL.so");
    const std::string notALibrary = dir.File("text/Parvane_DLL.so");
    std::filesystem::create_directories(dir.File("text"));
    std::ofstream(notALibrary) << "not a library\n";
    const std::string solver = std::string(BRENNIX_BIN_DIR) + "/Parvane_DLL.so";
    ASSERT_TRUE(std::filesystem::exists(solver)) << solver;

    const std::string head = "Can not load Executable Library\n";
    EXPECT_EQ(FailureInChild(missing, -1), head + missing + "\n" + missing +
                                               ": cannot open shared object file: No such file or directory\n" +
                                               "Please Check.");
    const std::string bad = FailureInChild(notALibrary, -1);
    EXPECT_EQ(bad.rfind(head + notALibrary + "\n" + notALibrary + ": ", 0), 0u) << bad;
    EXPECT_EQ(bad.find("memory"), std::string::npos) << bad;
    // With no room for the library's segments in the address space, the
    // solver library itself, there and sound, is refused for memory.
    EXPECT_EQ(FailureInChild(solver, -1), "(loaded)");
    const std::string full = FailureInChild(solver, 64 * 1024);
    EXPECT_EQ(full.rfind(head + solver + "\nThere is not enough memory to load it", 0), 0u) << full;
    EXPECT_NE(full.find(solver + ": "), std::string::npos) << full;  // and the loader's own words
    EXPECT_EQ(full.substr(full.size() - 14), "\nPlease Check.") << full;
    EXPECT_EQ(LibraryLoadFailureText(solver, solver + ": failed to map segment from shared object"),
              head + solver + "\nThere is not enough memory to load it (the program's memory limit is reached):\n" +
                  solver + ": failed to map segment from shared object\nPlease Check.");
}
