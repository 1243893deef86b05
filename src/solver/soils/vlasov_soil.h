// Stage "soils" (see soil.h): the Vlasov layer as the run's soil.
#pragma once

#include "solver/soils/soil.h"

namespace parvane {

// Soil kind 2 (vlasov.h): the layer's values read from head record 3, its
// area terms in the plate matrices and its edge springs, both from the
// gamma of the iteration, which every solution updates.  It derives its own
// nodal springs (starting at the initial stiffness, 0), reads no nodal
// stiffness records, and is named where a step leaves it in tension.
class VlasovSoil : public Soil {
public:
    bool has_values() const override { return true; }
    void read_values(fio::ListReader& r, RunState& st) const override;
    bool springs_at_every_node() const override { return true; }
    NodalStiffnesses nodal_stiffnesses() const override { return NodalStiffnesses::None; }
    void echo(RunState& st) const override;
    int input_errors(RunState& st) const override;

    void start(RunState& st) const override;
    void update(RunState& st, bool& settled, int& status) const override;
    void step_results(RunState& st) const override;

    ElementPass element_pass(RunState& st) const override;
    // k N^T N on the deflection and 2t (Ny^T Ny + Nz^T Nz) on its slopes,
    // from the k and 2t of the run's gamma.
    void add_area_terms(RunState& st, double dv, int columns, AreaTerms& terms) const override;
    void edge_terms(RunState& st, int e, double c, double* ke, double* rhs) const override;
};

}  // namespace parvane
