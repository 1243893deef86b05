/*
 * Turns the Vlasov layer's gamma into its area spring k and shear term 2t, finds the corners of
 * the soil-spring boundary, enters an element's edge and corner springs, derives a new gamma from
 * the current total deflection and checks the layer's input values. In the iteration,
 * vlasov_parameters sets k and 2t from gamma, vlasov_edge_terms uses 2t and the corner table that
 * vlasov_corners fills, and vlasov_update computes the gamma that the next vlasov_parameters
 * reads. VlasovLayer carries this state between the calls. Displacements, coordinates, Gauss rules
 * and the shape block are read from RunState.
 */
#include "solver/soils/vlasov.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/fio/fio.h"
#include "solver/elements/element_matrices.h"
#include "solver/elements/interpolation.h"
#include "solver/run/run_files.h"
#include "solver/elements/springs.h"
#include "solver/run/state.h"

namespace parvane {

namespace {

// This is the tolerance on a side's y and z extents: a change below it counts as none, so a side
// is classed as along y, along z or slanting.
constexpr double kDirection = 1.0e-5;
// Below this gamma k and 2t are taken from series (see vlasov_k_2t).
constexpr double kSeriesGamma = 0.1;

// Total x deflection of node p.
double deflection(const RunState& st, int p) {
    // There are six freedoms per node, and the first is the x deflection, so node 3 gives freedom
    // 13.
    const int g = (p - 1) * 6 + 1;
    // Column 1 of disp_vectors plus the step's increment gives the total deflection.
    return st.disp_vectors(g, 1) + st.disp_step(g);
}

void find_corners(const RunState& st, VlasovLayer& layer, bool quadratic) {
    // Every entry is reset first, so an unfound corner reads (0, 0) and matches no element in
    // vlasov_edge_terms.
    for (auto& entry : layer.corners) entry = {0, 0};
    // There is one counter per node, indexed from 1 with slot 0 unused; a negative npoin is
    // treated as 0.
    std::vector<int> counter(static_cast<std::size_t>(st.npoin > 0 ? st.npoin : 0) + 1, 0);
    std::size_t next = 0;
    for (int r = 1; r <= layer.edge_count(); ++r) {
        const int e = layer.edges(1, r), s = layer.edges(2, r);
        // Records naming an element out of range, or a side other than 1 to 4, are skipped.
        if (e < 1 || e > st.nelem || s < 1 || s > 4) continue;
        // Side s runs from local corner s to corner s % 4 + 1, so side 4 closes back on corner 1.
        const int c1 = st.lnods(s, e), c2 = st.lnods(s % 4 + 1, e);
        const double dy = std::fabs(st.coord(2, c1) - st.coord(2, c2));
        const double dz = std::fabs(st.coord(3, c1) - st.coord(3, c2));
        // Side code: 1 along y, 2 along z, 5 slanting, and 0 when both extents are below the
        // tolerance.
        int code = 0;
        if (dy > kDirection && dz < kDirection)
            code = 1;
        else if (dy < kDirection && dz > kDirection)
            code = 2;
        else if (dy > kDirection && dz > kDirection)
            code = 5;
        int nodes[3] = {0, 0, 0};
        int count = 0;
        nodes[count++] = c1;
        // On an 8- or 9-node element, local node s + 4 is the mid-side node of side s, and it is
        // counted with the side's two corners.
        if (quadratic && st.nnode >= 8) nodes[count++] = st.lnods(s + 4, e);
        nodes[count++] = c2;
        for (int i = 0; i < count; ++i) {
            const int p = nodes[i];
            if (p < 1 || p > st.npoin) continue;
            int& n = counter[static_cast<std::size_t>(p)];
            // The codes add up per node, so one y side and one z side through a node sum to 3. The
            // before test keeps a code-0 side from recording again a node whose count already
            // stands at 3.
            const int before = n;
            n += code;
            // The first four corners are kept; the table has no room for more.
            if (n == 3 && before != 3 && next < layer.corners.size()) layer.corners[next++] = {p, e};
        }
    }
}

void soil_error(RunState& st, const std::string& text) { report_run_error(st, "*** error in soil values: " + text); }

}  // namespace

void vlasov_k_2t(double gamma, double et, double eb, double nu, double h, double& k, double& t2) {
    // The two formulas divided through by sinh(gamma)^2, with
    //   q = gamma^2 / sinh^2,  gc = gamma coth,
    //   a = 1 / gamma^2 - 1 / sinh^2,  b = coth / gamma - 1 / sinh^2:
    //   k  = [E_t (4 q + 4 gc) + (E_b - E_t)(2 q + 2)] (1 - nu) / (8 H (1 + nu)(1 - 2 nu))
    //   2t = H [4 E_t b + 2 (E_b - E_t) a] / (16 (1 + nu)).
    // a and b are differences of nearly equal terms for a small gamma (the
    // plain formulas lose every digit of 2t below gamma 1e-5), so there they
    // come from their series; gamma 0 gives the limits of k and 2t.
    const double g = std::fabs(gamma), g2 = g * g;
    double q, gc, a, b;
    // Below gamma 0.1, q and gamma coth follow from the series as 1 - g2 a and q + g2 b. This
    // holds because g2 a = 1 - q and g2 b = gamma coth - q, and it avoids dividing by a vanishing
    // sinh.
    if (g < kSeriesGamma) {
        a = 1.0 / 3.0 + g2 * (-1.0 / 15.0 + g2 * (2.0 / 189.0 + g2 * (-1.0 / 675.0 + g2 * (2.0 / 10395.0))));
        b = 2.0 / 3.0 + g2 * (-4.0 / 45.0 + g2 * (4.0 / 315.0 + g2 * (-8.0 / 4725.0 + g2 * (4.0 / 18711.0))));
        q = 1.0 - g2 * a;
        gc = q + g2 * b;
    } else {
        const double s = std::sinh(g), th = std::tanh(g);
        const double inv_s2 = 1.0 / (s * s);  // 0 once sinh^2 overflows
        q = g2 * inv_s2;
        gc = g / th;
        a = 1.0 / g2 - inv_s2;
        b = 1.0 / (g * th) - inv_s2;
    }
    // Traced at gamma 0, q = gc = 1 makes the bracket 8 E_t + 4 (E_b - E_t) = 4 (E_t + E_b), the
    // limit given for k.
    k = (et * (4.0 * q + 4.0 * gc) + (eb - et) * (2.0 * q + 2.0)) * (1.0 - nu) /
        (8.0 * h * (1.0 + nu) * (1.0 - 2.0 * nu));
    // At gamma 0, a = 1/3 and b = 2/3 make the bracket (6 E_t + 2 E_b) / 3, which gives H (3 E_t +
    // E_b) / (24 (1 + nu)).
    t2 = h * (4.0 * et * b + 2.0 * (eb - et) * a) / (16.0 * (1.0 + nu));
}

void vlasov_parameters(RunState& st, VlasovLayer& layer) {
    // k and 2t are recomputed from the layer's current gamma on each call, so they follow the
    // latest vlasov_update.
    vlasov_k_2t(layer.gamma, layer.e_top, layer.e_bottom, layer.nu, layer.depth, layer.k, layer.t2);
    // An empty line goes first, then the values; each line is written by a Writer of its own on
    // the message unit.
    fio::Writer(st.units, kUnitMessages).list({""});
    fio::Writer(st.units, kUnitMessages)
        .lit("gamma = ")
        .f(layer.gamma, 10, 6)
        .lit(", k = ")
        .e(layer.k, 12, 4)
        .lit(", 2t = ")
        .e(layer.t2, 12, 4);
}

void vlasov_corners_linear(const RunState& st, VlasovLayer& layer) { find_corners(st, layer, false); }
void vlasov_corners_quadratic(const RunState& st, VlasovLayer& layer) { find_corners(st, layer, true); }

void vlasov_corners(const RunState& st, VlasovLayer& layer) {
    if (st.nnode == 4)
        vlasov_corners_linear(st, layer);
    else if (st.nnode == 8 || st.nnode == 9)
        vlasov_corners_quadratic(st, layer);
}

void vlasov_edge_terms(RunState& st, const VlasovLayer& layer, int ielem, double c, double* ke, double* rhs) {
    // Any element with more than 4 nodes is treated as quadratic, with mid-side nodes s + 4.
    const bool quadratic = st.nnode > 4;
    auto enter = [&](int a, double s) {
        const int p = st.lnods(a, ielem);
        // Both the element freedom (a - 1) * 6 + 1 and the global freedom (p - 1) * 6 + 1 of the
        // node's x deflection go to enter_spring_term.
        enter_spring_term(st, ke, rhs, (a - 1) * 6 + 1, (p - 1) * 6 + 1, s);
    };
    for (int r = 1; r <= layer.edge_count(); ++r) {
        // Only the records of this element enter; records of other elements are left to their own
        // calls.
        if (layer.edges(1, r) != ielem) continue;
        const int s = layer.edges(2, r);
        if (s < 1 || s > 4) continue;
        const int a1 = s, a2 = s % 4 + 1;
        const int p1 = st.lnods(a1, ielem), p2 = st.lnods(a2, ielem);
        const double length = std::hypot(st.coord(2, p1) - st.coord(2, p2), st.coord(3, p1) - st.coord(3, p2));
        // c L over the side, spread as the side's shape functions integrate:
        // L/2 at each end of a straight side, L/6, 2L/3, L/6 along a quadratic one.
        const double end_share = quadratic ? length / 6.0 : length / 2.0;
        // For example, a straight side of length 2 with c = 3 puts 3 on each end, while a
        // quadratic one puts 1 on each end and 4 on the mid-side node; both total c L = 6.
        enter(a1, c * end_share);
        if (quadratic) enter(s + 4, c * length * 2.0 / 3.0);
        enter(a2, c * end_share);
    }
    // A corner adds 0.75 * 2t to its node's x deflection only in the element recorded with it, so
    // each corner enters once.
    for (const auto& entry : layer.corners) {
        if (entry[1] == 0 || entry[1] != ielem) continue;
        for (int a = 1; a <= st.nnode; ++a)
            if (st.lnods(a, ielem) == entry[0]) enter(a, 0.75 * layer.t2);
    }
}

void vlasov_update(RunState& st, VlasovLayer& layer) {
    const int nnode = st.nnode;
    ShapeCommon& sc = st.shape_common;
    const GaussCommon& gc = st.gauss_common;
    double area_integral = 0.0, slope_integral = 0.0;

    // Over the slab: w^2 and |grad w|^2 with the second rule.
    for (int e = 1; e <= st.nelem; ++e) {
        load_element_coordinates(st, e);
        double w_node[9] = {};
        // These are the element's nodal total deflections, capped at 9 nodes to fit w_node.
        for (int a = 1; a <= nnode && a <= 9; ++a) w_node[a - 1] = deflection(st, st.lnods(a, e));
        int k = 0;
        for (int ig = 1; ig <= st.ngaus2; ++ig) {
            for (int jg = 1; jg <= st.ngaus2; ++jg) {
                // k numbers the points 1 to ngaus2 squared in row order and is handed to jacob2.
                ++k;
                shape_functions(st, gc.gauss_positions2[static_cast<std::size_t>(ig - 1)],
                                gc.gauss_positions2[static_cast<std::size_t>(jg - 1)], nnode);
                int jstatus = 0;
                double det = 0.0;
                jacob2(st, e, det, k, jstatus);
                // Returning here skips the assignment of gamma at the end, so the partial
                // integrals are dropped.
                if (jstatus > 0) return;
                const double da = gc.gauss_weights2[static_cast<std::size_t>(ig - 1)] *
                                  gc.gauss_weights2[static_cast<std::size_t>(jg - 1)] * det;
                double w = 0.0, wy = 0.0, wz = 0.0;
                for (int a = 1; a <= nnode && a <= 9; ++a) {
                    w += sc.N(a) * w_node[a - 1];
                    // Rows 1 and 2 of cart give the y and z derivatives of w at the point.
                    wy += sc.cart(1, a) * w_node[a - 1];
                    wz += sc.cart(2, a) * w_node[a - 1];
                }
                area_integral += da * w * w;
                slope_integral += da * (wy * wy + wz * wz);
            }
        }
    }

    // Along the soil-spring sides: (r / 2) w^2.
    if (layer.edge_count() > 0) {
        // The side integral needs a one-dimensional rule of 3 points on a quadratic side and 2 on
        // a straight one. ngaus is swapped in and restored afterwards, and gauss_points rebuilds
        // the rule both times so later users see the run's own rule.
        const int kept = st.ngaus;
        const bool quadratic = nnode > 4;
        st.ngaus = quadratic ? 3 : 2;
        gauss_points(st);
        const double r = std::sqrt(layer.k / layer.t2);
        const int nside = quadratic ? 3 : 2;
        for (int q = 1; q <= layer.edge_count(); ++q) {
            // Only sides whose freedom entry is below 1 add the edge term.
            if (!(layer.edges(3, q) < 1)) continue;
            const int e = layer.edges(1, q), s = layer.edges(2, q);
            if (e < 1 || e > st.nelem || s < 1 || s > 4) continue;
            load_element_coordinates(st, e);
            // These are the side's local nodes: its two corners, then mid-side node s + 4, which
            // is used only when nside is 3.
            const int local[3] = {s, s % 4 + 1, s + 4};
            double wv[3] = {0.0, 0.0, 0.0};
            for (int i = 0; i < nside; ++i) wv[i] = deflection(st, st.lnods(local[i], e));
            for (int g = 1; g <= st.ngaus; ++g) {
                edge_shape_functions(st, gc.gauss_positions[static_cast<std::size_t>(g - 1)], nside);
                double w = 0.0, dy = 0.0, dz = 0.0;
                for (int i = 0; i < nside; ++i) {
                    w += sc.N(i + 1) * wv[i];
                    // dy and dz are the derivatives of the side's y and z along its parameter, so
                    // their length times the weight is the length element.
                    dy += sc.dN(1, i + 1) * sc.ecoord(2, local[i]);
                    dz += sc.dN(1, i + 1) * sc.ecoord(3, local[i]);
                }
                slope_integral += (r / 2.0) * w * w * std::sqrt(dy * dy + dz * dz) *
                                  gc.gauss_weights[static_cast<std::size_t>(g - 1)];
            }
        }
        st.ngaus = kept;
        gauss_points(st);
    }

    // For example, with nu 0.25, f is 1/3; then depth 2 and B/A = 3 give gamma = 2 sqrt(1) = 2.
    const double f = 0.5 * (1.0 - 2.0 * layer.nu) / (1.0 - layer.nu);
    const double gamma =
        area_integral > 0.0 ? layer.depth * std::sqrt(f * slope_integral / area_integral) : layer.depth * std::sqrt(f);
    if (std::isfinite(gamma)) layer.gamma = gamma;
}

int vlasov_input_errors(RunState& st, const VlasovLayer& layer) {
    int errors = 0;
    // The negated comparisons also count a NaN value as an error, and likewise for gamma and depth
    // below.
    if (!(layer.nu < 0.5) || !(layer.nu > -1.0)) {
        soil_error(st, "Poisson's ratio of the Vlasov soil must lie between -1 and 0.5");
        ++errors;
    }
    if (!(layer.gamma > 0.0)) {
        soil_error(st, "initial gamma of the Vlasov soil must be above 0");
        ++errors;
    }
    if (!(layer.depth > 0.0)) {
        soil_error(st, "depth of the Vlasov soil must be above 0");
        ++errors;
    }
    return errors;
}

}  // namespace parvane
