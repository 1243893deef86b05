// Stage "soils" (see soil.h): springs only.
#pragma once

#include "solver/soils/soil.h"

namespace parvane {

// Soil kind 0: the springs of the input and nothing of a soil's own.  The
// nodal stiffness records are read, the element matrices stay from one
// iteration to the next, and distributed springs, which pull as readily as
// they push, are named where a step leaves them in tension.
class WinklerSoil : public Soil {
public:
    NodalStiffnesses nodal_stiffnesses() const override { return NodalStiffnesses::Read; }
    bool matrices_stay() const override { return true; }
    void step_results(RunState& st) const override;
};

// A soil kind number the solver does not know: springs only too, but taken
// as the runs have always taken it: no nodal stiffness records are read, a
// positive number puts the heading "  Soil Stiffness" alone on the listing,
// the frontal solver tells from the matrices whether they stayed, and no
// tension is named.
class UnknownKindSoil : public Soil {
public:
    explicit UnknownKindSoil(bool listed) : listed_(listed) {}
    NodalStiffnesses nodal_stiffnesses() const override { return NodalStiffnesses::None; }
    void echo(RunState& st) const override;

private:
    bool listed_;
};

}  // namespace parvane
