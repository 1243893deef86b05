/*
 * Wraps a VlasovLayer as the run's soil. The input reads and echoes its values and hands over the
 * soil-spring sides. start sets the nodal stiffnesses and finds the boundary corners. Each element
 * loop first turns gamma into k and 2t, and the elements take the layer's area and edge terms from
 * them. Every solution then updates gamma for the next loop.
 */
#include "solver/soils/vlasov_soil.h"

#include <cmath>
#include <utility>

#include "solver/elements/element_loop.h"
#include "solver/elements/element_utils.h"
#include "solver/run/state.h"

namespace parvane {

void VlasovSoil::read_values(fio::ListReader& r, RunState&) {
    // Head record 3 holds, in order, E top, E bottom, Poisson's ratio, depth and the initial
    // gamma.
    r >> layer_.e_top >> layer_.e_bottom >> layer_.nu >> layer_.depth >> layer_.gamma;
}

void VlasovSoil::echo(RunState& st) const {
    fio::Writer(st.units, kUnitListing).skip(2).lit("  Soil Stiffness");
    fio::Writer(st.units, kUnitListing).skip(2).lit("  Using Vlasov Approach ");
    fio::Writer(st.units, kUnitListing)
        .lit("  Young Modulus Top=")
        .e(layer_.e_top, 11, 4)
        .lit("  Young Modulus Bottom=")
        .e(layer_.e_bottom, 11, 4);
    fio::Writer(st.units, kUnitListing)
        .lit("  Poisson Ratio")
        .f(layer_.nu, 8, 4)
        .lit("  Soil Depth=")
        .e(layer_.depth, 11, 4)
        .lit("  Initial Gamma=")
        .f(layer_.gamma, 8, 4);
}

void VlasovSoil::keep_edge_sides(FArray<int>&& sides) { layer_.edges = std::move(sides); }

int VlasovSoil::input_errors(RunState& st) const { return vlasov_input_errors(st, layer_); }

void VlasovSoil::start(RunState& st) {
    start_soil_stiffness(st);
    vlasov_corners(st, layer_);
}

void VlasovSoil::update(RunState& st, bool&, int&) { vlasov_update(st, layer_); }

void VlasovSoil::step_results(RunState& st) const { report_soil_tension(st); }

ElementPass VlasovSoil::element_pass(RunState& st) {
    vlasov_parameters(st, layer_);
    // The edge spring constant is sqrt(|k 2t|); for example, k 4 and 2t 9 give 6.
    return {true, std::sqrt(std::fabs(layer_.k * layer_.t2))};
}

void VlasovSoil::add_area_terms(RunState& st, double dv, int columns, AreaTerms& terms) const {
    // interpolation_matrices is called before the util block's r0, ry and rz rows are read below.
    interpolation_matrices(st);
    const ElementUtilBlock& u = st.element_loop->util;
    add_upper(terms.deflection, 27, u.r0, u.r0, 3, columns, layer_.k * dv);
    add_upper(terms.slopes, 27, u.ry, u.ry, 3, columns, layer_.t2 * dv);
    add_upper(terms.slopes, 27, u.rz, u.rz, 3, columns, layer_.t2 * dv);
}

void VlasovSoil::edge_terms(RunState& st, int e, double c, double* ke, double* rhs) const {
    if (layer_.edge_count() > 0) vlasov_edge_terms(st, layer_, e, c, ke, rhs);
}

}  // namespace parvane
