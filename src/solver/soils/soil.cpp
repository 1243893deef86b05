/*
 * Shared helpers of the soil stage: clearing and completing a layer's area terms, the note on soil
 * left in tension after a step, and setting the three nodal soil stiffness arrays from the initial
 * stiffness.
 */
#include "solver/soils/soil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "solver/elements/element_utils.h"
#include "solver/run/run_files.h"
#include "solver/run/state.h"

namespace parvane {

void AreaTerms::clear() {
    std::memset(deflection, 0, sizeof deflection);
    std::memset(slopes, 0, sizeof slopes);
}

void AreaTerms::complete(int columns) {
    // The leading size 27 matches the 27 x 27 arrays of AreaTerms, which hold 9 nodes of 3 soil
    // columns each.
    int lda = 27;
    symmetrize(deflection, lda, columns);
    symmetrize(slopes, lda, columns);
}

void report_soil_tension(RunState& st) {
    int nodes = 0;
    double largest = 0;
    for (int p = 1; p <= st.npoin; ++p) {
        const double q = st.nodal_soil_results(p);
        // The negated test skips zero, compression and a NaN pressure alike.
        if (!(q > 0.0)) continue;
        ++nodes;
        largest = std::max(largest, q);
    }
    if (nodes == 0) return;
    char text[200];
    std::snprintf(text, sizeof text,
                  " *** note: the soil carries tension at %d nodes (largest %.3g): a real soil would let the slab "
                  "lift there",
                  nodes, largest);
    report_run_error(st, text);
}

void start_soil_stiffness(RunState& st) {
    st.soil_stiffness.fill(st.ksoil0);
    st.soil_stiffness_new.fill(st.ksoil0);
    st.soil_stiffness_restart.fill(st.ksoil0);
}

}  // namespace parvane
