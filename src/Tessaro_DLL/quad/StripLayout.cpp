#include "Tessaro_DLL/quad/StripLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "Tessaro_DLL/free/Adjacency.h"
#include "Tessaro_DLL/free/StripRows.h"
#include "Tessaro_DLL/model/ForcedRatio.h"
#include "Tessaro_DLL/quad/QuadRebuild.h"
#include "Tessaro_DLL/quad/Smoothing.h"

namespace tessaro {

namespace {

// The nodes of a side lie within this share of the strip's width of its
// chord.
constexpr double kStraightShare = 0.02;
// Away from the strip's ends, the rows under the tent row keep together this
// share of the strip's width, and they reach their pressed place within
// this many widths of an end.
constexpr double kPressedShare = 0.02;
constexpr double kPressWithin = 1.0;
// Where the rows pressed so leave a side collapsed, the layout is also tried
// with the rows under the tent row kept apart by at least a fine segment
// over this (their elements' side ratio), together at most this share of
// the strip's width.
constexpr double kLooseRowRatio = 5.0;
constexpr double kLooseShare = 0.5;
// The tent's middle falls this share of its row's height.
constexpr double kTentFall = 0.98;
// Spreading a collapsed side may take a corner down to the limits' sharpest
// (a sine of 0.2, see elementLimitScore).
constexpr double kLeastJacobian = 0.2;
// Fine nodes tried as the lower end of each column border.
constexpr int kBorderCandidates = 7;
// Places that leave no side as collapsed are kept where their worst
// element is at most this much further below the limits (about two degrees
// past the bluntest corner) than the others'; a mesh within the limits
// stays within them.
constexpr double kRatioScoreSlack = 0.1;
// The rows are also tried kept apart where pressed they leave a side
// collapsed beyond this.
constexpr double kCollapsedRatio = 3.0 * kMaxSideRatio;
// Where the placings above leave a side ratio above kMaxSideRatio, the
// rows under the tent row are also tried sharing these shares of the
// width. One within the limits is taken where its largest side ratio is
// smaller; one past them and with no side collapsed beyond kCollapsedRatio
// where the others collapse a side so and its worst element scores at
// least kLeastSpreadScore (a corner of about 170 degrees).
constexpr double kSpreadShares[] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4};
constexpr double kLeastSpreadScore = 0.5;
// Side ratios weighed as a corner at the limits where the ratio of
// kMaxSideRatio so weighed leaves a corner outside them.
constexpr double kLighterRatioWeights[] = {1.25 * kMaxSideRatio, 1.5 * kMaxSideRatio,  1.75 * kMaxSideRatio,
                                           2.0 * kMaxSideRatio,  2.25 * kMaxSideRatio, 2.5 * kMaxSideRatio,
                                           2.75 * kMaxSideRatio, kCollapsedRatio};
// Where the best placing keeps a side ratio that is not the strip's own, its
// layout is relaxed again weighing side ratios as heavily as these (a ratio
// of each scoring as a corner at the limits), trading the corners down to
// kLeastTradeDegrees for the sides.
constexpr double kTradeRatioWeights[] = {1.7 * kMaxSideRatio, 1.4 * kMaxSideRatio, 1.2 * kMaxSideRatio};
constexpr double kLeastTradeDegrees = 170.0;

// The boundary node names in turning order from the lowest, one closed
// chain of the sides no two elements share; empty when they are not one
// chain.
std::vector<int> boundaryCycle(const std::map<DirectedSide, OpenSideRecord>& open)
{
    std::unordered_map<int, int> next;
    for (const auto& [side, record] : open)
        if (!next.emplace(side.first, side.second).second) return {};
    if (open.empty()) return {};
    return walkClosedChain(next, open.begin()->first.first, next.size());
}

// The strip in its own frame: the fine long side (more segments) runs from
// corner F0 to F1 at v = 0, the coarse one from C1 (across from F0) to C0 at
// v = 1; u runs along both from 0 to 1. A place (u, v) lies at
// (1 - v) (F0 + u (F1 - F0)) + v (C1 + u (C0 - C1)), which holds the
// straight sides' nodes where they are.
struct Strip {
    std::vector<int> fine;    // b_0 = F0 .. b_n = F1
    std::vector<int> coarse;  // t_0 = C1 .. t_m = C0
    std::vector<int> left;    // F0 .. C1
    std::vector<int> right;   // F1 .. C0
    std::vector<double> uFine, uCoarse, vLeft, vRight;
    MeshNode f0, f1, c0, c1;
    double width = 0.0, length = 0.0;
    double pressed = kPressedShare;  // share of the width the rows under the tent row keep

    int n() const { return static_cast<int>(fine.size()) - 1; }
    int m() const { return static_cast<int>(coarse.size()) - 1; }
    int rows() const { return static_cast<int>(left.size()) - 1; }

    MeshNode at(double u, double v) const
    {
        MeshNode p;
        p.x = (1.0 - v) * (f0.x + u * (f1.x - f0.x)) + v * (c1.x + u * (c0.x - c1.x));
        p.y = (1.0 - v) * (f0.y + u * (f1.y - f0.y)) + v * (c1.y + u * (c0.y - c1.y));
        return p;
    }
};

// Share of the way from a to b of the projection of p.
double shareAlong(const MeshNode& a, const MeshNode& b, const MeshNode& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
}

std::vector<double> sharesAlong(const std::vector<int>& names, const std::vector<MeshNode>& nodes)
{
    std::vector<double> shares;
    const MeshNode& a = nodes[names.front() - 1];
    const MeshNode& b = nodes[names.back() - 1];
    for (int name : names) shares.push_back(shareAlong(a, b, nodes[name - 1]));
    return shares;
}

// Whether the nodes of a side lie within `tolerance` of its chord, in
// order along it.
bool straightAndInOrder(const std::vector<int>& names, const std::vector<MeshNode>& nodes, double tolerance)
{
    const MeshNode& a = nodes[names.front() - 1];
    const MeshNode& b = nodes[names.back() - 1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    double before = -1.0;
    for (int name : names) {
        const MeshNode& p = nodes[name - 1];
        if (std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) > tolerance * length) return false;
        const double share = shareAlong(a, b, p);
        if (!(share > before)) return false;
        before = share;
    }
    return true;
}

// The region as a thin strip with straight sides, or false when it is not
// one.
bool findStrip(const std::vector<int>& cycle, const std::vector<MeshNode>& nodes, Strip& strip)
{
    FourSides sides;
    if (!findFourSides(cycle, nodes, sides)) return false;
    const int ends = stripEndSides(sides);
    if (ends < 0) return false;
    strip.width = 0.5 * (sides.length[ends] + sides.length[ends + 2]);
    for (const std::vector<int>& side : sides.nodes)
        if (!straightAndInOrder(side, nodes, kStraightShare * strip.width)) return false;
    // The fine side and, counter-clockwise after it, the right short side,
    // the coarse side and the left short side.
    const int a = (ends + 1) % 4, b = (ends + 3) % 4;
    const int fineSide = sides.count(a) >= sides.count(b) ? a : b;
    strip.fine = sides.nodes[fineSide];
    strip.right = sides.nodes[(fineSide + 1) % 4];
    strip.coarse.assign(sides.nodes[(fineSide + 2) % 4].rbegin(), sides.nodes[(fineSide + 2) % 4].rend());
    strip.left.assign(sides.nodes[(fineSide + 3) % 4].rbegin(), sides.nodes[(fineSide + 3) % 4].rend());
    if ((strip.n() + strip.m()) % 2 != 0) return false;
    strip.f0 = nodes[strip.fine.front() - 1];
    strip.f1 = nodes[strip.fine.back() - 1];
    strip.c1 = nodes[strip.coarse.front() - 1];
    strip.c0 = nodes[strip.coarse.back() - 1];
    strip.uFine = sharesAlong(strip.fine, nodes);
    strip.uCoarse = sharesAlong(strip.coarse, nodes);
    strip.vLeft = sharesAlong(strip.left, nodes);
    strip.vRight = sharesAlong(strip.right, nodes);
    strip.length = 0.5 * (sides.length[a] + sides.length[b]);
    return strip.width > 0.0;
}

// Height v of row j (0 the fine side, rows() the coarse one) at u: the
// short sides' node j at the ends; away from them the rows under the tent
// row pressed towards the fine side, fully from kPressWithin widths off
// either end on.
double rowHeight(const Strip& s, int j, double u)
{
    const int r = s.rows();
    if (j == 0 || j == r) return j == 0 ? 0.0 : 1.0;
    const double end = u < 0.5 ? s.vLeft[j] : s.vRight[j];
    const double off = std::min(u, 1.0 - u) * s.length / s.width;
    const double press = std::clamp(off / kPressWithin, 0.0, 1.0);
    const double pressed = s.pressed * j / (r - 1);
    return (1.0 - press) * end + press * pressed;
}

// How well a corner of `degrees` keeps the limits (see cornerLimitScore).
double angleLimitScore(double degrees)
{
    const double radians = degrees * std::acos(-1.0) / 180.0;
    return cornerLimitScore(MeshNode{0, std::cos(radians), std::sin(radians), 0.0}, MeshNode{},
                            MeshNode{0, 1.0, 0.0, 0.0});
}

double degrees(double radians) { return radians * 180.0 / std::acos(-1.0); }

// The elements along a column border in the tent row turn by its lean
// from the strip's cross direction: their worst corner is a right angle
// plus the lean.
double borderScore(const Strip& s, int i, int fine)
{
    const double across = (1.0 - rowHeight(s, s.rows() - 1, s.uFine[fine])) * s.width;
    const double along = std::fabs(s.uCoarse[i] - s.uFine[fine]) * s.length;
    return angleLimitScore(90.0 + degrees(std::atan2(along, across)));
}

// A tent's caps turn at each of their lower corners by the angle their
// sides make with their top, the coarse segment: each side of the tent falls
// about kTentFall of the tent row's height from its top corner to the
// tent's middle segment, over the distance from that corner to the middle
// segment's end (half a fine segment off the middle). The flatter side
// decides.
double tentScore(const Strip& s, int i, int from, int to)
{
    if (to - from == 1) return 1e30;
    const double middle = 0.5 * (s.uFine[from] + s.uFine[to]), half = 0.5 * (s.uFine[to] - s.uFine[from]) / (to - from);
    const double left = (middle - half - s.uCoarse[i]) * s.length;
    const double right = (s.uCoarse[i + 1] - middle - half) * s.length;
    if (!(left > 0.0) || !(right > 0.0)) return 0.0;
    const double fall = kTentFall * (1.0 - rowHeight(s, s.rows() - 1, middle)) * s.width;
    return angleLimitScore(180.0 - degrees(std::atan(fall / std::max(left, right))));
}

// The fine nodes tried as the lower end of each column border: the end
// ones at the strip's ends; between them, of the right parity (so that
// every column has an odd number of fine segments), the kBorderCandidates
// nearest to the coarse node and the one at the same share of the count.
std::vector<std::vector<int>> borderCandidates(const Strip& s)
{
    const int m = s.m(), n = s.n();
    std::vector<std::vector<int>> candidates(m + 1);
    candidates[0] = {0};
    candidates[m] = {n};
    for (int i = 1; i < m; ++i) {
        std::vector<std::pair<double, int>> near;
        for (int j = i; j <= n - (m - i); j += 2) near.push_back({std::fabs(s.uFine[j] - s.uCoarse[i]), j});
        std::sort(near.begin(), near.end());
        if (near.size() > static_cast<std::size_t>(kBorderCandidates)) near.resize(kBorderCandidates);
        // The share by count, so that one chain always exists.
        const int even = 2 * static_cast<int>(std::lround(0.5 * i * (n - m) / static_cast<double>(m)));
        near.push_back({0.0, std::clamp(i + even, i, n - (m - i))});
        for (const auto& [lean, j] : near) candidates[i].push_back(j);
        std::sort(candidates[i].begin(), candidates[i].end());
        candidates[i].erase(std::unique(candidates[i].begin(), candidates[i].end()), candidates[i].end());
    }
    return candidates;
}

// The fine node at the lower end of each column border: J(0) = 0,
// J(m) = n, and J(i + 1) - J(i) odd, so that every column has an even
// boundary. Of the candidates, those whose borders and tents keep the
// limits best (the worst first, then the sum over all, each counted up to
// the limits).
std::vector<int> matchColumnBorders(const Strip& s)
{
    const int m = s.m(), n = s.n();
    const std::vector<std::vector<int>> candidates = borderCandidates(s);
    struct Best {
        double worst = -1e300, sum = -1e300;
        int from = -1;
        bool better(double w, double t) const { return w > worst + 1e-12 || (w > worst - 1e-12 && t > sum); }
    };
    std::vector<std::vector<Best>> best(m + 1);
    best[0].assign(candidates[0].size(), Best{});
    for (std::size_t c = 0; c < candidates[0].size(); ++c) {
        const double score = borderScore(s, 0, candidates[0][c]);
        best[0][c] = Best{score, std::min(score, 1.0), -1};
    }
    for (int i = 1; i <= m; ++i) {
        best[i].assign(candidates[i].size(), Best{});
        for (std::size_t c = 0; c < candidates[i].size(); ++c) {
            const int j = candidates[i][c];
            const double border = borderScore(s, i, j);
            for (std::size_t p = 0; p < candidates[i - 1].size(); ++p) {
                const Best& before = best[i - 1][p];
                const int from = candidates[i - 1][p];
                if (from >= j || (j - from) % 2 == 0 || before.worst < -1e299) continue;
                const double tent = tentScore(s, i - 1, from, j);
                const double worst = std::min({before.worst, border, tent});
                const double sum = before.sum + std::min(border, 1.0) + std::min(tent, 1.0);
                if (best[i][c].better(worst, sum)) best[i][c] = Best{worst, sum, static_cast<int>(p)};
            }
        }
    }
    std::vector<int> borders(m + 1, 0);
    std::size_t c = 0;
    while (c < candidates[m].size() && candidates[m][c] != n) ++c;
    if (c == candidates[m].size() || best[m][c].worst < -1e299) return {};
    for (int i = m; i >= 0; --i) {
        borders[i] = candidates[i][c];
        c = static_cast<std::size_t>(std::max(best[i][c].from, 0));
    }
    return borders;
}

// The layout's nodes (the region's own, those off the boundary dropped,
// then the new ones) and elements: the rows under the tent row, one node
// over each fine node, then the tents.
class Layout {
public:
    Layout(const std::vector<MeshNode>& regionNodes, const std::vector<int>& cycle, const Strip& strip,
           const std::vector<int>& borders)
        : nodes(regionNodes), fixed(regionNodes.size(), 0), gone(regionNodes.size(), 1), s_(strip), borders_(borders)
    {
        for (int name : cycle) {
            fixed[name - 1] = 1;
            gone[name - 1] = 0;
        }
    }

    void build()
    {
        placeRows();
        for (int j = 1; j < s_.rows(); ++j)
            for (int q = 0; q < s_.n(); ++q)
                quads.push_back({row_[j - 1][q], row_[j - 1][q + 1], row_[j][q + 1], row_[j][q]});
        for (int i = 0; i < s_.m(); ++i) tentColumn(i);
    }

    std::vector<MeshNode> nodes;
    std::vector<QuadCorners> quads;
    std::vector<char> fixed, gone;

private:
    int addNode(double u, double v, double size)
    {
        MeshNode p = s_.at(u, v);
        p.name = static_cast<int>(nodes.size()) + 1;
        p.size = size;
        nodes.push_back(p);
        fixed.push_back(0);
        gone.push_back(0);
        return p.name;
    }

    double fineSpacing(int q) const
    {
        const int a = std::max(0, q - 1), b = std::min(s_.n(), q + 1);
        return (s_.uFine[b] - s_.uFine[a]) / (b - a) * s_.length;
    }

    // Rows 0 (the fine side) to rows() - 1, a node over each fine node: the
    // short sides' nodes at the ends, new nodes at rowHeight between.
    void placeRows()
    {
        const int r = s_.rows(), n = s_.n();
        row_.assign(r, std::vector<int>(n + 1, 0));
        height_.assign(r, std::vector<double>(n + 1, 0.0));
        row_[0] = s_.fine;
        for (int j = 1; j < r; ++j) {
            row_[j][0] = s_.left[j];
            row_[j][n] = s_.right[j];
            for (int q = 0; q <= n; ++q) {
                height_[j][q] = q == 0 ? s_.vLeft[j] : q == n ? s_.vRight[j] : rowHeight(s_, j, s_.uFine[q]);
                if (row_[j][q] == 0) row_[j][q] = addNode(s_.uFine[q], height_[j][q], fineSpacing(q));
            }
        }
    }

    // Column i of the tent row, from coarse node i to i + 1: its k segments
    // of the row under it under a tent of k - 1 nodes, then the p nested
    // caps up to the coarse segment.
    void tentColumn(int i)
    {
        const int r = s_.rows(), first = borders_[i], k = borders_[i + 1] - first;
        const std::vector<int>& under = row_[r - 1];
        const int a = s_.coarse[i], b = s_.coarse[i + 1];
        if (k == 1) {
            quads.push_back({under[first], under[first + 1], b, a});
            return;
        }
        const int p = (k - 1) / 2;
        const double uA = s_.uCoarse[i], uB = s_.uCoarse[i + 1];
        const double u0 = s_.uFine[first], uk = s_.uFine[first + k];
        std::vector<int> tent(k + 1);
        tent[0] = a;
        tent[k] = b;
        // The tent falls by equal steps from the coarse side to kTentFall of
        // the way down to the row under its middle, and keeps over the row
        // under each of its nodes (higher near the strip's ends).
        const double fall = kTentFall * (1.0 - height_[r - 1][first + k / 2]);
        for (int q = 1; q < k; ++q) {
            const double xi = (s_.uFine[first + q] - u0) / (uk - u0);
            const double vLow = height_[r - 1][first + q];
            const double v = std::max(1.0 - fall * std::min(q, k - q) / p, vLow + (1.0 - kTentFall) * (1.0 - vLow));
            const double eta = (v - vLow) / (1.0 - vLow);
            const double u = (1.0 - eta) * s_.uFine[first + q] + eta * (uA + xi * (uB - uA));
            tent[q] = addNode(u, v, fineSpacing(first + q));
        }
        for (int q = 0; q < k; ++q) quads.push_back({under[first + q], under[first + q + 1], tent[q + 1], tent[q]});
        for (int q = 0; q < p; ++q) quads.push_back({tent[q + 1], tent[k - 1 - q], tent[k - q], tent[q]});
    }

    const Strip& s_;
    const std::vector<int>& borders_;
    std::vector<std::vector<int>> row_;        // node names by row and fine node
    std::vector<std::vector<double>> height_;  // their heights v
};

// How corner k of a quadrilateral keeps the limits (see cornerLimitScore).
double cornerScoreAt(const std::vector<MeshNode>& nodes, const QuadCorners& q, int k)
{
    return cornerLimitScore(nodes[q[(k + 3) % 4] - 1], nodes[q[k] - 1], nodes[q[(k + 1) % 4] - 1]);
}

// Moves the free nodes of the layout, each in turn by a pattern search,
// to where the corners of its elements weigh least by exp(-beta score),
// for each beta of `betas` in `sweeps` sweeps: the poorest corners weigh
// most, and more so as beta grows, so that the mesh's worst corners are
// raised together rather than one node at a time. A sweep moves the nodes
// of elements with a corner below kRelaxBelow and their neighbours; the
// others are well within the limits. With a `ratioAtLimits` each element
// round a node also weighs by its side ratio as a corner would by its
// score, a ratio of `ratioAtLimits` scoring as a corner at the limits, so
// that the rows pressed against the fine side are not drawn onto it.
class Relaxation {
public:
    Relaxation(std::vector<MeshNode>& nodes, const std::vector<QuadCorners>& quads, const std::vector<char>& fixed,
               double ratioAtLimits = 0.0)
        : nodes_(nodes), quads_(quads), fixed_(fixed), around_(nodes.size()), ratioAtLimits_(ratioAtLimits)
    {
        for (std::size_t e = 0; e < quads.size(); ++e)
            for (int n : quads[e]) around_[n - 1].push_back(static_cast<int>(e));
    }

    void run(const std::vector<double>& betas, int sweeps)
    {
        for (const double beta : betas)
            for (int sweep = 0; sweep < sweeps; ++sweep)
                for (int k : activeNodes()) moveNode(k, beta);
    }

private:
    static constexpr double kRelaxBelow = 1.5;

    // The free nodes of elements with a corner below kRelaxBelow, and the
    // free nodes of the elements round those.
    std::vector<int> activeNodes() const
    {
        std::vector<char> poor(quads_.size(), 0), active(nodes_.size(), 0);
        for (std::size_t e = 0; e < quads_.size(); ++e)
            for (int c = 0; c < 4 && !poor[e]; ++c) poor[e] = cornerScoreAt(nodes_, quads_[e], c) < kRelaxBelow;
        for (std::size_t e = 0; e < quads_.size(); ++e) {
            if (!poor[e]) continue;
            for (int n : quads_[e])
                for (int f : around_[n - 1])
                    for (int m : quads_[f]) active[m - 1] = 1;
        }
        std::vector<int> list;
        for (std::size_t k = 0; k < nodes_.size(); ++k)
            if (active[k] && !fixed_[k]) list.push_back(static_cast<int>(k));
        return list;
    }

    // The weight of node k's elements, taking from across_ what its moves
    // leave as it is. A corner of a score of 2 or more weighs as one of 2.
    double weight(int k, double beta) const
    {
        const double beyond = std::exp(-beta * 2.0);
        double sum = 0.0;
        for (std::size_t i = 0; i < around_[k].size(); ++i) {
            const QuadCorners& q = quads_[around_[k][i]];
            for (int c = 0; c < 4; ++c) {
                const double score = c == across_[i].corner ? across_[i].score : cornerScoreAt(nodes_, q, c);
                if (score < 0.0) return 1e300;
                sum += score >= 2.0 ? beyond : std::exp(-beta * score);
            }
        }
        if (ratioAtLimits_ > 0.0)
            for (std::size_t i = 0; i < around_[k].size(); ++i)
                sum += std::exp(-beta * std::min(ratioScore(around_[k][i], across_[i]), 2.0));
        return sum;
    }

    // What moving a node leaves as it is in an element round it: the corner
    // across from the node (at `corner`, with its score) and the lengths of
    // the two sides that do not end at it.
    struct Across {
        int at = 0, corner = 0;
        double score = 0.0, farSides[2] = {};
    };

    double sideLength(const QuadCorners& q, int from) const
    {
        const MeshNode& a = nodes_[q[from] - 1];
        const MeshNode& b = nodes_[q[(from + 1) % 4] - 1];
        return std::hypot(b.x - a.x, b.y - a.y);
    }

    void fixAcross(int k)
    {
        across_.assign(around_[k].size(), Across{});
        for (std::size_t i = 0; i < across_.size(); ++i) {
            const QuadCorners& q = quads_[around_[k][i]];
            Across& a = across_[i];
            while (q[a.at] != k + 1) ++a.at;
            a.corner = (a.at + 2) % 4;
            a.score = cornerScoreAt(nodes_, q, a.corner);
            a.farSides[0] = sideLength(q, (a.at + 1) % 4);
            a.farSides[1] = sideLength(q, (a.at + 2) % 4);
        }
    }

    // 2 for a square, 1 at a side ratio of ratioAtLimits_, falling on (see
    // sideRatio).
    double ratioScore(int e, const Across& a) const
    {
        const QuadCorners& q = quads_[e];
        const double before = sideLength(q, (a.at + 3) % 4), after = sideLength(q, a.at);
        const double shortest = std::min({before, after, a.farSides[0], a.farSides[1]});
        const double longest = std::max({before, after, a.farSides[0], a.farSides[1]});
        return 2.0 - (shortest > 0.0 ? longest / shortest : 1e300) / ratioAtLimits_;
    }

    // Pattern search from a quarter of the node's mean side length down to
    // a two-hundred-fifty-sixth.
    void moveNode(int k, double beta)
    {
        fixAcross(k);
        const double reach = meanSideLength(nodes_, quads_, around_[k], k + 1);
        double best = weight(k, beta);
        patternSearchFrom(
            nodes_[k], reach, 4.0, 256.0, []() { return true; },
            [&]() {
                const double now = weight(k, beta);
                if (!(now < best)) return false;
                best = now;
                return true;
            });
    }

    std::vector<MeshNode>& nodes_;
    const std::vector<QuadCorners>& quads_;
    const std::vector<char>& fixed_;
    std::vector<std::vector<int>> around_;  // elements by node name - 1
    double ratioAtLimits_ = 0.0;
    std::vector<Across> across_;  // of the node being moved, by element round it
};

// The strip's boundary segments.
std::vector<SidePiece> boundaryPieces(const std::vector<MeshNode>& nodes, const std::vector<int>& cycle)
{
    std::vector<SidePiece> pieces;
    for (std::size_t k = 0; k < cycle.size(); ++k) {
        const MeshNode &a = nodes[cycle[k] - 1], &b = nodes[cycle[(k + 1) % cycle.size()] - 1];
        pieces.push_back({a.x, a.y, b.x, b.y});
    }
    return pieces;
}

// The largest side ratio above kMaxSideRatio of an element of the layout
// that is more than kForcedRatioAllowance times what the strip's boundary
// forces near it (see forcedSideRatio), as the finished mesh's check
// allows; 0 where there is none.
double unforcedSideRatio(const std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                         const std::vector<SidePiece>& pieces)
{
    double worst = 0.0;
    for (const MeshElement& el : elements) {
        const MeshNode* c[4] = {};
        MeshNode centre;
        double longest = 0.0;
        for (int k = 0; k < 4; ++k) {
            c[k] = &nodes[el.w[1 + k] - 1];
            centre.x += 0.25 * c[k]->x;
            centre.y += 0.25 * c[k]->y;
        }
        const double ratio = sideRatio(c, 4);
        if (!(ratio > kMaxSideRatio) || !(ratio > worst)) continue;
        for (int k = 0; k < 4; ++k)
            longest = std::max(longest, std::hypot(c[(k + 1) % 4]->x - c[k]->x, c[(k + 1) % 4]->y - c[k]->y));
        if (ratio > kForcedRatioAllowance * forcedSideRatio(pieces, centre.x, centre.y, longest)) worst = ratio;
    }
    return worst;
}

// The largest side ratio of a mesh's elements (see sideRatio).
double worstSideRatio(const std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements)
{
    double worst = 0.0;
    for (const MeshElement& el : elements) {
        const int count = el.w[4] == 0 ? 3 : 4;
        const MeshNode* c[4] = {};
        for (int k = 0; k < count; ++k) c[k] = &nodes[el.w[1 + k] - 1];
        worst = std::max(worst, sideRatio(c, count));
    }
    return worst;
}

// The worst element of a mesh against the limits (see elementLimitScore).
double worstScore(const std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements)
{
    double worst = 1e30;
    for (const MeshElement& el : elements) {
        const int count = el.w[4] == 0 ? 3 : 4;
        const MeshNode* c[4] = {};
        for (int k = 0; k < count; ++k) c[k] = &nodes[el.w[1 + k] - 1];
        worst = std::min(worst, elementLimitScore(c, count));
    }
    return worst;
}

// The last moves of a relaxed layout's nodes: the worst elements raised,
// then the sides the pressed rows leave all but collapsed where the
// relaxation did not lift them spread, their corners keeping the layout's
// own least scaled Jacobian.
void finishPlaces(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                  const std::vector<NodeAdjacency>& adjacency, bool keepSides = false)
{
    raiseWorstElements(nodes, elements, adjacency, keepSides);
    spreadCollapsedSides(nodes, elements, adjacency, kLeastJacobian);
}

// Whether places of largest side ratio `ratio` and worst element `score`
// are better than those of `otherRatio` and `otherScore`: a lower ratio
// with the worst element within the limits where the other's is, else
// within kRatioScoreSlack of it.
bool lessCollapsed(double score, double ratio, double otherScore, double otherRatio)
{
    const double floor = otherScore >= 1.0 ? 1.0 : otherScore - kRatioScoreSlack;
    return score >= floor && ratio < otherRatio;
}

// Where the finished layout keeps a side ratio above kMaxSideRatio, relaxes
// it again from `start` weighing side ratios too (a ratio of
// `ratioAtLimits` as a corner at the limits), its worst elements then
// raised without collapsing a side, and keeps that where it is
// lessCollapsed; true when it is kept.
bool preferSpreadRows(std::vector<MeshNode>& nodes, const std::vector<MeshNode>& start, const Layout& layout,
                      const std::vector<MeshElement>& elements, const std::vector<NodeAdjacency>& adjacency,
                      double ratioAtLimits = kMaxSideRatio)
{
    const double ratio = worstSideRatio(nodes, elements);
    if (!(ratio > kMaxSideRatio)) return false;
    std::vector<MeshNode> spread = start;
    Relaxation(spread, layout.quads, layout.fixed, ratioAtLimits).run({8.0, 16.0, 32.0, 64.0}, 4);
    finishPlaces(spread, elements, adjacency, true);
    if (!lessCollapsed(worstScore(spread, elements), worstSideRatio(spread, elements), worstScore(nodes, elements),
                       ratio))
        return false;
    nodes.swap(spread);
    return true;
}

// Where the finished layout keeps the limits but a side ratio above
// kMaxSideRatio that weighing ratios from the layout's places does not
// lower within them, relaxes from the places `relaxed` (relaxed for the
// corners alone) weighing ratios ever more lightly against the corners
// (kLighterRatioWeights), each kept where it is lessCollapsed than the
// best before it: a side is spread as far as the corners' limits allow,
// not traded for them.
void spreadWithinLimits(std::vector<MeshNode>& nodes, const std::vector<MeshNode>& relaxed, const Layout& layout,
                        const std::vector<MeshElement>& elements, const std::vector<NodeAdjacency>& adjacency)
{
    if (worstScore(nodes, elements) < 1.0) return;
    for (const double ratioAtLimits : kLighterRatioWeights)
        preferSpreadRows(nodes, relaxed, layout, elements, adjacency, ratioAtLimits);
}

// A layout of the strip with its nodes relaxed and finished.
struct PlacedStrip {
    std::vector<MeshNode> start;  // the layout's places before relaxation
    std::vector<MeshNode> nodes;
    std::vector<QuadCorners> quads;
    std::vector<char> fixed, gone;
    double score = -1e30, ratio = 1e300;  // worst element, largest side ratio
    double spreadRatio = 1e300;           // the ratio before spreadWithinLimits
};

std::vector<MeshElement> elementsOf(const std::vector<QuadCorners>& quads)
{
    std::vector<MeshElement> elements(quads.size());
    for (std::size_t e = 0; e < quads.size(); ++e) {
        elements[e].w[0] = static_cast<int>(e) + 1;
        for (int k = 0; k < 4; ++k) elements[e].w[1 + k] = quads[e][k];
    }
    return elements;
}

// The elements at each node of a layout; the fixed nodes (the boundary's)
// named negative, so that the smoothers leave them.
std::vector<NodeAdjacency> adjacencyOf(const std::vector<char>& fixed, const std::vector<MeshElement>& elements)
{
    std::vector<NodeAdjacency> adjacency(fixed.size());
    for (std::size_t k = 0; k < adjacency.size(); ++k)
        adjacency[k].name = fixed[k] ? -static_cast<int>(k + 1) : static_cast<int>(k + 1);
    listQuadrilateralsAtNodes(adjacency, elements);
    return adjacency;
}

// The strip laid out on the region's boundary `cycle` and its nodes placed;
// false when no column borders match.
bool placeStrip(const std::vector<MeshNode>& regionNodes, const std::vector<int>& cycle, const Strip& strip,
                PlacedStrip& placed)
{
    const std::vector<int> borders = matchColumnBorders(strip);
    if (borders.empty()) return false;
    Layout layout(regionNodes, cycle, strip, borders);
    layout.build();
    const std::vector<MeshElement> elements = elementsOf(layout.quads);
    const std::vector<NodeAdjacency> adjacency = adjacencyOf(layout.fixed, elements);
    // Relaxed from the layout's places; where that leaves an element outside
    // the limits, also from the same places by a slower schedule, and the
    // better kept.
    const std::vector<MeshNode> start = layout.nodes;
    Relaxation(layout.nodes, layout.quads, layout.fixed).run({8.0, 16.0, 32.0, 64.0}, 4);
    if (worstScore(layout.nodes, elements) < 1.0) {
        std::vector<MeshNode> other = start;
        Relaxation(other, layout.quads, layout.fixed).run({4.0, 8.0, 16.0, 32.0, 64.0, 128.0}, 4);
        if (worstScore(other, elements) > worstScore(layout.nodes, elements)) layout.nodes.swap(other);
    }
    const std::vector<MeshNode> relaxed = layout.nodes;
    finishPlaces(layout.nodes, elements, adjacency);
    const bool spread = preferSpreadRows(layout.nodes, start, layout, elements, adjacency);
    placed.spreadRatio = worstSideRatio(layout.nodes, elements);
    if (!spread) spreadWithinLimits(layout.nodes, relaxed, layout, elements, adjacency);
    placed.score = worstScore(layout.nodes, elements);
    placed.ratio = worstSideRatio(layout.nodes, elements);
    placed.start = start;
    placed.nodes = std::move(layout.nodes);
    placed.quads = std::move(layout.quads);
    placed.fixed = std::move(layout.fixed);
    placed.gone = std::move(layout.gone);
    return true;
}

// Whether `other` is a better choice than `placed` where `placed` keeps a
// side collapsed beyond kCollapsedRatio: with no side so collapsed and its
// corners within the limits, or nearer them than kLeastSpreadScore, where
// `placed`'s are no better; else lessCollapsed.
bool spreadIsBetter(const PlacedStrip& other, const PlacedStrip& placed)
{
    const bool otherSpread = !(other.ratio > kCollapsedRatio), placedSpread = !(placed.ratio > kCollapsedRatio);
    if (otherSpread && !placedSpread) return other.score >= std::min(1.0, kLeastSpreadScore);
    if (otherSpread && placedSpread) {
        if ((other.score >= 1.0) != (placed.score >= 1.0)) return other.score >= 1.0;
        return other.score >= 1.0 ? other.ratio < placed.ratio : other.score > placed.score;
    }
    return lessCollapsed(other.score, other.ratio, placed.score, placed.ratio);
}

// The strip placed with its rows pressed against the fine side; where that
// leaves a side collapsed beyond kCollapsedRatio (before it is spread
// within the limits), also with the rows kept apart (kLooseRowRatio), and
// where the best so far keeps a side ratio above kMaxSideRatio, with the
// rows sharing each of kSpreadShares of the width: of these the one
// spreadIsBetter. The corners' limits come first, then the least side
// ratio; a side hundreds of times shorter than its element's longest is
// traded for corners past the limits, but still valid.
bool placeBestStrip(const std::vector<MeshNode>& regionNodes, const std::vector<int>& cycle, const Strip& strip,
                    PlacedStrip& placed)
{
    if (!placeStrip(regionNodes, cycle, strip, placed)) return false;
    if (strip.rows() < 2) return true;
    auto tryShare = [&](double share) {
        Strip spread = strip;
        spread.pressed = share;
        PlacedStrip other;
        if (placeStrip(regionNodes, cycle, spread, other) && spreadIsBetter(other, placed)) placed = std::move(other);
    };
    const double fineSegment = strip.length / strip.n();
    if (placed.spreadRatio > kCollapsedRatio)
        tryShare(
            std::clamp((strip.rows() - 1) * fineSegment / (kLooseRowRatio * strip.width), kPressedShare, kLooseShare));
    if (!(placed.ratio > kMaxSideRatio)) return true;
    for (const double share : kSpreadShares) tryShare(share);
    return true;
}

// Where `placed` keeps a side ratio that is not the strip's own (see
// unforcedSideRatio), relaxes its layout again from its first places
// weighing side ratios ever more heavily (kTradeRatioWeights), its worst
// elements then raised without collapsing a side. Of those that leave no
// such ratio with every corner within kLeastTradeDegrees (and a sine of at
// least 0.1), the one whose worst element is best replaces it: where the
// strip's coarse segments are many widths long, the corners that keep the
// tighter limits squeeze the rows under the tent row.
void tradeCornersForSides(PlacedStrip& placed, const std::vector<SidePiece>& pieces)
{
    const std::vector<MeshElement> elements = elementsOf(placed.quads);
    if (!(unforcedSideRatio(placed.nodes, elements, pieces) > 0.0)) return;
    const std::vector<NodeAdjacency> adjacency = adjacencyOf(placed.fixed, elements);
    std::vector<MeshNode> best;
    double bestScore = angleLimitScore(kLeastTradeDegrees);
    for (const double ratioAtLimits : kTradeRatioWeights) {
        std::vector<MeshNode> traded = placed.start;
        Relaxation(traded, placed.quads, placed.fixed, ratioAtLimits).run({8.0, 16.0, 32.0, 64.0}, 4);
        finishPlaces(traded, elements, adjacency, true);
        const double score = worstScore(traded, elements);
        if (!(score >= bestScore) || unforcedSideRatio(traded, elements, pieces) > 0.0) continue;
        best.swap(traded);
        bestScore = score;
    }
    if (best.empty()) return;
    placed.nodes.swap(best);
    placed.score = bestScore;
    placed.ratio = worstSideRatio(placed.nodes, elements);
}

// The strip's own frame: the fine side from F0 along the x axis, the
// strip above it, lengths in strip lengths. The layout's searches step
// along the frame's axes, so a strip gives the same places whichever way
// it is turned.
struct StripFrame {
    // The region's nodes come on the triangulation's grid (2^-30 of the
    // region's extent), which turns with the strip, and the searches
    // amplify such differences: the layout takes its places on a grid of
    // 2^-20 strip lengths, the same whichever way the strip is turned.
    static double onGrid(double v) { return std::ldexp(std::nearbyint(std::ldexp(v, 20)), -20); }

    MeshNode origin;
    double cx = 1.0, sy = 0.0, length = 1.0;  // the fine side's direction, the strip's length

    explicit StripFrame(const Strip& strip) : origin(strip.f0), length(strip.length)
    {
        const double dx = strip.f1.x - strip.f0.x, dy = strip.f1.y - strip.f0.y, chord = std::hypot(dx, dy);
        cx = dx / chord;
        sy = dy / chord;
    }
    std::vector<MeshNode> into(const std::vector<MeshNode>& nodes) const
    {
        std::vector<MeshNode> own = nodes;
        for (MeshNode& n : own) {
            const double dx = n.x - origin.x, dy = n.y - origin.y;
            n.x = onGrid((cx * dx + sy * dy) / length);
            n.y = onGrid((cx * dy - sy * dx) / length);
            n.size /= length;
        }
        return own;
    }
    // The placed nodes back in the region's coordinates; the region's own
    // nodes (the boundary's) keep theirs exactly.
    void back(std::vector<MeshNode>& placed, const std::vector<MeshNode>& regionNodes) const
    {
        for (std::size_t k = 0; k < placed.size(); ++k) {
            MeshNode& n = placed[k];
            if (k < regionNodes.size()) {
                n = regionNodes[k];
                continue;
            }
            const double u = n.x * length, v = n.y * length;
            n.x = origin.x + cx * u - sy * v;
            n.y = origin.y + sy * u + cx * v;
            n.size *= length;
        }
    }
};

// Whether the placed layout keeps no side ratio that is not the strip's
// own where the region's mesh keeps one (see unforcedSideRatio); both in the
// region's coordinates.
bool ownRatiosOnly(const PlacedStrip& placed, const RegionRecord& region, const std::vector<int>& cycle)
{
    const std::vector<SidePiece> pieces = boundaryPieces(region.nodes, cycle);
    return unforcedSideRatio(region.nodes, region.elements, pieces) > 0.0 &&
           !(unforcedSideRatio(placed.nodes, elementsOf(placed.quads), pieces) > 0.0);
}

}  // namespace

bool layOutThinStrip(RegionRecord& region)
{
    if (region.elements.empty() || region.neighbours.size() != region.elements.size()) return false;
    for (const MeshElement& el : region.elements)
        if (el.w[4] == 0) return false;
    const double before = worstScore(region.nodes, region.elements);
    const double ratioBefore = worstSideRatio(region.nodes, region.elements);
    if (before >= 1.0 && !(ratioBefore > kMaxSideRatio)) return false;
    const std::map<DirectedSide, OpenSideRecord> open = openSidesOf(region);
    const std::vector<int> cycle = boundaryCycle(open);
    Strip strip;
    if (cycle.size() != open.size() || !findStrip(cycle, region.nodes, strip)) return false;
    // Long sides of the same count give the strip's grid, which keeps the
    // limits where the general path's mesh does.
    if (strip.n() == strip.m() && before >= 1.0) return false;
    const StripFrame frame(strip);
    const std::vector<MeshNode> own = frame.into(region.nodes);
    Strip ownStrip;
    if (!findStrip(cycle, own, ownStrip)) return false;
    PlacedStrip placed;
    if (!placeBestStrip(own, cycle, ownStrip, placed)) return false;
    tradeCornersForSides(placed, boundaryPieces(own, cycle));
    // Judged again on the region's own boundary, off the frame's grid.
    frame.back(placed.nodes, region.nodes);
    const std::vector<MeshElement> elements = elementsOf(placed.quads);
    placed.score = worstScore(placed.nodes, elements);
    placed.ratio = worstSideRatio(placed.nodes, elements);
    // Better against the limits, or as good and with no side as collapsed,
    // or rid of a side ratio that is not the strip's own with its corners
    // within kLeastTradeDegrees.
    const bool better = placed.score > before ||
                        (placed.score >= std::min(before, 1.0) && placed.ratio < ratioBefore) ||
                        (placed.score >= angleLimitScore(kLeastTradeDegrees) && ownRatiosOnly(placed, region, cycle));
    if (!better) return false;
    rebuildRegionFromQuads(region, QuadRemake{placed.nodes, placed.quads, placed.fixed, placed.gone}, open, nullptr);
    return true;
}

}  // namespace tessaro
