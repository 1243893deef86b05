/*
 * Finds the first mesh element whose longest side exceeds kLargestSideRatio times its shortest by
 * more than its region's boundary forces, and describes it in text. sideRatioProblem builds a
 * SideRatioCheck over the caller's nodes and elements, which it holds by reference, and runs it at
 * once. run walks the elements in order and stops at the first one refused. The boundary segments
 * of each region are gathered only when an element of that region first exceeds the ratio, and are
 * then cached in boundaries_ for later elements of the same region.
 */
#include "Tessaro_DLL/model/SideRatio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

namespace tessaro {

namespace {

struct XY {
    double x = 0.0, y = 0.0;
};

double length(const XY& a, const XY& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double distanceToSegment(const XY& p, const XY& a, const XY& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (!(l2 > 0.0)) return length(p, a);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return length(p, XY{a.x + t * dx, a.y + t * dy});
}

struct Element {
    XY corner[4];
    int node[4] = {};
    int count = 0;
};

// The elements of one region, from `first` (0-based) to before `last`.
struct RegionRange {
    std::size_t first = 0, last = 0;
};

// A segment of a region's boundary: its end nodes and their places.
struct Segment {
    int a = 0, b = 0;
    XY p, q;
};

class SideRatioCheck {
public:
    SideRatioCheck(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                   const std::vector<int>& firstElementOfRegion, bool quadrilateral)
        : nodes_(nodes), elements_(elements), first_(firstElementOfRegion), quadrilateral_(quadrilateral)
    {}

    std::string run()
    {
        for (std::size_t e = 0; e < elements_.size(); ++e) {
            Element el;
            // Elements naming a node outside 1..nodes_.size() are skipped, not reported.
            if (!elementAt(e, el)) continue;
            int shortest = 0, longest = 0;
            const double ratio = sideRatio(el, shortest, longest);
            if (!(ratio > kLargestSideRatio)) continue;
            const int region = regionOf(e);
            const double forced = forcedRatio(region, el, sideLength(el, longest));
            // Example: a forced ratio of 8 lets an element reach a ratio of 24 before it is
            // refused.
            if (ratio <= kForcedRatioSlack * forced) continue;
            return problemText(region, e, el, shortest, longest, ratio, forced);
        }
        return {};
    }

private:
    bool elementAt(std::size_t e, Element& el) const
    {
        const MeshElement& m = elements_[e];
        // With mid-side nodes a triangle's fourth word holds one of them.
        el.count = !quadrilateral_ || m.w[4] == 0 ? 3 : 4;
        for (int k = 0; k < el.count; ++k) {
            const int n = m.w[1 + k];
            // Node numbers are 1-based, so node n is stored at nodes_[n - 1].
            if (n < 1 || n > static_cast<int>(nodes_.size())) return false;
            el.node[k] = n;
            el.corner[k] = XY{nodes_[n - 1].x, nodes_[n - 1].y};
        }
        return true;
    }

    static double sideLength(const Element& el, int k) { return length(el.corner[k], el.corner[(k + 1) % el.count]); }

    static double sideRatio(const Element& el, int& shortest, int& longest)
    {
        // shortest and longest must come in as 0, because the loop compares the other sides
        // against side 0.
        for (int k = 1; k < el.count; ++k) {
            if (sideLength(el, k) < sideLength(el, shortest)) shortest = k;
            if (sideLength(el, k) > sideLength(el, longest)) longest = k;
        }
        const double s = sideLength(el, shortest);
        // A side of zero length gives an effectively infinite ratio, so that element always goes
        // on to the forced-ratio test.
        return s > 0.0 ? sideLength(el, longest) / s : 1e300;
    }

    int regionOf(std::size_t e) const
    {
        // first_ holds each region's first element number, counted from 1, in ascending order. The
        // count of entries not above e + 1 is the region number. Example: with {1, 5, 9}, element
        // index 4 (number 5) gives 2. An element numbered before first_[0] gives 0.
        return static_cast<int>(std::upper_bound(first_.begin(), first_.end(), static_cast<int>(e) + 1) -
                                first_.begin());
    }

    RegionRange rangeOf(int region) const
    {
        // A region outside 1..first_.size() covers all elements. The last region runs to the end
        // of elements_.
        RegionRange r{0, elements_.size()};
        if (region >= 1 && region <= static_cast<int>(first_.size())) {
            r.first = static_cast<std::size_t>(std::max(first_[region - 1] - 1, 0));
            if (region < static_cast<int>(first_.size()))
                r.last = std::min(elements_.size(), static_cast<std::size_t>(std::max(first_[region] - 1, 0)));
        }
        return r;
    }

    // The sides of the region's elements that no other of its elements
    // shares, made once per region.
    const std::vector<Segment>& boundaryOf(int region)
    {
        // std::map keeps its entries in place, so the returned reference, and the pointers
        // forcedRatio takes into it, stay valid as other regions are added.
        auto found = boundaries_.find(region);
        if (found != boundaries_.end()) return found->second;
        std::map<std::pair<int, int>, int> uses;
        const RegionRange range = rangeOf(region);
        std::vector<Element> own;
        for (std::size_t e = range.first; e < range.last; ++e) {
            Element el;
            if (!elementAt(e, el)) continue;
            own.push_back(el);
            for (int k = 0; k < el.count; ++k) {
                const int a = el.node[k], b = el.node[(k + 1) % el.count];
                // Edges are keyed by their sorted node pair, so the two elements on either side of
                // an edge count the same edge whatever their winding. An edge used once lies on
                // the region's boundary.
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        }
        std::vector<Segment>& segments = boundaries_[region];
        for (const Element& el : own)
            for (int k = 0; k < el.count; ++k) {
                const int a = el.node[k], b = el.node[(k + 1) % el.count];
                if (uses[{std::min(a, b), std::max(a, b)}] == 1)
                    segments.push_back(Segment{a, b, el.corner[k], el.corner[(k + 1) % el.count]});
            }
        return segments;
    }

    double forcedRatio(int region, const Element& el, double longest)
    {
        XY centre;
        for (int k = 0; k < el.count; ++k) centre.x += el.corner[k].x / el.count, centre.y += el.corner[k].y / el.count;
        std::vector<const Segment*> near;
        for (const Segment& s : boundaryOf(region))
            if (distanceToSegment(centre, s.p, s.q) <= std::max(2.0 * longest, length(s.p, s.q))) near.push_back(&s);
        if (near.empty()) return 1.0;
        double shortestSegment = 1e300, longestSegment = 0.0, width = 1e300;
        // Faces laid onto each other (a closed slit) are no width.
        const double apart = 1e-9 * longest;
        for (const Segment* s : near) {
            shortestSegment = std::min(shortestSegment, length(s->p, s->q));
            longestSegment = std::max(longestSegment, length(s->p, s->q));
            for (const Segment* t : near) {
                for (const auto& [node, at] : {std::pair{s->a, s->p}, std::pair{s->b, s->q}}) {
                    // A segment never measures against itself or its neighbours at a shared node,
                    // since those distances are zero or only show the corner.
                    if (t->a == node || t->b == node) continue;
                    const double d = distanceToSegment(at, t->p, t->q);
                    if (d > apart) width = std::min(width, d);
                }
            }
        }
        const double graded = shortestSegment > 0.0 ? longestSegment / shortestSegment : 1.0;
        const double narrow = width < 1e300 ? longestSegment / width : 1.0;
        // Example: near segments of 1 and 4 give graded 4. A width of 0.5 against the longest
        // segment of 4 gives narrow 8, so the result is 8.
        return std::max({1.0, graded, narrow});
    }

    static std::string problemText(int region, std::size_t e, const Element& el, int shortest, int longest,
                                   double ratio, double forced)
    {
        const XY a = el.corner[shortest], b = el.corner[(shortest + 1) % el.count];
        char text[400];
        // The element is numbered from 1 and placed at the midpoint of its shortest side. The
        // stated limit is the larger of kLargestSideRatio and the slack times the forced ratio.
        // snprintf cuts the text short if it exceeds the buffer.
        std::snprintf(text, sizeof text,
                      "region %d: element %zu has a side of %.3g m at (%.6g, %.6g), %.1f times shorter than its "
                      "longest side of %.3g m, where the region's own segments force no more than %.1f; the "
                      "elements there are the mesher's own: no count of segments is known to mend them",
                      region, e + 1, sideLength(el, shortest), 0.5 * (a.x + b.x), 0.5 * (a.y + b.y), ratio,
                      sideLength(el, longest), std::max(kLargestSideRatio, kForcedRatioSlack * forced));
        return text;
    }

    // These references must outlive the check. sideRatioProblem meets this by using the object
    // only within its own call.
    const std::vector<FemNode>& nodes_;
    const std::vector<MeshElement>& elements_;
    const std::vector<int>& first_;
    const bool quadrilateral_;
    std::map<int, std::vector<Segment>> boundaries_;
};

}  // namespace

std::string sideRatioProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                             const std::vector<int>& firstElementOfRegion, bool quadrilateral)
{
    return SideRatioCheck(nodes, elements, firstElementOfRegion, quadrilateral).run();
}

}  // namespace tessaro
