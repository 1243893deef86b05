// Frontal solver against a dense solution of the same assembled system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "platform/fio/fio.h"
#include "solver/frontal/equation_store.h"
#include "solver/frontal/front.h"
#include "solver/frontal/frontal.h"
#include "solver/run/stop.h"
#include "test_input_support.h"

namespace fs = std::filesystem;
using parvane::FrontalProblem;

namespace {

struct Model {
    int npoin = 0, nelem = 0, nnode = 0, nvfix = 0, capacity = 0;
    std::vector<int> lnods, rnodes, rcodes;
    std::vector<double> rvalues, loads, stiff;  // stiff: nevab x nevab per element
    std::vector<double> packed;                 // its upper triangles, as the solver takes them
    std::vector<double> disp, support;

    int nevab() const { return 6 * nnode; }
    FrontalProblem problem() {
        FrontalProblem p;
        p.npoin = npoin;
        p.nelem = nelem;
        p.nnode = nnode;
        p.nvfix = nvfix;
        p.front_capacity = capacity;
        p.restraint_values = rvalues.data();
        p.displacement_increment = disp.data();
        p.element_loads = loads.data();
        p.restraint_nodes = rnodes.data();
        p.support_forces = support.data();
        const int n = nevab();
        packed.clear();
        for (int e = 0; e < nelem; ++e)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) packed.push_back(stiff[static_cast<size_t>(e) * n * n + j * n + i]);
        p.element_stiffness = packed.data();
        p.restraint_codes = rcodes.data();
        p.lnods = lnods.data();
        return p;
    }
};

// Largest number of variables active at once, plus one.
int front_capacity(const Model& m) {
    std::vector<int> first(m.npoin + 1, -1), last(m.npoin + 1, -1);
    for (int e = 0; e < m.nelem; ++e)
        for (int i = 0; i < m.nnode; ++i) {
            int q = m.lnods[e * m.nnode + i];
            if (first[q] < 0) first[q] = e;
            last[q] = e;
        }
    int best = 0;
    for (int e = 0; e < m.nelem; ++e) {
        int n = 0;
        for (int q = 1; q <= m.npoin; ++q)
            if (first[q] >= 0 && first[q] <= e && last[q] >= e) ++n;
        best = std::max(best, n);
    }
    return 6 * best + 1;
}

// A structured nx x ny grid of 4-, 8- or 9-node elements, numbered row by row.
Model grid(int nx, int ny, int nnode) {
    Model m;
    m.nnode = nnode;
    const int step = nnode == 4 ? 1 : 2;
    const int cols = nx * step + 1, rows = ny * step + 1;
    std::vector<int> id(cols * rows, 0);
    int count = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (nnode == 8 && r % 2 == 1 && c % 2 == 1) continue;
            id[r * cols + c] = ++count;
        }
    m.npoin = count;
    m.nelem = nx * ny;
    for (int ey = 0; ey < ny; ++ey)
        for (int ex = 0; ex < nx; ++ex) {
            const int c0 = ex * step, r0 = ey * step, d = step;
            auto at = [&](int dc, int dr) { return id[(r0 + dr) * cols + c0 + dc]; };
            std::vector<int> e = {at(0, 0), at(d, 0), at(d, d), at(0, d)};
            if (nnode >= 8) {
                e.push_back(at(1, 0));
                e.push_back(at(2, 1));
                e.push_back(at(1, 2));
                e.push_back(at(0, 1));
            }
            if (nnode == 9) e.push_back(at(1, 1));
            m.lnods.insert(m.lnods.end(), e.begin(), e.end());
        }
    return m;
}

// Random symmetric element matrices (positive definite, or negative definite
// when sign < 0) and random loads.
// Coupling of the freedoms: all; by classes (components 1/4, 2/5, 3/6);
// as in a flat plate (bending 1/5/6, in-plane 2/3, drilling 4 apart); as in
// a flat plate of membranes with drilling rotations (bending apart, in-plane
// and drilling together); as in a bending plate whose in-plane and drilling
// freedoms only springs hold (each coupled with nothing but itself); or as in
// a flat plate up to the middle element and all after it.
enum class Coupling { All, Classes, Plate, PlateWithDrilling, BendingOnSprings, PlateThenAll };

bool apart(Coupling c, int i, int j, int e, int nelem) {
    static constexpr int kPlateClass[6] = {0, 1, 1, 2, 0, 0};
    switch (c) {
        case Coupling::All: return false;
        case Coupling::Classes: return i % 3 != j % 3;
        case Coupling::Plate: return kPlateClass[i % 6] != kPlateClass[j % 6];
        case Coupling::PlateWithDrilling: return (kPlateClass[i % 6] == 0) != (kPlateClass[j % 6] == 0);
        case Coupling::BendingOnSprings: return i != j && (kPlateClass[i % 6] != 0 || kPlateClass[j % 6] != 0);
        case Coupling::PlateThenAll: return e < nelem / 2 && kPlateClass[i % 6] != kPlateClass[j % 6];
    }
    return false;
}

void fill_random(Model& m, unsigned seed, double sign = 1.0, Coupling coupling = Coupling::All) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const int n = m.nevab();
    m.stiff.assign(static_cast<size_t>(n) * n * m.nelem, 0.0);
    m.loads.assign(static_cast<size_t>(n) * m.nelem, 0.0);
    std::vector<double> b(n * n);
    for (int e = 0; e < m.nelem; ++e) {
        for (auto& x : b) x = u(rng);
        double* k = m.stiff.data() + static_cast<size_t>(e) * n * n;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double s = 0;
                for (int l = 0; l < n; ++l) s += b[i * n + l] * b[j * n + l];
                k[j * n + i] = sign * (s / n + (i == j ? 0.5 : 0.0));
                if (apart(coupling, i, j, e, m.nelem)) k[j * n + i] = 0.0;
            }
        for (int i = 0; i < n; ++i) m.loads[static_cast<size_t>(e) * n + i] = u(rng);
    }
    m.disp.assign(6 * m.npoin, 0.0);
    m.support.assign(6 * m.npoin, 0.0);
    m.capacity = front_capacity(m);
}

void restrain(Model& m, int node, std::vector<int> codes, std::vector<double> values) {
    m.rnodes.push_back(node);
    m.rcodes.insert(m.rcodes.end(), codes.begin(), codes.end());
    m.rvalues.insert(m.rvalues.end(), values.begin(), values.end());
    m.nvfix = static_cast<int>(m.rnodes.size());
}

// Dense reference: the assembled system with prescribed variables (code 1)
// moved to the right-hand side, solved by Gaussian elimination with partial
// pivoting; support forces as the solver defines them.
struct Dense {
    std::vector<double> u, support;
};

Dense dense_solve(const Model& m) {
    const int N = 6 * m.npoin, n = m.nevab();
    std::vector<double> K(static_cast<size_t>(N) * N, 0.0), f(N, 0.0);
    std::vector<char> used(N, 0);
    for (int e = 0; e < m.nelem; ++e) {
        const double* k = m.stiff.data() + static_cast<size_t>(e) * n * n;
        for (int a = 0; a < n; ++a) {
            int va = (m.lnods[e * m.nnode + a / 6] - 1) * 6 + a % 6;
            used[va] = 1;
            f[va] += m.loads[static_cast<size_t>(e) * n + a];
            for (int b = 0; b < n; ++b) {
                int vb = (m.lnods[e * m.nnode + b / 6] - 1) * 6 + b % 6;
                int lo = std::min(a, b), hi = std::max(a, b);
                K[static_cast<size_t>(va) * N + vb] += k[hi * n + lo];
            }
        }
    }
    std::vector<int> code(N, 0);
    std::vector<double> given(N, 0.0);
    for (int r = 0; r < m.nvfix; ++r)
        for (int c = 0; c < 6; ++c) {
            int v = (m.rnodes[r] - 1) * 6 + c;
            code[v] = m.rcodes[r * 6 + c];
            given[v] = m.rvalues[r * 6 + c];
        }
    std::vector<int> freev;
    for (int v = 0; v < N; ++v)
        if (used[v] && code[v] != 1) freev.push_back(v);
    const int F = static_cast<int>(freev.size());
    std::vector<double> A(static_cast<size_t>(F) * F), rhs(F);
    for (int i = 0; i < F; ++i) {
        rhs[i] = f[freev[i]];
        for (int v = 0; v < N; ++v)
            if (used[v] && code[v] == 1) rhs[i] -= K[static_cast<size_t>(freev[i]) * N + v] * given[v];
        for (int j = 0; j < F; ++j) A[static_cast<size_t>(i) * F + j] = K[static_cast<size_t>(freev[i]) * N + freev[j]];
    }
    for (int c = 0; c < F; ++c) {
        int p = c;
        for (int r = c + 1; r < F; ++r)
            if (std::fabs(A[static_cast<size_t>(r) * F + c]) > std::fabs(A[static_cast<size_t>(p) * F + c])) p = r;
        if (p != c) {
            for (int j = 0; j < F; ++j) std::swap(A[static_cast<size_t>(c) * F + j], A[static_cast<size_t>(p) * F + j]);
            std::swap(rhs[c], rhs[p]);
        }
        for (int r = c + 1; r < F; ++r) {
            double q = A[static_cast<size_t>(r) * F + c] / A[static_cast<size_t>(c) * F + c];
            for (int j = c; j < F; ++j) A[static_cast<size_t>(r) * F + j] -= q * A[static_cast<size_t>(c) * F + j];
            rhs[r] -= q * rhs[c];
        }
    }
    std::vector<double> x(F);
    for (int r = F - 1; r >= 0; --r) {
        double s = rhs[r];
        for (int j = r + 1; j < F; ++j) s -= A[static_cast<size_t>(r) * F + j] * x[j];
        x[r] = s / A[static_cast<size_t>(r) * F + r];
    }
    Dense d;
    d.u.assign(N, 0.0);
    for (int v = 0; v < N; ++v)
        if (used[v] && code[v] == 1) d.u[v] = given[v];
    for (int i = 0; i < F; ++i) d.u[freev[i]] = x[i];
    d.support.assign(N, 0.0);
    for (int r = 0; r < m.nvfix; ++r)
        for (int c = 0; c < 6; ++c) {
            int v = (m.rnodes[r] - 1) * 6 + c;
            d.support[v] = given[v];
        }
    for (int v = 0; v < N; ++v) {
        if (!used[v]) continue;
        if (code[v] == 1) {
            double s = -f[v];
            for (int j = 0; j < N; ++j) s += K[static_cast<size_t>(v) * N + j] * d.u[j];
            d.support[v] = s;
        } else if (code[v] == 2) {
            d.support[v] = given[v] * d.u[v];
        }
    }
    return d;
}

double rel_diff(const std::vector<double>& a, const std::vector<double>& b) {
    double num = 0, den = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        num = std::max(num, std::fabs(a[i] - b[i]));
        den = std::max(den, std::fabs(b[i]));
    }
    return den > 0 ? num / den : num;
}

class FrontalTest : public ::testing::Test {
protected:
    void SetUp() override {
        units.open(6, (dir / "listing").string(), fio::OpenStatus::Unknown);
        units.open(8, (dir / "messages").string(), fio::OpenStatus::Unknown);
        units.open(2, (dir / "fort2").string(), fio::OpenStatus::Unknown, fio::Form::Unformatted);
        solver.set_memory_budget(std::size_t(2) << 30);
    }
    void TearDown() override { units.close_all(); }
    std::string read(const char* name) {
        units.flush(6);
        units.flush(8);
        return solver_test::read_text(scratch.file(name));
    }
    solver_test::ScratchDir scratch{"frontal"};
    const fs::path& dir = scratch.path();
    fio::Units units;
    parvane::FrontalSolver solver;
};

struct Case {
    const char* name;
    int nx, ny, nnode;
    bool restraints;
    double sign;
    std::size_t budget;
    Coupling coupling;
    bool scratch_factor = false;  // the factor on the scratch unit beyond kScratchFactorMemory
};

constexpr std::size_t kScratchFactorMemory = 40000;

TEST_F(FrontalTest, AgreesWithDenseSolution) {
    const Case cases[] = {
        {"quad4 free", 3, 2, 4, false, 1.0, std::size_t(2) << 30, Coupling::All},
        {"quad4 restrained", 4, 3, 4, true, 1.0, std::size_t(2) << 30, Coupling::All},
        {"quad8 restrained", 3, 3, 8, true, 1.0, std::size_t(2) << 30, Coupling::All},
        {"quad9 restrained", 2, 3, 9, true, 1.0, std::size_t(2) << 30, Coupling::All},
        {"negative definite", 3, 2, 8, true, -1.0, std::size_t(2) << 30, Coupling::All},
        {"decoupled freedom classes", 5, 4, 8, true, 1.0, std::size_t(2) << 30, Coupling::Classes},
        {"decoupled quad4", 6, 5, 4, true, 1.0, std::size_t(2) << 30, Coupling::Classes},
        {"flat plate freedoms", 6, 5, 8, true, 1.0, std::size_t(2) << 30, Coupling::Plate},
        {"flat plate freedoms, quad4", 7, 6, 4, true, 1.0, std::size_t(2) << 30, Coupling::Plate},
        {"flat plate, membrane with drilling, quad4", 7, 6, 4, true, 1.0, std::size_t(2) << 30,
         Coupling::PlateWithDrilling},
        {"flat plate, membrane with drilling, quad8", 5, 4, 8, true, 1.0, std::size_t(2) << 30,
         Coupling::PlateWithDrilling},
        {"bending plate, the other freedoms on springs", 6, 5, 8, true, 1.0, std::size_t(2) << 30,
         Coupling::BendingOnSprings},
        {"bending plate on springs, equations on the scratch unit", 6, 5, 4, false, 1.0, 0, Coupling::BendingOnSprings},
        {"flat plate, coupled from the middle on", 6, 5, 9, true, 1.0, std::size_t(2) << 30, Coupling::PlateThenAll},
        {"equations on the scratch unit", 3, 3, 9, true, 1.0, 0, Coupling::Classes},
        {"half in memory", 4, 4, 4, true, 1.0, 40000, Coupling::All},
        {"the factor on the scratch unit", 4, 4, 8, true, 1.0, std::size_t(2) << 30, Coupling::All, true},
        {"flat plate, the factor on the scratch unit", 6, 5, 9, true, 1.0, std::size_t(2) << 30, Coupling::Plate, true},
        {"decoupled quad4, the factor on the scratch unit", 6, 5, 4, false, 1.0, std::size_t(2) << 30,
         Coupling::Classes, true},
    };
    unsigned seed = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        solver.set_memory_budget(c.budget);
        solver.set_factor_on_scratch_unit(c.scratch_factor);
        solver.set_scratch_factor_memory(kScratchFactorMemory);
        solver.release();
        Model m = grid(c.nx, c.ny, c.nnode);
        if (c.restraints) {
            restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
            restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.03, 0.0, 0.0, 0.0});
            restrain(m, m.npoin / 2, {0, 0, 2, 0, 0, 0}, {0.0, 0.0, 7.0, 1.5, 0.0, 0.0});
        }
        fill_random(m, seed++, c.sign, c.coupling);
        const std::vector<int> lnods_before = m.lnods;
        FrontalProblem p = m.problem();
        ASSERT_EQ(solver.solve(p, &units), 0);
        Dense d = dense_solve(m);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
        EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
        EXPECT_EQ(m.lnods, lnods_before);
        EXPECT_EQ(solver.last_stats().equations, 6LL * m.npoin);
        if (c.budget == 40000 || c.scratch_factor) {
            EXPECT_GT(solver.last_stats().spilled_bytes, 0u);
            EXPECT_LE(solver.last_stats().stored_bytes, 40000u);
        }
        if (c.budget == 40000) EXPECT_GT(solver.last_stats().stored_bytes, 0u);

        // A second call with the same matrices, other loads and other
        // prescribed values reuses the stored equations and still solves the
        // new system.
        for (double& x : m.loads) x = -2.0 * x + 0.25;
        for (double& x : m.rvalues) x = 1.5 * x - 0.01;
        std::fill(m.disp.begin(), m.disp.end(), 0.0);
        p = m.problem();
        ASSERT_EQ(solver.solve(p, &units), 0);
        EXPECT_TRUE(solver.last_stats().reused);
        d = dense_solve(m);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
        EXPECT_LT(rel_diff(m.support, d.support), 1e-10);

        // A changed matrix is eliminated anew.
        m.stiff[0] += 1.0;
        p = m.problem();
        ASSERT_EQ(solver.solve(p, &units), 0);
        EXPECT_FALSE(solver.last_stats().reused);
        d = dense_solve(m);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
    }
}

// New element matrices on the same mesh, order and restraints, with
// refinement allowed: a small change of some diagonal terms (a soil
// stiffness between two soil iterations) is solved by conjugate gradients
// through the stored equations, which stay those of the first matrices; a
// change that leaves the matrices indefinite, stored equations that are not
// positive definite, a budget too small for the steps, equations on the
// scratch unit or refinement not asked for are eliminated anew.  Every
// answer is the dense solution of the new matrices.
TEST_F(FrontalTest, ChangedMatricesAreSolvedThroughTheStoredEquations) {
    struct Change {
        const char* name;
        double diagonal_factor;  // each deflection diagonal term times this
        double first_sign;       // of the first matrices: -1 negative definite
        bool refine;
        double share;
        std::size_t budget;
        bool refined;
    };
    const Change changes[] = {
        {"soil terms a little stiffer", 1.05, 1.0, true, 1e9, std::size_t(2) << 30, true},
        {"soil terms a little softer", 0.97, 1.0, true, 1e9, std::size_t(2) << 30, true},
        {"indefinite", -3.0, 1.0, true, 1e9, std::size_t(2) << 30, false},
        {"stored equations negative definite", 1.05, -1.0, true, 1e9, std::size_t(2) << 30, false},
        {"budget below one step", 1.05, 1.0, true, 0.0, std::size_t(2) << 30, false},
        {"equations on the scratch unit", 1.05, 1.0, true, 1e9, 0, false},
        {"not asked", 1.05, 1.0, false, 1e9, std::size_t(2) << 30, false},
    };
    for (const int nnode : {4, 8}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(nnode) + "-node");
            solver.set_memory_budget(c.budget);
            solver.release();
            Model m = grid(5, 4, nnode);
            restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
            restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.03, 0.0, 0.0, 0.0});
            fill_random(m, 29, c.first_sign, nnode == 4 ? Coupling::PlateWithDrilling : Coupling::Plate);
            FrontalProblem p = m.problem();
            ASSERT_EQ(solver.solve(p, &units), 0);
            const std::vector<double> first = m.stiff;

            const int n = m.nevab();
            for (int e = 0; e < m.nelem; ++e)
                for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= c.diagonal_factor;
            std::fill(m.disp.begin(), m.disp.end(), 0.0);
            solver.set_refinement_share(c.share);
            p = m.problem();
            p.refine = c.refine;
            const int status = solver.solve(p, &units);
            solver.set_refinement_share(-1.0);
            if (c.diagonal_factor < 0.0) {
                // An indefinite system may meet a negative pivot; refinement
                // never hides that.
                EXPECT_EQ(solver.last_stats().refinement_steps, 0);
                continue;
            }
            ASSERT_EQ(status, 0);
            const parvane::FrontalStats stats = solver.last_stats();
            EXPECT_EQ(stats.refinement_steps > 0, c.refined);
            EXPECT_FALSE(stats.reused);
            const Dense d = dense_solve(m);
            EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
            EXPECT_LT(rel_diff(m.support, d.support), 1e-10);

            // A refinement leaves the stored equations of the first matrices.
            m.stiff = first;
            p = m.problem();
            ASSERT_EQ(solver.solve(p, &units), 0);
            EXPECT_EQ(solver.last_stats().reused, c.refined);
        }
    }
}

// A caller that needs fewer digits (a soil iteration's correction, whose
// residual it works out again) gives a looser refinement tolerance: the
// steps stop earlier, the answer still stands within about that tolerance of
// the dense solution, and the check of the recomputed residual, scaled with
// the tolerance, lets it stand instead of eliminating anew.
TEST_F(FrontalTest, ALooserRefinementToleranceStopsEarlierAtItsAccuracy) {
    struct Run {
        double tolerance;  // 0: the default, an elimination's accuracy
        double within;     // of the dense solution, relative
    };
    const Run runs[] = {{0.0, 1e-10}, {1e-8, 1e-6}, {1e-4, 1e-2}};
    for (const int nnode : {4, 8}) {
        std::vector<int> steps;
        for (const Run& r : runs) {
            SCOPED_TRACE("tolerance " + std::to_string(r.tolerance) + ", " + std::to_string(nnode) + "-node");
            solver.release();
            Model m = grid(6, 5, nnode);
            restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
            restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.03, 0.0, 0.0, 0.0});
            fill_random(m, 37, 1.0, nnode == 4 ? Coupling::PlateWithDrilling : Coupling::Plate);
            FrontalProblem p = m.problem();
            ASSERT_EQ(solver.solve(p, &units), 0);

            const int n = m.nevab();
            for (int e = 0; e < m.nelem; ++e)
                for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= e % 2 ? 1.6 : 0.7;
            std::fill(m.disp.begin(), m.disp.end(), 0.0);
            solver.set_refinement_share(1e9);
            p = m.problem();
            p.refine = true;
            p.refinement_tolerance = r.tolerance;
            ASSERT_EQ(solver.solve(p, &units), 0);
            solver.set_refinement_share(-1.0);
            steps.push_back(solver.last_stats().refinement_steps);
            EXPECT_GT(steps.back(), 0);
            const Dense d = dense_solve(m);
            EXPECT_LT(rel_diff(m.disp, d.u), r.within);
            EXPECT_LT(rel_diff(m.support, d.support), r.within);
        }
        EXPECT_LT(steps[1], steps[0]);
        EXPECT_LT(steps[2], steps[1]);
    }
}

// A flat plate whose soil stiffness changed: the bending freedoms are
// coupled with no other, and where nothing is left to solve among the others
// (no in-plane load, no in-plane value prescribed) the refinement passes
// through the stored rows of the bending freedoms alone.  Otherwise, or where
// the stored equations or the new matrices couple bending with the other
// freedoms, it passes through all of them.  Every answer is the dense
// solution of the new matrices.
TEST_F(FrontalTest, SoilChangesOfAFlatPlateAreRefinedThroughTheBendingEquations) {
    struct Change {
        const char* name;
        int nnode;
        Coupling coupling;
        bool in_plane_load;     // loads on the in-plane and drilling freedoms too
        double in_plane_value;  // prescribed in-plane displacement of the last node
        bool couple_after;      // the new matrices couple a bending and an in-plane freedom
        bool bending_only;
    };
    const Change changes[] = {
        {"flat plate, 8-node", 8, Coupling::Plate, false, 0.0, false, true},
        {"flat plate, 9-node", 9, Coupling::Plate, false, 0.0, false, true},
        {"membranes with drilling, 4-node", 4, Coupling::PlateWithDrilling, false, 0.0, false, true},
        {"in-plane loads", 8, Coupling::Plate, true, 0.0, false, false},
        {"in-plane displacement prescribed", 8, Coupling::Plate, false, 0.03, false, false},
        {"new matrices couple bending and in-plane", 8, Coupling::Plate, false, 0.0, true, false},
        {"stored equations couple every freedom", 8, Coupling::All, false, 0.0, false, false},
    };
    constexpr bool kBending[6] = {true, false, false, false, true, true};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        solver.release();
        Model m = grid(5, 4, c.nnode);
        restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, 0.0, 0.0, 5.0, 3.0, 0.0});
        restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.02, 0.0, c.in_plane_value, 0.0, -0.01, 0.0});
        fill_random(m, 31, 1.0, c.coupling);
        const int n = m.nevab();
        for (int e = 0; e < m.nelem; ++e)
            for (int k = 0; k < n; ++k)
                if (!kBending[k % 6] && !c.in_plane_load) m.loads[static_cast<size_t>(e) * n + k] = 0.0;
        FrontalProblem p = m.problem();
        ASSERT_EQ(solver.solve(p, &units), 0);
        const std::size_t stored = solver.last_stats().stored_bytes;

        for (int e = 0; e < m.nelem; ++e)
            for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= 1.08;
        if (c.couple_after) m.stiff[static_cast<size_t>(2) * n * n + 1 * n + 0] = 0.01;  // (w, v) of node 1
        std::fill(m.disp.begin(), m.disp.end(), 0.0);
        solver.set_refinement_share(1e9);
        p = m.problem();
        p.refine = true;
        ASSERT_EQ(solver.solve(p, &units), 0);
        solver.set_refinement_share(-1.0);
        const parvane::FrontalStats stats = solver.last_stats();
        ASSERT_GT(stats.refinement_steps, 0);
        if (c.bending_only) {
            EXPECT_GT(stats.refinement_pass_bytes, 0u);
            EXPECT_LT(stats.refinement_pass_bytes, stored * 3 / 4);
        } else {
            EXPECT_EQ(stats.refinement_pass_bytes, stored);
        }
        const Dense d = dense_solve(m);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
        EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
    }
}

// The rows of the bending freedoms are narrowed to single precision at the
// first refinement that reads them alone: its passes read a little over half
// the bytes of those rows in double precision (the stored bytes less those
// of the other rows, which a later refinement through every row reads with
// the narrowed ones).  Every answer is still the dense solution of its
// matrices; narrowed equations serve refinements only, so the matrices they
// were made of are then refined (solve) or eliminated anew
// (solve_with_factor), never solved through single-precision rows alone;
// the equations of that new elimination serve its matrices once more.
TEST_F(FrontalTest, RefinementsThroughTheBendingRowsReadThemInSinglePrecision) {
    Model m = grid(6, 5, 8);
    restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, 0.0, 0.0, 5.0, 3.0, 0.0});
    restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.02, 0.0, 0.0, 0.0, -0.01, 0.0});
    fill_random(m, 37, 1.0, Coupling::Plate);
    constexpr bool kBending[6] = {true, false, false, false, true, true};
    const int n = m.nevab();
    const std::vector<double> all_loads = m.loads;
    for (int e = 0; e < m.nelem; ++e)
        for (int k = 0; k < n; ++k)
            if (!kBending[k % 6]) m.loads[static_cast<size_t>(e) * n + k] = 0.0;
    const std::vector<double> bending_loads = m.loads;
    const std::vector<double> first = m.stiff;

    struct Turn {
        const char* name;
        double soil;  // each deflection diagonal term of the first matrices times this
        bool in_plane_loads;
        bool with_factor;
        bool reused;
    };
    const Turn turns[] = {
        {"soil terms stiffer: the bending rows alone", 1.08, false, false, false},
        {"in-plane loads too: every row", 1.05, true, false, false},
        {"the first matrices again", 1.0, false, false, false},
        {"the first matrices again, on the caller's word", 1.0, false, true, false},
        {"the first matrices once more", 1.0, false, false, true},
    };
    // The products of the narrow rows with 8, 4 or 1 doubles side by side
    // (as far as the processor has them) take the same steps.
    std::vector<int> steps_of_widest;
    std::vector<Dense> dense;  // of each turn
    for (const int width : {0, 4, 1}) {
        SCOPED_TRACE("width " + std::to_string(width));
        solver.release();
        solver.set_narrow_width(width);
        m.stiff = first;
        m.loads = bending_loads;
        std::fill(m.disp.begin(), m.disp.end(), 0.0);
        ASSERT_EQ(solver.solve(m.problem(), &units), 0);
        const std::size_t stored = solver.last_stats().stored_bytes;
        std::size_t narrow_pass = 0, full_pass = 0;
        std::vector<int> steps;
        solver.set_refinement_share(1e9);
        for (const Turn& t : turns) {
            SCOPED_TRACE(t.name);
            m.stiff = first;
            for (int e = 0; e < m.nelem; ++e)
                for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= t.soil;
            m.loads = t.in_plane_loads ? all_loads : bending_loads;
            std::fill(m.disp.begin(), m.disp.end(), 0.0);
            FrontalProblem p = m.problem();
            p.refine = true;
            ASSERT_EQ(t.with_factor ? solver.solve_with_factor(p, &units) : solver.solve(p, &units), 0);
            const parvane::FrontalStats stats = solver.last_stats();
            EXPECT_EQ(stats.reused, t.reused);
            if (t.with_factor)
                EXPECT_GT(stats.elimination_flops, 0.0);
            else
                EXPECT_EQ(stats.refinement_steps > 0, !t.reused);
            steps.push_back(stats.refinement_steps);
            if (&t == &turns[0]) narrow_pass = stats.refinement_pass_bytes;
            if (&t == &turns[1]) full_pass = stats.refinement_pass_bytes;
            if (dense.size() < steps.size()) dense.push_back(dense_solve(m));
            const Dense& d = dense[steps.size() - 1];
            EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
            EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
        }
        solver.set_refinement_share(-1.0);
        ASSERT_GT(full_pass, narrow_pass);
        const double bending_rows = static_cast<double>(stored) - static_cast<double>(full_pass - narrow_pass);
        EXPECT_GT(static_cast<double>(narrow_pass), 0.5 * bending_rows);
        EXPECT_LT(static_cast<double>(narrow_pass), 0.75 * bending_rows);
        if (steps_of_widest.empty()) steps_of_widest = steps;
        EXPECT_EQ(steps, steps_of_widest);
    }
    solver.set_narrow_width(0);
}

// A refinement searches its first step along the solution of the call
// before it too.  Where that solution has nearly the shape of the new one
// (the loads the same, a soil stiffness changed a little more) it takes far
// fewer steps than a refinement whose solver last solved for no load; where
// it is further off (the solution of the first matrices) it takes no more.
// Each answer is the dense solution of its matrices.
TEST_F(FrontalTest, ARefinementAfterASolutionOfNearlyTheSameShapeTakesFewerSteps) {
    struct Case {
        const char* name;
        int nnode;
        Coupling coupling;
        bool in_plane_load;
    };
    const Case cases[] = {
        {"flat plate, 8-node, through the bending rows", 8, Coupling::Plate, false},
        {"membranes with drilling, 4-node, through the bending rows", 4, Coupling::PlateWithDrilling, false},
        {"flat plate, 8-node, in-plane loads: through every row", 8, Coupling::Plate, true},
        {"every freedom coupled, 4-node", 4, Coupling::All, true},
    };
    constexpr bool kBending[6] = {true, false, false, false, true, true};
    constexpr double kFactors[2] = {1.08, 1.081};  // of the soil terms in turn
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = grid(5, 4, c.nnode);
        restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.0, 0.0, 0.0, 0.0, 3.0, 0.0});
        restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        fill_random(m, 41, 1.0, c.coupling);
        const int n = m.nevab();
        for (int e = 0; e < m.nelem; ++e)
            for (int k = 0; k < n; ++k)
                if (!kBending[k % 6] && !c.in_plane_load) m.loads[static_cast<size_t>(e) * n + k] = 0.0;
        const std::vector<double> first = m.stiff, loads = m.loads, no_loads(loads.size(), 0.0);
        std::vector<Dense> dense;
        for (const double factor : kFactors) {
            m.stiff = first;
            for (int e = 0; e < m.nelem; ++e)
                for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= factor;
            dense.push_back(dense_solve(m));
        }
        // The first matrices solved for `first_loads`, then the soil factors
        // from `from` on refined for the loads: their steps.
        auto refine = [&](const std::vector<double>& first_loads, int from) {
            std::vector<int> steps;
            solver.release();
            m.stiff = first;
            m.loads = first_loads;
            std::fill(m.disp.begin(), m.disp.end(), 0.0);
            EXPECT_EQ(solver.solve(m.problem(), &units), 0);
            m.loads = loads;
            solver.set_refinement_share(1e9);
            for (int i = from; i < 2; ++i) {
                SCOPED_TRACE("soil factor " + std::to_string(kFactors[i]));
                m.stiff = first;
                for (int e = 0; e < m.nelem; ++e)
                    for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= kFactors[i];
                std::fill(m.disp.begin(), m.disp.end(), 0.0);
                FrontalProblem p = m.problem();
                p.refine = true;
                EXPECT_EQ(solver.solve(p, &units), 0);
                steps.push_back(solver.last_stats().refinement_steps);
                EXPECT_LT(rel_diff(m.disp, dense[i].u), 1e-10);
                EXPECT_LT(rel_diff(m.support, dense[i].support), 1e-10);
            }
            solver.set_refinement_share(-1.0);
            return steps;
        };
        const std::vector<int> near = refine(loads, 0);
        const std::vector<int> first_after_no_load = refine(no_loads, 0);
        const std::vector<int> second_after_no_load = refine(no_loads, 1);
        ASSERT_EQ(near.size(), 2u);
        EXPECT_GT(near[0], 0);
        EXPECT_LE(near[0], first_after_no_load[0]);
        EXPECT_GT(near[1], 0);
        EXPECT_LE(near[1], second_after_no_load[0] - 2);
    }
}

// Stored equations partly on unit 2 (a memory budget of half of them) serve
// the refinements of soil changes among the bending freedoms as those all in
// memory do: their rows of bending freedoms are read back once, narrowed and
// kept in memory, and the answers equal those of the store in memory bit for
// bit, each the dense solution of its matrices.  Where those rows do not fit
// the budget, or a refinement needs the other rows too (in-plane loads),
// the matrices are eliminated anew.
TEST_F(FrontalTest, EquationsOnTheScratchUnitServeRefinementsAmongTheBendingFreedoms) {
    constexpr bool kBending[6] = {true, false, false, false, true, true};
    for (const int nnode : {4, 8, 9}) {
        SCOPED_TRACE(std::to_string(nnode) + "-node");
        Model m = grid(7, 5, nnode);
        restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, 0.0, 0.0, 5.0, 3.0, 0.0});
        restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.02, 0.0, 0.0, 0.0, -0.01, 0.0});
        fill_random(m, 43, 1.0, nnode == 4 ? Coupling::PlateWithDrilling : Coupling::Plate);
        const int n = m.nevab();
        const std::vector<double> all_loads = m.loads;
        for (int e = 0; e < m.nelem; ++e)
            for (int k = 0; k < n; ++k)
                if (!kBending[k % 6]) m.loads[static_cast<size_t>(e) * n + k] = 0.0;
        const std::vector<double> first = m.stiff, bending_loads = m.loads;
        struct Turn {
            double soil;  // each deflection diagonal term of the first matrices times this
            bool in_plane_loads;
        };
        const Turn turns[] = {{1.08, false}, {1.1, false}, {1.1, true}};
        std::vector<Dense> dense;
        for (const Turn& t : turns) {
            m.stiff = first;
            for (int e = 0; e < m.nelem; ++e)
                for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= t.soil;
            m.loads = t.in_plane_loads ? all_loads : bending_loads;
            dense.push_back(dense_solve(m));
        }
        // The first matrices eliminated under `budget`, then each turn
        // solved: its displacements, support forces and refinement steps.
        struct Outcome {
            std::vector<std::vector<double>> disp, support;
            std::vector<int> steps;
            std::size_t stored = 0, spilled = 0;
        };
        auto run = [&](std::size_t budget) {
            Outcome o;
            solver.release();
            solver.set_memory_budget(budget);
            m.stiff = first;
            m.loads = bending_loads;
            std::fill(m.disp.begin(), m.disp.end(), 0.0);
            EXPECT_EQ(solver.solve(m.problem(), &units), 0);
            o.stored = solver.last_stats().stored_bytes;
            o.spilled = solver.last_stats().spilled_bytes;
            solver.set_refinement_share(1e9);
            for (std::size_t i = 0; i < std::size(turns); ++i) {
                m.stiff = first;
                for (int e = 0; e < m.nelem; ++e)
                    for (int k = 0; k < n; k += 6) m.stiff[static_cast<size_t>(e) * n * n + k * n + k] *= turns[i].soil;
                m.loads = turns[i].in_plane_loads ? all_loads : bending_loads;
                std::fill(m.disp.begin(), m.disp.end(), 0.0);
                FrontalProblem p = m.problem();
                p.refine = true;
                EXPECT_EQ(solver.solve(p, &units), 0) << "turn " << i;
                o.steps.push_back(solver.last_stats().refinement_steps);
                o.disp.push_back(m.disp);
                o.support.push_back(m.support);
                EXPECT_LT(rel_diff(m.disp, dense[i].u), 1e-10) << "turn " << i;
                EXPECT_LT(rel_diff(m.support, dense[i].support), 1e-10) << "turn " << i;
            }
            solver.set_refinement_share(-1.0);
            solver.set_memory_budget(std::size_t(2) << 30);
            return o;
        };
        const Outcome memory = run(std::size_t(2) << 30);
        ASSERT_EQ(memory.spilled, 0u);
        const Outcome spilled = run(memory.stored / 2);
        EXPECT_GT(spilled.spilled, 0u);
        EXPECT_LT(spilled.stored, memory.stored);
        // The soil changes: refined, bit for bit as from memory.
        for (int i : {0, 1}) {
            EXPECT_GT(memory.steps[i], 0) << "turn " << i;
            EXPECT_EQ(spilled.steps[i], memory.steps[i]) << "turn " << i;
            EXPECT_EQ(spilled.disp[i], memory.disp[i]) << "turn " << i;
            EXPECT_EQ(spilled.support[i], memory.support[i]) << "turn " << i;
        }
        // In-plane loads: every row from memory, a new elimination once
        // only the bending rows were kept.
        EXPECT_GT(memory.steps[2], 0);
        EXPECT_EQ(spilled.steps[2], 0);
        // A budget too small for the narrowed rows: eliminated anew each time.
        const Outcome tiny = run(4096);
        EXPECT_GT(tiny.spilled, 0u);
        EXPECT_EQ(tiny.steps, std::vector<int>(std::size(turns), 0));
    }
}

// Equations that cannot be written to unit 2 (a full disk) end the solution
// with the file and the cause in the message file; a later call with room
// solves again.
TEST_F(FrontalTest, AFailedSpillNamesTheFileAndEndsTheSolution) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Model m = grid(3, 3, 8);
    fill_random(m, 21);
    solver.set_memory_budget(0);
    units.close(2);
    ASSERT_EQ(units.open(2, "/dev/full", fio::OpenStatus::Unknown, fio::Form::Unformatted), 0);
    EXPECT_EQ(solver.solve(m.problem(), &units), 3);
    EXPECT_NE(read("messages").find("error writing file /dev/full: No space left on device"), std::string::npos)
        << read("messages");

    units.close(2);
    ASSERT_EQ(units.open(2, (dir / "fort2").string(), fio::OpenStatus::Unknown, fio::Form::Unformatted), 0);
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    EXPECT_GT(solver.last_stats().spilled_bytes, 0u);
    EXPECT_LT(rel_diff(m.disp, dense_solve(m).u), 1e-10);
}

// A factor bound for the scratch unit where the unit cannot take it (a full
// disk) is made again in memory, within the memory budget: the solution is
// right, the listing says why and the message file holds no error; the
// run's later factors stay in memory without trying the unit again, until
// the solver is released.
TEST_F(FrontalTest, AFactorTheScratchUnitCannotTakeIsMadeInMemory) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Model m = grid(4, 3, 8);
    restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
    fill_random(m, 23);
    solver.set_factor_on_scratch_unit(true);
    solver.set_scratch_factor_memory(0);
    units.close(2);
    ASSERT_EQ(units.open(2, "/dev/full", fio::OpenStatus::Unknown, fio::Form::Unformatted), 0);
    const std::string why = "error writing file /dev/full: No space left on device: the equations are kept in memory";

    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call == 0 ? "the factor that met the full disk" : "a later factor of the run");
        if (call == 1) m.stiff[0] += 1.0;
        ASSERT_EQ(solver.factorize(m.problem(), &units), 0);
        EXPECT_EQ(solver.last_stats().spilled_bytes, 0u);
        EXPECT_GT(solver.last_stats().stored_bytes, 0u);
        const Dense d = dense_solve(m);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
        EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
        const std::string listing = read("listing");
        ASSERT_NE(listing.find(why), std::string::npos) << listing;
        EXPECT_EQ(listing.find(why), listing.rfind(why)) << "said once";
        EXPECT_EQ(read("messages").find("error"), std::string::npos) << read("messages");
    }

    // A new run tries the scratch unit again.
    solver.release();
    units.close(2);
    ASSERT_EQ(units.open(2, (dir / "fort2").string(), fio::OpenStatus::Unknown, fio::Form::Unformatted), 0);
    ASSERT_EQ(solver.factorize(m.problem(), &units), 0);
    EXPECT_GT(solver.last_stats().spilled_bytes, 0u);
    EXPECT_LT(rel_diff(m.disp, dense_solve(m).u), 1e-10);
}

// Before a factor bound for the scratch unit is made, the free room of the
// unit's file system and what its file holds are weighed against what the
// factor writes there: where they cannot hold it, nothing is written to the
// unit and the listing says why; where they can, or the room cannot be
// read, the factor goes to the unit as before; a factor within the memory
// the route keeps needs no room there.
TEST_F(FrontalTest, AScratchDiskTooSmallForTheFactorKeepsItInMemoryFromTheStart) {
    struct RoomCase {
        const char* name;
        double free;         // what the reading of the free room gives
        double held;         // bytes unit 2's file holds before (a sparse file)
        std::size_t memory;  // equations the route keeps in memory
        bool said;           // the listing says the factor is kept in memory
        bool spilled;        // the factor went to unit 2
    };
    const std::size_t all = std::size_t(1) << 30;
    const RoomCase cases[] = {
        {"a disk with 1 kB free", 1000.0, 0.0, 0, true, false},
        {"a full disk", 0.0, 0.0, 0, true, false},
        {"a disk with room", 1e13, 0.0, 0, false, true},
        {"a full disk, the file holding more than the factor", 0.0, 1e11, 0, false, true},
        {"a room that cannot be read", -1.0, 0.0, 0, false, true},
        {"a full disk, the factor within the memory kept", 0.0, 0.0, all, false, false},
    };
    Model m = grid(5, 4, 8);
    restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
    fill_random(m, 29);
    const Dense d = dense_solve(m);
    const std::string kept = "the equations are kept in memory";
    const fs::path fort2 = dir / "fort2";
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        solver.release();
        solver.set_factor_on_scratch_unit(true);
        solver.set_scratch_factor_memory(c.memory);
        solver.set_free_room_reading([&c](const std::string&) { return c.free; });
        units.close(2);
        fs::remove(fort2);
        ASSERT_EQ(units.open(2, fort2.string(), fio::OpenStatus::Unknown, fio::Form::Unformatted), 0);
        if (c.held > 0.0) fs::resize_file(fort2, static_cast<std::uintmax_t>(c.held));
        const std::size_t listing_before = read("listing").size();

        ASSERT_EQ(solver.factorize(m.problem(), &units), 0);
        EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
        EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
        const std::string listing = read("listing").substr(listing_before);
        if (!c.spilled) {
            EXPECT_EQ(solver.last_stats().spilled_bytes, 0u);
            EXPECT_EQ(fs::file_size(fort2), 0u) << "nothing written to unit 2";
        } else {
            EXPECT_GT(solver.last_stats().spilled_bytes, 0u);
        }
        if (c.said) {
            EXPECT_NE(listing.find("file " + fort2.string() + " has room for "), std::string::npos) << listing;
            EXPECT_NE(listing.find(", the equations would write up to "), std::string::npos) << listing;
            EXPECT_NE(listing.find(kept), std::string::npos) << listing;
            EXPECT_EQ(listing.find(kept), listing.rfind(kept)) << "said once";
        } else {
            EXPECT_EQ(listing.find(kept), std::string::npos) << listing;
        }
        EXPECT_EQ(read("messages").find("error"), std::string::npos) << read("messages");
    }
    solver.set_free_room_reading({});
}

TEST_F(FrontalTest, FullyPrescribedModelGivesSupportForces) {
    Model m = grid(2, 2, 8);
    for (int q = 1; q <= m.npoin; ++q)
        restrain(m, q, {1, 1, 1, 1, 1, 1}, {0.001 * q, -0.002 * q, 0.003, 0.0, 0.0001 * q * q, -0.004});
    fill_random(m, 5);
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    Dense d = dense_solve(m);
    EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
    EXPECT_LT(rel_diff(m.disp, d.u), 1e-14);
}

TEST_F(FrontalTest, PivotFailuresStopWithTheListingLine) {
    struct PivotCase {
        const char* name;
        double diagonal;
        const char* value_text;
    };
    const PivotCase cases[] = {
        {"zero", 0.0, "     0.000000E+00"},
        {"not a number", std::nan(""), nullptr},
    };
    for (const PivotCase& c : cases) {
        SCOPED_TRACE(c.name);
        solver.release();
        Model m = grid(1, 1, 4);
        fill_random(m, 3);
        // Variable 1 (x of node 1) has no stiffness at all.
        const int n = m.nevab();
        for (int j = 0; j < n; ++j) {
            m.stiff[j * n + 0] = 0.0;
            m.stiff[0 * n + j] = 0.0;
        }
        m.stiff[0] = c.diagonal;
        const std::vector<int> lnods_before = m.lnods;
        std::vector<double> disp_before = m.disp;
        const std::string before = read("listing");
        EXPECT_EQ(solver.solve(m.problem(), &units), 3);
        EXPECT_EQ(m.lnods, lnods_before);
        EXPECT_EQ(m.disp, disp_before);
        std::string added = read("listing").substr(before.size());
        if (c.value_text != nullptr)
            EXPECT_EQ(added, std::string("    negative or zero pivot encountered for variable no.    1 of value ") +
                                 c.value_text + "\n");
        else
            EXPECT_NE(added.find("negative or zero pivot encountered for variable no.    1 of value "),
                      std::string::npos);
    }
}

TEST_F(FrontalTest, PivotMessageOfALargeVariableNumberOverflowsItsField) {
    // A single 4-node element whose nodes are numbered above 1700 puts
    // variable numbers above 9999.
    Model m;
    m.nnode = 4;
    m.nelem = 1;
    m.npoin = 1800;
    m.lnods = {1797, 1798, 1799, 1800};
    fill_random(m, 9);
    const int n = m.nevab();
    for (int j = 0; j < n; ++j) m.stiff[j * n + 0] = m.stiff[0 * n + j] = 0.0;
    EXPECT_EQ(solver.solve(m.problem(), &units), 3);
    EXPECT_NE(read("listing").find("variable no. **** of value"), std::string::npos);
}

TEST_F(FrontalTest, FrontOverflowIsReportedNotWritten) {
    Model m = grid(3, 1, 4);
    fill_random(m, 4);
    m.capacity = 20;  // far below the 8 nodes x 6 variables of two elements
    const std::vector<int> lnods_before = m.lnods;
    EXPECT_GT(solver.solve(m.problem(), &units), 0);
    EXPECT_NE(read("listing").find("front width exceeded for element 1"), std::string::npos);
    EXPECT_NE(read("messages").find("front width exceeded for element 1"), std::string::npos);
    EXPECT_EQ(m.lnods, lnods_before);
}

TEST_F(FrontalTest, EdgeCasesOfTheModel) {
    // No elements: nothing is solved, support forces hold the restraint values.
    {
        Model m;
        m.nnode = 4;
        m.npoin = 2;
        restrain(m, 2, {1, 0, 0, 0, 0, 0}, {0.5, 1.5, 2.5, 0, 0, 0});
        m.disp.assign(12, 9.0);
        m.support.assign(12, -1.0);
        m.capacity = 1;
        ASSERT_EQ(solver.solve(m.problem(), &units), 0);
        EXPECT_EQ(m.disp, std::vector<double>(12, 9.0));
        std::vector<double> expect(12, 0.0);
        expect[6] = 0.5;
        expect[7] = 1.5;
        expect[8] = 2.5;
        EXPECT_EQ(m.support, expect);
    }
    // A node that no element uses keeps its previous values.
    {
        solver.release();
        Model m = grid(2, 1, 4);
        m.npoin += 1;
        fill_random(m, 6);
        for (int c = 0; c < 6; ++c) m.disp[(m.npoin - 1) * 6 + c] = 42.0 + c;
        ASSERT_EQ(solver.solve(m.problem(), &units), 0);
        for (int c = 0; c < 6; ++c) EXPECT_EQ(m.disp[(m.npoin - 1) * 6 + c], 42.0 + c);
    }
    // Two restraint records for one node: the later sets all six components.
    {
        solver.release();
        Model a = grid(2, 2, 4), b = grid(2, 2, 4);
        restrain(a, 3, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1});
        restrain(a, 3, {0, 2, 1, 0, 0, 0}, {4, 3, 0.1, 0, 0, 0});
        restrain(b, 3, {0, 2, 1, 0, 0, 0}, {4, 3, 0.1, 0, 0, 0});
        fill_random(a, 8);
        fill_random(b, 8);
        ASSERT_EQ(solver.solve(a.problem(), &units), 0);
        solver.release();
        ASSERT_EQ(solver.solve(b.problem(), &units), 0);
        EXPECT_EQ(a.disp, b.disp);
        EXPECT_EQ(a.support, b.support);
    }
    // A node number outside the node table is refused.
    {
        solver.release();
        Model m = grid(1, 1, 4);
        fill_random(m, 2);
        m.lnods[2] = 0;
        EXPECT_GT(solver.solve(m.problem(), &units), 0);
    }
}

TEST_F(FrontalTest, NodesMarkedNegativeAreTakenByMagnitude) {
    Model m = grid(3, 2, 8);
    restrain(m, 1, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0});
    fill_random(m, 12);
    Model marked = m;
    // Marks of last appearance as the input check leaves them.
    std::vector<char> seen(m.npoin + 1, 0);
    for (int k = static_cast<int>(marked.lnods.size()) - 1; k >= 0; --k) {
        int q = marked.lnods[k];
        if (!seen[q]) {
            seen[q] = 1;
            marked.lnods[k] = -q;
        }
    }
    const std::vector<int> marked_before = marked.lnods;
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    solver.release();
    ASSERT_EQ(solver.solve(marked.problem(), &units), 0);
    EXPECT_EQ(m.disp, marked.disp);
    EXPECT_EQ(marked.lnods, marked_before);
}

TEST_F(FrontalTest, EveryCallWritesOneBlankLineToTheMessageFile) {
    Model m = grid(1, 1, 4);
    fill_random(m, 1);
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    EXPECT_EQ(read("messages"), "   \n   \n");
}

// The caller may say what the stored equations are for: a factorization
// keeps them, a solution with them takes new loads and prescribed values
// without eliminating, and a problem of another mesh or with no stored
// equations at all is refused with a line that says so.
TEST_F(FrontalTest, AFactorServesTheSolutionsTheCallerAsksOfIt) {
    Model m = grid(4, 3, 8);
    restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
    restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.03, 0.0, 0.0, 0.0});
    fill_random(m, 17, 1.0, Coupling::Plate);
    EXPECT_EQ(solver.solve_with_factor(m.problem(), &units), parvane::kStatusPivot);
    EXPECT_NE(read("messages").find("no stored equations of this mesh"), std::string::npos);

    ASSERT_EQ(solver.factorize(m.problem(), &units), 0);
    EXPECT_FALSE(solver.last_stats().reused);
    EXPECT_LT(rel_diff(m.disp, dense_solve(m).u), 1e-10);
    for (double& x : m.loads) x = 0.5 - 3.0 * x;
    for (double& x : m.rvalues) x = -2.0 * x;
    std::fill(m.disp.begin(), m.disp.end(), 0.0);
    ASSERT_EQ(solver.solve_with_factor(m.problem(), &units), 0);
    EXPECT_TRUE(solver.last_stats().reused);
    const Dense d = dense_solve(m);
    EXPECT_LT(rel_diff(m.disp, d.u), 1e-10);
    EXPECT_LT(rel_diff(m.support, d.support), 1e-10);
    // A factorization of the same matrices eliminates all the same.
    ASSERT_EQ(solver.factorize(m.problem(), &units), 0);
    EXPECT_FALSE(solver.last_stats().reused);

    Model other = grid(3, 4, 8);
    fill_random(other, 18, 1.0, Coupling::Plate);
    const std::vector<double> disp_before = other.disp;
    EXPECT_EQ(solver.solve_with_factor(other.problem(), &units), parvane::kStatusPivot);
    EXPECT_EQ(other.disp, disp_before);
}

// Two solvers share nothing: two models solved in turns, each through its
// own solver, give bit for bit what each gives alone, and each solver goes on
// reusing the equations of its own model.
TEST_F(FrontalTest, TwoSolversTakingTurnsGiveWhatEachGivesAlone) {
    auto model = [](int nx, int ny, int nnode, unsigned seed) {
        Model m = grid(nx, ny, nnode);
        restrain(m, 1, {1, 1, 1, 1, 1, 1}, {0, 0, 0.001, 0, 0, 0});
        fill_random(m, seed, 1.0, Coupling::Plate);
        return m;
    };
    auto second_loads = [](Model& m) {
        for (double& x : m.loads) x = 1.0 - x;
        std::fill(m.disp.begin(), m.disp.end(), 0.0);
    };
    // Alone: each model through a solver of its own, first and second loads.
    Model a_alone = model(5, 3, 8, 31), b_alone = model(3, 4, 4, 32);
    std::vector<double> a_first, b_first;
    {
        parvane::FrontalSolver alone;
        ASSERT_EQ(alone.solve(a_alone.problem(), &units), 0);
        a_first = a_alone.disp;
        second_loads(a_alone);
        ASSERT_EQ(alone.solve(a_alone.problem(), &units), 0);
    }
    {
        parvane::FrontalSolver alone;
        ASSERT_EQ(alone.solve(b_alone.problem(), &units), 0);
        b_first = b_alone.disp;
        second_loads(b_alone);
        ASSERT_EQ(alone.solve(b_alone.problem(), &units), 0);
    }
    // In turns, a smaller budget for one of them.
    Model a = model(5, 3, 8, 31), b = model(3, 4, 4, 32);
    parvane::FrontalSolver sa, sb;
    sb.set_memory_budget(0);
    ASSERT_EQ(sa.solve(a.problem(), &units), 0);
    ASSERT_EQ(sb.solve(b.problem(), &units), 0);
    EXPECT_EQ(a.disp, a_first);
    EXPECT_EQ(b.disp, b_first);
    EXPECT_LT(rel_diff(a.disp, dense_solve(a).u), 1e-10);
    EXPECT_LT(rel_diff(b.disp, dense_solve(b).u), 1e-10);
    second_loads(a);
    second_loads(b);
    ASSERT_EQ(sa.solve(a.problem(), &units), 0);
    EXPECT_TRUE(sa.last_stats().reused);
    ASSERT_EQ(sb.solve(b.problem(), &units), 0);
    EXPECT_TRUE(sb.last_stats().reused);
    EXPECT_GT(sb.last_stats().spilled_bytes, 0u);
    EXPECT_EQ(sa.last_stats().spilled_bytes, 0u);
    EXPECT_EQ(a.disp, a_alone.disp);
    EXPECT_EQ(b.disp, b_alone.disp);
    EXPECT_EQ(a.support, a_alone.support);
    EXPECT_EQ(b.support, b_alone.support);
}

// One solver through calls of other meshes, element kinds and budgets, a
// front overflow among them, gives bit for bit what a solver of its own
// gives each: the front, the working arrays and the spill buffers it keeps
// from call to call carry nothing of an earlier call into a later one.
TEST_F(FrontalTest, ASolverKeepingItsArraysGivesWhatFreshSolversGive) {
    struct Call {
        int nx, ny, nnode;
        std::size_t budget;
        Coupling coupling;
        int capacity_short;  // slots taken off the front (a front overflow)
    };
    const Call calls[] = {
        {6, 5, 8, 20000, Coupling::Plate, 0},  {3, 2, 9, std::size_t(2) << 30, Coupling::All, 0},
        {7, 6, 8, 0, Coupling::Plate, 0},      {7, 6, 4, 30000, Coupling::PlateWithDrilling, 0},
        {6, 5, 8, 20000, Coupling::Plate, 18}, {4, 3, 8, 20000, Coupling::Classes, 0},
        {6, 5, 8, 20000, Coupling::Plate, 0},
    };
    auto model = [](const Call& c, unsigned seed) {
        Model m = grid(c.nx, c.ny, c.nnode);
        restrain(m, 1, {1, 1, 1, 0, 2, 1}, {0.01, -0.02, 0.0, 5.0, 3.0, 0.0});
        restrain(m, m.npoin, {1, 1, 1, 1, 1, 1}, {0.0, 0.0, 0.03, 0.0, 0.0, 0.0});
        fill_random(m, seed, 1.0, c.coupling);
        m.capacity -= c.capacity_short;
        return m;
    };
    parvane::FrontalSolver kept;
    unsigned seed = 71;
    for (const Call& c : calls) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " " + std::to_string(c.nnode) +
                     "-node, budget " + std::to_string(c.budget));
        Model alone = model(c, seed), m = model(c, seed);
        ++seed;
        parvane::FrontalSolver fresh;
        fresh.set_memory_budget(c.budget);
        kept.set_memory_budget(c.budget);
        const int status = fresh.factorize(alone.problem(), &units);
        ASSERT_EQ(kept.factorize(m.problem(), &units), status);
        if (c.capacity_short > 0) {
            EXPECT_GT(status, 0);
            continue;
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(kept.last_stats().spilled_bytes, fresh.last_stats().spilled_bytes);
        if (c.budget < (std::size_t(1) << 20)) EXPECT_GT(kept.last_stats().spilled_bytes, 0u);
        EXPECT_EQ(m.disp, alone.disp);
        EXPECT_EQ(m.support, alone.support);
    }
}

// The buffers of the blocks that go to unit 2 serve the blocks of every
// factorization of a run (the file closed and opened again in between): a
// buffer too small for a block is taken anew at the size of the largest
// block so far, so that once each buffer has met a block of the largest size
// (in the second factorization of the same blocks at the latest) the blocks
// land in the buffers of the earlier ones, as the blocks read back land in
// the same buffer each time.  What is read back is what was written.
TEST(FrontalSpillFile, TheBuffersServeEveryBlockOfTheRun) {
    using parvane::frontal_detail::SpillFile;
    solver_test::ScratchDir scratch{"spill"};
    constexpr std::size_t kLargest = 5 * 4096 + 123;
    constexpr int kBlocks = 16;
    SpillFile spill;
    std::set<const char*> earlier, later;
    std::vector<const char*> read_at[3];  // where each factorization's blocks were read back
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("factorization " + std::to_string(pass + 1));
        ASSERT_TRUE(spill.open(scratch.file("fort2")));
        std::vector<std::uint64_t> offset(kBlocks);
        std::vector<std::size_t> bytes(kBlocks), stored(kBlocks);
        for (int b = 0; b < kBlocks; ++b) {
            // Blocks growing to the largest, then shrinking again.
            const int up = std::min(b, kBlocks - 1 - b);
            bytes[b] = 100 + (kLargest - 100) * up / (kBlocks / 2 - 1);
            char* at = spill.buffer(bytes[b]);
            (pass < 2 ? earlier : later).insert(at);
            for (std::size_t i = 0; i < bytes[b]; ++i) at[i] = static_cast<char>('a' + (b + i + pass) % 26);
            ASSERT_TRUE(spill.queue(bytes[b], offset[b], stored[b]));
            // Each block written before the next is asked room for: how
            // many buffers the writer holds at once is then the same in
            // every factorization, whatever the machine's load.
            ASSERT_TRUE(spill.flush());
        }
        for (int b = kBlocks - 1; b >= 0; --b) {
            const char* at = spill.read(offset[b], stored[b]);
            ASSERT_NE(at, nullptr);
            read_at[pass].push_back(at);
            for (std::size_t i = 0; i < bytes[b]; ++i)
                ASSERT_EQ(at[i], static_cast<char>('a' + (b + i + pass) % 26)) << "block " << b << " byte " << i;
        }
        spill.close();
    }
    for (const char* at : later) EXPECT_EQ(earlier.count(at), 1u) << "a buffer taken in the third factorization";
    EXPECT_LE(later.size(), 4u);  // the buffers that may be written at once
    EXPECT_EQ(read_at[2], read_at[1]);
}

// Blocks that follow one another are gathered in one buffer, as many as it
// holds, and written together; two buffers of twice the largest block serve
// them all.  What a pass in either direction reads back is what was
// written, the padding of each block to 4 KB zero.
TEST(FrontalSpillFile, BlocksThatFollowOneAnotherAreWrittenTogether) {
    using parvane::frontal_detail::SpillFile;
    solver_test::ScratchDir scratch{"spill"};
    SpillFile spill;
    ASSERT_TRUE(spill.open(scratch.file("fort2")));
    constexpr std::size_t kLargest = 400'000, kPadded = 401'408, kSmallPadded = 102'400;
    std::vector<std::size_t> bytes{kLargest};
    for (int b = 1; b < 60; ++b) bytes.push_back(1 + (b * 37'123) % 100'000);
    std::vector<std::uint64_t> offset(bytes.size());
    std::vector<std::size_t> stored(bytes.size());
    const auto content = [](std::size_t b, std::size_t i) { return static_cast<char>('a' + (7 * b + i) % 26); };
    std::set<const char*> buffers;
    std::size_t total = 0, starts = 0;
    const char* next = nullptr;  // where the block after the last one would follow in its buffer
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        char* at = spill.buffer(bytes[b]);
        if (at != next) {
            ++starts;
            buffers.insert(at);
        }
        for (std::size_t i = 0; i < bytes[b]; ++i) at[i] = content(b, i);
        ASSERT_TRUE(spill.queue(bytes[b], offset[b], stored[b]));
        next = at + stored[b];
        total += stored[b];
    }
    ASSERT_TRUE(spill.flush());
    // Without gathering every block starts a buffer of its own; with it,
    // each buffer but the last is filled to within a block.
    EXPECT_LE(starts, 1 + total / (2 * kPadded - kSmallPadded)) << "buffers begun for 60 blocks";
    EXPECT_LE(buffers.size(), 2u) << "the memory of four buffers of one largest block each";
    const auto check = [&](std::size_t b) {
        SCOPED_TRACE("block " + std::to_string(b));
        const char* at = spill.read(offset[b], stored[b]);
        ASSERT_NE(at, nullptr);
        for (std::size_t i = 0; i < stored[b]; ++i)
            ASSERT_EQ(at[i], i < bytes[b] ? content(b, i) : '\0') << "byte " << i;
    };
    for (std::size_t b = bytes.size(); b-- > 0;) check(b);
    for (std::size_t b = 0; b < bytes.size(); ++b) check(b);
    spill.close();
}

// Small blocks gather into megabytes before they are written: a block of a
// few pages each time would make a transfer of its own, and the processor's
// share of a transfer barely depends on its length.  Forty blocks of 100 KB
// go out in one transfer and read back in either direction as written.
TEST(FrontalSpillFile, SmallBlocksGatherIntoMegabytesBeforeTheyAreWritten) {
    using parvane::frontal_detail::SpillFile;
    solver_test::ScratchDir scratch{"spill"};
    SpillFile spill;
    ASSERT_TRUE(spill.open(scratch.file("fort2")));
    constexpr int kBlocks = 40;
    constexpr std::size_t kBytes = 100 * 1024;
    std::vector<std::uint64_t> offset(kBlocks);
    std::vector<std::size_t> stored(kBlocks);
    const auto content = [](int b, std::size_t i) { return static_cast<char>('a' + (5 * b + i) % 26); };
    std::size_t starts = 0;
    const char* next = nullptr;
    for (int b = 0; b < kBlocks; ++b) {
        char* at = spill.buffer(kBytes);
        starts += at != next;
        for (std::size_t i = 0; i < kBytes; ++i) at[i] = content(b, i);
        ASSERT_TRUE(spill.queue(kBytes, offset[b], stored[b]));
        next = at + stored[b];
    }
    ASSERT_TRUE(spill.flush());
    EXPECT_EQ(starts, 1u) << "buffers begun for 40 blocks of 100 KB";
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < kBlocks; ++k) {
            const int b = pass == 0 ? kBlocks - 1 - k : k;
            const char* at = spill.read(offset[b], stored[b]);
            ASSERT_NE(at, nullptr);
            for (std::size_t i = 0; i < kBytes; ++i) ASSERT_EQ(at[i], content(b, i)) << "block " << b << " byte " << i;
        }
    spill.close();
}

// A disk that fills while the blocks are being written (here the limit on
// a file's size): the failure is told, by the block that met it or at the
// latest by the flush after the last block, with the cause; the file's
// blocks are given back.
TEST(FrontalSpillFile, ADiskThatFillsPartWayIsTold) {
    using parvane::frontal_detail::SpillFile;
    solver_test::ScratchDir scratch{"spill"};
    struct FileSizeLimit {
        rlimit before{};
        void (*handler)(int) = SIG_DFL;
        explicit FileSizeLimit(rlim_t bytes) {
            ::getrlimit(RLIMIT_FSIZE, &before);
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit now = before;
            now.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &now);
        }
        ~FileSizeLimit() {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    };
    SpillFile spill;
    ASSERT_TRUE(spill.open(scratch.file("fort2")));
    bool told = false;
    {
        const FileSizeLimit limit(2'000'000);
        // A block of 1 MB first: the 100 KB blocks after it go ten to a buffer.
        for (int b = 0; b < 60 && !told; ++b) {
            const std::vector<char> block(b == 0 ? 1'000'000 : 100'000, static_cast<char>('a' + b % 26));
            std::memcpy(spill.buffer(block.size()), block.data(), block.size());
            std::uint64_t offset = 0;
            std::size_t stored = 0;
            told = !spill.queue(block.size(), offset, stored);
        }
        if (!told) told = !spill.flush();
        ASSERT_TRUE(told) << "7 MB went into a file limited to 2 MB";
        EXPECT_EQ(errno, EFBIG);
        EXPECT_FALSE(spill.flush()) << "a failure stays told";
    }
    spill.discard();
    EXPECT_EQ(fs::file_size(scratch.file("fort2")), 0u);
}

// A stop request ends the factorization at the next element with the stop
// status and leaves no equations behind: the next call factors afresh.
TEST_F(FrontalTest, AStopRequestEndsTheFactorization) {
    Model m = grid(3, 3, 8);
    restrain(m, 1, {1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0});
    fill_random(m, 11);
    parvane::request_stop();
    EXPECT_EQ(solver.solve(m.problem(), &units), parvane::kStatusStopped);
    parvane::clear_stop_request();
    ASSERT_EQ(solver.solve(m.problem(), &units), 0);
    EXPECT_FALSE(solver.last_stats().reused);
    EXPECT_LT(rel_diff(m.disp, dense_solve(m).u), 1e-10);
}

}  // namespace

// The products of an elimination without the BLAS's work buffer give the
// BLAS's own results (to round-off) on random blocks: the triangular solve,
// the symmetric update and the general one, on the upper triangle of a block
// inside a wider front.
TEST(FrontalProducts, LoopsWithoutTheBlasBufferGiveTheBlasResults) {
    using namespace parvane::frontal_detail;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    const auto fill = [&](std::vector<double>& v) {
        for (double& x : v) x = value(random);
    };
    for (const auto& [m, k] : {std::pair{1, 1}, {5, 3}, {70, 9}, {130, 40}}) {
        // B inv(L)^T with a unit lower L (its upper part and diagonal ignored).
        std::vector<double> L(static_cast<std::size_t>(k) * k), B(static_cast<std::size_t>(m) * k);
        fill(L);
        fill(B);
        std::vector<double> byBlas = B;
        cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, CblasUnit, m, k, 1.0, L.data(), k, byBlas.data(),
                    m);
        solve_unit_lower_transposed(m, k, L.data(), B.data());
        for (std::size_t i = 0; i < B.size(); ++i) EXPECT_NEAR(B[i], byBlas[i], 1e-9) << m << "x" << k << " at " << i;

        // F - U^T W and F - U^T U on the upper triangle of an m x m block at
        // leading dimension m + 3.
        const std::size_t ldf = static_cast<std::size_t>(m) + 3;
        std::vector<double> U(static_cast<std::size_t>(k) * m), W(U.size()), F(ldf * m);
        fill(U);
        fill(W);
        fill(F);
        std::vector<double> general = F, symmetric = F, generalBlas = F, symmetricBlas = F;
        subtract_upper_product(U.data(), W.data(), k, m, general.data(), ldf);
        subtract_product(U.data(), W.data(), k, m, generalBlas.data(), ldf);
        subtract_upper_product(U.data(), U.data(), k, m, symmetric.data(), ldf);
        cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, m, k, -1.0, U.data(), m, 1.0, symmetricBlas.data(),
                    static_cast<int>(ldf));
        for (int j = 0; j < m; ++j)
            for (int i = 0; i <= j; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * ldf + i;
                EXPECT_NEAR(general[at], generalBlas[at], 1e-12 * k) << m << "x" << k << " (" << i << ", " << j << ")";
                EXPECT_NEAR(symmetric[at], symmetricBlas[at], 1e-12 * k)
                    << m << "x" << k << " (" << i << ", " << j << ")";
            }
    }
}
