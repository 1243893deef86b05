// The half-space soil's terms of 8- and 9-node elements: the soil modulus
// of the corner nodes integrated with the products of the shape functions
// over each element, kept per element for the element loop.
#pragma once

#include "solver/elements/interpolation.h"
#include "solver/elements/springs.h"
#include "solver/run/state.h"
#include "solver/soils/half_space.h"

namespace parvane {

// The area that a unit of the parent square maps to in element ielem at the
// point where sc holds the local derivatives of its nnode shape functions:
// |det J| of the map (s, t) -> (y, z).
double area_jacobian(const RunState& st, ShapeCommon& sc, int ielem, int nnode);
// The slab's deflection (the totals and the step's increment) at the point
// of element ielem where sc holds the shape functions.
inline double point_deflection(const RunState& st, ShapeCommon& sc, int ielem) {
    double w = 0;
    for (int a = 1; a <= st.nnode; ++a) {
        const int g = (st.lnods(a, ielem) - 1) * 6 + 1;
        w += sc.N(a) * (st.disp_vectors(g, 1) + st.disp_step(g));
    }
    return w;
}
// Calls f(sc, k, dv, s, t) at the points of element ielem where its half-space
// soil terms are integrated: sc holds the shape functions there, k the soil
// modulus interpolated bilinearly from the corner values
// (st.soil_stiffness), dv the point's share of the area, (s, t) the point
// in the element's own coordinates.  The 3 x 3 Gauss
// points, or, in an element that st.half_space->edge_rule marks, the 3 x 3
// points of Simpson's rule (corners, mid-sides and centre), which reach the
// element's sides: there a contact zone can end at the slab's edge.
template <class F>
void half_space_soil_points(const RunState& st, int ielem, F&& f) {
    const int n = st.nnode;
    const std::vector<char>* edge = st.half_space ? &st.half_space->edge_rule : nullptr;
    const bool simpson = edge != nullptr && static_cast<std::size_t>(ielem) <= edge->size() &&
                         (*edge)[static_cast<std::size_t>(ielem - 1)] != 0;
    double pos[3] = {-1.0, 0.0, 1.0}, wt[3] = {1.0 / 3.0, 4.0 / 3.0, 1.0 / 3.0};
    if (!simpson) gauss_rule(3, pos, wt);
    ShapeCommon sc;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            shape_functions(sc, pos[i], pos[j], n);
            double k = 0;
            for (int c = 1; c <= 4; ++c)
                k += bilinear_corner(c, pos[i], pos[j]) * st.soil_stiffness(st.lnods(c, ielem));
            f(sc, k, wt[i] * wt[j] * area_jacobian(st, sc, ielem, n), pos[i], pos[j]);
        }
}
// The half-space soil of an 8- or 9-node element: the soil modulus
// interpolated bilinearly from its corner values (st.soil_stiffness),
// integrated with the products of the shape functions over the element
// (3 x 3 points) into the deflection terms; kept in st.soil_blocks.  Once
// the soil iteration knows the side the soil bears on, a point where the
// slab stands on the other side carries nothing: the soil cannot pull, and
// the contact zone may end inside the element.
void half_space_element_spring_terms(RunState& st, int ielem, double* ke, double* rhs);
// Its parts: st.soil_blocks sized for the mesh (kept where it is), the soil
// terms of element ielem into `block` (nnode x nnode; reads the run alone,
// so that elements may take them on threads of their own), and the kept
// terms of element ielem entered into ke and rhs.
void allocate_half_space_element_blocks(RunState& st);
void half_space_element_block(const RunState& st, int ielem, double* block);
void enter_half_space_element_block(const RunState& st, int ielem, double* ke, double* rhs);
// Takes the kept soil terms of element ielem off the coupling (off-diagonal)
// deflection terms of ke.
void remove_half_space_element_coupling(const RunState& st, int ielem, double* ke);

}  // namespace parvane
