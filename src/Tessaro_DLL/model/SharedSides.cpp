#include "Tessaro_DLL/model/SharedSides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tessaro_DLL/mapped/Discretize.h"
#include "Tessaro_DLL/model/Extent.h"
#include "Tessaro_DLL/model/GeometryReader.h"
#include "Tessaro_DLL/model/ThinRegionRemedy.h"

namespace tessaro {

namespace {

// One segment of a region side as the discretisation will divide it.
struct Piece {
    int region, side, code, divisions;
    double x1, y1, x2, y2;
    bool straight;
    double cpar, wn;
    double length() const { return std::hypot(x2 - x1, y2 - y1); }
};

bool compared(int code) { return code != side_code::kUnjoined && !isSlitCode(code); }

std::vector<Piece> piecesOf(const std::deque<RegionRecord>& regions, const std::vector<PointRecord>& points)
{
    std::vector<Piece> pieces;
    int number = 0;
    for (const RegionRecord& region : regions) {
        ++number;
        const bool free = isFreeScheme(region.scheme);
        if (!free && !isMappedScheme(region.scheme)) continue;
        for (const RegionSide& side : region.sides) {
            if (!compared(side.neighbourCode)) continue;
            // A free region divides the first segment of each side only.
            const std::size_t count = free ? std::min<std::size_t>(1, side.segments.size()) : side.segments.size();
            for (std::size_t k = 0; k < count; ++k) {
                SideSegment seg = side.segments[k];
                const SegmentEndCodes codes = locateSegmentEnds(seg, points);
                // A segment whose points do not exist is refused when it is placed.
                if (codes.first == 0 || codes.second == 0) continue;
                pieces.push_back(Piece{number, side.sideNumber, side.neighbourCode, std::abs(seg.lim2 - seg.lim1),
                                       seg.x1, seg.y1, seg.x2, seg.y2, codes.first != entity_code::kArc, seg.cpar,
                                       seg.wn});
            }
        }
    }
    return pieces;
}

// Calls `visit` (i, j), i < j, once for every pair of pieces of different
// regions whose boxes share a cell of a grid about twice as wide as a piece
// is long. A pair of short pieces is visited in the lowest cell both boxes
// cover; a pair with a long piece (laid along its line) is visited once by
// a set of the pairs seen.
template <class Visit>
void eachNearbyPair(const std::vector<Piece>& pieces, Visit visit)
{
    double total = 0.0, extent = 0.0;
    for (const Piece& p : pieces) {
        total += p.length();
        extent = std::max({extent, std::fabs(p.x1), std::fabs(p.y1), std::fabs(p.x2), std::fabs(p.y2)});
    }
    if (pieces.empty() || !std::isfinite(total)) return;
    const double cell = std::max(2.0 * total / static_cast<double>(pieces.size()), 1e-9 * std::max(extent, 1.0));
    auto index = [cell](double v) { return static_cast<long long>(std::floor(std::clamp(v / cell, -1e15, 1e15))); };
    auto key = [](long long i, long long j) { return i * 2000000011LL + j; };
    struct Box {
        long long i0, j0;
        bool long_;
    };
    std::vector<Box> boxes(pieces.size());
    std::unordered_map<long long, std::vector<int>> cells;
    std::unordered_set<long long> mine;
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        const Piece& p = pieces[n];
        const double margin = 1e-6 * p.length();
        const long long i0 = index(std::min(p.x1, p.x2) - margin), i1 = index(std::max(p.x1, p.x2) + margin);
        const long long j0 = index(std::min(p.y1, p.y2) - margin), j1 = index(std::max(p.y1, p.y2) + margin);
        boxes[n] = Box{i0, j0, (i1 - i0 + 1) * (j1 - j0 + 1) > 16};
        if (!boxes[n].long_) {
            for (long long i = i0; i <= i1; ++i)
                for (long long j = j0; j <= j1; ++j) cells[key(i, j)].push_back(static_cast<int>(n));
            continue;
        }
        const int steps = static_cast<int>(std::min(1e6, std::ceil(2.0 * p.length() / cell)));
        mine.clear();
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const long long ci = index(p.x1 + t * (p.x2 - p.x1)), cj = index(p.y1 + t * (p.y2 - p.y1));
            for (long long i = ci - 1; i <= ci + 1; ++i)
                for (long long j = cj - 1; j <= cj + 1; ++j)
                    if (mine.insert(key(i, j)).second) cells[key(i, j)].push_back(static_cast<int>(n));
        }
    }
    std::unordered_set<std::uint64_t> seen;
    for (const auto& [k, list] : cells)
        for (std::size_t a = 0; a < list.size(); ++a)
            for (std::size_t b = a + 1; b < list.size(); ++b) {
                const int i = std::min(list[a], list[b]), j = std::max(list[a], list[b]);
                if (pieces[i].region == pieces[j].region) continue;
                if (boxes[i].long_ || boxes[j].long_) {
                    if (!seen.insert((static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint32_t>(j)).second)
                        continue;
                } else if (k != key(std::max(boxes[i].i0, boxes[j].i0), std::max(boxes[i].j0, boxes[j].j0))) {
                    continue;
                }
                visit(i, j);
            }
}

// Node places of a straight piece as parameters along `axis` piece (0 at
// its start, 1 at its end).
std::vector<double> nodesAlong(const Piece& p, const Piece& axis)
{
    const double L2 = std::pow(axis.length(), 2);
    std::vector<double> along;
    for (double s : gradedParameter(p.divisions + 1, p.cpar, p.wn)) {
        const double x = p.x1 + s * (p.x2 - p.x1), y = p.y1 + s * (p.y2 - p.y1);
        along.push_back(((x - axis.x1) * (axis.x2 - axis.x1) + (y - axis.y1) * (axis.y2 - axis.y1)) / L2);
    }
    return along;
}

std::string at(double x, double y)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%.6g, %.6g)", x, y);
    return text;
}

// A count that gives `p` the spacing of `q`, or 0 when none does.
int countWithSpacingOf(const Piece& p, const Piece& q)
{
    if (q.divisions <= 0 || (q.cpar != 0.0 && q.wn != 0.0) || (p.cpar != 0.0 && p.wn != 0.0)) return 0;
    const double n = p.length() / (q.length() / q.divisions);
    const double whole = std::round(n);
    return whole >= 1.0 && std::fabs(n - whole) < 1e-6 * n ? static_cast<int>(whole) : 0;
}

// The count of a side as a free region divides it (its first segment).
int sideCount(const RegionSide& side)
{
    return side.segments.empty() ? 0 : std::abs(side.segments.front().lim2 - side.segments.front().lim1);
}

// Whether region `number` (from 1), meshed in quadrilaterals, has an odd
// total with the side counts `changes`.
bool oddTotal(const std::deque<RegionRecord>& regions, int number, const std::vector<std::pair<int, int>>& changes)
{
    if (number < 1 || number > static_cast<int>(regions.size())) return false;
    const RegionRecord& region = regions[static_cast<std::size_t>(number - 1)];
    if (region.scheme != Scheme::FreeQuads) return false;
    int total = 0;
    for (const RegionSide& side : region.sides) {
        int count = sideCount(side);
        for (const auto& [changed, to] : changes)
            if (changed == side.sideNumber) count = to;
        total += count;
    }
    return total % 2 != 0;
}

// `counts` (region, side, count) with every region meshed in quadrilaterals
// whose total would still be odd evened as well, with the sides it shares:
// the regions are meshed one after another, and each would be refused in
// turn. A region evened keeps every side even, and one that shares a side
// so changed is evened too, so a round leaves no region odd; the rounds
// are bounded all the same.
std::map<int, std::map<int, int>> everyTotalEven(const std::deque<RegionRecord>& regions,
                                                 std::map<int, std::map<int, int>> counts)
{
    for (std::size_t round = 0; round < regions.size(); ++round) {
        bool odd = false;
        for (int number = 1; number <= static_cast<int>(regions.size()); ++number) {
            const auto given = counts.find(number);
            std::vector<std::pair<int, int>> changes;
            if (given != counts.end()) changes.assign(given->second.begin(), given->second.end());
            if (!oddTotal(regions, number, changes)) continue;
            counts[number];  // evened below with every side, as the refused region is
            odd = true;
        }
        if (!odd) break;
        counts = evenSideCounts(regions, std::move(counts));
    }
    return counts;
}

// " and region R side S N segments" where giving `region` the count
// `count` on `side` leaves it an odd total, else empty.
std::string keepEven(const std::deque<RegionRecord>* regions, int region, int side, int count)
{
    if (regions == nullptr) return {};
    const std::string more = evenTotalSide(*regions, region, {{side, count}});
    return more.empty() ? more : " and region " + std::to_string(region) + " " + more;
}

std::string partlySharedText(const Piece& p, const Piece& q, double from, double to,
                             const std::deque<RegionRecord>* regions)
{
    const double ax = p.x1 + from * (p.x2 - p.x1), ay = p.y1 + from * (p.y2 - p.y1);
    const double bx = p.x1 + to * (p.x2 - p.x1), by = p.y1 + to * (p.y2 - p.y1);
    std::string text =
        "regions " + std::to_string(p.region) + " and " + std::to_string(q.region) + " share the side from " +
        at(ax, ay) + " to " + at(bx, by) + " but their nodes there do not meet: region " + std::to_string(p.region) +
        " side " + std::to_string(p.side) + " has " + std::to_string(p.divisions) + " segments from " + at(p.x1, p.y1) +
        " to " + at(p.x2, p.y2) + ", region " + std::to_string(q.region) + " side " + std::to_string(q.side) + " " +
        std::to_string(q.divisions) + " from " + at(q.x1, q.y1) + " to " + at(q.x2, q.y2) + "; ";
    const int forQ = countWithSpacingOf(q, p), forP = countWithSpacingOf(p, q);
    std::vector<std::string> remedies;
    if (forQ > 0)
        remedies.push_back("region " + std::to_string(q.region) + " side " + std::to_string(q.side) + " " +
                           std::to_string(forQ) + " segments" + keepEven(regions, q.region, q.side, forQ));
    if (forP > 0)
        remedies.push_back("region " + std::to_string(p.region) + " side " + std::to_string(p.side) + " " +
                           std::to_string(forP) + " segments" + keepEven(regions, p.region, p.side, forP));
    if (remedies.empty()) return text + "divide them so that every node of one is a node of the other";
    return text + "give " + remedies.front() + (remedies.size() > 1 ? " or " + remedies.back() : std::string()) +
           " (the spacing of the other)";
}

// The count both faces of a shared side take (the finer, or one more where
// that leaves both regions an even total) and the other side a region
// needs one segment more on to keep its total even.
std::string sameCountText(const Piece& p, const Piece& q, const std::deque<RegionRecord>* regions)
{
    if (regions == nullptr) return {};
    int count = std::max(p.divisions, q.divisions);
    const auto quads = [&](const Piece& r) {
        return (*regions)[static_cast<std::size_t>(r.region - 1)].scheme == Scheme::FreeQuads;
    };
    if (quads(p) || quads(q)) count += count % 2;
    std::string text = ": region " + std::to_string(p.region) + " side " + std::to_string(p.side) + " and region " +
                       std::to_string(q.region) + " side " + std::to_string(q.side) + " " + std::to_string(count) +
                       " segments";
    // Quadrilateral regions need every side even: the other odd sides of
    // both, with the sides that share them, and every region left odd.
    std::map<int, std::map<int, int>> start;
    start[p.region][p.side] = count;
    start[q.region][q.side] = count;
    std::map<int, std::map<int, int>> more = everyTotalEven(*regions, evenSideCounts(*regions, std::move(start)));
    more[p.region].erase(p.side);
    more[q.region].erase(q.side);
    const std::string others = regionCountsText(more, 0);
    return others.empty() ? text : text + ", and " + others + " so that every side is even";
}

// Sides no region declares shared (-1, -2) are joined only where their
// nodes are one point to round-off (as the merge joins them): within this
// share of the model's size, plus the last bits of coordinates far from the
// origin.
constexpr double kRoundOffShare = 1e-9;
constexpr double kCoordinateBits = 1e-13;

bool undeclared(int code) { return code == side_code::kNoNeighbour || code == side_code::kTowardsRegion; }

double roundOffOf(const std::vector<PointRecord>& points)
{
    double magnitude = 0.0;
    for (const PointRecord& p : points) magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
    return kRoundOffShare * extentOf(points) + kCoordinateBits * magnitude;
}

// How far apart two pieces lie: q's ends off p's line where both are
// straight, else the farther of q's ends from the nearer end of p.
double gapBetween(const Piece& p, const Piece& q)
{
    const double L = p.length();
    if (p.straight && q.straight)
        return std::max(std::fabs((p.x2 - p.x1) * (q.y1 - p.y1) - (p.y2 - p.y1) * (q.x1 - p.x1)),
                        std::fabs((p.x2 - p.x1) * (q.y2 - p.y1) - (p.y2 - p.y1) * (q.x2 - p.x1))) /
               L;
    auto nearer = [&](double x, double y) {
        return std::min(std::hypot(x - p.x1, y - p.y1), std::hypot(x - p.x2, y - p.y2));
    };
    return std::max(nearer(q.x1, q.y1), nearer(q.x2, q.y2));
}

// The fault of two pieces of different regions, or empty. Undeclared
// pieces further apart than `roundOff` belong to two slabs that the merge
// keeps apart: nothing to match.
std::string mismatch(const Piece& p, const Piece& q, double roundOff, const std::deque<RegionRecord>* regions = nullptr)
{
    const double L = p.length(), M = q.length();
    if (!(L > 0.0) || !(M > 0.0)) return {};
    const double tolerance = 1e-6 * std::min(L, M);
    auto near = [&](double x, double y, double u, double v) { return std::hypot(x - u, y - v) <= tolerance; };
    const bool same = (near(p.x1, p.y1, q.x1, q.y1) && near(p.x2, p.y2, q.x2, q.y2)) ||
                      (near(p.x1, p.y1, q.x2, q.y2) && near(p.x2, p.y2, q.x1, q.y1));
    if (undeclared(p.code) && undeclared(q.code) && gapBetween(p, q) > roundOff) return {};
    if (same && p.divisions != q.divisions) {
        char text[320];
        std::snprintf(text, sizeof text,
                      "regions %d and %d share the side from (%.6g, %.6g) to (%.6g, %.6g) but divide it into "
                      "%d and %d segments; give both the same division count",
                      p.region, q.region, p.x1, p.y1, p.x2, p.y2, p.divisions, q.divisions);
        return text + sameCountText(p, q, regions);
    }
    if (!p.straight || !q.straight || p.divisions <= 0 || q.divisions <= 0) return {};
    // Straight pieces on one line over part of their length.
    auto offLine = [&](double x, double y) {
        return std::fabs((p.x2 - p.x1) * (y - p.y1) - (p.y2 - p.y1) * (x - p.x1)) / L;
    };
    if (offLine(q.x1, q.y1) > tolerance || offLine(q.x2, q.y2) > tolerance) return {};
    auto along = [&](double x, double y) {
        return ((x - p.x1) * (p.x2 - p.x1) + (y - p.y1) * (p.y2 - p.y1)) / (L * L);
    };
    const double from = std::max(0.0, std::min(along(q.x1, q.y1), along(q.x2, q.y2)));
    const double to = std::min(1.0, std::max(along(q.x1, q.y1), along(q.x2, q.y2)));
    if (to - from <= tolerance / L) return {};
    const std::vector<double> mine = nodesAlong(p, p), theirs = nodesAlong(q, p);
    // The merge joins element sides whose ends lie within a fifth of their
    // length: nodes that close meet, one for one.
    double spacing = 1.0;
    for (const std::vector<double>* list : {&mine, &theirs})
        for (std::size_t k = 1; k < list->size(); ++k)
            spacing = std::min(spacing, std::fabs((*list)[k] - (*list)[k - 1]));
    const double slack = std::max(0.2 * spacing, tolerance / L);
    auto within = [&](const std::vector<double>& list) {
        return std::count_if(list.begin(), list.end(), [&](double t) { return t > from - slack && t < to + slack; });
    };
    auto meets = [&](double t, const std::vector<double>& others) {
        return std::any_of(others.begin(), others.end(), [&](double u) { return std::fabs(t - u) < slack; });
    };
    bool apart = within(mine) != within(theirs);
    for (const std::vector<double>* list : {&mine, &theirs}) {
        const std::vector<double>& others = list == &mine ? theirs : mine;
        for (double t : *list)
            if (t > from - slack && t < to + slack && !meets(t, others)) apart = true;
    }
    return apart ? partlySharedText(p, q, from, to, regions) : std::string();
}

// Two undeclared pieces apart, yet within round-off, are joined by the
// merge as one line: the refusal says so before it says how to divide them.
std::string roundOffGapText(const Piece& p, const Piece& q, double roundOff)
{
    const double gap = gapBetween(p, q);
    if (!undeclared(p.code) || !undeclared(q.code) || !(gap > 0.0)) return {};
    char text[320];
    std::snprintf(text, sizeof text,
                  "regions %d and %d lie %.3g m apart along region %d side %d, closer than round-off (%.3g m), and "
                  "neither declares the side shared: move them at least %.3g m apart to keep them two slabs, or "
                  "join them: ",
                  p.region, q.region, gap, p.region, p.side, roundOff, roundOff);
    return text;
}

std::array<double, 4> endsOf(const RegionSide& side)
{
    return std::array<double, 4>{side.segments.front().x1, side.segments.front().y1, side.segments.back().x2,
                                 side.segments.back().y2};
}

// The sides of other regions between the same two places as `side` of
// region `number`, as (region, side number).
std::vector<std::pair<int, int>> sidesSharing(const std::deque<RegionRecord>& regions, int number,
                                              const RegionSide& side)
{
    std::vector<std::pair<int, int>> found;
    if (side.segments.empty()) return found;
    const std::array<double, 4> e = endsOf(side);
    const double tolerance = 1e-9 * (std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]) + std::fabs(e[3]) + 1.0);
    const auto same = [&](double x, double y, double u, double v) {
        return std::fabs(x - u) <= tolerance && std::fabs(y - v) <= tolerance;
    };
    for (std::size_t r = 0; r < regions.size(); ++r) {
        if (static_cast<int>(r) + 1 == number) continue;
        for (const RegionSide& other : regions[r].sides) {
            if (other.segments.empty()) continue;
            const std::array<double, 4> f = endsOf(other);
            if ((same(e[0], e[1], f[2], f[3]) && same(e[2], e[3], f[0], f[1])) ||
                (same(e[0], e[1], f[0], f[1]) && same(e[2], e[3], f[2], f[3])))
                found.emplace_back(static_cast<int>(r) + 1, other.sideNumber);
        }
    }
    return found;
}

}  // namespace

bool sharedSidesMatch(const std::deque<RegionRecord>& regions, const std::vector<PointRecord>& points,
                      std::ostream& log)
{
    const std::vector<Piece> pieces = piecesOf(regions, points);
    const double roundOff = roundOffOf(points);
    // The fault of the first pair in the order of the pieces is named.
    std::pair<int, int> first(-1, -1);
    eachNearbyPair(pieces, [&](int i, int j) {
        if (first.first >= 0 && std::make_pair(i, j) > first) return;
        if (!mismatch(pieces[i], pieces[j], roundOff).empty()) first = {i, j};
    });
    if (first.first < 0) return true;
    const Piece& p = pieces[first.first];
    const Piece& q = pieces[first.second];
    log << "Error: " << roundOffGapText(p, q, roundOff) << mismatch(p, q, roundOff, &regions) << std::endl;
    return false;
}

std::string evenTotalSide(const std::deque<RegionRecord>& regions, int number,
                          const std::vector<std::pair<int, int>>& changes)
{
    if (!oddTotal(regions, number, changes)) return {};
    const RegionRecord& region = regions[static_cast<std::size_t>(number - 1)];
    // A side on the outline: coded to join other regions' sides, but with
    // no side of another region between the same two places.
    const auto shared = [&](const RegionSide& side) { return !sidesSharing(regions, number, side).empty(); };
    const RegionSide* best = nullptr;
    double longest = -1.0;
    for (const RegionSide& side : region.sides) {
        if (side.segments.empty() || sideCount(side) < 1) continue;
        if (side.neighbourCode != side_code::kTowardsRegion && side.neighbourCode != side_code::kNoNeighbour) continue;
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == side.sideNumber;
        if (changed || shared(side)) continue;
        const std::array<double, 4> e = endsOf(side);
        const double length = std::hypot(e[2] - e[0], e[3] - e[1]);
        if (length > longest) longest = length, best = &side;
    }
    if (best == nullptr) return {};
    return "side " + std::to_string(best->sideNumber) + " " + std::to_string(sideCount(*best) + 1) + " segments";
}

std::string sideCountsText(const std::map<int, int>& counts)
{
    std::string text;
    std::size_t k = 0;
    for (const auto& [side, count] : counts) {
        if (k > 0) text += k + 1 == counts.size() ? " and " : ", ";
        text += "side " + std::to_string(side) + " " + std::to_string(count) + " segments";
        ++k;
    }
    return text;
}

namespace {

// The two faces of a slit or an interface (the second starting where the
// first ends) take one count, the larger of the two.
void keepFacesAlike(const RegionRecord& region, std::map<int, int>& own)
{
    const auto countOf = [&](const RegionSide& side) {
        const auto given = own.find(side.sideNumber);
        return given == own.end() ? sideCount(side) : given->second;
    };
    for (const RegionSide& first : region.sides) {
        const int code = first.neighbourCode;
        if ((code != side_code::kSlitFirst && code != side_code::kInterfaceFirst) || first.segments.empty()) continue;
        const int partner = code == side_code::kSlitFirst ? side_code::kSlitSecond : side_code::kInterfaceSecond;
        for (const RegionSide& second : region.sides) {
            if (second.neighbourCode != partner || second.segments.empty()) continue;
            const SideSegment &a = first.segments.back(), &b = second.segments.front();
            if (std::hypot(a.x2 - b.x1, a.y2 - b.y1) >= 1e-7) continue;
            const int count = std::max(countOf(first), countOf(second));
            if (countOf(first) != count) own[first.sideNumber] = count;
            if (countOf(second) != count) own[second.sideNumber] = count;
        }
    }
}

}  // namespace

std::map<int, std::map<int, int>> evenSideCounts(const std::deque<RegionRecord>& regions,
                                                 std::map<int, std::map<int, int>> counts)
{
    std::vector<int> queue;
    for (const auto& [region, sides] : counts) queue.push_back(region);
    // Each pass can only turn an odd count even and hand it on; the bound
    // stops a side that two partners would give different counts.
    for (std::size_t step = 0; !queue.empty() && step < 16 * regions.size() + 16; ++step) {
        const int number = queue.back();
        queue.pop_back();
        if (number < 1 || number > static_cast<int>(regions.size())) continue;
        const RegionRecord& region = regions[static_cast<std::size_t>(number - 1)];
        std::map<int, int>& own = counts[number];
        if (region.scheme == Scheme::FreeQuads)
            for (const RegionSide& side : region.sides) {
                if (side.segments.empty()) continue;
                const auto given = own.find(side.sideNumber);
                const int count = given == own.end() ? sideCount(side) : given->second;
                if (count % 2 != 0) own[side.sideNumber] = count + 1;
            }
        keepFacesAlike(region, own);
        // A shared side keeps one count on both faces.
        for (const RegionSide& side : region.sides) {
            const auto given = own.find(side.sideNumber);
            if (given == own.end() || side.neighbourCode <= 0) continue;
            for (const auto& [other, otherSide] : sidesSharing(regions, number, side)) {
                const auto known = counts[other].find(otherSide);
                if (known != counts[other].end() && known->second == given->second) continue;
                counts[other][otherSide] = given->second;
                queue.push_back(other);
            }
        }
    }
    return counts;
}

std::map<int, std::map<int, int>> evenSideCounts(const std::deque<RegionRecord>& regions, int number,
                                                 const std::vector<std::pair<int, int>>& changes)
{
    std::map<int, std::map<int, int>> counts;
    if (number < 1 || number > static_cast<int>(regions.size())) return counts;
    counts[number].insert(changes.begin(), changes.end());
    return evenSideCounts(regions, std::move(counts));
}

std::string regionCountsText(const std::map<int, std::map<int, int>>& counts, int number)
{
    const auto own = counts.find(number);
    std::string text = own == counts.end() ? std::string() : sideCountsText(own->second);
    std::size_t others = 0, k = 0;
    for (const auto& [other, sides] : counts) others += other != number && !sides.empty() ? 1 : 0;
    for (const auto& [other, sides] : counts) {
        if (other == number || sides.empty()) continue;
        ++k;
        const char* joint = text.empty() ? "" : (k == 1 ? ", and " : (k == others ? " and " : ", "));
        text += joint + std::string("region ") + std::to_string(other) + " " + sideCountsText(sides);
    }
    return text;
}

std::string evenSidesRemedy(const std::deque<RegionRecord>& regions, int number,
                            const std::vector<std::pair<int, int>>& changes)
{
    std::map<int, std::map<int, int>> counts = everyTotalEven(regions, evenSideCounts(regions, number, changes));
    if (addThinSideCounts(regions, counts))
        counts = everyTotalEven(regions, evenSideCounts(regions, std::move(counts)));
    return regionCountsText(counts, number);
}

}  // namespace tessaro
