/*
 * Builds, resets and tears down the shared state of a run. It allocates the packed element
 * matrices in memory aligned to huge pages and resets a RunState to new. It sets the dimensions
 * the driver fixes after the head is read, and allocates or releases every work array.
 * allocate_work_arrays sizes its arrays from nevab, ntotv and nnsti, so set_fixed_values must run
 * first. A bad_alloc or length_error during allocation goes through allocation_failed, which
 * releases all arrays before reporting and sets kStatusAlloc.
 */
#include "solver/run/state.h"

#include "solver/elements/element_loop.h"
#include "solver/soils/half_space.h"
#include "solver/soils/soil.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace parvane {

void ElementMatrices::allocate(long long nevab, long long nelem) {
    // Drops the old block first, so a failed reservation leaves the matrices empty with n_ and
    // size_ zero rather than holding stale sizes.
    release();
    const int n = nevab > 0 ? static_cast<int>(nevab) : 0;
    // Doubles of all elements: with nnode 9, nevab is 54 and packed_size gives 54 * 55 / 2 = 1485
    // per element, so 1000 elements need 1,485,000.
    const std::size_t count = nelem > 0 ? packed_size(n) * static_cast<std::size_t>(nelem) : 0;
    if (count > 0) {
        constexpr std::size_t kHuge = std::size_t(2) << 20;
        // Keeps count * sizeof(double) + kHuge - 1 within size_t; a request that large is reported
        // as bad_alloc, like a failed reservation.
        if (count > (std::numeric_limits<std::size_t>::max() - kHuge) / sizeof(double)) throw std::bad_alloc();
        // Rounds up to whole 2 MiB pages, as aligned_alloc wants a size that is a multiple of the
        // alignment: 1,485,000 doubles are 11,880,000 bytes, which become 6 pages or 12,582,912
        // bytes.
        const std::size_t bytes = (count * sizeof(double) + kHuge - 1) / kHuge * kHuge;
        void* p = std::aligned_alloc(kHuge, bytes);
        if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
        // The block is handed to v_, whose deleter returns it with std::free, matching
        // aligned_alloc.
        v_.reset(static_cast<double*>(p));
    }
    // With no elements, count is 0 and no block is reserved, but n_ still records nevab.
    n_ = n;
    nelem_ = nelem > 0 ? static_cast<std::size_t>(nelem) : 0;
    size_ = count;
}

// All three owned blocks are created here, so element_loop, soil and half_space are set from
// construction on.
RunState::RunState()
    : element_loop(std::make_unique<ElementLoop>()), soil(springs_only_soil()),
      half_space(std::make_unique<HalfSpaceState>()) {}
RunState::~RunState() = default;

void RunState::reset() {
    // Units are closed and the frontal solver released before the data is overwritten, since both
    // work on state the assignment below would replace.
    units.close_all();
    frontal.release();
    element_loop = std::make_unique<ElementLoop>();
    soil = springs_only_soil();
    // The half-space is reset in place rather than replaced, unlike element_loop and soil above.
    half_space->reset();
    // Assigning through the RunData base sets every count and work array back to its default. The
    // members of RunState itself (units, frontal, the hook and its data) are not touched by it, so
    // the converged-step call stays set.
    static_cast<RunData&>(*this) = RunData{};
    figures = RunFigures{};
}

namespace {

// a * b held in an int; a product beyond its range stays at the bound (such
// counts are refused by the input checks or the allocation).
int product(int a, int b) {
    const long long p = static_cast<long long>(a) * b;
    // Saturates instead of wrapping: 6 * 400,000,000 = 2,400,000,000 exceeds 2,147,483,647, so
    // 2,147,483,647 is returned.
    if (p > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (p < -0x7FFFFFFFLL) return -0x7FFFFFFF;
    return static_cast<int>(p);
}

}  // namespace

// Needs npoin, nnode and ngaus from the head, and the chosen soil. For example, nnode 8, npoin
// 1000 and ngaus 3 give nevab 48, ntotv 6000 and ngsq 9.
void set_fixed_values(RunState& st) {
    st.ndime = 3;
    st.nprop = 3;
    st.ndofn = 6;
    st.nstre = 8;
    st.ntype = 0;
    st.ncase = 1;
    st.nevab = product(6, st.nnode);
    st.ntotv = product(6, st.npoin);
    st.nstrp = 5;
    st.nstrm = 3;
    st.ngsq = product(st.ngaus, st.ngaus);
    // Otherwise nnsti keeps the count read from the input.
    if (st.soil->springs_at_every_node()) st.nnsti = st.npoin;
    st.ngrid = 5;
    st.nlsq1 = 5;
    st.nlsq2 = 120;
}

void release_work_arrays(RunState& st) {
    // Keep the scalar values; drop every array by swapping in empty ones.
    st.coord.release();
    st.node_ids.release();
    st.lnods.release();
    st.element_ids.release();
    st.element_material.release();
    st.props.release();
    st.material_type_names.release();
    st.orthotropic_rigidities.release();
    st.fixnod.release();
    st.fixcod.release();
    st.fixval.release();
    st.nodal_load_nodes.release();
    st.nodal_load_values.release();
    st.nodal_stiffness_nodes.release();
    st.nodal_stiffness_values.release();
    st.distributed_load_elements.release();
    st.distributed_load_values.release();
    st.distributed_stiffness_elements.release();
    st.distributed_stiffness_values.release();
    st.edge_load_edges.release();
    st.edge_load_values.release();
    st.edge_stiffness_edges.release();
    st.edge_stiffness_values.release();
    st.point_load_positions.release();
    st.point_load_values.release();
    st.point_load_elements.release();
    st.point_stiffness_positions.release();
    st.point_stiffness_values.release();
    st.point_stiffness_elements.release();
    st.total_stiffness_positions.release();
    st.total_stiffness_elements.release();
    st.total_stiffness_values.release();
    st.nonlinear_nodes.release();
    st.nonlinear_profile_index.release();
    st.nonlinear_profiles.release();
    st.node_element_count.release();
    st.disp_vectors.release();
    st.disp_iter.release();
    st.disp_step.release();
    st.estiff.release();
    st.plate_diagonal.release();
    st.soil_blocks.release();
    // Cleared with the arrays, so the next element loop forms every element again instead of
    // reading the released estiff.
    st.plate_matrices_kept = false;
    st.element_loads.release();
    st.element_loads_b.release();
    st.element_areas.release();
    st.nodal_n1.release();
    st.nodal_n2.release();
    st.nodal_v.release();
    st.nodal_w.release();
    st.soil_stiffness.release();
    st.soil_stiffness_new.release();
    st.soil_stiffness_restart.release();
    st.settlements.release();
    st.element_soil_loads.release();
    st.soil_reactions.release();
    st.nodal_stresses.release();
    st.gauss_stresses.release();
    st.nodal_reactions.release();
    st.nonlinear_forces.release();
    st.nodal_soil_results.release();
    st.element_soil_pressure.release();
    st.node_weights.release();
    // clear(0) empties both tables to zero rows.
    st.node_element_list.clear(0);
    st.node_element_pairs.clear(0);
    st.gauss_point_positions.release();
    st.first_gauss_point.release();
}

void allocation_failed(RunState& st, int& status) {
    // Releasing first frees memory for the writes of the report that follows.
    release_work_arrays(st);
    std::fputs("error in allocating memory\n", stderr);
    // The message file gets the line only once its unit is open; the standard error always does.
    if (st.units.is_open(kUnitMessages)) fio::Writer(st.units, kUnitMessages).lit("error in allocating memory");
    status = kStatusAlloc;
}

void allocate_work_arrays(RunState& st, int& status) {
    const long long npoin = st.npoin, nelem = st.nelem, nmats = st.nmats;
    const long long ndofn = st.ndofn, ndime = st.ndime, nnode = st.nnode;
    const long long nevab = st.nevab, ntotv = st.ntotv;
    // ngsq is recomputed in long long rather than read from st.ngsq, which product may have
    // clamped.
    const long long ngsq = static_cast<long long>(st.ngaus) * st.ngaus;
    try {
        st.coord.allocate(ndime, npoin);
        st.node_ids.allocate(npoin);
        st.lnods.allocate(nnode, nelem);
        st.element_ids.allocate(nelem);
        st.element_material.allocate(nelem);
        st.props.allocate(st.nprop, nmats);
        st.material_type_names.allocate(5, nmats);
        // Blank names make material_type return five blanks for a material that was never given a
        // type.
        st.material_type_names.fill(' ');
        st.orthotropic_rigidities.allocate(6, nmats);
        st.fixnod.allocate(st.nvfix);
        st.fixcod.allocate(ndofn, st.nvfix);
        st.fixval.allocate(ndofn, st.nvfix);
        st.nodal_load_nodes.allocate(st.nnlod);
        st.nodal_load_values.allocate(ndofn, st.nnlod);
        st.nodal_stiffness_nodes.allocate(st.nnsti);
        st.nodal_stiffness_values.allocate(ndofn, st.nnsti);
        st.distributed_load_elements.allocate(st.ndlod);
        st.distributed_load_values.allocate(ndofn, st.ndlod);
        st.distributed_stiffness_elements.allocate(st.ndsti);
        st.distributed_stiffness_values.allocate(ndofn, st.ndsti);
        st.edge_load_edges.allocate(3, st.nedlod);
        st.edge_load_values.allocate(3, st.nedlod);
        st.edge_stiffness_edges.allocate(3, st.nedsti);
        st.edge_stiffness_values.allocate(3, st.nedsti);
        st.point_load_positions.allocate(ndime, st.nclod);
        st.point_load_values.allocate(ndofn, st.nclod);
        st.point_load_elements.allocate(st.nclod);
        st.point_stiffness_positions.allocate(ndime, st.ncsti);
        st.point_stiffness_values.allocate(ndofn, st.ncsti);
        st.point_stiffness_elements.allocate(st.ncsti);
        st.total_stiffness_positions.allocate(ndime, st.nctsti);
        st.total_stiffness_elements.allocate(st.nctsti);
        st.total_stiffness_values.allocate(ndofn, st.nctsti);
        st.nonlinear_nodes.allocate(st.nnlin);
        st.nonlinear_profile_index.allocate(st.nnlin, ndofn);
        // One pair more than mxpts per profile, for the count kept in the last pair; a negative
        // mxpts still gives that one pair.
        st.nonlinear_profiles.allocate(2, (st.mxpts > 0 ? static_cast<long long>(st.mxpts) : 0LL) + 1, st.nprof);
        st.node_element_count.allocate(npoin);
        st.disp_vectors.allocate(ntotv, 2);
        st.disp_iter.allocate(ntotv);
        st.disp_step.allocate(ntotv);
        // Packed upper triangle of nevab x nevab per element; unlike the FArrays it is not zeroed.
        st.estiff.allocate(nevab, nelem);
        st.plate_diagonal.allocate(nevab, nelem);
        st.plate_matrices_kept = false;
        st.element_loads.allocate(nevab, nelem);
        st.element_loads_b.allocate(nevab, nelem);
        st.element_areas.allocate(nelem);
        st.nodal_n1.allocate(ntotv);
        st.nodal_n2.allocate(ntotv);
        st.nodal_v.allocate(ntotv);
        st.nodal_w.allocate(ntotv);
        st.soil_stiffness.allocate(npoin);
        st.soil_stiffness_new.allocate(npoin);
        st.soil_stiffness_restart.allocate(npoin);
        st.settlements.allocate(npoin);
        st.element_soil_loads.allocate(nelem);
        st.soil_reactions.allocate(6, npoin);
        st.nodal_stresses.allocate(st.nstre + 6, npoin);
        st.gauss_stresses.allocate(st.nstre, ngsq, nelem);
        st.nodal_reactions.allocate(6, npoin);
        st.nonlinear_forces.allocate(npoin);
        st.nodal_soil_results.allocate(npoin);
        st.element_soil_pressure.allocate(nelem);
        st.node_weights.allocate(npoin);
        // A negative npoin gives empty tables rather than a negative size.
        st.node_element_list.clear(static_cast<int>(npoin > 0 ? npoin : 0));
        st.node_element_pairs.clear(static_cast<int>(npoin > 0 ? npoin : 0));
        st.gauss_point_positions.allocate(2, ngsq, nelem);
        st.first_gauss_point.allocate(nelem);
    } catch (const std::bad_alloc&) {
        // Arrays allocated before the failure are released too. On success status is left as the
        // caller passed it.
        allocation_failed(st, status);
    } catch (const std::length_error&) {  // a size beyond what a vector can hold
        allocation_failed(st, status);
    }
}

std::string material_type(const RunState& st, int m) {
    // Out-of-range m or unallocated names give five blanks, the same as an unset type.
    if (m < 1 || m > st.nmats || st.material_type_names.empty()) return "     ";
    // column(m) points at the five characters of material m, which are copied as they stand.
    return std::string(st.material_type_names.column(m), 5);
}

void write_termination_banner(RunState& st) {
    // Written as a one-entry list through the message unit's writer.
    fio::Writer(st.units, kUnitMessages).list({"********* Analysis terminated **********"});
}

}  // namespace parvane
