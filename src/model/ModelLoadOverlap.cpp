// Nodal Loads rows that load one node. The rows are applied in order, and a
// later row replaces an earlier one in each component both of them give;
// the loads are not added. An engineer may expect the sum, so the model
// check names the rows that meet at a node.

#include <algorithm>
#include <map>
#include <ostream>
#include <unordered_map>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

// At most this many nodes of one meeting of rows are named.
constexpr std::size_t kNodesShown = 10;

// The components (bit j for component j) that a row's flags give.
unsigned ComponentMask(const NodalRow& row) {
    unsigned mask = 0;
    for (std::size_t j = 0; j < 6 && j < row.flags.size(); ++j)
        if (Acts(row.flags[j])) mask |= 1u << j;
    return mask;
}

// "1 and 2", "1, 2 and 3".
std::string RowList(const std::vector<int>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

}  // namespace

std::vector<int> ModelData::TargetNodeNumbers(const std::string& text) const {
    std::vector<int> numbers;
    setwalk::ForEachTargetItem(
        text,
        [&](int n) {
            if (NodeRowOfNumber(n) >= 0) numbers.push_back(n);
        },
        [&](const std::string& name) {
            for (int n : SetNodeList(name, NodeListKind::SetName))
                if (NodeRowOfNumber(n) >= 0) numbers.push_back(n);
        });
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::vector<std::string> ModelData::OverlappingLoads() const {
    const NodalActionTable* loads = GetNodalActionTable(NodalKind::Load);
    if (!loads) return {};
    // Per node the rows (1-based) that load it, with their components.
    std::unordered_map<int, std::vector<std::pair<int, unsigned>>> rowsAt;
    int row = 0;
    for (const NodalRow* r = loads->GetHead(); r; r = r->next) {
        ++row;
        const unsigned mask = ComponentMask(*r);
        if (mask == 0) continue;
        for (int n : TargetNodeNumbers(r->target)) rowsAt[n].emplace_back(row, mask);
    }
    // The rows of a node that give a component a later row gives again,
    // with that later row; nodes met by the same rows are named together.
    std::map<std::vector<int>, std::vector<int>> nodesOf;
    for (const auto& [node, rows] : rowsAt) {
        if (rows.size() < 2) continue;
        std::vector<int> meeting;
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (std::size_t k = i + 1; k < rows.size(); ++k)
                if (rows[i].second & rows[k].second) {
                    meeting.push_back(rows[i].first);
                    meeting.push_back(rows[k].first);
                }
        if (meeting.empty()) continue;
        std::sort(meeting.begin(), meeting.end());
        meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
        nodesOf[meeting].push_back(node);
    }
    std::vector<std::string> warnings;
    for (auto& [rows, nodes] : nodesOf) {
        std::sort(nodes.begin(), nodes.end());
        std::string text = std::string("Nodal Loads (NODAL_LOAD_DATA): ") + (nodes.size() == 1 ? "node " : "nodes ");
        for (std::size_t i = 0; i < nodes.size() && i < kNodesShown; ++i)
            text += (i ? ", " : "") + std::to_string(nodes[i]);
        if (nodes.size() > kNodesShown) text += ", ... (" + std::to_string(nodes.size()) + " in all)";
        text += std::string(nodes.size() == 1 ? " is" : " are") + " loaded by rows " + RowList(rows) + "; row " +
                std::to_string(rows.back()) + " is used";
        warnings.push_back(text);
    }
    return warnings;
}

void ModelData::WarnOverlappingLoads(std::ostream& out) const {
    for (const std::string& warning : OverlappingLoads()) out << "   Warning:\n       " << warning << '\n';
}
