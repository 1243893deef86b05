// The equivalent concentrated load setter lives apart from the rest of the
// model record: it needs the load pattern computation.

#include "model/ModelData.h"

void ModelData::SetEquivLoadParameters(const EquivalentLoadInput& load) {
    if (load != GetEquivalentLoadParameters()) NoteChange();
    TakeEquivLoadParameters(load);
}

void ModelData::TakeEquivLoadParameters(const EquivalentLoadInput& load) {
    patternLoads = {load.fx, load.fy, load.fz, load.mx, load.my, load.mz};
    patternCentre = {load.x, load.y, load.z};
    twoRings = load.twoRings;
    ring1Radius = load.radius1;
    ring1Points = load.points1;
    ring1Angle = load.angle1;
    ring2Radius = load.radius2;
    ring2Points = load.points2;
    ring2Angle = load.angle2;
    FreePatternArrays();
    ComputeEquivalentLoadPattern();
}
