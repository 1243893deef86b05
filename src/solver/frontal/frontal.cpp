// Frontal solution of the assembled plate system (see frontal.h).
#include "solver/frontal/frontal.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cblas.h>
#include <immintrin.h>

#include "platform/fio/fio.h"
#include "solver/frontal/equation_store.h"
#include "solver/frontal/front.h"
#include "solver/input/restraint_codes.h"
#include "solver/run/address_room.h"
#include "solver/run/state.h"
#include "solver/run/stop.h"

namespace parvane {
namespace {

using namespace frontal_detail;

// Coefficients below this magnitude do not reduce the front matrix (the
// single-precision 1e-30 widened to double).
constexpr double kSkip = 1.0000000031710769e-30;

// A pivot whose magnitude has fallen below this fraction of the largest
// diagonal term assembled into its equation counts as zero.  Elimination in
// double precision (unit round-off 1.1e-16) leaves noise of a few hundred
// round-offs times that diagonal in a pivot of a singular system; a pivot
// twelve decades below its diagonal keeps less than four significant digits
// of its equation, so the system is singular to working precision (a
// mechanism) and a solution would be noise.  Sound models, even stiff
// springs beside thin plates, stay decades above the bound.
constexpr double kPivotRatio = 1e-12;

// Smallest pivot magnitude that counts as nonzero for variable v (0-based).
// The bending freedoms (deflection and the two plate rotations) carry the
// plate's loads: there the relative bound holds.  The membrane freedoms (the
// in-plane displacements and the drilling rotation) are decoupled from them
// in a flat plate, and a slab on soil usually leaves its in-plane rigid
// motion free and unloaded: their round-off pivots stay accepted, as long as
// they are not exactly zero.
double pivot_floor(int v, double diagonal) {
    const int component = v % 6;
    const bool bending = component == 0 || component == 4 || component == 5;
    return bending ? kPivotRatio * diagonal : 0.0;
}
// A pivot of a freedom without a floor that stands this close to zero
// against its diagonal term is round-off of a freedom nothing holds (the
// in-plane movement of a slab without in-plane restraint): a preconditioner
// made of it still serves the other freedoms.
constexpr double kRoundOffPivot = 1e-9;
// Working arrays of the refinement (class Refinement), kept from one call to
// the next: a soil iteration calls it with the same sizes again and again,
// and fresh memory is slow to touch.  `entering` follows the stored
// equations and is rebuilt after every new elimination.
struct RefinementWork {
    std::vector<double> f, x, r, z, p, q, held, bvals;
    std::vector<double> start_product;  // K x of the start, where the steps stay among the bending freedoms
    // The solution of the last call, and the space W of a refinement's
    // first step (see Refinement::space_fits) with K W.
    std::vector<double> previous;
    std::vector<double> space[2], space_product[2];
    std::size_t space_size = 0;
    std::vector<std::pair<int, std::size_t>> entering;  // (slot, variable), variables by first place
    std::vector<std::size_t> entering_start;            // per place in the order; empty: to be built
    // The stored rows in elimination order, all of them and those of the
    // bending freedoms, each list with the start of every element's block:
    // the back-substitution walks them backwards without reading ahead
    // through the rows for their lengths.
    std::vector<const char*> rows, bending_rows;
    std::vector<std::size_t> rows_start, bending_rows_start;
    std::size_t all_bytes = 0, bending_bytes = 0;  // bytes of the stored rows, all and of bending freedoms
    // The bending parts of the element matrices of a refinement (upper
    // triangles by columns) and their variables, element by element.
    std::vector<double> bending_matrices;
    std::vector<std::uint32_t> bending_var;
    void release() { *this = RefinementWork{}; }
};

// One slot group of a block of waiting rows (Factorization): the rows that
// share no column with those of another group.
struct SlotGroup {
    int lo = 0, n = 0;                      // front columns lo .. lo + n - 1
    std::size_t at = 0;                     // its rows in the panel, n apart
    std::vector<std::pair<int, int>> rows;  // (slot, pending index), by slot
    std::vector<int> order;                 // pending indices in elimination order
    std::vector<double> B;                  // the rows at the waiting columns, k x k, by order
    std::vector<double> L;                  // their multipliers, k x k by columns, unit diagonal
    int updating = 0;                       // rows that update the front
    int live = 0;                           // occupied columns besides the waiting ones

    // Empty, its arrays keeping their memory.
    void reset(int first, int width, int occupied) {
        lo = first;
        n = width;
        at = 0;
        rows.clear();
        order.clear();
        updating = 0;
        live = occupied;
    }
};

// Working arrays of the elimination, kept from one call to the next with the
// front (Front) and the restraint codes: each call of a run mostly has the
// sizes of the last, and memory written once is not given back to be
// touched fresh again (see class Factorization).
struct FactorizationWork {
    Front front;
    std::vector<int> codes;       // restraint code of every variable
    std::vector<double> bvals;    // right-hand side of every eliminated equation
    std::vector<int> last_place;  // last appearance of every node, in element order then slot order
    std::vector<char> in_block;
    std::vector<double> panel;  // the waiting rows, each over its group's columns
    std::vector<SlotGroup> groups;
    std::vector<int> group_of;        // group of each waiting row
    std::vector<int> place;           // its place in the group's elimination order
    std::vector<std::size_t> row_at;  // its place in the panel
    std::vector<double> pivot;        // its pivot, 0 where it updates nothing
    std::vector<double> W;
    void release() { *this = FactorizationWork{}; }
};

// 1 GiB of eliminated equations in memory: with the element matrices and the
// front beside it a 100,000-node mat stays under 2 GB resident; the rest is
// read back from unit 2 once, in the back-substitution.
constexpr std::size_t kMemoryBudget = std::size_t(1) << 30;

// A factor that serves substitutions alone keeps this much of its equations
// in memory and writes the rest to unit 2 as it goes: a direct write of a
// block from a reused buffer costs the processor a tenth of the first touch
// of the fresh memory it would take, and reading it back little more.
constexpr std::size_t kScratchFactorBudget = std::size_t(16) << 20;

// Under an address-space limit the eliminated equations stay in memory only
// while the limit leaves this much room beside them, for what the run maps
// after the elimination (the solution's vectors, a soil's arrays, the
// buffer and the writer of unit 2): the BLAS's work buffer, taken where
// there was room for it, would otherwise leave the equations too little.
constexpr std::size_t kAddressRoomToSpare = std::size_t(128) << 20;

// The steps of a refinement may cost at most this share of the elimination
// that made the stored equations (see class Refinement).
constexpr double kRefinementShare = 0.8;

// Bytes free on the file system that holds `path` (its folder where the
// file is not there yet); negative where statvfs cannot tell.
double free_room_of(const std::string& path) {
    struct statvfs disk {};
    if (::statvfs(path.c_str(), &disk) != 0) {
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        if (::statvfs(folder.c_str(), &disk) != 0) return -1.0;
    }
    return static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
}

}  // namespace

// What a FrontalSolver keeps from one call to the next.
struct FrontalState {
    frontal_detail::EquationStore store;  // the eliminated equations of the last factorization
    RefinementWork work;
    FactorizationWork elimination;
    FrontalStats stats;         // of the last call
    FrontalStats factor_stats;  // of the last call that eliminated
    std::size_t budget = kMemoryBudget;
    // The factors of the run serve substitutions alone: their equations go
    // to unit 2 beyond kScratchFactorBudget (set_factor_on_scratch_unit).
    bool factor_on_scratch = false;
    std::size_t scratch_factor_budget = kScratchFactorBudget;
    // Unit 2 could not take a factor: the run's later factors keep their
    // equations within `budget` as the others do.
    bool scratch_failed = false;
    // Bytes free on the file system of unit 2's file (set_free_room_reading).
    std::function<double(const std::string&)> free_room = free_room_of;
    double refinement_share = kRefinementShare;
    int narrow_width = 0;  // doubles side by side in the products of narrow rows at most (0: any)
    // The last factorization coupled no bending freedom with a membrane or
    // drilling freedom: the rows of each kind reference slots of their own kind only.
    bool bending_apart = false;
};

namespace {

bool unit_open(fio::Units* u, int unit) { return u != nullptr && u->is_open(unit); }

// The factor being made goes to unit 2 beyond its small budget.  Not under
// an address-space limit: the writer's thread and buffers and the read
// window would take room there that a store of a few chunks in memory does
// not (the limit's own rule sends the equations to unit 2 where it must).
bool scratch_route(const FrontalState& s) {
    return s.factor_on_scratch && !s.scratch_failed && address_space_limit() == 0;
}

// Bytes of eliminated equations a factorization keeps in memory at most.
std::size_t equation_budget(const FrontalState& s) {
    return scratch_route(s) ? std::min(s.budget, s.scratch_factor_budget) : s.budget;
}

// Two independent 64-bit hashes of n doubles: a multiply-rotate mix and
// FNV-1a over the 64-bit words, each in four lanes (word i in lane i mod 4,
// so that the lanes' chains of multiplications overlap) folded at the end.
void fingerprint(const double* v, std::size_t n, std::uint64_t out[2]) {
    constexpr int kLanes = 4;
    std::uint64_t a[kLanes], b[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        a[k] = (0x9E3779B97F4A7C15ULL ^ n) + k;
        b[k] = 0xCBF29CE484222325ULL + k;
    }
    auto mix = [&](int k, const double* at) {
        std::uint64_t w;
        std::memcpy(&w, at, sizeof w);
        a[k] = (a[k] ^ w) * 0xFF51AFD7ED558CCDULL;
        a[k] = (a[k] << 31) | (a[k] >> 33);
        b[k] = (b[k] ^ w) * 0x100000001B3ULL;
    };
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int k = 0; k < kLanes; ++k) mix(k, v + i + k);
    for (int k = 0; i < n; ++i, ++k) mix(k, v + i);
    std::uint64_t fa = 0x9E3779B97F4A7C15ULL, fb = 0xCBF29CE484222325ULL;
    for (int k = 0; k < kLanes; ++k) {
        fa = (fa ^ a[k]) * 0xFF51AFD7ED558CCDULL;
        fa = (fa << 31) | (fa >> 33);
        fb = (fb ^ b[k]) * 0x100000001B3ULL;
    }
    out[0] = fa;
    out[1] = fb;
}

void write_memory_failure(fio::Units* units) {
    std::fputs(" ********* Error in allocating memory **********\n", stderr);
    if (unit_open(units, kUnitMessages)) {
        fio::Writer(*units, kUnitMessages).list({"********* Error in allocating memory **********"});
        fio::Writer(*units, kUnitMessages).list({"********* Analysis terminated **********"});
    }
}

void write_both(fio::Units* units, const std::string& text) {
    if (unit_open(units, kUnitListing)) fio::Writer(*units, kUnitListing).a(text);
    if (unit_open(units, kUnitMessages)) fio::Writer(*units, kUnitMessages).a(text);
}


struct Failure {
    int status;
};

// The rows of a stored block: in memory, or read back from unit 2.
const char* block_rows(EquationStore& store, const EquationStore::Block& blk) {
    if (blk.data != nullptr) return blk.data;
    const char* p = store.spill.read(blk.offset, blk.stored);
    if (p == nullptr) throw Failure{kStatusPivot};
    return p;
}

// A block that could not go to unit 2: the file and the cause.
struct SpillFailure {
    std::string path;
    int error;
    std::string text() const { return "error writing file " + path + ": " + std::strerror(error); }
};

[[noreturn]] void spill_failed(const std::string& path, int error) { throw SpillFailure{path, error}; }

// ye = K xe for a symmetric n x n matrix K given by its upper triangle,
// column by column.
inline void packed_product(const double* kc, int n, const double* xe, double* ye) {
    std::fill(ye, ye + n, 0.0);
    for (int j = 0; j < n; kc += ++j) {
        const double xj = xe[j];
        double across = 0.0;
        for (int l = 0; l < j; ++l) {
            ye[l] += kc[l] * xj;
            across += kc[l] * xe[l];
        }
        ye[j] += across + kc[j] * xj;
    }
}

// Whether variable v (0-based) is a bending freedom.
bool bending(int v) { return kRegionOf[v % 6] == 0; }

// The products of a narrow row (single-precision coefficients v) with the
// front's double vectors, each term widened to double: y -= c v, and v . x.
// Vector versions for AVX-512 and AVX2, chosen once by the processor.
void narrow_axpy_plain(int n, double c, const float* v, double* y) {
    for (int j = 0; j < n; ++j) y[j] -= c * static_cast<double>(v[j]);
}

double narrow_dot_plain(int n, const float* v, const double* x) {
    double sum[4] = {0, 0, 0, 0};
    int j = 0;
    for (; j + 4 <= n; j += 4)
        for (int l = 0; l < 4; ++l) sum[l] += static_cast<double>(v[j + l]) * x[j + l];
    for (; j < n; ++j) sum[0] += static_cast<double>(v[j]) * x[j];
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

// Eight floats widened to doubles (the masked form: the plain one leaves
// the compiler warning of an undefined source).
__attribute__((target("avx512f"))) inline __m512d widen(const float* v) {
    return _mm512_maskz_cvtps_pd(static_cast<__mmask8>(0xFF), _mm256_loadu_ps(v));
}

__attribute__((target("avx512f"))) void narrow_axpy_avx512(int n, double c, const float* v, double* y) {
    const __m512d cc = _mm512_set1_pd(c);
    int j = 0;
    for (; j + 8 <= n; j += 8) _mm512_storeu_pd(y + j, _mm512_fnmadd_pd(cc, widen(v + j), _mm512_loadu_pd(y + j)));
    for (; j < n; ++j) y[j] -= c * static_cast<double>(v[j]);
}

__attribute__((target("avx512f"))) double narrow_dot_avx512(int n, const float* v, const double* x) {
    __m512d s0 = _mm512_setzero_pd(), s1 = _mm512_setzero_pd();
    int j = 0;
    for (; j + 16 <= n; j += 16) {
        s0 = _mm512_fmadd_pd(widen(v + j), _mm512_loadu_pd(x + j), s0);
        s1 = _mm512_fmadd_pd(widen(v + j + 8), _mm512_loadu_pd(x + j + 8), s1);
    }
    if (j + 8 <= n) {
        s0 = _mm512_fmadd_pd(widen(v + j), _mm512_loadu_pd(x + j), s0);
        j += 8;
    }
    double lanes[8];
    _mm512_storeu_pd(lanes, _mm512_add_pd(s0, s1));
    double sum = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    for (; j < n; ++j) sum += static_cast<double>(v[j]) * x[j];
    return sum;
}

__attribute__((target("avx2,fma"))) void narrow_axpy_avx2(int n, double c, const float* v, double* y) {
    const __m256d cc = _mm256_set1_pd(c);
    int j = 0;
    for (; j + 4 <= n; j += 4)
        _mm256_storeu_pd(y + j, _mm256_fnmadd_pd(cc, _mm256_cvtps_pd(_mm_loadu_ps(v + j)), _mm256_loadu_pd(y + j)));
    for (; j < n; ++j) y[j] -= c * static_cast<double>(v[j]);
}

__attribute__((target("avx2,fma"))) double narrow_dot_avx2(int n, const float* v, const double* x) {
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        s0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(v + j)), _mm256_loadu_pd(x + j), s0);
        s1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(v + j + 4)), _mm256_loadu_pd(x + j + 4), s1);
    }
    if (j + 4 <= n) {
        s0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(v + j)), _mm256_loadu_pd(x + j), s0);
        j += 4;
    }
    const __m256d s = _mm256_add_pd(s0, s1);
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(s), _mm256_extractf128_pd(s, 1));
    double sum = _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
    for (; j < n; ++j) sum += static_cast<double>(v[j]) * x[j];
    return sum;
}

struct NarrowKernels {
    void (*axpy)(int, double, const float*, double*);
    double (*dot)(int, const float*, const double*);
};

// The kernels with at most `width` doubles side by side (0: any), as fast
// as this processor makes them.
const NarrowKernels& narrow_kernels(int width) {
    static const NarrowKernels wide{narrow_axpy_avx512, narrow_dot_avx512}, four{narrow_axpy_avx2, narrow_dot_avx2},
        plain{narrow_axpy_plain, narrow_dot_plain};
    __builtin_cpu_init();
    const bool any = width <= 0;
    if ((any || width >= 8) && __builtin_cpu_supports("avx512f")) return wide;
    if ((any || width >= 4) && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return four;
    return plain;
}

const float* narrow_values(const RowView& row) { return reinterpret_cast<const float*>(row.val); }

// Reduces the front loads by one stored row (forward pass of a reuse or a
// refinement's preconditioner).
inline void reduce_row(const char* p, Front& fr, const double* support_forces, std::vector<double>& bvals,
                       long long& eq, const NarrowKernels* narrow = nullptr) {
    const RowView row = row_at(p);
    const int s = row.h->slot;
    const double b = fr.loads[s];
    fr.loads[s] = 0;
    bvals[eq++] = b;
    const double c = holds(row.h->code) ? support_forces[row.h->var] : b / row.h->pivot;
    if (c == 0.0) return;
    if (row.h->narrow != 0)
        narrow->axpy(row.h->count, c, narrow_values(row), fr.loads.data() + row.h->first);
    else
        cblas_daxpy(row.h->count, -c, row.val, 1, fr.loads.data() + row.h->first, 1);
}

// Back-substitutes one stored row.
inline void substitute_row(const char* p, Front& fr, double* disp, double* support_forces,
                           const std::vector<double>& bvals, long long& eq, const NarrowKernels* narrow = nullptr) {
    const RowView row = row_at(p);
    const double b = bvals[--eq];
    const double* sol = fr.sol.data() + row.h->first;
    const double sum = row.h->narrow != 0 ? narrow->dot(row.h->count, narrow_values(row), sol)
                                          : cblas_ddot(row.h->count, row.val, 1, sol, 1);
    const int s = row.h->slot, v = row.h->var;
    if (holds(row.h->code)) {
        const double g = support_forces[v];
        fr.sol[s] = g;
        const double res = b - (sum + row.h->pivot * g);
        support_forces[v] = -res;
        disp[v] = g;
    } else {
        const double x = (b - sum) / row.h->pivot;
        fr.sol[s] = x;
        disp[v] = x;
        if (reports(row.h->code)) support_forces[v] = support_forces[v] * x;
    }
}

// Reduces the front loads by the rows of one block (forward pass of a reuse).
void reduce_loads(const char* data, int rows, Front& fr, const double* support_forces, std::vector<double>& bvals,
                  long long& eq) {
    const char* p = data;
    for (int r = 0; r < rows; ++r) {
        reduce_row(p, fr, support_forces, bvals, eq);
        p += stored_row_bytes(*row_at(p).h);
    }
}

// Back-substitutes the rows of one block, last to first.
void back_substitute(const char* data, int rows, Front& fr, double* disp, double* support_forces,
                     const std::vector<double>& bvals, long long& eq, std::vector<const char*>& offsets) {
    offsets.clear();
    const char* p = data;
    for (int r = 0; r < rows; ++r) {
        offsets.push_back(p);
        p += stored_row_bytes(*row_at(p).h);
    }
    for (int r = rows - 1; r >= 0; --r) substitute_row(offsets[r], fr, disp, support_forces, bvals, eq);
}

// Fully summed variables wait in the front until this many have gathered;
// then they are eliminated together, so that the rest of the front receives
// one product of many rows (a delayed rank-k update) instead of a thin one
// per element.  The pivots and their order are those of one-by-one
// elimination; only the order of the additions into the front changes.
constexpr int kDelayedPivots = 48;

// One bit for each pair of slot regions that an element couples.
constexpr int pair_bit(int a, int b) { return 1 << (a + b - 1); }  // (0,1) 1, (0,2) 2, (1,2) 4
constexpr int kEveryPair = 7;

// One factorization: the elements are placed and assembled one after the
// other; the variables they leave fully summed wait in the front and are
// eliminated in blocks, each kept in the equation store with the element
// after which it was eliminated.  Its working arrays (FactorizationWork)
// and the spill buffers are the run's: a block is reduced in memory the
// elimination wrote before, and only the equations kept in memory go to
// memory not touched before.
class Factorization {
public:
    Factorization(FrontalState& s, const FrontalProblem& pb, fio::Units* units, Front& fr,
                  const std::vector<int>& codes, std::vector<double>& bvals, int live_capacity)
        : s_(s), pb_(pb), units_(units), fr_(fr), codes_(codes), bvals_(bvals), live_capacity_(live_capacity),
          nnode_(std::max(pb.nnode, 0)), nevab_(6 * nnode_), can_spill_(unit_open(units, kUnitFort2)),
          last_place_(s.elimination.last_place), in_block_(s.elimination.in_block), panel_(s.elimination.panel),
          groups_(s.elimination.groups), group_of_(s.elimination.group_of), place_(s.elimination.place),
          row_at_(s.elimination.row_at), pivot_(s.elimination.pivot), W_(s.elimination.W), order_(s_.store.order) {
        const std::size_t rows = static_cast<std::size_t>(kDelayedPivots + nevab_);
        // The last place of every node: element place in the order, then slot.
        last_place_.assign(static_cast<std::size_t>(std::max(pb.npoin, 0)) + 1, -1);
        for (int i = 0; i < std::max(pb.nelem, 0); ++i) {
            const int* conn = connectivity(i);
            for (int a = 0; a < nnode_; ++a) last_place_[std::abs(conn[a])] = i * nnode_ + a;
        }
        in_block_.assign(fr.C, 0);
        panel_.assign(rows * fr.C, 0.0);
        group_of_.assign(rows, 0);
        place_.assign(rows, 0);
        row_at_.assign(rows, 0);
        pivot_.assign(rows, 0.0);
        take_slot_.resize(rows);
        take_row_.resize(rows);
    }

    // Eliminates every variable; returns the floating-point operations.
    // Everything below counts the elements by their place i in the order.
    double run() {
        for (int i = 0; i < pb_.nelem; ++i) {
            if (stop_requested()) throw Failure{kStatusStopped};
            int* dest = s_.store.dests.data() + static_cast<std::size_t>(i) * nevab_;
            place_element(i, dest);
            assemble(i, dest);
            gather_fully_summed(i, dest);
            if (static_cast<int>(pending_.size()) >= kDelayedPivots || i + 1 == pb_.nelem) eliminate_pending(i);
        }
        return flops_;
    }

    // No element coupled a bending freedom with a membrane or drilling one.
    bool bending_apart() const { return (coupling_ & (pair_bit(0, 1) | pair_bit(0, 2))) == 0; }

private:
    int element_at(int i) const { return order_[static_cast<std::size_t>(i)]; }
    const int* connectivity(int i) const { return pb_.lnods + static_cast<std::size_t>(element_at(i)) * nnode_; }

    // Slots of the element's variables; a variable met first takes a free one.
    void place_element(int e, int* dest) {
        const int* conn = connectivity(e);
        for (int k = 0; k < nevab_; ++k) {
            const int v = (std::abs(conn[k / 6]) - 1) * 6 + k % 6;
            int s = fr_.slot_of[v];
            if (s < 0) {
                if (live_ < live_capacity_) s = fr_.take_slot(v);
                if (s < 0) {
                    // Waiting pivots come first: a zero one stops the run before the overflow.
                    if (!pending_.empty()) eliminate_pending(e - 1);
                    write_both(units_, "front width exceeded for element " + std::to_string(element_at(e) + 1));
                    throw Failure{kStatusPivot};
                }
                ++live_;
                fr_.slot_of[v] = s;
                fr_.slot_var[s] = v + 1;
            }
            dest[k] = s;
        }
        s_.store.max_front = std::max(s_.store.max_front, live_);
    }

    void assemble(int i, const int* dest) {
        const std::size_t e = static_cast<std::size_t>(element_at(i));
        const double* el = pb_.element_loads + e * nevab_;
        const double* kc = pb_.element_stiffness + e * (static_cast<std::size_t>(nevab_) * (nevab_ + 1) / 2);
        for (int k = 0; k < nevab_; ++k, kc += k) {
            fr_.loads[dest[k]] += el[k];
            for (int l = 0; l <= k; ++l) fr_.at(dest[l], dest[k]) += kc[l];
            if (coupling_ != kEveryPair)
                for (int l = 0; l <= k; ++l)
                    if (kRegionOf[l % 6] != kRegionOf[k % 6] && kc[l] != 0.0)
                        coupling_ |= pair_bit(kRegionOf[l % 6], kRegionOf[k % 6]);
            fr_.diag[dest[k]] = std::max(fr_.diag[dest[k]], std::fabs(kc[k]));
        }
    }

    // Variables whose last element this is join the waiting ones.
    void gather_fully_summed(int e, const int* dest) {
        const int* conn = connectivity(e);
        for (int k = 0; k < nevab_; ++k) {
            const std::size_t place = static_cast<std::size_t>(e) * nnode_ + k / 6;
            if (last_place_[std::abs(conn[k / 6])] != static_cast<int>(place)) continue;
            const int s = dest[k];
            if (in_block_[s]) continue;
            in_block_[s] = 1;
            pending_.push_back(s);
            --live_;
        }
    }

    // Eliminates the waiting variables as one block kept with element e.
    // The rows fall into groups that share no column (one per slot region
    // while no element couples two regions, else one over the whole width);
    // each group is reduced in a dense panel of its own columns, then
    // updates its part of the front with one product.
    void eliminate_pending(int e) {
        const int ks = static_cast<int>(pending_.size());
        if (ks == 0) return;
        form_groups();
        const auto groups = group_span();
        for (Group& g : groups) take_rows(g);
        for (int m = 0; m < ks; ++m) factor_pivot(m);
        for (Group& g : groups) reduce_group(g);
        open_block();
        // Group after group (each in its elimination order): the rows of one
        // slot region lie together, for the passes that read one region's.
        for (Group& g : groups)
            for (int m : g.order) keep_row(m);
        for (Group& g : groups) update_front(g);
        for (int s : pending_) {
            in_block_[s] = 0;
            fr_.release(s);
        }
        fr_.shrink();
        pending_.clear();
        keep_block(e, ks);
    }

    // The equations of the block are written where they are kept: in the
    // equation memory while it stays within its budget, else in the buffer
    // that goes to unit 2.  Room for the longest rows is taken first; what
    // they leave is given back.
    void open_block() {
        std::size_t bound = 0;
        for (const Group& g : group_span()) bound += g.rows.size() * row_bytes(g.n);
        block_bound_ = bound;
        block_used_ = 0;
        block_narrow_bending_ = 0;
        in_memory_ = s_.store.spilled_blocks == 0 &&
                     ((s_.store.mem_bytes + bound <= equation_budget(s_) &&
                       address_space_leaves_room(std::max(bound, s_.store.fresh_bytes(bound)))) ||
                      !can_spill_);
        if (in_memory_) {
            block_ = s_.store.reserve(bound);
        } else {
            if (!s_.store.spill.is_open() && !s_.store.spill.open(units_->path(kUnitFort2)))
                spill_failed(units_->path(kUnitFort2), errno);
            block_ = s_.store.spill.buffer(bound);
        }
    }

    // True without an address-space limit; under one, when `bytes` more
    // leave kAddressRoomToSpare below it.
    bool address_space_leaves_room(std::size_t bytes) const {
        if (address_limit_ == 0) return true;
        return process_bytes().mapped + bytes + kAddressRoomToSpare <= address_limit_;
    }

    using Group = SlotGroup;

    // The groups of the block being eliminated (the first groups_used_ of
    // groups_; those beyond keep their memory for later blocks).
    struct GroupSpan {
        Group* first;
        Group* last;
        Group* begin() const { return first; }
        Group* end() const { return last; }
    };
    GroupSpan group_span() { return {groups_.data(), groups_.data() + groups_used_}; }

    // Regions that share a group: each its own while no element couples two;
    // the in-plane and drilling regions together where only they are coupled
    // (their used slots are adjacent); else all of them.
    int group_key(int region) const {
        if (coupling_ == 0) return region;
        if (coupling_ == pair_bit(1, 2)) return region == 0 ? 0 : 1;
        return 0;
    }

    void form_groups() {
        const int ks = static_cast<int>(pending_.size());
        groups_used_ = 0;
        int of_region[3] = {-1, -1, -1};
        for (int m = 0; m < ks; ++m) {
            const int r = group_key(kRegionOf[(fr_.slot_var[pending_[m]] - 1) % 6]);
            if (of_region[r] < 0) {
                of_region[r] = static_cast<int>(groups_used_);
                int lo = fr_.width, hi = 0, live = 0;
                for (int q = 0; q < 3; ++q) {
                    const Front::Region& reg = fr_.regions[q];
                    if (group_key(q) != r || reg.top == 0) continue;
                    lo = std::min(lo, reg.lo());
                    hi = std::max(hi, reg.lo() + reg.top);
                    live += reg.occupied();
                }
                if (groups_.size() == groups_used_) groups_.emplace_back();
                groups_[groups_used_++].reset(lo, hi - lo, live);
            }
            group_of_[m] = of_region[r];
            Group& g = groups_[of_region[r]];
            place_[m] = static_cast<int>(g.order.size());
            g.rows.push_back({pending_[m], m});
            g.order.push_back(m);
        }
        std::size_t at = 0;
        for (Group& g : group_span()) {
            g.live -= static_cast<int>(g.rows.size());
            std::sort(g.rows.begin(), g.rows.end());
            g.at = at;
            for (int m : g.order) {
                row_at_[m] = at;
                at += static_cast<std::size_t>(g.n);
            }
        }
    }

    double* row_of(int m) { return panel_.data() + row_at_[m]; }

    // Copies the group's rows into the panel and clears them in the front.
    // Above the diagonal a row lies across the columns: it is read column by
    // column, the waiting slots in increasing order (`active` of them lie
    // above column j).  Each column lies far from the last, mostly outside
    // the caches since the last update of the front: the memory lines of the
    // waiting slots kColumnsAhead columns on are asked for early, so that
    // their transfers overlap instead of following one another.
    void take_rows(const Group& g) {
        const std::size_t C = fr_.C;
        double* F = fr_.F;
        const int lo = g.lo, hi = g.lo + g.n;
        const int k = static_cast<int>(g.rows.size());
        for (int r = 0; r < k; ++r) {
            const auto [s, m] = g.rows[r];
            take_slot_[r] = s;
            take_row_[r] = row_of(m);
            const double* colS = F + static_cast<std::size_t>(s) * C;
            std::copy(colS + lo, colS + s + 1, row_of(m));
        }
        int active = 0;
        for (int j = g.rows.front().first + 1; j < hi; ++j) {
            while (active < k && take_slot_[active] < j) ++active;
            if (j + kColumnsAhead < hi) ask_for_lines(F + static_cast<std::size_t>(j + kColumnsAhead) * C, active);
            double* col = F + static_cast<std::size_t>(j) * C;
            for (int r = 0; r < active; ++r) {
                take_row_[r][j - lo] = col[take_slot_[r]];
                col[take_slot_[r]] = 0.0;
            }
        }
        // Their columns last: a waiting slot's column holds the terms it
        // shares with the waiting slots below it.
        for (const auto& [s, m] : g.rows) {
            double* colS = F + static_cast<std::size_t>(s) * C;
            std::fill(colS + lo, colS + s + 1, 0.0);
        }
    }

    static constexpr int kColumnsAhead = 6;

    // Asks for the memory lines of the first `count` waiting slots in the
    // column at `col`, each line once.
    void ask_for_lines(const double* col, int count) const {
        std::uintptr_t last = 0;
        for (int r = 0; r < count; ++r) {
            const double* at = col + take_slot_[r];
            const std::uintptr_t line = reinterpret_cast<std::uintptr_t>(at) >> 6;
            if (line == last) continue;
            last = line;
            __builtin_prefetch(at, 1, 3);
        }
    }

    // Checks the pivot of waiting row m and reduces the later rows of its
    // group at the waiting columns by it, keeping the multipliers: the
    // elimination one by one, on the k x k block of the waiting columns only.
    void factor_pivot(int m) {
        Group& g = groups_[group_of_[m]];
        const int k = static_cast<int>(g.order.size());
        const int p = place_[m];
        if (p == 0) {
            g.B.resize(static_cast<std::size_t>(k) * k);  // each term written below
            g.L.assign(static_cast<std::size_t>(k) * k, 0.0);
            for (int l = 0; l < k; ++l) {
                const double* row = row_of(g.order[l]);
                for (int j = 0; j < k; ++j) g.B[static_cast<std::size_t>(l) * k + j] = row[pending_[g.order[j]] - g.lo];
            }
        }
        double* B = g.B.data();
        const int s = pending_[m];
        const double piv = B[static_cast<std::size_t>(p) * k + p];
        const int v = fr_.slot_var[s] - 1;
        if (!(std::fabs(piv) > pivot_floor(v, fr_.diag[s]))) {
            s_.stats.zero_pivot_variable = v + 1;
            if (unit_open(units_, kUnitListing))
                fio::Writer(*units_, kUnitListing)
                    .lit(" ")
                    .x(3)
                    .lit("negative or zero pivot encountered for variable no. ")
                    .i(v + 1, 4)
                    .lit(" of value ")
                    .e(piv, 17, 6);
            throw Failure{kStatusPivot};
        }
        pivot_[m] = piv;
        // A prescribed variable reduces nothing: its terms go to the loads.
        if (holds(codes_[v])) return;
        if (!(piv > 0.0) && !(std::fabs(piv) <= kRoundOffPivot * fr_.diag[s])) s_.store.positive_definite = false;
        const double* bp = B + static_cast<std::size_t>(p) * k;
        for (int l = p + 1; l < k; ++l) {
            double* bl = B + static_cast<std::size_t>(l) * k;
            const double f = bl[p];
            if (!(std::fabs(f) >= kSkip)) continue;
            const double c = f / piv;
            g.L[static_cast<std::size_t>(p) * k + l] = c;
            for (int j = p + 1; j < k; ++j) bl[j] -= c * bp[j];
        }
    }

    // Reduces the group's rows over all their columns by the multipliers (one
    // triangular solve), then clears in each row the columns of the waiting
    // variables eliminated before it.
    void reduce_group(Group& g) {
        const int k = static_cast<int>(g.order.size());
        double* P = panel_.data() + g.at;
        if (fr_.blas_products)
            cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasTrans, CblasUnit, g.n, k, 1.0, g.L.data(), k, P,
                        g.n);
        else
            solve_unit_lower_transposed(g.n, k, g.L.data(), P);
        flops_ += static_cast<double>(k) * k * g.n;
        for (int r = 1; r < k; ++r) {
            double* row = P + static_cast<std::size_t>(r) * g.n;
            for (int q = 0; q < r; ++q) row[pending_[g.order[q]] - g.lo] = 0.0;
        }
    }

    // Keeps the equation of waiting row m and reduces the loads by it.
    void keep_row(int m) {
        Group& g = groups_[group_of_[m]];
        const int s = pending_[m];
        const int lo = g.lo;
        double* row = row_of(m);
        const double piv = pivot_[m];
        const int v = fr_.slot_var[s] - 1;
        const int code = codes_[v];
        // The equation: the span of its nonzero terms besides the pivot.
        row[s - lo] = 0.0;
        int first = 0, last = g.n - 1;
        while (first <= last && row[first] == 0.0) ++first;
        while (last >= first && row[last] == 0.0) --last;
        const int count = last >= first ? last - first + 1 : 0;
        if (count == 0) first = 0;
        RowHeader h{s, v, first + lo, count, code, 0, piv};
        char* out = block_ + block_used_;
        block_used_ += row_bytes(count);
        if (bending(v)) block_narrow_bending_ += narrow_row_bytes(count);
        std::memcpy(out, &h, sizeof h);
        std::memcpy(out + sizeof h, row + first, static_cast<std::size_t>(count) * sizeof(double));

        double* loads = fr_.loads.data() + lo;
        const double b = fr_.loads[s];
        fr_.loads[s] = 0;
        bvals_.push_back(b);
        const double c = holds(code) ? pb_.support_forces[v] : b / piv;
        if (c != 0.0 && count > 0) cblas_daxpy(count, -c, row + first, 1, loads + first, 1);
        if (holds(code)) {
            std::fill(row, row + g.n, 0.0);  // it updates nothing
            pivot_[m] = 0.0;
        } else {
            ++g.updating;
        }
        fr_.slot_of[v] = -1;
        ++s_.store.equations;
    }

    // True when the k rows of length n are zero throughout: rows of freedoms
    // that their element matrices couple with nothing (the in-plane and
    // drilling freedoms of a bending plate held by springs alone).  Their
    // product would subtract zeros from much of the front.
    static bool zero_rows(const double* U, int k, std::size_t n) {
        return std::all_of(U, U + static_cast<std::size_t>(k) * n, [](double x) { return x == 0.0; });
    }

    // Update of the group's part of the front by its reduced rows: the
    // waiting columns cleared, each row against itself over its pivot.
    // A group whose rows are all zero there changes nothing and is skipped.
    void update_front(const Group& g) {
        if (g.updating == 0) return;
        const int k = static_cast<int>(g.rows.size());
        const std::size_t n = static_cast<std::size_t>(g.n);
        double* U = panel_.data() + g.at;
        for (int r = 0; r < k; ++r) {
            double* u = U + r * n;
            for (const auto& [s, m] : g.rows) u[s - g.lo] = 0.0;
        }
        double* F = fr_.F + static_cast<std::size_t>(g.lo) * fr_.C + g.lo;
        // The count of operations decides later whether a refinement pays
        // (kRefinementShare): it stays that of the product, done or not.
        flops_ += 2.0 * g.updating * (static_cast<double>(g.live) * (g.live + 1) / 2);
        if (zero_rows(U, k, n)) return;
        bool positive = true;
        for (int r = 0; r < k; ++r) positive = positive && pivot_[g.order[r]] >= 0.0;
        if (positive) {
            // Positive pivots (a stiffness matrix): each row scaled by the root
            // of its pivot, the update is one symmetric rank-k product, which
            // the BLAS does faster than the column strips of a general one.
            for (int r = 0; r < k; ++r) {
                const double piv = pivot_[g.order[r]];
                cblas_dscal(g.n, piv == 0.0 ? 0.0 : 1.0 / std::sqrt(piv), U + r * n, 1);
            }
            if (fr_.blas_products)
                cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, g.n, k, -1.0, U, g.n, 1.0, F,
                            static_cast<int>(fr_.C));
            else
                subtract_upper_product(U, U, k, g.n, F, fr_.C);
            return;
        }
        W_.resize(static_cast<std::size_t>(k) * n);
        for (int r = 0; r < k; ++r) {
            const int m = g.order[r];
            const double piv = pivot_[m];
            const double* u = U + r * n;
            double* wv = W_.data() + r * n;
            if (piv == 0.0) {
                std::fill(wv, wv + n, 0.0);
            } else {
                const double inverse = 1.0 / piv;
                for (std::size_t j = 0; j < n; ++j) wv[j] = u[j] * inverse;
            }
        }
        if (fr_.blas_products)
            subtract_product(U, W_.data(), k, g.n, F, fr_.C);
        else
            subtract_upper_product(U, W_.data(), k, g.n, F, fr_.C);
    }

    // Keeps the block: its rows stay in memory, or go to unit 2.
    void keep_block(int e, int rows) {
        EquationStore::Block& blk = s_.store.blocks[e];
        blk.rows = rows;
        blk.size = block_used_;
        blk.narrow_bending = block_narrow_bending_;
        if (in_memory_) {
            s_.store.unreserve(block_bound_ - block_used_);
            blk.data = block_;
            return;
        }
        if (!s_.store.spill.queue(block_used_, blk.offset, blk.stored)) spill_failed(s_.store.spill.path(), errno);
        blk.data = nullptr;
        ++s_.store.spilled_blocks;
        s_.store.spill_bytes += blk.stored;
    }

    FrontalState& s_;
    const FrontalProblem& pb_;
    fio::Units* units_;
    Front& fr_;
    const std::vector<int>& codes_;
    std::vector<double>& bvals_;
    const int live_capacity_;  // slots the front may hold besides the waiting ones
    const int nnode_, nevab_;
    const bool can_spill_;
    const std::size_t address_limit_ = address_space_limit();  // 0: none
    int live_ = 0;                                             // slots held by variables not yet fully summed
    double flops_ = 0;
    std::vector<int> pending_;  // fully summed slots waiting, in elimination order
    // The run's working arrays (FactorizationWork).
    std::vector<int>& last_place_;
    std::vector<char>& in_block_;
    std::vector<double>& panel_;
    std::vector<Group>& groups_;
    std::size_t groups_used_ = 0;
    std::vector<int>& group_of_;
    std::vector<int>& place_;
    std::vector<std::size_t>& row_at_;
    std::vector<double>& pivot_;
    std::vector<double>& W_;
    // Slot and panel row of each row of the group take_rows copies.
    std::vector<int> take_slot_;
    std::vector<double*> take_row_;
    int coupling_ = 0;       // pairs of slot regions an element couples (pair_bit)
    char* block_ = nullptr;  // where the block's rows are written
    std::size_t block_bound_ = 0, block_used_ = 0;
    std::size_t block_narrow_bending_ = 0;  // bytes of its bending rows narrowed
    bool in_memory_ = false;
    const std::vector<int>& order_;
};

// Prescribed values and codes of every variable from the restraint table.
void set_restraints(const FrontalProblem& pb, std::size_t ntotv, std::vector<int>& codes) {
    const int npoin = std::max(pb.npoin, 0);
    for (std::size_t v = 0; v < ntotv; ++v) pb.support_forces[v] = 0.0;
    for (int r = 0; r < std::max(pb.nvfix, 0); ++r) {
        const int n = pb.restraint_nodes[r];
        if (n < 1 || n > npoin) continue;
        for (int c = 0; c < 6; ++c) {
            const std::size_t v = static_cast<std::size_t>(n - 1) * 6 + c;
            pb.support_forces[v] = pb.restraint_values[static_cast<std::size_t>(r) * 6 + c];
            codes[v] = pb.restraint_codes[static_cast<std::size_t>(r) * 6 + c];
        }
    }
}

// Every element node names a node of the model (taken by magnitude); the
// first that does not is reported.
bool connectivity_valid(const FrontalProblem& pb, fio::Units* units) {
    const int npoin = std::max(pb.npoin, 0), nnode = std::max(pb.nnode, 0);
    for (int e = 0; e < std::max(pb.nelem, 0); ++e)
        for (int i = 0; i < nnode; ++i) {
            const int node = pb.lnods[static_cast<std::size_t>(e) * nnode + i];
            if (std::abs(node) < 1 || std::abs(node) > npoin) {
                write_both(units,
                           "invalid node number " + std::to_string(node) + " in element " + std::to_string(e + 1));
                return false;
            }
        }
    return true;
}

// The order of assembly: the one given, when it names every element once,
// else the model's.  False when a given order is not such a list.
bool element_order(const FrontalProblem& pb, std::vector<int>& order) {
    const int nelem = std::max(pb.nelem, 0);
    order.resize(static_cast<std::size_t>(nelem));
    if (pb.element_order == nullptr) {
        for (int e = 0; e < nelem; ++e) order[e] = e;
        return true;
    }
    std::vector<char> met(static_cast<std::size_t>(nelem), 0);
    for (int i = 0; i < nelem; ++i) {
        const int e = pb.element_order[i];
        if (e < 0 || e >= nelem || met[e]) return false;
        met[e] = 1;
        order[i] = e;
    }
    return true;
}

// What identifies the matrices of a call: the stored equations serve a later
// call with the same.
struct Identity {
    int npoin, nelem, nnode, capacity;
    std::size_t lsize, ksize;
    std::uint64_t hash[2];
    bool hashed = false;  // `hash` holds the fingerprint of the problem's element matrices
};

// The fingerprint of the problem's element matrices in `id`, made once.
void hash_matrices(const FrontalProblem& pb, Identity& id) {
    if (id.hashed) return;
    fingerprint(pb.element_stiffness, id.ksize, id.hash);
    id.hashed = true;
}

// The stored equations come from the same mesh, order and restraints, so
// that they can precondition the solution of other element matrices.
bool same_pattern(const FrontalState& s, const FrontalProblem& pb, fio::Units* units, const Identity& id,
                  const std::vector<int>& codes, const std::vector<int>& order) {
    return s.store.valid && s.store.units == units && s.store.npoin == id.npoin && s.store.nelem == id.nelem &&
           s.store.nnode == id.nnode && s.store.capacity == id.capacity && s.store.codes == codes &&
           s.store.lnods_copy.size() == id.lsize &&
           std::equal(s.store.lnods_copy.begin(), s.store.lnods_copy.end(), pb.lnods) && s.store.order == order &&
           s.store.stiffness_count == id.ksize;
}

bool store_matches(const FrontalState& s, const FrontalProblem& pb, fio::Units* units, const Identity& id,
                   const std::vector<int>& codes, const std::vector<int>& order) {
    return same_pattern(s, pb, units, id, codes, order) && !s.store.narrowed &&
           s.store.stiffness_hash[0] == id.hash[0] && s.store.stiffness_hash[1] == id.hash[1];
}

// Empties the store for a new factorization of the matrices `id` names.
void renew_store(FrontalState& s, const FrontalProblem& pb, fio::Units* units, const Identity& id,
                 const std::vector<int>& codes, std::vector<int>& order) {
    s.store.clear();
    s.work.entering_start.clear();
    s.work.rows_start.clear();
    s.bending_apart = false;
    s.store.units = units;
    s.store.npoin = id.npoin;
    s.store.nelem = id.nelem;
    s.store.nnode = id.nnode;
    s.store.capacity = id.capacity;
    s.store.codes = codes;
    s.store.lnods_copy.assign(pb.lnods, pb.lnods + id.lsize);
    s.store.order.swap(order);
    s.store.stiffness_count = id.ksize;
    s.store.stiffness_hash[0] = id.hash[0];
    s.store.stiffness_hash[1] = id.hash[1];
    s.store.dests.assign(static_cast<std::size_t>(6 * id.nnode) * id.nelem, 0);
    s.store.blocks.assign(id.nelem, EquationStore::Block{});
}

// Same matrices as the previous call: the new loads are reduced by the
// stored equations, element after element.
void reduce_stored_loads(FrontalState& s, const FrontalProblem& pb, Front& fr, std::vector<double>& bvals) {
    const int nevab = 6 * s.store.nnode;
    bvals.assign(static_cast<std::size_t>(s.store.equations), 0.0);
    long long eq = 0;
    for (int i = 0; i < s.store.nelem; ++i) {
        const int* dest = s.store.dests.data() + static_cast<std::size_t>(i) * nevab;
        const double* el = pb.element_loads + static_cast<std::size_t>(s.store.order[i]) * nevab;
        for (int k = 0; k < nevab; ++k) fr.loads[dest[k]] += el[k];
        const EquationStore::Block& blk = s.store.blocks[i];
        if (blk.rows > 0) reduce_loads(block_rows(s.store, blk), blk.rows, fr, pb.support_forces, bvals, eq);
    }
}

// Back-substitution through the stored equations, last equation first.
void back_substitution(FrontalState& s, Front& fr, const std::vector<double>& bvals, double* disp,
                       double* support_forces) {
    std::fill(fr.sol.begin(), fr.sol.end(), 0.0);
    long long eq = static_cast<long long>(bvals.size());
    std::vector<const char*> offsets;
    for (int e = s.store.nelem - 1; e >= 0; --e) {
        const EquationStore::Block& blk = s.store.blocks[e];
        if (blk.rows == 0) continue;
        back_substitute(block_rows(s.store, blk), blk.rows, fr, disp, support_forces, bvals, eq, offsets);
    }
}

// The preconditioned residual norm falls to this fraction of its first value:
// the solution then agrees with an elimination to about as many digits as
// the elimination itself carries.
constexpr double kRefinementTolerance = 1e-12;
// The residual recomputed at the end may stand at most this fraction of the
// first one, or kCheckOverTolerance times the tolerance where that is more:
// a guard against a run gone wrong, far above what the tolerance leaves (the
// norms differ, and the recomputation has its own rounding).
constexpr double kResidualCheck = 1e-6;
constexpr double kCheckOverTolerance = 1e2;
// The steps still needed (at the mean rate so far, with the check at the
// end) may cost at most a share of the elimination that made the stored
// equations (kRefinementShare unless set), counted in operations, and all
// steps together twice that; a run that would cost more stops and
// eliminates anew.  The steps taken are spent either way: they do not count
// against continuing.  An operation of a
// step counts kStepWeight times: a step streams the stored equations from
// memory once forward and once back, where the elimination works on the
// front in cache.  Counting operations instead of timing them keeps the
// choice, and so the last bits of the results, independent of the machine
// and its load.
constexpr double kStepWeight = 8.0;
// A direction joins the space of a refinement's first step where at least
// this share of its energy lies outside the span of those before it.
constexpr double kSpaceApart = 1e-8;
// Rows between a row of a pass through the stored equations and the one
// whose first memory line is fetched meanwhile: the rows of the bending
// freedoms lie apart, and the back-substitution reads them backwards.
constexpr std::size_t kRowsAhead = 2;

// Solution of new element matrices by conjugate gradients, preconditioned by
// the stored equations of earlier ones (the same mesh, order and
// restraints).  Where only some terms changed a little (a soil stiffness
// between two soil iterations), a few steps, each a pass over the element
// matrices and one through the stored equations, cost less than a new
// elimination.  Prescribed variables keep their values throughout; the
// others start at zero, and the first step searches the plane of the
// first direction and the solution of the last call (the steps after it
// stay conjugate to that plane), while the goal stays a share of the
// residual of the zero start.  Where the steps stay among the bending
// freedoms, the rows of those freedoms are narrowed to single precision
// first (once per elimination).  The run gives up, leaving the problem's arrays
// untouched, when a step shows the matrices are not positive definite, when
// the steps still needed would cost more than the share of an elimination,
// or when the residual recomputed from the solution has not fallen.
class Refinement {
public:
    Refinement(FrontalState& s, const FrontalProblem& pb, Front& fr, const std::vector<int>& codes)
        : s_(s), pb_(pb), fr_(fr), codes_(codes), nnode_(std::max(pb.nnode, 0)), nevab_(6 * nnode_),
          ntotv_(static_cast<std::size_t>(std::max(pb.npoin, 0)) * 6), w_(s_.work),
          narrow_(narrow_kernels(s.narrow_width)),
          tolerance_(pb.refinement_tolerance > 0.0 ? pb.refinement_tolerance : kRefinementTolerance),
          check_(std::max(kResidualCheck, kCheckOverTolerance * tolerance_)) {}

    // Bytes of stored equations one pass through them reads.
    std::size_t pass_bytes() const { return bending_only_ ? w_.bending_bytes : w_.all_bytes; }

    // True when solved: the displacements and support forces are written.
    bool run(int& steps) {
        steps = 0;
        double rz = 0.0;
        if (!start(rz)) return false;
        // One step: a pass over the element matrices and one forward and
        // back through the stored equations; the set-up costs one more.
        const double multiplied = bending_only_ ? nevab_ / 2 : nevab_;
        const double step = kStepWeight * (2.0 * std::max(pb_.nelem, 0) * multiplied * multiplied +
                                           4.0 * static_cast<double>(pass_bytes()) / sizeof(double));
        const double budget = s_.refinement_share * s_.store.flops;
        if (step > budget) return false;
        const double rz0 = rz, goal = tolerance_ * tolerance_ * rz0;
        while (rz > goal) {
            if (stop_requested()) throw Failure{kStatusStopped};
            double next = 0.0;
            const bool space = steps == 0 && space_fits();
            if (!(space ? take_space_step(next) : take_step(rz, next))) return false;
            ++steps;
            if (next <= goal) break;
            // The steps still needed at the mean rate so far.
            const double reached = std::sqrt(next / rz0);
            const double rate = std::pow(reached, 1.0 / steps);
            if (!(rate < 1.0)) return false;
            const double still = std::ceil(std::log(tolerance_ / reached) / std::log(rate));
            if ((1 + still) * step > budget || (steps + 1 + still) * step > 2.0 * budget) return false;
            const double beta = space ? 0.0 : next / rz;
            for (std::size_t v = 0; v < ntotv_; ++v) w_.p[v] = w_.z[v] + beta * w_.p[v];
            if (in_space_) conjugate_to_space();
            rz = next;
        }
        return finish();
    }

private:
    // The loads, the start (prescribed values, zero elsewhere), its residual
    // and the first direction; rz = r.z.  False where the stored equations
    // cannot measure the residual.
    bool start(double& rz) {
        if (w_.entering_start.empty()) collect_entering();
        for (std::vector<double>* v : {&w_.f, &w_.x, &w_.r, &w_.z, &w_.p, &w_.q}) v->assign(ntotv_, 0.0);
        std::vector<double>&f = w_.f, &x = w_.x, &r = w_.r, &q = w_.q;
        for (int e = 0; e < std::max(pb_.nelem, 0); ++e) {
            const double* el = pb_.element_loads + static_cast<std::size_t>(e) * nevab_;
            for (int k = 0; k < nevab_; ++k) f[variable(e, k)] += el[k];
        }
        bool moved = false;
        for (std::size_t v = 0; v < ntotv_; ++v)
            if (holds(codes_[v])) {
                x[v] = pb_.support_forces[v];
                moved = moved || x[v] != 0.0;
            }
        // A start of zeros (nothing prescribed away from zero, as on a slab
        // on soil) has no product.
        if (moved) multiply(x.data(), q.data());
        for (std::size_t v = 0; v < ntotv_; ++v) r[v] = holds(codes_[v]) ? 0.0 : f[v] - q[v];
        bending_only_ = bending_apart(r);
        // Equations that went to unit 2 serve among the bending freedoms
        // alone, once their narrowed rows are all in memory.
        if (!bending_only_ && (s_.store.spilled_blocks > 0 || s_.store.bending_rows_only)) return false;
        if (bending_only_) w_.start_product = q;
        if (bending_only_ && !s_.store.narrowed && !narrow_bending_rows()) return false;
        if (w_.rows_start.empty()) collect_rows();
        precondition(r.data(), w_.z.data());
        // The stored equations are positive definite, so r.z is the square
        // of a norm of the residual: zero only for a solved system.
        rz = dot(r, w_.z);
        first_residual_ = dot(r, r);
        w_.p = w_.z;
        return rz >= 0.0 && std::isfinite(rz);
    }

    // Whether the first step may search the plane W of the first direction
    // z and the solution of the last call (where it moves), in place of the
    // line along z: successive soil iterations ask for corrections of much
    // the same shape, so that solution often carries most of the answer.  The
    // goal stays that of the zero start, and the best of the space (in the
    // norm of the new matrices) is never worse than the best of the line.
    // W is made K-orthonormal (its Gram matrix the identity); false (nothing
    // else changed) without a previous solution or where it adds too little
    // to z.
    bool space_fits() {
        if (w_.previous.size() != ntotv_) return false;
        w_.space_size = 0;
        add_to_space(w_.p, false);
        add_to_space(w_.previous, true);
        return w_.space_size == 2;
    }

    // Adds u (with mask, its moving part) to W, conjugate to the direction
    // already there, unless it stands within kSpaceApart of its span.
    void add_to_space(const std::vector<double>& u, bool mask) {
        std::vector<double>&c = w_.space[w_.space_size], &kc = w_.space_product[w_.space_size];
        c.assign(ntotv_, 0.0);
        kc.resize(ntotv_);
        for (std::size_t v = 0; v < ntotv_; ++v)
            if (!mask || (!holds(codes_[v]) && (!bending_only_ || bending(static_cast<int>(v))))) c[v] = u[v];
        free_product(c.data(), kc.data());
        const double whole = dot(c, kc);
        if (!(whole > 0.0) || !std::isfinite(whole)) return;
        for (std::size_t j = 0; j < w_.space_size; ++j) {
            const double h = dot(w_.space[j], kc);
            for (std::size_t v = 0; v < ntotv_; ++v) {
                c[v] -= h * w_.space[j][v];
                kc[v] -= h * w_.space_product[j][v];
            }
        }
        const double left = dot(c, kc);
        if (!(left > kSpaceApart * whole)) return;
        const double scale = 1.0 / std::sqrt(left);
        for (std::size_t v = 0; v < ntotv_; ++v) {
            c[v] *= scale;
            kc[v] *= scale;
        }
        ++w_.space_size;
    }

    // The first step to the best of x + W: the next preconditioned residual
    // z, next = r.z.  The steps after it keep conjugate to W (deflated
    // conjugate gradients), starting from z alone.
    bool take_space_step(double& next) {
        to_best_of_space();
        precondition(w_.r.data(), w_.z.data());
        next = dot(w_.r, w_.z);
        std::fill(w_.p.begin(), w_.p.end(), 0.0);
        in_space_ = true;
        return next >= 0.0 && std::isfinite(next);
    }

    // x += W W^T r, r -= K W W^T r: the best of x + W, the residual
    // orthogonal to W.
    void to_best_of_space() {
        for (std::size_t j = 0; j < w_.space_size; ++j) {
            const double m = dot(w_.space[j], w_.r);
            for (std::size_t v = 0; v < ntotv_; ++v) {
                w_.x[v] += m * w_.space[j][v];
                w_.r[v] -= m * w_.space_product[j][v];
            }
        }
    }

    // p -= W (K W)^T z: the new direction conjugate to W.
    void conjugate_to_space() {
        for (std::size_t j = 0; j < w_.space_size; ++j) {
            const double c = dot(w_.space_product[j], w_.z);
            for (std::size_t v = 0; v < ntotv_; ++v) w_.p[v] -= c * w_.space[j][v];
        }
    }

    // y = K x on the freedoms that move (0 where they are held), through the
    // bending terms alone where the steps stay among them.
    void free_product(const double* x, double* y) const {
        if (bending_only_)
            multiply_bending(x, y);
        else
            multiply(x, y);
        for (std::size_t v = 0; v < ntotv_; ++v)
            if (holds(codes_[v])) y[v] = 0.0;
    }

    // One step along p: the solution and the residual updated, the next
    // preconditioned residual z; next = r.z.  False where the matrices are
    // shown not to be positive definite.
    bool take_step(double rz, double& next) {
        std::vector<double>&x = w_.x, &r = w_.r, &p = w_.p, &q = w_.q;
        free_product(p.data(), q.data());
        const double pq = dot(p, q);
        if (!(pq > 0.0) || !std::isfinite(pq)) return false;
        const double alpha = rz / pq;
        for (std::size_t v = 0; v < ntotv_; ++v) {
            x[v] += alpha * p[v];
            r[v] -= alpha * q[v];
        }
        // Rounding drifts the residual off orthogonal to W: the best of
        // x + W again, at the cost of a few vector products.
        if (in_space_) to_best_of_space();
        precondition(r.data(), w_.z.data());
        next = dot(r, w_.z);
        return next >= 0.0 && std::isfinite(next);
    }

    // The residual recomputed from the solution, against the first one: a
    // solution that does not satisfy the equations is never given.  Then the
    // displacements, and the support forces as an elimination gives them:
    // the unbalance of a prescribed variable's equation, a code-2 value
    // times the displacement.
    // Where the steps stayed among the bending freedoms, K x is K x0 of the
    // start and the product of the bending parts with the steps' sum.
    bool finish() {
        const std::vector<double>&f = w_.f, &x = w_.x, &q = w_.q;
        if (bending_only_) {
            std::vector<double>& moved = w_.p;
            for (std::size_t v = 0; v < ntotv_; ++v) moved[v] = holds(codes_[v]) ? 0.0 : x[v];
            multiply_bending(moved.data(), w_.q.data());
            for (std::size_t v = 0; v < ntotv_; ++v) w_.q[v] += w_.start_product[v];
        } else {
            multiply(x.data(), w_.q.data());
        }
        double unbalance = 0.0;
        for (std::size_t v = 0; v < ntotv_; ++v)
            if (!holds(codes_[v])) unbalance += (f[v] - q[v]) * (f[v] - q[v]);
        if (!(unbalance <= check_ * check_ * first_residual_)) return false;
        for (std::size_t v = 0; v < ntotv_; ++v) {
            pb_.displacement_increment[v] = x[v];
            if (holds(codes_[v]))
                pb_.support_forces[v] = q[v] - f[v];
            else if (reports(codes_[v]))
                pb_.support_forces[v] *= x[v];
        }
        return true;
    }

    // Whether the system splits into the bending freedoms and the others
    // with nothing left to solve among the others: the stored equations and
    // the element matrices couple no bending freedom with another (a flat
    // plate on soil) and the residual r of the others is zero (the start
    // solves them; soil springs change the bending freedoms alone).  The
    // steps then stay among the bending freedoms, and the passes through the
    // stored equations read their rows alone: the other rows would reduce
    // nothing but zeros.  The bending parts of the element matrices and
    // their variables are kept for multiply_bending.
    bool bending_apart(const std::vector<double>& r) {
        if (!s_.bending_apart) return false;
        for (std::size_t v = 0; v < ntotv_; ++v)
            if (!bending(static_cast<int>(v)) && r[v] != 0.0) return false;
        const int nelem = std::max(pb_.nelem, 0), n = nevab_ / 2;
        const std::size_t packed = static_cast<std::size_t>(nevab_) * (nevab_ + 1) / 2;
        w_.bending_matrices.resize(static_cast<std::size_t>(nelem) * n * (n + 1) / 2);
        w_.bending_var.resize(static_cast<std::size_t>(nelem) * n);
        double* kb = w_.bending_matrices.data();
        std::uint32_t* var = w_.bending_var.data();
        bool bent[54];
        for (int k = 0; k < nevab_; ++k) bent[k] = bending(k);
        for (int e = 0; e < nelem; ++e) {
            const double* kc = pb_.element_stiffness + static_cast<std::size_t>(e) * packed;
            for (int j = 0; j < nevab_; kc += ++j) {
                const bool bj = bent[j];
                for (int l = 0; l < j; ++l)
                    if (bent[l] != bj) {
                        if (kc[l] != 0.0) return false;
                    } else if (bj) {
                        *kb++ = kc[l];
                    }
                if (bj) {
                    *kb++ = kc[j];
                    *var++ = static_cast<std::uint32_t>(variable(e, j));
                }
            }
        }
        return true;
    }

    std::size_t variable(int e, int k) const {
        const int node = std::abs(pb_.lnods[static_cast<std::size_t>(e) * nnode_ + k / 6]);
        return static_cast<std::size_t>(node - 1) * 6 + k % 6;
    }

    static double dot(const std::vector<double>& a, const std::vector<double>& b) {
        return cblas_ddot(static_cast<int>(a.size()), a.data(), 1, b.data(), 1);
    }

    // The variables each element brings into the front first, with their slots.
    void collect_entering() {
        std::vector<char> seen(ntotv_, 0);
        w_.entering.clear();
        w_.entering_start.assign(1, 0);
        for (int i = 0; i < s_.store.nelem; ++i) {
            const int* dest = s_.store.dests.data() + static_cast<std::size_t>(i) * nevab_;
            for (int k = 0; k < nevab_; ++k) {
                const std::size_t v = variable(s_.store.order[i], k);
                if (seen[v]) continue;
                seen[v] = 1;
                w_.entering.push_back({dest[k], v});
            }
            w_.entering_start.push_back(w_.entering.size());
        }
    }

    // The stored rows, all and those of the bending freedoms, block by block.
    void collect_rows() {
        w_.rows.clear();
        w_.bending_rows.clear();
        w_.rows_start.assign(1, 0);
        w_.bending_rows_start.assign(1, 0);
        w_.all_bytes = w_.bending_bytes = 0;
        for (const EquationStore::Block& blk : s_.store.blocks) {
            const char* p = blk.rows > 0 ? block_rows(s_.store, blk) : nullptr;
            for (int r = 0; r < blk.rows; ++r) {
                const RowHeader* h = row_at(p).h;
                w_.rows.push_back(p);
                w_.all_bytes += stored_row_bytes(*h);
                if (bending(h->var)) {
                    w_.bending_rows.push_back(p);
                    w_.bending_bytes += stored_row_bytes(*h);
                }
                p += stored_row_bytes(*h);
            }
            w_.rows_start.push_back(w_.rows.size());
            w_.bending_rows_start.push_back(w_.bending_rows.size());
        }
    }

    // Narrows the stored rows of the bending freedoms to single precision,
    // block by block, each block rewritten from the start of the equation
    // memory: a block never grows, so it lands at or below where it stood,
    // behind the blocks still to be read.  A pass of the steps reads about
    // half the bytes; the preconditioner stays symmetric and positive
    // definite (the coefficients rounded, the pivots as they were), and the
    // residuals and products stay in double precision, so the steps still
    // reach the solution of the new matrices.
    // Where blocks went to unit 2, they are read back once and only the
    // narrowed rows are kept, those of every block in memory, where they fit
    // the memory budget (false, the equations untouched, where they do not);
    // the other rows are let go, and the equations then serve refinements
    // among the bending freedoms alone.  False, the equations forgotten,
    // where a block cannot be read back or memory runs out.
    bool narrow_bending_rows() {
        EquationStore& store = s_.store;
        const bool spilled = store.spilled_blocks > 0;
        if (spilled) {
            std::size_t need = 0;
            for (const EquationStore::Block& blk : store.blocks) need += blk.narrow_bending;
            if (need > s_.budget) return false;
        }
        try {
            std::vector<char> block;
            store.refill();
            for (EquationStore::Block& blk : store.blocks) {
                if (blk.rows == 0) continue;
                const char* from = block_rows(store, blk);
                block.clear();
                int kept = 0;
                for (int r = 0; r < blk.rows; ++r) {
                    RowHeader h;
                    std::memcpy(&h, from, sizeof h);
                    const std::size_t bytes = row_bytes(h.count);
                    if (bending(h.var)) {
                        const std::size_t at = block.size();
                        block.resize(at + narrow_row_bytes(h.count), 0);
                        float* narrow = reinterpret_cast<float*>(block.data() + at + sizeof h);
                        for (int j = 0; j < h.count; ++j) {
                            double value;
                            std::memcpy(&value, from + sizeof h + j * sizeof(double), sizeof value);
                            narrow[j] = static_cast<float>(value);
                        }
                        h.narrow = 1;
                        std::memcpy(block.data() + at, &h, sizeof h);
                        ++kept;
                    } else if (!spilled) {
                        block.insert(block.end(), from, from + bytes);
                        ++kept;
                    }
                    from += bytes;
                }
                blk.data = kept > 0 ? store.reserve(block.size()) : nullptr;
                if (kept > 0) std::memcpy(blk.data, block.data(), block.size());
                blk.size = block.size();
                blk.rows = kept;
            }
        } catch (const Failure&) {
            store.clear();
            return false;
        } catch (const std::bad_alloc&) {
            // No room for the narrowed rows: the memory of the equations
            // goes too, for the elimination that follows to take afresh
            // within what is left.
            store.free_equations();
            return false;
        }
        if (spilled) {
            store.spill.close();
            store.bending_rows_only = true;
        }
        store.narrowed = true;
        w_.rows_start.clear();
        return true;
    }

    // y = K x, element by element from the upper triangles.
    void multiply(const double* x, double* y) const {
        std::fill(y, y + ntotv_, 0.0);
        const std::size_t packed = static_cast<std::size_t>(nevab_) * (nevab_ + 1) / 2;
        double xe[54], ye[54];
        std::size_t var[54];
        for (int e = 0; e < std::max(pb_.nelem, 0); ++e) {
            for (int k = 0; k < nevab_; ++k) {
                var[k] = variable(e, k);
                xe[k] = x[var[k]];
            }
            packed_product(pb_.element_stiffness + static_cast<std::size_t>(e) * packed, nevab_, xe, ye);
            for (int k = 0; k < nevab_; ++k) y[var[k]] += ye[k];
        }
    }

    // y = K x at the bending freedoms, from the bending parts of the element
    // matrices (bending_apart keeps them): x is zero at the others, which K
    // couples with nothing bending.  The terms are added in the order of
    // multiply; y stays zero at the other freedoms.
    void multiply_bending(const double* x, double* y) const {
        std::fill(y, y + ntotv_, 0.0);
        const int n = nevab_ / 2;
        const std::size_t packed = static_cast<std::size_t>(n) * (n + 1) / 2;
        double xe[27], ye[27];
        for (int e = 0; e < std::max(pb_.nelem, 0); ++e) {
            const std::uint32_t* var = w_.bending_var.data() + static_cast<std::size_t>(e) * n;
            for (int a = 0; a < n; ++a) xe[a] = x[var[a]];
            packed_product(w_.bending_matrices.data() + static_cast<std::size_t>(e) * packed, n, xe, ye);
            for (int a = 0; a < n; ++a) y[var[a]] += ye[a];
        }
    }

    // z = M^-1 r through the stored equations, prescribed variables held at
    // 0; with bending_only_ through the rows of the bending freedoms alone
    // (the others of z stay as they are: zero).
    void precondition(const double* r, double* z) {
        const std::vector<const char*>& rows = bending_only_ ? w_.bending_rows : w_.rows;
        const std::vector<std::size_t>& start = bending_only_ ? w_.bending_rows_start : w_.rows_start;
        w_.held.assign(ntotv_, 0.0);
        std::fill(fr_.loads.begin(), fr_.loads.end(), 0.0);
        w_.bvals.assign(rows.size(), 0.0);
        long long eq = 0;
        for (int i = 0; i < s_.store.nelem; ++i) {
            for (std::size_t a = w_.entering_start[i]; a < w_.entering_start[i + 1]; ++a)
                fr_.loads[w_.entering[a].first] += r[w_.entering[a].second];
            for (std::size_t k = start[i]; k < start[i + 1]; ++k) {
                if (k + kRowsAhead < rows.size()) __builtin_prefetch(rows[k + kRowsAhead]);
                reduce_row(rows[k], fr_, w_.held.data(), w_.bvals, eq, &narrow_);
            }
        }
        std::fill(fr_.sol.begin(), fr_.sol.end(), 0.0);
        for (std::size_t k = rows.size(); k-- > 0;) {
            if (k >= kRowsAhead) __builtin_prefetch(rows[k - kRowsAhead]);
            substitute_row(rows[k], fr_, z, w_.held.data(), w_.bvals, eq, &narrow_);
        }
    }

    FrontalState& s_;
    const FrontalProblem& pb_;
    Front& fr_;
    const std::vector<int>& codes_;
    const int nnode_, nevab_;
    const std::size_t ntotv_;
    RefinementWork& w_;
    const NarrowKernels& narrow_;  // products of the narrow rows
    const double tolerance_;       // of the preconditioned residual norm, against the zero start's
    const double check_;           // of the residual recomputed at the end (see kResidualCheck)
    double first_residual_ = 0.0;  // r.r at the start
    bool bending_only_ = false;    // the steps stay among the bending freedoms (bending_apart)
    bool in_space_ = false;        // the steps keep conjugate to the space of the first step
};

// The solution of a problem a refinement may follow: the next refinement's
// first step searches along it.
void keep_solution(FrontalState& s, const FrontalProblem& pb) {
    const double* d = pb.displacement_increment;
    s.work.previous.assign(d, d + static_cast<std::size_t>(std::max(pb.npoin, 0)) * 6);
}

// Solves the problem by refinement through the stored equations where they
// may serve (see FrontalProblem::refine); false leaves it to an elimination.
bool solved_by_refinement(FrontalState& s, const FrontalProblem& pb, fio::Units* units, const Identity& id,
                          const std::vector<int>& codes, const std::vector<int>& order, Front& fr) {
    if (!pb.refine || !s.store.valid || !s.store.positive_definite || !same_pattern(s, pb, units, id, codes, order))
        return false;
    const auto t0 = std::chrono::steady_clock::now();
    int steps = 0;
    Refinement refinement(s, pb, fr, codes);
    try {
        if (!refinement.run(steps)) return false;
    } catch (const std::bad_alloc&) {
        // No room for the refinement's arrays: its arrays go, and an
        // elimination, which needs none of them, solves the problem.
        s.work.release();
        return false;
    }
    if (pb.keep_for_refinement) keep_solution(s, pb);
    s.stats.refinement_steps = steps;
    s.stats.refinement_pass_bytes = refinement.pass_bytes();
    s.stats.elimination_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

// The figures of the stored equations in the stats of this call.
void record_store_figures(FrontalState& s, bool eliminated) {
    s.stats.equations = s.store.equations;
    s.stats.max_front = s.store.max_front;
    s.stats.elimination_flops = eliminated ? s.store.flops : 0.0;
    s.stats.stored_bytes = s.store.mem_bytes;
    s.stats.spilled_bytes = s.store.spill_bytes;
}

// The eliminated equations of a problem of `ntotv` variables and a front of
// `capacity` slots, as the elimination keeps them: each row about half the
// capacity long (a mat of 7,401 8-node nodes keeps 72 MB against the 92 MB
// of this estimate).
std::size_t equation_bytes_estimate(std::size_t ntotv, int capacity) {
    return ntotv * static_cast<std::size_t>(capacity) / 2 * sizeof(double);
}

// How a call uses the stored equations.
enum class Use {
    Decide,     // reused when they were made of the same matrices, else a refinement or an elimination
    Eliminate,  // always a new elimination
    Stored,     // the caller's word that the matrices are those of the stored equations
};

// The front and the restraint codes of the problem, sized; the scratch
// units rewound and the connectivity checked. A status, 0 when the
// elimination can start.
int prepare_front(FrontalState& s, const FrontalProblem& pb, fio::Units* units, Front& fr, std::vector<int>& codes) {
    const std::size_t ntotv = static_cast<std::size_t>(std::max(pb.npoin, 0)) * 6;
    const int C = std::max(pb.front_capacity, 0);
    fr.blas_products = blas_buffer_taken(std::min(equation_budget(s), equation_bytes_estimate(ntotv, C)));
    try {
        // Room for the variables that wait for elimination besides the front.
        fr.reserve(C > 0 ? C + kDelayedPivots : 0);
    } catch (const std::bad_alloc&) {
        write_memory_failure(units);
        return kStatusAlloc;
    }
    if (unit_open(units, kUnitMessages)) fio::Writer(*units, kUnitMessages).list({"  "});
    try {
        codes.assign(ntotv, 0);
        fr.slot_of.assign(ntotv, -1);
    } catch (const std::bad_alloc&) {
        write_memory_failure(units);
        return kStatusAlloc;
    }
    set_restraints(pb, ntotv, codes);

    if (units != nullptr)
        for (int u : {kUnitFort2, kUnitFort3, kUnitFort4})
            if (units->is_open(u)) units->rewind(u);

    if (!connectivity_valid(pb, units)) {
        s.store.clear();
        return kStatusPivot;
    }
    return 0;
}

// Whether the stored equations serve: the caller says so, or the
// fingerprint of the element matrices tells. A status, 0 when `reuse` is
// decided.
int stored_equations_serve(FrontalState& s, const FrontalProblem& pb, fio::Units* units, Use use, Identity& id,
                           const std::vector<int>& codes, const std::vector<int>& order, bool& reuse) {
    reuse = false;
    if (use == Use::Stored) {
        if (!same_pattern(s, pb, units, id, codes, order)) {
            write_both(units, "no stored equations of this mesh, element order and restraints");
            return kStatusPivot;
        }
#ifndef NDEBUG
        // The caller's word, checked in the builds that check.
        hash_matrices(pb, id);
        assert(id.hash[0] == s.store.stiffness_hash[0] && id.hash[1] == s.store.stiffness_hash[1]);
#endif
        // Narrowed rows serve refinements only: the matrices are eliminated anew.
        reuse = !s.store.narrowed;
    } else if (use == Use::Eliminate || !s.store.narrowed) {
        // (Narrowed equations never serve their matrices by substitution: the
        // fingerprint waits for an elimination, if one follows.)
        hash_matrices(pb, id);
        reuse = use == Use::Decide && store_matches(s, pb, units, id, codes, order);
    }
    return 0;
}

// Returned by solve() where unit 2 could not take a factor on the scratch
// route: the call is made again with the equations in memory.
constexpr int kScratchUnitFailed = -1;

// A factor that could not be written to unit 2: its blocks there are given
// up. On the scratch route the run keeps its equations in memory from now
// on (a line in the listing says why); otherwise the solution ends with the
// file and the cause in the message file.
int spill_failure(FrontalState& s, fio::Units* units, const SpillFailure& f) {
    const bool retry = scratch_route(s);
    s.store.spill.discard();
    s.store.clear();
    if (retry) {
        s.scratch_failed = true;
        if (unit_open(units, kUnitListing))
            fio::Writer(*units, kUnitListing).list({" " + f.text() + ": the equations are kept in memory"});
        return kScratchUnitFailed;
    }
    if (unit_open(units, kUnitMessages)) fio::Writer(*units, kUnitMessages).list({f.text()});
    return kStatusPivot;
}

// Bytes unit 2's file can take: the free room of its file system and what
// the file holds already (rewound, it is written over). Negative where that
// cannot be told, or where the unit is a device (it takes what it takes).
double scratch_unit_room(const FrontalState& s, const std::string& path) {
    struct stat file {};
    double held = 0.0;
    if (::stat(path.c_str(), &file) == 0) {
        if (!S_ISREG(file.st_mode)) return -1.0;
        held = static_cast<double>(file.st_size);
    }
    const double free = s.free_room(path);
    return free < 0.0 ? -1.0 : free + held;
}

// Bytes as the listing line gives them.
std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

// Before an elimination on the scratch route: where unit 2's file system
// cannot hold what the factor writes there (its upper estimate less the
// equations the route keeps in memory), the equations are kept in memory
// from the start, with a line in the listing, in place of filling the disk
// and making the factor again.
void keep_factor_off_a_small_disk(FrontalState& s, const FrontalProblem& pb, fio::Units* units) {
    if (!scratch_route(s) || !unit_open(units, kUnitFort2)) return;
    const std::size_t ntotv = static_cast<std::size_t>(std::max(pb.npoin, 0)) * 6;
    const std::size_t estimate = equation_bytes_estimate(ntotv, std::max(pb.front_capacity, 0));
    const std::size_t in_memory = equation_budget(s);
    if (estimate <= in_memory) return;
    const double need = static_cast<double>(estimate - in_memory);
    const std::string path = units->path(kUnitFort2);
    const double room = scratch_unit_room(s, path);
    if (room < 0.0 || need <= room) return;
    s.scratch_failed = true;
    if (unit_open(units, kUnitListing))
        fio::Writer(*units, kUnitListing)
            .list({" file " + path + " has room for " + megabytes(room) + ", the equations would write up to " +
                   megabytes(need) + " to it: the equations are kept in memory"});
}

int solve(FrontalState& s, const FrontalProblem& pb, fio::Units* units, Use use) {
    using clock = std::chrono::steady_clock;
    const auto t_start = clock::now();
    use_one_blas_thread();
    s.stats = FrontalStats{};

    const int npoin = std::max(pb.npoin, 0), nelem = std::max(pb.nelem, 0), nnode = std::max(pb.nnode, 0);
    const int C = std::max(pb.front_capacity, 0);

    Front& fr = s.elimination.front;
    std::vector<int>& codes = s.elimination.codes;
    if (const int status = prepare_front(s, pb, units, fr, codes)) return status;

    Identity id{npoin,
                nelem,
                nnode,
                C,
                static_cast<std::size_t>(nnode) * nelem,
                static_cast<std::size_t>(6 * nnode) * (6 * nnode + 1) / 2 * nelem,
                {0, 0}};
    std::vector<int> order;
    if (!element_order(pb, order)) {
        write_both(units, "invalid element order");
        s.store.clear();
        return kStatusPivot;
    }
    bool reuse = false;
    if (const int status = stored_equations_serve(s, pb, units, use, id, codes, order, reuse)) return status;

    std::vector<double>& bvals = s.elimination.bvals;
    bvals.clear();
    try {
        if (use == Use::Decide && !reuse && solved_by_refinement(s, pb, units, id, codes, order, fr)) {
            record_store_figures(s, false);
            s.stats.total_seconds = std::chrono::duration<double>(clock::now() - t_start).count();
            return 0;
        }
        if (!reuse) {
            keep_factor_off_a_small_disk(s, pb, units);
            hash_matrices(pb, id);
            renew_store(s, pb, units, id, codes, order);
            fr.F = s.store.front_matrix(fr.C);
        }
        const auto t0 = clock::now();
        if (reuse) {
            reduce_stored_loads(s, pb, fr, bvals);
            s.stats.reused = true;
        } else {
            s.store.positive_definite = true;
            Factorization factorization(s, pb, units, fr, codes, bvals, C);
            s.store.flops = factorization.run();
            s.bending_apart = factorization.bending_apart();
            s.store.front_clear = true;
            if (s.store.spilled_blocks > 0 && !s.store.spill.flush()) spill_failed(s.store.spill.path(), errno);
        }
        s.stats.elimination_seconds = std::chrono::duration<double>(clock::now() - t0).count();
        back_substitution(s, fr, bvals, pb.displacement_increment, pb.support_forces);
        s.store.valid = true;
        if (pb.refine && pb.keep_for_refinement) keep_solution(s, pb);
    } catch (const Failure& f) {
        s.store.clear();
        return f.status;
    } catch (const SpillFailure& f) {
        return spill_failure(s, units, f);
    } catch (const std::bad_alloc&) {
        s.store.clear();
        write_memory_failure(units);
        return kStatusAlloc;
    }

    record_store_figures(s, !reuse);
    s.stats.total_seconds = std::chrono::duration<double>(clock::now() - t_start).count();
    if (!reuse) s.factor_stats = s.stats;
    return 0;
}

// Names the node and freedom of a zero pivot, in the listing and the message
// file: the elements and supports leave that freedom without stiffness.
void report_mechanism(RunState& st, long long variable) {
    static const char* const kFreedom[6] = {"x displacement", "y displacement", "z displacement",
                                            "x rotation",     "y rotation",     "z rotation"};
    const long long node = (variable - 1) / 6 + 1;
    const int component = static_cast<int>((variable - 1) % 6);
    const long long id = node >= 1 && static_cast<std::size_t>(node) <= st.node_ids.size() ? st.node_ids(node) : node;
    write_both(&st.units, " zero pivot at node " + std::to_string(id) + ", freedom " + std::to_string(component + 1) +
                              " (" + kFreedom[component] +
                              "): the model has a mechanism (a zero-energy mode of the chosen elements and supports)");
}

}  // namespace

FrontalSolver::FrontalSolver() : state_(std::make_unique<FrontalState>()) {}
FrontalSolver::~FrontalSolver() = default;

namespace {

// One call; made again with the equations in memory where unit 2 could not
// take them.
int solve_call(FrontalState& s, const FrontalProblem& pb, fio::Units* units, Use use) {
    const int status = solve(s, pb, units, use);
    return status == kScratchUnitFailed ? solve(s, pb, units, use) : status;
}

}  // namespace

int FrontalSolver::solve(const FrontalProblem& problem, fio::Units* units) {
    return solve_call(*state_, problem, units, Use::Decide);
}
int FrontalSolver::factorize(const FrontalProblem& problem, fio::Units* units) {
    return solve_call(*state_, problem, units, Use::Eliminate);
}
int FrontalSolver::solve_with_factor(const FrontalProblem& problem, fio::Units* units) {
    return solve_call(*state_, problem, units, Use::Stored);
}

const FrontalStats& FrontalSolver::last_stats() const { return state_->stats; }
const FrontalStats& FrontalSolver::factorization_stats() const { return state_->factor_stats; }

void FrontalSolver::set_memory_budget(std::size_t bytes) { state_->budget = bytes; }
void FrontalSolver::set_factor_on_scratch_unit(bool on) { state_->factor_on_scratch = on; }
void FrontalSolver::set_scratch_factor_memory(std::size_t bytes) { state_->scratch_factor_budget = bytes; }
void FrontalSolver::set_free_room_reading(std::function<double(const std::string&)> reading) {
    state_->free_room = reading ? std::move(reading) : free_room_of;
}
std::size_t FrontalSolver::memory_budget() const { return state_->budget; }
void FrontalSolver::set_narrow_width(int width) { state_->narrow_width = width; }
void FrontalSolver::set_refinement_share(double share) {
    state_->refinement_share = share < 0.0 ? kRefinementShare : share;
}

void FrontalSolver::release() {
    state_->scratch_failed = false;
    state_->store.release();
    state_->work.release();
    state_->elimination.release();
}

namespace {

// The run's system (st.estiff, restraints, connectivity and element order)
// with the element right-hand sides `element_loads`, into `displacement` and
// `support_forces`.
FrontalProblem run_problem(RunState& st, const double* element_loads, double* displacement, double* support_forces) {
    FrontalProblem p;
    p.npoin = st.npoin;
    p.nelem = st.nelem;
    p.nnode = st.nnode;
    p.nvfix = st.nvfix;
    p.front_capacity = st.front_capacity;
    p.restraint_values = st.fixval.data();
    p.displacement_increment = displacement;
    p.element_loads = element_loads;
    p.restraint_nodes = st.fixnod.data();
    p.support_forces = support_forces;
    p.element_stiffness = st.estiff.data();
    p.restraint_codes = st.fixcod.data();
    p.lnods = st.lnods.data();
    if (st.element_order.size() == static_cast<std::size_t>(std::max(st.nelem, 0)))
        p.element_order = st.element_order.data();
    return p;
}

void solve_problem(RunState& st, FrontalCall call, const FrontalProblem& p, int& status) {
    int result = 0;
    switch (call) {
        case FrontalCall::Factorize: result = st.frontal.factorize(p, &st.units); break;
        case FrontalCall::WithFactor: result = st.frontal.solve_with_factor(p, &st.units); break;
        case FrontalCall::Decide: result = st.frontal.solve(p, &st.units); break;
    }
    if (result > 0) status = result;
    const FrontalStats& stats = st.frontal.last_stats();
    if (result == kStatusPivot && stats.zero_pivot_variable > 0) report_mechanism(st, stats.zero_pivot_variable);
}

}  // namespace

void frontal_solve(RunState& st, FrontalCall call, const double* element_loads, double* displacement_increment,
                   double* support_forces, int& status, bool refine, double refinement_tolerance) {
    FrontalProblem p = run_problem(st, element_loads, displacement_increment, support_forces);
    p.refine = refine;
    p.refinement_tolerance = refinement_tolerance;
    solve_problem(st, call, p, status);
}

void frontal_side_solve(RunState& st, const double* element_loads, double* displacement, int& status,
                        double refinement_tolerance) {
    const std::size_t ntotv = static_cast<std::size_t>(std::max(st.npoin, 0)) * 6;
    std::vector<double> support(ntotv, 0.0);
    const std::vector<double> unprescribed(static_cast<std::size_t>(std::max(st.nvfix, 0)) * 6, 0.0);
    FrontalProblem p = run_problem(st, element_loads, displacement, support.data());
    p.restraint_values = unprescribed.data();
    p.refine = true;
    p.refinement_tolerance = refinement_tolerance;
    p.keep_for_refinement = false;
    solve_problem(st, FrontalCall::Decide, p, status);
}

}  // namespace parvane
