/*
 * Places boundary nodes along geometry segments for mapped grids, free regions and structure
 * elements. Each segment's two end codes must match and be points, points21 or arc. The node count
 * comes from the segment's limits, and gradedParameter spreads the parameter values. Arc-coded
 * segments are placed on the elliptic arc itself or on a cubic Hermite spline through the entity's
 * points, parametrised by chord length; other codes go on the straight line between the segment's
 * end coordinates. The entry points write the nodes into a grid border, a named node and segment
 * chain, or numbered nodes with line elements.
 */
#include "Tessaro_DLL/mapped/Discretize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Tessaro_DLL/model/GeometryReader.h"

namespace tessaro {

namespace {

bool validCodes(const SegmentEndCodes& c)
{
    // Mixed end codes, or any other code, reject the segment.
    return (c.first == entity_code::kPoints || c.first == entity_code::kPoints21 || c.first == entity_code::kArc) &&
           c.second == c.first;
}

void logInvalidGeometry(std::ostream& log) { log << "Error: Not a valid geometry definition" << std::endl; }

std::vector<Point2> straightNodes(double x1, double y1, double x2, double y2, const std::vector<double>& s)
{
    std::vector<Point2> nodes;
    nodes.reserve(s.size());
    for (double sk : s) nodes.emplace_back(x1 + sk * (x2 - x1), y1 + sk * (y2 - y1));
    return nodes;
}

// Divided-difference slope that tolerates a zero interval.
double slope(double d, double h) { return h > 0.0 ? d / h : 0.0; }

// Derivative at the middle of three points of the parabola through them.
double middleTangent(double h0, double h1, double d0, double d1)
{
    // This is the mean of the slopes d0/h0 and d1/h1, each weighted by the other interval's
    // length. For example, h0=1, h1=2, d0=1, d1=4 gives 8/6 ≈ 1.33, between the slopes 1 and 2.
    const double den = h0 * h1 * (h0 + h1);
    if (den > 0.0) return (h1 * h1 * d0 + h0 * h0 * d1) / den;
    // A zero interval falls back to the other interval's slope, or to 0 when both are zero.
    return h0 > 0.0 ? d0 / h0 : slope(d1, h1);
}

// Derivative at the first of three points (intervals h, g; differences d0, d1).
double startTangent(double h, double g, double d0, double d1)
{
    if (h <= 0.0 || g <= 0.0) return h > 0.0 ? d0 / h : slope(d1, g);
    // The first slope is moved away from the second by h/(h+g) of their difference. For example,
    // h=g=1, d0=1, d1=3 gives 1 − 2/2 = 0.
    return d0 / h - h * (d1 / g - d0 / h) / (h + g);
}

// Derivative at the last of three points.
double endTangent(double h, double g, double d0, double d1)
{
    if (h <= 0.0 || g <= 0.0) return g > 0.0 ? d1 / g : slope(d0, h);
    // Mirror of startTangent: the last slope plus g/(h+g) of the change in slope.
    return d1 / g + g * (d1 / g - d0 / h) / (h + g);
}

}  // namespace

std::vector<double> gradedParameter(int n, double cpar, double wn)
{
    std::vector<double> s;
    if (n <= 0) return s;
    s.resize(static_cast<std::size_t>(n), 0.0);
    // A single node sits at parameter 0.
    if (n == 1) return s;
    const double pi = 4.0 * std::atan(1.0);
    for (int k = 0; k < n; ++k) {
        const double t = static_cast<double>(k) / (n - 1);
        // Uniform t plus a sine bump of amplitude cpar/wn; for example, n=3, cpar=0.1, wn=1 gives
        // 0, 0.6, 1. The last value is 1 only for integer wn, and values are not clamped.
        s[k] = (wn == 0.0) ? t : t + (cpar / wn) * std::sin(pi * wn * t);
    }
    return s;
}

bool curveSpline(int entity, int p1, int p2, const std::vector<PointRecord>& points, const std::vector<double>& s,
                 std::vector<Point2>& nodes)
{
    nodes.clear();
    const long long span = std::llabs(static_cast<long long>(p2) - p1) + 1;
    // The range cannot hold more points than the whole point list.
    if (span > static_cast<long long>(points.size())) return false;
    const int m = static_cast<int>(span);
    // Point numbers run downward when p1 > p2.
    const int d = p1 > p2 ? -1 : 1;
    std::vector<double> px(m), py(m);
    for (int k = 0; k < m; ++k) {
        const int number = p1 + k * d;
        bool found = false;
        // The entity's first record with that number is used. Any missing number fails the whole
        // spline.
        for (const PointRecord& p : points) {
            if (p.entity == entity && p.pointNumber == number) {
                px[k] = p.x;
                py[k] = p.y;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    const int n = static_cast<int>(s.size());
    // With no parameter values the points are still checked, and true comes back with no nodes.
    if (n == 0) return true;

    std::vector<double> u(m, 0.0);
    // Chord-length parameter: u sums the distances between consecutive points and is then scaled
    // to run from 0 to 1. The values in s are measured against u, not against point numbers.
    for (int k = 1; k < m; ++k) u[k] = u[k - 1] + std::hypot(px[k] - px[k - 1], py[k] - py[k - 1]);
    const double total = u[m - 1];
    if (!(total > 0.0)) {
        // All points coincide: every node lies on that point.
        nodes.assign(static_cast<std::size_t>(n), Point2(px[0], py[0]));
        return true;
    }
    for (double& uk : u) uk /= total;

    std::vector<double> tx(m, 0.0), ty(m, 0.0);
    // With two points the tangent is the chord, which for u from 0 to 1 gives the straight
    // segment.
    if (m == 2) {
        tx[0] = tx[1] = px[1] - px[0];
        ty[0] = ty[1] = py[1] - py[0];
    } else {
        for (int k = 1; k + 1 < m; ++k) {
            const double h0 = u[k] - u[k - 1], h1 = u[k + 1] - u[k];
            tx[k] = middleTangent(h0, h1, px[k] - px[k - 1], px[k + 1] - px[k]);
            ty[k] = middleTangent(h0, h1, py[k] - py[k - 1], py[k + 1] - py[k]);
        }
        const bool closed = std::hypot(px[0] - px[m - 1], py[0] - py[m - 1]) < 1e-6;
        // A chain that returns to its start within 1e-6 gets one shared end tangent. It is built
        // from the last and first intervals as if the first point were an interior one.
        if (closed) {
            const double h0 = u[m - 1] - u[m - 2], h1 = u[1] - u[0];
            tx[0] = middleTangent(h0, h1, px[m - 1] - px[m - 2], px[1] - px[0]);
            ty[0] = middleTangent(h0, h1, py[m - 1] - py[m - 2], py[1] - py[0]);
            tx[m - 1] = tx[0];
            ty[m - 1] = ty[0];
        } else {
            double h = u[1] - u[0], g = u[2] - u[1];
            tx[0] = startTangent(h, g, px[1] - px[0], px[2] - px[1]);
            ty[0] = startTangent(h, g, py[1] - py[0], py[2] - py[1]);
            h = u[m - 2] - u[m - 3];
            g = u[m - 1] - u[m - 2];
            tx[m - 1] = endTangent(h, g, px[m - 2] - px[m - 3], px[m - 1] - px[m - 2]);
            ty[m - 1] = endTangent(h, g, py[m - 2] - py[m - 3], py[m - 1] - py[m - 2]);
        }
    }

    nodes.resize(static_cast<std::size_t>(n));
    // The ends are pinned to the first and last points whatever s holds there.
    nodes[0] = Point2(px[0], py[0]);
    if (n > 1) nodes[n - 1] = Point2(px[m - 1], py[m - 1]);
    for (int j = 1; j + 1 < n; ++j) {
        const double sj = s[j];
        int k = 0;
        // A value of s outside every interval leaves k at 0.
        for (int q = 0; q + 1 < m; ++q) {
            if (u[q] <= sj && sj <= u[q + 1]) {
                k = q;
                break;
            }
        }
        const double H = u[k + 1] - u[k];
        if (!(H > 0.0)) {
            nodes[j] = Point2(px[k], py[k]);
            continue;
        }
        const double w = (sj - u[k]) / H;
        const double w2 = w * w, w3 = w2 * w;
        // Cubic Hermite basis in w. The tangents are per unit of u, so they are scaled by the
        // interval length H.
        const double b0 = 2 * w3 - 3 * w2 + 1, b1 = -2 * w3 + 3 * w2;
        const double b2 = w3 - 2 * w2 + w, b3 = w3 - w2;
        double x = b0 * px[k] + b1 * px[k + 1] + b2 * H * tx[k] + b3 * H * tx[k + 1];
        double y = b0 * py[k] + b1 * py[k + 1] + b2 * H * ty[k] + b3 * H * ty[k + 1];
        // A positive product means x lies beyond both ends of the interval, and the same test
        // applies to y. The node then falls back to straight interpolation, keeping it in the box
        // of its two points. For example, px 0 and 1 with x = 1.05 gives 1.05·0.05 > 0.
        if ((x - px[k]) * (x - px[k + 1]) > 0.0 || (y - py[k]) * (y - py[k + 1]) > 0.0) {
            x = px[k] + w * (px[k + 1] - px[k]);
            y = py[k] + w * (py[k + 1] - py[k]);
        }
        nodes[j] = Point2(x, y);
    }
    return true;
}

namespace {

// Whether every parameter value s falls on one of the points p1..p2.
bool nodesOnArcPoints(int p1, int p2, const std::vector<double>& s)
{
    for (double sj : s) {
        // q is the offset from p1 in point steps. For example, p1=1, p2=5, s=0.25 gives q=1, which
        // is point 2.
        const double q = sj * (p2 - p1);
        if (std::fabs(q - std::round(q)) >= 1e-9) return false;
    }
    return true;
}

// Nodes on the elliptic arc of entity `arc` from its point p1 to its point
// p2, at the arc's parameter angle interpolated by the values s. A node
// that falls on one of the entity's points is that point itself. False when
// a point of the range is missing.
bool arcNodes(const GeometryEntityRecord& arc, int p1, int p2, const std::vector<PointRecord>& points,
              const std::vector<double>& s, std::vector<Point2>& nodes)
{
    nodes.clear();
    const int low = std::min(p1, p2), high = std::max(p1, p2);
    std::vector<Point2> own(static_cast<std::size_t>(high - low + 1));
    std::vector<char> found(own.size(), 0);
    for (const PointRecord& p : points) {
        if (p.entity != arc.index || p.pointNumber < low || p.pointNumber > high) continue;
        const std::size_t k = static_cast<std::size_t>(p.pointNumber - low);
        if (found[k]) continue;
        own[k] = Point2(p.x, p.y);
        found[k] = 1;
    }
    if (std::find(found.begin(), found.end(), 0) != found.end()) return false;
    // The reader places point k at the angle start + (k - 1) sweep / (count - 1).
    const double step = arc.sweepAngle / (arc.pointCount - 1);
    nodes.reserve(s.size());
    for (double sj : s) {
        // For example, p1=3, p2=1, s=0.5 gives q = 2 − 1 = 1, an integer, so the node is point
        // number 2, own[1].
        const double q = (p1 - 1) + sj * (p2 - p1);  // point number less 1, as a real
        const double nearest = std::round(q);
        if (std::fabs(q - nearest) < 1e-9) {
            nodes.push_back(own[static_cast<std::size_t>(nearest) + 1 - low]);
            continue;
        }
        // Off the points, the parametric angle is linear in q on the ellipse with radii radiusX
        // and radiusY.
        const double t = arc.startAngle + q * step;
        nodes.emplace_back(arc.centreX + arc.radiusX * std::cos(t), arc.centreY + arc.radiusY * std::sin(t));
    }
    return true;
}

// Places n nodes along a segment whose end points are located: on the arc
// itself (first end code 31), else on the straight line between the
// segment's end coordinates. `placedCode` tells which (31 or 11). False when
// a point of the arc is missing.
bool placeSegmentNodes(const SideSegment& seg, int firstCode, int n, const std::vector<PointRecord>& points,
                       const std::deque<GeometryEntityRecord>& entities, std::vector<Point2>& placed, int& placedCode)
{
    const std::vector<double> s = gradedParameter(n, seg.cpar, seg.wn);
    if (firstCode == entity_code::kArc) {
        placedCode = entity_code::kArc;
        // The spline through the arc's points meets them but leaves the arc
        // between them (by a hundredth of the radius for three points):
        // nodes between points are placed on the arc itself.
        const GeometryEntityRecord* arc = nullptr;
        // There is no break, so the last matching arc entity is used.
        for (const GeometryEntityRecord& e : entities)
            if (e.index == seg.startEntity && e.libCode == entity_code::kArc && e.pointCount >= 2) arc = &e;
        if (arc && !nodesOnArcPoints(seg.startPoint, seg.endPoint, s))
            return arcNodes(*arc, seg.startPoint, seg.endPoint, points, s, placed);
        // The spline is used when no arc entity matches or when every node falls on a point
        // number.
        return curveSpline(seg.startEntity, seg.startPoint, seg.endPoint, points, s, placed);
    }
    // Points and points21 both give straight nodes between the segment's end coordinates.
    placedCode = entity_code::kPoints;
    placed = straightNodes(seg.x1, seg.y1, seg.x2, seg.y2, s);
    return true;
}

}  // namespace

void discretizeMappedSegment(RegionRecord& region, int sideIndex, int segmentIndex,
                             const std::vector<PointRecord>& points, const std::deque<GeometryEntityRecord>& entities,
                             std::vector<PointRecord>& generatedBoundaryPoints, std::ostream& log, MappedGrid& grid)
{
    // at() throws std::out_of_range on a bad side or segment index.
    RegionSide& side = region.sides.at(static_cast<std::size_t>(sideIndex));
    SideSegment& seg = side.segments.at(static_cast<std::size_t>(segmentIndex));
    const SegmentEndCodes codes = locateSegmentEnds(seg, points);
    if (!validCodes(codes)) {
        logInvalidGeometry(log);
        return;
    }
    // The straight path places nothing when the last limit is below the first.
    const int n = codes.first == entity_code::kArc ? std::abs(seg.lim2 - seg.lim1) + 1 : seg.lim2 - seg.lim1 + 1;
    if (n <= 0) return;
    std::vector<Point2> nodes;
    int placedCode = entity_code::kPoints;
    if (!placeSegmentNodes(seg, codes.first, n, points, entities, nodes, placedCode)) {
        logInvalidGeometry(log);
        return;
    }
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        // The 0-based grid position along the side, counting from lim1.
        const int pos = seg.lim1 - 1 + static_cast<int>(k);
        int i = -1, j = -1;
        // Sides 1 and 2 are the first and last i columns, and sides 3 and 4 the first and last j
        // rows. An unknown side number returns before any node is written.
        switch (side.sideNumber) {
            case 1:
                i = 0;
                j = pos;
                break;
            case 2:
                i = grid.imax - 1;
                j = pos;
                break;
            case 3:
                i = pos;
                j = 0;
                break;
            case 4:
                i = pos;
                j = grid.jmax - 1;
                break;
            default: return;
        }
        // Positions outside the grid are skipped, but the other nodes are still written.
        if (i < 0 || j < 0 || i >= grid.imax || j >= grid.jmax) continue;
        grid.set(i, j, nodes[k].first, nodes[k].second);
        // Point number 0; the code records whether the node was placed as arc or points.
        generatedBoundaryPoints.push_back(
            PointRecord{placedCode, seg.startEntity, 0, nodes[k].first, nodes[k].second, region.objIndex});
    }
}

void discretizeFreeRegionSide(RegionRecord& region, int sideIndex, int& nodeCounter,
                              std::vector<PointRecord>& generatedBoundaryPoints, const std::vector<PointRecord>& points,
                              const std::deque<GeometryEntityRecord>& entities, std::vector<MeshNode>& nodes,
                              std::vector<BoundarySegment>& segments, int previousCode, int sideCode,
                              MeshNode& interfacePointA, MeshNode& interfacePointB, bool firstSideIsInterface,
                              std::ostream& log)
{
    RegionSide& side = region.sides.at(static_cast<std::size_t>(sideIndex));
    if (side.segments.empty()) return;
    SideSegment& seg = side.segments.front();
    const SegmentEndCodes codes = locateSegmentEnds(seg, points);
    if (!validCodes(codes)) {
        logInvalidGeometry(log);
        return;
    }
    const bool prevCoded = previousCode == side_code::kTowardsRegion || previousCode == side_code::kNeighbourRegion;
    const bool prevSlitEnd = previousCode == side_code::kInterfaceSecond || previousCode == side_code::kSlitSecond;
    // After a side coded towards-region or neighbour-region, an interface-first or slit-first side
    // stores its start in interfacePointA for a later call.
    if (prevCoded && (sideCode == side_code::kInterfaceFirst || sideCode == side_code::kSlitFirst)) {
        interfacePointA.x = seg.x1;
        interfacePointA.y = seg.y1;
    }
    const bool substitute =
        (prevSlitEnd && (sideCode == side_code::kTowardsRegion || sideCode == side_code::kNeighbourRegion)) ||
        firstSideIsInterface;
    if (substitute) {
        // The own start is saved in B, and seg.x1/y1 stays at A after return, so the region's
        // segment is changed. Only the straight path reads these coordinates, so its nodes are
        // spread from A.
        interfacePointB.x = seg.x1;
        interfacePointB.y = seg.y1;
        seg.x1 = interfacePointA.x;
        seg.y1 = interfacePointA.y;
    }
    const int n = std::abs(seg.lim2 - seg.lim1) + 1;
    std::vector<Point2> placed;
    int placedCode = entity_code::kPoints;
    if (!placeSegmentNodes(seg, codes.first, n, points, entities, placed, placedCode)) {
        logInvalidGeometry(log);
        return;
    }
    // The first node is put back on the side's own start.
    if (substitute && !placed.empty()) placed.front() = Point2(interfacePointB.x, interfacePointB.y);

    const int firstName = static_cast<int>(nodes.size()) + 1;
    for (std::size_t k = 0; k < placed.size(); ++k) {
        nodes.push_back(MeshNode{firstName + static_cast<int>(k), placed[k].first, placed[k].second, 0.0});
        generatedBoundaryPoints.push_back(
            PointRecord{placedCode, seg.startEntity, 0, placed[k].first, placed[k].second, region.objIndex});
    }
    // Positive side codes become kNoNeighbour on the segments; zero and negative codes are kept.
    const int code = sideCode <= 0 ? sideCode : side_code::kNoNeighbour;
    const int firstSegment = static_cast<int>(segments.size()) + 1;
    for (int k = 0; k + 1 < n; ++k) {
        // Segment ends count from nodeCounter, so they name the nodes just added only when
        // nodeCounter equals nodes.size() on entry. n nodes give n − 1 segments.
        const int start = nodeCounter + 1 + k;
        segments.push_back(BoundarySegment{firstSegment + k, start, start + 1, code});
    }
    nodeCounter += n;
}

bool discretizeStructureElement(StructureElementRecord& element, const std::vector<PointRecord>& points,
                                const std::deque<GeometryEntityRecord>& entities, std::ostream& log)
{
    if (element.segments.empty()) return true;
    SideSegment& seg = element.segments.front();
    const SegmentEndCodes codes = locateSegmentEnds(seg, points);
    const int n = std::abs(seg.lim2 - seg.lim1) + 1;
    std::vector<Point2> placed;
    int placedCode = entity_code::kPoints;
    // Because of short-circuiting, nodes are placed only when the end codes are valid.
    if (!validCodes(codes) || !placeSegmentNodes(seg, codes.first, n, points, entities, placed, placedCode)) {
        logInvalidGeometry(log);
        return false;
    }
    for (std::size_t k = 0; k < placed.size(); ++k)
        element.nodes.push_back(FemNode{static_cast<int>(k) + 1, placed[k].first, placed[k].second});
    // A segment whose ends lie on two different entities records entity 0.
    const int entity = seg.startEntity == seg.endEntity ? seg.startEntity : 0;
    for (int k = 1; k < static_cast<int>(placed.size()); ++k) {
        LineElement line;
        // Each line element joins nodes k and k+1, with the placement code in the last slot.
        line.w = {k, k, 0, k + 1, element.value4, element.kind, 0, entity, placedCode};
        element.lines.push_back(line);
    }
    return true;
}

}  // namespace tessaro
