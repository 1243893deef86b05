#pragma once
// What a drawing routine needs to know of the picture it draws into, beyond
// the model: the view magnification, by whose inverse the symbols, wall
// segments and contour cells are sized, the kind of items the drawing names
// for OpenGL selection, and the scale of the displacements in the displaced
// picture. View state: the scene routines make it from the
// view's display values for every drawing and pass it to the drawers that
// read it; nothing of it is kept with the model.

#include "model/ModelCodes.h"

namespace viz {

struct DrawContext {
    double symbolScale = 1.0;               // view magnification: user zoom x fit scale
    PickKind pickKind = PickKind::Nothing;  // the items named for picking
    double deformationFactor = 1.0;         // displacements x this in the displaced picture

    // One pixel in model units: the inverse of the symbol scale, 1 for a
    // scale of 0.
    double Unit() const { return symbolScale != 0.0 ? 1.0 / symbolScale : 1.0; }
    // The drawing names items of the kind (nodes by their number, element
    // faces by the element number, element sides by their code).
    bool Names(PickKind kind) const { return pickKind == kind; }
};

}  // namespace viz
