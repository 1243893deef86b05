/*
 * Finds the extremes of one result column over all node rows at a step, then sets both limit
 * records to that range in ten equal levels.
 */
#include "viz/ContourLevels.h"

#include "model/ModelData.h"

namespace viz {

void ContourLevels::TakeFieldRange(const ModelData& model, int step, int column) {
    double hi = 0.0, lo = 0.0, increment = 0.0;
    if (!(step < 0 && column <= 0)) {
        const int rows = model.GetNodeCount();
        for (int r = 0; r < rows; ++r) {
            const double v = model.GetResultValue(column - 1, r, step);
            // Row 0 seeds both extremes, so negative-only or positive-only fields still get their
            // true range.
            if (r == 0 || v > hi) hi = v;
            if (r == 0 || v < lo) lo = v;
        }
        // Values 2, 8 and 5 give lo 2, hi 8 and an increment of 0.6.
        increment = (hi - lo) / 10.0;
    }
    limits = automatic = {lo, hi, 10, increment};
}

}  // namespace viz
