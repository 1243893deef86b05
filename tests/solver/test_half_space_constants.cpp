// Half-space soil: what the small devices of the iteration and of its
// contact results are there for, each judged on a case where it acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solver/run/driver.h"
#include "solver/soils/half_space.h"
#include "solver/soils/soil.h"
#include "solver/run/state.h"
#include "test_analysis_model.h"
#include "test_cut_mesh.h"
#include "test_input_support.h"

namespace {

using parvane::RunState;

constexpr double kE = 1.0e4, kNu = 0.3;
// The plane-strain modulus of the half-space.
constexpr double kPlaneModulus = kE / (1.0 - kNu * kNu);

// A strip of ny x nz 4-node elements of side h on the half-space, every
// node deflected by w into the soil and standing on the settled surface
// (settlement w) with a spring k, tolerance 1e-3.
void standing_strip(RunState& st, int ny, int nz, double h, double w, double k) {
    parvane::choose_soil(st, 1);
    cut_test::make_grid(st, ny, nz, h);
    st.half_space->esoil = kE;
    st.half_space->psoil = kNu;
    st.toler = 1e-3;
    for (int p = 1; p <= st.npoin; ++p) {
        st.disp_vectors((p - 1) * 6 + 1, 1) = w;
        st.settlements(p) = w;
        st.soil_stiffness(p) = k;
    }
}

// The height above the settled surface beyond which a corner lifts in the
// contact results: ten times the gap the iteration settles to (tolerance
// times the largest deflection).
double lifting_height(const RunState& st, double w) { return 10.0 * st.toler * w; }

// The share of the slab's area off the soil that the contact results
// print (percent), or -1 where they print none.
double printed_lifted_share(RunState& st, const solver_test::ScratchDir& dir) {
    const std::string file = dir.file("out.sms");
    std::filesystem::remove(file);
    EXPECT_EQ(st.units.open(parvane::kUnitMessages, file, fio::OpenStatus::Unknown), fio::kOk);
    parvane::half_space_contact_results(st);
    st.units.close(parvane::kUnitMessages);
    const std::string text = solver_test::read_text(file);
    const std::size_t end = text.rfind(" % of the slab's area");
    if (end == std::string::npos) return -1.0;
    const std::size_t start = text.rfind('(', end);
    return std::stod(text.substr(start + 1, end - start - 1));
}

// Where along a side of length l from a corner that bears with pressure p
// to one standing a gap g beyond the lifting height the edge of the contact
// zone lies on the half-space (share t from the bearing corner): the
// pressure K sqrt(d) inside a smooth edge and the gap 4 K d^1.5 / (3 E')
// outside give (1 - t)^1.5 / sqrt(t) = 3 g E' / (4 p l).  Solved by Newton's
// method in s = sqrt(t).
double edge_share(double p, double g, double l) {
    const double ratio = 3.0 * g * kPlaneModulus / (4.0 * p * l);
    double s = 0.5;
    for (int i = 0; i < 100; ++i) {
        const double t = s * s, f = std::pow(1.0 - t, 1.5) - ratio * s;
        const double df = -3.0 * s * std::sqrt(1.0 - t) - ratio;
        s = std::clamp(s - f / df, 1e-12, 1.0 - 1e-12);
    }
    return s * s;
}

// The share of the unit square where the bilinear field with corner values
// f00, f10, f11, f01 (at (0,0), (1,0), (1,1), (0,1)) is positive: exact
// along v at each u (the field is linear there), Simpson's rule along u.
double positive_share_of_bilinear(double f00, double f10, double f11, double f01) {
    auto positive_length = [&](double u) {
        const double a = f00 + (f10 - f00) * u, b = (f01 - f00) + ((f11 - f10) - (f01 - f00)) * u;
        if (b == 0.0) return a > 0.0 ? 1.0 : 0.0;
        const double root = -a / b;
        if (b > 0.0) return 1.0 - std::clamp(root, 0.0, 1.0);
        return std::clamp(root, 0.0, 1.0);
    };
    const int n = 20000;
    double sum = positive_length(0.0) + positive_length(1.0);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * positive_length(static_cast<double>(i) / n);
    return sum / (3.0 * n);
}

}  // namespace

// One rectangular element whose far corner has lifted while the other three
// bear: the edge of the contact zone crosses the element along a curve (the
// distance from it, interpolated bilinearly from the corners, is 0 there),
// and the share printed off the soil is the area beyond that curve.  Each
// case puts the edge at other points of the two sides; the reference
// integrates the same bilinear distance exactly across the element.  An
// element judged by its centre alone bears or lifts whole.
TEST(HalfSpaceContact, TheLiftedShareOfAnElementCrossedByTheEdgeIsTheAreaBeyondIt) {
    struct Case {
        double ly, lz, pressure, gap;  // sides, pressure at the bearing corners, gap of the lifted one
    };
    const Case cases[] = {{1.0, 1.0, 20.0, 1e-3}, {2.0, 1.0, 20.0, 4e-3}, {1.5, 3.0, 40.0, 2e-2}};
    for (const Case& c : cases) {
        solver_test::ScratchDir dir("edge_cells");
        RunState st;
        const double w = 0.01;
        standing_strip(st, 1, 1, 1.0, w, 0.0);
        // Corners 1 (0, 0), 2 (ly, 0), 3 (ly, -lz), 4 (0, -lz).
        auto corner = [&](int k) { return st.lnods(k, 1); };
        st.coord(2, corner(2)) = st.coord(2, corner(3)) = c.ly;
        st.coord(3, corner(3)) = st.coord(3, corner(4)) = -c.lz;
        const double node_area = 0.25 * c.ly * c.lz;
        for (int k : {1, 2, 4}) st.soil_stiffness(corner(k)) = c.pressure * node_area / w;
        st.settlements(corner(3)) = w + lifting_height(st, w) + c.gap;
        // The distances from the edge: the corner beside the lifted one
        // along each side at t of that side, the lifted one at the nearer
        // of 1 - t, the opposite corner (no side crossing the edge) at the
        // longest side.
        const double t_y = edge_share(c.pressure, c.gap, c.lz), t_z = edge_share(c.pressure, c.gap, c.ly);
        const double longest = std::max(c.ly, c.lz);
        const double lifted = std::max(-(1.0 - t_y) * c.lz, -(1.0 - t_z) * c.ly);
        const double bearing = positive_share_of_bilinear(longest, t_y * c.lz, lifted, t_z * c.ly);
        ASSERT_GT(1.0 - bearing, 0.05) << c.ly << " x " << c.lz;
        EXPECT_NEAR(printed_lifted_share(st, dir), 100.0 * (1.0 - bearing), 0.6) << c.ly << " x " << c.lz;
    }
}

// A line of corners rising from the settled surface until it lifts: their
// pressure fades to nothing before they lift, so the edge of the contact
// zone comes to them before they leave the soil, and the printed share
// moves with their height without a jump.  In a strip of three elements
// the corners between the second and the third rise; those at the far end
// stand off the soil.  Once they have lifted, everything beyond them is off
// the soil: a third of the strip.
TEST(HalfSpaceContact, TheLiftedShareMovesWithoutAJumpAsARowOfCornersLifts) {
    solver_test::ScratchDir dir("fading");
    RunState st;
    const double w = 0.01;
    standing_strip(st, 3, 1, 1.0, w, 1000.0);
    const double lifts = lifting_height(st, w);
    // Nodes of column i (0..3): i + 1 and i + 5.
    for (int p : {4, 8}) {
        st.settlements(p) = w + 5.0 * lifts;
        st.soil_stiffness(p) = 0.0;
    }
    std::vector<double> shares;
    const int steps = 400;  // from the settled surface to twice the lifting height
    for (int step = 0; step <= steps; ++step) {
        const double height = 2.0 * lifts * step / steps;
        for (int p : {3, 7}) st.settlements(p) = w + height;
        shares.push_back(printed_lifted_share(st, dir));
    }
    double largest_jump = 0;
    for (std::size_t i = 1; i < shares.size(); ++i)
        largest_jump = std::max(largest_jump, std::fabs(shares[i] - shares[i - 1]));
    // The area is summed over cells a sixteenth of an element wide, so the
    // share moves in steps of 100 / 48 %; a jump is many of them.
    EXPECT_LT(largest_jump, 5.0);
    EXPECT_NEAR(shares.back(), 100.0 / 3.0, 0.06);
    EXPECT_LT(shares.front(), 100.0 / 3.0 - 10.0);
}

namespace {

// Iterates x <- g(x) from the given x, mixed in logarithms, until the relative
// change is at most 1e-10; the number of updates (limit + 1: not settled).
int mixed_updates(const std::function<std::vector<double>(const std::vector<double>&)>& g, std::vector<double> x,
                  int limit, std::vector<double>* settled = nullptr) {
    parvane::AndersonHistory h;
    std::vector<double> next;
    for (int update = 1; update <= limit; ++update) {
        const std::vector<double> fresh = g(x);
        double change = 0, size = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            change += (fresh[i] - x[i]) * (fresh[i] - x[i]);
            size += fresh[i] * fresh[i];
        }
        if (std::sqrt(change / size) <= 1e-10) {
            if (settled) *settled = fresh;
            return update;
        }
        parvane::anderson_step(h, x, fresh, next, true);
        x = next;
    }
    return limit + 1;
}

}  // namespace

// Each value's plain update moves its logarithm towards its answer
// (exp(i / 10) for value i) by the arctangent of its distance, at most
// pi / 2: a value far from its answer changes by nearly the same ratio at
// every update, so the secant of two updates is nearly flat and the mixture
// it predicts lies hundreds of logarithms away.  Kept within a few times its
// plain update, the mixed iteration still reaches the answer in a few
// updates from a start e^10 or e^3 times too stiff.
TEST(HalfSpaceMixing, AMixtureAFlatSecantThrowsFarStaysNearThePlainUpdateAndSettles) {
    auto towards_answer = [](const std::vector<double>& k) {
        std::vector<double> g(k.size());
        for (std::size_t i = 0; i < k.size(); ++i) {
            const double y = std::log(k[i]), answer = 0.1 * static_cast<double>(i);
            g[i] = std::exp(y - std::atan(y - answer));
        }
        return g;
    };
    for (int n : {1, 2, 4, 6, 9})
        for (double start : {3.0, 10.0}) {
            std::vector<double> settled;
            const int updates = mixed_updates(towards_answer, std::vector<double>(n, std::exp(start)), 200, &settled);
            EXPECT_LE(updates, 40) << n << " values from e^" << start;
            if (updates > 200) continue;
            for (int i = 0; i < n; ++i) EXPECT_NEAR(settled[i], std::exp(0.1 * i), 1e-8) << n << " values, " << i;
        }
}

// Six values mixed as they are, each moving a tenth of the way to its
// answer at every update (2 for the first, 1 for the others): the mixture
// of two iterates lands on the answer, and throws the first value, which
// leads with more than twice the mean, to an eighth of its plain update.
// Bounded, the whole mixed step is taken only as far as keeps that value
// within twice its plain update, every value the same share of its way
// from its plain update to the mixture: the step stays the mixture's in
// direction, and the values beside the leading one are not left where the
// full step put them.
TEST(HalfSpaceMixing, ALeadingValueThrownFarShortensTheWholeMixedStep) {
    const std::vector<double> answer = {2, 1, 1, 1, 1, 1};
    auto tenth_of_the_way = [&](const std::vector<double>& k) {
        std::vector<double> g(k.size());
        for (std::size_t i = 0; i < k.size(); ++i) g[i] = answer[i] + 0.9 * (k[i] - answer[i]);
        return g;
    };
    const std::vector<double> start = {20, 2, 2, 2, 2, 2};
    parvane::AndersonHistory h;
    std::vector<double> x = tenth_of_the_way(start), next;
    parvane::anderson_step(h, start, x, next, false, true);
    ASSERT_EQ(next, x);  // one iterate: the plain update
    const std::vector<double> fresh = tenth_of_the_way(x);
    parvane::AndersonHistory free_history = h;
    std::vector<double> mixed;
    parvane::anderson_step(free_history, x, fresh, mixed, false, false);
    for (std::size_t i = 0; i < answer.size(); ++i) ASSERT_NEAR(mixed[i], answer[i], 1e-9) << i;
    parvane::anderson_step(h, x, fresh, next, false, true);
    EXPECT_NEAR(next[0], fresh[0] / 2.0, 1e-9);
    const double share = (next[0] - fresh[0]) / (mixed[0] - fresh[0]);
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.9);
    for (std::size_t i = 1; i < answer.size(); ++i)
        EXPECT_NEAR(next[i], fresh[i] + share * (mixed[i] - fresh[i]), 1e-9) << i;
}


namespace {

struct Outcome {
    int status = -1, iterations = 0, refined = 0;  // refined: plate solutions by refinement
    double soil_load = 0;                          // the sum of the soil reactions of the last converged step
};

void keep_soil_load(const parvane::RunState& st, void* data) {
    double& sum = static_cast<Outcome*>(data)->soil_load;
    sum = 0;
    for (int p = 1; p <= st.npoin; ++p) sum -= st.soil_reactions(1, p);
}

// A slab of nx x nz elements of side h on the half-space E 3e4, nu 0.3,
// in-plane freedoms held, a load of 1000 at (y, z), tolerance 1e-4.
analysis_test::SinModel small_slab(int nx, int nz, double h, int nnode, double y, double z, double k0) {
    analysis_test::SinModel m;
    m.nnode = nnode;
    if (nnode == 9) m.ngaus = m.ngaus2 = 3;
    analysis_test::GridMesh g = analysis_test::grid_mesh(nx, nz, nnode, h, -h);
    m.nodes = std::move(g.nodes);
    m.elements = std::move(g.elements);
    m.materials = {{3.0e7, 0.2, 0.5}};
    m.concentrated_loads.push_back({{0.0, y, z}, {1000.0, 0, 0, 0, 0, 0}});
    m.isoil = 1;
    m.soil = {3.0e4, 0.3, k0};
    for (std::size_t p = 1; p <= m.nodes.size(); ++p)
        m.restraints.push_back({static_cast<int>(p), {0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}});
    m.maxiter = 200;
    m.toler = 1e-4;
    m.dtmin = 1.0;
    return m;
}

// The slab's load replaced by columns of `load` at the points (y, z) given.
void place_columns(analysis_test::SinModel& m, double load, const std::vector<std::pair<double, double>>& at) {
    m.concentrated_loads.clear();
    for (const auto& [y, z] : at) m.concentrated_loads.push_back({{0.0, y, z}, {load, 0, 0, 0, 0, 0}});
}

// Every point (y, z) of the rows `ys` and the columns `zs`.
std::vector<std::pair<double, double>> grid_points(std::initializer_list<double> ys, std::initializer_list<double> zs) {
    std::vector<std::pair<double, double>> at;
    for (double y : ys)
        for (double z : zs) at.emplace_back(y, z);
    return at;
}

Outcome analyse(const analysis_test::SinModel& m, const std::string& name) {
    analysis_test::RunFolder f("constants_" + name);
    f.write_input(m);
    Outcome r;
    f.enter();
    auto st = std::make_unique<parvane::RunState>();
    st->converged_step_hook = keep_soil_load;
    st->converged_step_data = &r;
    r.status = 0;
    parvane::run_analysis(*st, r.status);
    r.iterations = st->figures.iterations;
    r.refined = st->figures.refined_solutions;
    st.reset();
    f.leave();
    return r;
}

// A run that settled within `limit` plate solutions, its soil carrying the
// `load` of its columns within `share` of it (statics).
void expect_settled_carrying(const Outcome& r, int limit, double load, double share) {
    EXPECT_EQ(r.status, 0);
    EXPECT_LE(r.iterations, limit);
    EXPECT_NEAR(r.soil_load, load, share * load);
}

}  // namespace

// Plate solutions while the soil still changes by a share c need only c /
// 100 of the digits of the correction: the stored equations refine them in
// a few steps, where a solution to the last digit would eliminate anew.
// Mats of 16 x 16 elements under a column: at most a third of the plate
// solutions eliminate.
TEST(HalfSpaceIteration, PlateSolutionsWhileTheSoilChangesRefineTheStoredEquations) {
    for (int nnode : {4, 8}) {
        const Outcome r = analyse(small_slab(16, 16, 0.625, nnode, 5.0, -5.0, 3000.0), "refine");
        ASSERT_EQ(r.status, 0) << nnode << "-node";
        EXPECT_NEAR(r.soil_load, 1000.0, 5.0) << nnode << "-node";
        const int eliminations = r.iterations - r.refined;
        EXPECT_LE(eliminations, r.iterations / 3 + 1) << nnode << "-node, " << r.iterations << " plate solutions";
    }
}

// A strip of two 4-node elements, 4 x 2 m, loaded 0.5 m from its end: its
// soil iteration has six values.  A mixture of the last five iterates
// would fit their residuals exactly and follow the noise of the contact
// zone's edge (the slab then lifts off so far that the plate cannot be
// solved); with at least three values per iterate it settles from any
// initial stiffness, and the soil carries the load.
TEST(HalfSpaceMixing, AStripOfFewCornersLoadedNearItsEndSettlesFromAnyStart) {
    for (double k0 : {300.0, 1000.0, 3000.0, 10000.0, 30000.0}) {
        const Outcome r = analyse(small_slab(2, 1, 2.0, 4, 3.5, -1.0, k0), "strip");
        EXPECT_EQ(r.status, 0) << "from " << k0;
        EXPECT_LE(r.iterations, 40) << "from " << k0;
        EXPECT_NEAR(r.soil_load, 1000.0, 5.0) << "from " << k0;
    }
}

namespace {

// A slab of 0.8 m on a soft half-space (E 5,000): rigid against the soil.
analysis_test::SinModel rigid_slab(int nx, int nz, double y, double z, double k0, int limit) {
    analysis_test::SinModel m = small_slab(nx, nz, 1.5, 4, y, z, k0);
    m.materials = {{3.0e7, 0.2, 0.8}};
    m.soil = {5.0e3, 0.3, k0};
    m.maxiter = limit;
    return m;
}

}  // namespace

// A column 15 or 30 mm inside the free edge of a slab of 4-node elements
// of 1.5 m that is rigid against the soil: the slab stands on the few
// corners near the column.  Sweeps over the soil alone at the deflection
// held throw the values far from what the next plate solution agrees with,
// and a few corners go in and out of contact for ever (on the 1 x 2 slab
// the same two, in a cycle of four updates): status 4 at the limit from
// every start.  A change of the values growing many times over while the
// contact zone moves stops the sweeps, and each slab settles (in 16-48
// updates).
TEST(HalfSpaceIteration, SweepsThatThrowTheContactZoneAboutStopAndARigidSlabLoadedAtItsEdgeSettles) {
    struct Case {
        int nx, nz;
        double y, z;
    };
    const int limit = 100;
    for (const Case& c : {Case{1, 2, 1.485, -0.6}, Case{1, 3, 1.485, -0.9}, Case{2, 2, 2.97, -1.5}})
        for (double k0 : {300.0, 30000.0}) {
            SCOPED_TRACE(testing::Message() << c.nx << " x " << c.nz << " elements, column at (" << c.y << ", " << c.z
                                            << "), from " << k0);
            const Outcome r = analyse(rigid_slab(c.nx, c.nz, c.y, c.z, k0, limit), "edge_column");
            EXPECT_EQ(r.status, 0);
            EXPECT_LT(r.iterations, limit);
            EXPECT_NEAR(r.soil_load, 1000.0, 5.0);
        }
}

// Near the end of a tight run the values change by less than 1e-10.  A
// plate solution asked for a hundredth of that, or for the refinement's own
// limit of 1e-12, is more than the refinement reaches within the steps it
// may spend, and it gives way to a new elimination at nearly every update
// (36-44 of 85 plate solutions of this mat before the Newton step took its
// last updates).  The 16 x 16 mat under its column, at a tolerance of
// 1e-12, settles in 17 plate solutions and refines most of them (five
// eliminate: the first, and those after Newton steps that change springs
// by up to half of themselves).
TEST(HalfSpaceIteration, ATightToleranceStillRefinesThePlateSolutions) {
    analysis_test::SinModel m = small_slab(16, 16, 0.625, 4, 5.0, -5.0, 3000.0);
    m.toler = 1e-12;
    const Outcome r = analyse(m, "tight");
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.soil_load, 1000.0, 1e-3);
    const int eliminations = r.iterations - r.refined;
    EXPECT_LE(eliminations, r.iterations / 3) << r.iterations << " plate solutions";
}

// Slabs of 8-node elements of 1 m under a column of 500 near their edge,
// from 30,000: each soon meets the soil's own test while the plate's last
// correction still stands above the tolerance.  Values mixed on by up to
// the tolerance kept the next plate solution correcting the slab by as
// much again, and corners a gap or two off the settled surface kept it
// going (49 and 41 updates).  Values that stand once they passed the test
// let the plate settle on them (37 and 35), and the soil carries the load.
TEST(HalfSpaceIteration, ValuesThatPassedTheSoilsTestStandWhileThePlateSettles) {
    struct Case {
        int nx, nz;
        double thickness, y, z;
    };
    const int limit = 40;
    for (const Case& c : {Case{4, 3, 0.6, 3.62, -1.61}, Case{4, 4, 0.4, 3.46, -0.87}}) {
        SCOPED_TRACE(testing::Message() << c.nx << " x " << c.nz << " m, column at (" << c.y << ", " << c.z << ")");
        analysis_test::SinModel m = small_slab(c.nx, c.nz, 1.0, 8, c.y, c.z, 30000.0);
        m.materials = {{3.0e7, 0.2, c.thickness}};
        m.concentrated_loads.front().second[0] = 500.0;
        m.maxiter = limit;
        const Outcome r = analyse(m, "standing_values");
        expect_settled_carrying(r, limit, 500.0, 0.005);
    }
}

// A thin 8 x 9.5 m mat of 8-node elements of 0.5 m on nine columns of 1000,
// 0.25 m inside its edges, from 300: every corner bears once the first
// updates are over.  Near the answer the rule for starved values acted at
// some updates and not at others, lifting the few corners of low modulus
// between the columns to their neighbours' modulus each time, and the run
// took 43 updates; with starved values at their plain update once the
// contact zone stands, the mixture settles it in 35, and the soil carries
// the columns.
TEST(HalfSpaceIteration, AMatThatBearsEverywhereSettlesWhileItsStarvedValuesRest) {
    analysis_test::SinModel m = small_slab(16, 19, 0.5, 8, 0.25, -0.25, 300.0);
    m.materials = {{3.0e7, 0.2, 0.15}};
    place_columns(m, 1000.0, grid_points({0.25, 4.0, 7.75}, {-0.25, -4.75, -9.25}));
    m.maxiter = 40;
    const Outcome r = analyse(m, "starved_rest");
    expect_settled_carrying(r, 40, 9000.0, 0.001);
}

// A thin 10 x 3 m strip of 8-node elements of 0.25 m on two columns of 400,
// 0.8 m inside its ends, on a stiff soil (E 4e4), from 3,000: once the
// values change by less than the tolerance, dozens of faint corners between
// the columns still stand inside the settled surface, creeping towards it
// by a few per cent of their gap an update, and gap closing through the
// soil alone waited until no more than 64 were left (41 updates, status 4
// at the limit of 38).  The Newton step closes them together with the rest
// and the strip settles within the limit; the soil carries the two columns.
TEST(HalfSpaceIteration, ManyFaintCornersInsideTheSettledSurfaceCloseTheirGapsTogether) {
    const int limit = 38;
    analysis_test::SinModel m = small_slab(40, 12, 0.25, 8, 0.8, -1.5, 3000.0);
    m.materials = {{3.0e7, 0.2, 0.3}};
    m.soil = {4.0e4, 0.3, 3000.0};
    place_columns(m, 400.0, grid_points({0.8, 9.2}, {-1.5}));
    m.maxiter = limit;
    const Outcome r = analyse(m, "remaining_gaps");
    expect_settled_carrying(r, limit, 800.0, 0.005);
}

// A thin 12 x 12 m mat (0.3 m) of 24 x 24 9-node elements of 0.5 m on four columns
// of 600 at the corners of a 6 m square, from a stiff start (30,000): it
// bears at every corner from the first updates on, and the sweeps over the
// soil alone raise every modulus together while the slab stands a little
// inside the settled surface and lower them all while it stands above it.
// The plate answers such a common level in full, and the whole slab swung
// about its answer until the updates ran out (status 4 at 40).  It settles
// within 40, and the soil carries the columns.
TEST(HalfSpaceIteration, AThinMatThatBearsEverywhereSettlesFromAStiffStart) {
    analysis_test::SinModel m = small_slab(24, 24, 0.5, 9, 3.0, -3.0, 30000.0);
    m.materials = {{3.0e7, 0.2, 0.3}};
    place_columns(m, 600.0, grid_points({3.0, 9.0}, {-3.0, -9.0}));
    m.maxiter = 40;
    const Outcome r = analyse(m, "stiff_start");
    expect_settled_carrying(r, 40, 2400.0, 0.001);
}

// An 8 x 5 m mat (0.25 m) of 16 x 10 8-node elements of 0.5 m on a soft
// soil (E 1.5e4) under two columns of 1200 off its centre, from 3,000:
// most of it lifts, and the moduli are mixed as they are.  The corners of
// the slab and those beside the columns bear several times the mean
// modulus and lead the unweighted fit of the mixture, which threw a corner
// of the slab to a ninth of its plain update at one update and to four
// times it at the next, while its plain update climbed back by 10 to 25 %
// an update (status 4 at the limit of 50).  Kept within twice their plain
// update, such moduli settle within the limit, and the soil carries the
// columns.
TEST(HalfSpaceMixing, TheLeadingModuliOfALiftingSlabStayNearTheirPlainUpdateAndItSettles) {
    const int limit = 50;
    analysis_test::SinModel m = small_slab(16, 10, 0.5, 8, 5.22, -1.55, 3000.0);
    m.materials = {{3.0e7, 0.2, 0.25}};
    m.soil = {1.5e4, 0.35, 3000.0};
    place_columns(m, 1200.0, {{5.22, -1.55}, {6.83, -3.32}});
    m.maxiter = limit;
    const Outcome r = analyse(m, "leading_moduli");
    expect_settled_carrying(r, limit, 2400.0, 0.005);
}


// Lifting mats whose last updates the mixing spent on a receding edge and
// on corners creeping towards the settled surface, every element kind
// (HalfSpaceAnalysis.AContactZoneThatRecedesByFadedCornersSettles holds the
// 8- and 9-node meshes of the first): without the Newton step through the
// plate they took 33 (4-node, 11 x 7 m under a column of 600 off both axes,
// from 30,000), 35 (8-node, 8 x 5 m, from 30,000) and 33 (9-node, 9 x 6 m,
// from 3,000) updates.  The step closes every gap together with the
// plate's answer counted and lifts the corners it finds without pressure
// at once: 16-17 updates, and the soil carries the column.
TEST(HalfSpaceIteration, TheNewtonStepSettlesTheLastUpdatesOfLiftingMats) {
    struct Case {
        int nx, nz, nnode;
        double h, thickness, load, y, z, start;
    };
    const int limit = 25;
    for (const Case& c :
         {Case{22, 14, 4, 0.5, 0.4, 600.0, 9.7, -2.0, 30000.0}, Case{16, 10, 8, 0.5, 0.3, 500.0, 6.5, -1.0, 30000.0},
          Case{12, 8, 9, 0.75, 0.35, 700.0, 7.5, -4.5, 3000.0}}) {
        SCOPED_TRACE(testing::Message() << c.nx << " x " << c.nz << " " << c.nnode << "-node elements from "
                                        << c.start);
        analysis_test::SinModel m = small_slab(c.nx, c.nz, c.h, c.nnode, c.y, c.z, c.start);
        m.materials = {{3.0e7, 0.2, c.thickness}};
        m.concentrated_loads.front().second[0] = c.load;
        m.maxiter = limit;
        const Outcome r = analyse(m, "newton");
        expect_settled_carrying(r, limit, c.load, 0.005);
    }
}

// GMRES against a system whose answer is known: a nonsymmetric 12 x 12
// matrix (a dominant diagonal and couplings of both signs), b = A x.  With
// as many products as unknowns it finds x; asked for a tenth of |b| it
// stops early with the residual it promised; a product that fails stops it.
TEST(HalfSpaceMixing, GmresFindsTheAnswerAndStopsAtTheShareAskedFor) {
    const std::size_t n = 12;
    std::vector<double> a(n * n), x(n), b(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = std::sin(1.0 + static_cast<double>(i));
        for (std::size_t j = 0; j < n; ++j)
            a[i * n + j] =
                i == j ? 3.0 + 0.25 * static_cast<double>(i) : 0.4 * std::cos(static_cast<double>(3 * i + 7 * j));
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) b[i] += a[i * n + j] * x[j];
    int calls = 0;
    auto apply = [&](const std::vector<double>& v, std::vector<double>& out) {
        ++calls;
        out.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) out[i] += a[i * n + j] * v[j];
        return true;
    };
    std::vector<double> found;
    int used = 0;
    ASSERT_TRUE(parvane::gmres_solve(apply, b, found, static_cast<int>(n), 1e-14, used));
    EXPECT_LE(used, static_cast<int>(n));
    EXPECT_EQ(used, calls);
    for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(found[i], x[i], 1e-10);

    ASSERT_TRUE(parvane::gmres_solve(apply, b, found, static_cast<int>(n), 0.1, used));
    EXPECT_LT(used, static_cast<int>(n));
    std::vector<double> ax;
    apply(found, ax);
    double residual = 0, size = 0;
    for (std::size_t i = 0; i < n; ++i) residual += (b[i] - ax[i]) * (b[i] - ax[i]), size += b[i] * b[i];
    EXPECT_LE(std::sqrt(residual), 0.1 * std::sqrt(size) * (1 + 1e-12));

    int left = 2;
    auto failing = [&](const std::vector<double>& v, std::vector<double>& out) { return left-- > 0 && apply(v, out); };
    EXPECT_FALSE(parvane::gmres_solve(failing, b, found, static_cast<int>(n), 1e-14, used));
}
