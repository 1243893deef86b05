/*
 * Runs the half-space soil's steps by passing each one to the half_space functions, which work on
 * st.half_space and the RunState. The values are read in the order Young's modulus, Poisson's
 * ratio, initial stiffness. accept keeps the current soil stiffnesses as the restart copy, and
 * restore brings them back and stores the springs again. Element terms are only worked on when
 * elements have more than four nodes.
 */
#include "solver/soils/half_space_soil.h"

#include <algorithm>

#include "solver/elements/springs.h"
#include "solver/run/state.h"
#include "solver/soils/half_space_element_terms.h"
#include "solver/soils/half_space.h"

namespace parvane {

void HalfSpaceSoil::read_values(fio::ListReader& r, RunState& st) {
    // Read in the same order that echo writes them.
    r >> st.half_space->esoil >> st.half_space->psoil >> st.ksoil0;
}

void HalfSpaceSoil::echo(RunState& st) const {
    fio::Writer(st.units, kUnitListing).skip(2).lit("  Soil Stiffness");
    fio::Writer(st.units, kUnitListing).lit("  Using Mindlin Equation");
    fio::Writer(st.units, kUnitListing)
        .lit("  Young Modulus Soil=")
        .e(st.half_space->esoil, 11, 4)
        .lit("  Poisson Ratio=")
        .f(st.half_space->psoil, 8, 4)
        .lit("  Initial Stiffness=")
        .e(st.ksoil0, 11, 4);
}

int HalfSpaceSoil::input_errors(RunState& st) const { return half_space_input_errors(st); }

void HalfSpaceSoil::start(RunState& st) {
    start_soil_stiffness(st);
    half_space_start(st);
}

double HalfSpaceSoil::correction_tolerance(const RunState& st) const {
    return half_space_correction_tolerance(*st.half_space);
}

void HalfSpaceSoil::update(RunState& st, bool& settled, int& status) { half_space_update(st, settled, status); }

void HalfSpaceSoil::step_results(RunState& st) const { half_space_contact_results(st); }

void HalfSpaceSoil::accept(RunState& st) {
    std::copy(st.soil_stiffness.vec().begin(), st.soil_stiffness.vec().end(), st.soil_stiffness_restart.vec().begin());
}

void HalfSpaceSoil::report_unsettled(RunState& st) const { half_space_report_unsettled(st); }

void HalfSpaceSoil::restore(RunState& st) {
    std::copy(st.soil_stiffness_restart.vec().begin(), st.soil_stiffness_restart.vec().end(),
              st.soil_stiffness.vec().begin());
    // The springs are stored again from the stiffnesses just restored.
    half_space_store_springs(st);
}

void HalfSpaceSoil::element_terms(RunState& st, int e, double* ke, double* rhs, bool made) const {
    if (!couples_nodes(st)) return;
    // When made is true, the block that make_element_terms wrote for e is entered; otherwise the
    // spring terms are computed here.
    if (made)
        enter_half_space_element_block(st, e, ke, rhs);
    else
        half_space_element_spring_terms(st, e, ke, rhs);
}

// True only for 8- and 9-node elements; with 4-node elements every element-term method returns
// without doing anything.
bool HalfSpaceSoil::couples_nodes(const RunState& st) const { return st.nnode > 4; }

void HalfSpaceSoil::take_off_element_terms(const RunState& st, int e, double* ke) const {
    if (couples_nodes(st)) remove_half_space_element_coupling(st, e, ke);
}

void HalfSpaceSoil::prepare_element_terms(RunState& st) const {
    if (couples_nodes(st)) allocate_half_space_element_blocks(st);
}

void HalfSpaceSoil::make_element_terms(RunState& st, int e) const {
    // Writes into st.soil_blocks, so prepare_element_terms must have allocated the blocks first.
    if (couples_nodes(st)) half_space_element_block(st, e, &st.soil_blocks(1, e));
}

}  // namespace parvane
