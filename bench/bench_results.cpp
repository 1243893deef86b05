// Reading step results back: the example winkler-mat (133 nodes) with step
// results of 500 to 5,000 steps in the solver's layout (26 values of twelve
// places per node row), written to a scratch folder and read with
// ModelData::ReadResultsFile. Per size: the file's megabytes, the read time,
// and the time of one look at every value of every step (as the runner's
// check of the values and a result window's history of a node over the
// steps do), each the least of three runs.
//
//   bench_results [STEPS...]     (default 500 1000 2000 5000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/ModelData.h"

namespace {

namespace fs = std::filesystem;

const char* const kCaptions =
    "Disp.X Disp.Y Disp.Z Rot.X Rot.Y Rot.Z Force_X Force_Y Force_Z Moment_X Moment_Y Moment_Z My Mz Myz Qy Qz "
    "sig_yy_top sig_zz_top sig_yz_top sig_yy_bot sig_zz_bot sig_yz_bot soil_press_q Rx_soil_sti Rx_NL";

// A results file of `steps` steps for the nodes `ids`, every value different.
void WriteResults(const std::string& path, const std::vector<int>& ids, int steps) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(f, "step_data\n26\n%s\n", kCaptions);
    for (int s = 1; s <= steps; ++s) {
        std::fprintf(f, "STEP%8d\n", s);
        for (std::size_t r = 0; r < ids.size(); ++r) {
            std::fprintf(f, "%5d", ids[r]);
            for (int c = 0; c < 26; ++c)
                std::fprintf(f, "%12.3E", std::sin(0.001 * s + 0.01 * static_cast<double>(r) + c) * 1e-3);
            std::fputc('\n', f);
        }
    }
    std::fputs("END_STEP_DATA\n", f);
    std::fclose(f);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int k = 1; k < argc; ++k) sizes.push_back(std::atoi(argv[k]));
    if (sizes.empty()) sizes = {500, 1000, 2000, 5000};

    ModelData model;
    const std::string example = std::string(BRENNIX_SOURCE_DIR) + "/examples/winkler-mat.slb";
    if (model.ReadModelFile(example, true)) {
        std::fprintf(stderr, "cannot read %s\n", example.c_str());
        return 1;
    }
    std::vector<int> ids;
    for (int r = 0; r < model.GetNodeCount(); ++r) ids.push_back(model.GetNodeTable()->GetNodeId(r));

    const fs::path dir = fs::temp_directory_path() / ("bench_results." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "m.sds").string();
    std::printf("%d nodes; least of three runs\n", model.GetNodeCount());
    std::printf("%8s %10s %10s %10s %12s\n", "steps", "MB", "read s", "MB/s", "every value s");
    for (int steps : sizes) {
        WriteResults(path, ids, steps);
        const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
        double read = 1e30, sweep = 1e30;
        for (int run = 0; run < 3; ++run) {
            auto t0 = std::chrono::steady_clock::now();
            if (const ResultsReadFailure read = model.ReadResultsFile(path); read || model.GetStepCount() != steps) {
                std::fprintf(stderr, "the results of %d steps were not read: %s\n", steps, read.Why().c_str());
                return 1;
            }
            read = std::min(read, Seconds(t0));
            t0 = std::chrono::steady_clock::now();
            std::vector<int> numbers(static_cast<std::size_t>(model.GetStepCount()));
            model.GetStepNumbers(numbers.data());
            double sum = 0.0;
            for (int s : numbers)
                for (int c = 0; c < model.GetResultColumnCount(); ++c)
                    for (int r = 0; r < model.GetNodeCount(); ++r) sum += model.GetResultValue(c, r, s);
            sweep = std::min(sweep, Seconds(t0));
            if (!std::isfinite(sum)) return 1;
        }
        std::printf("%8d %10.1f %10.3f %10.1f %12.3f\n", steps, mb, read, mb / read, sweep);
        std::fflush(stdout);
    }
    fs::remove_all(dir);
    return 0;
}
