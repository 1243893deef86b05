#include "Tessaro_DLL/model/MeshConformity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tessaro {

namespace {

struct XY {
    double x = 0.0, y = 0.0;
};

double cross(const XY& o, const XY& a, const XY& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double length(const XY& a, const XY& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Items by the cells of a square grid that their boxes cover.
class CellLists {
public:
    explicit CellLists(double cell) : cell_(cell) {}
    // Adds `item` to every cell of the box; a box of very many cells (a
    // side far longer than most) is added along its line instead.
    void addBox(int item, double x0, double y0, double x1, double y1)
    {
        const long long i0 = index(x0), i1 = index(x1), j0 = index(y0), j1 = index(y1);
        if ((i1 - i0 + 1) * (j1 - j0 + 1) <= 64) {
            for (long long i = i0; i <= i1; ++i)
                for (long long j = j0; j <= j1; ++j) cells_[key(i, j)].push_back(item);
            return;
        }
        const double span = std::hypot(x1 - x0, y1 - y0);
        const int steps = static_cast<int>(std::min(1e7, std::ceil(2.0 * span / cell_))) + 1;
        long long lastKey = 0;
        bool any = false;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const long long ci = index(x0 + t * (x1 - x0)), cj = index(y0 + t * (y1 - y0));
            for (long long i = ci - 1; i <= ci + 1; ++i)
                for (long long j = cj - 1; j <= cj + 1; ++j) {
                    const long long k = key(i, j);
                    if (any && k == lastKey) continue;
                    std::vector<int>& list = cells_[k];
                    if (list.empty() || list.back() != item) list.push_back(item);
                }
            lastKey = key(ci, cj);
            any = true;
        }
    }
    const std::vector<int>* at(double x, double y) const
    {
        const auto it = cells_.find(key(index(x), index(y)));
        return it == cells_.end() ? nullptr : &it->second;
    }
    template <class Visit>
    void eachListNear(double x, double y, Visit visit) const
    {
        for (long long i = index(x) - 1; i <= index(x) + 1; ++i)
            for (long long j = index(y) - 1; j <= index(y) + 1; ++j) {
                const auto it = cells_.find(key(i, j));
                if (it != cells_.end()) visit(it->second);
            }
    }
    template <class Visit>
    void eachList(Visit visit) const
    {
        for (const auto& [k, list] : cells_) visit(list);
    }

private:
    long long index(double v) const { return static_cast<long long>(std::floor(std::clamp(v / cell_, -1e15, 1e15))); }
    static long long key(long long i, long long j) { return i * 2000000011LL + j; }
    double cell_;
    std::unordered_map<long long, std::vector<int>> cells_;
};

class ConformityCheck {
public:
    explicit ConformityCheck(const ConformityInput& in) : in_(in) {}

    std::string run()
    {
        if (in_.elements.empty() || in_.nodes.empty()) return {};
        if (!measure()) return {};
        std::string problem = hangingOrCrossing();
        if (problem.empty()) problem = overlapping();
        return problem;
    }

private:
    struct Side {
        int element, k, a, b;  // element index from 0, side index, end nodes (1-based)
    };

    int corners(const MeshElement& el) const { return el.w[4] == 0 ? 3 : 4; }
    XY at(int node) const { return XY{in_.nodes[node - 1].x, in_.nodes[node - 1].y}; }
    bool validNode(int node) const { return node >= 1 && node <= static_cast<int>(in_.nodes.size()); }

    int regionOf(int element) const
    {
        const auto& first = in_.firstElementOfRegion;
        return static_cast<int>(std::upper_bound(first.begin(), first.end(), element + 1) - first.begin());
    }

    // Sides, extent, tolerance and the grids.
    bool measure()
    {
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300, total = 0.0;
        for (std::size_t e = 0; e < in_.elements.size(); ++e) {
            const MeshElement& el = in_.elements[e];
            const int c = corners(el);
            for (int k = 0; k < c; ++k) {
                const int a = el.w[1 + k], b = el.w[1 + (k + 1) % c];
                if (!validNode(a) || !validNode(b)) return false;
                sides_.push_back(Side{static_cast<int>(e), k, a, b});
                const XY p = at(a);
                xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
                total += length(p, at(b));
            }
        }
        const double extent = std::max(xmax - xmin, ymax - ymin);
        if (!(extent > 0.0) || !std::isfinite(extent)) return false;
        tolerance_ = 1e-9 * extent;
        const double cell = std::max(total / static_cast<double>(sides_.size()), 1e-6 * extent);
        sideCells_ = std::make_unique<CellLists>(cell);
        elementCells_ = std::make_unique<CellLists>(cell);
        for (std::size_t s = 0; s < sides_.size(); ++s) {
            const XY p = at(sides_[s].a), q = at(sides_[s].b);
            sideCells_->addBox(static_cast<int>(s), std::min(p.x, q.x) - tolerance_, std::min(p.y, q.y) - tolerance_,
                               std::max(p.x, q.x) + tolerance_, std::max(p.y, q.y) + tolerance_);
        }
        for (std::size_t e = 0; e < in_.elements.size(); ++e) {
            const MeshElement& el = in_.elements[e];
            double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
            for (int k = 0; k < corners(el); ++k) {
                const XY p = at(el.w[1 + k]);
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            elementCells_->addBox(static_cast<int>(e), x0, y0, x1, y1);
        }
        cornerNode_.assign(in_.nodes.size() + 1, 0);
        for (const Side& s : sides_) cornerNode_[s.a] = 1;
        return true;
    }

    // Sides coded -3 are kept apart on purpose; the faces of a beam keep
    // their own nodes and are matched before meshing.
    bool keptApart(const Side& s) const
    {
        if (in_.neighbours.size() <= static_cast<std::size_t>(s.element)) return false;
        const int entry = in_.neighbours[s.element].n[1 + s.k];
        return entry == side_code::kUnjoined || entry == side_code::kInterfaceFirst ||
               entry == side_code::kInterfaceSecond || entry > static_cast<int>(in_.elements.size());
    }

    bool ownNode(const Side& s, int node) const
    {
        const MeshElement& el = in_.elements[s.element];
        for (int k = 1; k <= 8; ++k)
            if (el.w[k] == node) return true;
        return false;
    }

    std::string place(const XY& p) const
    {
        char text[80];
        std::snprintf(text, sizeof text, "(%.6g, %.6g)", p.x, p.y);
        return text;
    }

    std::string betweenRegions(int elementA, int elementB, const std::string& what, const XY& p) const
    {
        const int ra = regionOf(elementA), rb = regionOf(elementB);
        if (ra != rb)
            return "regions " + std::to_string(std::min(ra, rb)) + " and " + std::to_string(std::max(ra, rb)) + " " +
                   what + " at " + place(p);
        return "region " + std::to_string(ra) + ": its mesh " + what + " at " + place(p);
    }

    // A corner inside a side of another element, or two sides that cross.
    std::string hangingOrCrossing() const
    {
        for (std::size_t n = 1; n < cornerNode_.size(); ++n) {
            if (!cornerNode_[n]) continue;
            const XY p = at(static_cast<int>(n));
            const std::vector<int>* list = sideCells_->at(p.x, p.y);
            if (list == nullptr) continue;
            for (int si : *list) {
                const Side& s = sides_[si];
                if (keptApart(s) || ownNode(s, static_cast<int>(n))) continue;
                const XY a = at(s.a), b = at(s.b);
                const double L = length(a, b);
                if (length(p, a) <= tolerance_ || length(p, b) <= tolerance_ || !(L > 0.0)) continue;
                const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (L * L);
                if (t <= 0.0 || t >= 1.0) continue;
                if (std::fabs(cross(a, b, p)) / L > std::min(tolerance_, 1e-6 * L)) continue;
                const int other = owner(static_cast<int>(n), p);
                return betweenRegions(s.element, other < 0 ? s.element : other,
                                      "do not join: a node lies on an element side of the other and is none of its "
                                      "nodes, a crack in the mesh,",
                                      p);
            }
        }
        std::string problem;
        sideCells_->eachList([&](const std::vector<int>& list) {
            for (std::size_t i = 0; i < list.size() && problem.empty(); ++i)
                for (std::size_t j = i + 1; j < list.size() && problem.empty(); ++j)
                    problem = crossing(list[i], list[j]);
        });
        return problem;
    }

    // The element with corner `node`, or -1.
    int owner(int node, const XY&) const
    {
        for (const Side& s : sides_)
            if (s.a == node) return s.element;
        return -1;
    }

    std::string crossing(int i, int j) const
    {
        const Side& s = sides_[i];
        const Side& r = sides_[j];
        if (s.element == r.element) return {};
        if (s.a == r.a && s.b == r.b)
            return betweenRegions(s.element, r.element, "overlap: two elements hold the same side", at(s.a));
        if (s.a == r.a || s.a == r.b || s.b == r.a || s.b == r.b) return {};
        const XY a = at(s.a), b = at(s.b), c = at(r.a), d = at(r.b);
        const double L = length(a, b), M = length(c, d);
        if (!(L > 0.0) || !(M > 0.0)) return {};
        const double margin = tolerance_;
        const double ca = cross(c, d, a) / M, cb = cross(c, d, b) / M;
        const double cc = cross(a, b, c) / L, cd = cross(a, b, d) / L;
        const bool apartAB = (ca > margin && cb < -margin) || (ca < -margin && cb > margin);
        const bool apartCD = (cc > margin && cd < -margin) || (cc < -margin && cd > margin);
        if (!apartAB || !apartCD) return {};
        const double t = ca / (ca - cb);
        return betweenRegions(s.element, r.element, "overlap: element sides cross",
                              XY{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }

    // Whether p lies inside element e by more than the tolerance.
    bool inside(int e, const XY& p) const
    {
        const MeshElement& el = in_.elements[e];
        const int c = corners(el);
        double area = 0.0;
        for (int k = 0; k < c; ++k) area += cross(XY{}, at(el.w[1 + k]), at(el.w[1 + (k + 1) % c]));
        const double sign = area >= 0.0 ? 1.0 : -1.0;
        for (int k = 0; k < c; ++k) {
            const XY a = at(el.w[1 + k]), b = at(el.w[1 + (k + 1) % c]);
            const double L = length(a, b);
            if (!(L > 0.0) || sign * cross(a, b, p) / L <= tolerance_) return false;
        }
        return true;
    }

    std::string overlapping() const
    {
        for (std::size_t e = 0; e < in_.elements.size(); ++e) {
            const MeshElement& el = in_.elements[e];
            const int c = corners(el);
            XY centre;
            for (int k = 0; k < c; ++k) {
                centre.x += at(el.w[1 + k]).x / c;
                centre.y += at(el.w[1 + k]).y / c;
            }
            std::vector<XY> probes{centre};
            for (int k = 0; k < c; ++k) probes.push_back(at(el.w[1 + k]));
            for (const XY& p : probes) {
                const std::vector<int>* list = elementCells_->at(p.x, p.y);
                if (list == nullptr) continue;
                for (int other : *list)
                    if (other != static_cast<int>(e) && inside(other, p))
                        return betweenRegions(static_cast<int>(e), other, "overlap", p);
            }
        }
        return {};
    }

    const ConformityInput& in_;
    std::vector<Side> sides_;
    std::vector<char> cornerNode_;
    double tolerance_ = 0.0;
    std::unique_ptr<CellLists> sideCells_, elementCells_;
};

}  // namespace

std::string meshConformityProblem(const ConformityInput& input) { return ConformityCheck(input).run(); }

}  // namespace tessaro

namespace tessaro {

namespace {

// The mesh nodes sorted by x, to find the nodes at a place.
class NodesByPlace {
public:
    explicit NodesByPlace(const std::vector<FemNode>& nodes) : nodes_(nodes)
    {
        double extent = 0.0, largest = 0.0, xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        for (const FemNode& n : nodes) {
            xmin = std::min(xmin, n.x), xmax = std::max(xmax, n.x);
            ymin = std::min(ymin, n.y), ymax = std::max(ymax, n.y);
            largest = std::max({largest, std::fabs(n.x), std::fabs(n.y)});
        }
        if (!nodes.empty()) extent = std::max(xmax - xmin, ymax - ymin);
        tolerance_ = 1e-7 * extent + 1e-12 * largest;
        order_.resize(nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k) order_[k] = static_cast<int>(k);
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return nodes_[a].x < nodes_[b].x; });
    }
    double tolerance() const { return tolerance_; }
    bool nodeAt(double x, double y) const
    {
        auto it = std::lower_bound(order_.begin(), order_.end(), x - tolerance_,
                                   [&](int k, double v) { return nodes_[k].x < v; });
        for (; it != order_.end() && nodes_[*it].x <= x + tolerance_; ++it)
            if (std::fabs(nodes_[*it].y - y) <= tolerance_) return true;
        return false;
    }
    // Parameters (0 to 1) of the distinct nodes on the straight segment a-b.
    std::vector<double> onSegment(const XY& a, const XY& b) const
    {
        std::vector<double> t;
        const double len = length(a, b);
        if (!(len > tolerance_)) return t;
        for (const FemNode& n : nodes_) {
            const XY p{n.x, n.y};
            const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
            if (along < -1e-9 || along > 1.0 + 1e-9 || std::fabs(cross(a, b, p)) / len > tolerance_) continue;
            t.push_back(along);
        }
        std::sort(t.begin(), t.end());
        t.erase(std::unique(t.begin(), t.end(), [&](double u, double v) { return (v - u) * len <= tolerance_; }),
                t.end());
        return t;
    }

private:
    const std::vector<FemNode>& nodes_;
    std::vector<int> order_;
    double tolerance_ = 0.0;
};

std::string placeText(double x, double y)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%.6g, %.6g)", x, y);
    return text;
}

// The division count at which a straight element from a to b meets the
// evenly spaced mesh nodes along it, or 0.
int meetingDivisions(const NodesByPlace& mesh, const XY& a, const XY& b)
{
    const std::vector<double> t = mesh.onSegment(a, b);
    const int n = static_cast<int>(t.size()) - 1;
    if (n < 1 || t.front() > 1e-9 || t.back() < 1.0 - 1e-9) return 0;
    for (int k = 0; k <= n; ++k)
        if (std::fabs(t[k] - static_cast<double>(k) / n) * length(a, b) > mesh.tolerance()) return 0;
    return n;
}

}  // namespace

std::string structureAttachmentProblem(const std::vector<FemNode>& nodes,
                                       const std::deque<StructureElementRecord>& structureElements)
{
    if (structureElements.empty()) return {};
    const NodesByPlace mesh(nodes);
    int number = 0;
    for (const StructureElementRecord& se : structureElements) {
        ++number;
        if (se.nodes.empty()) continue;
        std::vector<char> at(se.nodes.size());
        for (std::size_t k = 0; k < se.nodes.size(); ++k) at[k] = mesh.nodeAt(se.nodes[k].x, se.nodes[k].y);
        const std::size_t attached = static_cast<std::size_t>(std::count(at.begin(), at.end(), 1));
        const bool onSides = se.kind == structure_kind::kAlongSides || !se.regionValues.empty();
        if (attached == se.nodes.size() || (attached == 0 && !onSides)) continue;
        // Where it leaves the mesh nodes: the first loose node after an
        // attached one, else the first loose node.
        std::size_t firstLoose = static_cast<std::size_t>(std::find(at.begin(), at.end(), 0) - at.begin());
        for (std::size_t k = 1; k < at.size(); ++k)
            if (at[k - 1] && !at[k]) {
                firstLoose = k;
                break;
            }
        const FemNode& loose = se.nodes[firstLoose];
        std::string text = "structure element " + std::to_string(number) + " (" + std::to_string(se.id) +
                           ") leaves the region sides at " + placeText(loose.x, loose.y) +
                           ": its nodes meet nodes of the regions' mesh at " + std::to_string(attached) + " of " +
                           std::to_string(se.nodes.size()) + " places";
        const XY a{se.nodes.front().x, se.nodes.front().y}, b{se.nodes.back().x, se.nodes.back().y};
        const bool straight = se.lines.empty() || se.lines.front().w[8] != entity_code::kArc;
        const int divisions = straight && attached > 0 ? meetingDivisions(mesh, a, b) : 0;
        if (divisions > 0)
            text += "; divide it into " + std::to_string(divisions) + " segments, as the region sides along it are";
        else if (se.kind == structure_kind::kAlongSides)
            text += "; lay it along region sides divided as it is";
        else
            text +=
                "; lay it along region sides divided as it is, or keep it clear of the regions' nodes as a line "
                "of its own";
        return text;
    }
    return {};
}

}  // namespace tessaro

namespace tessaro {

namespace {

constexpr double kSliverJacobian = 0.05;
constexpr double kSharpJacobian = 0.2;
constexpr double kGradedRatio = 20.0;
constexpr double kGapRatio = 10.0;  // segments this many gaps long leave a sliver

// Scaled Jacobian of the corner at p between the directions to q and r.
double scaledJacobian(const XY& p, const XY& q, const XY& r, bool triangle)
{
    const double lu = length(p, q), lv = length(p, r);
    if (!(lu > 0.0) || !(lv > 0.0)) return 0.0;
    const double sine = cross(p, q, r) / (lu * lv);
    return triangle ? sine / std::sin(std::acos(-1.0) / 3.0) : sine;
}

double distanceToLine(const XY& a, const XY& b, const XY& p) { return std::fabs(cross(a, b, p)) / length(a, b); }

// Whether p lies on the straight segment a-b, within `tolerance`.
bool onChord(const XY& a, const XY& b, const XY& p, double tolerance)
{
    const double len = length(a, b);
    if (!(len > 0.0)) return false;
    const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len;
    return along > -tolerance && along < len + tolerance && distanceToLine(a, b, p) <= tolerance;
}

// The region corners that force thin elements near them: a scaled Jacobian
// below the sharp limit, or divisions far apart in length on either side.
std::vector<XY> sharpCorners(const std::deque<RegionRecord>& regions, bool triangle)
{
    std::vector<XY> sharp;
    for (const RegionRecord& region : regions) {
        std::vector<std::pair<XY, XY>> chain;
        std::vector<double> pieces;  // the length of each segment's divisions
        for (const RegionSide& side : region.sides)
            for (const SideSegment& seg : side.segments) {
                chain.push_back({XY{seg.x1, seg.y1}, XY{seg.x2, seg.y2}});
                pieces.push_back(length(chain.back().first, chain.back().second) / std::max(seg.lim2 - seg.lim1, 1));
            }
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const std::size_t b = (k + chain.size() - 1) % chain.size();
            const XY& p = chain[k].first;
            const double j = scaledJacobian(p, chain[k].second, chain[b].first, triangle);
            const double dot = (chain[k].second.x - p.x) * (chain[b].first.x - p.x) +
                               (chain[k].second.y - p.y) * (chain[b].first.y - p.y);
            const bool graded = std::max(pieces[k], pieces[b]) > kGradedRatio * std::min(pieces[k], pieces[b]);
            if ((std::fabs(j) < kSharpJacobian && dot > 0.0) || graded) sharp.push_back(p);
        }
    }
    return sharp;
}

struct SideOfRegion {
    int number = 0, segments = 0;
    double length = 0.0;
};

// The region side whose straight segment holds both a and b, if any; a
// side shared with another region (a positive code) is left out, as a
// count given to it alone would part the two.
SideOfRegion sideHolding(const RegionRecord& region, const XY& a, const XY& b, double tolerance)
{
    for (const RegionSide& side : region.sides) {
        if (side.neighbourCode > 0) continue;
        SideOfRegion found{side.sideNumber, 0, 0.0};
        bool holds = false;
        for (const SideSegment& seg : side.segments) {
            const XY p{seg.x1, seg.y1}, q{seg.x2, seg.y2};
            found.segments += seg.lim2 - seg.lim1;
            found.length += length(p, q);
            holds = holds || (onChord(p, q, a, tolerance) && onChord(p, q, b, tolerance));
        }
        if (holds) return found;
    }
    return {};
}

// A count that leaves segments of at most `longest` on the side, more than
// it has, even for quadrilaterals.
int finerCount(const SideOfRegion& side, double longest, bool quadrilateral)
{
    int n = std::max(side.segments + 1, static_cast<int>(std::ceil(side.length / longest)));
    if (quadrilateral && n % 2 != 0) ++n;
    return n;
}

// What leaves a thin corner (`worst` of the element's corners `points`)
// in `region`, and the side counts that mend it: the element side on a side
// of the region that stands farthest above the distance of the nearest
// other corner from it, else the region side holding the thin corner
// against the element side across from it.
std::string sliverRemedy(const RegionRecord& region, const std::vector<XY>& points, int worst, bool quadrilateral)
{
    const int c = static_cast<int>(points.size());
    double longest = 0.0;
    for (int k = 0; k < c; ++k) longest = std::max(longest, length(points[k], points[(k + 1) % c]));
    const double tolerance = 1e-6 * longest;
    SideOfRegion side;
    XY pa, pb, across;
    double gap = 0.0, ratio = 0.0;
    for (int k = 0; k < c; ++k) {
        const XY a = points[k], b = points[(k + 1) % c];
        const SideOfRegion holding = sideHolding(region, a, b, tolerance);
        if (holding.number == 0) continue;
        for (int m = 2; m < c; ++m) {
            const XY o = points[(k + m) % c];
            const double d = distanceToLine(a, b, o);
            if (d > 0.0 && length(a, b) / d > ratio)
                ratio = length(a, b) / d, gap = d, side = holding, pa = a, pb = b, across = o;
        }
    }
    if (ratio < kGapRatio) {
        const XY corner = points[worst], a = points[(worst + 1) % c], b = points[(worst + c - 1) % c];
        const double d = distanceToLine(a, b, corner);
        const SideOfRegion holding = sideHolding(region, corner, corner, tolerance);
        const double piece = holding.length / std::max(holding.segments, 1);
        if (holding.number != 0 && d > 0.0 && piece / d > ratio)
            ratio = piece / d, gap = d, side = holding, pa = a, pb = b, across = corner;
    }
    if (side.number == 0 || ratio < kGapRatio)
        return ": the nodes the region's sides fix there leave no better element";
    char detail[200];
    std::snprintf(detail, sizeof detail, ": a node lies %.3g m from side %d, whose segments are %.3g m long", gap,
                  side.number, side.length / std::max(side.segments, 1));
    const double target = 8.0 * gap;
    std::string text = std::string(detail) + "; give side " + std::to_string(side.number) + " " +
                       std::to_string(finerCount(side, target, quadrilateral)) + " segments";
    // The side the node across lies on, when it runs beside the first.
    for (const RegionSide& other : region.sides) {
        if (other.sideNumber == side.number || other.segments.empty() || other.neighbourCode > 0) continue;
        const SideSegment& seg = other.segments.front();
        const XY p{seg.x1, seg.y1}, s{seg.x2, seg.y2};
        if (!onChord(p, s, across, tolerance)) continue;
        if (distanceToLine(pa, pb, p) > 2.0 * length(pa, pb) && distanceToLine(pa, pb, s) > 2.0 * length(pa, pb))
            continue;
        SideOfRegion beside{other.sideNumber, 0, 0.0};
        for (const SideSegment& g : other.segments) {
            beside.segments += g.lim2 - g.lim1;
            beside.length += length(XY{g.x1, g.y1}, XY{g.x2, g.y2});
        }
        if (beside.length / std::max(beside.segments, 1) <= target) continue;
        text += " and side " + std::to_string(beside.number) + " " +
                std::to_string(finerCount(beside, target, quadrilateral)) + " segments";
        break;
    }
    return text;
}

}  // namespace

std::string sliverProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                          const std::vector<int>& firstElementOfRegion, const std::deque<RegionRecord>& regions,
                          bool quadrilateral)
{
    std::vector<XY> sharp[2];
    bool sharpFound[2] = {false, false};
    auto at = [&](int node) { return XY{nodes[node - 1].x, nodes[node - 1].y}; };
    const int count = static_cast<int>(nodes.size());
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const MeshElement& el = elements[e];
        // With mid-side nodes a triangle's fourth word holds one of them.
        const bool triangle = !quadrilateral || el.w[4] == 0;
        const int c = triangle ? 3 : 4;
        bool valid = true;
        for (int k = 0; k < c; ++k) valid = valid && el.w[1 + k] >= 1 && el.w[1 + k] <= count;
        if (!valid) continue;
        // Elements may run either way round; the corners are rated as if
        // they ran anticlockwise.
        double twiceArea = 0.0;
        for (int k = 0; k < c; ++k) {
            const XY p = at(el.w[1 + k]), q = at(el.w[1 + (k + 1) % c]);
            twiceArea += p.x * q.y - q.x * p.y;
        }
        const double turn = twiceArea < 0.0 ? -1.0 : 1.0;
        int worst = 0;
        double least = 1.0, longest = 0.0;
        for (int k = 0; k < c; ++k) {
            const XY p = at(el.w[1 + k]);
            const double j =
                turn * scaledJacobian(p, at(el.w[1 + (k + 1) % c]), at(el.w[1 + (k + c - 1) % c]), triangle);
            if (j < least) least = j, worst = k;
            longest = std::max(longest, length(p, at(el.w[1 + (k + 1) % c])));
        }
        if (!(least < kSliverJacobian)) continue;
        if (!sharpFound[triangle]) sharp[triangle] = sharpCorners(regions, triangle), sharpFound[triangle] = true;
        const XY corner = at(el.w[1 + worst]);
        bool nearSharp = false;
        for (const XY& s : sharp[triangle]) nearSharp = nearSharp || length(s, corner) <= 3.0 * longest;
        if (nearSharp) continue;

        const int region = static_cast<int>(
            std::upper_bound(firstElementOfRegion.begin(), firstElementOfRegion.end(), static_cast<int>(e) + 1) -
            firstElementOfRegion.begin());
        const XY q = at(el.w[1 + (worst + 1) % c]), r = at(el.w[1 + (worst + c - 1) % c]);
        const double angle = std::atan2(turn * cross(corner, q, r),
                                        (q.x - corner.x) * (r.x - corner.x) + (q.y - corner.y) * (r.y - corner.y)) *
                             180.0 / std::acos(-1.0);
        char head[160];
        std::snprintf(head, sizeof head, "region %d: element %zu has a corner of %.2f degrees at (%.6g, %.6g)", region,
                      e + 1, angle, corner.x, corner.y);
        std::string text = head;
        const RegionRecord* record = region >= 1 && region <= static_cast<int>(regions.size())
                                         ? &regions[static_cast<std::size_t>(region - 1)]
                                         : nullptr;
        std::vector<XY> points;
        for (int k = 0; k < c; ++k) points.push_back(at(el.w[1 + k]));
        return text + (record ? sliverRemedy(*record, points, worst, quadrilateral)
                              : ": the nodes the region's sides fix there leave no better element");
    }
    return {};
}

}  // namespace tessaro
