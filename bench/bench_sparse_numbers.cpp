// Memory of a model whose numbers are sparse: the example winkler-mat (133
// nodes, 36 elements) with its largest node and element renumbered to the
// largest number the model file reads (100000000). Each stage that looks
// nodes and elements up by number runs on it as a run does (read, model
// check, solver input) and as the grids do (the number maps rebuilt after
// an edit); the peak resident memory of the process is printed after each,
// beside the same stages on the example as it is.
//
//   bench_sparse_numbers
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/ModelData.h"

namespace {

namespace fs = std::filesystem;

double PeakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The example with node `from` and element `element` given `to`: the node
// row, the element row and every element row that names the node.
std::string Renumbered(const std::string& text, int from, int element, int to) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line, block;
    while (std::getline(in, line)) {
        if (line.rfind("*", 0) != 0) {
            if (!line.empty() && line[0] >= 'A' && line[0] <= 'Z') block = line;
            out << line << '\n';
            continue;
        }
        std::istringstream words(line);
        std::string word;
        std::string row;
        int field = 0;
        while (words >> word) {
            const bool nodeField = (block == "NODE_DATA" && field == 1) || (block == "ELEMENT_DATA" && field >= 3);
            if (nodeField && word == std::to_string(from)) word = std::to_string(to);
            if (block == "ELEMENT_DATA" && field == 1 && word == std::to_string(element)) word = std::to_string(to);
            row += (field ? "\t" : "") + word;
            ++field;
        }
        out << row << '\n';
    }
    return out.str();
}

// Read, check, solver input and one rebuild of the number maps; false when
// a stage fails.
bool RunStages(const std::string& path, const fs::path& dir, const char* label) {
    ModelData model;
    if (const Failure read = model.ReadModelFile(path, true)) {
        std::fprintf(stderr, "%s: %s\n", label, read.Why().c_str());
        return false;
    }
    bool error = false;
    model.ResolveNonlinearActions();
    model.CheckModel((dir / "m.sms").string(), error);
    if (error) {
        std::fprintf(stderr, "%s: the model check failed\n", label);
        return false;
    }
    const Failure refusal = model.PrepareSolverInput();
    if (refusal || model.WriteSolverInput((dir / "m.sin").string())) {
        std::fprintf(stderr, "%s: no solver input: %s\n", label, refusal.Why().c_str());
        return false;
    }
    model.RebuildNodeIndex();
    std::printf("%-34s %8d %10d %14zu %12.1f\n", label, model.GetNodeCount(), model.NumberLimit(SetKind::Node),
                model.nodeLookup.Bytes() + model.elementLookup.Bytes(), PeakMegabytes());
    return true;
}

}  // namespace

int main() {
    const std::string example = std::string(BRENNIX_SOURCE_DIR) + "/examples/winkler-mat.slb";
    std::ifstream in(example);
    std::stringstream text;
    text << in.rdbuf();
    const fs::path dir = fs::temp_directory_path() / ("bench_sparse_numbers." + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string sparse = (dir / "sparse.slb").string();
    std::ofstream(sparse) << Renumbered(text.str(), 133, 36, 100000000);

    std::printf("%-34s %8s %10s %14s %12s\n", "model", "nodes", "largest", "map bytes", "peak MB");
    const bool ok =
        RunStages(example, dir, "winkler-mat as it is") && RunStages(sparse, dir, "node and element 100000000");
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
