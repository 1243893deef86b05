// Reals reach the solver as the model holds them, and points are placed in
// the mesh as at the origin: models at site coordinates far from the origin
// and a time increment of a third, analysed end to end by the command-line
// runner and the solver library.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The results of every step of `moved` that differ from those of `origin` by
// more than the last printed digit and 1e-6 of the column's largest value in
// the step. A quantity that is zero (the moments of a mat that settles
// evenly) is round-off noise in both, measured against 1e-9 of the step's
// largest value of any column. The first five are reported as failures
// under `label`.
int DifferingResults(const ModelData& origin, const ModelData& moved, const std::string& label) {
    EXPECT_EQ(moved.GetResultColumnCount(), origin.GetResultColumnCount()) << label;
    EXPECT_EQ(moved.GetStepCount(), origin.GetStepCount()) << label;
    if (moved.GetResultColumnCount() != origin.GetResultColumnCount() || moved.GetStepCount() != origin.GetStepCount())
        return -1;
    const int columns = origin.GetResultColumnCount(), rows = origin.GetNodeCount();
    int differing = 0;
    for (int step = 1; step <= origin.GetStepCount(); ++step) {
        std::vector<double> peak(static_cast<std::size_t>(columns), 0.0);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                peak[static_cast<std::size_t>(c)] =
                    std::max(peak[static_cast<std::size_t>(c)], std::fabs(origin.GetResultValue(c, r, step)));
        const double noise = 1e-9 * *std::max_element(peak.begin(), peak.end());
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                const double a = origin.GetResultValue(c, r, step), b = moved.GetResultValue(c, r, step);
                const double allowed = std::max({ResultUnit(a, b), 1e-6 * peak[static_cast<std::size_t>(c)], noise});
                if (std::fabs(a - b) > allowed && ++differing <= 5)
                    ADD_FAILURE() << label << ": step " << step << " column " << c << " node "
                                  << origin.nodeTable->GetNodeId(r) << ": " << b << " against " << a
                                  << " at the origin";
            }
    }
    return differing;
}

// Runs `text` in a fresh folder and reads the model and its results into
// `m`; false (with a failure naming `label`) when the run or the read fails.
bool RunAndRead(const std::string& text, const std::string& label, ModelData& m) {
    Scratch dir;
    std::string output;
    const int code = RunModel(dir, text, output);
    EXPECT_EQ(code, 0) << label << "\n" << output;
    EXPECT_EQ(output.find("in no element"), std::string::npos) << label << "\n" << output;
    if (code != 0) return false;
    const bool read =
        m.ReadModelFile(dir.File("m.slb"), true).Code() == 0 && m.ReadResultsFile(dir.File("m.sds")).Code() == 0;
    EXPECT_TRUE(read) << label;
    return read;
}

// `text` moved rigidly in its plane by (dy, dz): the nodes, the points of the
// concentrated actions, the ends of the cut lines and the point of the
// equivalent load; every moved coordinate written exactly.
std::string MovedInItsPlane(const std::string& text, double dy, double dz) {
    static const char* const kPointBlocks[] = {"CONCENTRATED_LOAD_DATA", "CONCENTRATED_STIFFNESS_DATA",
                                               "TOTAL_CONCENTRATED_STIFFNESS_DATA"};
    std::istringstream in(text);
    std::string out, line, block;
    int row = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        auto moved = [&](std::size_t y) {
            f[y] = Exact(std::stod(f[y]) + dy);
            f[y + 1] = Exact(std::stod(f[y + 1]) + dz);
            line.clear();
            for (const std::string& w : f) line += (line.empty() ? "" : "\t") + w;
        };
        const bool pointBlock =
            std::find(std::begin(kPointBlocks), std::end(kPointBlocks), block) != std::end(kPointBlocks);
        if (f.size() == 1 &&
            (f[0] == "NODE_DATA" || f[0] == "CUTLINE_DATA" || f[0] == "EQUIV_CONCENTRATED_LOAD_DATA" ||
             std::find(std::begin(kPointBlocks), std::end(kPointBlocks), f[0]) != std::end(kPointBlocks))) {
            block = f[0];
            row = 0;
        } else if (f.size() == 1 && f[0] == "END_" + block) {
            block.clear();
        } else if (!block.empty()) {
            ++row;
            if (block == "NODE_DATA" && f.size() == 5) moved(3);
            if (pointBlock && f.size() >= 4) moved(2);
            if (block == "CUTLINE_DATA" && f.size() == 6) {
                moved(2);
                moved(4);
            }
            if (block == "EQUIV_CONCENTRATED_LOAD_DATA" && row == 2 && f.size() == 9) moved(7);
        }
        out += line + "\n";
    }
    return out;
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
    ASSERT_EQ(origin.ReadModelFile(originDir.File("m.slb"), true).Code(), 0);
    ASSERT_EQ(origin.ReadResultsFile(originDir.File("m.sds")).Code(), 0);
    ASSERT_GT(origin.GetResultValue(12, origin.NodeRowOfNumber(67), 1), 20.0);  // My under the load

    for (const double dy : {54321.25, 654321.3}) {
        ModelData moved;
        ASSERT_TRUE(RunAndRead(PointLoadedMat(dy), "y + " + Exact(dy), moved));
        EXPECT_EQ(DifferingResults(origin, moved, "y + " + Exact(dy)), 0);
    }
}

// Every example, and the Winkler mat under an equivalent load on a ring of 8
// points, moved to site coordinates (each coordinate 1e5 to 9.9e6 m) gives
// the results of the model at the origin: every point load and ring point is
// placed as at the origin. Three shifts a model here; BRENNIX_SITE_SHIFTS=N
// runs N random shifts besides the fixed one, and BRENNIX_SITE_MODELS (paths
// separated by ':') adds models of one's own, for a wider campaign.
TEST(RunnerExactReals, ModelsMovedToSiteCoordinatesGiveTheResultsAtTheOrigin) {
    std::vector<std::pair<std::string, std::string>> models;
    for (const char* name : {"winkler-mat.slb", "mat-piles.slb", "slab-point-loads.slb"})
        models.emplace_back(name, ReadAll(Example(name)));
    std::string ring = ReadAll(Example("winkler-mat.slb"));
    const std::size_t profile = ring.find("MODEL_PROFILE_DATA");
    ASSERT_NE(profile, std::string::npos);
    ring.insert(profile,
                "EQUIV_CONCENTRATED_LOAD_DATA\n8\t1\t0\t0\t0\t0\t0\n100\t0\t0\t0\t0\t0\t0\t3\t3\n"
                "END_EQUIV_CONCENTRATED_LOAD_DATA\n");
    models.emplace_back("winkler-mat with a ring load", ring);
    if (const char* extra = std::getenv("BRENNIX_SITE_MODELS")) {
        std::istringstream paths(extra);
        for (std::string path; std::getline(paths, path, ':');)
            if (!path.empty()) models.emplace_back(path, ReadAll(path));
    }
    const char* count = std::getenv("BRENNIX_SITE_SHIFTS");
    const int randomShifts = count ? std::atoi(count) : 2;
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> site(1.0e5, 9.9e6);
    std::vector<std::pair<double, double>> shifts{{654321.3, 4321987.65}};
    for (int i = 0; i < randomShifts; ++i) {
        const double dy = site(random);
        shifts.emplace_back(dy, site(random));
    }
    int agreeing = 0, runs = 0;
    for (const auto& [name, text] : models) {
        ModelData origin;
        ASSERT_TRUE(RunAndRead(text, name, origin));
        for (const auto& [dy, dz] : shifts) {
            const std::string label = name + " moved by " + Exact(dy) + ", " + Exact(dz);
            ModelData moved;
            ++runs;
            if (RunAndRead(MovedInItsPlane(text, dy, dz), label, moved) && DifferingResults(origin, moved, label) == 0)
                ++agreeing;
        }
    }
    EXPECT_EQ(agreeing, runs);
    std::printf("site coordinates: %d of %d moved models agree with the origin\n", agreeing, runs);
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
    ASSERT_EQ(m.ReadModelFile(dir.File("m.slb"), true).Code(), 0);
    ASSERT_EQ(m.ReadResultsFile(dir.File("m.sds")).Code(), 0);
    EXPECT_EQ(m.GetStepCount(), 3);
}
