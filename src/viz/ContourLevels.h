#pragma once
// The levels of the contour plot the view draws: the limits in use (typed in
// the contour dialog, or the automatic ones) and the automatic limits of the
// field shown. View state, kept by the view and not with the model; the
// contour drawers and the legend take the limits in use.

#include "model/ModelParameters.h"

class ModelData;

namespace viz {

struct ContourLevels {
    ContourLimits limits;     // in use
    ContourLimits automatic;  // of the field shown

    // No limits typed: those in use are the automatic ones.
    bool IsAutomatic() const { return limits == automatic; }
    // Both become the range of the field: the smallest to the largest value
    // of the 1-based column at the step over the node rows, in 10 levels of
    // a tenth of it each; 0 to 0 when the step is negative and the column is
    // 0 or less (no field).
    void TakeFieldRange(const ModelData& model, int step, int column);
};

}  // namespace viz
