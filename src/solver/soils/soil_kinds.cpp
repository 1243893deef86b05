// The soil kinds the solver knows, and the soil each number gives.
#include <memory>

#include "solver/api/parvane.h"
#include "solver/run/state.h"
#include "solver/soils/half_space_soil.h"
#include "solver/soils/soil.h"
#include "solver/soils/vlasov_soil.h"
#include "solver/soils/winkler_soil.h"

namespace parvane {

void choose_soil(RunState& st, int code) {
    // The number is stored before the switch, so st.isoil keeps even a kind the solver does not
    // know.
    st.isoil = code;
    switch (code) {
        case static_cast<int>(SoilKind::Winkler): st.soil = std::make_unique<WinklerSoil>(); break;
        case static_cast<int>(SoilKind::Mindlin): st.soil = std::make_unique<HalfSpaceSoil>(); break;
        case static_cast<int>(SoilKind::Vlasov): st.soil = std::make_unique<VlasovSoil>(); break;
        // code > 0 decides whether UnknownKindSoil's echo writes the soil heading on the listing.
        default: st.soil = std::make_unique<UnknownKindSoil>(code > 0);
    }
}

std::unique_ptr<Soil> springs_only_soil() { return std::make_unique<WinklerSoil>(); }

}  // namespace parvane
