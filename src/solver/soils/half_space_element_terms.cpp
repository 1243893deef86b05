/*
 * Integrates a half-space soil modulus times the products of the shape functions over each element
 * into an nnode x nnode block, keeps it per element in st.soil_blocks, and adds it to the
 * element's stiffness and residual on the first of each node's six freedoms.
 * half_space_element_spring_terms runs the needed order: size the storage, fill the element's
 * block, enter it. Removing the coupling reads the same kept blocks and does nothing until they
 * match the mesh.
 */
#include "solver/soils/half_space_element_terms.h"

#include <algorithm>
#include <cmath>

#include "solver/elements/element_loop.h"
#include "solver/elements/interpolation.h"
#include "solver/elements/springs.h"
#include "solver/run/state.h"
#include "solver/soils/half_space.h"

namespace parvane {

double area_jacobian(const RunState& st, ShapeCommon& sc, int ielem, int nnode) {
    double ys = 0, yt = 0, zs = 0, zt = 0;
    for (int a = 1; a <= nnode; ++a) {
        const int p = st.lnods(a, ielem);
        ys += sc.dN(1, a) * st.coord(2, p);
        yt += sc.dN(2, a) * st.coord(2, p);
        zs += sc.dN(1, a) * st.coord(3, p);
        zt += sc.dN(2, a) * st.coord(3, p);
    }
    // The absolute value keeps the area positive whichever way the element's nodes run round it.
    return std::fabs(ys * zt - yt * zs);
}

void half_space_element_block(const RunState& st, int ielem, double* block) {
    const int n = st.nnode;
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::fill(block, block + nn, 0.0);
    const double side = st.half_space ? st.half_space->bearing : 0.0;  // the side the soil bears on (0: not yet known)
    half_space_soil_points(st, ielem, [&](ShapeCommon& sc, double k, double da, double, double) {
        // The negated test also skips a NaN modulus, not only zero or negative ones.
        if (!(k > 0.0)) return;
        // Where the slab stands on the lifted side the soil carries
        // nothing: the contact zone ends inside the element.
        if (side != 0.0 && side * point_deflection(st, sc, ielem) < 0.0) return;
        const double dv = da * k;
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b) block[(a - 1) * n + (b - 1)] += sc.N(a) * sc.N(b) * dv;
    });
}

void allocate_half_space_element_blocks(RunState& st) {
    const std::size_t nn = static_cast<std::size_t>(st.nnode) * static_cast<std::size_t>(st.nnode);
    // Reallocates only when the node or element count differs, so otherwise the kept blocks stay
    // where they are.
    if (st.soil_blocks.dim1() != nn || st.soil_blocks.dim2() != static_cast<std::size_t>(st.nelem))
        st.soil_blocks.allocate(nn, st.nelem);
}

void enter_half_space_element_block(const RunState& st, int ielem, double* ke, double* rhs) {
    const int n = st.nnode;
    const double* block = &st.soil_blocks(1, ielem);
    for (int a = 1; a <= n; ++a) {
        const int r = (a - 1) * 6;
        for (int b = 1; b <= n; ++b) {
            const int c = (b - 1) * 6;
            const double v = block[(a - 1) * n + (b - 1)];
            // ke is column-major with leading dimension kElementLd; r and c pick the first of the
            // six freedoms of nodes a and b.
            ke[c * kElementLd + r] += v;
            const int g = (st.lnods(b, ielem) - 1) * 6 + 1;
            // g is node b's first global freedom, e.g. node 3 gives g = 13; the residual loses the
            // block entry times the total deflection there.
            rhs[r] -= v * (st.disp_vectors(g, 1) + st.disp_step(g));
        }
    }
}

void half_space_element_spring_terms(RunState& st, int ielem, double* ke, double* rhs) {
    allocate_half_space_element_blocks(st);
    half_space_element_block(st, ielem, &st.soil_blocks(1, ielem));
    enter_half_space_element_block(st, ielem, ke, rhs);
}

void remove_half_space_element_coupling(const RunState& st, int ielem, double* ke) {
    const int n = st.nnode;
    const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (st.soil_blocks.dim1() != nn || st.soil_blocks.dim2() != static_cast<std::size_t>(st.nelem)) return;
    const double* block = &st.soil_blocks(1, ielem);
    // Only off-diagonal entries are taken off; the diagonal soil terms stay in ke.
    for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b)
            if (a != b) ke[(b - 1) * 6 * kElementLd + (a - 1) * 6] -= block[(a - 1) * n + (b - 1)];
}

}  // namespace parvane
