// Stage "soils": takes the element pressures of an iteration and gives the
// nodal soil stiffnesses of the next one (Mindlin half-space, this header)
// or the soil layer's area and edge terms (Vlasov, vlasov.h).  Here the
// settlements of an elastic half-space under the element loads, from the
// Mindlin point-load solution, and the update of the nodal soil stiffnesses
// in the driver's iteration.  The problem, the method step by step and a
// table of its constants: half_space_method.md beside this header.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace parvane {

struct RunState;

// Earlier iterates of a fixed-point iteration and their residuals
// (new - current), oldest first, for its Anderson acceleration.
struct AndersonHistory {
    std::vector<std::vector<double>> iterates, residuals;
    void clear() {
        iterates.clear();
        residuals.clear();
    }
    // Keeps the values at the given positions (ascending) of every iterate
    // and residual, in that order.
    void keep(const std::vector<std::size_t>& positions) {
        for (auto* set : {&iterates, &residuals})
            for (std::vector<double>& v : *set) {
                std::vector<double> kept(positions.size());
                for (std::size_t k = 0; k < positions.size(); ++k) kept[k] = v[positions[k]];
                v = std::move(kept);
            }
    }
};
struct HalfSpaceFarField;

// The multiple of 1024 m nearest v: the half-space soil takes coordinates
// from it, so that a slab at site coordinates (1e6 to 1e7 m) keeps the
// digits of its areas and offsets (their products of absolute coordinates
// lose them), while a slab within 512 m of the origin is taken as it
// stands.  The differences from it are exact far from the origin.
inline double site_reference(double v) { return 1024.0 * std::nearbyint(v / 1024.0); }

// Surface displacement at a corner of an a x b rectangle under the uniform
// pressure p on a half-space of modulus e and Poisson's ratio nu.
double mindlin_influence(double a, double b, double p, double e, double nu);

// The settlement of each node under a unit pressure on each element, for the
// first `rows` nodes (rows x nelem, row by row): it depends on the mesh and
// the soil alone, so an analysis computes it once and then only sums it
// against the element pressures.
struct HalfSpaceCache {
    int npoin = 0, nelem = 0, rows = 0;
    const double* coord = nullptr;
    const int* lnods = nullptr;
    double e = 0, nu = 0;
    std::unique_ptr<double[]> influence;
    // Large sums: the cluster tree of the far field and the near influences
    // (see mindlin_soil), in place of the rows above.
    std::shared_ptr<HalfSpaceFarField> far;

    bool matches(int np, int ne, const double* c, const int* l, double modulus, double ratio) const {
        return npoin == np && nelem == ne && coord == c && lnods == l && e == modulus && nu == ratio &&
               (rows == 0 || influence);
    }
    void reset() {
        influence.reset();
        far.reset();
        npoin = nelem = rows = 0;
        coord = nullptr;
        lnods = nullptr;
    }
};

// Figures of the settlement sums of the Mindlin updates (for the benchmark).
struct HalfSpaceTimes {
    int updates = 0;
    double settlement_seconds = 0;
    int cached_rows = 0;  // nodes whose influences the last update found kept
    // Sums by cluster tree: the near influences kept (node-element pairs,
    // one to a few hundred per node) and the clusters whose far field the
    // nodes take; both 0 for direct sums.
    std::size_t near_pairs = 0;
    int clusters = 0;
};

// The cache budget that keeps the process under 2 GB resident when the
// cache is made.
inline constexpr std::size_t kAutomaticCacheBudget = static_cast<std::size_t>(-1);

// Node-element pairs up to which the settlement sums are direct.
inline constexpr double kDirectPairs = 4.0e6;

// The settlement sums of one analysis: how they run (set by the caller
// before the run), the influences they keep and their figures.
struct HalfSpaceSums {
    // Bytes the influence cache may take; a budget too small for one node's
    // row leaves every settlement computed afresh in each update.
    std::size_t cache_budget = kAutomaticCacheBudget;
    int threads = 0;  // threads of the sum; 0 takes every core
    // Sums over more node-element pairs than this take the far field from a
    // cluster tree (see mindlin_soil); up to it they are direct.
    double direct_pairs = kDirectPairs;
    // Doubles side by side in the far terms of the cluster tree at most:
    // 0 as many as the processor takes (8 or 4), 4, or 1 (one term at a
    // time, by division and square root); for comparing them.
    int far_term_width = 0;
    HalfSpaceCache cache;
    HalfSpaceTimes times;
};

// Settlement of every node (npoin values) under the loads of the nelem
// elements, each spread evenly over the element: the axis-parallel rectangle
// its nodes span when they lie on its sides (a node inside the rectangle's
// span takes the sum of the parts on either side of it), else the polygon
// through its corners and mid-side nodes (the exact surface settlement of a
// uniformly loaded polygon, summed side by side).  npoin <= 0 leaves
// `settlement` untouched.  An element without area (no finite pressure) sets
// bad_element to its number and returns (0 when all are sound).
// With `sums` (the analysis' settings, cache and figures): a cache that does
// not hold this mesh and soil yet keeps the influences of as many nodes as
// the cache budget allows as they are computed; a cache that holds them
// gives them without computing.  Without, nothing is kept and every core may
// take part.  The nodes are shared among threads; each node's sum runs over
// the elements in an order fixed by their numbers, so the results depend
// neither on the cache nor on the threads.  Where the elements stand in
// rows and columns of rectangles, a node's terms come from a table over the
// crossings of their corner lines, about one evaluation per element instead
// of four.
//
// With `sums` and more node-element pairs than sums->direct_pairs, the sums
// take the far field from a cluster tree instead, so that neither their time
// nor their memory grows with the square of the nodes.  The elements are
// split in halves, along the longer side of their centres' span, down to
// clusters of a few dozen; an element's pressure is represented in every
// cluster that holds it by its integrals against the 8 x 8 Lagrange
// polynomials on Chebyshev points over the cluster's box (exact for the
// element's true shape; a parent's from its children's, exactly).  A node
// sees a cluster whose box, from its centre, spans less than 0.4 of the
// distance to the node as the 64 point loads at those Chebyshev points (the
// kernel 1/r interpolated over the box: on graded and distorted meshes the
// settlements stay within 1e-8 of the largest of the direct sum); nearer
// clusters open into their halves, and the elements of the nearest leaves
// are summed exactly from influences kept per node (one to a few hundred per
// node, whatever the mesh's size).  Per update: the points' loads of each
// cluster (subtrees of the tree shared among threads), then per node its
// near influences and 64 terms for each of some dozens of far clusters
// (their reciprocal distances eight or four side by side, from the
// processor's estimate refined to double precision by Newton steps), n log n
// in all; the tree, the near influences and the elements' shapes are made
// once per mesh and soil.  Each node's sum runs in an order fixed by the
// tree, so threads do not change the results.
void mindlin_soil(double* settlement, const double* element_load, const double* coord, const int* lnods, double e,
                  double nu, int nnode, int nelem, int ndime, int npoin, int& bad_element,
                  HalfSpaceSums* sums = nullptr);

// Strips of a rim quarter, from the free edge inwards.
inline constexpr int kRimStrips = 6;

// The quarters of the elements as 4-node elements of their own: quarter c of
// element el (4 (el - 1) + c) runs from corner c through the following
// mid-side node, the centre and the preceding mid-side node (for 4-node
// elements the mid-points of the sides and the mean of the corners, points
// of the element's own).  The mesh's nodes keep their numbers; the centres of
// 8-node elements follow them.  A rim quarter (one of whose two sides at its
// corner lies on the slab's free edge, a side of no other element) is also
// cut into kRimStrips strips along that side, each a
// quarter as deep as the next (the last reaching the quarter's inner side),
// which follow the quarters as elements kRimStrips j + m of the j-th rim
// quarter.  Made once per mesh, so that the influence cache holds it.  Its
// nodes are numbered corners first (the nodes at a corner of an element, in
// the mesh's order), then the others: the settlement is summed at the first
// `corners` nodes only.
struct HalfSpaceQuarters {
    int nnode = 0, ndime = 0;
    int corners = 0;
    std::vector<double> source_xyz;  // the mesh's coordinates and element
    std::vector<int> source_nodes;   // nodes the quarters were made from
    std::vector<double> coord;       // ndime per node
    std::vector<int> lnods;          // 4 per quarter, then per strip
    std::vector<double> load;        // per quarter, then per strip
    std::vector<int> mesh_node;      // the mesh's number of each corner node
    std::vector<double> settlement;  // per corner node
    // The rim quarters: the quarter (from 0), its corner and the corner
    // across its other side (the mesh's numbers).
    struct Rim {
        std::size_t quarter = 0;
        int corner = 0, inner = 0;
    };
    std::vector<Rim> rim;
    std::vector<double> node_area;  // per mesh node: the area of its quarters

    void reset() { *this = HalfSpaceQuarters{}; }
};

// Settlement of the corner nodes of a mesh (npoin values; the mid-side and
// centre nodes of 8- and 9-node elements, whose values the iteration
// interpolates, get 0) under the element loads, each spread over the
// element's four quarters: with 8- and 9-node elements in proportion to the
// pressure at the quarter's corner (corner_pressure, per node) times the
// quarter's area, with 4-node elements in proportion to corner_pressure alone
// (there the share of the node's reaction that the element carries); evenly
// by area where the corners of an element carry none.  The load of each
// corner node bears on the part of the slab nearest it, so that there are as
// many loaded areas as corner nodes whose settlement the iteration matches.
// The pressure rises towards the slab's free edge where the rim node's
// pressure (its quarters' loads over their area) exceeds that of its
// neighbour across the rim quarter: near a free edge a stiff slab's
// pressure goes as K / sqrt(x) + B at the distance x from it, and fitting
// that to the mean pressures p of the rim node over its quarter (depth d)
// and q of its neighbour (from d to 3d) puts the share
// (1 - q / p) / (1 - (sqrt(3) - 1) / 2) of the rim quarter's load on the
// K / sqrt(x) part (q below 0 counts as 0).  That part bears on the quarter's
// strips by the integral of 1 / sqrt(x) over each, the rest evenly on the
// quarter; an even pressure is left even, so is every quarter's load, and
// the pressure stays positive over the quarter.  With 8- and 9-node
// elements the rim node's neighbour is the next corner, an element's width
// in, and a q / p below (sqrt(3) - 1) / 2 (where the fit would need B below
// 0) says that the contact zone ends before it: its low pressure is that of
// the contact ending, not of the rise at the edge.  There the strips' share
// falls from the whole load to none as q / p falls to 0.  Fitted as the
// rise, the share put up to half as much again as the quarter's load on the
// edge and tilted a rigid disc loaded 4.2-4.5 m out on a radius of 5 m
// 13-39 % too far.
// bad_element: as mindlin_soil, an element of the mesh.
void half_space_quarter_soil(double* settlement, const double* element_load, const double* corner_pressure,
                             const double* coord, const int* lnods, double e, double nu, int nnode, int nelem,
                             int ndime, int npoin, int& bad_element, HalfSpaceQuarters& quarters,
                             HalfSpaceSums* sums = nullptr);

// What the last update of the soil iteration saw, for the report of an
// iteration that does not settle.
struct HalfSpaceLastUpdate {
    double change = 0;                          // |new - current| / |new|
    std::vector<std::pair<double, int>> worst;  // (relative change, node), largest first
    std::vector<int> switched;                  // nodes that went in or out of contact
    std::vector<int> entered;                   // those of them that came into contact
    // The node in contact whose deflection stands farthest from the settlement
    // of the soil under it (0: none), that distance, and the largest
    // deflection it is measured against.
    int mismatch_node = 0;
    double mismatch = 0, largest = 0;
    // The lifted node that stands deepest below the settled surface (0:
    // none) and its depth.
    int sunk_node = 0;
    double sunk = 0;
    bool settled = false;  // the soil iteration's own test passed
    // The nodes off the soil at the update, as a converged step counts them.
    int lifted = 0;
};

// The Mindlin soil of one analysis, held by its RunState: the settings its
// caller gives before the run (kept by RunState::reset()), the settlement
// sums and what the last update saw.
struct HalfSpaceState {
    // The soil's values (head record 3), set anew by every run.
    double esoil = 0.0;  // Young's modulus
    double psoil = 0.0;  // Poisson's ratio
    // Anderson acceleration of the soil iteration (false: the plain
    // fixed-point step, for comparisons).
    bool accelerate = true;
    HalfSpaceSums sums;
    HalfSpaceQuarters quarters;
    HalfSpaceLastUpdate last;
    // Earlier iterates of the increment (none at its first update) and the
    // nodes of their values.
    AndersonHistory history;
    std::vector<int> history_nodes;
    // +1 / -1: the sign of the deflection that presses the soil, taken at
    // the first update of each increment (0: not yet known).
    double bearing = 0;
    // Whether the updates of the increment may still sweep the soil alone
    // between plate solutions, and whether the last one did.
    bool sweeps = true, swept = false;
    // Updates in a row that swung the contact zone back (see sweeping).
    int swings = 0;
    // The update at which each node last came into contact (0: not in this
    // increment), and the first update that may sweep again after a
    // contact zone that swung over a longer cycle (see
    // pause_swinging_sweeps).
    std::vector<int> entered_at;
    int sweeps_resume = 0;
    // The change of each update since the contact zone last moved or the
    // mixing was last started afresh for standing still.
    std::vector<double> standing_changes;
    // Where the resultant of the loads of the increment lies (from the
    // site reference of the first node; not known where supports hold the
    // slab, or before the first update of the increment places it).
    bool load_centre_known = false;
    double load_y = 0, load_z = 0;
    // Whether the Newton step took over in this increment, the size of the
    // weighted gaps of its last step, and the share of its step it takes
    // (see newton_step).
    bool newton = false;
    double newton_gaps = 0.0, newton_share = 1.0;
    // Per element (none: every element): 1 where the soil terms take points
    // that reach the element's sides (see half_space_soil_points).
    std::vector<char> edge_rule;

    // Drops what a run left, keeping the settings.
    void reset() {
        esoil = psoil = 0.0;
        sums.cache.reset();
        quarters.reset();
        sums.times = HalfSpaceTimes{};
        last = HalfSpaceLastUpdate{};
        history_nodes.clear();
        edge_rule.clear();
        start_increment();
    }
    // Forgets what the updates of the last increment learnt: the mixing's
    // iterates, the bearing side, the sweeps' state and the swings.
    void start_increment() {
        history.clear();
        bearing = 0;
        sweeps = true;
        swept = false;
        swings = 0;
        entered_at.clear();
        sweeps_resume = 0;
        standing_changes.clear();
        load_centre_known = false;
        newton = false;
        newton_gaps = 0.0;
        newton_share = 1.0;
    }
};

// The soil iteration (soil kind 1).  With 4-node elements each node's value
// is its spring; with 8- and 9-node elements it is the soil modulus at the
// node, and the node's spring is the modulus times the integral of its shape
// function over its elements, so that a slab that passes a uniform load
// straight down deflects as the soil settles at every node.
//
// half_space_start: the initial values (with 8- and 9-node elements the initial
// stiffness of every node spread evenly over the slab's area) and their
// springs.  half_space_store_springs: the springs of the current values into the
// x-stiffness of the nodal stiffness records.
void half_space_start(RunState& st);
void half_space_store_springs(RunState& st);

// One soil update: nodal soil reactions from the total deflection
// (disp_vectors + disp_step) and the current values, element loads,
// settlements, new value = reaction / settlement where the slab presses on
// the soil (a node whose settlement is zero or not finite keeps its value).
// The soil cannot pull: a node that moves up lifts (value 0, no load on the
// half-space); a value that shrinks towards zero is left to the iteration;
// a lifted node that presses into the settled surface again comes back with
// the mean value of its neighbours in contact.  A node whose value falls
// below a tenth of the mean of the nodes in contact while the slab presses
// into the settled surface there takes at least the mean of its neighbours,
// or, where it is less, the value whose reaction would close half of the
// gap through the node's own settlement (its load spread over a square of
// its area); one below a thousandth where the slab stands above it lifts.
// converged tells whether the contact zone stood, |new - current| / |new| <=
// toler, and at every node in contact the deflection meets the settlement
// within toler times the largest deflection (and no lifted node lies deeper
// than that below the settled surface).  While the contact zone stands the next
// values are the new ones mixed with the earlier iterates of the increment
// (Anderson acceleration over the nodes in contact; the plain new values
// whenever a mixed value would not be positive and finite; a change of the
// contact zone starts the history afresh, except where only nodes whose values
// had faded below a hundredth of the mean left it, which the history
// drops).  From the second update of an increment on, while at most one node in
// a hundred goes in or out of contact, the new values are carried further by
// sweeps over the soil alone at the deflection held (reaction over settlement
// again, a settlement sum each), until one would carry a node's reaction
// beyond four times or a quarter of its plain update; the history starts
// afresh whenever the updates begin or stop sweeping; a largest deflection
// that moves by more than 40 % between two updates of one contact zone, or a
// relative change of the values that grows more than eightfold from one update
// to the next while the zone moves, stops the sweeps for the increment (the
// slab answers them instead of standing still).  From the twelfth update of
// an increment, once the values change by at most a hundredth, a Newton
// step through the plate takes over for the rest of the increment: the
// values that close the gaps of every node in contact together, the
// plate's answer counted through solutions of the current matrices
// (frontal_side_solve, counted in st.figures.side_solves) and the soil's
// through settlement sums, found by GMRES; nodes the step leaves without
// pressure where the slab stands above the settled surface lift at once,
// and the mixing and the sweeps rest.  An element without area writes
// a line naming it on the listing and the message file and sets status
// kStatusSoilGeometry.  At the first update of an increment, loads whose
// resultant lies beyond the slab (no restraint holding a deflection) overturn
// it on a soil that cannot pull: lines on the listing and the message file
// give the resultant's distance from the centre of the slab against the slab's
// extent that way, and what to change, and the status is kStatusIncrement.
void half_space_update(RunState& st, bool& converged, int& status);

// How closely the plate solution of the next soil iteration needs to solve
// for its correction (FrontalProblem::refinement_tolerance): the residual of
// the total displacement is worked out again at every iteration, so the
// error a solution leaves is put right by the next one, and while the
// springs still change by a share c, an error of c / 100 of the correction
// costs the iteration nothing.  Between 1e-3 and 1e-8; 1e-8 where no
// update has measured a change yet.
double half_space_correction_tolerance(const HalfSpaceState& soil);

// After a converged step: nodes out of contact get soil pressure 0; when any
// node stands off the soil, a line on the listing and the message file gives
// their number and the share of the slab's area.  Both follow from the slab
// and the settled surface alone, not from the springs the iteration ended
// with (those of nodes that fade out of contact end at zero or at a minute
// value, by the iteration's path): a corner node stands off the soil where
// the slab stands above the settled surface by more than ten times the gap
// the iteration settles to (its tolerance times the largest deflection).
// The share ends at the edge of the contact zone inside the elements it
// crosses: along each side from a corner that bears to one that does not,
// where the pressure at the one and the gap at the other put it on the
// half-space (the pressure grows as the square root of the distance inside
// a smooth edge, the gap as its power 1.5 outside); it is the area, by the
// elements' true shape, where the distance from that edge, interpolated
// bilinearly from the corners, puts the slab off the soil, and a node
// counts where that distance at it does.
void half_space_contact_results(RunState& st);

// After an increment whose soil iteration did not settle: lines on the
// listing and the message file with the last change against the tolerance,
// the nodes whose stiffness changed most, those still going in and out of
// contact, and what to change.
void half_space_report_unsettled(RunState& st);

// One accelerated step of the iteration x <- G(x): `fresh` is G(x); `next`
// receives the Anderson mixture of x, G(x) and the iterates kept in `h`
// (which it extends).  A mixed value that is not positive takes the plain
// value G(x) (a stiffness that the plain update drives to zero); a mixture
// that is not finite gives G(x) throughout and restarts the history.
// `logarithmic` mixes the logarithms of the values (all positive) instead:
// each step moves a value by a ratio, so every mixed value is positive, and
// the fit weighs each value's relative change by the value over their mean
// (a value far below the others swings by large shares while its reaction
// hardly changes); a value mixed in logarithms stays within four times its
// plain update G(x).  Mixed as they are with `bounded`, the values whose
// plain update is more than twice their mean stay within twice it, the
// whole mixed step shortened (every value the same share of its way from
// G(x) to the mixture) where one of them would go further: such values
// lead the unweighted fit, which can throw one of them far, and its plain
// update then climbs back by a fraction of itself an update.
void anderson_step(AndersonHistory& h, const std::vector<double>& x, const std::vector<double>& fresh,
                   std::vector<double>& next, bool logarithmic = false, bool bounded = false);

// GMRES from zero for A x = b, A applied by `apply(v, out)` (false: stop,
// failed): at most `most` products, ending where the residual is at most
// `share` of |b|.  `used` gets the products taken.  False when a product
// failed; otherwise x holds the least-residual solution of the Krylov space
// built.
bool gmres_solve(const std::function<bool(const std::vector<double>&, std::vector<double>&)>& apply,
                 const std::vector<double>& b, std::vector<double>& x, int most, double share, int& used);

// Soil values that give the half-space no finite settlement (Young's modulus
// not above 0, Poisson's ratio of 1 or more, or of -1 or less): one line each
// on the message file and the listing.  Returns their number.
int half_space_input_errors(RunState& st);

}  // namespace parvane
