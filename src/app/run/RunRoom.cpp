#include "app/run/RunRoom.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "model/ModelData.h"

namespace {

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

// Values per variable that a run holds at once beside the element
// matrices: its vectors (loads, displacements and their increments, support
// forces, restraint codes and slots, the back-substitution's solution),
// a soil's arrays of its nodes and the iteration's earlier iterates. Set
// by the smallest limits a half-space mat of 7,401 8-node nodes runs in.
constexpr std::size_t kValuesPerVariable = 96;

// Rows of the front the scratch file's writer keeps in its buffers at once
// (each block of eliminated equations padded to whole pages, two in flight).
constexpr std::size_t kBufferedFrontRows = 64;

// A thread of a shared pass: its stack and work arrays.
constexpr std::size_t kThreadRoom = 16 * kMegabyte;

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
    return startBytes + doubles * sizeof(double) + kThreadRoom;
}
