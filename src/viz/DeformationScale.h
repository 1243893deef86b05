#pragma once
// The "Deformed Shape Factor" the view keeps: the displaced picture moves
// each point by the displacements times it. The factor belongs to the model
// it was set for: a model made afresh (a new one, an opened file, a meshed
// template) is drawn at the factor 1 until the user sets another.

#include "model/PerModel.h"

namespace viz {

class DeformationScale : public PerModel<double> {
public:
    DeformationScale() : PerModel<double>(1.0) {}
};

}  // namespace viz
