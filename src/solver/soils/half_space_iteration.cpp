// The soil-stiffness iteration on the half-space: nodal soil pressures from
// the deflection, the settlements they cause, new stiffnesses, the contact
// zone (the soil cannot pull), and what the run reports of it.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "solver/elements/interpolation.h"
#include "solver/elements/springs.h"
#include "solver/frontal/frontal.h"
#include "solver/input/restraint_codes.h"
#include "solver/run/load_vectors.h"
#include "solver/run/run_files.h"
#include "solver/run/state.h"
#include "solver/soils/half_space_element_terms.h"
#include "solver/soils/half_space.h"

namespace parvane {

namespace {

// Shares of the mean value of the nodes in contact below which a node's
// value is starved (its reaction is lost beside the others', and the plain
// update, which scales it by deflection over settlement, brings it back by a
// few per cent an iteration) or has collapsed.
constexpr double kStarvedShare = 0.1;
constexpr double kCollapsedShare = 1e-3;

// The share of its gap that a starved node's raised value closes through
// its own settlement at most (closing_value): the slab answers a raised
// reaction too, and a value raised to close the whole gap overshoots and
// swings back against the mixing of the iterates.
constexpr double kClosedShare = 0.5;

// The share of the mean value below which the values of nodes that leave
// the contact zone have faded: their going changes the support of the slab
// by next to nothing, so the history of the mixing goes on without them.
constexpr double kFadedShare = 1e-2;

// The change of the values from one update to the next below which the
// Newton step takes over (kNewtonChange), starved values rest
// (starved_values_rest) and, with 8- and 9-node elements, a swinging
// deflection may stop the sweeps (sweeping): before that the contact zone
// and the slab still move by more than the gaps.
constexpr double kClosingChange = 1e-2;

// Relative to the slab's span: how far apart two points must lie, and
// (times the square of the span) the twice-area of a triangle below which
// three points stand on one line and by which a point must lie inside a
// hull's sides.
constexpr double kOnOneLine = 1e-9;

// Updates of one contact zone after which mixing that does not bring the
// change below the one before them starts afresh (restart_stalled_mixing).
constexpr std::size_t kStalledUpdates = 20;

// Nodes named in a message about an iteration that does not settle.
constexpr std::size_t kNamedNodes = 8;

// The share of the slab's reach from its centre within which the resultant
// of the loads lets a stiff slab bear everywhere (the middle third of a
// rectangle): a slab that lifts widely with the resultant there lifts
// because it bends, not because of the moment of its loads.
constexpr double kKernShare = 1.0 / 3.0;

// The sweeps over the soil alone between plate solutions (soil_sweeps): at
// most kSoilSweeps, none carrying a node's reaction beyond kSweepReach times
// or below 1 / kSweepReach of its plain update's; they run while at most
// kSweepSwitchedShare of the nodes go in or out of contact, and stop for the
// increment when the largest deflection moves by more than kSweepSwing of
// itself between two updates of one contact zone, or the relative change of
// the values grows by more than kSweepJump from one update to the next while
// the contact zone moves.
constexpr int kSoilSweeps = 5;
constexpr double kSweepReach = 4.0;
constexpr double kSweepSwitchedShare = 0.01;
constexpr double kSweepSwing = 0.4;
constexpr double kSweepJump = 8.0;
// The share of the sweeps' move of the common level of the moduli that they
// keep where every corner bears (hold_sweep_level).
constexpr double kSweptLevelKept = 0.75;
// Updates in a row that swing the contact zone back (swings_back) before
// one does not sweep: a first swing is often a node or two overshooting on
// the way, and a path changed there ends at other last digits.
constexpr int kSwingsInARow = 2;
// A contact zone that swings over a longer cycle (swings_again): the
// updates back within which the corners that leave came in, the corners
// that must leave (a corner or two overshooting on the way is no swing),
// and the updates that then go without sweeps (pause_swinging_sweeps).
constexpr int kSwingMemory = 4;
constexpr std::size_t kSwingCorners = 3;
constexpr int kSwingPause = 4;

// The accuracy of a plate solution against the last relative change of the
// values (half_space_correction_tolerance), and its bounds: eight digits at the
// tightest, and at the loosest a correction still right to three, whose
// residual the refinement's check can still tell from a run gone wrong.
constexpr double kCorrectionOverChange = 1e-2;
constexpr double kTightestCorrection = 1e-8;
constexpr double kLoosestCorrection = 1e-3;

// How the nodal values of the iteration meet the plate.  With 4-node
// elements a node's value is its spring and its reaction is shared equally
// among its elements.  With 8- and 9-node elements the iteration runs on the
// soil modulus (pressure per deflection) at the corner nodes: inside each
// element it is interpolated bilinearly from the corners into the element's
// soil terms (half_space_element_spring_terms), so that the soil has as many
// values as the half-space has element loads; an element's load on the
// half-space is its corner pressures (modulus times deflection) weighted by
// the integrals of the bilinear corner functions over the element.
struct SoilWeights {
    bool modulus = false;
    std::vector<double> element;  // 4 x nelem: the corners' shares of the element's area
    std::vector<double> area;     // nelem
    std::vector<char> corner;     // npoin: a corner of some element
    // npoin: the area a node's value bears on (with 4-node elements a
    // quarter of each of its elements, else its shares as a corner)
    std::vector<double> node_area;
    double total_area = 0;
};

SoilWeights soil_weights(RunState& st) {
    SoilWeights w;
    const int nnode = st.nnode, nelem = st.nelem;
    w.modulus = nnode > 4;
    w.element.assign(static_cast<std::size_t>(std::max(nelem, 0)) * 4, 0.0);
    w.area.assign(static_cast<std::size_t>(std::max(nelem, 0)), 0.0);
    w.corner.assign(static_cast<std::size_t>(std::max(st.npoin, 0)), 0);
    w.node_area.assign(w.corner.size(), 0.0);
    double pos[3], wt[3];
    gauss_rule(3, pos, wt);
    ShapeCommon sc;
    for (int el = 1; el <= nelem; ++el) {
        double area = 0;
        double* we = &w.element[static_cast<std::size_t>(el - 1) * 4];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                shape_functions(sc, pos[i], pos[j], nnode);
                const double dv = wt[i] * wt[j] * area_jacobian(st, sc, el, nnode);
                for (int c = 1; c <= 4; ++c) we[c - 1] += bilinear_corner(c, pos[i], pos[j]) * dv;
                area += dv;
            }
        for (int c = 1; c <= 4; ++c) w.corner[static_cast<std::size_t>(st.lnods(c, el) - 1)] = 1;
        for (int a = 1; a <= (w.modulus ? 4 : nnode); ++a)
            w.node_area[static_cast<std::size_t>(st.lnods(a, el) - 1)] += w.modulus ? we[a - 1] : 0.25 * area;
        w.area[static_cast<std::size_t>(el - 1)] = area;
        w.total_area += area;
    }
    return w;
}

// The springs of the nodal values into the x-stiffness of the nodal
// stiffness records (none with 8- and 9-node elements, whose element soil
// terms carry the soil).
void store_springs(RunState& st, const SoilWeights& w) {
    if (st.nodal_stiffness_values.dim1() < 6 || st.nodal_stiffness_values.dim2() < static_cast<std::size_t>(st.npoin))
        return;
    if (!w.modulus) {
        store_dof_column(st, st.nodal_stiffness_values.data(), st.soil_stiffness.data());
        return;
    }
    const std::vector<double> none(static_cast<std::size_t>(st.npoin), 0.0);
    store_dof_column(st, st.nodal_stiffness_values.data(), none.data());
}

// The modulus at the mid-side and centre nodes of 8- and 9-node elements,
// from the corners, as the element soil terms interpolate it.
void interpolate_inner_nodes(RunState& st) {
    for (int el = 1; el <= st.nelem; ++el)
        for (int a = 5; a <= st.nnode; ++a) {
            double v = 0;
            if (a == 9) {
                for (int c = 1; c <= 4; ++c) v += 0.25 * st.soil_stiffness(st.lnods(c, el));
            } else {
                v = 0.5 *
                    (st.soil_stiffness(st.lnods(a - 4, el)) + st.soil_stiffness(st.lnods(a == 8 ? 1 : a - 3, el)));
            }
            st.soil_stiffness(st.lnods(a, el)) = v;
        }
}

double deflection(const RunState& st, int p) {
    const int g = (p - 1) * 6 + 1;
    return st.disp_vectors(g, 1) + st.disp_step(g);
}

// The side of the slab the soil bears on: +1 where the slab presses it with
// positive deflections, -1 with negative ones: the sign of the total soil
// reaction of the first update of the increment.
double bearing(RunState& st) {
    double& side = st.half_space->bearing;
    if (side == 0) {
        double total = 0;
        for (int p = 1; p <= st.npoin; ++p) total += deflection(st, p) * st.soil_stiffness(p);
        side = total < 0.0 ? -1.0 : 1.0;
    }
    return side;
}

// The mean value of the nodes in contact that share an element with node p,
// or of all nodes in contact when none does: the value a node takes when it
// presses into the soil again.
double contact_value(const RunState& st, int p, double mean) {
    double sum = 0;
    int n = 0;
    for (int el : st.node_element_list.row(p))
        for (int a = 1; a <= st.nnode; ++a) {
            const double x = st.soil_stiffness(st.lnods(a, el));
            if (x > 0.0) sum += x, ++n;
        }
    return n > 0 ? sum / n : mean;
}

// The value of node p whose reaction would close kClosedShare of the gap
// by which the slab stands inside the settled surface there through the
// node's own settlement alone: its load spread evenly over a square of the
// node's area settles at the centre by 4 x the corner settlement of a
// quarter of it.  `load` is the node's load on the half-space at its current
// value (a force with 4-node elements, a pressure with 8- and 9-node ones),
// `deflection` the slab's there (both on the side that presses the soil).
// 0 when the node has no area.
double closing_value(const RunState& st, const SoilWeights& w, int p, double load, double gap, double deflection) {
    const double area = w.node_area[static_cast<std::size_t>(p - 1)];
    if (!(area > 0.0) || !(deflection > 0.0)) return 0.0;
    const double half = 0.5 * std::sqrt(area);
    // Settlement at the centre per unit of `load`.
    const double own =
        4.0 * mindlin_influence(half, half, w.modulus ? 1.0 : 1.0 / area, st.half_space->esoil, st.half_space->psoil);
    const double value = (load + kClosedShare * gap / own) / deflection;
    return std::isfinite(value) ? value : 0.0;
}

std::string node_name(const RunState& st, int p) {
    return std::to_string(static_cast<std::size_t>(p) <= st.node_ids.size() ? st.node_ids(p) : p);
}

// Calls f(sc, el, k, w, dv) at the soil's points of every element (see
// half_space_soil_points) where the soil modulus of 8- and 9-node elements,
// interpolated bilinearly from the corners, is positive: k the modulus, w
// the deflection, dv the point's share of the area; sc holds the shape
// functions there.
template <class F>
void for_soil_points(RunState& st, F&& f) {
    for (int el = 1; el <= st.nelem; ++el)
        half_space_soil_points(st, el, [&](ShapeCommon& sc, double k, double dv, double, double) {
            if (k > 0.0) f(sc, el, k, point_deflection(st, sc, el), dv);
        });
}

// Each element's load on the half-space from the nodal values: corner
// pressures with 8- and 9-node elements, with 4-node elements each node's
// share of its soil reaction.  `carried_change` is added to the force the
// slab puts on the soil (the Newton step's answer to a rise of the moduli).
void element_loads(RunState& st, const SoilWeights& w, const std::vector<double>& force, double carried_change) {
    const int npoin = st.npoin;
    for (int el = 1; el <= st.nelem; ++el) {
        double load = 0.0;
        for (int a = 1; a <= (w.modulus ? 4 : st.nnode); ++a) {
            const int p = st.lnods(a, el);
            if (p < 1 || p > npoin) continue;
            if (w.modulus)
                load +=
                    force[static_cast<std::size_t>(p - 1)] * w.element[static_cast<std::size_t>(el - 1) * 4 + (a - 1)];
            else
                load += force[static_cast<std::size_t>(p - 1)];
        }
        st.element_soil_loads(el) = load;
    }
    if (!w.modulus || st.soil_blocks.dim2() != static_cast<std::size_t>(st.nelem)) return;
    // The corner pressures give the distribution; the soil terms of the
    // elements, the force the slab puts on the soil, which the half-space
    // carries in full.
    const std::size_t nn = static_cast<std::size_t>(st.nnode);
    double carried = 0, given = 0;
    for (int el = 1; el <= st.nelem; ++el) {
        const double* block = &st.soil_blocks(1, el);
        for (std::size_t a = 0; a < nn; ++a)
            for (std::size_t b = 0; b < nn; ++b)
                carried += block[a * nn + b] * deflection(st, st.lnods(static_cast<int>(b) + 1, el));
        given += st.element_soil_loads(el);
    }
    carried += carried_change;
    if (!(carried * given > 0.0)) return;
    for (int el = 1; el <= st.nelem; ++el) st.element_soil_loads(el) *= carried / given;
}

// Where along a side from a node that bears to one that does not the edge
// of the contact zone lies (0 at the first, 1 at the second).  Near a
// smooth edge the half-space has the pressure K sqrt(d) a distance d inside
// and the gap 4 K d^1.5 / (3 E') a distance d outside (E' = E / (1 - nu^2)),
// so the pressure p at the one and the gap g at the other, a length l apart,
// give (1 - t)^1.5 / sqrt(t) = 3 g E' / (4 p l).
double edge_position(double pressure, double gap, double length, double modulus) {
    if (!(pressure > 0.0)) return 0.0;
    if (!(gap > 0.0)) return 1.0;
    const double ratio = 3.0 * gap * modulus / (4.0 * pressure * length);
    if (!std::isfinite(ratio)) return 0.0;
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double t = 0.5 * (lo + hi);
        (std::pow(1.0 - t, 1.5) > ratio * std::sqrt(t) ? lo : hi) = t;
    }
    return 0.5 * (lo + hi);
}

// How a converged step's slab stands on the soil at each corner node, from
// its deflection and the settled surface: `above` is its height above the
// settled surface (away from the soil; below 0 where it presses into it),
// `pressure` the soil's pressure under it (with 4-node elements the node's
// reaction over its share of the area, with 8- and 9-node ones its modulus
// times its deflection) and `lifted` whether it stands off the soil.
//
// A node lifts where the slab stands above the settled surface by more than
// kLiftedGaps times the gap the iteration settles to (its tolerance times
// the largest deflection), whatever its spring: a spring that fades towards
// zero as its node lifts ends at zero in one run and at a minute value in
// another with the same deflections, and a node in contact may stand above
// the settled surface by as much more than that gap as the pressure it
// carries is smaller than the others'.  The pressure of a node that bears
// fades to zero from half that height to that height, so that a node on
// either side of it puts the edge of the contact zone at itself.  The height
// of a node that lifts leaves out the settlement of its own remaining load
// (spread over a square of its area), which one run leaves and another has
// taken away.
constexpr double kLiftedGaps = 10.0;
constexpr double kFadingShare = 0.5;

struct CornerContact {
    std::vector<double> above, pressure;
    std::vector<char> lifted;
    double lifts = 0;  // the height above the settled surface beyond which a node lifts
};

// During an update the increment's deflection is the last converged step's
// plus the step's own; once a step converged its totals hold both.
CornerContact corner_contact(RunState& st, const SoilWeights& w, double side, bool iterating) {
    auto slab = [&](std::size_t i) {
        const int p = static_cast<int>(i) + 1;
        return iterating ? deflection(st, p) : st.disp_vectors(i * 6 + 1, 1);
    };
    const std::size_t n = static_cast<std::size_t>(std::max(st.npoin, 0));
    CornerContact c;
    c.above.assign(n, 0.0);
    c.pressure.assign(n, 0.0);
    c.lifted.assign(n, 0);
    auto corner = [&](std::size_t i) { return !w.modulus || w.corner[i] != 0; };
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (corner(i)) largest = std::max(largest, std::fabs(slab(i)));
    c.lifts = kLiftedGaps * st.toler * largest;
    const double fades = std::max(kFadingShare * c.lifts, st.toler * largest);
    for (std::size_t i = 0; i < n; ++i) {
        if (!corner(i)) continue;
        const int p = static_cast<int>(i) + 1;
        const double wp = side * slab(i), s = st.settlements(p), k = st.soil_stiffness(p);
        const double area = w.node_area[i];
        c.above[i] = (std::isfinite(s) ? side * s : 0.0) - wp;
        c.lifted[i] = c.above[i] > c.lifts ? 1 : 0;
        // The pressure (with 8- and 9-node elements the modulus times the
        // deflection, else the reaction over the node's area).
        double pressure = k > 0.0 && wp > 0.0 ? k * wp : 0.0;
        if (!w.modulus) pressure = area > 0.0 ? pressure / area : 0.0;
        if (!std::isfinite(pressure)) pressure = 0.0;
        if (c.lifted[i] != 0) {
            if (pressure > 0.0 && area > 0.0) {
                const double half = 0.5 * std::sqrt(area);
                const double own =
                    4.0 * mindlin_influence(half, half, pressure, st.half_space->esoil, st.half_space->psoil);
                if (std::isfinite(own)) c.above[i] = std::max(c.above[i] - own, c.lifts);
            }
            continue;
        }
        if (c.above[i] > fades) pressure *= c.lifts > fades ? (c.lifts - c.above[i]) / (c.lifts - fades) : 0.0;
        c.pressure[i] = pressure;
    }
    return c;
}

// The signed distance of each corner node from the edge of the contact zone,
// positive where the slab bears: along each element side from a node that
// bears (its pressure) to one that has lifted (its height above the settled
// surface beyond the one at which it lifts) the edge lies where
// edge_position puts it; a node takes its nearest such edge, and one without
// a side that crosses the edge lies far from it.
std::vector<double> contact_distance(RunState& st, const CornerContact& c) {
    const std::size_t n = static_cast<std::size_t>(std::max(st.npoin, 0));
    constexpr double kFar = 1.0e300;
    std::vector<double> distance(n);
    for (std::size_t i = 0; i < n; ++i) distance[i] = c.lifted[i] != 0 ? -kFar : kFar;
    const double modulus = st.half_space->esoil / (1.0 - st.half_space->psoil * st.half_space->psoil);
    for (int el = 1; el <= st.nelem; ++el)
        for (int k = 1; k <= 4; ++k) {
            int a = st.lnods(k, el), b = st.lnods(k == 4 ? 1 : k + 1, el);
            if (c.lifted[static_cast<std::size_t>(a - 1)] == c.lifted[static_cast<std::size_t>(b - 1)]) continue;
            if (c.lifted[static_cast<std::size_t>(a - 1)] != 0) std::swap(a, b);
            const std::size_t bears = static_cast<std::size_t>(a - 1), lifts = static_cast<std::size_t>(b - 1);
            const double length = std::hypot(st.coord(2, a) - st.coord(2, b), st.coord(3, a) - st.coord(3, b));
            const double t = edge_position(c.pressure[bears], c.above[lifts] - c.lifts, length, modulus);
            distance[bears] = std::min(distance[bears], t * length);
            distance[lifts] = std::max(distance[lifts], -(1.0 - t) * length);
        }
    return distance;
}

// The distances of element el's corners from the edge of the contact zone,
// bounded by its longest side, so that the far values do not swamp the near
// ones inside it.
void corner_distances(RunState& st, int el, const std::vector<double>& distance, double f[4]) {
    double longest = 0;
    for (int c = 1; c <= 4; ++c) {
        const int a = st.lnods(c, el), b = st.lnods(c == 4 ? 1 : c + 1, el);
        longest = std::max(longest, std::hypot(st.coord(2, a) - st.coord(2, b), st.coord(3, a) - st.coord(3, b)));
    }
    for (int c = 1; c <= 4; ++c)
        f[c - 1] = std::clamp(distance[static_cast<std::size_t>(st.lnods(c, el) - 1)], -longest, longest);
}

double interpolated_distance(const double f[4], double xi, double eta) {
    double v = 0;
    for (int c = 1; c <= 4; ++c) v += bilinear_corner(c, xi, eta) * f[c - 1];
    return v;
}

// The area of element el where the slab bears: where the distance
// from the edge of the contact zone, interpolated bilinearly from its
// corners, is positive (summed over kEdgeCells x kEdgeCells cells of the
// element's square of natural coordinates, each by its true area).
constexpr int kEdgeCells = 16;

double bearing_area(RunState& st, int el, const std::vector<double>& distance) {
    double f[4];
    corner_distances(st, el, distance, f);
    if (!(std::max({f[0], f[1], f[2], f[3]}) > 0.0)) return 0.0;
    ShapeCommon sc;
    double area = 0;
    const double step = 2.0 / kEdgeCells;
    for (int i = 0; i < kEdgeCells; ++i)
        for (int j = 0; j < kEdgeCells; ++j) {
            const double xi = -1.0 + (i + 0.5) * step, eta = -1.0 + (j + 0.5) * step;
            if (!(interpolated_distance(f, xi, eta) > 0.0)) continue;
            shape_functions(sc, xi, eta, st.nnode);
            area += step * step * area_jacobian(st, sc, el, st.nnode);
        }
    return area;
}

// The nodes off the soil, one flag per node: those where the distance from
// the edge of the contact zone, interpolated as for the area in the first
// element that holds them, is not positive.
std::vector<char> lifted_nodes(RunState& st, const std::vector<double>& distance) {
    // The natural coordinates of the nodes of an element: corners, mid-sides,
    // centre.
    static constexpr double kXi[9] = {-1, 1, 1, -1, 0, 1, 0, -1, 0}, kEta[9] = {-1, -1, 1, 1, -1, 0, 1, 0, 0};
    std::vector<char> seen(static_cast<std::size_t>(std::max(st.npoin, 0)), 0), lifted(seen.size(), 0);
    for (int el = 1; el <= st.nelem; ++el) {
        double f[4];
        corner_distances(st, el, distance, f);
        for (int a = 1; a <= std::min(st.nnode, 9); ++a) {
            const std::size_t p = static_cast<std::size_t>(st.lnods(a, el) - 1);
            if (seen[p] != 0) continue;
            seen[p] = 1;
            lifted[p] = interpolated_distance(f, kXi[a - 1], kEta[a - 1]) > 0.0 ? 0 : 1;
        }
    }
    return lifted;
}

// One definition of a lifted node serves the count, the share, the printed
// pressures and the zone the program greys, and the count of a run that does
// not settle: the slab stands above the settled soil there, beyond the edge
// of the contact zone placed between the corners from the pressures of those
// that bear and the gaps of those that lifted.  A node whose spring the
// iteration left at zero bears nothing, so it counts as standing at that
// edge.  `distance` holds each corner's distance from that edge.
struct LiftedNodes {
    std::vector<double> distance;
    std::vector<char> flags;
};

LiftedNodes lifted_off(RunState& st, const SoilWeights& w, double side, bool iterating) {
    LiftedNodes off;
    off.distance = contact_distance(st, corner_contact(st, w, side, iterating));
    for (int p = 1; p <= st.npoin; ++p)
        if (!(st.soil_stiffness(p) > 0.0)) {
            double& d = off.distance[static_cast<std::size_t>(p - 1)];
            d = std::min(d, 0.0);
        }
    off.flags = lifted_nodes(st, off.distance);
    for (int p = 1; p <= st.npoin; ++p)
        if (!(st.soil_stiffness(p) > 0.0)) off.flags[static_cast<std::size_t>(p - 1)] = 1;
    return off;
}

// Where the resultant of the soil reactions lies against the slab: its
// size, its distance from the centre of the slab's area and how far the slab
// reaches from that centre in its direction (distance 0 and reach 0 where
// the reactions have no resultant).
struct Resultant {
    double load = 0, distance = 0, reach = 0;
    double y = 0, z = 0;  // where it lies, from the site reference of the first node
};

Resultant reaction_resultant(RunState& st, const SoilWeights& w) {
    Resultant r;
    // Moments about the site reference of the first node, whose products
    // keep their digits wherever the slab lies.
    if (st.npoin <= 0) return r;
    const double y0 = site_reference(st.coord(2, 1)), z0 = site_reference(st.coord(3, 1));
    auto y = [&](int p) { return st.coord(2, p) - y0; };
    auto z = [&](int p) { return st.coord(3, p) - z0; };
    double force = 0, fy = 0, fz = 0;
    if (!w.modulus) {
        for (int p = 1; p <= st.npoin; ++p) {
            const double f = st.soil_stiffness(p) * deflection(st, p);
            force += f, fy += f * y(p), fz += f * z(p);
        }
    } else {
        for_soil_points(st, [&](ShapeCommon& sc, int el, double k, double wg, double dv) {
            double yg = 0, zg = 0;
            for (int a = 1; a <= st.nnode; ++a) yg += sc.N(a) * y(st.lnods(a, el)), zg += sc.N(a) * z(st.lnods(a, el));
            const double f = k * wg * dv;
            force += f, fy += f * yg, fz += f * zg;
        });
    }
    if (!(std::fabs(force) > 0.0) || !std::isfinite(fy) || !std::isfinite(fz)) return r;
    // The centre of the slab's area.
    double area = 0, cy = 0, cz = 0;
    for (int el = 1; el <= st.nelem; ++el) {
        double ey = 0, ez = 0;
        for (int c = 1; c <= 4; ++c) ey += 0.25 * y(st.lnods(c, el)), ez += 0.25 * z(st.lnods(c, el));
        const double a = w.area[static_cast<std::size_t>(el - 1)];
        area += a, cy += a * ey, cz += a * ez;
    }
    if (!(area > 0.0)) return r;
    cy /= area, cz /= area;
    const double dy = fy / force - cy, dz = fz / force - cz;
    r.y = fy / force, r.z = fz / force;
    r.load = std::fabs(force);
    r.distance = std::hypot(dy, dz);
    if (!(r.distance > 0.0)) return r;
    for (int p = 1; p <= st.npoin; ++p) r.reach = std::max(r.reach, ((y(p) - cy) * dy + (z(p) - cz) * dz) / r.distance);
    return r;
}

// The first update of an increment: while the whole slab bears, the soil
// reactions hold all the vertical loads (no support holds the deflection),
// so their resultant is that of the loads.  A resultant beyond the slab (the
// farthest node from the centre of its area in that direction) has no
// answer on a soil that cannot pull: the slab overturns.  Lines on the
// listing and the message file say so and what to change; true then.
bool resultant_beyond_slab(RunState& st, const SoilWeights& w) {
    for (int i = 1; i <= st.nvfix; ++i)
        if (holds(st.fixcod(1, i))) return false;
    const Resultant r = reaction_resultant(st, w);
    if (r.load > 0.0) {
        HalfSpaceState& soil = *st.half_space;
        soil.load_centre_known = true;
        soil.load_y = r.y, soil.load_z = r.z;
    }
    if (!(r.distance > 0.0) || r.distance <= r.reach) return false;
    const double moment = r.load * r.distance;
    char text[320];
    std::snprintf(text, sizeof text,
                  " *** Mindlin soil: the resultant of the vertical loads (%.6g) lies %.2f m from the centre of the "
                  "slab, which reaches %.2f m in that direction: a soil that cannot pull cannot hold it, the slab "
                  "overturns",
                  r.load, r.distance, r.reach);
    report_run_error(st, text);
    std::snprintf(text, sizeof text,
                  " *** make the moment of the loads about the centre of the slab (now %.6g) smaller than the "
                  "vertical load times %.2f m (%.6g), or the vertical load larger than %.6g",
                  moment, r.reach, r.load * r.reach, moment / r.reach);
    report_run_error(st, text);
    return true;
}

}  // namespace

void half_space_start(RunState& st) {
    st.half_space->last = HalfSpaceLastUpdate{};
    st.half_space->edge_rule.clear();
    st.half_space->bearing = 0;
    st.half_space->history.clear();
    if (st.nnode <= 4) return;
    // The initial stiffness of every node spread evenly over the slab.
    const SoilWeights w = soil_weights(st);
    if (!(w.total_area > 0.0)) return;
    const double k0 = st.ksoil0 * st.npoin / w.total_area;
    st.soil_stiffness.fill(k0);
    st.soil_stiffness_new.fill(k0);
    st.soil_stiffness_restart.fill(k0);
    store_springs(st, w);
}

void half_space_store_springs(RunState& st) { store_springs(st, soil_weights(st)); }

namespace {

// The values of the iteration: every node, or the corners of 8- and 9-node
// elements.
bool counts(const SoilWeights& w, int p) { return !w.modulus || w.corner[static_cast<std::size_t>(p - 1)] != 0; }

// Nodal soil reactions at the total deflection (pressures with 8- and
// 9-node elements); a node out of contact has none.  Gives the mean value of
// the nodes in contact.
double nodal_reactions(RunState& st, const SoilWeights& w, double side, std::vector<double>& force) {
    double contact_sum = 0;
    int contact = 0;
    for (int p = 1; p <= st.npoin; ++p) {
        if (!counts(w, p)) continue;
        const double wp = deflection(st, p);
        if (side * wp > 0.0) force[static_cast<std::size_t>(p - 1)] = wp * st.soil_stiffness(p);
        if (st.soil_stiffness(p) > 0.0) contact_sum += st.soil_stiffness(p), ++contact;
    }
    return contact > 0 ? contact_sum / contact : st.ksoil0;
}

// The settlements of the half-space under the reactions; false (with the
// element named and the status set) for an element without area.
// `carried_change`: see element_loads.
bool half_space_settlements(RunState& st, const SoilWeights& w, const std::vector<double>& force, int& status,
                            double carried_change = 0.0) {
    const int npoin = st.npoin;
    // With 4-node elements each node's reaction is shared evenly among its
    // elements.
    std::vector<double> shares;
    if (!w.modulus) {
        shares.assign(force.size(), 0.0);
        for (int p = 1; p <= npoin; ++p) {
            const int count = p <= st.node_element_list.npoin() ? st.node_element_list.count(p) : 0;
            if (count > 0) shares[static_cast<std::size_t>(p - 1)] = force[static_cast<std::size_t>(p - 1)] / count;
        }
    }
    const std::vector<double>& nodal_loads = w.modulus ? force : shares;
    element_loads(st, w, nodal_loads, carried_change);
    int bad = 0;
    // The half-space is loaded over the quarters of the elements round their
    // corner nodes: with 4-node elements each node's share bears on its own
    // quarter of each of its elements, so that there are as many loaded areas
    // as nodes whose settlement the iteration matches.
    half_space_quarter_soil(st.settlements.data(), st.element_soil_loads.data(), nodal_loads.data(), st.coord.data(),
                            st.lnods.data(), st.half_space->esoil, st.half_space->psoil, st.nnode, st.nelem, st.ndime,
                            npoin, bad, st.half_space->quarters, &st.half_space->sums);
    if (bad == 0) return true;
    const int id = static_cast<std::size_t>(bad) <= st.element_ids.size() ? st.element_ids(bad) : bad;
    report_run_error(st, "Mindlin soil: element " + std::to_string(id) + " has no area; no soil pressure");
    status = kStatusSoilGeometry;
    return false;
}

// The gap of a node in contact as the soil's own test counts it (positive
// inside the settled surface): it must not stand inside the settled
// surface; where it stands above it, it carries a pressure the soil does
// not give, which counts as far as its value `fresh` against the mean one.
double counted_gap(double gap, double fresh, double mean) {
    return gap > 0.0 ? gap : gap * std::min(1.0, fresh / mean);
}

// The new value of node p: reaction (`force`) over settlement where the
// slab presses on the soil, none where it lifts; see new_values.  `within`
// is the gap the convergence test allows; `starved_rest` keeps starved
// values at their plain update (see starved_values_rest).
double updated_value(RunState& st, const SoilWeights& w, double force, int p, double side, double mean, double within,
                     bool starved_rest) {
    const double s = st.settlements(p), wp = deflection(st, p);
    const bool known = s != 0.0 && std::isfinite(s);
    // Positive where the slab stands inside the settled surface.
    const double gap = known ? side * (wp - s) : 0.0;
    const double current = st.soil_stiffness(p);
    if (!(current > 0.0)) return side * (wp - s) > 0.0 ? contact_value(st, p, mean) : current;
    double fresh = current;
    if (side * wp < 0.0) {
        fresh = 0.0;
    } else if (known) {
        const double k = force / s;
        if (std::isfinite(k)) fresh = k;
    }
    // A spring starved against the others, where the slab presses into the
    // settled surface: its reaction is lost beside theirs and the plain
    // update would take many iterations to bring it back.  It takes the
    // value of its neighbours, or the one that closes a share of its gap
    // where that is less.
    if (!starved_rest && fresh > 0.0 && fresh < kStarvedShare * mean && gap > within) {
        const double closing = closing_value(st, w, p, side * force, gap, side * wp);
        const double neighbours = contact_value(st, p, mean);
        fresh = std::max(fresh, closing > 0.0 ? std::min(neighbours, closing) : neighbours);
    }
    // A collapsed one where the slab stands above it: the node lifts.
    if (fresh > 0.0 && fresh < kCollapsedShare * mean && gap < -within) fresh = 0.0;
    return fresh;
}

// New values into soil_stiffness_new: reaction over settlement where the
// slab presses on the soil; none where it lifts (it moves up); a lifted node
// that presses into the settled surface again comes back with the value of
// its neighbours in contact.  Records what the update saw in st.half_space->last
// and tells whether the iteration settled.
bool new_values(RunState& st, const SoilWeights& w, const std::vector<double>& force, double side, double mean,
                bool starved_rest) {
    const int npoin = st.npoin;
    HalfSpaceLastUpdate& last = st.half_space->last;
    last = HalfSpaceLastUpdate{};
    for (int p = 1; p <= npoin; ++p)
        if (counts(w, p)) last.largest = std::max(last.largest, std::fabs(deflection(st, p)));
    const double within = st.toler * last.largest;
    double change = 0.0, size = 0.0;
    for (int p = 1; p <= npoin; ++p) {
        if (!counts(w, p)) continue;
        const std::size_t i = static_cast<std::size_t>(p - 1);
        const double s = st.settlements(p), wp = deflection(st, p);
        const bool known = s != 0.0 && std::isfinite(s);
        // Positive where the slab stands inside the settled surface.
        const double gap = known ? side * (wp - s) : 0.0;
        const double current = st.soil_stiffness(p);
        const double fresh = updated_value(st, w, force[i], p, side, mean, within, starved_rest);
        if ((fresh > 0.0) != (current > 0.0)) {
            last.switched.push_back(p);
            if (fresh > 0.0) last.entered.push_back(p);
        }
        const double off = std::fabs(counted_gap(gap, fresh, mean));
        if (fresh > 0.0 && current > 0.0 && known && off > last.mismatch) last.mismatch = off, last.mismatch_node = p;
        if (!(fresh > 0.0) && gap > last.sunk) last.sunk = gap, last.sunk_node = p;
        st.soil_stiffness_new(p) = fresh;
        change += (fresh - current) * (fresh - current);
        size += fresh * fresh;
        if (fresh != current)
            last.worst.push_back({std::fabs(fresh - current) / std::max(std::fabs(fresh), std::fabs(current)), p});
    }
    change = std::sqrt(change);
    size = std::sqrt(size);
    last.change = size > 0.0 ? change / size : change;
    const std::size_t named = std::min(kNamedNodes, last.worst.size());
    std::partial_sort(last.worst.begin(), last.worst.begin() + static_cast<std::ptrdiff_t>(named), last.worst.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    last.worst.resize(named);
    // Settled only where every node in contact stands on the soil it
    // settles: a norm over all nodes cannot see one whose spring is a
    // thousandth of the others'.
    const bool converged = last.switched.empty() && (change == 0.0 || change / size <= st.toler) &&
                           last.mismatch <= within && last.sunk <= within;
    last.settled = converged;
    return converged;
}

// When the nodes of this update's mixture are those of the history's
// iterates less some whose values had faded below kFadedShare of the mean
// (springs that collapsed as their nodes lift), drops those nodes from the
// history and gives true: the earlier iterates of the others still tell
// where they are going, where a fresh history would start the mixing over
// with every batch of such nodes.  False when any other node came or went,
// or when the values would change from logarithmic mixing to linear (with
// 8- and 9-node elements every corner bore before).
bool drop_faded_nodes(RunState& st, const SoilWeights& w, const std::vector<int>& in, double mean, int counted) {
    HalfSpaceState& soil = *st.half_space;
    const std::vector<int>& before = soil.history_nodes;
    if (soil.history.iterates.empty() || soil.history.iterates.front().size() != before.size()) return false;
    if (w.modulus && before.size() == static_cast<std::size_t>(counted)) return false;
    std::vector<std::size_t> kept;
    std::size_t j = 0;
    for (int p : in) {
        for (; j < before.size() && before[j] != p; ++j)
            if (!(st.soil_stiffness(before[j]) < kFadedShare * mean)) return false;
        if (j == before.size()) return false;
        kept.push_back(j++);
    }
    for (; j < before.size(); ++j)
        if (!(st.soil_stiffness(before[j]) < kFadedShare * mean)) return false;
    soil.history.keep(kept);
    return true;
}

// The next values: the new ones mixed with the earlier iterates of the
// increment over the nodes in contact while the contact zone stands, else
// the new ones themselves.
void next_values(RunState& st, const SoilWeights& w, double mean) {
    const int npoin = st.npoin;
    std::vector<int> in;
    int counted = 0;
    for (int p = 1; p <= npoin; ++p) {
        if (counts(w, p) && st.soil_stiffness_new(p) > 0.0) in.push_back(p);
        counted += counts(w, p) ? 1 : 0;
    }
    std::vector<double> x(in.size()), fresh(in.size()), next;
    // The mixture needs values positive and finite on both sides of the
    // step. A contact zone that changed starts the history afresh from this
    // iterate, so that the mixing resumes at the next update, unless only
    // nodes whose values had faded left it.
    if (!st.half_space->last.switched.empty() && !drop_faded_nodes(st, w, in, mean, counted))
        st.half_space->history.clear();
    st.half_space->history_nodes = in;
    bool mixable = !in.empty();
    for (std::size_t k = 0; k < in.size(); ++k) {
        x[k] = st.soil_stiffness(in[k]);
        fresh[k] = st.soil_stiffness_new(in[k]);
        mixable = mixable && x[k] > 0.0 && fresh[k] > 0.0 && std::isfinite(x[k]) && std::isfinite(fresh[k]);
    }
    if (!mixable || !st.half_space->accelerate) {
        st.half_space->history.clear();
        for (int p = 1; p <= npoin; ++p)
            if (counts(w, p)) st.soil_stiffness(p) = st.soil_stiffness_new(p);
        return;
    }
    // The soil modulus of 8- and 9-node elements is mixed in its logarithm
    // while the whole slab bears (every value settles on a positive one
    // there); at the edge of a contact zone it goes to zero.  Mixed as it
    // is, where part of the slab lifted, a modulus of more than twice the
    // mean stays within twice its plain update (the whole mixed step taken
    // only so far where one would go further): the corners of the slab and
    // those beside a column bear many times the mean modulus and make most
    // of the unweighted fit, which threw one of them to a ninth or a
    // fourteenth of its plain update and the next time to four times it (a
    // corner of an 8 x 5 m 8-node slab on two columns of 1200, between 126
    // and 12,000 while its plain update rose by 10 to 25 % an update:
    // unsettled after 200 updates).
    const bool logarithmic = w.modulus && in.size() == static_cast<std::size_t>(counted);
    anderson_step(st.half_space->history, x, fresh, next, logarithmic, w.modulus);
    for (int p = 1; p <= npoin; ++p)
        if (counts(w, p)) st.soil_stiffness(p) = 0.0;
    for (std::size_t k = 0; k < in.size(); ++k) st.soil_stiffness(in[k]) = next[k];
}

// Starts the mixing afresh when the contact zone stood for the last
// kStalledUpdates updates and none of them changed the values by less than
// the update before them.  The rules with a threshold (starved values, gap
// closing) act at some of those updates and not at others, so that the
// kept iterates no longer tell where the values go, and a mixture built on
// them holds the change where it is: an 8-node mat stood so for 150 plate
// solutions with the change at the tolerance and never settled.  A history
// that still brings the change down at any of these updates goes on.
void restart_stalled_mixing(HalfSpaceState& soil) {
    std::vector<double>& changes = soil.standing_changes;
    if (!soil.last.switched.empty()) {
        changes.clear();
        return;
    }
    changes.push_back(soil.last.change);
    const std::size_t n = changes.size();
    if (n <= kStalledUpdates || soil.history.iterates.empty()) return;
    const double before = changes[n - 1 - kStalledUpdates];
    if (*std::min_element(changes.end() - static_cast<std::ptrdiff_t>(kStalledUpdates), changes.end()) < before) return;
    soil.history.clear();
    changes.clear();
}

// The mean modulus of the corner nodes that carry a reaction in f at the
// deflection of this plate solution.
double mean_modulus(const RunState& st, const SoilWeights& w, const std::vector<double>& f) {
    double sum = 0.0;
    int n = 0;
    for (int p = 1; p <= st.npoin; ++p) {
        const double fp = f[static_cast<std::size_t>(p - 1)];
        if (!counts(w, p) || !(fp > 0.0)) continue;
        sum += fp / deflection(st, p);
        ++n;
    }
    return n > 0 ? sum / n : 0.0;
}

// Whether the sweeps of this update hold their common level: on 8- and
// 9-node slabs where every corner bears in the plain update (reactions
// plain) and none went in or out of contact at it.
bool holds_sweep_level(const RunState& st, const SoilWeights& w, const std::vector<double>& plain) {
    if (st.nnode <= 4 || !st.half_space->last.switched.empty()) return false;
    for (int p = 1; p <= st.npoin; ++p)
        if (counts(w, p) && !(plain[static_cast<std::size_t>(p - 1)] > 0.0)) return false;
    return true;
}

// A slab that bears everywhere from a stiff start stands a little inside
// the settled surface or a little above it as a whole, and the sweeps then
// raise or lower every modulus together; the plate answers such a common
// level in full, and the whole slab swung about its answer for a dozen
// updates and more.  A sweep's values (reactions next) are scaled so that
// their mean modulus keeps kSweptLevelKept of its move from the plain
// update's: the sweeps still shape the values, and their level follows
// only part way.  Scaled back in full, the swept level held a slab off its
// answer where it lies a little below the plain update's near the answer.
void hold_sweep_level(const RunState& st, const SoilWeights& w, const std::vector<double>& plain,
                      std::vector<double>& next) {
    if (!holds_sweep_level(st, w, plain)) return;
    const double level = mean_modulus(st, w, plain), swept = mean_modulus(st, w, next);
    if (!(level > 0.0) || !(swept > 0.0)) return;
    const double scale = (level + kSweptLevelKept * (swept - level)) / swept;
    for (double& f : next) f *= scale;
}

// Further sweeps of the update over the soil alone, the deflection of this
// plate solution held: each loads the half-space with the new values times
// the deflection and takes reaction over settlement again at every node
// that bore before and after the update.  A node whose own load adds little
// to its settlement (most of it comes from its neighbours') moves by only a
// small share of its error in each update, so that the values creep over
// dozens of plate solutions; a sweep costs one settlement sum, and while
// the slab hardly answers such local changes of its springs it does the
// work of a plate solution.  The sweeps stop before one would carry a
// node's reaction beyond kSweepReach of the plain update's (a node whose
// settlement hardly answers its own load runs away at a held deflection).
// Where the slab meets the settled surface a sweep changes nothing, so the
// converged values are those of the plain update.  The update's
// settlements and element loads are restored for the results.
void soil_sweeps(RunState& st, const SoilWeights& w, double side, int& status) {
    const int npoin = st.npoin;
    const std::vector<double> settlements = st.settlements.vec(), loads = st.element_soil_loads.vec();
    std::vector<double> force(static_cast<std::size_t>(std::max(npoin, 0)), 0.0);
    for (int p = 1; p <= npoin; ++p) {
        const double wp = deflection(st, p);
        if (counts(w, p) && st.soil_stiffness_new(p) > 0.0 && st.soil_stiffness(p) > 0.0 && side * wp > 0.0)
            force[static_cast<std::size_t>(p - 1)] = st.soil_stiffness_new(p) * wp;
    }
    const std::vector<double> plain = force;
    for (int sweep = 0; sweep < kSoilSweeps; ++sweep) {
        if (!half_space_settlements(st, w, force, status)) return;
        std::vector<double> next = force;
        bool within = true;
        for (std::size_t i = 0; i < next.size() && within; ++i) {
            const double s = st.settlements(static_cast<int>(i) + 1);
            if (!(next[i] > 0.0) || !std::isfinite(s) || !(side * s > 0.0)) continue;
            next[i] *= deflection(st, static_cast<int>(i) + 1) / s;
            within = next[i] < kSweepReach * plain[i] && next[i] * kSweepReach > plain[i];
        }
        if (!within) break;
        hold_sweep_level(st, w, plain, next);
        force = std::move(next);
    }
    for (int p = 1; p <= npoin; ++p) {
        const double f = force[static_cast<std::size_t>(p - 1)];
        if (f > 0.0) st.soil_stiffness_new(p) = f / deflection(st, p);
    }
    std::copy(settlements.begin(), settlements.end(), st.settlements.vec().begin());
    std::copy(loads.begin(), loads.end(), st.element_soil_loads.vec().begin());
}

// Whether this update takes exactly the nodes that the update before
// switched back to where they were: those that lifted return and those that
// returned lift.  Sweeps on both sides of such a swing drive the slab
// between two states: a rigid 9-node rectangle loaded off its centre swung
// between two tilts, one five times the other, for twenty plate solutions,
// lifting and returning the same few corners each time, until an update
// that switched too many nodes to sweep ended it.  An update without sweeps
// settles between the two (kSwingsInARow).
bool swings_back(const HalfSpaceLastUpdate& before, const HalfSpaceLastUpdate& now) {
    if (now.switched.empty() || now.switched != before.switched) return false;
    auto entered = [](const std::vector<int>& v, int p) { return std::binary_search(v.begin(), v.end(), p); };
    return std::all_of(now.switched.begin(), now.switched.end(),
                       [&](int p) { return entered(before.entered, p) != entered(now.entered, p); });
}

// Whether the kSwingCorners or more corners that leave the contact zone at
// this update are mostly among those that came into it within the last
// kSwingMemory updates: a swing over a longer cycle than swings_back sees.
// A 14 x 9 m 8-node mat on two columns brought a row of 9 to 14 corners
// along its edge into contact every fourth update and lifted them again at
// the next, with a few of their neighbours, so that the sets were never
// the same.  Records the update at which each corner came in.
bool swings_again(RunState& st) {
    HalfSpaceState& soil = *st.half_space;
    const HalfSpaceLastUpdate& last = soil.last;
    soil.entered_at.resize(static_cast<std::size_t>(std::max(st.npoin, 0)), 0);
    std::size_t left = 0, recent = 0;
    for (int p : last.switched) {
        if (std::binary_search(last.entered.begin(), last.entered.end(), p)) continue;
        const int at = soil.entered_at[static_cast<std::size_t>(p - 1)];
        ++left;
        recent += at > 0 && st.iter - at <= kSwingMemory ? 1 : 0;
    }
    for (int p : last.entered) soil.entered_at[static_cast<std::size_t>(p - 1)] = st.iter;
    return left >= kSwingCorners && 2 * recent > left;
}

// Pauses the sweeps for kSwingPause updates (8- and 9-node elements) where
// the contact zone swung over a longer cycle, or where the change jumped as
// corners left right after an update that brought some in.  The sweeps at
// the updates between drove the slab back onto the corners it had just
// lifted; without them for a few updates the zone stands.  Either used to
// end in a jump that stopped the sweeps for the increment, and the run then
// crept without them for forty updates.  A swing that swings_back sees is
// left to its own rule.
void pause_swinging_sweeps(RunState& st, const SoilWeights& w, const HalfSpaceLastUpdate& before) {
    if (!w.modulus) return;
    HalfSpaceState& soil = *st.half_space;
    const HalfSpaceLastUpdate& last = soil.last;
    const bool again = swings_again(st);
    const bool jumped = !last.switched.empty() && last.change > kSweepJump * before.change;
    if (!swings_back(before, last) && (again || (jumped && !before.entered.empty())))
        soil.sweeps_resume = st.iter + kSwingPause;
}

// Whether this update sweeps: not at the first of the increment (its values
// come from the starting stiffness, not from the soil), not once the
// iteration has settled or its contact zone moves; a largest deflection
// that swings between two updates of one contact zone, or a change of the
// values that jumps while the zone moves, after an update that swept, stops
// the sweeps for the increment (the slab or the edge of the contact zone
// answers them instead of standing still).  With 8- and 9-node elements
// the swing counts only once the values change by no more than
// kClosingChange: until then their corner moduli still move by tens of per
// cent an update and the largest deflection swings with them, sweeps or
// not, and a fine mesh that lost its sweeps that early crept for a hundred
// plate solutions.  The kSwingsInARow-th update in a row that swings the
// contact zone back (see swings_back) does not sweep, nor does an update
// that pause_swinging_sweeps paused, whose jump stops nothing.  Starting or
// stopping them changes the update, so the history of the mixing starts
// afresh.
bool sweeping(RunState& st, const SoilWeights& w, bool converged, const HalfSpaceLastUpdate& before) {
    HalfSpaceState& soil = *st.half_space;
    const HalfSpaceLastUpdate& last = soil.last;
    const double largest_before = before.largest, change_before = before.change;
    soil.swings = swings_back(before, last) ? soil.swings + 1 : 0;
    const bool paused = st.iter < soil.sweeps_resume;
    const bool steady = !w.modulus || change_before <= kClosingChange;
    if (soil.swept && steady && last.switched.empty() &&
        std::fabs(last.largest - largest_before) > kSweepSwing * largest_before)
        soil.sweeps = false;
    if (soil.swept && !paused && !last.switched.empty() && last.change > kSweepJump * change_before)
        soil.sweeps = false;
    const bool sweep = soil.sweeps && !paused && !converged && st.iter > 1 &&
                       static_cast<double>(last.switched.size()) <= kSweepSwitchedShare * st.npoin &&
                       soil.swings < kSwingsInARow;
    if (sweep != soil.swept) soil.history.clear();
    soil.swept = sweep;
    return sweep;
}

// The values the Newton step gives the nodes it moves.
struct NewtonValues {
    std::vector<int> corners;
    std::vector<double> values;
};

// The Newton step through the plate (newton_step).  It takes over from the
// mixing from update kNewtonFrom of an increment (kNewtonFromSprings with
// 4-node elements, whose runs the mixing settles by then keep their
// results as they were), once the values change by at most kNewtonChange
// (or the tolerance, where that is looser), and keeps the increment from
// there: most runs settle before, where the mixing costs a plate solution
// an update and each product of the step a side solve of the plate, as
// dear as one.  Where the step's weighted gaps did not fall below
// kNewtonSlow of the last step's, the share of the step taken halves; where
// they fell by at least half that share of themselves, it doubles back
// towards the whole step.
// Each GMRES solve takes at most kKrylovSteps products (a side solve of
// the plate and a settlement sum each) and stops where the weighted gaps
// it leaves are kKrylovShare of those it started from: the next plate
// solution measures the gaps again, so a step right to two digits costs
// the iteration nothing.  The contact zone the step predicts is put right
// up to kActiveSetRounds times.  A corner's rise is measured in the larger
// of its modulus and the mean (a faint corner may then lift in one step);
// a step keeps a modulus within kNewtonReach times its value, and an
// entering corner within kEnteringReach times the mean.  The settlements' answer
// is the difference of two sums for a change of kNewtonDifference of the
// largest rise (the rim strips make the sums slightly nonlinear).  A
// corner the step would take below kCollapsedShare of the mean lifts where
// the slab stands above the settled surface by more than the allowed gap;
// elsewhere it keeps kNewtonFloor of its modulus (an entering one
// kFadedShare of the mean), and the updates lift it if it does not bear.
constexpr int kNewtonFrom = 12;
constexpr int kNewtonFromSprings = 20;
constexpr double kNewtonChange = kClosingChange;
constexpr int kKrylovSteps = 40;
constexpr double kKrylovShare = 1e-2;
constexpr int kActiveSetRounds = 4;
constexpr double kNewtonReach = 2.0;
constexpr double kEnteringReach = 3.0;
constexpr double kNewtonSlow = 0.9;
constexpr double kNewtonDifference = 1e-3;
constexpr double kNewtonFloor = 0.5;

// The element right-hand sides of the rises `rise` (per node) of the
// iteration's values at the slab's deflection: with 8- and 9-node elements
// the soil terms the corner moduli's rises add to the elements (as
// half_space_element_block forms them), with 4-node elements each node's
// spring on the first of its elements; taken off the loads.
void rise_loads(RunState& st, const SoilWeights& w, const std::vector<double>& rise, double side,
                std::vector<double>& rhs) {
    const std::size_t nevab = static_cast<std::size_t>(st.nnode) * 6;
    std::fill(rhs.begin(), rhs.end(), 0.0);
    if (!w.modulus) {
        for (int p = 1; p <= std::min(st.npoin, st.node_element_list.npoin()); ++p) {
            const double r = rise[static_cast<std::size_t>(p - 1)], wp = deflection(st, p);
            if (r == 0.0 || st.node_element_list.count(p) == 0 || side * wp < 0.0) continue;
            const int el = st.node_element_list.row(p)[0];
            for (int a = 1; a <= st.nnode; ++a)
                if (st.lnods(a, el) == p) {
                    rhs[static_cast<std::size_t>(el - 1) * nevab + static_cast<std::size_t>(a - 1) * 6] -= r * wp;
                    break;
                }
        }
        return;
    }
    for (int el = 1; el <= st.nelem; ++el) {
        double corner[4];
        bool any = false;
        for (int c = 1; c <= 4; ++c) {
            corner[c - 1] = rise[static_cast<std::size_t>(st.lnods(c, el) - 1)];
            any = any || corner[c - 1] != 0.0;
        }
        if (!any) continue;
        double* r = &rhs[static_cast<std::size_t>(el - 1) * nevab];
        half_space_soil_points(st, el, [&](ShapeCommon& sc, double, double dv, double s, double t) {
            const double wg = point_deflection(st, sc, el);
            if (side * wg < 0.0) return;
            double f = 0.0;
            for (int c = 1; c <= 4; ++c) f += bilinear_corner(c, s, t) * corner[c - 1];
            f *= wg * dv;
            for (int a = 1; a <= st.nnode; ++a) r[static_cast<std::size_t>(a - 1) * 6] -= sc.N(a) * f;
        });
    }
}

// The change of the force the slab puts on the soil (the sum of the
// element soil terms times the deflection) for the rises whose loads are
// `rhs` and the deflection's change `moved`: the settlement sums of 8- and
// 9-node elements carry that force in full (element_loads).
double carried_change(const RunState& st, const SoilWeights& w, const std::vector<double>& rhs,
                      const std::vector<double>& moved) {
    if (!w.modulus || st.soil_blocks.dim2() != static_cast<std::size_t>(st.nelem)) return 0.0;
    const std::size_t nn = static_cast<std::size_t>(st.nnode);
    double change = 0.0;
    for (int el = 1; el <= st.nelem; ++el) {
        const double* block = &st.soil_blocks(1, el);
        for (std::size_t a = 0; a < nn; ++a) {
            change -= rhs[static_cast<std::size_t>(el - 1) * nn * 6 + a * 6];
            for (std::size_t b = 0; b < nn; ++b)
                change +=
                    block[a * nn + b] * moved[static_cast<std::size_t>(st.lnods(static_cast<int>(b) + 1, el) - 1) * 6];
        }
    }
    return change;
}

// The values of the Newton step: the nodes it moves, each one's scale (its
// rise is the scale times the step's unknown) and weight (the plain
// update's step per unit of gap, so that the system reads as the plain
// update where a node's own settlement answers its own load alone).
struct NewtonSystem {
    std::vector<int> nodes;
    std::vector<double> scale, weight;
    std::vector<double> gaps;  // weighted gaps at the deflection held
};

// out = -weight * (the gaps' answer to the rises scale * v): how the gaps
// of the nodes move, through the plate (a side solve of the current
// matrices) and through the soil (the pressures that change with it, every
// node's value times its deflection's change and its rise times its
// deflection).  False when a solution or the settlements fail (status
// set); the update's settlements are restored.
bool newton_product(RunState& st, const SoilWeights& w, double side, const std::vector<double>& force,
                    const NewtonSystem& ns, const std::vector<double>& v, std::vector<double>& out, int& status) {
    const std::size_t n = ns.nodes.size(), npoin = static_cast<std::size_t>(st.npoin);
    std::vector<double> rise(npoin, 0.0), moved(npoin * 6, 0.0), pressed(npoin);
    std::vector<double> rhs(static_cast<std::size_t>(st.nnode) * 6 * static_cast<std::size_t>(st.nelem));
    double largest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        rise[static_cast<std::size_t>(ns.nodes[i] - 1)] = ns.scale[i] * v[i];
        largest = std::max(largest, std::fabs(v[i]));
    }
    out.assign(n, 0.0);
    if (!(largest > 0.0)) return true;
    rise_loads(st, w, rise, side, rhs);
    frontal_side_solve(st, rhs.data(), moved.data(), status, kLoosestCorrection);
    ++st.figures.side_solves;
    if (status > 0) return false;
    const double step = kNewtonDifference / largest;
    for (std::size_t i = 0; i < npoin; ++i) {
        const int p = static_cast<int>(i) + 1;
        pressed[i] = force[i] + step * rise[i] * deflection(st, p) +
                     (force[i] != 0.0 ? step * st.soil_stiffness(p) * moved[i * 6] : 0.0);
    }
    const std::vector<double> settled = st.settlements.vec();
    if (!half_space_settlements(st, w, pressed, status, step * carried_change(st, w, rhs, moved))) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t q = static_cast<std::size_t>(ns.nodes[i] - 1);
        out[i] = -ns.weight[i] * side * (moved[q * 6] - (st.settlements(ns.nodes[i]) - settled[q]) / step);
    }
    std::copy(settled.begin(), settled.end(), st.settlements.vec().begin());
    return true;
}

// Whether this update takes the Newton step: once the values change by at
// most kNewtonChange (or the tolerance) from update kNewtonFrom (4-node
// elements: kNewtonFromSprings) of an increment on, for the rest of it,
// until they settle.
bool newton_steps(RunState& st, const SoilWeights& w, bool converged) {
    HalfSpaceState& soil = *st.half_space;
    if (converged || st.iter < (w.modulus ? kNewtonFrom : kNewtonFromSprings)) return false;
    if (soil.last.change <= std::max(kNewtonChange, st.toler)) soil.newton = true;
    return soil.newton;
}

// The nodes of the step: those in contact whose plain update bears, and
// those that come back into contact at this update (from a value of zero).
NewtonSystem newton_system(RunState& st, const SoilWeights& w, double side, double mean) {
    NewtonSystem ns;
    for (int p = 1; p <= st.npoin; ++p) {
        const double k = st.soil_stiffness(p), fresh = st.soil_stiffness_new(p), s = st.settlements(p);
        if (!counts(w, p) || !(fresh > 0.0) || s == 0.0 || !std::isfinite(s)) continue;
        const double scale = std::max(k, mean);
        ns.nodes.push_back(p);
        ns.scale.push_back(scale);
        ns.weight.push_back(std::max(k, fresh) / (scale * std::fabs(s)));
        ns.gaps.push_back(ns.weight.back() * side * (deflection(st, p) - s));
    }
    return ns;
}

// The step's unknowns for the contact zone it predicts (semismooth Newton,
// a primal-dual active set): the step is solved with the nodes of `lift`
// held at a value of zero; a node the step takes below kCollapsedShare of
// the mean where the slab stands above the settled surface joins them, one
// held there that the step would press into the surface leaves them, and
// the step is solved again, up to kActiveSetRounds times.  False when a
// product fails (status set).
bool newton_unknowns(RunState& st, const SoilWeights& w, double side, double mean, const std::vector<double>& force,
                     const NewtonSystem& ns, std::vector<char>& lift, std::vector<double>& y, int& status) {
    const std::size_t n = ns.nodes.size();
    const double within = st.toler * st.half_space->last.largest;
    auto product = [&](const std::vector<double>& v, std::vector<double>& out) {
        return newton_product(st, w, side, force, ns, v, out, status);
    };
    lift.assign(n, 0);
    y.assign(n, 0.0);
    for (int round = 0; round < kActiveSetRounds; ++round) {
        // The rises of the lifted nodes are known: their values go to zero.
        std::vector<double> held(n, 0.0), answer(n, 0.0), rhs(n), free;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i)
            if (lift[i]) held[i] = -st.soil_stiffness(ns.nodes[i]) / ns.scale[i], any = true;
        if (any && !product(held, answer)) return false;
        for (std::size_t i = 0; i < n; ++i) rhs[i] = lift[i] ? 0.0 : ns.gaps[i] - answer[i];
        int used = 0;
        const bool solved = gmres_solve(
            [&](const std::vector<double>& v, std::vector<double>& out) {
                std::vector<double> x(v);
                for (std::size_t i = 0; i < n; ++i)
                    if (lift[i]) x[i] = 0.0;
                if (!product(x, out)) return false;
                for (std::size_t i = 0; i < n; ++i)
                    if (lift[i]) out[i] = 0.0;
                return true;
            },
            rhs, free, kKrylovSteps, kKrylovShare, used);
        if (!solved) return false;
        for (std::size_t i = 0; i < n; ++i) y[i] = lift[i] ? held[i] : free[i];
        std::vector<double> predicted;
        if (any && !product(y, predicted)) return false;
        bool changed = false;
        for (std::size_t i = 0; i < n; ++i) {
            const int p = ns.nodes[i];
            const double k = st.soil_stiffness(p);
            if (lift[i]) {
                // Its gap as the step predicts it (weighted): inside the
                // settled surface, it bears.
                if (ns.gaps[i] - predicted[i] > 0.0) lift[i] = 0, changed = true;
            } else if (k > 0.0 && k + ns.scale[i] * y[i] <= kCollapsedShare * mean &&
                       side * (deflection(st, p) - st.settlements(p)) < -within) {
                lift[i] = 1, changed = true;
            }
        }
        if (!changed) break;
    }
    return true;
}

double slab_span(const RunState& st);

// Whether the nodes that bear, once those of `lift` lifted, do not all
// stand on one line (within kOnOneLine of the slab's span).
bool bearing_nodes_span_an_area(const RunState& st, const SoilWeights& w, const NewtonSystem& ns,
                                const std::vector<char>& lift) {
    std::vector<char> lifted(static_cast<std::size_t>(st.npoin), 0);
    for (std::size_t i = 0; i < ns.nodes.size(); ++i) lifted[static_cast<std::size_t>(ns.nodes[i] - 1)] = lift[i];
    const double span = slab_span(st), y0 = st.coord(2, 1), z0 = st.coord(3, 1);
    double line[2][2] = {};
    int found = 0;
    for (int p = 1; p <= st.npoin; ++p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        const bool bears =
            std::binary_search(ns.nodes.begin(), ns.nodes.end(), p) ? !lifted[i] : st.soil_stiffness_new(p) > 0.0;
        if (!counts(w, p) || !bears) continue;
        const double y = st.coord(2, p) - y0, z = st.coord(3, p) - z0;
        if (found < 2) {
            if (found == 0 || std::hypot(y - line[0][0], z - line[0][1]) > kOnOneLine * span)
                line[found][0] = y, line[found][1] = z, ++found;
            continue;
        }
        const double area = (line[1][0] - line[0][0]) * (z - line[0][1]) - (line[1][1] - line[0][1]) * (y - line[0][0]);
        if (std::fabs(area) > kOnOneLine * span * span) return true;
    }
    return false;
}

// The Newton step through the plate (8- and 9-node elements: the corner
// moduli; 4-node elements: the springs): the values that close every gap
// of the nodes in contact together, the plate's answer and the soil's both
// counted, found by GMRES on products of a side solve and a settlement sum
// each; the contact zone it predicts is put right as newton_unknowns says.
// Empty where it does not act or fails (status set where a solution
// failed).  See newton_steps for when, and the constants above.
NewtonValues newton_step(RunState& st, const SoilWeights& w, double side, double mean, const std::vector<double>& force,
                         int& status) {
    NewtonValues c;
    const NewtonSystem ns = newton_system(st, w, side, mean);
    if (ns.nodes.empty()) return c;
    const std::vector<double> loads = st.element_soil_loads.vec();
    std::vector<char> lift;
    std::vector<double> y;
    const bool solved = newton_unknowns(st, w, side, mean, force, ns, lift, y, status);
    std::copy(loads.begin(), loads.end(), st.element_soil_loads.vec().begin());
    if (!solved) return c;
    HalfSpaceState& soil = *st.half_space;
    const double gaps = std::sqrt(std::inner_product(ns.gaps.begin(), ns.gaps.end(), ns.gaps.begin(), 0.0));
    if (soil.newton_gaps > 0.0 && gaps > kNewtonSlow * soil.newton_gaps)
        soil.newton_share *= 0.5;
    else if (soil.newton_gaps > 0.0 && gaps < (1.0 - 0.5 * soil.newton_share) * soil.newton_gaps)
        soil.newton_share = std::min(1.0, 2.0 * soil.newton_share);
    soil.newton_gaps = gaps;
    // Lifting is left to the updates while the step is shortened (it swung)
    // and where the nodes that would still bear stand on one line (a slab
    // on a line of springs is a mechanism).
    if (soil.newton_share < 1.0 || !bearing_nodes_span_an_area(st, w, ns, lift))
        std::fill(lift.begin(), lift.end(), char{0});
    for (std::size_t i = 0; i < ns.nodes.size(); ++i) {
        const double k = st.soil_stiffness(ns.nodes[i]);
        double next = 0.0;
        if (!lift[i]) {
            next = k + soil.newton_share * ns.scale[i] * y[i];
            if (!std::isfinite(next)) return NewtonValues{};
            if (next <= kCollapsedShare * mean)
                next = k > 0.0 ? kNewtonFloor * k : kFadedShare * mean;
            else
                next = k > 0.0 ? std::clamp(next, k / kNewtonReach, k * kNewtonReach)
                               : std::min(next, kEnteringReach * mean);
        }
        c.corners.push_back(ns.nodes[i]);
        c.values.push_back(next);
    }
    return c;
}

// The values of the Newton step, the others the plain update's (nodes
// that lift); the mixing's history is of no more use.
void take_newton_values(RunState& st, const SoilWeights& w, const NewtonValues& c) {
    for (int p = 1; p <= st.npoin; ++p)
        if (counts(w, p)) st.soil_stiffness(p) = st.soil_stiffness_new(p);
    for (std::size_t i = 0; i < c.corners.size(); ++i) st.soil_stiffness(c.corners[i]) = c.values[i];
    st.half_space->history.clear();
}

// Whether every value of the iteration bears: none has lifted.
bool every_value_bears(const RunState& st, const SoilWeights& w) {
    for (int p = 1; p <= st.npoin; ++p)
        if (counts(w, p) && !(st.soil_stiffness(p) > 0.0)) return false;
    return true;
}

// Whether starved values keep their plain update at this update: with 8-
// and 9-node elements on a slab that bears everywhere, once the contact
// zone stood at the update before and the values changed by at most
// kClosingChange.  Near the answer the rule for starved values acts at some
// updates and not at others, as values of low modulus and their gaps cross
// its thresholds, and each time it throws them to their neighbours'
// modulus: the kept iterates of the mixture then come from different maps.
// A 35 x 35 m 9-node mat whose every corner bore kept the change between
// 1e-5 and 3e-4 for sixty plate solutions so, with up to 132 values starved
// at one update and none at the next, while a corner of 0.2 of the mean
// modulus stood two to four allowed gaps inside the settled surface; with
// the rule at rest it settles in 42 updates where it took 80.  Where part
// of the slab has lifted the rule stays: its corners of low modulus at the
// edge of the contact zone need it (a rigid 9-node rectangle loaded off its
// centre took 48 updates without it where it takes 40).
bool starved_values_rest(const RunState& st, const SoilWeights& w, const HalfSpaceLastUpdate& before) {
    return w.modulus && st.iter > 2 && before.switched.empty() && before.change <= kClosingChange &&
           every_value_bears(st, w);
}

// Whether the values stand as they are after this update: with 8- and
// 9-node elements, once they passed the soil's own test.  Mixing and gap
// closing would still move them by up to the tolerance, and the plate
// solution that answers that move corrects the slab's deflections and
// rotations by several times as much of themselves: a rigid 10 x 5 m
// rectangle met the soil's test at two of its last ten updates, each time
// with its rotations corrected by 1e-4 to 2e-4 of themselves against a
// tolerance of 1e-4, and went on with corners a gap or two off the settled
// surface for nine more.  Values that stand leave the next plate solution
// nothing to correct but what it still owed; the converged step then
// reports the values its slab was solved with.  The fixed point is the
// same.  With 4-node elements the updates go on as they were, so that their
// printed results stay as they are.
bool settled_values_stand(const SoilWeights& w, bool converged) { return w.modulus && converged; }

struct Point {
    double y, z;
};

// Twice the signed area of the triangle o, a, b: positive where b lies to
// the left of the line from o to a.
double turn(const Point& o, const Point& a, const Point& b) {
    return (a.y - o.y) * (b.z - o.z) - (a.z - o.z) * (b.y - o.y);
}

// The corners of the convex hull of the points, counter-clockwise, without
// points on its sides.
std::vector<Point> convex_hull(std::vector<Point> points) {
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.z < b.z); });
    if (points.size() < 3) return points;
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (const Point& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.0) --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);
    return hull;
}


// Whether r lies on the inner side of every side of the hull by more than
// `margin` (a twice-area; a negative margin lets r lie on the sides).
bool inside(const std::vector<Point>& hull, const Point& r, double margin) {
    if (hull.size() < 3) return false;
    for (std::size_t i = 0; i < hull.size(); ++i)
        if (!(turn(hull[i], hull[(i + 1) % hull.size()], r) > margin)) return false;
    return true;
}

// Calls f(c, k, w) at the soil's points of every element (see
// half_space_soil_points): c the point from the site reference of the first
// node, k the modulus and w the deflection there; stops where f gives false.
template <class F>
void visit_soil_points(RunState& st, F&& f) {
    const double y0 = site_reference(st.coord(2, 1)), z0 = site_reference(st.coord(3, 1));
    bool going = true;
    for (int el = 1; el <= st.nelem && going; ++el)
        half_space_soil_points(st, el, [&](ShapeCommon& sc, double k, double, double, double) {
            if (!going) return;
            Point c{0, 0};
            for (int a = 1; a <= st.nnode; ++a) {
                const int p = st.lnods(a, el);
                c.y += sc.N(a) * (st.coord(2, p) - y0), c.z += sc.N(a) * (st.coord(3, p) - z0);
            }
            going = f(c, k, point_deflection(st, sc, el));
        });
}

// The larger extent of the slab's nodes along y and z.
double slab_span(const RunState& st) {
    double lo_y = st.coord(2, 1), hi_y = lo_y, lo_z = st.coord(3, 1), hi_z = lo_z;
    for (int p = 2; p <= st.npoin; ++p) {
        lo_y = std::min(lo_y, st.coord(2, p)), hi_y = std::max(hi_y, st.coord(2, p));
        lo_z = std::min(lo_z, st.coord(3, p)), hi_z = std::max(hi_z, st.coord(3, p));
    }
    return std::max(hi_y - lo_y, hi_z - lo_z);
}

// Whether r lies inside the hull of all the soil's points of the slab.
bool inside_the_soil_points(RunState& st, const Point& r, double span) {
    std::vector<Point> all;
    visit_soil_points(st, [&](const Point& c, double, double) {
        all.push_back(c);
        return true;
    });
    return inside(convex_hull(all), r, kOnOneLine * span * span);
}

// Whether the points where the soil terms of the next plate solution bear
// (the modulus positive and the slab on the bearing side) span an area:
// three of them off one line.  Stops at the first such three.
bool bearing_points_span_an_area(RunState& st, double side, double span) {
    std::vector<Point> line;  // two points apart
    bool spans = false;
    visit_soil_points(st, [&](const Point& c, double k, double wg) {
        if (!(k > 0.0) || side * wg < 0.0) return true;
        if (line.size() < 2) {
            if (line.empty() || std::hypot(c.y - line[0].y, c.z - line[0].z) > kOnOneLine * span) line.push_back(c);
            return true;
        }
        spans = std::fabs(turn(line[0], line[1], c)) > kOnOneLine * span * span;
        return !spans;
    });
    return spans;
}

// The elements whose corner quadrilateral holds r, or else the one whose
// centre lies nearest it.
std::vector<int> elements_at(RunState& st, const Point& r, double span) {
    const double y0 = site_reference(st.coord(2, 1)), z0 = site_reference(st.coord(3, 1));
    std::vector<int> found;
    int nearest = 0;
    double best = 0;
    for (int el = 1; el <= st.nelem; ++el) {
        std::vector<Point> corners(4);
        Point centre{0, 0};
        for (int c = 1; c <= 4; ++c) {
            const int p = st.lnods(c, el);
            corners[static_cast<std::size_t>(c - 1)] = Point{st.coord(2, p) - y0, st.coord(3, p) - z0};
            centre.y += 0.25 * (st.coord(2, p) - y0), centre.z += 0.25 * (st.coord(3, p) - z0);
        }
        if (inside(convex_hull(corners), r, -kOnOneLine * span * span)) found.push_back(el);
        const double d = std::hypot(centre.y - r.y, centre.z - r.z);
        if (nearest == 0 || d < best) nearest = el, best = d;
    }
    if (found.empty() && nearest > 0) found.push_back(nearest);
    return found;
}

// With 8- and 9-node elements, before the values go to the plate: the
// points where its soil terms bear must hold the slab.  They are the
// element's integration points, the outermost of which lie 11.3 % of the
// element's width inside its sides; a soil that cannot pull carries a load
// only inside the hull of the points that bear.  A column nearer a free
// edge than that (a slab of 2.5 x 1 m of 5 x 2 8-node elements under a
// column 0.05 m inside a long edge) has no answer on those points: the
// updates narrowed the contact to the outermost row of points, which holds
// the slab on one line, and the plate solution met a zero pivot as if the
// model had a mechanism.  Where the resultant of the loads lies beyond the
// hull of every point of the slab, or the points that would bear stand on
// one line, the elements under the resultant take their soil terms from
// points that reach their sides (see half_space_soil_points) for the rest
// of the run, so that the contact zone can end at the edge.
void reach_the_edge(RunState& st, double side) {
    HalfSpaceState& soil = *st.half_space;
    if (st.nnode <= 4 || !soil.load_centre_known || st.nelem <= 0) return;
    const double span = slab_span(st);
    const Point r{soil.load_y, soil.load_z};
    // The points of the slab and the resultant stand for the increment.
    const bool beyond = st.iter == 1 && !inside_the_soil_points(st, r, span);
    if (!beyond && bearing_points_span_an_area(st, side, span)) return;
    soil.edge_rule.resize(static_cast<std::size_t>(st.nelem), 0);
    for (int el : elements_at(st, r, span)) soil.edge_rule[static_cast<std::size_t>(el - 1)] = 1;
}

}  // namespace

double half_space_correction_tolerance(const HalfSpaceState& soil) {
    const double change = soil.last.change;
    if (!(change > 0.0) || !std::isfinite(change)) return kTightestCorrection;
    return std::clamp(kCorrectionOverChange * change, kTightestCorrection, kLoosestCorrection);
}

void half_space_update(RunState& st, bool& converged, int& status) {
    const SoilWeights w = soil_weights(st);
    // A new or retried increment starts from the springs of the last
    // converged step: the iterates of another increment, built on another
    // contact zone, have nothing to say about it.
    if (st.iter == 1) st.half_space->start_increment();
    std::vector<double> force(static_cast<std::size_t>(std::max(st.npoin, 0)), 0.0);
    const double side = bearing(st);
    const double mean = nodal_reactions(st, w, side, force);
    converged = false;
    if (st.iter == 1 && resultant_beyond_slab(st, w)) {
        status = kStatusIncrement;
        return;
    }
    if (!half_space_settlements(st, w, force, status)) return;
    const HalfSpaceLastUpdate before = st.half_space->last;
    const bool starved_rest = starved_values_rest(st, w, before);
    converged = new_values(st, w, force, side, mean, starved_rest);
    pause_swinging_sweeps(st, w, before);
    NewtonValues newton;
    if (newton_steps(st, w, converged)) {
        newton = newton_step(st, w, side, mean, force, status);
        if (status > 0) return;
    }
    if (!newton.corners.empty()) {
        take_newton_values(st, w, newton);
    } else {
        if (sweeping(st, w, converged, before)) {
            soil_sweeps(st, w, side, status);
            if (status > 0) return;
        }
        if (!settled_values_stand(w, converged)) {
            restart_stalled_mixing(*st.half_space);
            next_values(st, w, mean);
        }
    }
    reach_the_edge(st, side);
    if (w.modulus) interpolate_inner_nodes(st);
    store_springs(st, w);
    // Counted now, while the deflections it is measured on are there: a run
    // that does not settle reports it after they are gone.
    const std::vector<char> off = lifted_off(st, w, side, true).flags;
    st.half_space->last.lifted = static_cast<int>(std::count(off.begin(), off.end(), char{1}));
}

void half_space_contact_results(RunState& st) {
    const SoilWeights w = soil_weights(st);
    const double side = st.half_space->bearing < 0.0 ? -1.0 : 1.0;
    if (w.modulus) {
        // The pressures of the soil itself (compression negative, as the
        // nodal reactions give them): at each node its modulus times its
        // deflection, on each element its load on the half-space.
        for (int p = 1; p <= st.npoin; ++p) {
            const double wp = st.disp_vectors((p - 1) * 6 + 1, 1);
            st.nodal_soil_results(p) = side * wp > 0.0 ? -st.soil_stiffness(p) * wp : 0.0;
        }
        for (int el = 1; el <= st.nelem; ++el) {
            const double area = w.area[static_cast<std::size_t>(el - 1)];
            st.element_soil_pressure(el) = area > 0.0 ? -st.element_soil_loads(el) / area : 0.0;
        }
    }
    const LiftedNodes off = lifted_off(st, w, side, false);
    int lifted = 0;
    for (int p = 1; p <= st.npoin; ++p)
        if (off.flags[static_cast<std::size_t>(p - 1)] != 0) {
            st.nodal_soil_results(p) = 0.0;
            ++lifted;
        }
    const std::vector<double>& distance = off.distance;
    if (lifted == 0) return;
    double area = w.total_area;
    for (int el = 1; el <= st.nelem; ++el) area -= bearing_area(st, el, distance);
    area = std::max(area, 0.0);
    char share[32];
    std::snprintf(share, sizeof share, "%.1f", w.total_area > 0.0 ? 100.0 * area / w.total_area : 0.0);
    report_run_error(st, " Mindlin soil: " + std::to_string(lifted) + " of " + std::to_string(st.npoin) +
                             " nodes lifted off the soil (" + share +
                             " % of the slab's area); the soil carries no pressure there: at a lifted node the "
                             "slab stands above the settled soil and its soil pressure is 0 (beside the contact "
                             "zone its soil reaction is its share of the pressure on its elements)");
}

void half_space_report_unsettled(RunState& st) {
    const HalfSpaceLastUpdate& last = st.half_space->last;
    const std::string iterations = std::to_string(st.iter) + " iterations";
    char figures[160];
    if (last.settled) {
        // The soil stood; the displacement corrections of the plate did not
        // fall below the tolerance.
        report_run_error(st,
                         " *** Mindlin soil: the soil settled, but the displacements did not settle in " + iterations);
    } else if (last.change > st.toler) {
        std::snprintf(figures, sizeof figures, "%.3E against the tolerance %.3E", last.change, st.toler);
        report_run_error(
            st, " *** Mindlin soil: the soil stiffness did not settle in " + iterations + ": change " + figures);
    } else {
        report_run_error(st, " *** Mindlin soil: the contact with the soil did not settle in " + iterations);
    }
    const double within = st.toler * last.largest;
    if (last.mismatch_node > 0 && last.mismatch > within) {
        std::snprintf(figures, sizeof figures, "%.3E, against %.3E (the tolerance %.3E times the largest deflection)",
                      last.mismatch, within, st.toler);
        report_run_error(st, " *** at node " + node_name(st, last.mismatch_node) +
                                 " the slab and the settled soil under it still differ by " + figures);
    }
    if (last.sunk_node > 0 && last.sunk > within) {
        std::snprintf(figures, sizeof figures, "%.3E", last.sunk);
        report_run_error(st, " *** node " + node_name(st, last.sunk_node) + ", lifted off the soil, lies " + figures +
                                 " below the settled surface");
    }
    if (!last.settled && !last.worst.empty()) {
        std::string list;
        for (const auto& [ratio, p] : last.worst) list += " " + node_name(st, p);
        report_run_error(st, " *** nodes whose stiffness changed most:" + list);
    }
    if (!last.switched.empty()) {
        std::string list;
        for (std::size_t k = 0; k < std::min(kNamedNodes, last.switched.size()); ++k)
            list += " " + node_name(st, last.switched[k]);
        report_run_error(
            st, " *** " + std::to_string(last.switched.size()) + " nodes still going in and out of contact:" + list);
    }
    const int lifted = last.lifted;
    if (2 * lifted > st.npoin) {
        const std::string share =
            " *** " + std::to_string(lifted) + " of " + std::to_string(st.npoin) + " nodes lift off the soil";
        const Resultant r = reaction_resultant(st, soil_weights(st));
        if (r.reach > 0.0 && r.distance <= kKernShare * r.reach) {
            std::snprintf(figures, sizeof figures, "%.2f m from the centre of the slab, which reaches %.2f m that way",
                          r.distance, r.reach);
            report_run_error(st, share + ", though the resultant of the loads lies well inside the slab (" + figures +
                                     "): the slab bends away from the soil beside and between its loads; a stiffer "
                                     "slab lifts less, a finer mesh where it lifts follows the edge of the contact");
        } else {
            report_run_error(st, share +
                                     ": a soil that cannot pull holds the slab only while the resultant of the "
                                     "loads lies well inside it; check the vertical loads against the moments");
        }
    }
    report_run_error(st, " *** raise the iteration limit of the time stepping (now " + std::to_string(st.maxiter) +
                             ") or its tolerance, or refine the mesh around these nodes");
}

}  // namespace parvane
