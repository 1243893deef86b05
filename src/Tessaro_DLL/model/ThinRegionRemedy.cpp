#include "Tessaro_DLL/model/ThinRegionRemedy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "Tessaro_DLL/model/GeometryReader.h"
#include "Tessaro_DLL/model/SharedSides.h"

namespace tessaro {

namespace {

// Segments this many element heights long let nodes on the two sides of a
// thin part face each other closely enough for corners below the limit.
constexpr double kHeightsPerSegment = 8.0;
// Sides within this many element heights of each other bound a thin part.
constexpr double kThinHeights = 2.0;
// Beyond this count on a side the remedy asks for a wider region instead.
constexpr int kMostSegments = 20000;

struct Course {
    double x1, y1, x2, y2;
    double length() const { return std::hypot(x2 - x1, y2 - y1); }
};

// A free region divides the first segment of each side only.
Course courseOf(const RegionSide& side)
{
    const SideSegment& s = side.segments.front();
    return Course{s.x1, s.y1, s.x2, s.y2};
}

int countOf(const RegionSide& side) { return std::abs(side.segments.front().lim2 - side.segments.front().lim1); }

double pointToCourse(double x, double y, const Course& c)
{
    const double dx = c.x2 - c.x1, dy = c.y2 - c.y1, L2 = dx * dx + dy * dy;
    const double t = L2 > 0.0 ? std::clamp(((x - c.x1) * dx + (y - c.y1) * dy) / L2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (c.x1 + t * dx), y - (c.y1 + t * dy));
}

// The distance between two courses that do not cross.
double courseDistance(const Course& a, const Course& b)
{
    return std::min({pointToCourse(a.x1, a.y1, b), pointToCourse(a.x2, a.y2, b), pointToCourse(b.x1, b.y1, a),
                     pointToCourse(b.x2, b.y2, a)});
}

// The element's height: how far it reaches across its longest side.
double heightOf(const std::vector<FemNode>& corners)
{
    const std::size_t c = corners.size();
    double twiceArea = 0.0, longest = 0.0;
    for (std::size_t k = 0; k < c; ++k) {
        const FemNode& p = corners[k];
        const FemNode& q = corners[(k + 1) % c];
        twiceArea += p.x * q.y - q.x * p.y;
        longest = std::max(longest, std::hypot(q.x - p.x, q.y - p.y));
    }
    // A triangle's height over its longest side; a quadrilateral's width
    // across its longest side.
    const double area = 0.5 * std::fabs(twiceArea);
    return longest > 0.0 ? (c == 3 ? 2.0 : 1.0) * area / longest : 0.0;
}

std::string metres(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

// A corner of the region below this sine leaves no element beside it
// wider than itself, whatever the counts of its sides.
constexpr double kSliverSine = 0.05;

}  // namespace

std::string tooSharpCorner(const RegionRecord& region, int number)
{
    const int n = static_cast<int>(region.sides.size());
    double twiceArea = 0.0;
    for (const RegionSide& side : region.sides) {
        const Course c = courseOf(side);
        twiceArea += c.x1 * c.y2 - c.x2 * c.y1;
    }
    const double turn = twiceArea < 0.0 ? -1.0 : 1.0, degrees = 180.0 / std::acos(-1.0);
    const double least = std::asin(kSliverSine) * degrees;
    double sharpest = least;
    int before = 0, after = 0;
    for (int k = 0; k < n; ++k) {
        const Course in = courseOf(region.sides[static_cast<std::size_t>((k + n - 1) % n)]);
        const Course out = courseOf(region.sides[static_cast<std::size_t>(k)]);
        const double ux = out.x2 - out.x1, uy = out.y2 - out.y1, vx = in.x1 - in.x2, vy = in.y1 - in.y2;
        double angle = std::atan2(turn * (ux * vy - uy * vx), ux * vx + uy * vy) * degrees;
        if (angle < 0.0) angle += 360.0;
        if (angle < sharpest) sharpest = angle, before = (k + n - 1) % n + 1, after = k + 1;
    }
    if (before == 0) return {};
    char text[300];
    std::snprintf(text, sizeof text,
                  "; sides %d and %d of region %d meet at %.2f degrees, and no element there can be wider than the "
                  "region's corner, whatever the counts: let them meet at %.2f degrees or more",
                  before, after, number, sharpest, least);
    return text;
}

namespace {

// The count side `k` of the region has in `own` (the counts given so far)
// or in the input.
int givenCount(const RegionRecord& region, const std::map<int, int>& own, int k)
{
    const RegionSide& side = region.sides[static_cast<std::size_t>(k)];
    const auto given = own.find(side.sideNumber);
    return given == own.end() ? countOf(side) : given->second;
}

// How close side `a` of the region comes to a side not next to it.
double narrowestAcross(const RegionRecord& region, int a)
{
    const int n = static_cast<int>(region.sides.size());
    double width = 1e300;
    for (int b = 0; b < n; ++b)
        if (b != a && b != (a + 1) % n && b != (a + n - 1) % n)
            width = std::min(width, courseDistance(courseOf(region.sides[a]), courseOf(region.sides[b])));
    return width;
}

// The counts the thin sides of one region need (see addThinSideCounts).
bool addThinCountsOfRegion(const RegionRecord& region, std::map<int, int>& own)
{
    const int n = static_cast<int>(region.sides.size());
    if (region.scheme != Scheme::FreeQuads || n < 4) return false;
    for (const RegionSide& side : region.sides)
        if (side.segments.empty() || countOf(side) < 1) return false;
    const auto spacing = [&](int k) {
        return courseOf(region.sides[static_cast<std::size_t>(k)]).length() / std::max(givenCount(region, own, k), 1);
    };
    std::map<int, int> added;
    for (int a = 0; a < n; ++a) {
        const double length = courseOf(region.sides[static_cast<std::size_t>(a)]).length();
        if (!(spacing(a) > narrowestAcross(region, a))) continue;
        const double coarserNeighbour = std::max(spacing((a + n - 1) % n), spacing((a + 1) % n));
        if (!(coarserNeighbour > 0.0) || !(length / coarserNeighbour <= kMostSegments)) continue;
        int count = std::max(givenCount(region, own, a), static_cast<int>(std::ceil(length / coarserNeighbour)));
        count += count % 2;
        if (count != givenCount(region, own, a)) added[region.sides[static_cast<std::size_t>(a)].sideNumber] = count;
    }
    for (const auto& [side, count] : added) own[side] = count;
    return !added.empty();
}

}  // namespace

bool addThinSideCounts(const std::deque<RegionRecord>& regions, std::map<int, std::map<int, int>>& counts)
{
    bool added = false;
    for (auto& [number, own] : counts)
        if (number >= 1 && number <= static_cast<int>(regions.size()))
            added = addThinCountsOfRegion(regions[static_cast<std::size_t>(number - 1)], own) || added;
    return added;
}

std::string thinRegionRemedy(const std::deque<RegionRecord>& regions, int number, const std::vector<FemNode>& corners)
{
    if (number < 1 || number > static_cast<int>(regions.size())) return {};
    const RegionRecord& region = regions[static_cast<std::size_t>(number - 1)];
    if (!isFreeScheme(region.scheme) || corners.size() < 3) return {};
    const int n = static_cast<int>(region.sides.size());
    for (const RegionSide& side : region.sides)
        if (side.segments.empty() || countOf(side) < 1) return {};
    const double height = heightOf(corners);
    if (!(height > 0.0)) return {};
    const bool quadrilateral = region.scheme == Scheme::FreeQuads;
    const double target = kHeightsPerSegment * height;

    // The sides of the thin part: within reach of a side not next to them.
    std::vector<bool> thin(static_cast<std::size_t>(n), false);
    double width = 0.0;
    int first = 0, second = 0;
    for (int a = 0; a < n; ++a)
        for (int b = a + 2; b < n; ++b) {
            if (a == 0 && b == n - 1) continue;
            const double d = courseDistance(courseOf(region.sides[a]), courseOf(region.sides[b]));
            if (!(d <= kThinHeights * height)) continue;
            thin[a] = thin[b] = true;
            if (first == 0 || d < width) width = d, first = a + 1, second = b + 1;
        }
    if (first == 0) return {};
    const std::string sharp = tooSharpCorner(region, number);
    if (!sharp.empty()) return sharp;

    // New counts by region and side: each thin side whose segments are too
    // long, and the sides of other regions that share it.
    std::map<int, std::map<int, int>> counts;
    double longest = 0.0;
    const double tolerance = 1e-9 * (std::fabs(corners[0].x) + std::fabs(corners[0].y) + 1.0);
    for (int a = 0; a < n; ++a) {
        const RegionSide& side = region.sides[a];
        const Course course = courseOf(side);
        const double piece = course.length() / countOf(side);
        if (!thin[a] || !(piece > target)) continue;
        longest = std::max(longest, piece);
        const double wanted = std::min(std::ceil(course.length() / target), 1e9);
        int count = std::max(countOf(side) + 1, static_cast<int>(wanted));
        if (quadrilateral && count % 2 != 0) ++count;
        counts[number][side.sideNumber] = count;
        if (side.neighbourCode <= 0) continue;
        int other = 0;
        for (const RegionRecord& r : regions) {
            ++other;
            if (other == number || !isFreeScheme(r.scheme)) continue;
            for (const RegionSide& s : r.sides) {
                if (s.segments.empty()) continue;
                const Course c = courseOf(s);
                const bool reversed = std::hypot(c.x1 - course.x2, c.y1 - course.y2) <= tolerance &&
                                      std::hypot(c.x2 - course.x1, c.y2 - course.y1) <= tolerance;
                const bool same = std::hypot(c.x1 - course.x1, c.y1 - course.y1) <= tolerance &&
                                  std::hypot(c.x2 - course.x2, c.y2 - course.y2) <= tolerance;
                if (reversed || same) counts[other][s.sideNumber] = count;
            }
        }
    }
    if (counts.empty()) return {};
    const std::string where = "; region " + std::to_string(number) + " is " + metres(width) + " m wide between sides " +
                              std::to_string(first) + " and " + std::to_string(second);
    int most = 0, mostSide = 0;
    for (const auto& [side, count] : counts[number])
        if (count > most) most = count, mostSide = side;
    if (most > kMostSegments)
        return where + ": segments short enough there would take " + std::to_string(most) + " on side " +
               std::to_string(mostSide) + "; make the region wider there";
    // Quadrilateral regions keep an even total.
    for (auto& [r, sides] : counts) {
        if (regions[static_cast<std::size_t>(r - 1)].scheme != Scheme::FreeQuads) continue;
        const std::vector<std::pair<int, int>> changes(sides.begin(), sides.end());
        const std::string more = evenTotalSide(regions, r, changes);
        int side = 0, count = 0;
        if (!more.empty() && std::sscanf(more.c_str(), "side %d %d", &side, &count) == 2) sides[side] = count;
    }

    std::string text =
        where + ", whose segments are up to " + metres(longest) + " m long: give " + sideCountsText(counts[number]);
    std::size_t others = counts.size() - 1, k = 0;
    for (const auto& [r, sides] : counts) {
        if (r == number) continue;
        ++k;
        text += (k == 1 ? ", and " : (k == others ? " and " : ", ")) + std::string("region ") + std::to_string(r) +
                " " + sideCountsText(sides);
    }
    return text;
}

}  // namespace tessaro
