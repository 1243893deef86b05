// The command-line runner and model file names that its solver's file list,
// one path a line, can not take.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_runner_support.h"
#include "test_solver_input_support.h"

using bridgetest::ReadAll;
using bridgetest::RunPrepared;
using bridgetest::RunResult;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

namespace fs = std::filesystem;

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
        const RunResult run = RunPrepared(std::string(BRENNIX_BIN_DIR) + "/brennix-run", dir.Path(), name, [] {});
        const std::string& output = run.output;
        EXPECT_EQ(run.exitCode, 1) << output;
        EXPECT_NE(output.find("holds a line break or another control character"), std::string::npos) << output;
        EXPECT_NE(output.find("brennix-run: the model's file name holds a control character; nothing was written"),
                  std::string::npos)
            << output;
        EXPECT_EQ(FolderFiles(dir.Path()), before);
        EXPECT_EQ(ReadAll(dir.File("report")), "important user notes, keep me\n");
        EXPECT_EQ(ReadAll(dir.File(name)), ReadAll(example));
    }
}
