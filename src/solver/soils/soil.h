// The soil of a run: one object, chosen once from the soil kind of the
// numeric input (choose_soil) and held by the RunState, that the stages ask
// what the soil needs of them.  The input reads its
// values and echoes them, the driver starts it, updates it after every
// solution and accepts or restores it with the step, the element loop takes
// its terms and the frontal solver learns whether to refine a solution.
// The kinds, each in a file of its own:
//   WinklerSoil    springs only, and UnknownKindSoil for a kind number the
//                  solver does not know (winkler_soil.h)
//   HalfSpaceSoil  the elastic half-space by Mindlin's solution (half_space_soil.h)
//   VlasovSoil     the Vlasov layer (vlasov_soil.h)
// A soil keeps its own values and state; what it shares with the stages
// (the nodal soil stiffnesses, settlements and reactions) stays the run's.
// A further kind is one more class and one more case in choose_soil
// (soil_kinds.cpp).
#pragma once

#include <memory>

namespace fio {
class ListReader;
}

namespace parvane {

struct RunState;
template <class T>
class FArray;

// Where the nodal stiffness records (head count nnsti) come from.
enum class NodalStiffnesses {
    Read,     // from the numeric input
    Initial,  // every node the initial soil stiffness, nothing read
    None,     // nothing read, nothing set
};

// What an element loop needs of the soil before its elements.
struct ElementPass {
    // The soil adds a layer's area terms to the plate matrices
    // (Soil::add_area_terms): they change from one loop to the next, so the
    // plate matrices are formed anew in every loop.
    bool layer = false;
    double edge_constant = 0.0;  // c of the layer's edge springs
};

// A soil layer's terms over the area of the element being formed, in the
// element's soil columns (the deflection and its two slopes per node, 3
// columns a node, leading size 27): the part on the deflection and the part
// on its slopes, each integrated over the upper triangle and completed
// after the element's last point.  Only the deflections' entries enter the
// plate matrices.
struct AreaTerms {
    double deflection[27 * 27];
    double slopes[27 * 27];

    void clear();
    // The upper triangles copied onto the lower ones over `columns`.
    void complete(int columns);
    // The term of soil columns pr and pc (from 1).
    double at(int pr, int pc) const { return deflection[(pc - 1) * 27 + pr - 1] + slopes[(pc - 1) * 27 + pr - 1]; }
};

class Soil {
public:
    virtual ~Soil() = default;

    // --- input -----------------------------------------------------------
    // Whether head record 3 holds the soil's values, and their reading.
    virtual bool has_values() const { return false; }
    virtual void read_values(fio::ListReader&, RunState&) {}
    // The soil gives every node a spring of its own (nnsti becomes npoin).
    virtual bool springs_at_every_node() const { return false; }
    virtual NodalStiffnesses nodal_stiffnesses() const = 0;
    // The soil's lines on the listing, before the loads.
    virtual void echo(RunState&) const {}
    // The element sides of the input's soil-spring edge records (3 x count:
    // element, side, freedom), read whatever the soil: a soil that gives
    // its boundary springs keeps them, the others let them go.
    virtual void keep_edge_sides(FArray<int>&&) {}
    // Soil values its formulas cannot take: one line each on the message
    // file and the listing; their number.
    virtual int input_errors(RunState&) const { return 0; }

    // --- run -------------------------------------------------------------
    // Before the first step.
    virtual void start(RunState&) {}
    // The element matrices stay from one iteration to the next (but for
    // the tangents of nonlinear springs), so that a factor serves later
    // solutions.
    virtual bool matrices_stay() const { return false; }
    // Between the soil's iterations only its springs change: a solution may
    // be refined through the stored equations of the last one.
    virtual bool refine_solutions() const { return false; }
    // How closely a solution needs to solve for its correction (0: fully).
    virtual double correction_tolerance(const RunState&) const { return 0.0; }
    // After each solution; `settled` (true on entry) is the soil's own
    // convergence test.
    virtual void update(RunState&, bool&, int&) {}
    // After a converged step's results are written: the soil's results and
    // notes.
    virtual void step_results(RunState&) const {}
    // The step accepted: its state is the point to restart from.
    virtual void accept(RunState&) {}
    // A step that did not settle: its report, and, once the increment is
    // halved, the state of the last converged step back.
    virtual void report_unsettled(RunState&) const {}
    virtual void restore(RunState&) {}

    // --- element loop ----------------------------------------------------
    virtual ElementPass element_pass(RunState&) { return {}; }
    // With ElementPass::layer: the layer's area terms at a point of the
    // element's second rule (the run's shape block at the point, weight dv)
    // added into `terms` over the element's `columns` soil columns.
    virtual void add_area_terms(RunState&, double, int, AreaTerms&) const {}
    // The soil's edge springs on element e (among the springs, before the
    // edge springs of the input) into ke (leading size 54) and rhs.
    virtual void edge_terms(RunState&, int, double, double*, double*) const {}
    // The soil's terms of element e (after every spring) into ke and rhs;
    // `made`: those an earlier call to make_element_terms kept.
    virtual void element_terms(RunState&, int, double*, double*, bool) const {}
    // The element terms couple the deflections of an element's nodes: an
    // element loop that takes the plate matrices of an earlier one takes
    // these off them (take_off_element_terms), keeps the couplings without
    // them and makes the new ones (prepare_element_terms once, then
    // make_element_terms per element, on threads of their own: it writes the
    // element's own terms alone).
    virtual bool couples_nodes(const RunState&) const { return false; }
    virtual void take_off_element_terms(const RunState&, int, double*) const {}
    virtual void prepare_element_terms(RunState&) const {}
    virtual void make_element_terms(RunState&, int) const {}
};

// The soil of soil kind `code` (head record 2) into st.soil, the number into
// st.isoil (SoilKind, api/parvane.h); any other number runs on the springs
// of the input alone.
void choose_soil(RunState& st, int code);

// The soil of a run before its soil kind is known: springs only.
std::unique_ptr<Soil> springs_only_soil();

// The note of a linear soil left in tension by the step: the nodes whose
// soil pressure is above zero (compression is negative), their number and
// the largest, on the listing and the message file.
void report_soil_tension(RunState& st);

// The initial soil stiffness st.ksoil0 into the current, new and restart
// nodal soil stiffnesses.
void start_soil_stiffness(RunState& st);

}  // namespace parvane
