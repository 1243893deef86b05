#pragma once
// The shear force V of a foundation template pushes the slab along its
// plane, where the soil (acting in x alone) does not hold it.

// A shear force that acts (|V| > 1e-4): the template dialog says what it
// adds for it, and the mesh import holds every node in y, z and about x (a
// constraint row on the node set "ALL"), as the soil's friction under the
// base would. V still bends the slab through its moment about the base,
// V (D1 + D2 + D3), which the template's ring loads carry.
inline bool TemplateShearActs(double shear) { return shear > 1e-4 || shear < -1e-4; }
