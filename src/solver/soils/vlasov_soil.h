// Stage "soils" (see soil.h): the Vlasov layer as the run's soil.
#pragma once

#include "solver/soils/soil.h"
#include "solver/soils/vlasov.h"

namespace parvane {

// Soil kind 2 (vlasov.h): the layer's values read from head record 3, its
// area terms in the plate matrices and its edge springs, both from the
// gamma of the iteration, which every solution updates.  It keeps its
// values, gamma, the soil-spring sides and their corners (VlasovLayer),
// derives its own nodal springs (starting at the initial stiffness, 0),
// reads no nodal stiffness records, and is named where a step leaves it in
// tension.
class VlasovSoil : public Soil {
public:
    bool has_values() const override { return true; }
    void read_values(fio::ListReader& r, RunState& st) override;
    bool springs_at_every_node() const override { return true; }
    NodalStiffnesses nodal_stiffnesses() const override { return NodalStiffnesses::None; }
    void echo(RunState& st) const override;
    void keep_edge_sides(FArray<int>&& sides) override;
    int input_errors(RunState& st) const override;

    void start(RunState& st) override;
    void update(RunState& st, bool& settled, int& status) override;
    void step_results(RunState& st) const override;

    ElementPass element_pass(RunState& st) override;
    // k N^T N on the deflection and 2t (Ny^T Ny + Nz^T Nz) on its slopes,
    // from the k and 2t of the layer's gamma.
    void add_area_terms(RunState& st, double dv, int columns, AreaTerms& terms) const override;
    void edge_terms(RunState& st, int e, double c, double* ke, double* rhs) const override;

    VlasovLayer& layer() { return layer_; }
    const VlasovLayer& layer() const { return layer_; }

private:
    VlasovLayer layer_;
};

}  // namespace parvane
