// The values a model file may hold but a run cannot take, each named with
// its table and row before the solver sees it: blocks the analysis needs,
// elements naming missing nodes or materials or one node twice, nodes in no
// element, codes that are none of their type's values, concentrated actions
// and ring points of the equivalent load outside the slab (placed as the
// solver places them), cut lines of no length, spring profiles out of order
// and soil or spring values that no soil has. The grids and dialogs refuse
// the same values when they are typed; a file is held to the same rules
// here.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "model/ModelCodes.h"
#include "shapes/ElementPoint.h"
#include "model/ModelData.h"
#include "model/ModelFileText.h"
#include "model/MaterialTable.h"

namespace {

using modelfile::FormatReal;

struct TableName {
    const char* table;
    const char* keyword;
};

const TableName kNodalTables[5] = {
    {"Nodal Constraints", "NODAL_CONSTRAINT_DATA"},
    {"Nodal Loads", "NODAL_LOAD_DATA"},
    {"Nodal Stiffness", "NODAL_STIFFNESS_DATA"},
    {"Distributed Loads", "DISTRIBUTED_LOAD_DATA"},
    {"Distributed Stiffness", "DISTRIBUTED_STIFFNESS_DATA"},
};

// A bound the check works out, to six digits ("0.0125", "2.22507e-308").
std::string Bound(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string RowText(const TableName& t, int row) {
    return std::string(t.table) + " (" + t.keyword + ") row " + std::to_string(row) + ": ";
}

bool IsStiffness(NodalKind kind) { return kind == NodalKind::Stiffness || kind == NodalKind::DistributedStiffness; }

// The segment division codes of the cut lines (points per segment) and the
// interpolation options (1 by shape functions, 2 by averaging).
constexpr int kMaxSegmentDivisionCode = 4;
constexpr int kMaxInterpolationOption = 2;

// Indices of ModelData::soilValues.
enum { kSoilE = 0, kSoilBottomE = 1, kSoilNu = 2, kSoilStiffness = 3, kSoilDepth = 4, kSoilGamma = 5 };

// A plate's Poisson's ratio lies above -1 and below 1 (the solver's rule).
constexpr double kMinPlateNu = -1.0;
constexpr double kMaxPlateNu = 1.0;

// Loads larger than this overflow the products of the analysis (a moment
// of -1e308 turns the iteration to NaN).
constexpr double kMaxLoadValue = 1e100;

// The Mindlin initial stiffness as a multiple of the soil's own stiffness
// (Young's modulus over the slab's size): AddSoilValueFaults.
constexpr double kMinStartStiffness = 1e-6;
constexpr double kMaxStartStiffness = 100.0;

// A soil's Poisson's ratio lies above -1 and below 0.5.
constexpr double kMinSoilNu = -1.0;
constexpr double kMaxSoilNu = 0.5;

}  // namespace

void ModelData::AddBlockAndElementFaults(std::vector<std::string>& faults) const {
    const NodeTable* nodes = GetNodeTable();
    const ElementTable* elements = GetElementTable();
    const int materials = materialTable ? materialTable->GetCount() : 0;
    // (A model without nodes and elements is no mesh yet: the solver
    // refuses it with its own words.)
    const int nodeCount = nodes ? nodes->GetCount() : 0;
    const int elementCount = elements ? elements->GetCount() : 0;
    if (nodeCount == 0 && elementCount > 0) faults.push_back("The model has no nodes (NODE_DATA)");
    if (elementCount == 0 && nodeCount > 0) faults.push_back("The model has no elements (ELEMENT_DATA)");
    if (materials == 0 && elementCount > 0) faults.push_back("The model has no material (MATERIAL_DATA)");
    if (!nodes || !elements) return;
    std::vector<char> used(static_cast<std::size_t>(nodes->GetCount()), 0);
    const int perElement = elements->GetNodesPerElement();
    for (const ElementRow* e = elements->GetHead(); e; e = e->next) {
        const std::string where = "Element " + std::to_string(e->id) + " (ELEMENT_DATA): ";
        if (materials > 0 && (e->material < 1 || e->material > materials))
            faults.push_back(where + "no material " + std::to_string(e->material) +
                             " in the model (MATERIAL_DATA has " + std::to_string(materials) +
                             (materials == 1 ? " row)" : " rows)"));
        for (int a = 0; a < perElement; ++a) {
            const int number = a < static_cast<int>(e->nodes.size()) ? e->nodes[static_cast<std::size_t>(a)] : 0;
            const int row = NodeRowOfNumber(number);
            if (row < 0)
                faults.push_back(where + "no node " + std::to_string(number) + " in the model");
            else
                used[static_cast<std::size_t>(row)] = 1;
        }
    }
    if (elements->GetCount() == 0) return;
    int row = 0;
    for (const NodeRow* n = nodes->GetHead(); n; n = n->next, ++row)
        if (!used[static_cast<std::size_t>(row)])
            faults.push_back("Node " + std::to_string(n->id) + " (NODE_DATA): in no element");
}

void ModelData::AddCodeFaults(std::vector<std::string>& faults) const {
    for (NodalKind kind : modelcodes::Values<NodalKind>::all) {
        const NodalActionTable* t = GetNodalActionTable(kind);
        int row = 0;
        for (const NodalRow* r = t ? t->GetHead() : nullptr; r; r = r->next) {
            ++row;
            for (std::size_t j = 0; j < r->flags.size(); ++j) {
                const std::optional<ActionFlag> flag = ModelCode<ActionFlag>(r->flags[j]);
                if (!flag) {
                    faults.push_back(RowText(kNodalTables[CodeNumber(kind) - 1], row) + "flag " +
                                     std::to_string(r->flags[j]) + " of degree of freedom " + std::to_string(j + 1) +
                                     " is neither 0 nor 1");
                    continue;
                }
                const double value = j < r->values.size() ? r->values[j] : 0.0;
                if (IsStiffness(kind) && *flag == ActionFlag::On && value < 0.0)
                    faults.push_back(RowText(kNodalTables[CodeNumber(kind) - 1], row) + "stiffness " +
                                     FormatReal(value) + " of degree of freedom " + std::to_string(j + 1) +
                                     " is negative");
            }
        }
    }
    // An edge row of degree of freedom 0 acts nowhere in the solver: its
    // load or stiffness would be lost without a word.
    const std::pair<const EdgeActionTable*, TableName> edgeTables[2] = {
        {edgeLoads.get(), {"Edge Loads", "EDGE_LOAD_DATA"}},
        {edgeStiffness.get(), {"Edge Stiffness", "EDGE_STIFFNESS_DATA"}}};
    for (const auto& [table, name] : edgeTables) {
        int row = 0;
        for (const EdgeRow* r = table ? table->GetHead() : nullptr; r; r = r->next) {
            ++row;
            if (r->dof < 1 || r->dof > 6)
                faults.push_back(RowText(name, row) + "degree of freedom " + std::to_string(r->dof) +
                                 " is not one of 1 to 6");
        }
    }
    int row = 0;
    for (const EdgeRow* r = edgeStiffness ? edgeStiffness->GetHead() : nullptr; r; r = r->next) {
        ++row;
        for (double v : r->values)
            if (v < 0.0) {
                faults.push_back(RowText({"Edge Stiffness", "EDGE_STIFFNESS_DATA"}, row) + "stiffness " +
                                 FormatReal(v) + " is negative");
                break;
            }
    }
    if (storedCutLines && storedCutLines->GetCount() > 0) {
        const int division = storedCutLines->GetSegmentDivisionCode();
        const int option = storedCutLines->GetInterpolationOption();
        if (division < 0 || division > kMaxSegmentDivisionCode)
            faults.push_back("Section Cut (CUTLINE_DATA): segment division code " + std::to_string(division) +
                             " is not one of 0 to " + std::to_string(kMaxSegmentDivisionCode));
        if (option < 1 || option > kMaxInterpolationOption)
            faults.push_back("Section Cut (CUTLINE_DATA): interpolation option " + std::to_string(option) +
                             " is not one of 1 to " + std::to_string(kMaxInterpolationOption));
    }
}

void ModelData::AddConcentratedFaults(std::vector<std::string>& faults) const {
    const std::pair<const ConcentratedActionTable*, TableName> tables[3] = {
        {concentratedLoads.get(), {"Concentrated Loads", "CONCENTRATED_LOAD_DATA"}},
        {concentratedStiffness.get(), {"Concentrated Stiffness", "CONCENTRATED_STIFFNESS_DATA"}},
        {totalConcentratedStiffness.get(), {"Total Concentrated Stiffness", "TOTAL_CONCENTRATED_STIFFNESS_DATA"}}};
    for (const auto& [t, name] : tables) {
        int row = 0;
        for (const ConcentratedRow* r = t ? t->GetHead() : nullptr; r; r = r->next) {
            ++row;
            auto at = [&](std::size_t j) { return j < r->coordinates.size() ? r->coordinates[j] : 0.0; };
            double xi = 0.0, eta = 0.0;
            // The grid's rule: the point must lie in an element.
            if (LocateElementAtPoint(at(0), at(1), at(2), xi, eta) < 0)
                faults.push_back(RowText(name, row) + "coordinate " + FormatReal(at(0)) + ", " + FormatReal(at(1)) +
                                 ", " + FormatReal(at(2)) + " is outside of model limits");
            if (t == concentratedLoads.get()) continue;
            for (double v : r->values)
                if (v < 0.0) {
                    faults.push_back(RowText(name, row) + "stiffness " + FormatReal(v) + " is negative");
                    break;
                }
        }
    }
}

void ModelData::AddSoilAndSpringFaults(std::vector<std::string>& faults) const {
    if (!ModelCode<SoilKind>(CodeNumber(soilModel)))
        faults.push_back("Soil Stiffness: soil model " + std::to_string(CodeNumber(soilModel)) +
                         " is not one of 0, 1 and 2");
    int index = 0;
    for (const NonlinearSpring* s = nonlinearSprings; s; s = s->next) {
        ++index;
        const int point = DescendingSpringPoint(*s);
        if (point > 0)
            faults.push_back("Nonlinear spring \"" + s->name + "\" (NONLINEAR_SPRING_DATA) point " +
                             std::to_string(point) + ": " + kSpringOrderRule);
    }
}

std::vector<ModelData::SoilValueFault> ModelData::SoilValueFaults(SoilKind soilModel,
                                                                  const std::array<double, 6>& values) {
    std::vector<SoilValueFault> faults;
    const std::optional<SoilKind> soil = ModelCode<SoilKind>(CodeNumber(soilModel));
    if (!soil || *soil == SoilKind::Winkler) return faults;
    const bool mindlin = *soil == SoilKind::Mindlin;
    const std::string of = std::string(" of the ") + (mindlin ? "Mindlin" : "Vlasov") + " soil";
    // A value above 0 but below the smallest normal number (1e-320) has lost
    // its digits: the soil's sums divide by it or square it to 0.
    auto above0 = [&](int k, const char* what) {
        const double v = values[static_cast<std::size_t>(k)];
        if (!(v > 0.0))
            faults.push_back({k, what + FormatReal(v) + of + " must be above 0"});
        else if (v < std::numeric_limits<double>::min())
            faults.push_back({k, what + FormatReal(v) + of + " is too small: it must be at least " +
                                     Bound(std::numeric_limits<double>::min())});
    };
    const double nu = values[kSoilNu];
    if (!(nu > kMinSoilNu && nu < kMaxSoilNu))
        faults.push_back({kSoilNu, "Poisson's ratio " + FormatReal(nu) + of + " must lie between -1 and 0.5"});
    if (mindlin) {
        above0(kSoilE, "Young's modulus ");
        // The starting value of the soil iteration: every positive value
        // gives the same settlement, a negative one a slab moving against
        // its load.
        above0(kSoilStiffness, "initial stiffness ");
    } else {
        above0(kSoilE, "Young's modulus ");
        above0(kSoilBottomE, "Young's modulus at the bottom ");
        above0(kSoilDepth, "soil depth ");
        above0(kSoilGamma, "initial gamma ");
    }
    return faults;
}

void ModelData::AddSoilValueFaults(std::vector<std::string>& faults) const {
    const char* where = soilModel == SoilKind::Mindlin ? "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): "
                                                       : "Soil Stiffness (SOIL_STIFFNESS_DATA_VLASOV): ";
    const std::vector<SoilValueFault> own = SoilValueFaults(soilModel, soilValues);
    for (const SoilValueFault& f : own) faults.push_back(where + f.text);
    if (soilModel != SoilKind::Mindlin || !own.empty()) return;
    // The initial stiffness only starts the soil iteration, but the first
    // solution takes it as springs beside the slab: far below or above the
    // soil's own stiffness (E over the slab's size) the elimination sees
    // the slab as free, or its bending as nothing, and stops at a
    // "mechanism". Measured on slabs of 4-, 8- and 9-node elements, these
    // bounds keep a margin of 10 and more to both failures.
    const NodeTable* nodes = GetNodeTable();
    if (!nodes || nodes->GetCount() == 0) return;
    const double size = BoxOfNodes(nodes, nodes->GetCount()).PlanSize();
    if (!(size > 0.0)) return;
    const double own0 = soilValues[kSoilE] / size, k0 = soilValues[kSoilStiffness];
    const double least = kMinStartStiffness * own0, most = kMaxStartStiffness * own0;
    if (k0 >= least && k0 <= most) return;
    faults.push_back(std::string(where) + "initial stiffness " + FormatReal(k0) +
                     " of the Mindlin soil must lie between " + Bound(least) + " and " + Bound(most) + " (" +
                     FormatReal(kMinStartStiffness) + " to " + FormatReal(kMaxStartStiffness) +
                     " times Young's modulus " + FormatReal(soilValues[kSoilE]) + " over the slab's size " +
                     FormatReal(size) + ")");
}

void ModelData::AddPatternPointFaults(std::vector<std::string>& faults) const {
    for (int i = 0; i < patternCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (k >= patternX.size() || k >= patternY.size() || k >= patternZ.size()) break;
        double xi = 0.0, eta = 0.0;
        if (LocateElementAtPoint(patternX[k], patternY[k], patternZ[k], xi, eta) >= 0) continue;
        const int ring = k < patternRing.size() ? patternRing[k] + 1 : 1;
        const int number = k < patternNumber.size() ? patternNumber[k] : i + 1;
        faults.push_back("Equivalent Concentrated Loads (EQUIV_CONCENTRATED_LOAD_DATA) ring " + std::to_string(ring) +
                         " point " + std::to_string(number) + ": coordinate " + FormatReal(patternX[k]) + ", " +
                         FormatReal(patternY[k]) + ", " + FormatReal(patternZ[k]) + " is outside of model limits");
    }
}

void ModelData::AddRingFaults(std::vector<std::string>& faults) const {
    const EquivalentLoadInput in = GetEquivalentLoadParameters();
    // Ring 1 is written and read whenever it has points; ring 2 when the
    // flag asks for it and it has points.
    if (in.points1 <= 0) return;
    const std::string where = "Equivalent Concentrated Loads (EQUIV_CONCENTRATED_LOAD_DATA): ";
    if (!(in.radius1 > 0.0)) faults.push_back(where + "ring 1 radius " + FormatReal(in.radius1) + " must be above 0");
    if (in.twoRings != 0 && in.twoRings != 1)
        faults.push_back(where + "the two-rings flag " + std::to_string(in.twoRings) + " is neither 0 nor 1");
    else if (in.twoRings == 1 && in.points2 > 0 && !(in.radius2 > 0.0))
        faults.push_back(where + "ring 2 radius " + FormatReal(in.radius2) + " must be above 0");
    if (const char* moment = UncarriedRingMoment(in))
        faults.push_back(where + "ring 1: " +
                         (in.points1 == 1 ? std::string("the point lies on one line with the centre")
                                          : "the " + std::to_string(in.points1) + " points lie on one line") +
                         " and cannot carry " + moment);
}

void ModelData::AddMaterialFaults(std::vector<std::string>& faults) const {
    int row = 0;
    for (const MaterialRow* m = materialTable ? materialTable->GetHead() : nullptr; m; m = m->next) {
        const std::string at = RowText({"Material Properties", "MATERIAL_DATA"}, ++row);
        // The solver's own rules, which it gives with the material's position
        // only.
        if (!(m->E >= std::numeric_limits<double>::min()))
            faults.push_back(at + "Young's modulus " + FormatReal(m->E) + " must be above 0");
        if (!(m->nu > kMinPlateNu && m->nu < kMaxPlateNu))
            faults.push_back(at + "Poisson's ratio " + FormatReal(m->nu) + " must lie between -1 and 1");
        if (!(m->thickness >= std::numeric_limits<double>::min()))
            faults.push_back(at + "thickness " + FormatReal(m->thickness) + " must be above 0");
    }
}

void ModelData::AddLoadSizeFaults(std::vector<std::string>& faults) const {
    const auto beyond = [](double v) { return !(std::fabs(v) <= kMaxLoadValue); };
    const std::string range = " is beyond the range " + FormatReal(-kMaxLoadValue) + " to " + FormatReal(kMaxLoadValue);
    for (NodalKind kind : {NodalKind::Load, NodalKind::DistributedLoad}) {
        const NodalActionTable* t = GetNodalActionTable(kind);
        int row = 0;
        for (const NodalRow* r = t ? t->GetHead() : nullptr; r; r = r->next) {
            ++row;
            for (std::size_t j = 0; j < r->values.size() && j < r->flags.size(); ++j)
                if (Acts(r->flags[j]) && beyond(r->values[j])) {
                    faults.push_back(RowText(kNodalTables[CodeNumber(kind) - 1], row) + "load " +
                                     FormatReal(r->values[j]) + " of degree of freedom " + std::to_string(j + 1) +
                                     range);
                    break;
                }
        }
    }
    int row = 0;
    for (const ConcentratedRow* r = concentratedLoads ? concentratedLoads->GetHead() : nullptr; r; r = r->next) {
        ++row;
        for (std::size_t j = 0; j < r->values.size(); ++j)
            if (beyond(r->values[j])) {
                faults.push_back(RowText({"Concentrated Loads", "CONCENTRATED_LOAD_DATA"}, row) + "load " +
                                 FormatReal(r->values[j]) + " of degree of freedom " + std::to_string(j + 1) + range);
                break;
            }
    }
    row = 0;
    for (const EdgeRow* r = edgeLoads ? edgeLoads->GetHead() : nullptr; r; r = r->next) {
        ++row;
        for (double v : r->values)
            if (beyond(v)) {
                faults.push_back(RowText({"Edge Loads", "EDGE_LOAD_DATA"}, row) + "load " + FormatReal(v) + range);
                break;
            }
    }
    if (ring1Points <= 0) return;
    static const char* const kPatternLoads[6] = {"Fx", "Fy", "Fz", "Mx", "My", "Mz"};
    for (std::size_t j = 0; j < patternLoads.size(); ++j)
        if (beyond(patternLoads[j]))
            faults.push_back(std::string("Equivalent Concentrated Loads (EQUIV_CONCENTRATED_LOAD_DATA): ") +
                             kPatternLoads[j] + " " + FormatReal(patternLoads[j]) + range);
}

void ModelData::AddHoldFaults(std::vector<std::string>& faults) const {
    if (GetNodeCount() == 0 || GetElementCount() == 0 || SlabHeldAcrossItsPlane()) return;
    faults.push_back(
        "Nothing holds the slab across its plane: the model has no soil model and no nodal constraint, spring or "
        "stiffness in x, so the slab can move in x as a rigid body. Please define a soil model, springs in x or "
        "nodal constraints in x to remove this rigid body motion.");
}

bool ModelData::SlabHeldAcrossItsPlane() const {
    if (soilModel == SoilKind::Mindlin || soilModel == SoilKind::Vlasov) return true;
    // A row holds in x when its first component acts (a constraint by its
    // flag, a spring by its flag and a value) on a node or element.
    const std::pair<NodalKind, bool> nodal[3] = {
        {NodalKind::Constraint, true}, {NodalKind::Stiffness, false}, {NodalKind::DistributedStiffness, false}};
    for (const auto& [kind, flagAlone] : nodal) {
        const NodalActionTable* t = GetNodalActionTable(kind);
        for (const NodalRow* r = t ? t->GetHead() : nullptr; r; r = r->next) {
            const bool acts =
                !r->flags.empty() && Acts(r->flags[0]) && (flagAlone || (!r->values.empty() && r->values[0] != 0.0));
            if (acts && !TargetNumbers(TargetOf(kind), r->target).empty()) return true;
        }
    }
    for (const ConcentratedActionTable* t : {concentratedStiffness.get(), totalConcentratedStiffness.get()})
        for (const ConcentratedRow* r = t ? t->GetHead() : nullptr; r; r = r->next)
            if (!r->values.empty() && r->values[0] != 0.0) return true;
    for (const EdgeRow* r = edgeStiffness ? edgeStiffness->GetHead() : nullptr; r; r = r->next) {
        if (r->dof != 1 || (r->values[0] == 0.0 && r->values[1] == 0.0 && r->values[2] == 0.0)) continue;
        EdgeActionTable one;
        one.AddEdgeActionRow(r->target, r->side, r->dof, r->values);
        if (CountEdgeExpansion(&one) > 0) return true;
    }
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next)
        if (!a->nodes.empty()) return true;
    return false;
}

void ModelData::AddCutLineLengthFaults(std::vector<std::string>& faults) const {
    int row = 0;
    for (const CutLineRow* r = storedCutLines ? storedCutLines->GetHead() : nullptr; r; r = r->next) {
        ++row;
        if (CutLineTable::HasNoLength(r->startY, r->startZ, r->endY, r->endZ))
            faults.push_back(RowText({"Section Cut", "CUTLINE_DATA"}, row) + "the line from " + FormatReal(r->startY) +
                             ", " + FormatReal(r->startZ) + " to " + FormatReal(r->endY) + ", " + FormatReal(r->endZ) +
                             " has no length");
    }
}

void ModelData::AddRepeatedNodeFaults(std::vector<std::string>& faults) const {
    const ElementTable* elements = GetElementTable();
    if (!elements) return;
    const std::size_t perElement = static_cast<std::size_t>(ElementKindNodeCount(elements->GetNodesPerElement()));
    for (const ElementRow* e = elements->GetHead(); e; e = e->next) {
        const std::size_t count = std::min(perElement, e->nodes.size());
        for (std::size_t a = 1; a < count; ++a) {
            const auto first =
                std::find(e->nodes.begin(), e->nodes.begin() + static_cast<std::ptrdiff_t>(a), e->nodes[a]);
            if (first == e->nodes.begin() + static_cast<std::ptrdiff_t>(a)) continue;
            faults.push_back("Element " + std::to_string(e->id) + " (ELEMENT_DATA): node " +
                             std::to_string(e->nodes[a]) + " is named twice (as its node " +
                             std::to_string(first - e->nodes.begin() + 1) + " and its node " + std::to_string(a + 1) +
                             ")");
            break;
        }
    }
}

int ModelData::DescendingSpringPoint(const NonlinearSpring& profile) {
    const std::size_t n = std::min(profile.deformations.size(), profile.forces.size());
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (profile.deformations[i] > profile.deformations[i + 1] || profile.forces[i] > profile.forces[i + 1])
            return static_cast<int>(i) + 2;
    return 0;
}

std::vector<std::string> ModelData::InputFaults() const {
    std::vector<std::string> faults;
    AddBlockAndElementFaults(faults);
    AddCodeFaults(faults);
    AddConcentratedFaults(faults);
    AddSoilAndSpringFaults(faults);
    AddSoilValueFaults(faults);
    AddPatternPointFaults(faults);
    AddRingFaults(faults);
    AddMaterialFaults(faults);
    AddLoadSizeFaults(faults);
    AddHoldFaults(faults);
    AddCutLineLengthFaults(faults);
    AddRepeatedNodeFaults(faults);
    return faults;
}

bool ModelData::CheckInputValues(std::ostream& out) const {
    const std::vector<std::string> faults = InputFaults();
    for (const std::string& fault : faults) out << "    Error:\n      " << fault << '\n';
    return !faults.empty();
}
