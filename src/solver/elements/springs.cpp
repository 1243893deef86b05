/*
 * Adds the springs of one element to its stiffness matrix and right-hand side during the element
 * loop. Each kind of spring (nodal, distributed, point, total point and edge) finds the records
 * that fall in the element and hands each term to enter_spring_term. Nodal and distributed records
 * are found through record indexes built on first use. Nodal records are marked by negating their
 * node once entered, so restore_spring_marks must follow each loop; it also invalidates the
 * indexes so the next loop rebuilds them.
 */
#include "solver/elements/springs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "solver/elements/element_utils.h"
#include "solver/elements/interpolation.h"
#include "solver/run/state.h"

namespace parvane {

namespace {

// Leading size of ke; (p - 1) * kLd + (p - 1) is always the diagonal entry p.
constexpr int kLd = 54;

// Enters factor N_a k(j) at every node a and freedom j of element ielem whose
// value k(j) (six values) is not below spring_value_floor, N_a the shape
// values of the current point.
void enter_shape_weighted(RunState& st, int ielem, double* ke, double* rhs, const double* k, double factor) {
    for (int a = 1; a <= st.nnode; ++a) {
        const int node = st.lnods(a, ielem);
        const double na = st.shape_common.shape_values[static_cast<std::size_t>(a - 1)];
        for (int j = 1; j <= 6; ++j) {
            // Written as a negated comparison so that a NaN value is skipped as well as a tiny
            // one.
            if (!(std::fabs(k[j - 1]) >= spring_value_floor)) continue;
            enter_spring_term(st, ke, rhs, (a - 1) * 6 + j, (node - 1) * 6 + j, na * factor * k[j - 1]);
        }
    }
}

// Point springs located in element ielem: spread by the shape values at the
// point's local coordinates (s, t).
void spread_point_springs(RunState& st, int ielem, double* ke, double* rhs, const FArray<int>& elements,
                          const FArray<double>& positions, const FArray<double>& values, int count) {
    // Value arrays with fewer than six rows, or fewer columns than count, enter nothing.
    if (values.dim1() < 6 || values.dim2() < static_cast<std::size_t>(count)) return;
    for (int i = 1; i <= count; ++i) {
        if (elements(i) != ielem) continue;
        // Fills st.shape_common.shape_values at the point, which enter_shape_weighted reads, so it
        // must come first.
        shape_functions(st, positions(1, i), positions(2, i), st.nnode);
        enter_shape_weighted(st, ielem, ke, rhs, &values(1, i), 1.0);
    }
}

}  // namespace

void enter_spring_term(const RunState& st, double* ke, double* rhs, int p, int g, double s) {
    ke[(p - 1) * kLd + (p - 1)] += s;
    // Total displacement at global freedom g: column 1 of the converged displacements plus the
    // step increment.
    const double u = st.disp_vectors(g, 1) + st.disp_step(g);
    rhs[p - 1] -= s * u;
}

void nodal_spring_terms(RunState& st, int ielem, double* ke, double* rhs) {
    for_each_unmarked_record(
        st, ielem, st.nodal_stiffness_nodes, st.nnsti, st.nodal_stiffness_index, [&](int a, int n, int i) {
            for (int j = 1; j <= 6; ++j)
                enter_spring_term(st, ke, rhs, (a - 1) * 6 + j, (n - 1) * 6 + j, st.nodal_stiffness_values(j, i));
            return true;
        });
}

void distributed_spring_terms(RunState& st, int ielem, double* ke, double* rhs, int& status) {
    // The element's records, in record order, through an index built once
    // per element loop (a scan of the whole list per element is quadratic
    // in the size of a mat with a record for every element).
    RecordIndex& index = st.distributed_stiffness_index;
    // Indexed by element number over 1 .. nelem; the index stays valid until restore_spring_marks
    // clears it.
    if (!index.valid) build_record_index(index, st.distributed_stiffness_elements, st.ndsti, st.nelem);
    if (ielem < 1 || ielem > st.nelem) return;
    for (int k = index.start[static_cast<std::size_t>(ielem - 1)]; k < index.start[static_cast<std::size_t>(ielem)];
         ++k) {
        const int i = index.list[static_cast<std::size_t>(k)];
        // The index is built by magnitude, so a record with a negated element number is listed
        // here and must be skipped.
        if (st.distributed_stiffness_elements(i) != ielem) continue;
        // dv is the weight times the Jacobian determinant, so node a receives the area integral of
        // N_a k. A false return ends the walk with status as it was set.
        if (!for_each_integration_point(st, ielem, 1, status, [&](const IntegrationPoint& p) {
                const double dv = p.wi * p.wj * p.det;
                enter_shape_weighted(st, ielem, ke, rhs, &st.distributed_stiffness_values(1, i), dv);
            }))
            return;
    }
}

void concentrated_spring_terms(RunState& st, int ielem, double* ke, double* rhs) {
    spread_point_springs(st, ielem, ke, rhs, st.point_stiffness_elements, st.point_stiffness_positions,
                         st.point_stiffness_values, st.ncsti);
}

void total_concentrated_spring_terms(RunState& st, int ielem, double* ke, double* rhs) {
    spread_point_springs(st, ielem, ke, rhs, st.total_stiffness_elements, st.total_stiffness_positions,
                         st.total_stiffness_values, st.nctsti);
}

void edge_spring_terms(RunState& st, int ielem, double* ke, double* rhs) {
    // The element's rule is saved and restored at the end, with its Gauss points recomputed,
    // because the side integration overwrites both.
    const int kept = st.ngaus;
    const bool quadratic = st.nnode > 4;
    st.ngaus = quadratic ? 3 : 2;
    gauss_points(st);
    for (int r = 1; r <= st.nedsti; ++r) {
        if (st.edge_stiffness_edges(1, r) != ielem) continue;
        const int side = st.edge_stiffness_edges(2, r);
        const int dof = st.edge_stiffness_edges(3, r);
        // A freedom of 0 means no spring; sides and freedoms outside their
        // ranges name nothing in the element.
        if (dof < 1 || dof > 6 || side < 1 || side > 4) continue;
        // Corner nodes of the side, then its mid-side node; for example side 4 gives corners 4 and
        // 1 and mid-side node 8.
        const int local[3] = {side, side % 4 + 1, side + 4};
        const int nside = quadratic ? 3 : 2;
        const double k1 = st.edge_stiffness_values(1, r), k2 = st.edge_stiffness_values(2, r),
                     k3 = st.edge_stiffness_values(3, r);
        for (int g = 1; g <= st.ngaus; ++g) {
            const double pos = st.gauss_common.gauss_positions[static_cast<std::size_t>(g - 1)];
            const double weight = st.gauss_common.gauss_weights[static_cast<std::size_t>(g - 1)];
            edge_shape_functions(st, pos, nside);
            ShapeCommon& sc = st.shape_common;
            double n[3], dn[3];
            for (int q = 0; q < nside; ++q) {
                n[q] = sc.N(q + 1);
                dn[q] = sc.dN(1, q + 1);
            }
            // Spring value per unit length, interpolated at the Gauss point from the corner and
            // mid-side values.
            double kg = k1 * n[0] + k2 * n[1];
            if (quadratic) kg += k3 * n[2];
            double dy = 0.0, dz = 0.0;
            for (int q = 0; q < nside; ++q) {
                dy += dn[q] * sc.ecoord(2, local[q]);
                dz += dn[q] * sc.ecoord(3, local[q]);
            }
            // dy and dz are the derivatives of coordinates 2 and 3 along the side, so their root
            // is the length per unit of the side parameter.
            const double w = kg * weight * std::sqrt(dy * dy + dz * dz);
            for (int q = 0; q < nside; ++q) {
                const int node = st.lnods(local[q], ielem);
                enter_spring_term(st, ke, rhs, (local[q] - 1) * 6 + dof, (node - 1) * 6 + dof, w * n[q]);
            }
        }
    }
    st.ngaus = kept;
    gauss_points(st);
}

void build_record_index(RecordIndex& index, const FArray<int>& nodes, int count, int npoin) {
    const std::size_t n = static_cast<std::size_t>(std::max(npoin, 0));
    index.start.assign(n + 1, 0);
    // Only records present both by count and in the array are indexed.
    const int records = std::min<int>(count, static_cast<int>(nodes.size()));
    for (int i = 1; i <= records; ++i) {
        const int p = std::abs(nodes(i));
        if (p >= 1 && p <= npoin) ++index.start[static_cast<std::size_t>(p)];
    }
    // Prefix sums: the records naming number p then lie at list[start[p-1]] .. list[start[p]-1].
    // For example, records naming 2, 1, 2 with npoin 2 give start [0, 1, 3] and list [2, 1, 3].
    for (std::size_t p = 1; p <= n; ++p) index.start[p] += index.start[p - 1];
    index.list.assign(static_cast<std::size_t>(index.start[n]), 0);
    // One insertion cursor per number, starting where its range begins, so that records keep their
    // order.
    std::vector<int> next(index.start.begin(), index.start.end() - 1);
    for (int i = 1; i <= records; ++i) {
        const int p = std::abs(nodes(i));
        if (p >= 1 && p <= npoin) index.list[static_cast<std::size_t>(next[static_cast<std::size_t>(p - 1)]++)] = i;
    }
    index.valid = true;
}

// The nonlinear index is invalidated here too, although this file never builds it.
void restore_spring_marks(RunState& st) {
    st.nodal_stiffness_index.valid = false;
    st.nonlinear_index.valid = false;
    st.distributed_stiffness_index.valid = false;
    auto unmark = [](FArray<int>& nodes, int count) {
        for (int i = 1; i <= count && static_cast<std::size_t>(i) <= nodes.size(); ++i) nodes(i) = std::abs(nodes(i));
    };
    unmark(st.nodal_stiffness_nodes, st.nnsti);
    unmark(st.nonlinear_nodes, st.nnlin);
}

}  // namespace parvane
