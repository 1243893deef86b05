// Stage "soils" (see soil.h): the half-space as the run's soil.
#pragma once

#include "solver/soils/soil.h"

namespace parvane {

// Soil kind 1 (half_space.h): an elastic half-space whose nodal springs the
// soil iteration takes from Mindlin's solution after every plate solution,
// with its own convergence test.  Its values come from head record 3; every
// node starts at the initial stiffness, which stands in the nodal stiffness
// records.  Between iterations only its springs change, so a solution is
// refined through the stored equations of the last one.  Under 8- and
// 9-node elements its terms couple the deflections of an element's nodes.
// Its values and the state it works on are st.half_space's (HalfSpaceState).
class HalfSpaceSoil : public Soil {
public:
    bool has_values() const override { return true; }
    void read_values(fio::ListReader& r, RunState& st) override;
    bool springs_at_every_node() const override { return true; }
    NodalStiffnesses nodal_stiffnesses() const override { return NodalStiffnesses::Initial; }
    void echo(RunState& st) const override;
    int input_errors(RunState& st) const override;

    void start(RunState& st) override;
    bool refine_solutions() const override { return true; }
    double correction_tolerance(const RunState& st) const override;
    void update(RunState& st, bool& settled, int& status) override;
    void step_results(RunState& st) const override;
    void accept(RunState& st) override;
    void report_unsettled(RunState& st) const override;
    void restore(RunState& st) override;

    void element_terms(RunState& st, int e, double* ke, double* rhs, bool made) const override;
    bool couples_nodes(const RunState& st) const override;
    void take_off_element_terms(const RunState& st, int e, double* ke) const override;
    void prepare_element_terms(RunState& st) const override;
    void make_element_terms(RunState& st, int e) const override;
};

}  // namespace parvane
