// Anderson mixing of the half-space soil iteration (anderson_step in
// half_space.h): the iterates of the iteration combined into the step that
// their residuals predict to leave none.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "solver/soils/half_space.h"

namespace parvane {

namespace {

// Iterates of the soil iteration that the acceleration combines.
constexpr std::size_t kAndersonDepth = 5;
// Values per kept iterate at least: a history long against the values fits
// their residuals instead of predicting them (a slab of a few corners
// stalls).
constexpr std::size_t kValuesPerIterate = 3;

// The share of the mean below which a value mixed in logarithms weighs in
// the fit of the mixture in proportion to itself (see anderson_step).
constexpr double kFaintShare = 0.5;

// How far (in the logarithm) a value mixed in logarithms may stray from its
// plain update.
constexpr double kLogReach = 1.3862943611198906;  // log 4

// Values mixed as they are with `bounded` (see anderson_step): those whose
// plain update exceeds kLeadingShare times the mean of the plain updates
// lead the unweighted fit, and stay within kLeadingReach times their plain
// update: where the mixture would throw one of them further, the whole
// mixed step is shortened, every value going the same share of its way from
// its plain update to the mixture.  Held one by one at the bound, the
// leading values left their neighbours where the full step put them, and
// some runs took longer than without the bound (a 12 x 6 m 8-node mat
// under a wall and a column from 500: 42 updates without it, 49 holding
// the values one by one, 28 with the step shortened).  The values below
// the share set no bound: a fading value's answer lies at zero, and the
// mixture carries it there faster than its plain update does.
constexpr double kLeadingShare = 2.0;
constexpr double kLeadingReach = 2.0;


// The differences of consecutive residuals of `h`, each entry times its
// weight (none: all 1), orthonormalised (modified Gram-Schmidt) into
// Q R = W dF; columns that add nothing are dropped.  For each kept column,
// dx holds dX + dF (iterate plus residual difference, unweighted), the step
// that the Anderson mixture combines with the same coefficients.
void residual_differences(const AndersonHistory& h, std::size_t n, const std::vector<double>& weight,
                          std::vector<std::vector<double>>& q, std::vector<std::vector<double>>& r,
                          std::vector<std::vector<double>>& dx) {
    const std::size_t m = h.iterates.size() - 1;
    for (std::size_t j = 0; j < m; ++j) {
        std::vector<double> df(n), step(n);
        for (std::size_t i = 0; i < n; ++i) {
            df[i] = h.residuals[j + 1][i] - h.residuals[j][i];
            step[i] = h.iterates[j + 1][i] - h.iterates[j][i] + df[i];
            if (!weight.empty()) df[i] *= weight[i];
        }
        double before = 0;
        for (double v : df) before += v * v;
        std::vector<double> rj(q.size() + 1, 0.0);  // r[j][i], i <= j
        for (std::size_t k = 0; k < q.size(); ++k) {
            double d = 0;
            for (std::size_t i = 0; i < n; ++i) d += q[k][i] * df[i];
            rj[k] = d;
            for (std::size_t i = 0; i < n; ++i) df[i] -= d * q[k][i];
        }
        double norm = 0;
        for (double v : df) norm += v * v;
        if (!(norm > 1e-20 * before) || !(norm > 0)) continue;
        norm = std::sqrt(norm);
        for (double& v : df) v /= norm;
        rj.back() = norm;
        q.push_back(std::move(df));
        r.push_back(std::move(rj));
        dx.push_back(std::move(step));
    }
}

}  // namespace

namespace {

// The Anderson mixture of anderson_step over the values as given;
// `positive` keeps the values positive (a mixed value that is not takes
// the plain one); `weight` (none: all 1) weighs each value's residual in the
// least-squares fit of the mixture.
void anderson_mix(AndersonHistory& h, const std::vector<double>& x, const std::vector<double>& fresh,
                  std::vector<double>& next, bool positive, const std::vector<double>& weight = {}) {
    const std::size_t n = x.size();
    next = fresh;
    // Iterates of another length belong to another set of values.
    if (!h.iterates.empty() && h.iterates.front().size() != n) h.clear();
    std::vector<double> f(n);
    for (std::size_t i = 0; i < n; ++i) f[i] = fresh[i] - x[i];
    h.iterates.push_back(x);
    h.residuals.push_back(f);
    const std::size_t depth = std::min(kAndersonDepth, std::max<std::size_t>(1, n / kValuesPerIterate));
    while (h.iterates.size() > depth + 1) {
        h.iterates.erase(h.iterates.begin());
        h.residuals.erase(h.residuals.begin());
    }
    if (h.iterates.size() < 2) return;

    std::vector<std::vector<double>> q, r, dx;
    residual_differences(h, n, weight, q, r, dx);
    const std::size_t k = q.size();
    if (k == 0) return;
    // gamma = R^-1 Q^T f.
    std::vector<double> g(k, 0.0);
    for (std::size_t j = 0; j < k; ++j)
        for (std::size_t i = 0; i < n; ++i) g[j] += q[j][i] * f[i] * (weight.empty() ? 1.0 : weight[i]);
    for (std::size_t j = k; j-- > 0;) {
        for (std::size_t l = j + 1; l < k; ++l) g[j] -= r[l][j] * g[l];
        g[j] /= r[j][j];
    }
    std::vector<double> mixed(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = x[i] + f[i];
        for (std::size_t j = 0; j < k; ++j) v -= g[j] * dx[j][i];
        if (!std::isfinite(v)) {
            // The prediction is lost: plain step, fresh history.
            h.clear();
            return;
        }
        // A value the prediction drives to zero or below (a stiffness that the
        // plain update shrinks towards zero) takes the plain step.
        mixed[i] = v > 0.0 || !positive ? v : fresh[i];
    }
    next = std::move(mixed);
}

// The mixture `next` of plain updates `fresh` taken only so far from them
// that every leading value (kLeadingShare) stays within kLeadingReach of its
// plain update.  Every value goes the same share of its way, so that the
// step keeps the mixture's direction (and, between two positive values,
// stays positive).
void keep_leading_values_near(const std::vector<double>& fresh, std::vector<double>& next) {
    if (fresh.empty()) return;
    double mean = 0;
    for (double v : fresh) mean += v;
    mean /= static_cast<double>(fresh.size());
    double share = 1.0;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (!(fresh[i] > kLeadingShare * mean)) continue;
        const double step = next[i] - fresh[i];
        if (next[i] < fresh[i] / kLeadingReach) share = std::min(share, (fresh[i] / kLeadingReach - fresh[i]) / step);
        if (next[i] > fresh[i] * kLeadingReach) share = std::min(share, (fresh[i] * kLeadingReach - fresh[i]) / step);
    }
    if (share < 1.0)
        for (std::size_t i = 0; i < next.size(); ++i) next[i] = fresh[i] + share * (next[i] - fresh[i]);
}

}  // namespace

// Anderson mixing of the iteration x <- G(x) with the residual f = G(x) - x:
// the step that the last few iterates predict would leave no residual
// (least squares over the residual differences), taken when every stiffness
// it gives is positive and finite; otherwise the plain step G(x).  The fixed
// point is the same, since the mixed step equals G(x) when the residual is 0.
// Mixed in logarithms, the update "value times a ratio" becomes a sum, each
// value's residual is its relative change, and exp keeps every value
// positive; the fit of the mixture weighs those changes by the values.
void anderson_step(AndersonHistory& h, const std::vector<double>& x, const std::vector<double>& fresh,
                   std::vector<double>& next, bool logarithmic, bool bounded) {
    if (!logarithmic) {
        anderson_mix(h, x, fresh, next, true);
        if (bounded) keep_leading_values_near(fresh, next);
        return;
    }
    std::vector<double> lx(x.size()), lfresh(fresh.size()), mixed;
    for (std::size_t i = 0; i < x.size(); ++i) lx[i] = std::log(x[i]);
    for (std::size_t i = 0; i < fresh.size(); ++i) lfresh[i] = std::log(fresh[i]);
    // The fit weighs each value's relative change by the value over their
    // mean: a value far below the others (the soil where the slab hardly
    // presses it) swings by large shares while its pressure changes next to
    // nothing, and fitted at full weight it throws the mixture of the others
    // off at every step.
    double mean = 0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(std::max<std::size_t>(x.size(), 1));
    std::vector<double> weight(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) weight[i] = std::min(1.0, x[i] / (kFaintShare * mean));
    anderson_mix(h, lx, lfresh, mixed, false, weight);
    next.resize(mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        next[i] = std::exp(std::clamp(mixed[i], lfresh[i] - kLogReach, lfresh[i] + kLogReach));
        if (!(next[i] > 0.0) || !std::isfinite(next[i])) next[i] = fresh[i];
    }
}

namespace {

// x += the combination of the Krylov basis that solves the least-squares
// problem GMRES built: `columns` hold the Hessenberg columns turned upper
// triangular by its rotations, `rhs` the rotated right-hand side.
void add_least_squares_combination(const std::vector<std::vector<double>>& columns, const std::vector<double>& rhs,
                                   const std::vector<std::vector<double>>& basis, std::vector<double>& x) {
    const std::size_t m = columns.size();
    std::vector<double> z(m, 0.0);
    for (std::size_t i = m; i-- > 0;) {
        double sum = rhs[i];
        for (std::size_t j = i + 1; j < m; ++j) sum -= columns[j][i] * z[j];
        z[i] = columns[i][i] != 0.0 ? sum / columns[i][i] : 0.0;
    }
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = 0; i < x.size(); ++i) x[i] += z[j] * basis[j][i];
}

}  // namespace

bool gmres_solve(const std::function<bool(const std::vector<double>&, std::vector<double>&)>& apply,
                 const std::vector<double>& b, std::vector<double>& x, int most, double share, int& used) {
    const std::size_t n = b.size();
    auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
        return std::inner_product(u.begin(), u.end(), v.begin(), 0.0);
    };
    x.assign(n, 0.0);
    used = 0;
    const double size = std::sqrt(dot(b, b));
    if (!(size > 0.0) || most < 1) return true;
    // Arnoldi with modified Gram-Schmidt; the Hessenberg columns are turned
    // upper triangular by Givens rotations as they come, so that the
    // residual of the least-squares solution is known at every product.
    std::vector<std::vector<double>> basis(1, b), columns;
    for (double& v : basis[0]) v /= size;
    std::vector<double> cosines, sines, rhs(1, size);
    for (int k = 0; k < most; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        std::vector<double> v;
        if (!apply(basis[kk], v)) return false;
        ++used;
        std::vector<double> h(kk + 2, 0.0);
        for (std::size_t i = 0; i <= kk; ++i) {
            h[i] = dot(v, basis[i]);
            for (std::size_t j = 0; j < n; ++j) v[j] -= h[i] * basis[i][j];
        }
        const double norm = std::sqrt(dot(v, v));
        h[kk + 1] = norm;
        for (std::size_t i = 0; i < kk; ++i) {
            const double a = h[i], c = h[i + 1];
            h[i] = cosines[i] * a + sines[i] * c;
            h[i + 1] = -sines[i] * a + cosines[i] * c;
        }
        const double r = std::hypot(h[kk], h[kk + 1]);
        cosines.push_back(r > 0.0 ? h[kk] / r : 1.0);
        sines.push_back(r > 0.0 ? h[kk + 1] / r : 0.0);
        h[kk] = r;
        h[kk + 1] = 0.0;
        rhs.push_back(-sines.back() * rhs[kk]);
        rhs[kk] *= cosines.back();
        columns.push_back(std::move(h));
        if (std::fabs(rhs.back()) <= share * size || !(norm > 0.0)) break;
        for (double& e : v) e /= norm;
        basis.push_back(std::move(v));
    }
    add_least_squares_combination(columns, rhs, basis, x);
    return true;
}

}  // namespace parvane
