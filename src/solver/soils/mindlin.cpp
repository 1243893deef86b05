#include "solver/soils/mindlin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include <immintrin.h>
#include <unistd.h>

#include "solver/run/address_room.h"
#include "solver/run/load_vectors.h"
#include "solver/run/run_files.h"
#include "solver/run/shares.h"
#include "solver/run/state.h"

namespace parvane {

namespace {

// Single-precision 1e-14 widened to double.
constexpr double kOnLine = static_cast<double>(1.0e-14f);

struct Constants {
    double c, a, b;
};

Constants constants_of(double nu) {
    return {(1.0 + nu) / ((1.0 - nu) * 8.0 * std::numbers::pi), 3.0 - 4.0 * nu, (8.0 * nu - 12.0) * nu + 5.0};
}

double influence(double a, double b, double p, double e, const Constants& k) {
    const double l = std::max(a, b), w = std::min(a, b);
    const double m = l / w;
    const double r = std::sqrt(m * m + 1.0);
    const double phi = m * std::log((r + 1.0) / m) + std::log(r + m);
    return p * w * k.c * (k.a * phi + k.b * phi) / e;
}

// Iterates of the soil iteration that the acceleration combines.
constexpr std::size_t kAndersonDepth = 5;
// Values per kept iterate at least: a history long against the values fits
// their residuals instead of predicting them (a slab of a few corners
// stalls).
constexpr std::size_t kValuesPerIterate = 3;

// The share of the mean below which a value mixed in logarithms weighs in
// the fit of the mixture in proportion to itself (see anderson_step).
constexpr double kFaintShare = 0.5;

// How far (in the logarithm) a value mixed in logarithms may stray from its
// plain update.
constexpr double kLogReach = 1.3862943611198906;  // log 4


// The differences of consecutive residuals of `h`, each entry times its
// weight (none: all 1), orthonormalised (modified Gram-Schmidt) into
// Q R = W dF; columns that add nothing are dropped.  For each kept column,
// dx holds dX + dF (iterate plus residual difference, unweighted), the step
// that the Anderson mixture combines with the same coefficients.
void residual_differences(const AndersonHistory& h, std::size_t n, const std::vector<double>& weight,
                          std::vector<std::vector<double>>& q, std::vector<std::vector<double>>& r,
                          std::vector<std::vector<double>>& dx) {
    const std::size_t m = h.iterates.size() - 1;
    for (std::size_t j = 0; j < m; ++j) {
        std::vector<double> df(n), step(n);
        for (std::size_t i = 0; i < n; ++i) {
            df[i] = h.residuals[j + 1][i] - h.residuals[j][i];
            step[i] = h.iterates[j + 1][i] - h.iterates[j][i] + df[i];
            if (!weight.empty()) df[i] *= weight[i];
        }
        double before = 0;
        for (double v : df) before += v * v;
        std::vector<double> rj(q.size() + 1, 0.0);  // r[j][i], i <= j
        for (std::size_t k = 0; k < q.size(); ++k) {
            double d = 0;
            for (std::size_t i = 0; i < n; ++i) d += q[k][i] * df[i];
            rj[k] = d;
            for (std::size_t i = 0; i < n; ++i) df[i] -= d * q[k][i];
        }
        double norm = 0;
        for (double v : df) norm += v * v;
        if (!(norm > 1e-20 * before) || !(norm > 0)) continue;
        norm = std::sqrt(norm);
        for (double& v : df) v /= norm;
        rj.back() = norm;
        q.push_back(std::move(df));
        r.push_back(std::move(rj));
        dx.push_back(std::move(step));
    }
}

}  // namespace

namespace {

// The Anderson mixture of anderson_step over the values as given;
// `positive` keeps the values positive (a mixed value that is not takes
// the plain one); `weight` (none: all 1) weighs each value's residual in the
// least-squares fit of the mixture.
void anderson_mix(AndersonHistory& h, const std::vector<double>& x, const std::vector<double>& fresh,
                  std::vector<double>& next, bool positive, const std::vector<double>& weight = {}) {
    const std::size_t n = x.size();
    next = fresh;
    // Iterates of another length belong to another set of values.
    if (!h.iterates.empty() && h.iterates.front().size() != n) h.clear();
    std::vector<double> f(n);
    for (std::size_t i = 0; i < n; ++i) f[i] = fresh[i] - x[i];
    h.iterates.push_back(x);
    h.residuals.push_back(f);
    const std::size_t depth = std::min(kAndersonDepth, std::max<std::size_t>(1, n / kValuesPerIterate));
    while (h.iterates.size() > depth + 1) {
        h.iterates.erase(h.iterates.begin());
        h.residuals.erase(h.residuals.begin());
    }
    if (h.iterates.size() < 2) return;

    std::vector<std::vector<double>> q, r, dx;
    residual_differences(h, n, weight, q, r, dx);
    const std::size_t k = q.size();
    if (k == 0) return;
    // gamma = R^-1 Q^T f.
    std::vector<double> g(k, 0.0);
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = 0; i < n; ++i) g[j] += q[j][i] * f[i] * (weight.empty() ? 1.0 : weight[i]);
    for (std::size_t j = k; j-- > 0;) {
        for (std::size_t l = j + 1; l < k; ++l) g[j] -= r[l][j] * g[l];
        g[j] /= r[j][j];
    }
    std::vector<double> mixed(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = x[i] + f[i];
        for (std::size_t j = 0; j < k; ++j) v -= g[j] * dx[j][i];
        if (!std::isfinite(v)) {
            // The prediction is lost: plain step, fresh history.
            h.clear();
            return;
        }
        // A value the prediction drives to zero or below (a stiffness that the
        // plain update shrinks towards zero) takes the plain step.
        mixed[i] = v > 0.0 || !positive ? v : fresh[i];
    }
    next = std::move(mixed);
}

}  // namespace

// Anderson mixing of the iteration x <- G(x) with the residual f = G(x) - x:
// the step that the last few iterates predict would leave no residual
// (least squares over the residual differences), taken when every stiffness
// it gives is positive and finite; otherwise the plain step G(x).  The fixed
// point is the same, since the mixed step equals G(x) when the residual is 0.
// Mixed in logarithms, the update "value times a ratio" becomes a sum, each
// value's residual is its relative change, and exp keeps every value
// positive; the fit of the mixture weighs those changes by the values.
void anderson_step(AndersonHistory& h, const std::vector<double>& x, const std::vector<double>& fresh,
                   std::vector<double>& next, bool logarithmic) {
    if (!logarithmic) {
        anderson_mix(h, x, fresh, next, true);
        return;
    }
    std::vector<double> lx(x.size()), lfresh(fresh.size()), mixed;
    for (std::size_t i = 0; i < x.size(); ++i) lx[i] = std::log(x[i]);
    for (std::size_t i = 0; i < fresh.size(); ++i) lfresh[i] = std::log(fresh[i]);
    // The fit weighs each value's relative change by the value over their
    // mean: a value far below the others (the soil where the slab hardly
    // presses it) swings by large shares while its pressure changes next to
    // nothing, and fitted at full weight it throws the mixture of the others
    // off at every step.
    double mean = 0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(std::max<std::size_t>(x.size(), 1));
    std::vector<double> weight(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) weight[i] = std::min(1.0, x[i] / (kFaintShare * mean));
    anderson_mix(h, lx, lfresh, mixed, false, weight);
    next.resize(mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        next[i] = std::exp(std::clamp(mixed[i], lfresh[i] - kLogReach, lfresh[i] + kLogReach));
        if (!(next[i] > 0.0) || !std::isfinite(next[i])) next[i] = fresh[i];
    }
}

double mindlin_influence(double a, double b, double p, double e, double nu) {
    return influence(a, b, p, e, constants_of(nu));
}

namespace {

// The loaded area of an element: the axis-parallel rectangle its nodes
// span when they lie on its sides, else the polygon through its corners and
// (for 8- and 9-node elements) its mid-side nodes in the order of its outline.
struct ElementShape {
    bool rectangle = false;
    double y0 = 0, y1 = 0, z0 = 0, z1 = 0;  // rectangle: its sides, y0 < y1, z0 < z1
    double area = 0;
    int vertices = 0;
    double vy[8] = {}, vz[8] = {};
    double orientation = 1;  // +1 anticlockwise in (y, z), -1 clockwise
};

// The mesh and the soil as the settlement sum reads them.
struct HalfSpace {
    const double* coord;
    const int* lnods;
    int nnode, ndime;
    double e;
    Constants k;
    double y(int p) const { return coord[static_cast<std::size_t>(p - 1) * ndime + 1]; }
    double z(int p) const { return coord[static_cast<std::size_t>(p - 1) * ndime + 2]; }
    int node(int c, int el) const { return lnods[static_cast<std::size_t>(el - 1) * nnode + (c - 1)]; }

    // Settlement of node i under a unit pressure on element el.
    double unit(int i, int el, const ElementShape& s) const {
        return s.rectangle ? rectangle_unit(i, el, s) : polygon_unit(i, s);
    }

    // The rectangle built from rectangles with the node at a corner: beyond
    // a corner line the difference of two, inside the span the sum of the
    // two parts on either side of the node.
    double rectangle_unit(int i, int el, const ElementShape& s) const {
        const double sy = s.y1 - s.y0, sz = s.z1 - s.z0;
        double dy = 1.0e300, dz = 1.0e300;
        const double yi = y(i), zi = z(i);
        for (int c = 1; c <= 4; ++c) {
            dy = std::min(dy, std::fabs(yi - y(node(c, el))));
            dz = std::min(dz, std::fabs(zi - z(node(c, el))));
        }
        const bool off_y = dy >= kOnLine, off_z = dz >= kOnLine;
        const bool in_y = off_y && s.y0 < yi && yi < s.y1, in_z = off_z && s.z0 < zi && zi < s.z1;
        if (in_y || in_z) {
            // Parts (length, sign) in each direction.
            double ly[2], sgy[2], lz[2], sgz[2];
            const int ny = parts(in_y, off_y, yi - s.y0, s.y1 - yi, sy, dy, ly, sgy);
            const int nz = parts(in_z, off_z, zi - s.z0, s.z1 - zi, sz, dz, lz, sgz);
            double v = 0;
            for (int a = 0; a < ny; ++a)
                for (int b = 0; b < nz; ++b) v += sgy[a] * sgz[b] * influence(ly[a], lz[b], 1.0, e, k);
            return v;
        }
        if (off_y && off_z)
            return influence(sy + dy, sz + dz, 1.0, e, k) - influence(dy, sz + dz, 1.0, e, k) -
                   influence(sy + dy, dz, 1.0, e, k) + influence(dy, dz, 1.0, e, k);
        if (off_y) return influence(sy + dy, sz, 1.0, e, k) - influence(dy, sz, 1.0, e, k);
        if (off_z) return influence(sy, sz + dz, 1.0, e, k) - influence(sy, dz, 1.0, e, k);
        return influence(sy, sz, 1.0, e, k);
    }

    static int parts(bool inside, bool off, double below, double above, double side, double d, double* len,
                     double* sign) {
        if (inside) {
            len[0] = below, sign[0] = 1.0;
            len[1] = above, sign[1] = 1.0;
            return 2;
        }
        if (off) {
            len[0] = side + d, sign[0] = 1.0;
            len[1] = d, sign[1] = -1.0;
            return 2;
        }
        len[0] = side, sign[0] = 1.0;
        return 1;
    }

    // Surface settlement at node i under a unit pressure on a polygon: in
    // polar coordinates about the node the integral of 1/r over the area is
    // the integral of the distance to the outline over the angle, which for
    // each side is its distance h from the node times the difference of
    // asinh(t / h) between its ends (t along the side from the foot of the
    // perpendicular).
    double polygon_unit(int i, const ElementShape& s) const {
        const double yi = y(i), zi = z(i);
        double ry[8], rz[8], r[8];
        for (int v = 0; v < s.vertices; ++v) {
            ry[v] = s.vy[v] - yi;
            rz[v] = s.vz[v] - zi;
            r[v] = std::hypot(ry[v], rz[v]);
        }
        double sum = 0;
        for (int v = 0; v < s.vertices; ++v) {
            const int w = (v + 1) % s.vertices;
            const double dy = ry[w] - ry[v], dz = rz[w] - rz[v];
            const double len = std::hypot(dy, dz);
            if (!(len > 0.0)) continue;
            const double h = (ry[v] * rz[w] - rz[v] * ry[w]) / len;
            if (h == 0.0) continue;  // the node lies on this side's line
            const double t1 = (ry[v] * dy + rz[v] * dz) / len, t2 = (ry[w] * dy + rz[w] * dz) / len;
            double lg;
            if (t1 >= 0.0)
                lg = std::log((t2 + r[w]) / (t1 + r[v]));
            else if (t2 <= 0.0)
                lg = std::log((r[v] - t1) / (r[w] - t2));
            else
                lg = std::log((t2 + r[w]) / std::fabs(h)) + std::log((r[v] - t1) / std::fabs(h));
            sum += h * lg;
        }
        return s.orientation * sum * k.c * (k.a + k.b) / e;
    }

    // The loaded area of element el.
    ElementShape shape(int el) const {
        ElementShape s;
        const int c1 = node(1, el), c3 = node(3, el);
        const double ya = y(c1), yb = y(c3), za = z(c1), zb = z(c3);
        bool rect = ya != yb && za != zb;
        for (int c = 1; c <= 4 && rect; ++c) {
            const double yc = y(node(c, el)), zc = z(node(c, el));
            rect = (yc == ya || yc == yb) && (zc == za || zc == zb);
        }
        // Corners 2 and 4 at the other two corners of the rectangle.
        rect = rect && y(node(2, el)) != y(node(4, el)) && z(node(2, el)) != z(node(4, el));
        for (int m = 5; m <= 8 && rect && nnode >= 8; ++m) {
            // A mid-side node on the straight side between its corners.
            const int a = node(m - 4, el), b = node(m == 8 ? 1 : m - 3, el), p = node(m, el);
            rect = y(a) == y(b) ? y(p) == y(a) : z(p) == z(a);
        }
        int order[8] = {1, 2, 3, 4, 0, 0, 0, 0};
        s.vertices = 4;
        if (nnode >= 8) {
            const int quadratic[8] = {1, 5, 2, 6, 3, 7, 4, 8};
            std::copy(quadratic, quadratic + 8, order);
            s.vertices = 8;
        }
        double twice = 0;
        for (int v = 0; v < s.vertices; ++v) {
            s.vy[v] = y(node(order[v], el));
            s.vz[v] = z(node(order[v], el));
        }
        for (int v = 0; v < s.vertices; ++v) {
            const int w = (v + 1) % s.vertices;
            twice += s.vy[v] * s.vz[w] - s.vz[v] * s.vy[w];
        }
        s.orientation = twice < 0.0 ? -1.0 : 1.0;
        s.rectangle = rect;
        if (rect) {
            s.y0 = std::min(ya, yb), s.y1 = std::max(ya, yb);
            s.z0 = std::min(za, zb), s.z1 = std::max(za, zb);
            s.area = std::fabs(yb - ya) * std::fabs(zb - za);
        } else {
            s.area = 0.5 * std::fabs(twice);
        }
        return s;
    }
};

// The corner lines of a mesh of rectangles with sides along y and z: the
// distinct corner coordinates in each direction, and for every element the
// two lines in each direction that carry its corners.  A node outside an
// element's rectangle (or on its corner lines) sees each of the rectangles
// in the element's settlement from a corner where two lines cross, so the
// settlement terms of a node can be taken from one table over the line
// crossings instead of four evaluations per element: where the elements
// stand in rows and columns the crossings are about as many as the
// elements.  An element that is no such rectangle, and a node inside an
// element's span, take the terms of the element itself.
struct CornerLines {
    std::vector<double> ys, zs;  // ascending
    struct Lines {
        int y0 = -1, y1 = -1, z0 = -1, z1 = -1;  // y0 < 0: no rectangle on lines
    };
    std::vector<Lines> of;  // per element

    // A table of crossings larger than this many per element is not worth it
    // (a free mesh has nearly as many lines as nodes).
    static constexpr double kCrossingsPerElement = 2.0;

    bool build(const HalfSpace& h, int nelem, const std::vector<ElementShape>& shapes) {
        for (int el = 1; el <= nelem; ++el)
            for (int c = 1; c <= 4; ++c) {
                ys.push_back(h.y(h.node(c, el)));
                zs.push_back(h.z(h.node(c, el)));
            }
        for (std::vector<double>* v : {&ys, &zs}) {
            std::sort(v->begin(), v->end());
            v->erase(std::unique(v->begin(), v->end()), v->end());
        }
        if (static_cast<double>(ys.size()) * static_cast<double>(zs.size()) > kCrossingsPerElement * std::max(nelem, 1))
            return false;
        of.assign(static_cast<std::size_t>(std::max(nelem, 0)), Lines{});
        auto line = [](const std::vector<double>& v, double x) {
            return static_cast<int>(std::lower_bound(v.begin(), v.end(), x) - v.begin());
        };
        for (int el = 1; el <= nelem; ++el) {
            const double y1 = h.y(h.node(1, el)), y3 = h.y(h.node(3, el));
            const double z1 = h.z(h.node(1, el)), z3 = h.z(h.node(3, el));
            if (!shapes[static_cast<std::size_t>(el - 1)].rectangle) continue;
            Lines& l = of[static_cast<std::size_t>(el - 1)];
            l.y0 = line(ys, std::min(y1, y3));
            l.y1 = line(ys, std::max(y1, y3));
            l.z0 = line(zs, std::min(z1, z3));
            l.z1 = line(zs, std::max(z1, z3));
        }
        return true;
    }
};

// The settlements of one node under a unit pressure on every element.
class InfluenceRow {
public:
    InfluenceRow(const HalfSpace& h, const CornerLines* lines, const std::vector<ElementShape>& shapes)
        : h_(h), lines_(lines), shapes_(shapes) {
        if (lines_ != nullptr) {
            a_.resize(lines_->ys.size());
            b_.resize(lines_->zs.size());
            table_.resize(a_.size() * b_.size());
        }
    }

    void fill(int i, double* row) {
        const std::size_t ne = shapes_.size();
        if (lines_ != nullptr) crossings(i);
        for (std::size_t el = 0; el < ne; ++el) {
            double v;
            if (lines_ == nullptr || !from_crossings(i, el, v)) v = h_.unit(i, static_cast<int>(el) + 1, shapes_[el]);
            row[el] = v;
        }
    }

private:
    // The rectangle with node i at one corner and the crossing of lines
    // (iy, iz) at the opposite one, for every crossing.
    void crossings(int i) {
        const double yi = h_.y(i), zi = h_.z(i);
        for (std::size_t k = 0; k < a_.size(); ++k) a_[k] = std::fabs(yi - lines_->ys[k]);
        for (std::size_t k = 0; k < b_.size(); ++k) b_[k] = std::fabs(zi - lines_->zs[k]);
        const std::size_t nz = b_.size();
        for (std::size_t iy = 0; iy < a_.size(); ++iy)
            for (std::size_t iz = 0; iz < nz; ++iz)
                table_[iy * nz + iz] = a_[iy] > 0.0 && b_[iz] > 0.0 ? influence(a_[iy], b_[iz], 1.0, h_.e, h_.k) : 0.0;
    }

    // The element's term from the table: false for an element that is no
    // rectangle on lines, or whose span holds the node inside.
    bool from_crossings(int i, std::size_t el, double& v) const {
        const CornerLines::Lines& l = lines_->of[el];
        if (l.y0 < 0) return false;
        const double yi = h_.y(i), zi = h_.z(i);
        const double dy = std::min(a_[l.y0], a_[l.y1]), dz = std::min(b_[l.z0], b_[l.z1]);
        const bool off_y = dy >= kOnLine, off_z = dz >= kOnLine;
        if (off_y && lines_->ys[l.y0] < yi && yi < lines_->ys[l.y1]) return false;
        if (off_z && lines_->zs[l.z0] < zi && zi < lines_->zs[l.z1]) return false;
        const bool low_y_near = a_[l.y0] <= a_[l.y1], low_z_near = b_[l.z0] <= b_[l.z1];
        const int ny = low_y_near ? l.y0 : l.y1, fy = low_y_near ? l.y1 : l.y0;
        const int nz = low_z_near ? l.z0 : l.z1, fz = low_z_near ? l.z1 : l.z0;
        const std::size_t w = b_.size();
        auto at = [&](int iy, int iz) {
            return table_[static_cast<std::size_t>(iy) * w + static_cast<std::size_t>(iz)];
        };
        if (off_y && off_z)
            v = at(fy, fz) - at(ny, fz) - at(fy, nz) + at(ny, nz);
        else if (off_y)
            v = at(fy, fz) - at(ny, fz);
        else if (off_z)
            v = at(fy, fz) - at(fy, nz);
        else
            v = at(fy, fz);
        return true;
    }

    const HalfSpace& h_;
    const CornerLines* lines_;
    const std::vector<ElementShape>& shapes_;
    std::vector<double> a_, b_, table_;
};

// 2 GB less a margin for what the run allocates after the soil cache.
constexpr std::size_t kRunLimit = std::size_t(2000) << 20;
constexpr std::size_t kMargin = std::size_t(160) << 20;
// Below this many node-element pairs one thread does the sum.
constexpr double kPairsPerThread = 4.0e5;
// Below this many terms (near influences, and point loads of far
// clusters) one thread does a sum from the far field: about a millisecond,
// where starting more threads than the work is worth costs more than it saves.
constexpr double kTermsPerThread = 2.0e6;

// Bytes the cache may take now: what the run leaves of 2 GB, and under an
// address-space limit no more than the room the limit leaves (a cache that
// took it all would end the run at its next allocation, where a run
// without the cache goes through).
std::size_t cache_budget(std::size_t budget) {
    if (budget != kAutomaticCacheBudget) return budget;
    const ProcessBytes bytes = process_bytes();
    const std::size_t used = bytes.resident + kMargin;
    std::size_t room = used < kRunLimit ? kRunLimit - used : 0;
    if (const std::size_t cap = address_space_limit(); cap > 0) {
        const std::size_t mapped = bytes.mapped + kMargin;
        room = std::min(room, mapped < cap ? cap - mapped : 0);
    }
    return room;
}

// The threads given, or every core for a sum big enough to share (`work`
// in units of which each thread is to have `share`).
int thread_count(int threads, double work, double share, int npoin) {
    int n = threads;
    if (n <= 0) {
        n = usable_cores();
        n = static_cast<int>(std::min<double>(n, std::max(1.0, work / share)));
    }
    return std::max(1, std::min(n, npoin));
}

// The settlement sum of a node runs in kLanes running totals, element el
// adding into total el % kLanes in increasing order, and the totals are
// added pairwise at the end.  The totals are independent, so the additions
// overlap instead of each waiting for the one before; the order is fixed by
// the element numbers alone, so kept and fresh rows and every thread count
// give the same bits.
constexpr std::size_t kLanes = 8;

double lane_total(const double (&lane)[kLanes]) {
    return ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
}

// The settlement of one node from its row of influences.  Built for AVX2
// as well where the processor has it (no fused multiply-add: the same bits).
__attribute__((target_clones("avx2", "default"))) double row_settlement(const double* pressure, const double* g,
                                                                        std::size_t ne) {
    double lane[kLanes] = {};
    std::size_t el = 0;
    for (; el + kLanes <= ne; el += kLanes)
        for (std::size_t j = 0; j < kLanes; ++j) lane[j] += pressure[el + j] * g[el + j];
    for (; el < ne; ++el) lane[el % kLanes] += pressure[el] * g[el];
    return lane_total(lane);
}

// Every element needs an area; its pressure is its load over that area.
// Gives the shapes and the pressures, or the number of the first element
// without area.
double element_pressure(const ElementShape& s, double load) {
    return s.rectangle ? load / (s.y1 - s.y0) / (s.z1 - s.z0) : load / s.area;
}

int element_pressures(const HalfSpace& h, int nelem, const double* element_load, std::vector<ElementShape>& shapes,
                      std::vector<double>& pressure) {
    for (int el = 1; el <= nelem; ++el) {
        ElementShape& s = shapes[static_cast<std::size_t>(el - 1)];
        s = h.shape(el);
        if (!(s.area > 0.0) || !std::isfinite(s.area)) return el;
        pressure[static_cast<std::size_t>(el - 1)] = element_pressure(s, element_load[el - 1]);
    }
    return 0;
}

// A cache that does not hold this mesh and soil is made over for it: room
// for the rows of as many nodes as the budget allows.  True when this call
// is to fill those rows.
bool prepare_cache(MindlinCache& cache, std::size_t budget, int npoin, int nelem, const double* coord, const int* lnods,
                   double e, double nu) {
    if (cache.matches(npoin, nelem, coord, lnods, e, nu)) return false;
    cache.reset();
    bool fill = false;
    const std::size_t ne = static_cast<std::size_t>(std::max(nelem, 0));
    const std::size_t row_bytes = std::max<std::size_t>(ne, 1) * sizeof(double);
    const std::size_t fit = cache_budget(budget) / row_bytes;
    const int want = static_cast<int>(std::min<std::size_t>(fit, static_cast<std::size_t>(npoin)));
    if (want > 0 && ne > 0) {
        // Not zero-filled: every entry is written by the filling pass.
        cache.influence.reset(new (std::nothrow) double[static_cast<std::size_t>(want) * ne]);
        if (cache.influence) {
            cache.rows = want;
            fill = true;
        }
    }
    cache.npoin = npoin;
    cache.nelem = nelem;
    cache.coord = coord;
    cache.lnods = lnods;
    cache.e = e;
    cache.nu = nu;
    return fill;
}

// The far field of the settlement sums (see mindlin_soil): a cluster tree of
// the elements, each cluster's pressures as loads at Chebyshev points over
// its box, and per node the clusters it sees from afar and the influences of
// the elements near it.
constexpr int kPoints = 8;                 // Chebyshev points per direction
constexpr int kTerms = kPoints * kPoints;  // point loads per cluster
constexpr int kLeafElements = 24;          // elements of a leaf at most
constexpr double kOpening = 0.4;           // box half-diagonal over distance
constexpr int kBlocks = 64;                // subtrees whose point loads threads share

// The Chebyshev points on [-1, 1] and the Lagrange polynomial of point k at t.
struct Chebyshev {
    double t[kPoints];
    Chebyshev() {
        for (int k = 0; k < kPoints; ++k) t[k] = std::cos((2.0 * k + 1.0) * std::numbers::pi / (2.0 * kPoints));
    }
    void lagrange(double x, double* l) const {
        for (int k = 0; k < kPoints; ++k) {
            double v = 1.0;
            for (int m = 0; m < kPoints; ++m)
                if (m != k) v *= (x - t[m]) / (t[k] - t[m]);
            l[k] = v;
        }
    }
};

// Gauss-Legendre rule of kPoints points on [0, 1] (exact for degree
// 2 kPoints - 1).
struct Gauss {
    double x[kPoints], w[kPoints];
    Gauss() {
        for (int i = 0; i < kPoints; ++i) {
            double r = std::cos(std::numbers::pi * (i + 0.75) / (kPoints + 0.5)), dp = 1.0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1.0, p1 = r;
                for (int n = 2; n <= kPoints; ++n) {
                    const double p2 = ((2.0 * n - 1.0) * r * p1 - (n - 1.0) * p0) / n;
                    p0 = p1, p1 = p2;
                }
                dp = kPoints * (r * p1 - p0) / (r * r - 1.0);
                const double step = p1 / dp;
                r -= step;
                if (std::fabs(step) < 1e-16) break;
            }
            x[i] = 0.5 * (1.0 - r);
            w[i] = 1.0 / ((1.0 - r * r) * dp * dp);
        }
    }
};

struct Cluster {
    double y0 = 0, y1 = 0, z0 = 0, z1 = 0;  // the box of its elements' outlines
    int first = 0, last = 0;                // its elements: order[first .. last)
    int child[2] = {-1, -1};
    double cy() const { return 0.5 * (y0 + y1); }
    double cz() const { return 0.5 * (z0 + z1); }
    double hy() const { return 0.5 * (y1 - y0); }
    double hz() const { return 0.5 * (z1 - z0); }
};

}  // namespace

struct MindlinFarField {
    std::vector<int> order;           // element indices (0-based), cluster by cluster
    std::vector<Cluster> clusters;    // 0 the root; children after their parent
    std::vector<int> leaf_of;         // per element its leaf
    std::vector<double> moments;      // per element kTerms: integrals over it on its leaf's points
    std::vector<double> py, pz;       // per cluster kPoints: its Chebyshev points' coordinates
    std::vector<double> point_loads;  // per cluster kTerms (per update)
    // The elements of each leaf in increasing order (order[first .. last)
    // of the leaf sorted), so that a leaf's loads add up as its elements run.
    std::vector<int> leaf_order;
    // Subtrees whose point loads the threads of a sum make, each the first
    // and past the last of its clusters (a cluster's subtree follows it);
    // the clusters above them (`top`, last first) follow on one thread.
    std::vector<std::pair<int, int>> blocks;
    std::vector<int> top;
    std::vector<ElementShape> shapes;  // per element, as the sums load it
    std::vector<double> pressure;      // per element (per update)
    // Per cluster but the root: its parent's Lagrange polynomials at its
    // points, along y and along z ([its point][parent polynomial]).
    std::vector<double> to_parent_y, to_parent_z;
    // Per node: the clusters seen from afar, the elements near it and
    // their influences under unit pressure.
    std::vector<std::size_t> far_start, near_start;
    std::vector<int> far, near;
    std::vector<double> near_unit;
    double kernel = 0;  // the settlement at distance r of a unit load, times r
};

namespace {

// Splits the elements order[first .. last) of cluster c in halves along the
// longer side of their centres' span, down to leaves.
void split_cluster(MindlinFarField& f, int c, const std::vector<double>& cy, const std::vector<double>& cz) {
    const int first = f.clusters[static_cast<std::size_t>(c)].first,
              last = f.clusters[static_cast<std::size_t>(c)].last;
    if (last - first <= kLeafElements) return;
    double ya = 1e300, yb = -1e300, za = 1e300, zb = -1e300;
    for (int k = first; k < last; ++k) {
        const std::size_t el = static_cast<std::size_t>(f.order[static_cast<std::size_t>(k)]);
        ya = std::min(ya, cy[el]), yb = std::max(yb, cy[el]);
        za = std::min(za, cz[el]), zb = std::max(zb, cz[el]);
    }
    const std::vector<double>& key = yb - ya >= zb - za ? cy : cz;
    const int mid = (first + last) / 2;
    std::nth_element(f.order.begin() + first, f.order.begin() + mid, f.order.begin() + last, [&](int a, int b) {
        const double ka = key[static_cast<std::size_t>(a)], kb = key[static_cast<std::size_t>(b)];
        return ka < kb || (ka == kb && a < b);
    });
    for (int side = 0; side < 2; ++side) {
        Cluster child;
        child.first = side == 0 ? first : mid;
        child.last = side == 0 ? mid : last;
        f.clusters[static_cast<std::size_t>(c)].child[side] = static_cast<int>(f.clusters.size());
        f.clusters.push_back(child);
        split_cluster(f, f.clusters[static_cast<std::size_t>(c)].child[side], cy, cz);
    }
}

// The outline of an element as the settlement sum takes it.
void outline(const ElementShape& s, double* vy, double* vz, int& n) {
    if (s.rectangle) {
        const double y[4] = {s.y0, s.y1, s.y1, s.y0}, z[4] = {s.z0, s.z0, s.z1, s.z1};
        std::copy(y, y + 4, vy), std::copy(z, z + 4, vz);
        n = 4;
        return;
    }
    std::copy(s.vy, s.vy + s.vertices, vy), std::copy(s.vz, s.vz + s.vertices, vz);
    n = s.vertices;
}

// The box's local coordinate of y (in [-1, 1] inside it); a box without
// width in a direction has all its points there.
double local(double y, double centre, double half) { return half > 0.0 ? (y - centre) / half : 0.0; }

// The tree over the elements: clusters, their boxes (from the leaves up)
// and their Chebyshev points.
void build_tree(MindlinFarField& f, const std::vector<ElementShape>& shapes) {
    const std::size_t ne = shapes.size();
    std::vector<double> cy(ne), cz(ne), ya(ne), yb(ne), za(ne), zb(ne);
    for (std::size_t el = 0; el < ne; ++el) {
        double vy[8], vz[8];
        int n = 0;
        outline(shapes[el], vy, vz, n);
        ya[el] = *std::min_element(vy, vy + n), yb[el] = *std::max_element(vy, vy + n);
        za[el] = *std::min_element(vz, vz + n), zb[el] = *std::max_element(vz, vz + n);
        cy[el] = 0.5 * (ya[el] + yb[el]), cz[el] = 0.5 * (za[el] + zb[el]);
    }
    f.order.resize(ne);
    for (std::size_t el = 0; el < ne; ++el) f.order[el] = static_cast<int>(el);
    f.clusters.assign(1, Cluster{});
    f.clusters[0].last = static_cast<int>(ne);
    split_cluster(f, 0, cy, cz);
    f.leaf_of.assign(ne, -1);
    // Children follow their parents: boxes from the last cluster back.
    for (std::size_t c = f.clusters.size(); c-- > 0;) {
        Cluster& k = f.clusters[c];
        k.y0 = k.z0 = 1e300, k.y1 = k.z1 = -1e300;
        for (int i = k.first; i < k.last; ++i) {
            const std::size_t el = static_cast<std::size_t>(f.order[static_cast<std::size_t>(i)]);
            k.y0 = std::min(k.y0, ya[el]), k.y1 = std::max(k.y1, yb[el]);
            k.z0 = std::min(k.z0, za[el]), k.z1 = std::max(k.z1, zb[el]);
            if (k.child[0] < 0) f.leaf_of[el] = static_cast<int>(c);
        }
    }
    const Chebyshev ch;
    f.py.resize(f.clusters.size() * kPoints), f.pz.resize(f.clusters.size() * kPoints);
    for (std::size_t c = 0; c < f.clusters.size(); ++c)
        for (int k = 0; k < kPoints; ++k) {
            f.py[c * kPoints + k] = f.clusters[c].cy() + f.clusters[c].hy() * ch.t[k];
            f.pz[c * kPoints + k] = f.clusters[c].cz() + f.clusters[c].hz() * ch.t[k];
        }
    f.to_parent_y.assign(f.clusters.size() * kTerms, 0.0), f.to_parent_z.assign(f.clusters.size() * kTerms, 0.0);
    for (const Cluster& k : f.clusters)
        for (int side = 0; side < 2 && k.child[0] >= 0; ++side) {
            const std::size_t d = static_cast<std::size_t>(k.child[side]);
            for (int a = 0; a < kPoints; ++a) {
                ch.lagrange(local(f.py[d * kPoints + a], k.cy(), k.hy()), &f.to_parent_y[d * kTerms + a * kPoints]);
                ch.lagrange(local(f.pz[d * kPoints + a], k.cz(), k.hz()), &f.to_parent_z[d * kTerms + a * kPoints]);
            }
        }
}

// The leaves' elements in increasing order, and the subtrees the threads
// of a sum share: from the root, the subtree of most elements splits into
// its children until there are kBlocks of them or only leaves are left.
void make_blocks(MindlinFarField& f) {
    f.leaf_order = f.order;
    const std::size_t nc = f.clusters.size();
    std::vector<int> end(nc);  // past the last cluster of each subtree
    for (std::size_t c = nc; c-- > 0;) {
        const Cluster& k = f.clusters[c];
        end[c] = k.child[0] < 0 ? static_cast<int>(c) + 1 : end[static_cast<std::size_t>(k.child[1])];
        if (k.child[0] < 0) std::sort(f.leaf_order.begin() + k.first, f.leaf_order.begin() + k.last);
    }
    auto size = [&](int c) {
        const Cluster& k = f.clusters[static_cast<std::size_t>(c)];
        return k.last - k.first;
    };
    auto splits = [&](int c) { return f.clusters[static_cast<std::size_t>(c)].child[0] >= 0; };
    std::vector<int> roots{0};
    f.top.clear();
    while (roots.size() < static_cast<std::size_t>(kBlocks)) {
        auto split = roots.end();
        for (auto r = roots.begin(); r != roots.end(); ++r)
            if (splits(*r) && (split == roots.end() || size(*r) > size(*split))) split = r;
        if (split == roots.end()) break;
        const Cluster& k = f.clusters[static_cast<std::size_t>(*split)];
        f.top.push_back(*split);
        *split = k.child[0];
        roots.push_back(k.child[1]);
    }
    std::sort(roots.begin(), roots.end());
    std::sort(f.top.rbegin(), f.top.rend());
    f.blocks.clear();
    for (const int r : roots) f.blocks.emplace_back(r, end[static_cast<std::size_t>(r)]);
}

// The integrals of the Lagrange polynomials of leaf `c` over element el:
// over a rectangle by Gauss points along each side, over a polygon by its
// fan of triangles from the first vertex, each a square collapsed onto the
// triangle (signed areas: exact for any simple outline).
void element_moments(const MindlinFarField& f, const ElementShape& s, int c, double* m) {
    static const Chebyshev ch;
    static const Gauss g;
    const Cluster& k = f.clusters[static_cast<std::size_t>(c)];
    std::fill(m, m + kTerms, 0.0);
    double ly[kPoints], lz[kPoints];
    if (s.rectangle) {
        double iy[kPoints] = {}, iz[kPoints] = {};
        for (int q = 0; q < kPoints; ++q) {
            ch.lagrange(local(s.y0 + (s.y1 - s.y0) * g.x[q], k.cy(), k.hy()), ly);
            ch.lagrange(local(s.z0 + (s.z1 - s.z0) * g.x[q], k.cz(), k.hz()), lz);
            for (int a = 0; a < kPoints; ++a) {
                iy[a] += g.w[q] * (s.y1 - s.y0) * ly[a];
                iz[a] += g.w[q] * (s.z1 - s.z0) * lz[a];
            }
        }
        for (int a = 0; a < kPoints; ++a)
            for (int b = 0; b < kPoints; ++b) m[a * kPoints + b] = iy[a] * iz[b];
        return;
    }
    for (int v = 1; v + 1 < s.vertices; ++v) {
        const double ay = s.vy[0], az = s.vz[0];
        const double by = s.vy[v] - ay, bz = s.vz[v] - az, cy = s.vy[v + 1] - s.vy[v], cz = s.vz[v + 1] - s.vz[v];
        const double twice = by * (s.vz[v + 1] - az) - bz * (s.vy[v + 1] - ay);
        for (int i = 0; i < kPoints; ++i)
            for (int j = 0; j < kPoints; ++j) {
                const double u = g.x[i], t = g.x[j];
                const double w = g.w[i] * g.w[j] * u * twice * s.orientation;
                ch.lagrange(local(ay + u * (by + t * cy), k.cy(), k.hy()), ly);
                ch.lagrange(local(az + u * (bz + t * cz), k.cz(), k.hz()), lz);
                for (int a = 0; a < kPoints; ++a)
                    for (int b = 0; b < kPoints; ++b) m[a * kPoints + b] += w * ly[a] * lz[b];
            }
    }
}

// The clusters node (y, z) sees from afar and the elements near it, from
// the root down.
void node_lists(const MindlinFarField& f, double y, double z, std::vector<int>& far, std::vector<int>& near) {
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const int c = stack[--top];
        const Cluster& k = f.clusters[static_cast<std::size_t>(c)];
        const double d = std::hypot(y - k.cy(), z - k.cz()), r = std::hypot(k.hy(), k.hz());
        if (r < kOpening * d) {
            far.push_back(c);
        } else if (k.child[0] < 0) {
            for (int i = k.first; i < k.last; ++i) near.push_back(f.order[static_cast<std::size_t>(i)]);
        } else {
            stack[top++] = k.child[1];
            stack[top++] = k.child[0];
        }
    }
    std::sort(near.begin(), near.end());
}

// The far field of this mesh and soil: the tree, the elements' moments and
// every node's lists and near influences (the nodes shared among threads).
std::shared_ptr<MindlinFarField> make_far_field(const HalfSpace& h, const std::vector<ElementShape>& shapes, int npoin,
                                                int threads) {
    auto f = std::make_shared<MindlinFarField>();
    f->kernel = h.k.c * (h.k.a + h.k.b) / h.e;
    build_tree(*f, shapes);
    make_blocks(*f);
    const std::size_t ne = shapes.size(), np = static_cast<std::size_t>(npoin);
    f->moments.resize(ne * kTerms);
    share_items(static_cast<int>(ne), threads, [&](int from, int to) {
        for (std::size_t el = static_cast<std::size_t>(from - 1); el < static_cast<std::size_t>(to); ++el)
            element_moments(*f, shapes[el], f->leaf_of[el], &f->moments[el * kTerms]);
    });
    f->point_loads.assign(f->clusters.size() * kTerms, 0.0);
    // Two passes over the nodes: the lengths of their lists, then the lists
    // and near influences written in place, so that no list is ever held
    // twice (the near influences are the largest arrays of the soil).
    f->far_start.assign(np + 1, 0), f->near_start.assign(np + 1, 0);
    share_items(npoin, threads, [&](int from, int to) {
        std::vector<int> far, near;
        for (int i = from; i <= to; ++i) {
            far.clear(), near.clear();
            node_lists(*f, h.y(i), h.z(i), far, near);
            f->far_start[static_cast<std::size_t>(i)] = far.size();
            f->near_start[static_cast<std::size_t>(i)] = near.size();
        }
    });
    for (std::size_t p = 0; p < np; ++p) {
        f->far_start[p + 1] += f->far_start[p];
        f->near_start[p + 1] += f->near_start[p];
    }
    f->far.resize(f->far_start[np]), f->near.resize(f->near_start[np]), f->near_unit.resize(f->near_start[np]);
    share_items(npoin, threads, [&](int from, int to) {
        std::vector<int> far, near;
        for (int i = from; i <= to; ++i) {
            const std::size_t p = static_cast<std::size_t>(i - 1);
            far.clear(), near.clear();
            node_lists(*f, h.y(i), h.z(i), far, near);
            std::copy(far.begin(), far.end(), f->far.begin() + static_cast<std::ptrdiff_t>(f->far_start[p]));
            std::copy(near.begin(), near.end(), f->near.begin() + static_cast<std::ptrdiff_t>(f->near_start[p]));
            double* unit = f->near_unit.data() + f->near_start[p];
            for (std::size_t k = 0; k < near.size(); ++k)
                unit[k] = h.unit(i, near[k] + 1, shapes[static_cast<std::size_t>(near[k])]);
        }
    });
    return f;
}

// The point loads of leaf c from its elements' moments, the elements in
// increasing order.
void leaf_point_loads(MindlinFarField& f, std::size_t c, const std::vector<double>& pressure) {
    double* q = &f.point_loads[c * kTerms];
    std::fill(q, q + kTerms, 0.0);
    const Cluster& k = f.clusters[c];
    for (int i = k.first; i < k.last; ++i) {
        const std::size_t el = static_cast<std::size_t>(f.leaf_order[static_cast<std::size_t>(i)]);
        const double* m = &f.moments[el * kTerms];
        for (int t = 0; t < kTerms; ++t) q[t] += pressure[el] * m[t];
    }
}

// The point loads of parent c from its children's: their points' loads
// spread onto the parent's points by its Lagrange polynomials, exact for
// the polynomials of the children's degree.
void parent_point_loads(MindlinFarField& f, std::size_t c) {
    const Cluster& k = f.clusters[c];
    double* q = &f.point_loads[c * kTerms];
    std::fill(q, q + kTerms, 0.0);
    for (int side = 0; side < 2; ++side) {
        const std::size_t d = static_cast<std::size_t>(k.child[side]);
        const double* ty = &f.to_parent_y[d * kTerms];  // [child point][parent polynomial]
        const double* tz = &f.to_parent_z[d * kTerms];
        const double* qc = &f.point_loads[d * kTerms];
        double half[kPoints][kPoints] = {};  // [parent y][child z]
        for (int a = 0; a < kPoints; ++a)
            for (int pa = 0; pa < kPoints; ++pa)
                for (int b = 0; b < kPoints; ++b) half[pa][b] += ty[a * kPoints + pa] * qc[a * kPoints + b];
        for (int pa = 0; pa < kPoints; ++pa)
            for (int b = 0; b < kPoints; ++b)
                for (int pb = 0; pb < kPoints; ++pb) q[pa * kPoints + pb] += half[pa][b] * tz[b * kPoints + pb];
    }
}

// The point loads of every cluster from the pressures: each subtree of
// f.blocks on the threads, its clusters from the last back (children
// before their parent), then the clusters above them.  Each cluster's loads
// add up in the same order whichever thread makes them.
void gather_point_loads(MindlinFarField& f, const std::vector<double>& pressure, int threads) {
    share_items(static_cast<int>(f.blocks.size()), threads, [&](int from, int to) {
        for (int b = from - 1; b < to; ++b) {
            const auto [first, end] = f.blocks[static_cast<std::size_t>(b)];
            for (std::size_t c = static_cast<std::size_t>(end); c-- > static_cast<std::size_t>(first);)
                if (f.clusters[c].child[0] < 0)
                    leaf_point_loads(f, c, pressure);
                else
                    parent_point_loads(f, c);
        }
    });
    for (const int c : f.top) parent_point_loads(f, static_cast<std::size_t>(c));
}

// The far terms of a node at (y, z) from the clusters `far` (count of
// them), in kPoints running totals (one per Chebyshev point along z).
void far_terms_plain(const double* point_loads, const double* py, const double* pz, const int* far, std::size_t count,
                     double y, double z, double* lane) {
    for (int b = 0; b < kPoints; ++b) lane[b] = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t c = static_cast<std::size_t>(far[k]);
        const double* q = point_loads + c * kTerms;
        double dz2[kPoints];
        for (int b = 0; b < kPoints; ++b) dz2[b] = (z - pz[c * kPoints + b]) * (z - pz[c * kPoints + b]);
        for (int a = 0; a < kPoints; ++a) {
            const double dy = y - py[c * kPoints + a], dy2 = dy * dy;
            for (int b = 0; b < kPoints; ++b) lane[b] += q[a * kPoints + b] / std::sqrt(dy2 + dz2[b]);
        }
    }
}

// The same with the reciprocal distances from the processor's estimate
// refined by Newton steps r <- r (3 - x r r) / 2, each squaring the relative
// error: from 2^-14 (AVX-512) two steps, from single precision's 2^-12
// (AVX2) three, reach the rounding of double precision (a few units in the
// last place per term).  A row of kPoints terms fills one AVX-512 register
// or two AVX2 ones; two rows run side by side so that the additions do not
// wait on each other.
static_assert(kPoints == 8, "the vector far terms take a row of 8 Chebyshev points");

__attribute__((target("avx512f"))) inline __m512d inverse_root(__m512d x) {
    const __m512d half = _mm512_set1_pd(0.5), three = _mm512_set1_pd(3.0);
    __m512d r = _mm512_maskz_rsqrt14_pd(static_cast<__mmask8>(0xFF), x);
    for (int step = 0; step < 2; ++step)
        r = _mm512_mul_pd(_mm512_mul_pd(half, r), _mm512_fnmadd_pd(_mm512_mul_pd(x, r), r, three));
    return r;
}

__attribute__((target("avx2,fma"))) inline __m256d inverse_root(__m256d x) {
    const __m256d half = _mm256_set1_pd(0.5), three = _mm256_set1_pd(3.0);
    __m256d r = _mm256_cvtps_pd(_mm_rsqrt_ps(_mm256_cvtpd_ps(x)));
    for (int step = 0; step < 3; ++step)
        r = _mm256_mul_pd(_mm256_mul_pd(half, r), _mm256_fnmadd_pd(_mm256_mul_pd(x, r), r, three));
    return r;
}

__attribute__((target("avx512f"))) void far_terms_avx512(const double* point_loads, const double* py, const double* pz,
                                                         const int* far, std::size_t count, double y, double z,
                                                         double* lane) {
    const __m512d zz = _mm512_set1_pd(z);
    __m512d sum0 = _mm512_setzero_pd(), sum1 = _mm512_setzero_pd();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t c = static_cast<std::size_t>(far[k]);
        const double* q = point_loads + c * kTerms;
        const __m512d dz = _mm512_sub_pd(zz, _mm512_loadu_pd(pz + c * kPoints));
        const __m512d dz2 = _mm512_mul_pd(dz, dz);
        for (int a = 0; a < kPoints; a += 2) {
            const double dy0 = y - py[c * kPoints + a], dy1 = y - py[c * kPoints + a + 1];
            const __m512d r0 = inverse_root(_mm512_add_pd(_mm512_set1_pd(dy0 * dy0), dz2));
            const __m512d r1 = inverse_root(_mm512_add_pd(_mm512_set1_pd(dy1 * dy1), dz2));
            sum0 = _mm512_fmadd_pd(_mm512_loadu_pd(q + a * kPoints), r0, sum0);
            sum1 = _mm512_fmadd_pd(_mm512_loadu_pd(q + (a + 1) * kPoints), r1, sum1);
        }
    }
    _mm512_storeu_pd(lane, _mm512_add_pd(sum0, sum1));
}

__attribute__((target("avx2,fma"))) void far_terms_avx2(const double* point_loads, const double* py, const double* pz,
                                                        const int* far, std::size_t count, double y, double z,
                                                        double* lane) {
    const __m256d zz = _mm256_set1_pd(z);
    __m256d sum[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t c = static_cast<std::size_t>(far[k]);
        const double* q = point_loads + c * kTerms;
        const __m256d dz_lo = _mm256_sub_pd(zz, _mm256_loadu_pd(pz + c * kPoints));
        const __m256d dz_hi = _mm256_sub_pd(zz, _mm256_loadu_pd(pz + c * kPoints + 4));
        const __m256d dz2_lo = _mm256_mul_pd(dz_lo, dz_lo), dz2_hi = _mm256_mul_pd(dz_hi, dz_hi);
        for (int a = 0; a < kPoints; a += 2)
            for (int row = 0; row < 2; ++row) {
                const double dy = y - py[c * kPoints + a + row];
                const __m256d dy2 = _mm256_set1_pd(dy * dy);
                const double* qa = q + (a + row) * kPoints;
                sum[2 * row] =
                    _mm256_fmadd_pd(_mm256_loadu_pd(qa), inverse_root(_mm256_add_pd(dy2, dz2_lo)), sum[2 * row]);
                sum[2 * row + 1] = _mm256_fmadd_pd(_mm256_loadu_pd(qa + 4), inverse_root(_mm256_add_pd(dy2, dz2_hi)),
                                                   sum[2 * row + 1]);
            }
    }
    _mm256_storeu_pd(lane, _mm256_add_pd(sum[0], sum[2]));
    _mm256_storeu_pd(lane + 4, _mm256_add_pd(sum[1], sum[3]));
}

using FarTerms = void (*)(const double*, const double*, const double*, const int*, std::size_t, double, double,
                          double*);

// The far terms with at most `width` doubles side by side (0: any), as
// fast as this processor makes them.
FarTerms far_terms_of_width(int width) {
    __builtin_cpu_init();
    const bool any = width <= 0;
    if ((any || width >= 8) && __builtin_cpu_supports("avx512f")) return far_terms_avx512;
    if ((any || width >= 4) && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return far_terms_avx2;
    return far_terms_plain;
}

// The settlement of node i: its near influences and the point loads of the
// clusters it sees from afar.
double far_field_settlement(const MindlinFarField& f, const HalfSpace& h, int i, const std::vector<double>& pressure,
                            FarTerms far_terms) {
    const std::size_t p = static_cast<std::size_t>(i - 1);
    double lanes[kPoints];
    far_terms(f.point_loads.data(), f.py.data(), f.pz.data(), f.far.data() + f.far_start[p],
              f.far_start[p + 1] - f.far_start[p], h.y(i), h.z(i), lanes);
    double far = 0;
    for (int b = 0; b < kPoints; ++b) far += lanes[b];
    // The near terms after the call, so that their total need not outlast it.
    double near = 0;
    for (std::size_t k = f.near_start[p]; k < f.near_start[p + 1]; ++k)
        near += pressure[static_cast<std::size_t>(f.near[k])] * f.near_unit[k];
    return near + f.kernel * far;
}

// The sums from the far field of sums.cache, made first (with the elements'
// shapes, kept with it) where the cache does not hold this mesh and soil.
void far_field_sums(double* settlement, const HalfSpace& h, const double* element_load, double nu, int nelem, int npoin,
                    int& bad_element, MindlinSums& sums) {
    const std::size_t ne = static_cast<std::size_t>(std::max(nelem, 0));
    const int threads = std::max(0, sums.threads);
    MindlinCache& c = sums.cache;
    if (!c.matches(npoin, nelem, h.coord, h.lnods, h.e, nu) || !c.far) {
        std::vector<ElementShape> shapes(ne);
        std::vector<double> pressure(ne);
        bad_element = element_pressures(h, nelem, element_load, shapes, pressure);
        if (bad_element != 0) return;
        const double pairs = static_cast<double>(npoin) * static_cast<double>(ne);
        c.reset();
        c.far = make_far_field(h, shapes, npoin, thread_count(threads, pairs, kPairsPerThread, npoin));
        c.far->shapes = std::move(shapes);
        c.npoin = npoin, c.nelem = nelem, c.coord = h.coord, c.lnods = h.lnods, c.e = h.e, c.nu = nu;
    }
    MindlinFarField& f = *c.far;
    f.pressure.resize(ne);
    for (std::size_t el = 0; el < ne; ++el) f.pressure[el] = element_pressure(f.shapes[el], element_load[el]);
    const FarTerms far_terms = far_terms_of_width(sums.far_term_width);
    const double terms = static_cast<double>(f.near.size()) + static_cast<double>(f.far.size()) * kTerms;
    const int n = thread_count(threads, terms, kTermsPerThread, npoin);
    gather_point_loads(f, f.pressure, n);
    share_items(npoin, n, [&](int from, int to) {
        for (int i = from; i <= to; ++i) settlement[i - 1] = far_field_settlement(f, h, i, f.pressure, far_terms);
    });
    sums.times.cached_rows = 0;
    sums.times.near_pairs = f.near.size();
    sums.times.clusters = static_cast<int>(f.clusters.size());
}

}  // namespace

void mindlin_soil(double* settlement, const double* element_load, const double* coord, const int* lnods, double e,
                  double nu, int nnode, int nelem, int ndime, int npoin, int& bad_element, MindlinSums* sums) {
    bad_element = 0;
    if (npoin <= 0) return;
    const auto t0 = std::chrono::steady_clock::now();
    const HalfSpace h{coord, lnods, nnode, ndime, e, constants_of(nu)};
    const std::size_t ne = static_cast<std::size_t>(std::max(nelem, 0));
    const int threads = sums != nullptr ? std::max(0, sums->threads) : 0;
    const double pairs = static_cast<double>(npoin) * static_cast<double>(ne);
    if (sums != nullptr && pairs > sums->direct_pairs) {
        far_field_sums(settlement, h, element_load, nu, nelem, npoin, bad_element, *sums);
        if (bad_element != 0) return;
        sums->times.settlement_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++sums->times.updates;
        return;
    }
    std::vector<ElementShape> shapes(ne);
    std::vector<double> pressure(ne);
    bad_element = element_pressures(h, nelem, element_load, shapes, pressure);
    if (bad_element != 0) return;

    // The influences of the first `rows` nodes are kept, once per mesh and
    // soil, as far as the budget goes.
    MindlinCache* cache = sums != nullptr ? &sums->cache : nullptr;
    const bool fill = cache != nullptr && prepare_cache(*cache, sums->cache_budget, npoin, nelem, coord, lnods, e, nu);
    const int rows = cache != nullptr ? cache->rows : 0;
    const double* kept = cache != nullptr ? cache->influence.get() : nullptr;
    double* keep = fill ? cache->influence.get() : nullptr;

    // Rows computed in this call (to be kept, or beyond the cache) take
    // their terms from the corner lines where the mesh has them.
    CornerLines lines;
    const bool use_lines = (fill || rows < npoin) && lines.build(h, nelem, shapes);

    // Each node's sum runs over the elements in order, whoever computes it,
    // and whether its row is kept or computed afresh.
    auto settle = [&](int from, int to) {
        InfluenceRow maker(h, use_lines ? &lines : nullptr, shapes);
        std::vector<double> scratch;
        for (int i = from; i <= to; ++i) {
            const double* row = i <= rows ? kept + static_cast<std::size_t>(i - 1) * ne : nullptr;
            if (row == nullptr || fill) {
                double* out = i <= rows ? keep + static_cast<std::size_t>(i - 1) * ne : nullptr;
                if (out == nullptr) {
                    scratch.resize(ne);
                    out = scratch.data();
                }
                maker.fill(i, out);
                row = out;
            }
            settlement[i - 1] = row_settlement(pressure.data(), row, ne);
        }
    };
    share_items(npoin, thread_count(threads, pairs, kPairsPerThread, npoin), settle);
    if (sums == nullptr) return;
    sums->times.settlement_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++sums->times.updates;
    sums->times.cached_rows = rows;
}

namespace {

// Whether `q` was made from this mesh, as it stands now.
bool quarters_match(const MindlinQuarters& q, const double* coord, const int* lnods, int nnode, int nelem, int ndime,
                    int npoin) {
    const std::size_t coord_count = static_cast<std::size_t>(npoin) * static_cast<std::size_t>(ndime);
    const std::size_t node_count = static_cast<std::size_t>(nelem) * static_cast<std::size_t>(nnode);
    return q.nnode == nnode && q.ndime == ndime && q.source_xyz.size() == coord_count &&
           q.source_nodes.size() == node_count && std::equal(coord, coord + coord_count, q.source_xyz.begin()) &&
           std::equal(lnods, lnods + node_count, q.source_nodes.begin());
}

// The node lists of 4-node elements as nine slots (corners, then the
// mid-points of the sides, added to q.coord as points of the element's own,
// then the centre slot unused), so that their quarters are made as those of
// 8-node elements.
std::vector<int> linear_node_lists(MindlinQuarters& q, const double* coord, const int* lnods, std::size_t ne,
                                   std::size_t nd) {
    const std::size_t base = q.coord.size() / nd;
    q.coord.resize((base + 4 * ne) * nd, 0.0);
    std::vector<int> lists(9 * ne, 0);
    for (std::size_t el = 0; el < ne; ++el) {
        const int* nodes = lnods + el * 4;
        int* l = &lists[9 * el];
        for (std::size_t c = 0; c < 4; ++c) {
            l[c] = nodes[c];
            l[4 + c] = static_cast<int>(base + 4 * el + c) + 1;
            double* m = &q.coord[static_cast<std::size_t>(l[4 + c] - 1) * nd];
            for (std::size_t d = 0; d < nd; ++d)
                m[d] = 0.5 * (coord[static_cast<std::size_t>(nodes[c] - 1) * nd + d] +
                              coord[static_cast<std::size_t>(nodes[(c + 1) % 4] - 1) * nd + d]);
        }
    }
    return lists;
}

// The centre of an element's map from its eight nodes (the mid-side nodes'
// mean less the corners' quarter), on the line of two opposite mid-side
// nodes where they share a coordinate, written at node `centre` of q.coord.
void place_centre(MindlinQuarters& q, const int* nodes, int centre, std::size_t nd) {
    double* c = &q.coord[static_cast<std::size_t>(centre - 1) * nd];
    for (std::size_t d = 0; d < nd; ++d) {
        auto at = [&](int a) { return q.coord[static_cast<std::size_t>(nodes[a - 1] - 1) * nd + d]; };
        c[d] = 0.5 * (at(5) + at(6) + at(7) + at(8)) - 0.25 * (at(1) + at(2) + at(3) + at(4));
        if (at(5) == at(7))
            c[d] = at(5);
        else if (at(6) == at(8))
            c[d] = at(6);
    }
}

// The quarters' nodes renumbered corners first (the nodes at a corner of a
// quarter's first vertex, in the order of q.coord), then the others; the
// corners' numbers in the mesh go to q.mesh_node.
void number_corners_first(MindlinQuarters& q) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime), total = q.coord.size() / nd;
    std::vector<int> number(total, 0);
    for (std::size_t k = 0; k < q.lnods.size(); k += 4) number[static_cast<std::size_t>(q.lnods[k] - 1)] = -1;
    int next = 0;
    q.mesh_node.clear();
    for (std::size_t p = 0; p < total; ++p)
        if (number[p] == -1) {
            number[p] = ++next;
            q.mesh_node.push_back(static_cast<int>(p) + 1);
        }
    q.corners = next;
    for (std::size_t p = 0; p < total; ++p)
        if (number[p] == 0) number[p] = ++next;
    std::vector<double> renumbered(q.coord.size());
    for (std::size_t p = 0; p < total; ++p)
        std::copy_n(&q.coord[p * nd], nd, &renumbered[static_cast<std::size_t>(number[p] - 1) * nd]);
    q.coord = std::move(renumbered);
    for (int& node : q.lnods) node = number[static_cast<std::size_t>(node - 1)];
}

// Area of quarter k (shoelace over its four nodes in (y, z)).
double quarter_area(const MindlinQuarters& q, std::size_t k) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime);
    double twice = 0;
    for (int v = 0; v < 4; ++v) {
        const std::size_t a = static_cast<std::size_t>(q.lnods[4 * k + static_cast<std::size_t>(v)] - 1);
        const std::size_t b = static_cast<std::size_t>(q.lnods[4 * k + static_cast<std::size_t>((v + 1) % 4)] - 1);
        twice += q.coord[a * nd + 1] * q.coord[b * nd + 2] - q.coord[a * nd + 2] * q.coord[b * nd + 1];
    }
    return 0.5 * std::fabs(twice);
}

// The depth of the outer side of strip m of a rim quarter (0 at the free
// edge, 1 at the quarter's inner side), for m = 0 .. kRimStrips.
double strip_depth(int m) { return m == 0 ? 0.0 : std::pow(0.25, kRimStrips - m); }

// The sides of a 4-node mesh that belong to one element only: the slab's
// free edge.  Each side as (smaller node, larger node), sorted, with the
// number of elements it belongs to.
std::vector<std::pair<std::pair<int, int>, int>> side_counts(const int* lnods, std::size_t ne) {
    std::vector<std::pair<int, int>> sides;
    sides.reserve(4 * ne);
    for (std::size_t el = 0; el < ne; ++el)
        for (std::size_t c = 0; c < 4; ++c) {
            const int a = lnods[4 * el + c], b = lnods[4 * el + (c + 1) % 4];
            sides.push_back({std::min(a, b), std::max(a, b)});
        }
    std::sort(sides.begin(), sides.end());
    std::vector<std::pair<std::pair<int, int>, int>> counts;
    for (const auto& side : sides)
        if (!counts.empty() && counts.back().first == side)
            ++counts.back().second;
        else
            counts.push_back({side, 1});
    return counts;
}

// The mesh node at the corner of quarter k (from 0).
int quarter_corner(const MindlinQuarters& q, std::size_t k) {
    return q.source_nodes[k / 4 * static_cast<std::size_t>(q.nnode) + k % 4];
}

// The rim quarters of a mesh and their strips (see MindlinQuarters), added
// to q after its quarters, and the area of each node's quarters; `lnods`
// holds the four corners of each element.
void add_rim_strips(MindlinQuarters& q, const int* lnods, int nelem, int npoin) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime), ne = static_cast<std::size_t>(nelem);
    const auto counts = side_counts(lnods, ne);
    auto free_edge = [&](int a, int b) {
        const std::pair<int, int> side{std::min(a, b), std::max(a, b)};
        const auto at = std::lower_bound(counts.begin(), counts.end(), std::make_pair(side, 0));
        return at != counts.end() && at->first == side && at->second == 1;
    };
    q.node_area.assign(static_cast<std::size_t>(npoin), 0.0);
    for (std::size_t el = 0; el < ne; ++el)
        for (std::size_t c = 0; c < 4; ++c) {
            const std::size_t k = 4 * el + c;
            q.node_area[static_cast<std::size_t>(lnods[k] - 1)] += quarter_area(q, k);
            const int corner = lnods[k], next = lnods[4 * el + (c + 1) % 4], prev = lnods[4 * el + (c + 3) % 4];
            const bool after = free_edge(corner, next);
            if (after == free_edge(prev, corner)) continue;
            q.rim.push_back({k, corner, after ? prev : next});
            // The side on the free edge from a to b; at depth 1 the inner
            // side from ia to ib.
            const int* v = &q.lnods[4 * k];
            const int a = v[0], b = after ? v[1] : v[3], ia = after ? v[3] : v[1], ib = v[2];
            const int base = static_cast<int>(q.coord.size() / nd);
            for (int m = 0; m <= kRimStrips; ++m) {
                const double f = strip_depth(m);
                for (const auto& [from, to] : {std::pair{a, ia}, std::pair{b, ib}})
                    for (std::size_t d = 0; d < nd; ++d) {
                        const double x = q.coord[static_cast<std::size_t>(from - 1) * nd + d];
                        q.coord.push_back(x + f * (q.coord[static_cast<std::size_t>(to - 1) * nd + d] - x));
                    }
            }
            for (int m = 0; m < kRimStrips; ++m) {
                const int outer = base + 2 * m + 1;  // the strip's node at a on its outer side
                q.lnods.insert(q.lnods.end(), {outer, outer + 1, outer + 3, outer + 2});
            }
        }
}

// The quarters of the elements (see MindlinQuarters), made for this mesh
// unless they are already; true when they are made anew.
bool make_quarters(MindlinQuarters& q, const double* coord, const int* lnods, int nnode, int nelem, int ndime,
                   int npoin) {
    if (quarters_match(q, coord, lnods, nnode, nelem, ndime, npoin)) return false;
    q.reset();
    const std::size_t nd = static_cast<std::size_t>(ndime), ne = static_cast<std::size_t>(nelem);
    const std::size_t np = static_cast<std::size_t>(npoin);
    q.nnode = nnode;
    q.ndime = ndime;
    q.source_xyz.assign(coord, coord + np * nd);
    q.source_nodes.assign(lnods, lnods + ne * static_cast<std::size_t>(nnode));
    // The mesh's nodes, one centre per element without a centre node, then
    // the side mid-points of 4-node elements.
    const bool centre_node = nnode >= 9;
    q.coord.assign(coord, coord + np * nd);
    if (!centre_node) q.coord.resize((np + ne) * nd, 0.0);
    const std::vector<int> linear = nnode == 4 ? linear_node_lists(q, coord, lnods, ne, nd) : std::vector<int>{};
    q.lnods.resize(16 * ne);
    for (std::size_t el = 0; el < ne; ++el) {
        const int* nodes = nnode == 4 ? &linear[9 * el] : lnods + el * static_cast<std::size_t>(nnode);
        const int centre = centre_node ? nodes[8] : npoin + static_cast<int>(el) + 1;
        if (!centre_node) place_centre(q, nodes, centre, nd);
        for (int c = 1; c <= 4; ++c) {
            int* quarter = &q.lnods[(4 * el + static_cast<std::size_t>(c - 1)) * 4];
            quarter[0] = nodes[c - 1];
            quarter[1] = nodes[c + 3];  // mid-side node after the corner
            quarter[2] = centre;
            quarter[3] = nodes[c == 1 ? 7 : c + 2];  // mid-side node before it
        }
    }
    number_corners_first(q);
    std::vector<int> corners(4 * ne);
    for (std::size_t k = 0; k < corners.size(); ++k) corners[k] = quarter_corner(q, k);
    add_rim_strips(q, corners.data(), nelem, npoin);
    q.load.assign(q.lnods.size() / 4, 0.0);
    q.settlement.assign(static_cast<std::size_t>(q.corners), 0.0);
    return true;
}

// The singular part's share of a rim quarter's load per unit of 1 - q / p
// (see mindlin_quarter_soil): 1 / (1 - (sqrt(3) - 1) / 2).
const double kRimSingular = 2.0 / (3.0 - std::sqrt(3.0));

// The share of a rim quarter's load that its strips take with 8- and 9-node
// elements at the ratio q / p (see mindlin_quarter_soil): the fit's share
// down to the ratio at which it is the whole load, below it less in
// proportion to the ratio.
double quadratic_rim_share(double ratio) {
    const double whole = (std::sqrt(3.0) - 1.0) / 2.0;
    return ratio >= whole ? kRimSingular * (1.0 - ratio) : ratio / whole;
}

// Moves the part of each rim quarter's load that rises towards the free edge
// (see mindlin_quarter_soil) onto its strips; the others' loads are 0.
void load_rim_strips(MindlinQuarters& q) {
    if (q.rim.empty()) return;
    const std::size_t quarters = q.load.size() - kRimStrips * q.rim.size();
    std::vector<double> node_load(q.node_area.size(), 0.0);
    for (std::size_t k = 0; k < quarters; ++k)
        node_load[static_cast<std::size_t>(quarter_corner(q, k) - 1)] += q.load[k];
    auto pressure = [&](int p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        return q.node_area[i] > 0.0 ? node_load[i] / q.node_area[i] : 0.0;
    };
    for (std::size_t j = 0; j < q.rim.size(); ++j) {
        const MindlinQuarters::Rim& r = q.rim[j];
        double* strip = &q.load[quarters + kRimStrips * j];
        std::fill(strip, strip + kRimStrips, 0.0);
        const double p = pressure(r.corner);
        if (p == 0.0) continue;
        const double ratio = std::max(pressure(r.inner) / p, 0.0);
        if (!(ratio < 1.0)) continue;
        const double singular = q.nnode > 4 ? q.load[r.quarter] * quadratic_rim_share(ratio)
                                            : q.load[r.quarter] * kRimSingular * (1.0 - ratio);
        q.load[r.quarter] -= singular;
        for (int m = 0; m < kRimStrips; ++m)
            strip[m] = singular * (std::sqrt(strip_depth(m + 1)) - std::sqrt(strip_depth(m)));
    }
}

}  // namespace

void mindlin_quarter_soil(double* settlement, const double* element_load, const double* corner_pressure,
                          const double* coord, const int* lnods, double e, double nu, int nnode, int nelem, int ndime,
                          int npoin, int& bad_element, MindlinQuarters& quarters, MindlinSums* sums) {
    bad_element = 0;
    if (npoin <= 0) return;
    // A mesh changed in place gives new quarters, whose influences are not
    // those kept.
    if (make_quarters(quarters, coord, lnods, nnode, nelem, ndime, npoin) && sums != nullptr) sums->cache.reset();
    for (std::size_t el = 0; el < static_cast<std::size_t>(std::max(nelem, 0)); ++el) {
        double area[4], weight[4], total = 0, total_area = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            area[c] = quarter_area(quarters, 4 * el + c);
            const int corner = lnods[el * static_cast<std::size_t>(nnode) + c];
            weight[c] = corner_pressure[corner - 1] * (nnode == 4 ? 1.0 : area[c]);
            total += weight[c];
            total_area += area[c];
        }
        for (std::size_t c = 0; c < 4; ++c) {
            const double share = total != 0.0 ? weight[c] / total : total_area > 0.0 ? area[c] / total_area : 0.25;
            quarters.load[4 * el + c] = element_load[el] * share;
        }
    }
    load_rim_strips(quarters);
    const int loaded = static_cast<int>(quarters.load.size());
    mindlin_soil(quarters.settlement.data(), quarters.load.data(), quarters.coord.data(), quarters.lnods.data(), e, nu,
                 4, loaded, ndime, quarters.corners, bad_element, sums);
    if (bad_element > 0) {
        const std::size_t k = static_cast<std::size_t>(bad_element - 1),
                          quarters_count = 4 * static_cast<std::size_t>(nelem);
        const std::size_t quarter = k < quarters_count ? k : quarters.rim[(k - quarters_count) / kRimStrips].quarter;
        bad_element = static_cast<int>(quarter / 4) + 1;
        return;
    }
    std::fill(settlement, settlement + npoin, 0.0);
    for (std::size_t k = 0; k < quarters.mesh_node.size(); ++k)
        settlement[quarters.mesh_node[k] - 1] = quarters.settlement[k];
}

int mindlin_input_errors(RunState& st) {
    int errors = 0;
    auto error = [&](const std::string& text) {
        report_run_error(st, "*** error in soil values: " + text);
        ++errors;
    };
    if (!(st.esoil > 0.0)) error("Young's modulus of the Mindlin soil must be above 0");
    if (!(st.psoil < 1.0) || !(st.psoil > -1.0)) error("Poisson's ratio of the Mindlin soil must lie between -1 and 1");
    return errors;
}

}  // namespace parvane
