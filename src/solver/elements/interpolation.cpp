/*
 * Quadrilateral interpolation and its mapping. `shape_functions` fills N and dN/ds, dN/dt in the
 * shape block. `jacob2` then reads them with the element's coordinates to store the point's global
 * position, the Jacobian, its inverse and the cartesian derivatives. So the shape functions must
 * be evaluated at a point before `jacob2` is called for it. `gauss_rule` supplies the 1- to
 * 3-point Gauss-Legendre positions and weights. `stress_point_shape` maps a global point back to
 * (s, t). `matrix_product` multiplies the 54-leading-size element matrices.
 */
#include "solver/elements/interpolation.h"

#include <cmath>

#include "shapes/ElementPoint.h"

namespace parvane {

void shape_functions(ShapeCommon& sc, double s, double t, int n) {
    if (n == 9) {
        // Lagrange: product of the one-dimensional quadratics.
        const double ls[3] = {s * (s - 1.0) / 2.0, 1.0 - s * s, s * (s + 1.0) / 2.0};
        const double dls[3] = {s - 0.5, -2.0 * s, s + 0.5};
        const double lt[3] = {t * (t - 1.0) / 2.0, 1.0 - t * t, t * (t + 1.0) / 2.0};
        const double dlt[3] = {t - 0.5, -2.0 * t, t + 0.5};
        // Index of -1, 0, +1 in the tables above for the nine nodes.
        static const int is[9] = {0, 2, 2, 0, 1, 2, 1, 0, 1};
        static const int it[9] = {0, 0, 2, 2, 0, 1, 2, 1, 1};
        for (int i = 1; i <= 9; ++i) {
            const int a = is[i - 1], b = it[i - 1];
            sc.N(i) = ls[a] * lt[b];
            sc.dN(1, i) = dls[a] * lt[b];
            sc.dN(2, i) = ls[a] * dlt[b];
        }
        return;
    }
    // The 4-node case falls through to the side functions below, so it also gets N5..N8 and their
    // derivatives.
    if (n != 8 && n != 4) return;
    static const double si[4] = {-1.0, 1.0, 1.0, -1.0};
    static const double ti[4] = {-1.0, -1.0, 1.0, 1.0};
    for (int i = 1; i <= 4; ++i) {
        const double a = si[i - 1], b = ti[i - 1];
        const double fs = 1.0 + s * a, ft = 1.0 + t * b;
        if (n == 4) {
            sc.N(i) = fs * ft / 4.0;
            sc.dN(1, i) = a * ft / 4.0;
            sc.dN(2, i) = fs * b / 4.0;
        } else {
            // Serendipity corner factor. At its own corner g = 1, and at the mid-side points next
            // to it g = 0, so the corner function vanishes there.
            const double g = s * a + t * b - 1.0;
            sc.N(i) = fs * ft * g / 4.0;
            sc.dN(1, i) = (a * ft * g + fs * ft * a) / 4.0;
            sc.dN(2, i) = (fs * b * g + fs * ft * b) / 4.0;
        }
    }
    // Side functions (mid-side nodes of the 8-node element, the additional
    // functions of the 4-node element).
    const double s2 = 1.0 - s * s, t2 = 1.0 - t * t;
    // Each side function is 1 at its mid-side point, for example N5 at (0, -1) gives (1)(2)/2 = 1,
    // and 0 at every corner.
    sc.N(5) = s2 * (1.0 - t) / 2.0;
    sc.dN(1, 5) = -s * (1.0 - t);
    sc.dN(2, 5) = -s2 / 2.0;
    sc.N(6) = (1.0 + s) * t2 / 2.0;
    sc.dN(1, 6) = t2 / 2.0;
    sc.dN(2, 6) = -(1.0 + s) * t;
    sc.N(7) = s2 * (1.0 + t) / 2.0;
    sc.dN(1, 7) = -s * (1.0 + t);
    sc.dN(2, 7) = s2 / 2.0;
    sc.N(8) = (1.0 - s) * t2 / 2.0;
    sc.dN(1, 8) = -t2 / 2.0;
    sc.dN(2, 8) = -(1.0 - s) * t;
}

void shape_functions(RunState& st, double s, double t, int n) { shape_functions(st.shape_common, s, t, n); }

void edge_shape_functions(RunState& st, double s, int n) {
    ShapeCommon& sc = st.shape_common;
    sc.shape_values.fill(0.0);
    sc.local_derivatives.fill(0.0);
    if (n == 2) {
        sc.N(1) = (1.0 - s) / 2.0;
        sc.N(2) = (1.0 + s) / 2.0;
        sc.dN(1, 1) = -0.5;
        sc.dN(1, 2) = 0.5;
    } else if (n == 3) {
        // Node 3 is the mid-point s = 0 and nodes 1 and 2 are the ends. For example N1(-1) =
        // -(-1)(2)/2 = 1.
        sc.N(1) = -s * (1.0 - s) / 2.0;
        sc.N(2) = s * (1.0 + s) / 2.0;
        sc.N(3) = (1.0 + s) * (1.0 - s);
        sc.dN(1, 1) = s - 0.5;
        sc.dN(1, 2) = s + 0.5;
        sc.dN(1, 3) = -2.0 * s;
    }
}

void gauss_rule(int n, double* pos, double* w) {
    if (n < 1 || n > 3) return;
    if (n == 1) {
        pos[0] = 0.0;
        w[0] = 2.0;
        return;
    }
    if (n == 2) {
        pos[0] = -0.577350269189626;
        w[0] = 1.0;
    } else {
        pos[0] = -0.774596669241483;
        pos[1] = 0.0;
        w[0] = 0.5555555555555556;
        w[1] = 0.888888888888889;
    }
    // Only the negative half is written directly and mirrored here. For n = 3, node 2 keeps
    // position 0. The weights of each rule sum to 2.
    for (int i = 1; i <= n / 2; ++i) {
        pos[n - i] = -pos[i - 1];
        w[n - i] = w[i - 1];
    }
}

void gauss_points(RunState& st) {
    GaussCommon& g = st.gauss_common;
    gauss_rule(st.ngaus2, g.gauss_positions2.data(), g.gauss_weights2.data());
    gauss_rule(st.ngaus, g.gauss_positions.data(), g.gauss_weights.data());
}

void jacob2(RunState& st, int ielem, double& det, int k, int& status) {
    ShapeCommon& sc = st.shape_common;
    // Clamped so the loops stay inside the 9-node, 3-dimension arrays whatever the run sizes hold.
    const int nnode = st.nnode < 0 ? 0 : (st.nnode > 9 ? 9 : st.nnode);
    const int ndime = st.ndime < 0 ? 0 : (st.ndime > 3 ? 3 : st.ndime);
    // Point coordinates are stored only for k in 1..9, so another k leaves the stored points
    // alone.
    if (k >= 1 && k <= 9) {
        for (int c = 1; c <= ndime; ++c) {
            double x = 0.0;
            for (int i = 1; i <= nnode; ++i) x += sc.ecoord(c, i) * sc.N(i);
            st.gauss_common.point(c, k) = x;
        }
    }
    double j[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    for (int a = 1; a <= 2; ++a)
        for (int b = 1; b <= 2; ++b) {
            double x = 0.0;
            // Built from the plane (element-frame) coordinates, so det is the area measure in the
            // element plane.
            for (int i = 1; i <= nnode; ++i) x += sc.dN(a, i) * sc.pcoord(b, i);
            j[a - 1][b - 1] = x;
        }
    // Stored column by column: J11, J21, J12, J22.
    st.jacobian = {j[0][0], j[1][0], j[0][1], j[1][1]};
    det = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    // Written as not-above-zero so that a NaN determinant also halts.
    if (!(det > 0.0)) {
        for (int unit : {kUnitMessages, kUnitListing})
            fio::Writer(st.units, unit)
                .skip(2)
                .lit(" PROGRAM halted in SUBROUTINE jacob2")
                .end()
                .x(11)
                .lit(" zero or negative area")
                .end()
                .x(10)
                .lit(" element number ")
                .i(ielem, 5);
        status = kStatusJacobian;
        return;
    }
    const double ij[2][2] = {{j[1][1] / det, -j[0][1] / det}, {-j[1][0] / det, j[0][0] / det}};
    st.inverse_jacobian = {ij[0][0], ij[1][0], ij[0][1], ij[1][1]};
    // A 4-node element also needs cartesian derivatives of its side functions N5..N8, although its
    // Jacobian uses only the 4 corners.
    const int m = st.nnode == 4 ? 8 : nnode;
    for (int i = 1; i <= m; ++i)
        for (int a = 1; a <= 2; ++a) sc.cart(a, i) = ij[a - 1][0] * sc.dN(1, i) + ij[a - 1][1] * sc.dN(2, i);
}

bool stress_point_shape(RunState& st, int n, double& s, double& t, double px, double py, double pz,
                        const double* points) {
    const int np = n < 0 ? 0 : (n > 9 ? 9 : n);
    // A dimension below 1 reads the points as three coordinates each.
    const int ndime = st.ndime < 1 ? 3 : (st.ndime > 3 ? 3 : st.ndime);
    double x[3][9] = {};
    for (int i = 1; i <= np; ++i)
        for (int c = 1; c <= ndime; ++c) x[c - 1][i - 1] = points[(i - 1) * ndime + (c - 1)];
    const double target[3] = {px, py, pz};
    s = 0.0;
    t = 0.0;
    // Inversion is tried only for 4, 8 or 9 nodes. The shape values are still evaluated at
    // whatever (s, t) holds, the centre when no inversion is tried.
    const bool settled = (n == 4 || n == 8 || n == 9) && InvertElementMap({n, x[0], x[1], x[2]}, target, s, t);
    shape_functions(st, s, t, n);
    return settled;
}

void matrix_product(double* c, const double* a, const double* b, int n) {
    constexpr int ld = 54;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) c[i + j * ld] = 0.0;
    // C is cleared first, so it must not share storage with A or B. The j-k-i order runs the inner
    // loop down contiguous columns.
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            const double bkj = b[k + j * ld];
            for (int i = 0; i < n; ++i) c[i + j * ld] += a[i + k * ld] * bkj;
        }
}

}  // namespace parvane
