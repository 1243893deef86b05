/*
 * Spreads one force and moment at a point over one or two rings of points around it. Ring offsets
 * come from one angle walk that is used both to sum the squared offsets (syy, szz) and to place
 * the points. Each point gets an equal share of fx, fy and fz, plus a share of the axial force
 * proportional to its offset for each moment. ModelData keeps the result in parallel pattern
 * arrays: patternCount must be set before AllocatePatternArrays sizes them, and the getters read
 * only below that count.
 */
#include "model/EquivalentLoad.h"

#include <cmath>

namespace {

// Values within 1e-14 of zero, inclusive, are stored as exact 0, so a point at 90 degrees gets y
// offset 0 instead of the cos rounding of about 6e-17 times the radius.
constexpr double kClean = 1e-14;

double Clean(double v) { return std::fabs(v) <= kClean ? 0.0 : v; }

struct RingSums {
    double syy = 0;
    double szz = 0;
};

// Calls visit(k, dy, dz) for the points k = 0 .. points - 1 of one ring,
// dy and dz their offsets from the centre. The angle starts at angleDeg and
// advances by repeated addition, so the sums and the points placed later see
// the very same offsets.
template <class Visit>
void ForEachRingPoint(double radius, int points, double angleDeg, Visit visit) {
    const double pi = 2.0 * std::asin(1.0);
    double t = angleDeg * pi / 180.0;
    // Callers reach this only with points > 0. Example: radius 1, 4 points from 0 degrees give
    // offsets (1,0), (0,1), (-1,0), (0,-1), up to rounding.
    const double step = 2.0 * pi / points;
    for (int k = 0; k < points; ++k) {
        visit(k, radius * std::cos(t), radius * std::sin(t));
        t += step;
    }
}

// Accumulates the squared offsets of one ring.
void AddRingSums(double radius, int points, double angleDeg, RingSums& sums) {
    ForEachRingPoint(radius, points, angleDeg, [&](int, double dy, double dz) {
        sums.syy += dy * dy;
        sums.szz += dz * dz;
    });
}

// A sum that is only rounding noise beside the other (points lying on one
// axis) cannot carry a moment about that axis.
bool Negligible(double sum, const RingSums& sums) { return sum <= 1e-12 * (sums.syy + sums.szz); }

}  // namespace

// Example: 2 points at 0 degrees give offsets (r,0) and (-r,0), so szz is only rounding noise and
// a nonzero My gives "My". My is tested first, so it is the one named when both fail.
const char* UncarriedRingMoment(const EquivalentLoadInput& in) {
    if (in.points1 <= 0 || in.radius1 <= 0) return nullptr;
    RingSums sums;
    AddRingSums(in.radius1, in.points1, in.angle1, sums);
    if (in.my != 0 && Negligible(sums.szz, sums)) return "My";
    if (in.mz != 0 && Negligible(sums.syy, sums)) return "Mz";
    return nullptr;
}

std::vector<EquivalentLoadPoint> ComputeEquivalentLoadPoints(const EquivalentLoadInput& in) {
    std::vector<EquivalentLoadPoint> out;
    // An uncarried moment yields no points, so the sums below are never divided by a negligible
    // ring-1 sum.
    if (in.points1 <= 0 || in.radius1 <= 0 || UncarriedRingMoment(in)) return out;

    RingSums sums;
    AddRingSums(in.radius1, in.points1, in.angle1, sums);

    // A second ring with twoRings other than 1, no points or a radius of 0 or less is dropped
    // without notice, and ring 1 is used alone.
    const bool ring2 = in.twoRings == 1 && in.points2 > 0 && in.radius2 > 0;
    // Both rings feed one pair of sums, so the moments are shared over all points of the pattern,
    // not ring by ring.
    if (ring2) AddRingSums(in.radius2, in.points2, in.angle2, sums);

    // Example: fx 12 over 4 ring-1 points and 8 ring-2 points gives each point an axial share of
    // 1.
    const double divisor = static_cast<double>(in.points1) + (ring2 ? in.points2 : 0);
    out.reserve(static_cast<std::size_t>(in.points1) + (ring2 ? in.points2 : 0));

    auto placeRing = [&](double radius, int points, double angleDeg, int ring) {
        ForEachRingPoint(radius, points, angleDeg, [&](int k, double dy, double dz) {
            double axial = in.fx / divisor;
            // Summing the moment share times dy over all points gives -mz, and the dz term sums
            // with dz to my. Example: 4 points of radius 1 have syy 2, so mz 2 gives the point at
            // dy 1 a share of -1 and the point at dy -1 a share of +1.
            if (in.mz != 0) axial -= in.mz * dy / sums.syy;
            if (in.my != 0) axial += in.my * dz / sums.szz;
            EquivalentLoadPoint p;
            p.x = Clean(in.x);
            p.y = Clean(in.y + dy);
            p.z = Clean(in.z + dz);
            p.axial = Clean(axial);
            p.shearY = Clean(in.fy / divisor);
            p.shearZ = Clean(in.fz / divisor);
            p.ring = ring;
            p.number = k + 1;
            out.push_back(p);
        });
    };
    // Ring 1 is placed first, then ring 2, each numbered from 1 within its ring.
    placeRing(in.radius1, in.points1, in.angle1, 0);
    if (ring2) placeRing(in.radius2, in.points2, in.angle2, 1);
    return out;
}

// ---------------------------------------------------------------------------
// The pattern kept with the model.

#include "model/ModelData.h"

void ModelData::ComputeEquivalentLoadPattern() {
    const std::vector<EquivalentLoadPoint> points = ComputeEquivalentLoadPoints(GetEquivalentLoadParameters());
    // The count is set before allocating, because AllocatePatternArrays sizes the arrays by it.
    patternCount = static_cast<int>(points.size());
    AllocatePatternArrays();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const EquivalentLoadPoint& p = points[i];
        patternX[i] = p.x;
        patternY[i] = p.y;
        patternZ[i] = p.z;
        patternAxial[i] = p.axial;
        patternShearY[i] = p.shearY;
        patternShearZ[i] = p.shearZ;
        patternRing[i] = p.ring;
        patternNumber[i] = p.number;
    }
}

void ModelData::AllocatePatternArrays() {
    // With a zero count the vectors keep their earlier contents, but the getters read nothing past
    // patternCount.
    if (patternCount <= 0) return;
    const std::size_t n = static_cast<std::size_t>(patternCount);
    for (std::vector<double>* v : {&patternX, &patternY, &patternZ, &patternAxial, &patternShearY, &patternShearZ})
        v->assign(n, 0.0);
    patternRing.assign(n, 0);
    patternNumber.assign(n, 0);
}

void ModelData::FreePatternArrays() {
    if (patternCount <= 0) return;
    // Swapping with an empty vector releases the storage, which clear would keep.
    for (std::vector<double>* v : {&patternX, &patternY, &patternZ, &patternAxial, &patternShearY, &patternShearZ})
        std::vector<double>().swap(*v);
    std::vector<int>().swap(patternRing);
    std::vector<int>().swap(patternNumber);
    patternCount = 0;
}

namespace {

template <class T>
T PatternValue(const std::vector<T>& v, int count, int i) {
    // Gives 0 for any position out of range. The count is checked along with the size because the
    // vectors can keep an earlier pattern's length when the count drops to zero.
    if (i < 0 || i >= count || static_cast<std::size_t>(i) >= v.size()) return T{};
    return v[static_cast<std::size_t>(i)];
}

}  // namespace

int ModelData::GetEquivLoadPointCount() const { return patternCount; }
double ModelData::GetEquivLoadPointX(int i) const { return PatternValue(patternX, patternCount, i); }
double ModelData::GetEquivLoadPointY(int i) const { return PatternValue(patternY, patternCount, i); }
double ModelData::GetEquivLoadPointZ(int i) const { return PatternValue(patternZ, patternCount, i); }
// Fx, Fy and Fz map to the axial, shear-y and shear-z arrays.
double ModelData::GetEquivLoadFx(int i) const { return PatternValue(patternAxial, patternCount, i); }
double ModelData::GetEquivLoadFy(int i) const { return PatternValue(patternShearY, patternCount, i); }
double ModelData::GetEquivLoadFz(int i) const { return PatternValue(patternShearZ, patternCount, i); }
int ModelData::GetEquivLoadRing(int i) const { return PatternValue(patternRing, patternCount, i); }
int ModelData::GetEquivLoadPointNumber(int i) const { return PatternValue(patternNumber, patternCount, i); }
