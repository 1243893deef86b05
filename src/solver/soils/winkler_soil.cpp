/*
 * WinklerSoil notes tension only when st.ndsti is above 0, and UnknownKindSoil lists its heading
 * only when chosen with a positive number.
 */
#include "solver/soils/winkler_soil.h"

#include "solver/run/state.h"

namespace parvane {

void WinklerSoil::step_results(RunState& st) const {
    if (st.ndsti > 0) report_soil_tension(st);
}

void UnknownKindSoil::echo(RunState& st) const {
    if (listed_) fio::Writer(st.units, kUnitListing).skip(2).lit("  Soil Stiffness");
}

}  // namespace parvane
