/*
 * Builds the load part of the element right-hand sides, moves vectors between element and nodal
 * layouts, and writes the per-step listing. add_current_loads adds nodal, distributed,
 * concentrated and edge loads through add_both, so element_loads and element_loads_b always
 * receive equal increments. It reads shape values from shape_common after each shape_functions or
 * edge_shape_functions call. first_holder maps a node to an element and local node through
 * node_element_list, and the report functions count the loads it or the stored element numbers
 * could not place. write_step_listing prints displacements and the reactions of nodes that carry a
 * restraining code.
 */
#include "solver/run/load_vectors.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "solver/elements/element_matrices.h"
#include "solver/elements/interpolation.h"
#include "solver/input/restraint_codes.h"

namespace parvane {
namespace {

// The first element (by number, then local node) that holds node p, or 0.
void first_holder(const RunState& st, int p, int& element, int& local) {
    // Zero outputs mean the node has no holder: out of range, listed in no element, or not found
    // in its first listed element's lnods column.
    element = 0;
    local = 0;
    if (p < 1 || p > st.node_element_list.npoin() || st.node_element_list.count(p) == 0) return;
    // Only the first element listed for p is tried; the local node is found by scanning that
    // element's nnode connectivity entries.
    const int e = st.node_element_list.element(p, 1);
    for (int k = 1; k <= st.nnode; ++k)
        if (st.lnods(k, e) == p) {
            element = e;
            local = k;
            return;
        }
}

void add_both(RunState& st, int e, int n, int m, double value) {
    // Element vectors are node-major: with ndofn 6, node 2 and freedom 3 go to row (2-1)*6+3 = 9.
    st.element_loads((n - 1) * st.ndofn + m, e) += value;
    st.element_loads_b((n - 1) * st.ndofn + m, e) += value;
}

bool element_ok(const RunState& st, int e) { return e >= 1 && e <= st.nelem; }

}  // namespace

void assemble_nodal_vector(const RunState& st, const double* element_vectors, double* nodal) {
    // With no elements or no nodes per element there is nothing to add and nevab would be zero.
    if (st.nelem < 1 || st.nnode < 1) return;
    const int nevab = st.nnode * st.ndofn;
    for (int e = 1; e <= st.nelem; ++e) {
        // element_vectors holds nelem blocks of nevab values back to back; the offset is computed
        // in size_t.
        const double* ev = element_vectors + static_cast<std::size_t>(e - 1) * nevab;
        for (int n = 1; n <= st.nnode; ++n) {
            const int p = st.lnods(n, e);
            // Connectivity entries outside 1..npoin are skipped.
            if (p < 1 || p > st.npoin) continue;
            for (int k = 1; k <= st.ndofn; ++k)
                nodal[static_cast<std::size_t>(p - 1) * st.ndofn + k - 1] += ev[(n - 1) * st.ndofn + k - 1];
        }
    }
}

void store_dof_column(const RunState& st, double* target, const double* values) {
    // Strided write: with ndofn 6 and target pointing at freedom 3, node 2's value lands at
    // target[6], the third slot of node 2.
    for (int i = 1; i <= st.npoin; ++i) target[static_cast<std::size_t>(i - 1) * st.ndofn] = values[i - 1];
}

int report_unplaced_nodal_loads(RunState& st) {
    int count = 0;
    for (int k = 1; k <= st.nnlod; ++k) {
        int e = 0, n = 0;
        first_holder(st, st.nodal_load_nodes(k), e, n);
        // A placeable load is not reported; the element and local node found are not used here.
        if (e != 0) continue;
        ++count;
        const int p = st.nodal_load_nodes(k);
        // The node's external id is printed when p is a valid index; otherwise the raw number is
        // printed.
        const int id = p >= 1 && p <= st.npoin ? st.node_ids(p) : p;
        fio::Writer(st.units, kUnitMessages)
            .list({"*** nodal load on node ", std::to_string(id), ": no element holds the node"});
    }
    return count;
}

int report_unplaced_point_actions(RunState& st) {
    struct Block {
        const char* what;
        int count;
        // The table holds references to the state arrays, so building it copies nothing.
        const FArray<double>& positions;
        const FArray<int>& elements;
    };
    const Block blocks[] = {
        {"concentrated load", st.nclod, st.point_load_positions, st.point_load_elements},
        {"concentrated stiffness", st.ncsti, st.point_stiffness_positions, st.point_stiffness_elements},
        {"concentrated total stiffness", st.nctsti, st.total_stiffness_positions, st.total_stiffness_elements},
    };
    int count = 0;
    for (const Block& b : blocks)
        for (int i = 1; i <= b.count && static_cast<std::size_t>(i) <= b.elements.size(); ++i) {
            // Element 0 marks a point that was placed in no element.
            if (b.elements(i) != 0) continue;
            ++count;
            char at[96];
            std::snprintf(at, sizeof at, "%.10g, %.10g, %.10g", b.positions(1, i), b.positions(2, i),
                          b.positions(3, i));
            fio::Writer(st.units, kUnitMessages)
                .list({"*** " + std::string(b.what) + " " + std::to_string(i) + " at (" + at +
                       "): the point lies in no element"});
        }
    return count;
}

void add_current_loads(RunState& st, double f, int& status) {
    ShapeCommon& sc = st.shape_common;
    const int nnode = st.nnode;

    // Nodal loads.
    for (int k = 1; k <= st.nnlod; ++k) {
        int e = 0, n = 0;
        first_holder(st, st.nodal_load_nodes(k), e, n);
        if (e == 0) continue;
        for (int m = 1; m <= st.ndofn; ++m) {
            // Each freedom of a nodal load goes only to the node's first holding element; values
            // below kLoadSkip are dropped.
            const double v = f * st.nodal_load_values(m, k);
            if (std::fabs(v) >= kLoadSkip) add_both(st, e, n, m, v);
        }
    }

    // Distributed loads.
    for (int k = 1; k <= st.ndlod; ++k) {
        const int e = st.distributed_load_elements(k);
        if (!element_ok(st, e)) continue;
        // Coordinates are loaded once per element, before the Gauss loop that calls jacob2.
        load_element_coordinates(st, e);
        int point = 0;
        for (int i = 0; i < st.ngaus; ++i)
            for (int j = 0; j < st.ngaus; ++j) {
                // point numbers the Gauss points 1..ngaus*ngaus in row order for jacob2.
                ++point;
                shape_functions(st, st.gauss_common.gauss_positions[i], st.gauss_common.gauss_positions[j], nnode);
                double det = 0.0;
                jacob2(st, e, det, point, status);
                // A positive status from jacob2 stops all remaining load work; loads already added
                // stay in the element vectors.
                if (status > 0) return;
                // The integration weight is the Jacobian determinant times both Gauss weights.
                const double dv = det * st.gauss_common.gauss_weights[i] * st.gauss_common.gauss_weights[j];
                for (int n = 1; n <= nnode; ++n)
                    for (int m = 1; m <= st.ndofn; ++m) {
                        const double v = f * st.distributed_load_values(m, k);
                        // Consistent load: node n receives N(n)*dv times the load value of each
                        // freedom.
                        if (std::fabs(v) >= kLoadSkip) add_both(st, e, n, m, sc.N(n) * dv * v);
                    }
            }
    }

    // Concentrated loads, at the local coordinates found when they were read.
    for (int k = 1; k <= st.nclod; ++k) {
        const int e = st.point_load_elements(k);
        if (!element_ok(st, e)) continue;
        // The stored positions are local coordinates, so no point search happens here.
        shape_functions(st, st.point_load_positions(1, k), st.point_load_positions(2, k), nnode);
        for (int n = 1; n <= nnode; ++n)
            for (int m = 1; m <= st.ndofn; ++m) {
                const double v = f * st.point_load_values(m, k);
                if (std::fabs(v) >= kLoadSkip) add_both(st, e, n, m, sc.N(n) * v);
            }
    }

    // Edge loads, in full, with a rule of 2 (4-node) or 3 points along the side.
    if (st.nedlod > 0) {
        const int saved = st.ngaus;
        // ngaus is switched to the edge rule and restored afterwards together with its Gauss
        // points; anything that reads ngaus inside this block sees the edge rule.
        st.ngaus = nnode == 4 ? 2 : 3;
        gauss_points(st);
        // A side has 2 nodes in a 4-node element and 3 otherwise.
        const int nside = nnode == 4 ? 2 : 3;
        for (int k = 1; k <= st.nedlod; ++k) {
            const int e = st.edge_load_edges(1, k), side = st.edge_load_edges(2, k), m = st.edge_load_edges(3, k);
            // Records with an invalid element, a side outside 1..4 or a freedom outside 1..ndofn
            // are skipped without a message.
            if (!element_ok(st, e) || side < 1 || side > 4 || m < 1 || m > st.ndofn) continue;
            // Side s runs from corner s to corner s%4+1, with midside node s+4: side 4 gives {4,
            // 1, 8}; a 4-node element uses only the first two.
            const int local[3] = {side, side % 4 + 1, side + 4};
            for (int g = 0; g < st.ngaus; ++g) {
                edge_shape_functions(st, st.gauss_common.gauss_positions[g], nside);
                double q = 0.0, dy = 0.0, dz = 0.0;
                for (int a = 0; a < nside; ++a) {
                    const int p = st.lnods(local[a], e);
                    // q is the edge load interpolated at the Gauss point from the values at the
                    // side's nodes.
                    q += sc.N(a + 1) * st.edge_load_values(a + 1, k);
                    dy += sc.dN(1, a + 1) * st.coord(2, p);
                    // dy and dz are the tangent components along the side; negating z does not
                    // change the length used below.
                    dz += sc.dN(1, a + 1) * -st.coord(3, p);
                }
                // The arc-length factor sqrt(dy²+dz²) maps the parameter step to length along the
                // side.
                const double dl = q * st.gauss_common.gauss_weights[g] * std::sqrt(dy * dy + dz * dz);
                for (int a = 0; a < nside; ++a) add_both(st, e, local[a], m, sc.N(a + 1) * dl);
            }
        }
        st.ngaus = saved;
        gauss_points(st);
    }
}

void write_step_listing(RunState& st) {
    fio::Units& u = st.units;
    fio::Writer(u, kUnitListing).lit("   Step =").i(st.istep, 5).lit("   Time =").f(st.tcur, 10, 4);
    fio::Writer(u, kUnitListing).end().lit(" ").x(5).lit("Displacements");
    fio::Writer(u, kUnitListing)
        .end()
        .lit(" ")
        .x(5)
        .lit("Node")
        .x(5)
        .lit("Disp X")
        .x(8)
        .lit("Disp Y")
        .x(7)
        .lit("Disp Z")
        .x(8)
        .lit("Rot. X")
        .x(8)
        .lit("Rot. Y")
        .x(8)
        .lit("Rot. Z");
    // disp_vectors is read with a fixed stride of 6 per node, whatever ndofn is.
    for (int i = 1; i <= st.npoin; ++i)
        fio::Writer(u, kUnitListing)
            .i(st.node_ids(i), 10)
            .e(std::span<const double>(st.disp_vectors.data() + static_cast<std::size_t>(i - 1) * 6, 6), 14, 6);

    // marks holds the code of each of the 6 freedoms of each node, zero where no restraint record
    // exists; a later record for the same node overwrites an earlier one.
    std::vector<int> marks(static_cast<std::size_t>(st.ntotv > 0 ? st.ntotv : 0), 0);
    for (int r = 1; r <= st.nvfix; ++r) {
        const int p = st.fixnod(r);
        if (p < 1 || p > st.npoin) continue;
        for (int c = 1; c <= 6; ++c) marks[static_cast<std::size_t>(p - 1) * 6 + c - 1] = st.fixcod(c, r);
    }
    bool any = false;
    // restrains decides which codes count as restrained; with none, the reaction table is replaced
    // by one line.
    for (int m : marks) any = any || restrains(m);
    if (!any) {
        fio::Writer(u, kUnitListing).end().lit(" ").lit("No output of reactions at fixed boundary");
        return;
    }
    fio::Writer(u, kUnitListing).end().lit(" ").x(5).lit("Reactions at fixed boundary");
    fio::Writer(u, kUnitListing)
        .end()
        .lit(" ")
        .x(5)
        .lit("Node")
        .x(4)
        .lit("Force X")
        .x(7)
        .lit("Force Y")
        .x(7)
        .lit("Force Z")
        .x(7)
        .lit("Moment X")
        .x(6)
        .lit("Moment Y")
        .x(6)
        .lit("Moment Z");
    for (int i = 1; i <= st.npoin; ++i) {
        bool marked = false;
        // Only nodes with at least one restrained freedom get a reaction line, read from nodal_v
        // with the same stride of 6.
        for (int c = 0; c < 6; ++c) marked = marked || restrains(marks[static_cast<std::size_t>(i - 1) * 6 + c]);
        if (!marked) continue;
        fio::Writer(u, kUnitListing)
            .i(st.node_ids(i), 10)
            .e(std::span<const double>(st.nodal_v.data() + static_cast<std::size_t>(i - 1) * 6, 6), 14, 6);
    }
}

}  // namespace parvane
