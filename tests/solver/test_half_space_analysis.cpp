// Mindlin soil against the elastic half-space: settlements of single
// elements of any shape against a numerical integration of the point-load
// solution, and whole analyses of rigid and flexible plates against closed
// forms (rigid punch, rigid circle, Steinbrenner's flexible rectangle), and of
// a rigid circle whose eccentric load lifts one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "solver/run/driver.h"
#include "solver/run/state.h"
#include "solver/soils/half_space.h"
#include "test_analysis_model.h"

namespace {

using analysis_test::RunFolder;
using analysis_test::SinModel;

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Single elements.

struct Point {
    double y, z;
};

// Settlement at q of a unit pressure on the convex polygon `poly`, by
// numerical integration of the point-load solution (1 - nu^2) / (pi E r):
// about a point inside, over the angle of the distance to the outline (found
// by intersecting each ray with the sides); about a point outside, by a
// composite Gauss rule over a fine subdivision of the polygon into triangles
// from its first vertex.
double integrated_settlement(const std::vector<Point>& poly, Point q, double e, double nu, bool inside) {
    const double factor = (1 - nu * nu) / (kPi * e);
    const std::size_t n = poly.size();
    if (inside) {
        const int steps = 200000;
        double sum = 0;
        for (int k = 0; k < steps; ++k) {
            const double th = (k + 0.5) * 2 * kPi / steps, cy = std::cos(th), cz = std::sin(th);
            double reach = 0;
            for (std::size_t v = 0; v < n; ++v) {
                const Point a = poly[v], b = poly[(v + 1) % n];
                // q + r (cy, cz) = a + u (b - a)
                const double ey = b.y - a.y, ez = b.z - a.z;
                const double det = cy * (-ez) - cz * (-ey);
                if (std::fabs(det) < 1e-300) continue;
                const double ry = a.y - q.y, rz = a.z - q.z;
                const double r = (ry * (-ez) - rz * (-ey)) / det;
                const double u = (cy * rz - cz * ry) / det;
                if (u >= 0 && u <= 1 && r > reach) reach = r;
            }
            sum += reach;
        }
        return factor * sum * 2 * kPi / steps;
    }
    // Outside: triangles (p0, pv, pv+1), each split into m^2 sub-triangles
    // with the 7-point rule... here a 3-point rule on a fine split suffices.
    double sum = 0;
    const int m = 200;
    for (std::size_t v = 1; v + 1 < n; ++v) {
        const Point a = poly[0], b = poly[v], c = poly[v + 1];
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m - i; ++j)
                for (int up = 0; up < (j < m - i - 1 ? 2 : 1); ++up) {
                    // Sub-triangle in barycentric steps.
                    double s[3][2];
                    if (up == 0) {
                        const double pts[3][2] = {{double(i), double(j)}, {i + 1.0, double(j)}, {double(i), j + 1.0}};
                        std::copy(&pts[0][0], &pts[0][0] + 6, &s[0][0]);
                    } else {
                        const double pts[3][2] = {{i + 1.0, double(j)}, {i + 1.0, j + 1.0}, {double(i), j + 1.0}};
                        std::copy(&pts[0][0], &pts[0][0] + 6, &s[0][0]);
                    }
                    auto at = [&](double x1, double x2) {
                        const double l1 = x1 / m, l2 = x2 / m;
                        return Point{a.y + l1 * (b.y - a.y) + l2 * (c.y - a.y),
                                     a.z + l1 * (b.z - a.z) + l2 * (c.z - a.z)};
                    };
                    const Point p0 = at(s[0][0], s[0][1]), p1 = at(s[1][0], s[1][1]), p2 = at(s[2][0], s[2][1]);
                    const double area = 0.5 * std::fabs((p1.y - p0.y) * (p2.z - p0.z) - (p1.z - p0.z) * (p2.y - p0.y));
                    const double w[3][3] = {{4, 1, 1}, {1, 4, 1}, {1, 1, 4}};
                    for (const auto& l : w) {
                        const double y = (l[0] * p0.y + l[1] * p1.y + l[2] * p2.y) / 6;
                        const double z = (l[0] * p0.z + l[1] * p1.z + l[2] * p2.z) / 6;
                        sum += area / 3 / std::hypot(y - q.y, z - q.z);
                    }
                }
    }
    return factor * sum;
}

// One element (nnode nodes at `nodes`, in connectivity order) and extra
// points where the settlement is asked, under the load `load`.
std::vector<double> element_settlements(const std::vector<Point>& nodes, const std::vector<Point>& probes, int nnode,
                                        double load, double e, double nu) {
    std::vector<double> coord;
    for (const Point& p : nodes) coord.insert(coord.end(), {0.0, p.y, p.z});
    for (const Point& p : probes) coord.insert(coord.end(), {0.0, p.y, p.z});
    std::vector<int> lnods;
    for (int a = 1; a <= nnode; ++a) lnods.push_back(a);
    const int npoin = static_cast<int>(nodes.size() + probes.size());
    std::vector<double> s(static_cast<std::size_t>(npoin), 0.0);
    int bad = -1;
    parvane::mindlin_soil(s.data(), &load, coord.data(), lnods.data(), e, nu, nnode, 1, 3, npoin, bad);
    EXPECT_EQ(bad, 0);
    return std::vector<double>(s.begin() + static_cast<std::ptrdiff_t>(nodes.size()), s.end());
}

double polygon_area(const std::vector<Point>& p) {
    double twice = 0;
    for (std::size_t v = 0; v < p.size(); ++v) {
        const Point a = p[v], b = p[(v + 1) % p.size()];
        twice += a.y * b.z - a.z * b.y;
    }
    return 0.5 * std::fabs(twice);
}

// A rotated square, a general quadrilateral and an axis-parallel rectangle
// probed inside its span (beside a side's middle, at its centre, at a
// mid-side node): the settlement of the element's true shape.
TEST(HalfSpaceAnalysis, ElementsOfAnyShapeSettleAsTheHalfSpaceUnderThem) {
    const double e = 5.0e4, nu = 0.3, load = 1000.0;
    const double c = std::cos(0.5), s = std::sin(0.5);
    auto turned = [&](double y, double z) { return Point{1.0 + c * y - s * z, 2.0 + s * y + c * z}; };
    struct Case {
        const char* name;
        std::vector<Point> corners;
        std::vector<Point> inside, outside;
    };
    const Case cases[] = {
        {"rotated square",
         {turned(-1, -1), turned(1, -1), turned(1, 1), turned(-1, 1)},
         {turned(0, 0), turned(0.6, -0.3)},
         {turned(2.5, 0.5), turned(-0.3, -1.8)}},
        {"general quadrilateral",
         {{0, 0}, {4, 0.5}, {3.2, 3}, {0.4, 2.2}},
         {{2, 1.4}, {0.5, 0.4}},
         {{5, 1}, {1.5, -1}}},
        {"rectangle, points inside its span",
         {{0, 0}, {4, 0}, {4, 2}, {0, 2}},
         {{2, 1}, {3.5, 0.25}},
         {{2, -1}, {5, 1}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const double p = load / polygon_area(k.corners);
        std::vector<Point> probes = k.inside;
        probes.insert(probes.end(), k.outside.begin(), k.outside.end());
        const std::vector<double> got = element_settlements(k.corners, probes, 4, load, e, nu);
        for (std::size_t i = 0; i < probes.size(); ++i) {
            const double want = p * integrated_settlement(k.corners, probes[i], e, nu, i < k.inside.size());
            EXPECT_NEAR(got[i], want, 1e-5 * want) << "point " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Whole analyses.

// Steinbrenner's settlement at the corner of a uniformly loaded a x b
// rectangle, in its usual form.
double steinbrenner(double a, double b, double q, double e, double nu) {
    const double d = std::hypot(a, b);
    return q * (1 - nu * nu) / (kPi * e) * (a * std::log((b + d) / a) + b * std::log((a + d) / b));
}

struct Outcome {
    int status = -1;
    int iterations = 0;
    int refined = 0;                      // plate solutions by refinement through stored equations
    std::size_t stored = 0, spilled = 0;  // bytes of equations of the last elimination in memory, on the scratch file
    std::vector<double> deflection, pressure, element_pressure, reaction, soil_load;
    std::string listing, messages;
};

void keep(const parvane::RunState& st, void* data) {
    Outcome& o = *static_cast<Outcome*>(data);
    o.deflection.clear();
    o.pressure.clear();
    o.reaction.clear();
    for (int p = 1; p <= st.npoin; ++p) {
        o.deflection.push_back(st.disp_vectors((p - 1) * 6 + 1, 1));
        o.pressure.push_back(st.nodal_soil_results(p));
        o.reaction.push_back(st.soil_reactions(1, p));
    }
    o.element_pressure.assign(st.element_soil_pressure.data(), st.element_soil_pressure.data() + st.nelem);
    o.soil_load.assign(st.element_soil_loads.data(), st.element_soil_loads.data() + st.nelem);
}

// `budget`: bytes of stored equations the plate solution keeps in memory
// (0: its default).
Outcome analyse(const SinModel& m, const std::string& name, bool accelerate = true, std::size_t budget = 0) {
    RunFolder f("halfspace_" + name);
    f.write_input(m);
    Outcome o;
    f.enter();
    auto st = std::make_unique<parvane::RunState>();
    if (budget > 0) st->frontal.set_memory_budget(budget);
    st->half_space->accelerate = accelerate;
    st->converged_step_hook = keep;
    st->converged_step_data = &o;
    o.status = 0;
    parvane::run_analysis(*st, o.status);
    o.iterations = st->figures.iterations;
    o.refined = st->figures.refined_solutions;
    o.stored = st->frontal.factorization_stats().stored_bytes;
    o.spilled = st->frontal.factorization_stats().spilled_bytes;
    st.reset();
    f.leave();
    o.listing = f.text("model.sou");
    o.messages = f.text("model.sms");
    return o;
}

// Soil E 5e4, nu 0.3; in-plane freedoms held; one step.
// A slab of ny x nz square elements of side h of nnode nodes, its corner
// at the origin and its z running downwards.
SinModel grid_slab(int ny, int nz, int nnode, double h) {
    analysis_test::GridMesh g = analysis_test::grid_mesh(ny, nz, nnode, h, -h);
    SinModel m;
    m.nnode = nnode;
    m.nodes = std::move(g.nodes);
    m.elements = std::move(g.elements);
    return m;
}

void on_half_space(SinModel& m, double k0, int maxiter) {
    m.isoil = 1;
    m.soil = {5.0e4, 0.3, k0};
    for (std::size_t p = 1; p <= m.nodes.size(); ++p)
        m.restraints.push_back({static_cast<int>(p), {0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0}});
    m.maxiter = maxiter;
    m.toler = 1e-4;
    m.dtmin = 1.0;
}

// Statics of a settled run: the nodal soil reactions add up to the load
// within 0.2 %, and their moments about (y, z), the resultant of the
// loads, stay within `arm` of the load.
void expect_reactions_hold(const SinModel& m, const Outcome& o, double y, double z, double load, double arm) {
    double force = 0, my = 0, mz = 0;
    for (std::size_t p = 0; p < m.nodes.size(); ++p) {
        const double r = -o.reaction[p];
        force += r;
        my += r * (m.nodes[p][1] - y);
        mz += r * (m.nodes[p][2] - z);
    }
    EXPECT_NEAR(force, load, 2e-3 * load);
    EXPECT_NEAR(my / load, 0.0, arm);
    EXPECT_NEAR(mz / load, 0.0, arm);
}

int node_at(const SinModel& m, double y, double z) {
    for (std::size_t p = 0; p < m.nodes.size(); ++p)
        if (std::fabs(m.nodes[p][1] - y) < 1e-9 && std::fabs(m.nodes[p][2] - z) < 1e-9) return static_cast<int>(p + 1);
    return 0;
}

// The lifted share the run printed, in per cent (none: no such line).
std::optional<double> printed_lifted_share(const Outcome& o) {
    const std::size_t at = o.messages.find(" % of the slab's area)");
    if (at == std::string::npos) return std::nullopt;
    return std::atof(o.messages.c_str() + o.messages.rfind('(', at) + 1);
}

// The tilt of a slab symmetric about z = 0 and y = centre_y: the
// least-squares slope of its nodal deflections along y.
double tilt_along_y(const SinModel& m, const Outcome& o, double centre_y = 0.0) {
    double w = 0, wy = 0, yy = 0;
    for (std::size_t p = 0; p < m.nodes.size(); ++p) w += o.deflection[p];
    w /= static_cast<double>(m.nodes.size());
    for (std::size_t p = 0; p < m.nodes.size(); ++p) {
        const double y = m.nodes[p][1] - centre_y;
        wy += (o.deflection[p] - w) * y;
        yy += y * y;
    }
    return wy / yy;
}

// A disc of radius a: an n x n grid of the square [-1, 1]^2 bent onto it
// (u sqrt(1 - v^2 / 2), v sqrt(1 - u^2 / 2)), quadratic nodes included, so
// that the elements are curved and none is an axis-parallel rectangle.
SinModel disc(double a, int n, int nnode) {
    SinModel m = analysis_test::square_plate(2.0, n, nnode);
    m.nnode = nnode;
    for (auto& p : m.nodes) {
        const double u = p[1] - 1.0, v = p[2] + 1.0;
        p[1] = a * u * std::sqrt(1 - v * v / 2);
        p[2] = a * v * std::sqrt(1 - u * u / 2);
    }
    return m;
}

const double kRigid[3] = {3.0e10, 0.2, 2.0};

// Rigid plates under a central load P: the rigid square of side B settles
// by 0.8678 P (1 - nu^2) / (E B) (converged boundary elements; published
// tables give 0.82-0.88), the rigid circle of radius a by
// P (1 - nu^2) / (2 a E).  Every element type converges, and a finer mesh
// comes closer.  Where a case names a finest mesh, that mesh converges
// within a few dozen iterations and comes closer than the fine one, from
// below or to within a thousandth: the settlement of springs matched at the
// nodes comes up from below as the mesh is refined.  8- and 9-node plates
// settle as 4-node plates on the same node spacing: without the pressure
// that rises towards the free edge their square stood 3 % below the 4-node
// one of 8 x 8 elements, and their circle 2-7 % below the punch.
TEST(HalfSpaceAnalysis, RigidPlatesSettleAsTheRigidPunch) {
    const double e = 5.0e4, nu = 0.3, load = 1000.0;
    struct Case {
        const char* name;
        bool circle;
        int nnode, coarse, fine;
        double coarse_error, fine_error;  // bounds of |w / reference - 1|
        int finest = 0, cap = 0;          // finest mesh (0: none) and its iteration limit
    };
    const Case cases[] = {
        {"square 4-node", false, 4, 8, 16, 0.03, 0.01},        {"square 8-node", false, 8, 4, 8, 0.08, 0.03, 12, 60},
        {"square 9-node", false, 9, 4, 8, 0.08, 0.03, 12, 60}, {"circle 4-node", true, 4, 8, 16, 0.01, 0.005},
        {"circle 8-node", true, 8, 4, 6, 0.01, 0.005, 12, 60}, {"circle 9-node", true, 9, 4, 6, 0.01, 0.005, 12, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double reference =
            c.circle ? load * (1 - nu * nu) / (2 * 5.0 * e) : 0.8678 * load * (1 - nu * nu) / (e * 10.0);
        double error[2] = {0, 0};
        for (int level = 0; level < (c.finest > 0 ? 3 : 2); ++level) {
            const int n = level == 0 ? c.coarse : level == 1 ? c.fine : c.finest;
            SinModel m = c.circle ? disc(5.0, n, c.nnode) : analysis_test::square_plate(10.0, n, c.nnode);
            if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
            m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
            const int centre = c.circle ? node_at(m, 0, 0) : node_at(m, 5.0, -5.0);
            ASSERT_GT(centre, 0);
            m.nodal_loads.push_back({centre, {load, 0, 0, 0, 0, 0}});
            on_half_space(m, 5000.0, level == 2 ? c.cap : 400);
            // The plate does not tilt under the central load; held at the
            // centre, its rotations are no round-off for the convergence test.
            m.restraints[static_cast<std::size_t>(centre - 1)].code = {0, 1, 1, 1, 1, 1};
            const Outcome o = analyse(m, std::string(c.name) + std::to_string(n));
            ASSERT_EQ(o.status, 0) << "mesh " << n << "\n"
                                   << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
            const double w = o.deflection[static_cast<std::size_t>(centre - 1)];
            if (level == 2) {
                EXPECT_LT(w, 1.001 * reference) << "mesh " << n;
                EXPECT_LT(std::fabs(w / reference - 1), error[1]) << "mesh " << n;
                continue;
            }
            error[level] = std::fabs(w / reference - 1);
        }
        EXPECT_LE(error[0], c.coarse_error);
        EXPECT_LE(error[1], c.fine_error);
        EXPECT_LT(error[1], error[0]);
    }
}

// A flexible 20 x 10 m plate under a uniform load q on 16 x 8 elements:
// Steinbrenner's settlement at the centre, a corner and the middle of a
// long edge, and along the long middle line no alternation between corner
// and mid-side nodes.
TEST(HalfSpaceAnalysis, FlexibleRectangleFollowsSteinbrenner) {
    const double e = 5.0e4, nu = 0.3, q = 10.0;
    const double centre = 4 * steinbrenner(10, 5, q, e, nu), corner = steinbrenner(20, 10, q, e, nu),
                 edge = 2 * steinbrenner(10, 10, q, e, nu);
    for (int nnode : {4, 8, 9}) {
        SCOPED_TRACE(nnode);
        SinModel m;
        m.nnode = nnode;
        analysis_test::GridMesh g = analysis_test::grid_mesh(16, 8, nnode, 1.25, -1.25);
        m.nodes = g.nodes;
        m.elements = g.elements;
        m.materials = {{1.0e4, 0.2, 0.2}};
        if (nnode == 9) m.ngaus = m.ngaus2 = 3;
        for (std::size_t el = 1; el <= m.elements.size(); ++el)
            m.distributed_loads.push_back({static_cast<int>(el), {q, 0, 0, 0, 0, 0}});
        on_half_space(m, 1000.0, 400);
        const Outcome o = analyse(m, "flexible" + std::to_string(nnode));
        ASSERT_EQ(o.status, 0);
        auto w = [&](double y, double z) { return o.deflection[static_cast<std::size_t>(node_at(m, y, z) - 1)]; };
        EXPECT_NEAR(w(10, -5), centre, 0.03 * centre);
        EXPECT_NEAR(w(0, 0), corner, 0.03 * corner);
        EXPECT_NEAR(w(10, 0), edge, 0.03 * edge);
        // Along the long middle line no alternation between corner and
        // mid-side nodes: the settlement rises from the edge to the centre,
        // every node within 4 % of the half-space.
        double before = 0;
        for (int k = 0; k <= 16; ++k) {
            const double y = k * 0.625;
            const int p = node_at(m, y, -5.0);
            if (p == 0) continue;
            const double want = steinbrenner(std::max(y, 1e-12), 5, q, e, nu) + steinbrenner(20 - y, 5, q, e, nu);
            const double got = o.deflection[static_cast<std::size_t>(p - 1)];
            EXPECT_NEAR(got, 2 * want, 0.04 * 2 * want) << "y " << y;
            EXPECT_GT(got, before) << "y " << y;
            before = got;
        }
    }
}

// A rigid circle loaded 3.75 m off its centre (beyond 2a/3, where the
// half-space would pull): the far side lifts and the soil carries no tension
// there; the soil forces balance the load and its moment; the listing and the
// message file say how many nodes lifted.
TEST(HalfSpaceAnalysis, EccentricLoadLiftsTheFarSideWithoutTension) {
    const double load = 1000.0, ecc = 3.75;
    for (int nnode : {4, 8}) {
        SCOPED_TRACE(nnode);
        SinModel m = disc(5.0, nnode == 4 ? 16 : 8, nnode);
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const int at = node_at(m, ecc, 0.0);
        ASSERT_GT(at, 0);
        m.nodal_loads.push_back({at, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, 5000.0, 400);
        const Outcome o = analyse(m, "eccentric" + std::to_string(nnode));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        double force = 0, moment = 0, half_space = 0;
        int lifted = 0;
        for (std::size_t p = 0; p < m.nodes.size(); ++p) {
            force += o.reaction[p];
            moment += o.reaction[p] * m.nodes[p][1];
            // Soil pressures are compressions (negative) or nothing.
            EXPECT_LE(o.pressure[p], 0.0) << "node " << p + 1;
            if (o.pressure[p] == 0.0) {
                ++lifted;
                EXPECT_LT(m.nodes[p][1], ecc) << "lifted node " << p + 1 << " beyond the load";
            }
        }
        EXPECT_EQ(o.pressure[static_cast<std::size_t>(node_at(m, -5.0, 0.0) - 1)], 0.0);  // the far edge lifts
        for (double v : o.element_pressure) EXPECT_LE(v, 0.0);
        for (double v : o.soil_load) half_space += v;
        // The soil reactions hold the load (they are given against it).
        EXPECT_NEAR(-force, load, 0.01 * load);
        EXPECT_NEAR(-moment, load * ecc, 0.01 * load * ecc);
        EXPECT_NEAR(half_space, load, 0.01 * load);
        EXPECT_GT(lifted, 0);
        const std::string line = " of " + std::to_string(m.nodes.size()) + " nodes lifted off the soil (";
        EXPECT_NE(o.listing.find(line), std::string::npos);
        EXPECT_NE(o.messages.find(line), std::string::npos);
    }
}

// Loads whose resultant lies beyond the slab: a soil that cannot pull has
// no answer, the slab overturns.  The run stops at the first soil update and
// says where the resultant lies against the slab's extent and what to
// change, instead of iterating until its limit.
TEST(HalfSpaceAnalysis, ResultantBeyondTheSlabStopsWithTheOverturningMessage) {
    const double load = 1000.0, a = 5.0;
    for (int nnode : {4, 8}) {
        SCOPED_TRACE(nnode);
        SinModel m = disc(a, nnode == 4 ? 8 : 4, nnode);
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const int near = node_at(m, a, 0.0), far = node_at(m, -a, 0.0);
        ASSERT_GT(near, 0);
        ASSERT_GT(far, 0);
        // P at one edge and -P/2 at the other: P/2 at 3a from the centre.
        m.nodal_loads.push_back({near, {load, 0, 0, 0, 0, 0}});
        m.nodal_loads.push_back({far, {-0.5 * load, 0, 0, 0, 0, 0}});
        on_half_space(m, 5000.0, 400);
        const Outcome o = analyse(m, "overturning" + std::to_string(nnode));
        EXPECT_EQ(o.status, 4);
        EXPECT_EQ(o.iterations, 1);
        char distance[160];
        std::snprintf(distance, sizeof distance, "lies %.2f m from the centre of the slab, which reaches %.2f m", 3 * a,
                      a);
        for (const std::string* file : {&o.messages, &o.listing}) {
            EXPECT_NE(file->find(distance), std::string::npos) << *file;
            EXPECT_NE(file->find("the slab overturns"), std::string::npos);
            char change[160];
            std::snprintf(change, sizeof change, "(now %.6g) smaller than the vertical load times %.2f m (%.6g)",
                          0.5 * load * 3 * a, a, 0.5 * load * a);
            EXPECT_NE(file->find(change), std::string::npos) << *file;
        }
    }
}

// A thin 4-node plate on a soft start stiffness whose iteration cannot
// settle in 4 iterations: each increment is halved until it falls below
// the smallest one.  Every retry starts from the springs of the last
// converged step, where all nodes bear again, while the failed increment
// ended with most of them lifted: its iterates must not reach the retry
// (the sanitizer build stops on any read past them).  The run ends with the
// failure stated at each halving, and the same model with a larger limit
// converges in one increment, accelerated or not, to the same deflection.
TEST(HalfSpaceAnalysis, HalvedIncrementsStartTheirIterationAfresh) {
    SinModel m = analysis_test::square_plate(8.0, 8, 4);
    m.materials = {{3.0e7, 0.2, 0.05}};
    const int centre = node_at(m, 4.0, -4.0);
    ASSERT_GT(centre, 0);
    m.nodal_loads.push_back({centre, {100.0, 0, 0, 0, 0, 0}});
    on_half_space(m, 10.0, 4);
    m.dtmin = 1.0 / 64;
    const Outcome halved = analyse(m, "halved");
    EXPECT_EQ(halved.status, 4);
    std::size_t failures = 0;
    for (std::size_t at = halved.messages.find("did not settle"); at != std::string::npos;
         at = halved.messages.find("did not settle", at + 1))
        ++failures;
    EXPECT_EQ(failures, 7u) << halved.messages;
    EXPECT_NE(halved.messages.find("required increment less than minimun specified"), std::string::npos);

    m.maxiter = 200;
    const Outcome fast = analyse(m, "halved_fast"), plain = analyse(m, "halved_plain", false);
    ASSERT_EQ(fast.status, 0);
    ASSERT_EQ(plain.status, 0);
    const double w = plain.deflection[static_cast<std::size_t>(centre - 1)];
    EXPECT_NEAR(fast.deflection[static_cast<std::size_t>(centre - 1)], w, 1e-3 * w);
}

// A thin 6 x 4 m slab on a soft start under two point loads whose resultant
// lies near its middle lifts widely because it bends, and is stopped
// before its contact settles: the report names the bending, not the moment
// of the loads, while a rigid slab whose resultant lies near its edge still
// hears of the moments.
TEST(HalfSpaceAnalysis, AWidelyLiftingSlabIsToldWhyItLifts) {
    struct Case {
        const char* name;
        double t, y1, z1, p1, y2, z2, p2;
        int limit;  // iterations: stopped while more than half of the nodes lift
        const char* cause;
    };
    const Case cases[] = {
        {"thin, loads inside", 0.06, 3.0 + 1.3, -2.0 + 0.7, 200.0, 3.0 - 2.2, -2.0 - 1.1, 80.0, 6,
         "the slab bends away from the soil beside and between its loads"},
        {"rigid, load near the edge", 2.0, 5.5, -2.0, 100.0, 0.0, 0.0, 0.0, 12,
         "check the vertical loads against the moments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SinModel m = grid_slab(6, 4, 8, 1.0);
        m.materials = {{c.t > 1.0 ? kRigid[0] : 3.0e7, 0.2, c.t}};
        m.concentrated_loads.push_back({{0.0, c.y1, c.z1}, {c.p1, 0, 0, 0, 0, 0}});
        if (c.p2 != 0.0) m.concentrated_loads.push_back({{0.0, c.y2, c.z2}, {c.p2, 0, 0, 0, 0, 0}});
        on_half_space(m, 20.0, c.limit);
        m.soil = {4.0e4, 0.25, 20.0};
        const Outcome o = analyse(m, std::string("lift_cause_") + (c.t > 1.0 ? "rigid" : "thin"));
        ASSERT_EQ(o.status, 4) << o.messages;
        ASSERT_NE(o.messages.find("nodes lift off the soil"), std::string::npos) << o.messages;
        EXPECT_NE(o.messages.find(c.cause), std::string::npos) << o.messages;
        const bool bends = c.t < 1.0;
        EXPECT_EQ(o.messages.find("check the vertical loads against the moments") == std::string::npos, bends)
            << o.messages;
    }
}

// The count of a run stopped one update short of settling is the count of
// the settled run: a lifted node is one the slab stands above the settled
// soil at, whether the run settled or not.  A thin 8-node slab under two
// loads lifts over 86 % of its area, and the corners and mid-sides that bear
// nothing outnumber the nodes whose springs are zero.
TEST(HalfSpaceAnalysis, AnUnsettledRunCountsTheNodesOffTheSoilAsASettledOneDoes) {
    SinModel m = grid_slab(6, 4, 8, 1.0);
    m.materials = {{3.0e7, 0.2, 0.06}};
    m.concentrated_loads.push_back({{0.0, 4.3, -1.3}, {200.0, 0, 0, 0, 0, 0}});
    m.concentrated_loads.push_back({{0.0, 0.8, -3.1}, {80.0, 0, 0, 0, 0, 0}});
    on_half_space(m, 20.0, 200);
    m.soil = {4.0e4, 0.25, 20.0};
    const std::string of = " of " + std::to_string(m.nodes.size()) + " nodes ";
    // The number in front of " of N nodes " + verb in the message file.
    auto count = [&](const Outcome& o, const std::string& verb) {
        const std::size_t at = o.messages.find(of + verb);
        if (at == std::string::npos) return -1;
        const std::size_t from = o.messages.find_last_of(' ', at - 1) + 1;
        return std::stoi(o.messages.substr(from, at - from));
    };
    const Outcome settled = analyse(m, "lifted_settled");
    ASSERT_EQ(settled.status, 0) << settled.messages;
    const int lifted = count(settled, "lifted off the soil (");
    ASSERT_GT(2 * lifted, static_cast<int>(m.nodes.size())) << settled.messages;
    m.maxiter = settled.iterations - 1;
    const Outcome stopped = analyse(m, "lifted_stopped");
    ASSERT_EQ(stopped.status, 4) << stopped.messages;
    EXPECT_NEAR(count(stopped, "lift off the soil"), lifted, 1) << stopped.messages;
}

// The settlement at (y, z) of the half-space under a uniform unit pressure
// on the rectangle [y0, y1] x [z0, z1], from the integral of 1 / r over a
// rectangle with a corner at the point: x asinh(y / x) + y asinh(x / y).
double rectangle_settlement(double y, double z, double y0, double y1, double z0, double z1, double e, double nu) {
    auto corner = [](double a, double b) {
        if (a == 0.0 || b == 0.0) return 0.0;
        return a * std::asinh(b / std::fabs(a)) + b * std::asinh(a / std::fabs(b));
    };
    const double a0 = y0 - y, a1 = y1 - y, b0 = z0 - z, b1 = z1 - z;
    return (1 - nu * nu) / (kPi * e) * (corner(a1, b1) - corner(a0, b1) - corner(a1, b0) + corner(a0, b0));
}

// The 10 x 10 x 0.5 m concrete slab on the half-space (3e4, 0.3) under a
// column load of 1000 at its centre, n x n elements.
SinModel column_slab(int n, int nnode, double k0) {
    SinModel m = analysis_test::square_plate(10.0, n, nnode);
    if (nnode == 9) m.ngaus = m.ngaus2 = 3;
    m.materials = {{3.0e7, 0.2, 0.5}};
    m.nodal_loads.push_back({node_at(m, 5.0, -5.0), {1000.0, 0, 0, 0, 0, 0}});
    on_half_space(m, k0, 200);
    m.soil = {3.0e4, 0.3, k0};
    return m;
}

// Settlement of node i of a 4-node 10 x 10 square (y 0..10, z -10..0, node
// spacing h) under the run's nodal soil reactions, each spread evenly over
// the node's own panel of the slab (half and quarter panels at the edges
// and corners), except where a node on an edge (not a corner) has a higher
// pressure p than its neighbour inwards, q: a stiff slab's pressure goes as
// K / sqrt(x) + B at the distance x from a free edge, and the share
// (1 - q / p) / (1 - (sqrt(3) - 1) / 2) of the node's reaction (q below 0
// counts as 0), the K / sqrt(x) part of that pressure fitted to the node's
// half panel (h / 2 deep) and its neighbour's panel, bears as 1 / sqrt(x)
// over the half panel, on strips along the edge each a quarter as deep as
// the next: a Boussinesq sum of our own.
double panel_settlement(const SinModel& m, const Outcome& o, std::size_t i, double h, double e, double nu) {
    const double yi = m.nodes[i][1], zi = m.nodes[i][2], singular_share = 2 / (3 - std::sqrt(3.0));
    auto panel = [&](std::size_t j, double& y0, double& y1, double& z0, double& z1) {
        const double y = m.nodes[j][1], z = m.nodes[j][2];
        y0 = std::max(0.0, y - h / 2), y1 = std::min(10.0, y + h / 2);
        z0 = std::max(-10.0, z - h / 2), z1 = std::min(0.0, z + h / 2);
        return (y1 - y0) * (z1 - z0);
    };
    double s = 0;
    for (std::size_t j = 0; j < m.nodes.size(); ++j) {
        double y0, y1, z0, z1;
        const double area = panel(j, y0, y1, z0, z1), load = -o.reaction[j];
        const double y = m.nodes[j][1], z = m.nodes[j][2];
        // The inward step from an edge (none at a corner or inside).
        auto at = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
        const double dy = at(y, 0.0) ? h : at(y, 10.0) ? -h : 0.0, dz = at(z, -10.0) ? h : at(z, 0.0) ? -h : 0.0;
        double singular = 0;
        if ((dy == 0.0) != (dz == 0.0) && load != 0.0) {
            const std::size_t k = static_cast<std::size_t>(node_at(m, y + dy, z + dz) - 1);
            double a0, a1, b0, b1;
            const double q = -o.reaction[k] / panel(k, a0, a1, b0, b1), p = load / area;
            if (q / p < 1.0) singular = load * singular_share * (1.0 - std::max(q / p, 0.0));
            // Strip d (from the edge) reaches from depth f(d) to f(d + 1).
            auto f = [](int d) { return d == 0 ? 0.0 : std::pow(0.25, parvane::kRimStrips - d); };
            for (int d = 0; d < parvane::kRimStrips && singular != 0.0; ++d) {
                const double in = f(d) * h / 2, out = f(d + 1) * h / 2;
                const double share = singular * (std::sqrt(f(d + 1)) - std::sqrt(f(d)));
                double sy0 = y0, sy1 = y1, sz0 = z0, sz1 = z1;
                if (dy > 0.0) sy0 = y + in, sy1 = y + out;
                if (dy < 0.0) sy0 = y - out, sy1 = y - in;
                if (dz > 0.0) sz0 = z + in, sz1 = z + out;
                if (dz < 0.0) sz0 = z - out, sz1 = z - in;
                s += share / ((sy1 - sy0) * (sz1 - sz0)) * rectangle_settlement(yi, zi, sy0, sy1, sz0, sz1, e, nu);
            }
        }
        s += (load - singular) / area * rectangle_settlement(yi, zi, y0, y1, z0, z1, e, nu);
    }
    return s;
}

// A column load on a slab of moderate stiffness: the corners rise off the
// settled surface while they still move down.  The 4-node run's state is a
// solution of the contact problem: spreading each node's soil reaction over
// its own panel of the slab, the half-space settles at every node in
// contact as the slab deflects there, and no lifted node lies below the
// settled surface (a Boussinesq sum of our own).  8- and 9-node slabs on
// the same corner grid converge too and agree with it at the centre and the
// corner.
TEST(HalfSpaceAnalysis, ColumnLoadedSlabStandsOnTheSoilItSettles) {
    const int n = 10;
    const double h = 10.0 / n, e = 3.0e4, nu = 0.3;
    const SinModel m4 = column_slab(n, 4, 3000.0);
    const Outcome o4 = analyse(m4, "column4");
    ASSERT_EQ(o4.status, 0) << o4.messages.substr(o4.messages.size() > 3000 ? o4.messages.size() - 3000 : 0);
    double largest = 0;
    for (double w : o4.deflection) largest = std::max(largest, std::fabs(w));
    int lifted = 0;
    for (std::size_t i = 0; i < m4.nodes.size(); ++i) {
        const double s = panel_settlement(m4, o4, i, h, e, nu);
        const double w = o4.deflection[i];
        if (o4.reaction[i] != 0.0) {
            EXPECT_NEAR(w, s, 2e-3 * largest) << "node " << i + 1;
        } else {
            ++lifted;
            EXPECT_LE(w, s + 2e-3 * largest) << "lifted node " << i + 1;
        }
    }
    EXPECT_GT(lifted, 0);  // the corners
    const int centre = node_at(m4, 5.0, -5.0), corner = node_at(m4, 0.0, 0.0);
    const double w_centre = o4.deflection[static_cast<std::size_t>(centre - 1)],
                 w_corner = o4.deflection[static_cast<std::size_t>(corner - 1)];
    for (int nnode : {8, 9}) {
        SCOPED_TRACE(nnode);
        const SinModel m = column_slab(n, nnode, 3000.0);
        const Outcome o = analyse(m, "column" + std::to_string(nnode));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_NEAR(o.deflection[static_cast<std::size_t>(node_at(m, 5.0, -5.0) - 1)], w_centre, 0.03 * w_centre);
        EXPECT_NEAR(o.deflection[static_cast<std::size_t>(node_at(m, 0.0, 0.0) - 1)], w_corner, 0.03 * w_corner);
    }
}

// A slab whose stored equations go partly to the scratch file (a memory
// budget of half of them) settles as the one that keeps them all in memory:
// its soil iterations are refined through the narrowed bending rows just as
// often, and every result is the same to the last bit.
TEST(HalfSpaceAnalysis, EquationsOnTheScratchFileSettleAsInMemory) {
    // (a 4-node slab refines where its steps cost less than an elimination:
    // from about 20 divisions on)
    for (const auto& [n, nnode] : {std::pair{24, 4}, std::pair{10, 8}}) {
        SCOPED_TRACE(nnode);
        const SinModel m = column_slab(n, nnode, 3000.0);
        const Outcome memory = analyse(m, "memory" + std::to_string(nnode));
        ASSERT_EQ(memory.status, 0);
        ASSERT_EQ(memory.spilled, 0u);
        EXPECT_GT(memory.refined, 0);
        const Outcome spilled = analyse(m, "spilled" + std::to_string(nnode), true, memory.stored / 2);
        ASSERT_EQ(spilled.status, 0);
        EXPECT_GT(spilled.spilled, 0u);
        EXPECT_EQ(spilled.iterations, memory.iterations);
        EXPECT_EQ(spilled.refined, memory.refined);
        EXPECT_EQ(spilled.deflection, memory.deflection);
        EXPECT_EQ(spilled.element_pressure, memory.element_pressure);
        EXPECT_EQ(spilled.reaction, memory.reaction);
    }
}

// A rigid circle whose load stands 4.8 m out on a radius of 5 m, on 8-node
// elements as coarse as its narrow contact zone (under half an element
// deep): the soil bears only where the slab presses on it, inside the
// elements too, so the run settles; the soil forces hold the load and its
// moment, none pulls, and nearly all of the slab lifts.
TEST(HalfSpaceAnalysis, NarrowContactZoneOfAnEightNodeSlabSettles) {
    SinModel m = disc(5.0, 8, 8);
    m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
    const int rim = node_at(m, 5.0, 0.0), centre = node_at(m, 0.0, 0.0);
    ASSERT_GT(rim, 0);
    ASSERT_GT(centre, 0);
    m.nodal_loads.push_back({rim, {960.0, 0, 0, 0, 0, 0}});
    m.nodal_loads.push_back({centre, {40.0, 0, 0, 0, 0, 0}});
    on_half_space(m, 5000.0, 60);
    const Outcome o = analyse(m, "narrow");
    ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
    double force = 0, moment = 0;
    for (std::size_t p = 0; p < m.nodes.size(); ++p) {
        force += o.reaction[p];
        moment += o.reaction[p] * m.nodes[p][1];
        EXPECT_LE(o.pressure[p], 0.0) << "node " << p + 1;
    }
    EXPECT_NEAR(-force, 1000.0, 1.0);
    EXPECT_NEAR(-moment, 4800.0, 4.8);
    const std::optional<double> share = printed_lifted_share(o);
    ASSERT_TRUE(share) << o.messages;
    EXPECT_GT(*share, 90.0);
}

// ---------------------------------------------------------------------------
// A tensionless rigid slab of our own, symmetric about y = 0 and reaching
// `reach` along y and `width` along z from its centre: its area (a rigid
// circle of radius a, a rectangle) cut into square cells of side h (a cell
// the outline cuts keeps the part inside as a square of that area about that
// part's centroid), half of it mirrored about y = 0, uniform pressure on
// each cell from the exact rectangle integral of 1 / r, collocation at the
// cells' centres.  The slab settles as w0 + tilt y; the pressures of the
// cells in contact hold the load P at (e, 0) in force and moment; an active
// set drops the cells that pull and takes in those the plane presses below
// the settled surface.
struct TensionlessSlab {
    double tilt = 0, lifted = 0;  // lifted: share of the slab's area
};

template <class Inside>
TensionlessSlab tensionless_slab(Inside inside, double reach, double width, double load, double ecc, double e,
                                 double nu, double h, double start) {
    struct Cell {
        double y, z, side, area;
    };
    std::vector<Cell> cells;
    const int my = static_cast<int>(std::ceil(reach / h)), mz = static_cast<int>(std::ceil(width / h)), sub = 16;
    double total = 0;
    for (int i = -my; i < my; ++i)
        for (int j = 0; j < mz; ++j) {
            double count = 0, sy = 0, sz = 0;
            for (int u = 0; u < sub; ++u)
                for (int v = 0; v < sub; ++v) {
                    const double y = (i + (u + 0.5) / sub) * h, z = (j + (v + 0.5) / sub) * h;
                    if (inside(y, z)) count += 1, sy += y, sz += z;
                }
            if (count == 0) continue;
            const double area = count * h * h / (sub * sub);
            cells.push_back({sy / count, sz / count, std::sqrt(area), area});
            total += 2 * area;
        }
    const std::size_t n = cells.size();
    auto flexibility = [&](std::size_t i, std::size_t j) {
        const Cell& c = cells[j];
        const double d = 0.5 * c.side;
        return rectangle_settlement(cells[i].y, cells[i].z, c.y - d, c.y + d, c.z - d, c.z + d, e, nu) +
               rectangle_settlement(cells[i].y, cells[i].z, c.y - d, c.y + d, -c.z - d, -c.z + d, e, nu);
    };
    // Start from a contact zone `start` deep from the loaded side.
    std::vector<char> in(n);
    for (std::size_t i = 0; i < n; ++i) in[i] = cells[i].y > reach - start ? 1 : 0;
    TensionlessSlab r;
    for (int pass = 0; pass < 100; ++pass) {
        std::vector<std::size_t> at;
        for (std::size_t i = 0; i < n; ++i)
            if (in[i] != 0) at.push_back(i);
        const std::size_t k = at.size();
        // F u = 1 and F v = y by Gauss elimination with row pivoting.
        std::vector<double> f(k * k), u(k, 1.0), v(k);
        for (std::size_t i = 0; i < k; ++i) {
            v[i] = cells[at[i]].y;
            for (std::size_t j = 0; j < k; ++j) f[i * k + j] = flexibility(at[i], at[j]);
        }
        for (std::size_t c = 0; c < k; ++c) {
            std::size_t best = c;
            for (std::size_t row = c + 1; row < k; ++row)
                if (std::fabs(f[row * k + c]) > std::fabs(f[best * k + c])) best = row;
            for (std::size_t t = 0; t < k && best != c; ++t) std::swap(f[c * k + t], f[best * k + t]);
            std::swap(u[c], u[best]);
            std::swap(v[c], v[best]);
            for (std::size_t row = c + 1; row < k; ++row) {
                const double l = f[row * k + c] / f[c * k + c];
                for (std::size_t t = c; t < k; ++t) f[row * k + t] -= l * f[c * k + t];
                u[row] -= l * u[c];
                v[row] -= l * v[c];
            }
        }
        for (std::size_t i = k; i-- > 0;) {
            for (std::size_t t = i + 1; t < k; ++t) u[i] -= f[i * k + t] * u[t], v[i] -= f[i * k + t] * v[t];
            u[i] /= f[i * k + i];
            v[i] /= f[i * k + i];
        }
        // Pressures w0 u + tilt v; force and moment of both halves.
        double fu = 0, fv = 0, mu = 0, mv = 0;
        for (std::size_t i = 0; i < k; ++i) {
            const double area = 2 * cells[at[i]].area, y = cells[at[i]].y;
            fu += area * u[i], fv += area * v[i], mu += area * u[i] * y, mv += area * v[i] * y;
        }
        const double det = fu * mv - fv * mu;
        const double w0 = (load * mv - fv * load * ecc) / det, tilt = (fu * load * ecc - mu * load) / det;
        r.tilt = tilt;
        std::vector<double> p(n, 0.0);
        bool changed = false;
        for (std::size_t i = 0; i < k; ++i) {
            p[at[i]] = w0 * u[i] + tilt * v[i];
            if (p[at[i]] < 0.0) in[at[i]] = 0, changed = true;
        }
        for (std::size_t i = 0; i < n && !changed; ++i) {
            if (in[i] != 0) continue;
            double s = 0;
            for (std::size_t j : at) s += flexibility(i, j) * p[j];
            if (w0 + tilt * cells[i].y > s) in[i] = 1, changed = true;
        }
        if (!changed) break;
    }
    double contact = 0;
    for (std::size_t i = 0; i < n; ++i) contact += in[i] != 0 ? 2 * cells[i].area : 0.0;
    r.lifted = 1 - contact / total;
    return r;
}

TensionlessSlab tensionless_circle(double a, double load, double ecc, double e, double nu, double h) {
    // From the contact zone of a plane on springs, 3 (a - e) deep.
    return tensionless_slab([a](double y, double z) { return y * y + z * z < a * a; }, a, a, load, ecc, e, nu, h,
                            3 * (a - ecc));
}

// The rectangle of 2 reach x 2 width, loaded on its long axis.
TensionlessSlab tensionless_rectangle(double reach, double width, double load, double ecc, double e, double nu,
                                      double h) {
    // From the whole rectangle in contact: the cells that pull leave it
    // together, those pressed below the settled surface come back one a pass.
    return tensionless_slab([](double, double) { return true; }, reach, width, load, ecc, e, nu, h, 2 * reach);
}

// A rigid circle loaded 3.75 m out on a radius of 5 m lifts most of its
// area.  Our own tensionless collocation first shows its accuracy: under a
// load at 1.25 m (whole disc in contact) it gives the rocking of the rigid
// punch, 3 P e (1 - nu^2) / (4 E a^3), and at 3.75 m two cell sizes agree on
// the lifted share within half a point and on the tilt within a few per
// cent (the tilt converges as h; its extrapolation serves).  The 4-node
// run on 16 divisions prints a lifted share within 5 points of it (the
// edge of the contact zone found inside the elements, from the pressure at
// the last node that bears and the gap at the first that does not) and
// tilts within 20 %.
TEST(HalfSpaceAnalysis, LiftedShareOfAnEccentricRigidCircleMeetsTheTensionlessHalfSpace) {
    const double a = 5.0, load = 1000.0, e = 5.0e4, nu = 0.3;
    const TensionlessSlab rock[2] = {tensionless_circle(a, load, 1.25, e, nu, 0.5),
                                     tensionless_circle(a, load, 1.25, e, nu, 0.25)};
    const double punch = 3 * load * 1.25 * (1 - nu * nu) / (4 * e * a * a * a);
    EXPECT_NEAR(2 * rock[1].tilt - rock[0].tilt, punch, 0.01 * punch);
    EXPECT_LT(rock[0].lifted, 0.005);
    const double ecc = 3.75;
    const TensionlessSlab coarse = tensionless_circle(a, load, ecc, e, nu, 0.25),
                          fine = tensionless_circle(a, load, ecc, e, nu, 0.125);
    const double tilt = 2 * fine.tilt - coarse.tilt, lifted = fine.lifted;
    EXPECT_NEAR(coarse.lifted, fine.lifted, 0.005);
    EXPECT_NEAR(fine.tilt, tilt, 0.03 * tilt);
    EXPECT_GT(lifted, 0.7);

    SinModel m = disc(a, 16, 4);
    m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
    m.nodal_loads.push_back({node_at(m, ecc, 0.0), {load, 0, 0, 0, 0, 0}});
    on_half_space(m, 5000.0, 400);
    const Outcome o = analyse(m, "lifted_share");
    ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
    const std::optional<double> share = printed_lifted_share(o);
    ASSERT_TRUE(share) << o.messages;
    EXPECT_NEAR(*share / 100, lifted, 0.05);
    EXPECT_NEAR(tilt_along_y(m, o), tilt, 0.2 * tilt);
}

// The same rigid circle on 32 divisions, loaded 3.75 m and 4.5 m out (at
// 4.5 m only a crescent a few elements wide bears): the 4-node run tilts
// within 5 % and 10 % of our own tensionless collocation (extrapolated from
// two cell sizes) and prints the lifted share within 5 points.  Springs
// matched at the nodes, each node's reaction spread evenly over its part of
// the slab, lose the pressure that rises towards the free edge under a stiff
// slab: they tilted 8 % and 25 % too little here.
struct FineDisc {
    const char* name;
    double eccentricity, tilt_error;
};

void PrintTo(const FineDisc& c, std::ostream* os) { *os << "load at " << c.eccentricity << " m"; }

class LiftOffOnAFinerDisc : public ::testing::TestWithParam<FineDisc> {};

TEST_P(LiftOffOnAFinerDisc, TiltsAsTheTensionlessHalfSpace) {
    const FineDisc c = GetParam();
    const double a = 5.0, load = 1000.0, e = 5.0e4, nu = 0.3;
    const TensionlessSlab coarse = tensionless_circle(a, load, c.eccentricity, e, nu, 0.25),
                          fine = tensionless_circle(a, load, c.eccentricity, e, nu, 0.125);
    const double tilt = 2 * fine.tilt - coarse.tilt;
    SinModel m = disc(a, 32, 4);
    m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
    // 4.5 m falls between the nodes: a concentrated load there.
    if (const int at = node_at(m, c.eccentricity, 0.0); at > 0)
        m.nodal_loads.push_back({at, {load, 0, 0, 0, 0, 0}});
    else
        m.concentrated_loads.push_back({{0.0, c.eccentricity, 0.0}, {load, 0, 0, 0, 0, 0}});
    on_half_space(m, 5000.0, 400);
    const Outcome o = analyse(m, "lift_off_fine");
    ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
    const std::optional<double> share = printed_lifted_share(o);
    ASSERT_TRUE(share) << o.messages;
    EXPECT_NEAR(*share / 100, fine.lifted, 0.05);
    EXPECT_NEAR(tilt_along_y(m, o), tilt, c.tilt_error * tilt);
}

INSTANTIATE_TEST_SUITE_P(HalfSpaceAnalysis, LiftOffOnAFinerDisc,
                         ::testing::Values(FineDisc{"LoadedAt3_75m", 3.75, 0.05}, FineDisc{"LoadedAt4_5m", 4.5, 0.10}),
                         [](const ::testing::TestParamInfo<FineDisc>& info) { return std::string(info.param.name); });

// Rigid 8- and 9-node slabs that lift: the rigid disc of 16 divisions and
// the 10 x 5 m rectangle of 20 x 10 elements (the node spacing of the
// 4-node disc of 32 divisions and rectangle of 40 x 20) tilt within 5 % of
// our own tensionless collocation (extrapolated from two cell sizes) up to
// 3.75 m and within 10 % beyond, and print the lifted share within 3 points
// of it (the rectangle's collocation from cells of 0.125 m tilts 2.9623e-4
// at 2.5 m, 13.2 % lifted, and 1.2025e-3 at 4.2 m, 71.3 % lifted).  Without
// the pressure that rises towards the free edge they tilted 7-14 % too
// little here; with all of it where the disc bears on a narrow crescent,
// about a quarter too much at 4.5 m.
TEST(HalfSpaceAnalysis, LiftingEightAndNineNodeSlabsTiltAsTheTensionlessHalfSpace) {
    struct Case {
        const char* name;
        bool circle;
        int nnode;
        double eccentricity, tilt_error;
    };
    const Case cases[] = {
        {"disc, 8-node, 3.75 m", true, 8, 3.75, 0.05},
        {"disc, 9-node, 4.5 m", true, 9, 4.5, 0.10},
        {"rectangle, 8-node, 2.5 m", false, 8, 2.5, 0.05},
        {"rectangle, 9-node, 4.2 m", false, 9, 4.2, 0.10},
    };
    const double load = 1000.0, e = 5.0e4, nu = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reference = [&](double h) {
            return c.circle ? tensionless_circle(5.0, load, c.eccentricity, e, nu, h)
                            : tensionless_rectangle(5.0, 2.5, load, c.eccentricity, e, nu, h);
        };
        // The rectangle's cells twice as large: within 1.1 % of the tilt
        // from 0.25 and 0.125 m, which take fifty times as long.
        const double h = c.circle ? 0.125 : 0.25;
        const TensionlessSlab coarse = reference(2 * h), fine = reference(h);
        const double tilt = 2 * fine.tilt - coarse.tilt;
        SinModel m;
        double centre_y = 0;
        if (c.circle) {
            m = disc(5.0, 16, c.nnode);
        } else {
            analysis_test::GridMesh g = analysis_test::grid_mesh(20, 10, c.nnode, 0.5, -0.5);
            m.nnode = c.nnode;
            m.nodes = std::move(g.nodes);
            m.elements = std::move(g.elements);
            centre_y = 5.0;
        }
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const double centre_z = c.circle ? 0.0 : -2.5;
        if (const int at = node_at(m, centre_y + c.eccentricity, centre_z); at > 0)
            m.nodal_loads.push_back({at, {load, 0, 0, 0, 0, 0}});
        else
            m.concentrated_loads.push_back({{0.0, centre_y + c.eccentricity, centre_z}, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, 5000.0, 50);
        m.soil = {e, nu, 5000.0};
        const Outcome o = analyse(m, std::string("lift_89_") + (c.circle ? "disc" : "rect") + std::to_string(c.nnode));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        const std::optional<double> share = printed_lifted_share(o);
        ASSERT_TRUE(share) << o.messages;
        EXPECT_NEAR(*share / 100, fine.lifted, 0.03);
        EXPECT_NEAR(tilt_along_y(m, o, centre_y), tilt, c.tilt_error * tilt);
    }
}

// The column-loaded slab within the iteration limit a model starts with
// (50): the 4-node run stands on the soil it settles by a Boussinesq sum of
// our own (each node's reaction spread over its own panel of the slab),
// and the 8- and 9-node runs on the same corner grid, whose corners lift
// off the soil, agree with it at the centre and the corner.
TEST(HalfSpaceAnalysis, ColumnLoadedSlabsSettleWithinTheDefaultIterationLimit) {
    const int n = 10, limit = 50;
    const double h = 10.0 / n, e = 3.0e4, nu = 0.3;
    double w_centre = 0, w_corner = 0;
    for (int nnode : {4, 8, 9}) {
        SCOPED_TRACE(nnode);
        SinModel m = column_slab(n, nnode, 3000.0);
        m.maxiter = limit;
        const Outcome o = analyse(m, "limit" + std::to_string(nnode));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, limit);
        const double centre = o.deflection[static_cast<std::size_t>(node_at(m, 5.0, -5.0) - 1)],
                     corner = o.deflection[static_cast<std::size_t>(node_at(m, 0.0, 0.0) - 1)];
        if (nnode != 4) {
            EXPECT_NEAR(centre, w_centre, 0.03 * w_centre);
            EXPECT_NEAR(corner, w_corner, 0.03 * w_corner);
            continue;
        }
        w_centre = centre;
        w_corner = corner;
        double largest = 0;
        for (double w : o.deflection) largest = std::max(largest, std::fabs(w));
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const double s = panel_settlement(m, o, i, h, e, nu);
            if (o.reaction[i] != 0.0) {
                EXPECT_NEAR(o.deflection[i], s, 2e-3 * largest) << "node " << i + 1;
            } else {
                EXPECT_LE(o.deflection[i], s + 2e-3 * largest) << "lifted node " << i + 1;
            }
        }
    }
}

// Mats whose columns stand within a metre of an end or a corner: with 8- and
// 9-node elements a few corner nodes bear little beside their neighbours,
// and updating them by deflection over settlement alone brought them to
// the settled surface by a few per cent of their gap a plate solution (the
// 9-node 10 x 4 mat took 77 iterations, the 8-node 18 x 12 one 51).  On a
// fine mesh the corner moduli of the first updates swing the largest
// deflection by half of itself, and the sweeps over the soil stopped for
// good before the values had begun to settle (the 8-node 12 x 12 mat of
// 48 x 48 elements took 126).  Each settles within the default limit; its
// soil holds the loads, and its corner deflections agree with the 4-node
// mesh of the same corner grid.
TEST(HalfSpaceAnalysis, MatsWithColumnsNearTheirEdgesSettleWithinTheDefaultIterationLimit) {
    struct Case {
        const char* name;
        double ly, lz, t, h;
        std::vector<std::array<double, 3>> columns;  // y, z, load
        double k0, es;
    };
    const Case cases[] = {
        {"10 x 4 m, two columns 0.5 m from the ends", 10, 4, 0.4, 0.5, {{0.5, -2, 600}, {9.5, -2, 600}}, 1000, 3.0e4},
        {"18 x 12 m, six columns 0.5 m from the edges",
         18,
         12,
         0.6,
         0.5,
         {{0.5, -0.5, 900}, {9, -0.5, 900}, {17.5, -0.5, 900}, {0.5, -11.5, 900}, {9, -11.5, 900}, {17.5, -11.5, 900}},
         3000,
         3.0e4},
        {"12 x 12 m of 48 x 48 elements, four columns 1 m from two edges",
         12,
         12,
         0.5,
         0.25,
         {{1, -1, 700}, {11, -1, 700}, {1, -11, 700}, {11, -11, 700}},
         3000,
         2.0e4},
    };
    const int limit = 50;
    for (const Case& c : cases) {
        std::vector<double> q4;
        double largest = 0;
        for (int nnode : {4, 8, 9}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(nnode) + "-node");
            SinModel m;
            m.nnode = nnode;
            analysis_test::GridMesh g = analysis_test::grid_mesh(
                static_cast<int>(std::lround(c.ly / c.h)), static_cast<int>(std::lround(c.lz / c.h)), nnode, c.h, -c.h);
            m.nodes = std::move(g.nodes);
            m.elements = std::move(g.elements);
            if (nnode == 9) m.ngaus = m.ngaus2 = 3;
            m.materials = {{3.0e7, 0.2, c.t}};
            double load = 0;
            for (const auto& [y, z, f] : c.columns) {
                const int at = node_at(m, y, z);
                ASSERT_GT(at, 0);
                m.nodal_loads.push_back({at, {f, 0, 0, 0, 0, 0}});
                load += f;
            }
            on_half_space(m, c.k0, limit);
            m.soil = {c.es, 0.3, c.k0};
            const Outcome o = analyse(m, "near_edges" + std::to_string(nnode) + "_" + std::to_string(c.ly));
            ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
            EXPECT_LE(o.iterations, limit);
            double force = 0;
            for (double r : o.reaction) force += r;
            EXPECT_NEAR(-force, load, 2e-3 * load);
            // The corner nodes' deflections, in the order of the corner grid.
            std::vector<double> corners;
            for (std::size_t p = 0; p < m.nodes.size(); ++p) {
                const double iy = m.nodes[p][1] / c.h, iz = m.nodes[p][2] / c.h;
                if (std::fabs(iy - std::round(iy)) < 1e-9 && std::fabs(iz - std::round(iz)) < 1e-9)
                    corners.push_back(o.deflection[p]);
            }
            if (nnode == 4) {
                q4 = corners;
                for (double w : q4) largest = std::max(largest, std::fabs(w));
                continue;
            }
            ASSERT_EQ(corners.size(), q4.size());
            for (std::size_t k = 0; k < q4.size(); ++k) EXPECT_NEAR(corners[k], q4[k], 0.035 * largest) << k;
        }
    }
}

// Stiff slabs on the half-space whose pressure is low over much of their
// area (the middle of a rigid square under a central load, the far side of
// an eccentrically loaded rigid disc): there a node's own reaction adds
// little to its settlement, and updating its spring by reaction over
// settlement after each plate solution alone brought it along by a small
// share of its error at a time (20 to 35 plate solutions).  Each case
// settles within `limit` iterations and against independent answers: the
// rigid square's centre within the mesh's error of the rigid punch
// (0.8678 P (1 - nu^2) / (E B)), the 4-node square node by node on the
// settlement of its own reactions spread over their panels (a Boussinesq
// sum of our own), and the disc's soil holding the load and its moment
// without pulling anywhere.
TEST(HalfSpaceAnalysis, StiffSlabsWithLowPressureAreasSettleInFewIterations) {
    const double e = 5.0e4, nu = 0.3, load = 1000.0;
    struct Case {
        const char* name;
        int nnode, n, limit;
        double eccentricity;  // 0: the rigid square, else the disc of radius 5
    };
    const Case cases[] = {
        {"square 4-node", 4, 24, 16, 0.0},
        {"square 8-node", 8, 12, 16, 0.0},
        {"square 9-node", 9, 12, 16, 0.0},
        {"disc 4-node at 3.75 m", 4, 16, 30, 3.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool disc_case = c.eccentricity > 0.0;
        SinModel m = disc_case ? disc(5.0, c.n, c.nnode) : analysis_test::square_plate(10.0, c.n, c.nnode);
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const int loaded = disc_case ? node_at(m, c.eccentricity, 0.0) : node_at(m, 5.0, -5.0);
        ASSERT_GT(loaded, 0);
        m.nodal_loads.push_back({loaded, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, 5000.0, c.limit);
        if (!disc_case) m.restraints[static_cast<std::size_t>(loaded - 1)].code = {0, 1, 1, 1, 1, 1};
        const Outcome o = analyse(m, "low_pressure" + std::to_string(c.nnode) + "_" + std::to_string(c.n));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, c.limit);
        if (disc_case) {
            double force = 0, moment = 0;
            for (std::size_t p = 0; p < m.nodes.size(); ++p) {
                force += o.reaction[p];
                moment += o.reaction[p] * m.nodes[p][1];
                EXPECT_LE(o.pressure[p], 0.0) << "node " << p + 1;
            }
            EXPECT_NEAR(-force, load, 1e-3 * load);
            EXPECT_NEAR(-moment, load * c.eccentricity, 1e-3 * load * c.eccentricity);
            continue;
        }
        const double punch = 0.8678 * load * (1 - nu * nu) / (e * 10.0);
        EXPECT_NEAR(o.deflection[static_cast<std::size_t>(loaded - 1)], punch, 0.15 * punch);
        if (c.nnode != 4) continue;
        const double h = 10.0 / c.n;
        double largest = 0;
        for (double w : o.deflection) largest = std::max(largest, std::fabs(w));
        for (std::size_t i = 0; i < m.nodes.size(); ++i) {
            const double s = panel_settlement(m, o, i, h, e, nu);
            EXPECT_NEAR(o.deflection[i], s, 2e-3 * largest) << "node " << i + 1;
        }
    }
}

// The disc of radius a as the program's structured mesher makes it: the
// n x n grid of the square of side 2 a bent onto the disc, each point along
// its ray from the centre by the share of the way to the square's edge
// where it stands, so that the square's edge falls on the circle and the
// lines through the centre stay straight.
SinModel program_disc(double a, int n, int nnode) {
    SinModel m = analysis_test::square_plate(2 * a, n, nnode);
    m.nnode = nnode;
    for (auto& p : m.nodes) {
        const double y = p[1] - a, z = p[2] + a;
        const bool z_dominant = std::fabs(y) < std::fabs(z);
        const double f = z_dominant ? z : y, g = z_dominant ? y : z;
        if (std::fabs(f) < 1e-16) {
            p[1] = p[2] = 0.0;
            continue;
        }
        const double w = std::fabs(f) / a, phi = g / std::fabs(f) * kPi / 4;
        const double theta = z_dominant ? (f < 0 ? 1.5 * kPi + phi : 0.5 * kPi - phi) : (f < 0 ? kPi - phi : phi);
        p[1] = w * std::fabs(f) * std::cos(theta) + (1 - w) * y;
        p[2] = w * std::fabs(f) * std::sin(theta) + (1 - w) * z;
    }
    return m;
}

// Rigid discs loaded far enough out that most of the slab lifts.  With 8-
// and 9-node elements the few corners near the edge of the contact zone
// carry values far below the others', and raising them to their neighbours'
// fought the mixing of the iterates (54 to 130 plate solutions); with
// 4-node elements the nodes beyond the contact zone lift in batches as their
// springs fade, and each batch started the mixing over (53), and on the
// program's own disc mesh a jump of the values as a batch lifted stopped
// the sweeps over the soil for good (51).  Each settles within the
// limit a model starts with (50), its soil holding the load and its moment,
// with no tension anywhere and the far side lifted.
TEST(HalfSpaceAnalysis, LiftOffDiscsSettleWithinTheDefaultIterationLimit) {
    const double load = 1000.0;
    const int limit = 50;
    struct Case {
        int nnode, n;
        double eccentricity;
        bool program_mesh;  // loaded at a node of the program's disc mesh, else off the nodes of ours
    };
    const Case cases[] = {{4, 16, 3.0, false}, {8, 4, 3.5, false}, {8, 6, 3.0, false},
                          {8, 6, 4.0, false},  {9, 6, 3.0, false}, {4, 16, 2.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nnode) + "-node, " + std::to_string(c.n) + " divisions, load at " +
                     std::to_string(c.eccentricity) + (c.program_mesh ? ", the program's mesh" : ""));
        SinModel m = c.program_mesh ? program_disc(5.0, c.n, c.nnode) : disc(5.0, c.n, c.nnode);
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const int at = node_at(m, c.eccentricity, 0.0);
        ASSERT_EQ(at > 0, c.program_mesh);
        if (c.program_mesh)
            m.nodal_loads.push_back({at, {load, 0, 0, 0, 0, 0}});
        else
            m.concentrated_loads.push_back({{0.0, c.eccentricity, 0.0}, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, 5000.0, limit);
        const Outcome o = analyse(m, "lift_off" + std::to_string(c.nnode) + "_" + std::to_string(c.n));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, limit);
        double force = 0, moment = 0;
        for (std::size_t p = 0; p < m.nodes.size(); ++p) {
            force += o.reaction[p];
            moment += o.reaction[p] * m.nodes[p][1];
            EXPECT_LE(o.pressure[p], 0.0) << "node " << p + 1;
        }
        for (double v : o.element_pressure) EXPECT_LE(v, 0.0);
        EXPECT_NEAR(-force, load, 1e-3 * load);
        EXPECT_NEAR(-moment, load * c.eccentricity, 1e-3 * load * c.eccentricity);
        EXPECT_EQ(o.pressure[static_cast<std::size_t>(node_at(m, -5.0, 0.0) - 1)], 0.0);
    }
}

// The printed share of the slab that lifts off a soil that cannot pull
// does not depend on where the iteration started: the rigid disc on 8-node
// elements of the program's mesh, loaded 3.125 m out, settles on the same
// deflections from initial stiffnesses a decade apart, where corners near
// the edge of the contact zone end with a modulus of exactly zero or a
// fading one.  Both print the same share, within 2 points of our own
// tensionless collocation's (the share of 8-node slabs once came out 4 to 7
// points low, the corners of an element counted lifted or not one by one).
TEST(HalfSpaceAnalysis, LiftedShareIsTheSameFromAnyStart) {
    const double a = 5.0, load = 1000.0, ecc = 3.125;
    const TensionlessSlab reference = tensionless_circle(a, load, ecc, 5.0e4, 0.3, 0.25);
    std::string shares[2];
    std::vector<double> deflection[2];
    const double starts[2] = {3000.0, 30000.0};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(starts[k]);
        SinModel m = program_disc(a, 16, 8);
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        const int at = node_at(m, ecc, 0.0);
        ASSERT_GT(at, 0);
        m.nodal_loads.push_back({at, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, starts[k], 200);
        const Outcome o = analyse(m, "share_start" + std::to_string(k));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        const std::size_t end = o.messages.find(" % of the slab's area)");
        ASSERT_NE(end, std::string::npos) << o.messages;
        const std::size_t begin = o.messages.rfind('(', end) + 1;
        shares[k] = o.messages.substr(begin, end - begin);
        EXPECT_NEAR(std::atof(shares[k].c_str()) / 100, reference.lifted, 0.02);
        deflection[k] = o.deflection;
    }
    double largest = 0, apart = 0;
    for (std::size_t p = 0; p < deflection[0].size(); ++p) {
        largest = std::max(largest, std::fabs(deflection[0][p]));
        apart = std::max(apart, std::fabs(deflection[0][p] - deflection[1][p]));
    }
    ASSERT_LT(apart, 1e-3 * largest);
    EXPECT_EQ(shares[0], shares[1]);
}

// The printed share of the slab off the soil is a function of the settled
// slab and soil surface alone: rigid discs loaded off centre settle from
// initial stiffnesses a decade apart on deflections within 0.05 % of each
// other, where springs near the edge of the contact zone fade to zero in one
// run and to a few thousandths of the mean in the other (and the soil
// bearing such a spring settles a little more under it).  Both runs print
// shares within the line's last figure of each other (they once stood 0.4
// to 1.6 points apart, the nodes counted by the sign of their fading
// springs), and within 2.5 points of our own tensionless collocation's
// lifted area (46.6 % and 26.9 %; 8-node slabs on 16 divisions print
// 1.3 and 1.9 points less, and once printed 3 points less).  The 8-node disc loaded the other way (the soil bearing negative
// deflections) prints the same share.
TEST(HalfSpaceAnalysis, LiftedShareFollowsTheSettledSurfaceAlone) {
    const double a = 5.0, load = 1000.0;
    struct Case {
        int nnode, n;
        double eccentricity;
        bool program_mesh;
    };
    const Case cases[] = {{8, 16, 3.0, true}, {8, 16, 2.5, true}, {4, 16, 3.0, true}};
    const double lifted[2] = {tensionless_circle(a, load, 3.0, 5.0e4, 0.3, 0.25).lifted,
                              tensionless_circle(a, load, 2.5, 5.0e4, 0.3, 0.25).lifted};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nnode) + "-node, " + std::to_string(c.n) + " divisions, load at " +
                     std::to_string(c.eccentricity) + (c.program_mesh ? ", the program's mesh" : ""));
        const double reference = lifted[c.eccentricity == 3.0 ? 0 : 1];
        std::string lines[3];
        double shares[3] = {};
        std::vector<double> deflection[2];
        const double starts[3] = {3000.0, 30000.0, 3000.0};
        // The disc loaded the other way once.
        const int runs = &c == &cases[0] ? 3 : 2;
        for (int k = 0; k < runs; ++k) {
            SinModel m = c.program_mesh ? program_disc(a, c.n, c.nnode) : disc(a, c.n, c.nnode);
            m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
            const double pushes = k == 2 ? -load : load;
            if (const int at = node_at(m, c.eccentricity, 0.0); at > 0)
                m.nodal_loads.push_back({at, {pushes, 0, 0, 0, 0, 0}});
            else
                m.concentrated_loads.push_back({{0.0, c.eccentricity, 0.0}, {pushes, 0, 0, 0, 0, 0}});
            on_half_space(m, starts[k], 200);
            const Outcome o = analyse(m, "share_surface" + std::to_string(k));
            ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
            const std::size_t end = o.messages.find(" % of the slab's area)");
            ASSERT_NE(end, std::string::npos) << o.messages;
            const std::size_t begin = o.messages.rfind("Mindlin soil: ", end);
            lines[k] = o.messages.substr(begin, o.messages.find('\n', end) - begin);
            shares[k] = std::atof(o.messages.c_str() + o.messages.rfind('(', end) + 1);
            if (k < 2) deflection[k] = o.deflection;
        }
        double largest = 0, apart = 0;
        for (std::size_t p = 0; p < deflection[0].size(); ++p) {
            largest = std::max(largest, std::fabs(deflection[0][p]));
            apart = std::max(apart, std::fabs(deflection[0][p] - deflection[1][p]));
        }
        ASSERT_LT(apart, 5e-4 * largest);
        EXPECT_NEAR(shares[0], shares[1], 0.1 + 1e-9) << lines[0] << "\n" << lines[1];
        EXPECT_NEAR(shares[0] / 100, reference, 0.025) << lines[0];
        if (runs == 3) {
            EXPECT_NEAR(shares[2], shares[0], 0.1 + 1e-9) << lines[2];
        }
    }
}

// A 14 x 5 x 0.5 m mat on two columns 1 m from its ends: with 8- and 9-node
// elements the iteration stalled (a change swinging between 2e-4 and 8e-3
// over a thousand iterations), the soil under the mat's middle, where the
// slab hardly presses, taking relative swings that threw the mixing of the
// others off.  With 4-, 8- and 9-node elements on the same corner grid it
// settles within the limit a model starts with, and the three agree at
// every corner within 2.5 % of the largest deflection (the 8- and 9-node
// slabs stand about 2.2 % higher near the columns: their soil lacks the
// pressure that rises towards the free edge, which the 4-node soil has).
TEST(HalfSpaceAnalysis, MatOnColumnsNearItsEndsSettlesWithEveryElement) {
    const int limit = 50;
    std::vector<std::vector<double>> corner(3);
    for (int kind = 0; kind < 3; ++kind) {
        const int nnode = kind == 0 ? 4 : kind == 1 ? 8 : 9;
        SCOPED_TRACE(nnode);
        analysis_test::GridMesh g = analysis_test::grid_mesh(28, 10, nnode, 0.5, -0.5);
        SinModel m;
        m.nnode = nnode;
        if (nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.nodes = std::move(g.nodes);
        m.elements = std::move(g.elements);
        m.materials = {{3.0e7, 0.2, 0.5}};
        for (double y : {1.0, 13.0}) m.nodal_loads.push_back({node_at(m, y, -2.5), {900.0, 0, 0, 0, 0, 0}});
        on_half_space(m, 3000.0, limit);
        m.soil = {4.0e4, 0.3, 3000.0};
        const Outcome o = analyse(m, "end_columns" + std::to_string(nnode));
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, limit);
        for (int i = 0; i <= 28; ++i)
            for (int j = 0; j <= 10; ++j)
                corner[static_cast<std::size_t>(kind)].push_back(
                    o.deflection[static_cast<std::size_t>(node_at(m, 0.5 * i, -0.5 * j) - 1)]);
    }
    double largest = 0;
    for (double w : corner[0]) largest = std::max(largest, std::fabs(w));
    for (int kind = 1; kind < 3; ++kind)
        for (std::size_t c = 0; c < corner[0].size(); ++c)
            EXPECT_NEAR(corner[static_cast<std::size_t>(kind)][c], corner[0][c], 0.025 * largest) << "corner " << c;
}

// A slab at site coordinates (1e3 to 1e7 m from the origin) settles as at
// the origin: a mat on four columns that bears everywhere to a millionth of
// its largest deflection and pressure, and a rigid disc whose eccentric
// load lifts nearly half of it within the iteration's tolerance, with the
// same count of lifted nodes, for every element kind.  The soil once summed
// areas over products of absolute coordinates: at (1e7, 1e7) a mat drifted
// by a per cent of its rotations, and a lifting disc near (3.4e6, 3.0e6)
// was refused as having an element without area.
TEST(HalfSpaceAnalysis, SlabsAtSiteCoordinatesSettleAsAtTheOrigin) {
    struct Shift {
        double y, z;
    };
    const Shift shifts[] = {{3395898.38947, 3013745.44553}, {-9999980.0, 9999980.0}};
    struct Case {
        int nnode;
        bool lifting;
    };
    const Case cases[] = {{4, false}, {8, false}, {9, false}, {4, true}, {8, true}, {9, true}};
    auto model = [](const Case& c) {
        SinModel m;
        if (c.lifting) {
            m = disc(5.0, c.nnode == 4 ? 16 : 8, c.nnode);
            m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
            m.nodal_loads.push_back({node_at(m, 3.125, 0.0), {1000.0, 0, 0, 0, 0, 0}});
        } else {
            analysis_test::GridMesh g = analysis_test::grid_mesh(12, 8, c.nnode, 0.75, -0.75);
            m.nnode = c.nnode;
            m.nodes = std::move(g.nodes);
            m.elements = std::move(g.elements);
            m.materials = {{3.0e7, 0.2, 0.3}};
            for (double y : {2.25, 6.75})
                for (double z : {-1.5, -4.5}) m.nodal_loads.push_back({node_at(m, y, z), {500.0, 0, 0, 0, 0, 0}});
        }
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        on_half_space(m, 3000.0, 200);
        return m;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nnode) + (c.lifting ? "-node lifting disc" : "-node mat"));
        const SinModel origin = model(c);
        const Outcome at_origin = analyse(origin, "site_origin");
        ASSERT_EQ(at_origin.status, 0) << at_origin.messages;
        const double within = c.lifting ? 1e-3 : 1e-6;
        double largest_w = 0, largest_p = 0;
        int lifted = 0;
        for (std::size_t p = 0; p < origin.nodes.size(); ++p) {
            largest_w = std::max(largest_w, std::fabs(at_origin.deflection[p]));
            largest_p = std::max(largest_p, std::fabs(at_origin.pressure[p]));
            lifted += at_origin.pressure[p] == 0.0 ? 1 : 0;
        }
        EXPECT_EQ(lifted > 0, c.lifting);
        for (const Shift& s : shifts) {
            SCOPED_TRACE("at " + std::to_string(s.y) + ", " + std::to_string(s.z));
            SinModel m = origin;
            for (auto& p : m.nodes) p[1] += s.y, p[2] += s.z;
            const Outcome o = analyse(m, "site_shifted");
            ASSERT_EQ(o.status, 0) << o.messages;
            double apart_w = 0, apart_p = 0;
            int shifted_lifted = 0;
            for (std::size_t p = 0; p < m.nodes.size(); ++p) {
                apart_w = std::max(apart_w, std::fabs(o.deflection[p] - at_origin.deflection[p]));
                apart_p = std::max(apart_p, std::fabs(o.pressure[p] - at_origin.pressure[p]));
                shifted_lifted += o.pressure[p] == 0.0 ? 1 : 0;
            }
            EXPECT_LE(apart_w, within * largest_w);
            EXPECT_LE(apart_p, 10 * within * largest_p);
            EXPECT_EQ(shifted_lifted, lifted);
        }
    }
}

// One count of lifted nodes: the nodes the message counts as lifted are the
// nodes whose printed soil pressure is 0, and every other node carries
// pressure, for every element kind (mid-side nodes too); the message says
// what a lifted node is.  With 8-node elements the message once counted
// mid-side nodes whose printed pressure, interpolated from their corners'
// springs, was not 0.
TEST(HalfSpaceAnalysis, TheLiftedNodesAreThoseWithoutPressure) {
    struct Case {
        int nnode, n;
        double eccentricity;
    };
    const Case cases[] = {{4, 16, 3.125}, {8, 8, 3.125}, {8, 8, 4.375}, {9, 8, 3.125}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nnode) + "-node disc, load at " + std::to_string(c.eccentricity));
        SinModel m = disc(5.0, c.n, c.nnode);
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        m.nodal_loads.push_back({node_at(m, c.eccentricity, 0.0), {1000.0, 0, 0, 0, 0, 0}});
        on_half_space(m, 3000.0, 200);
        const Outcome o = analyse(m, "one_count" + std::to_string(c.nnode));
        ASSERT_EQ(o.status, 0) << o.messages;
        int without = 0;
        for (double q : o.pressure) without += q == 0.0 ? 1 : 0;
        const std::string count =
            std::to_string(without) + " of " + std::to_string(m.nodes.size()) + " nodes lifted off the soil (";
        const std::size_t at = o.messages.find(count);
        ASSERT_NE(at, std::string::npos) << o.messages.substr(o.messages.find(" nodes lifted") - 20, 300);
        const std::string line = o.messages.substr(at, o.messages.find('\n', at) - at);
        EXPECT_NE(line.find("the slab stands above the settled soil"), std::string::npos) << line;
        EXPECT_NE(line.find("soil pressure is 0"), std::string::npos) << line;
        EXPECT_NE(o.listing.find(line), std::string::npos);
    }
}


// An 11 x 7 m 8-node mat of 0.5 m elements lifting from a column 1.3 m from
// one end: from the initial stiffness 300 its mixed updates stood with the
// contact zone fixed, the change at the tolerance and a corner a few
// tolerances inside the settled surface, and it did not settle (status 4 at
// the limits of 120 and 200).  Restarting a mixture that no longer lowers the change lets it
// settle; the soil then holds the column by statics alone: its reactions
// add up to the load and their resultant lies under the column.
TEST(HalfSpaceAnalysis, MixingThatStallsStartsAfreshAndTheLiftingMatSettles) {
    SinModel m = grid_slab(22, 14, 8, 0.5);
    m.materials = {{3.0e7, 0.2, 0.45}};
    const double load = 800, y = 9.7, z = -2.0;
    m.concentrated_loads.push_back({{0.0, y, z}, {load, 0, 0, 0, 0, 0}});
    const int limit = 120;
    on_half_space(m, 300.0, limit);
    m.soil = {2.5e4, 0.3, 300.0};
    const Outcome o = analyse(m, "stalled_mixing");
    ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
    EXPECT_LT(o.iterations, limit);
    expect_reactions_hold(m, o, y, z, load, 0.01);
    int lifted = 0;
    for (double q : o.pressure) lifted += q == 0.0 ? 1 : 0;
    EXPECT_GT(lifted, static_cast<int>(m.nodes.size()) / 2);
}

// The rigid 10 x 5 m rectangle of 20 x 10 9-node elements loaded 2.5 m from
// its centre along its length, from a stiff start: the few corners at the
// edge of the contact zone lift at one update and come back at the next.
// With sweeps over the soil alone at every such update the slab swung
// between two tilts, one five times the other, for twenty plate solutions
// and took 57 and 56 updates from 5,000 and 30,000; it settles within 40
// (37 and 35), tilting within 5 % of our own tensionless collocation and
// lifting its share within 3 points (as in
// LiftingEightAndNineNodeSlabsTiltAsTheTensionlessHalfSpace).
TEST(HalfSpaceAnalysis, AContactZoneThatSwingsBackAndForthSettles) {
    const double load = 1000.0, e = 5.0e4, nu = 0.3, eccentricity = 2.5, centre_y = 5.0;
    const TensionlessSlab coarse = tensionless_rectangle(5.0, 2.5, load, eccentricity, e, nu, 0.5),
                          fine = tensionless_rectangle(5.0, 2.5, load, eccentricity, e, nu, 0.25);
    const double tilt = 2 * fine.tilt - coarse.tilt;
    for (const double start : {5000.0, 30000.0}) {
        SCOPED_TRACE(start);
        analysis_test::GridMesh g = analysis_test::grid_mesh(20, 10, 9, 0.5, -0.5);
        SinModel m;
        m.nnode = 9;
        m.ngaus = m.ngaus2 = 3;
        m.nodes = std::move(g.nodes);
        m.elements = std::move(g.elements);
        m.materials = {{kRigid[0], kRigid[1], kRigid[2]}};
        m.nodal_loads.push_back({node_at(m, centre_y + eccentricity, -2.5), {load, 0, 0, 0, 0, 0}});
        const int limit = 40;
        on_half_space(m, start, limit);
        m.soil = {e, nu, start};
        const Outcome o = analyse(m, "swinging_contact");
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, limit);
        const std::optional<double> share = printed_lifted_share(o);
        ASSERT_TRUE(share) << o.messages;
        EXPECT_NEAR(*share / 100, fine.lifted, 0.03);
        EXPECT_NEAR(tilt_along_y(m, o, centre_y), tilt, 0.05 * tilt);
    }
}

// Small slabs under a column nearer a free edge than the outermost
// integration points of its element (11.3 % of the element's width inside
// its sides), where the soil terms bear: the updates narrowed the contact to
// one row of those points, and the plate solution ended with "zero pivot
// ...: the model has a mechanism" after 4 to 8 updates.  They settle, and
// the soil carries the column by statics: the reactions add up to its load
// and their resultant lies under it, the elements' soil loads add up to it
// too (one slab near a corner that settled from another start printed soil
// pressures carrying 957 of a load of 836), and no element pulls.  A slab
// with a mechanism of its own (one 9-node element with 2 x 2 points) is
// still refused.
TEST(HalfSpaceAnalysis, AColumnNearAFreeEdgeStandsOnTheSoilWithoutAFalseMechanism) {
    struct Case {
        const char* name;
        int nnode, ny, nz, ngaus;
        double h, thickness, y, z, load;
        bool mechanism;
    };
    const Case cases[] = {
        {"2.5 x 1 m, 8-node, 0.05 m inside a long edge", 8, 5, 2, 2, 0.5, 0.6, 1.25, -0.05, 500, false},
        {"3.5 x 1 m, 9-node, 0.044 m inside a long edge", 9, 7, 2, 3, 0.5, 0.4, 1.891, -0.044, 410, false},
        {"3 x 5 m, 9-node, near a corner", 9, 3, 5, 3, 1.0, 0.37, 2.925, -0.267, 611, false},
        {"8 x 3 m, 8-node, near a corner", 8, 8, 3, 2, 1.0, 0.73, 7.964, -2.79, 836, false},
        {"one 9-node element of 2 x 2 m with 2 x 2 points", 9, 1, 1, 2, 2.0, 0.6, 1.95, -1.0, 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analysis_test::GridMesh g = analysis_test::grid_mesh(c.ny, c.nz, c.nnode, c.h, -c.h);
        SinModel m;
        m.nnode = c.nnode;
        m.ngaus = m.ngaus2 = c.ngaus;
        m.nodes = std::move(g.nodes);
        m.elements = std::move(g.elements);
        m.materials = {{3.0e7, 0.2, c.thickness}};
        m.concentrated_loads.push_back({{0.0, c.y, c.z}, {c.load, 0, 0, 0, 0, 0}});
        const int limit = 100;
        on_half_space(m, 300.0, limit);
        m.soil = {3.0e4, 0.3, 300.0};
        const Outcome o = analyse(m, "edge_column");
        if (c.mechanism) {
            EXPECT_EQ(o.status, 3);
            EXPECT_NE(o.messages.find("the model has a mechanism"), std::string::npos) << o.messages;
            continue;
        }
        EXPECT_EQ(o.messages.find("mechanism"), std::string::npos);
        if (o.status != 0) {
            ADD_FAILURE() << "status " << o.status << ": "
                          << o.messages.substr(o.messages.size() > 600 ? o.messages.size() - 600 : 0);
            continue;
        }
        EXPECT_LE(o.iterations, limit);
        expect_reactions_hold(m, o, c.y, c.z, c.load, 0.005);
        double carried = 0;
        for (double q : o.soil_load) {
            EXPECT_GE(q, -1e-9 * c.load);
            carried += q;
        }
        EXPECT_NEAR(carried, c.load, 2e-3 * c.load);
    }
}

// A 14 x 9 m 9-node mat of 0.45 m on two columns of 800, 4 m to one side of
// its centre and 4.5 m to the other and 2 m off its axis: a row of corners
// along its edge came into contact at one update and left at a later one
// with some of their neighbours, over and over, the sweeps between driving
// the slab back onto them, until a jump of the change stopped the sweeps
// for the increment and the run crept on without them (status 4 at the
// limit of 40; the same mats through the model files of the settling
// campaign took 50 and 79 updates from these starts).  Pausing the sweeps for a few updates at such a swing
// lets it settle within 40; the soil then holds the columns by statics
// alone: the reactions add up to the loads and their resultant lies at the
// loads' resultant.
TEST(HalfSpaceAnalysis, AContactZoneThatSwingsOverSeveralUpdatesSettles) {
    struct Case {
        int ny, nz;
        double start;
    };
    const Case cases[] = {{16, 10, 30000.0}, {20, 12, 3000.0}};
    const double load = 800.0, ly = 14.0, lz = 9.0;
    const std::array<double, 2> columns[] = {{ly / 2 - 4.0, -lz / 2}, {ly / 2 + 4.5, -lz / 2 + 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ny) + " x " + std::to_string(c.nz) + " from " + std::to_string(c.start));
        analysis_test::GridMesh g = analysis_test::grid_mesh(c.ny, c.nz, 9, ly / c.ny, -lz / c.nz);
        SinModel m;
        m.nnode = 9;
        m.ngaus = m.ngaus2 = 3;
        m.nodes = std::move(g.nodes);
        m.elements = std::move(g.elements);
        m.materials = {{3.0e7, 0.2, 0.45}};
        for (const auto& at : columns) m.concentrated_loads.push_back({{0.0, at[0], at[1]}, {load, 0, 0, 0, 0, 0}});
        const int limit = 40;
        on_half_space(m, c.start, limit);
        m.soil = {3.0e4, 0.3, c.start};
        const Outcome o = analyse(m, "longer_swing");
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, limit);
        const double total = load * std::size(columns);
        const double y = (columns[0][0] + columns[1][0]) / 2, z = (columns[0][1] + columns[1][1]) / 2;
        expect_reactions_hold(m, o, y, z, total, 0.01);
    }
}

// An 11 x 7 m lifting mat of 0.5 m elements under a column 4.2 and 1.5 m
// off its axes, with 8-node elements from 3,000 and 9-node ones from 300.
// Its last stretch recedes: corners whose values had faded to a
// thousandth of the mean lift one to a few an update, a hundred allowed
// gaps and more above the settled surface, while the values change by less
// than the tolerance and a few corners of low modulus stand several allowed
// gaps inside it, two of them beside the edge of the contact zone taking
// turns one to two allowed gaps off.  Without the Newton step through the
// plate the 8-node mesh ends unsettled at the limit of 25 (the correction
// of a few corners through the plate, which the step replaced, took 36 and
// 30); the step closes every gap together and lifts the faded corners at
// once, and the soil then holds the column by statics alone.
TEST(HalfSpaceAnalysis, AContactZoneThatRecedesByFadedCornersSettles) {
    struct Case {
        int nnode;
        double start;
        int limit;
    };
    const double load = 600.0, y = 9.7, z = -2.0;
    for (const Case& c : {Case{8, 3000.0, 25}, Case{9, 300.0, 25}}) {
        SCOPED_TRACE(std::to_string(c.nnode) + "-node from " + std::to_string(c.start));
        analysis_test::GridMesh g = analysis_test::grid_mesh(22, 14, c.nnode, 0.5, -0.5);
        SinModel m;
        m.nnode = c.nnode;
        if (c.nnode == 9) m.ngaus = m.ngaus2 = 3;
        m.nodes = std::move(g.nodes);
        m.elements = std::move(g.elements);
        m.materials = {{3.0e7, 0.2, 0.4}};
        m.concentrated_loads.push_back({{0.0, y, z}, {load, 0, 0, 0, 0, 0}});
        on_half_space(m, c.start, c.limit);
        m.soil = {3.0e4, 0.3, c.start};
        const Outcome o = analyse(m, "faded_edge");
        ASSERT_EQ(o.status, 0) << o.messages.substr(o.messages.size() > 3000 ? o.messages.size() - 3000 : 0);
        EXPECT_LE(o.iterations, c.limit);
        expect_reactions_hold(m, o, y, z, load, 0.01);
    }
}

}  // namespace
