#include "solver/soils/half_space.h"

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
#include "solver/soils/half_space_kernel.h"

namespace parvane {

using namespace half_space;

double mindlin_influence(double a, double b, double p, double e, double nu) {
    return influence(a, b, p, e, constants_of(nu));
}

namespace {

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

}  // namespace

// The threads given, or every core for a sum big enough to share (`work`
// in units of which each thread is to have `share`).
int half_space::thread_count(int threads, double work, double share, int npoin) {
    int n = threads;
    if (n <= 0) {
        n = usable_cores();
        n = threads_within_room(static_cast<int>(std::min<double>(n, std::max(1.0, work / share))));
    }
    return std::max(1, std::min(n, npoin));
}

namespace {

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

// A cache that does not hold this mesh and soil is made over for it: room
// for the rows of as many nodes as the budget allows.  True when this call
// is to fill those rows.
bool prepare_cache(HalfSpaceCache& cache, std::size_t budget, int npoin, int nelem, const double* coord,
                   const int* lnods, double e, double nu) {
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

}  // namespace

void mindlin_soil(double* settlement, const double* element_load, const double* coord, const int* lnods, double e,
                  double nu, int nnode, int nelem, int ndime, int npoin, int& bad_element, HalfSpaceSums* sums) {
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
    HalfSpaceCache* cache = sums != nullptr ? &sums->cache : nullptr;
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

int half_space_input_errors(RunState& st) {
    int errors = 0;
    auto error = [&](const std::string& text) {
        report_run_error(st, "*** error in soil values: " + text);
        ++errors;
    };
    if (!(st.half_space->esoil > 0.0)) error("Young's modulus of the Mindlin soil must be above 0");
    if (!(st.half_space->psoil < 1.0) || !(st.half_space->psoil > -1.0))
        error("Poisson's ratio of the Mindlin soil must lie between -1 and 1");
    return errors;
}

}  // namespace parvane
