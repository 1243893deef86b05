#include "solver/soils/vlasov_soil.h"

#include <cmath>

#include "solver/elements/element_loop.h"
#include "solver/elements/element_utils.h"
#include "solver/run/state.h"
#include "solver/soils/vlasov.h"

namespace parvane {

void VlasovSoil::read_values(fio::ListReader& r, RunState& st) const {
    r >> st.esoil >> st.ebot >> st.psoil >> st.hsoil >> st.gamma0;
}

void VlasovSoil::echo(RunState& st) const {
    fio::Writer(st.units, kUnitListing).skip(2).lit("  Soil Stiffness");
    fio::Writer(st.units, kUnitListing).skip(2).lit("  Using Vlasov Approach ");
    fio::Writer(st.units, kUnitListing)
        .lit("  Young Modulus Top=")
        .e(st.esoil, 11, 4)
        .lit("  Young Modulus Bottom=")
        .e(st.ebot, 11, 4);
    fio::Writer(st.units, kUnitListing)
        .lit("  Poisson Ratio")
        .f(st.psoil, 8, 4)
        .lit("  Soil Depth=")
        .e(st.hsoil, 11, 4)
        .lit("  Initial Gamma=")
        .f(st.gamma0, 8, 4);
}

int VlasovSoil::input_errors(RunState& st) const { return vlasov_input_errors(st); }

void VlasovSoil::start(RunState& st) const {
    start_soil_stiffness(st);
    vlasov_corners(st);
}

void VlasovSoil::update(RunState& st, bool&, int&) const { vlasov_update(st); }

void VlasovSoil::step_results(RunState& st) const { report_soil_tension(st); }

ElementPass VlasovSoil::element_pass(RunState& st) const {
    vlasov_parameters(st);
    return {true, std::sqrt(std::fabs(st.vlasov_k * st.vlasov_2t))};
}

void VlasovSoil::add_area_terms(RunState& st, double dv, int columns, AreaTerms& terms) const {
    interpolation_matrices(st);
    const ElementUtilBlock& u = st.element_loop->util;
    add_upper(terms.deflection, 27, u.r0, u.r0, 3, columns, st.vlasov_k * dv);
    add_upper(terms.slopes, 27, u.ry, u.ry, 3, columns, st.vlasov_2t * dv);
    add_upper(terms.slopes, 27, u.rz, u.rz, 3, columns, st.vlasov_2t * dv);
}

void VlasovSoil::edge_terms(RunState& st, int e, double c, double* ke, double* rhs) const {
    if (st.nvedge > 0) vlasov_edge_terms(st, e, c, ke, rhs);
}

}  // namespace parvane
