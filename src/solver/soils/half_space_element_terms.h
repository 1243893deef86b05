// The half-space soil's terms of 8- and 9-node elements: the soil modulus
// of the corner nodes integrated with the products of the shape functions
// over each element, kept per element for the element loop.
#pragma once

#include "solver/run/state.h"

namespace parvane {

// The area that a unit of the parent square maps to in element ielem at the
// point where sc holds the local derivatives of its nnode shape functions:
// |det J| of the map (s, t) -> (y, z).
double area_jacobian(const RunState& st, ShapeCommon& sc, int ielem, int nnode);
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
