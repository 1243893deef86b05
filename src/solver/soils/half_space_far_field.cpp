// The far field of large half-space settlement sums (see mindlin_soil): a
// cluster tree of the elements, each cluster's pressures as loads at
// Chebyshev points over its box, and per node the clusters it sees from
// afar and the influences of the elements near it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "solver/run/shares.h"
#include "solver/soils/half_space_kernel.h"

namespace parvane {

using namespace half_space;

namespace {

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

struct HalfSpaceFarField {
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
void split_cluster(HalfSpaceFarField& f, int c, const std::vector<double>& cy, const std::vector<double>& cz) {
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
void build_tree(HalfSpaceFarField& f, const std::vector<ElementShape>& shapes) {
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
void make_blocks(HalfSpaceFarField& f) {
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
void element_moments(const HalfSpaceFarField& f, const ElementShape& s, int c, double* m) {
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
void node_lists(const HalfSpaceFarField& f, double y, double z, std::vector<int>& far, std::vector<int>& near) {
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
std::shared_ptr<HalfSpaceFarField> make_far_field(const HalfSpace& h, const std::vector<ElementShape>& shapes,
                                                  int npoin, int threads) {
    auto f = std::make_shared<HalfSpaceFarField>();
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
void leaf_point_loads(HalfSpaceFarField& f, std::size_t c, const std::vector<double>& pressure) {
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
void parent_point_loads(HalfSpaceFarField& f, std::size_t c) {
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
void gather_point_loads(HalfSpaceFarField& f, const std::vector<double>& pressure, int threads) {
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
double far_field_settlement(const HalfSpaceFarField& f, const HalfSpace& h, int i, const std::vector<double>& pressure,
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

}  // namespace

void half_space::far_field_sums(double* settlement, const HalfSpace& h, const double* element_load, double nu,
                                int nelem, int npoin, int& bad_element, HalfSpaceSums& sums) {
    const std::size_t ne = static_cast<std::size_t>(std::max(nelem, 0));
    const int threads = std::max(0, sums.threads);
    HalfSpaceCache& c = sums.cache;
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
    HalfSpaceFarField& f = *c.far;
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


}  // namespace parvane
