#include "app/run/RunRoom.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "model/ModelData.h"

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Values per variable that a run holds at once beside the element
// matrices: its vectors (loads, displacements and their increments, support
// forces, restraint codes and slots, the back-substitution's solution),
// a soil's arrays of its nodes and the iteration's earlier iterates. Set
// by the smallest limits a half-space mat of 7,401 8-node nodes runs in;
// mats of 4 and 8-node elements on springs of 9,600 nodes need as much.
constexpr std::size_t kValuesPerVariable = 96;

// Rows of the front the scratch file's writer keeps in its buffers at once
// (each block of eliminated equations padded to whole pages, two in flight).
constexpr std::size_t kBufferedFrontRows = 64;

// A thread of a shared pass: its stack and work arrays.
constexpr std::size_t kThreadRoom = 16 * kMegabyte;

// What the half-space's settlement sums hold per corner node of the mesh
// (the nodes whose settlements its iteration matches): the quarters of the
// elements round it and their shapes, the cluster tree's far lists and the
// near influences, some hundred elements' worth per node. They scale with
// the corners, not with the front: 4-node mats, all of whose nodes are
// corners, hold three times what an 8-node mat of as many nodes does.
// Between 7.3 and 8.0 KB per corner on 4-, 8- and 9-node mats of 1,665 to
// 6,461 corners.
constexpr std::size_t kHalfSpaceBytesPerCorner = 8 * 1024;

// The nodes at the corners of the model's elements (the first four of
// each).
std::size_t CornerNodeCount(const ModelData& model) {
    const ElementTable* elements = model.GetElementTable();
    if (elements == nullptr) return 0;
    std::vector<int> corners;
    corners.reserve(4 * static_cast<std::size_t>(std::max(elements->GetCount(), 0)));
    for (int i = 0; i < elements->GetCount(); ++i)
        for (int j = 0; j < 4; ++j) corners.push_back(elements->GetNodeNumber(i, j));
    std::sort(corners.begin(), corners.end());
    return static_cast<std::size_t>(std::unique(corners.begin(), corners.end()) - corners.begin());
}

// What the model's soil holds beside the vectors of the variables.
std::size_t SoilBytes(const ModelData& model) {
    return model.GetSoilModel() == SoilKind::Mindlin ? kHalfSpaceBytesPerCorner * CornerNodeCount(model) : 0;
}

}  // namespace

int ListedFrontWidth(const std::string& listing) {
    std::ifstream in(listing);
    const std::string key = "maximum frontwidth encountered =";
    int width = 0;
    for (std::string line; std::getline(in, line);)
        if (const std::size_t at = line.find(key); at != std::string::npos)
            width = std::max(width, std::atoi(line.c_str() + at + key.size()));
    return width;
}

std::size_t EstimatedRunBytes(const ModelData& model, const std::string& listing, std::size_t startBytes) {
    const auto nodes = static_cast<std::size_t>(std::max(model.GetNodeCount(), 0));
    const auto elements = static_cast<std::size_t>(std::max(model.GetElementCount(), 0));
    const auto nnode = static_cast<std::size_t>(std::max(model.GetNodesPerElement(), 1));
    const std::size_t nevab = 6 * nnode, variables = 6 * nodes;
    // Where the listing gives no width (the run ended before its check), an
    // element's variables stand for it.
    std::size_t front = static_cast<std::size_t>(ListedFrontWidth(listing));
    if (front == 0) front = nevab;
    const std::size_t doubles = elements * (nevab * (nevab + 1) / 2 + nnode * nnode)  // element matrices
                                + 2 * front * front                                   // the front and its scratch
                                + kValuesPerVariable * variables + kBufferedFrontRows * front;
    return startBytes + doubles * sizeof(double) + SoilBytes(model) + kThreadRoom;
}

std::string TooSmallToStartText(std::size_t limitBytes, std::size_t needBytes, const std::string& why) {
    const auto megabytes = [](std::size_t bytes) { return std::to_string((bytes + kMegabyte - 1) / kMegabyte); };
    return "The address-space limit (ulimit -v) of " + megabytes(limitBytes) +
           " MB is too small for the analysis to start: " + why +
           ".\nNothing was changed: the model's files and earlier results are as they were.\nThe analysis needs "
           "some " +
           megabytes(needBytes) + " MB in all (estimated from the model). A limit of " + megabytes(needBytes) +
           " MB or more lets it run.";
}
