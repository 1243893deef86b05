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
