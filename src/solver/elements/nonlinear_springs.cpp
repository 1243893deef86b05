/*
 * Nonlinear node springs. Each freedom of a spring node may name a piecewise-linear
 * force-displacement profile. `evaluate_profile` finds the segment that holds the total
 * displacement and returns its slope and the force on it. `nonlinear_spring_force` adds that slope
 * to the diagonal of the element matrix and subtracts the force from the element load. It keeps
 * the first-freedom force per node, and sets flag -1 with a message line when a displacement falls
 * outside its profile.
 */
#include "solver/elements/nonlinear_springs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "solver/elements/springs.h"
#include "solver/run/state.h"

namespace parvane {

int evaluate_profile(const RunState& st, int m, double d, double& tangent, double& force) {
    const FArray<double>& table = st.nonlinear_profiles;
    const int slots = st.mxpts + 1;
    if (m < 1 || m > st.nprof || table.dim2() < static_cast<std::size_t>(slots) ||
        table.dim3() < static_cast<std::size_t>(m))
        return -1;
    // Row 1 of the extra slot `mxpts + 1` holds the point count. A non-finite count is taken as no
    // points.
    const double stored = table(1, slots, m);
    int np = std::isfinite(stored) ? static_cast<int>(stored) : 0;
    if (np > st.mxpts) np = st.mxpts;
    for (int s = 1; s <= np - 1; ++s) {
        const double d0 = table(1, s, m), d1 = table(1, s + 1, m);
        // Segments no longer than `profile_segment_floor` are skipped. The first segment
        // containing d wins, so a shared end point uses the earlier one. For example, points (0,
        // 0) and (1, 10) with d = 0.5 give tangent 10 and force 5.
        if (!(d1 - d0 > profile_segment_floor)) continue;
        if (!(d0 <= d && d <= d1)) continue;
        const double f0 = table(2, s, m), f1 = table(2, s + 1, m);
        tangent = (f1 - f0) / (d1 - d0);
        force = f0 + tangent * (d - d0);
        return 0;
    }
    // The outputs are untouched when no segment holds d.
    return -1;
}

void nonlinear_spring_force(RunState& st, int ielem, double* ke, double* rhs, int& flag) {
    constexpr int ld = 54;
    flag = 0;
    for_each_unmarked_record(st, ielem, st.nonlinear_nodes, st.nnlin, st.nonlinear_index, [&](int a, int n, int i) {
        for (int j = 1; j <= 6; ++j) {
            const int m = st.nonlinear_profile_index(i, j);
            if (m <= 0) continue;
            // `n` indexes global freedoms and `a` the element's local ones, each with 6 freedoms
            // per node.
            const int g = (n - 1) * 6 + j;
            const double d = st.disp_vectors(g, 1) + st.disp_step(g);
            double tangent = 0.0, force = 0.0;
            if (evaluate_profile(st, m, d, tangent, force) != 0) {
                flag = -1;
                // The node by its own number, as the other node messages.
                const int id = n <= static_cast<int>(st.node_ids.size()) ? st.node_ids(n) : n;
                const int width = std::max(5, static_cast<int>(std::to_string(id).size()) + 1);
                fio::Writer(st.units, kUnitMessages).list({"     "});
                fio::Writer(st.units, kUnitMessages)
                    .x(1)
                    .lit("Error: Can not find spring force from given nonlinear profile for plate displacement = ")
                    .e(d, 12, 5)
                    .lit(" at node")
                    .i(id, width);
                // Stops the remaining freedoms of this node after the first failed lookup.
                return false;
            }
            const int p = (a - 1) * 6 + j;
            // Only the diagonal term is added, so each freedom's spring is uncoupled from the
            // others.
            ke[(p - 1) * ld + (p - 1)] += tangent;
            rhs[p - 1] -= force;
            if (j == 1 && static_cast<std::size_t>(n) <= st.nonlinear_forces.size()) st.nonlinear_forces(n) = force;
        }
        return true;
    });
}

}  // namespace parvane
