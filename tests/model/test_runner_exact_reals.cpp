// Reals reach the solver as the model holds them: a mat at site coordinates
// far from the origin and a time increment of a third, analysed end to end by
// the command-line runner and the solver library.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "test_solver_input_support.h"

using bridgetest::ReadAll;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

namespace fs = std::filesystem;

std::string Example(const std::string& name) {
    return (fs::path(BRENNIX_TEST_DATA).parent_path().parent_path() / "examples" / name).string();
}

std::string Exact(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// Runs the runner on `text` saved as m.slb in `dir`; returns its exit code
// and leaves its output in `output`.
int RunModel(const Scratch& dir, const std::string& text, std::string& output) {
    WriteAll(dir.File("m.slb"), text);
    const std::string command = "cd '" + dir.Path() + "' && '" + BRENNIX_BIN_DIR + "/brennix-run' m.slb 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The square Winkler mat of the examples (0.5 m node spacing) under a point
// load of -100 at its middle node 67, every node moved by `dy` in y.
std::string PointLoadedMat(double dy) {
    std::istringstream in(ReadAll(Example("winkler-mat.slb")));
    std::string text, line;
    bool nodes = false;
    while (std::getline(in, line)) {
        if (line == "NODE_DATA" || line == "END_NODE_DATA")
            nodes = line == "NODE_DATA";
        else if (nodes) {
            std::istringstream row(line);
            std::string star, id;
            double x = 0, y = 0, z = 0;
            row >> star >> id >> x >> y >> z;
            line = "*\t" + id + "\t" + Exact(x) + "\t" + Exact(y + dy) + "\t" + Exact(z);
        }
        text += line + "\n";
    }
    const std::string uniform =
        "DISTRIBUTED_LOAD_DATA\n*\tALL\t 1  0  0  0  0  0 \t50\t0\t0\t0\t0\t0\n"
        "END_DISTRIBUTED_LOAD_DATA\n";
    const std::size_t at = text.find(uniform);
    if (at != std::string::npos)
        text.replace(at, uniform.size(),
                     "NODAL_LOAD_DATA\n*\t67\t 1  0  0  0  0  0 \t-100\t0\t0\t0\t0\t0\nEND_NODAL_LOAD_DATA\n");
    return text;
}

// One unit in the third significant digit, the precision of the step results.
double ResultUnit(double a, double b) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    return m == 0.0 ? 0.0 : 1.01 * std::pow(10.0, std::floor(std::log10(m)) - 2);
}

}  // namespace

// A rigid move of the whole mat in its plane changes no result: the node
// spacing of 0.5 m must reach the solver as 0.5 m at y 54321.25 and at
// 654321.3, where six significant digits make it 0.6/0.4 or join two nodes.
TEST(RunnerExactReals, MatMovedInItsPlaneGivesTheResultsOfTheMatAtTheOrigin) {
    Scratch originDir;
    std::string output;
    ASSERT_EQ(RunModel(originDir, PointLoadedMat(0.0), output), 0) << output;
    ModelData origin;
    ASSERT_EQ(origin.ReadModelFile(originDir.File("m.slb"), true), 0);
    ASSERT_EQ(origin.ReadResultsFile(originDir.File("m.sds")), 0);
    ASSERT_GT(origin.GetResultValue(12, origin.NodeRowOfNumber(67), 1), 20.0);  // My under the load

    for (const double dy : {54321.25, 654321.3}) {
        Scratch dir;
        std::string out;
        ASSERT_EQ(RunModel(dir, PointLoadedMat(dy), out), 0) << "y + " << dy << "\n" << out;
        ModelData moved;
        ASSERT_EQ(moved.ReadModelFile(dir.File("m.slb"), true), 0);
        ASSERT_EQ(moved.ReadResultsFile(dir.File("m.sds")), 0);
        ASSERT_EQ(moved.GetResultColumnCount(), origin.GetResultColumnCount());
        int differing = 0;
        for (int c = 0; c < origin.GetResultColumnCount(); ++c) {
            // Round-off noise of a value that is zero is measured against
            // the column's largest value.
            double peak = 0.0;
            for (int r = 0; r < origin.GetNodeCount(); ++r)
                peak = std::max(peak, std::fabs(origin.GetResultValue(c, r, 1)));
            for (int r = 0; r < origin.GetNodeCount(); ++r) {
                const double a = origin.GetResultValue(c, r, 1), b = moved.GetResultValue(c, r, 1);
                if (std::fabs(a - b) > std::max(ResultUnit(a, b), 1e-6 * peak) && ++differing <= 5)
                    ADD_FAILURE() << "y + " << dy << ": column " << c << " node " << origin.nodeTable->GetNodeId(r)
                                  << ": " << b << " against " << a << " at the origin";
            }
        }
        EXPECT_EQ(differing, 0) << "y + " << dy;
    }
}

// An increment of a third reaches the final time 1 in three steps.
TEST(RunnerExactReals, IncrementOfAThirdReachesTheFinalTimeInThreeSteps) {
    std::string text = ReadAll(Example("winkler-mat.slb"));
    const std::string stepping = "TIME_STEPPING_DATA\n1\t0\t1\t1\t50\t0.0001\n";
    const std::size_t at = text.find(stepping);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stepping.size(), "TIME_STEPPING_DATA\n" + Exact(1.0 / 3.0) + "\t0\t1\t0.1\t50\t0.0001\n");
    Scratch dir;
    std::string output;
    ASSERT_EQ(RunModel(dir, text, output), 0) << output;
    EXPECT_NE(output.find("Steps: 3\n"), std::string::npos) << output;
    ModelData m;
    ASSERT_EQ(m.ReadModelFile(dir.File("m.slb"), true), 0);
    ASSERT_EQ(m.ReadResultsFile(dir.File("m.sds")), 0);
    EXPECT_EQ(m.GetStepCount(), 3);
}
