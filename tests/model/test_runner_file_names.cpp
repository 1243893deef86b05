// The command-line runner and model file names that its solver's file list,
// one path a line, can not take.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "test_solver_input_support.h"

using bridgetest::ReadAll;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

namespace fs = std::filesystem;

// Runs the runner on `model` (one argument, any bytes) in `folder`; its exit
// code, and its output in `output`.
int RunWithName(const std::string& folder, const std::string& model, std::string& output) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    const std::string program = std::string(BRENNIX_BIN_DIR) + "/brennix-run";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0 || ::dup2(out[1], 1) < 0 || ::dup2(out[1], 2) < 0) ::_exit(127);
        ::close(out[0]);
        ::execl(program.c_str(), program.c_str(), model.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// A line break in the name would make the solver take "report" as its
// listing and "other.slb" as its input: the run is refused before anything
// is written, and the other files of the folder stay as they were.
TEST(RunnerFileNames, NameWithAControlCharacterIsRefusedBeforeAnythingIsWritten) {
    const std::string example =
        (fs::path(BRENNIX_TEST_DATA).parent_path().parent_path() / "examples" / "winkler-mat.slb").string();
    for (const std::string& name :
         {std::string("report\nother.slb"), std::string("report\rother.slb"), std::string("a\x7f.slb")}) {
        Scratch dir;
        WriteAll(dir.File("report"), "important user notes, keep me\n");
        WriteAll(dir.File("other.slb"), "not a model\n");
        fs::copy_file(example, dir.File(name));
        const std::vector<std::string> before = FolderFiles(dir.Path());
        std::string output;
        EXPECT_EQ(RunWithName(dir.Path(), name, output), 1) << output;
        EXPECT_NE(output.find("holds a line break or another control character"), std::string::npos) << output;
        EXPECT_NE(output.find("brennix-run: the model's file name holds a control character; nothing was written"),
                  std::string::npos)
            << output;
        EXPECT_EQ(FolderFiles(dir.Path()), before);
        EXPECT_EQ(ReadAll(dir.File("report")), "important user notes, keep me\n");
        EXPECT_EQ(ReadAll(dir.File(name)), ReadAll(example));
    }
}
