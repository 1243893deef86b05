/*
 * Builds, empties and edits the model's tables and parameters. Each model gets a serial from a
 * process-wide counter when it is made. Reset empties everything with Clear, then
 * CreateMissingTables fills each empty table slot, points each new table back at this model and
 * adds the all-members set to the set tables. The setters of the title, time stepping, material
 * table and soil call NoteChange, the title, time stepping and soil setters only when the value
 * differs; the template and mesh setters never do. Lookups by node or element number read indexes
 * that RebuildNodeIndex refreshes from the current rows.
 */
#include "model/ModelData.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// The counter starts at 0 and is pre-incremented, so the first model gets serial 1 and no model
// gets 0, which ModelChangeMark relies on; being atomic, models made on several threads still get
// distinct serials.
std::uint64_t NextModelSerial() {
    static std::atomic<std::uint64_t> made{0};
    return ++made;
}

}  // namespace

ModelData::ModelData() : serial(NextModelSerial()) {}

// Clear deletes the hand-linked lists, which no smart pointer owns.
ModelData::~ModelData() { Clear(); }

// ---------------------------------------------------------------------------
// Lifecycle

void ModelData::Reset() {
    // Clear leaves every table slot null, so every table is then built afresh.
    Clear();
    CreateMissingTables();
}

void ModelData::Clear() {
    // Every table slot ends null, so the slot accessors return null and the counts 0 until
    // CreateMissingTables runs.
    edgeFlags.clear();

    ResetResultsState();  // the whole step chain and its count

    for (auto& t : gridTables) t.reset();
    nodeTable.reset();
    materialTable.reset();
    elementTable.reset();
    for (auto& t : nodalTables) t.reset();
    solverConstraints.reset();
    solverInput = SolverInputRecords{};
    concentratedLoads.reset();
    concentratedStiffness.reset();
    totalConcentratedStiffness.reset();
    edgeLoads.reset();
    edgeStiffness.reset();
    perNodeTable.reset();
    perElementTable.reset();
    for (auto& t : setTables) t.reset();
    storedCutLines.reset();

    cutColumnNames.clear();
    cutRows.clear();
    cutPointsPerLine.clear();
    // The cut-line counts are zeroed together with their vectors so both stay consistent.
    cutLineCount = 0;
    cutColumnCount = 0;
    cutPointTotal = 0;

    FreePatternArrays();
    ClearLists();
}

namespace {

// Deletes a list node by node from its first; the head ends null.
template <class Node>
void DeleteList(Node*& head) {
    // The next link is read before the node is deleted, since its memory is gone afterwards.
    while (head) {
        Node* node = head;
        head = node->next;
        delete node;
    }
}

}  // namespace

void ModelData::ClearLists() {
    DeleteList(nonlinearActions);
    DeleteList(nonlinearSprings);
    DeleteList(nodePaths);
}

void ModelData::CreateMissingTables() {
    // Builds a table only for an empty slot, handing the remaining arguments to its constructor;
    // filled slots are kept untouched, so a loaded model only gains what it lacks.
    auto make = [this](auto& slot, auto... args) {
        using Table = typename std::remove_reference_t<decltype(slot)>::element_type;
        if (!slot) {
            slot = std::make_unique<Table>(args...);
            slot->SetModel(this);
        }
    };

    make(nodeTable);
    make(gridTables[0]);
    make(gridTables[1]);
    // The element table takes the current mesh parameter's nodes per element.
    make(elementTable, nodesPerElement);
    make(materialTable);
    // Slot = code number minus 1: Constraint (1) goes in slot 0 and DistributedStiffness (5) in
    // slot 4, the same offset GetNodalActionTable reads through TableAt.
    for (NodalKind kind : modelcodes::Values<NodalKind>::all)
        make(nodalTables[static_cast<size_t>(CodeNumber(kind) - 1)], kind);
    make(solverConstraints, NodalKind::Constraint);
    make(concentratedLoads, PointKind::Load);
    make(concentratedStiffness, PointKind::Stiffness);
    // This stiffness table is not reachable through GetConcentratedActionTable, which returns only
    // concentratedStiffness for the stiffness kind.
    make(totalConcentratedStiffness, PointKind::Stiffness);
    make(edgeLoads, EdgeKind::Load);
    make(edgeStiffness, EdgeKind::Stiffness);
    for (SetKind kind : modelcodes::Values<SetKind>::all) {
        std::unique_ptr<SetTable>& sets = setTables[static_cast<size_t>(CodeNumber(kind) - 1)];
        make(sets, kind);
        // AddAllSet runs on every set table, the ones already there as well as the new ones.
        sets->AddAllSet();
    }

    // Row counts and indexes are brought up to date before the per-node and per-element working
    // tables are prepared from them.
    nodeTable->CountRows();
    nodeTable->RebuildIndex();
    elementTable->CountRows();
    elementTable->RebuildIndex();
    // The per-node and per-element working tables: one reset row per node
    // (element), kept when the count still fits.
    PrepareExpandedTable(SetKind::Node);
    PrepareExpandedTable(SetKind::Element);

    make(storedCutLines);
}

// ---------------------------------------------------------------------------
// Setters

void ModelData::SetModelTitle(const std::string& newTitle) {
    // Compared before the assignment; an equal title counts no change.
    if (newTitle != title) NoteChange();
    title = newTitle;
}

// The plan dimensions are kept per kind, octagon in planDims1 and circular in planDims2; with no
// template both stay as they were, and GetTemplateParameters reads the matching one back. No
// change is counted.
void ModelData::SetTemplateParameters(const TemplateParameters& parameters) {
    const TemplateParameters& p = parameters;
    templateKind = p.kind;
    templateElementOption = p.elementOption;
    templateIntegration = p.integrationRule;
    if (p.kind == TemplateKind::Octagon) planDims1 = p.planDims;
    if (p.kind == TemplateKind::Circular) planDims2 = p.planDims;
    templateAngle = p.angle;
    sectionDims = p.sectionDims;
    templateLoads = p.loads;
    typicalElementSize = p.elementSize;
}

void ModelData::SetMeshParameters(GridOption option, double length, double width, int div1, int div2,
                                  int nodesPerElem) {
    gridOption = option;
    slabLength = length;
    slabWidth = width;
    divisions1 = div1;
    divisions2 = div2;
    nodesPerElement = nodesPerElem;
}

void ModelData::SetTimeSteppingParameters(const TimeStepping& stepping) {
    // Compared with the stored parameters before any field is overwritten.
    if (stepping != GetTimeSteppingParameters()) NoteChange();
    iterationsPerStep = stepping.iterations;
    initialIncrement = stepping.initialIncrement;
    initialTime = stepping.initialTime;
    finalTime = stepping.finalTime;
    // The minimum increment is capped at the initial increment: minimum 0.5 with initial 0.1
    // stores 0.1.
    minIncrement = std::min(stepping.minIncrement, stepping.initialIncrement);
    errorTolerance = stepping.tolerance;
}

// The copy goes into a new table that replaces the old one, which is destroyed; a change is
// counted even when the contents are equal.
void ModelData::SetMaterialTable(const MaterialTable& table) {
    auto fresh = std::make_unique<MaterialTable>();
    fresh->CopyMaterialTable(table);
    fresh->SetModel(this);
    materialTable = std::move(fresh);
    NoteChange();
}

void ModelData::SetSoilModel(SoilKind model) {
    if (model != soilModel) NoteChange();
    soilModel = model;
}

void ModelData::SetSoilValue(int k, double value) {
    // An index outside the soil values is ignored and counts no change.
    if (k < 0 || k >= static_cast<int>(soilValues.size())) return;
    if (soilValues[static_cast<size_t>(k)] != value) NoteChange();
    soilValues[static_cast<size_t>(k)] = value;
}

// ---------------------------------------------------------------------------
// Getters

EquivalentLoadInput ModelData::GetEquivalentLoadParameters() const {
    const std::array<double, 6>& f = patternLoads;
    const std::array<double, 3>& at = patternCentre;
    // The initializer order (six pattern loads, three centre coordinates, then the ring settings)
    // must match EquivalentLoadInput's fields.
    return {f[0],  f[1],     f[2],        f[3],        f[4],       f[5],        at[0],       at[1],
            at[2], twoRings, ring1Radius, ring1Points, ring1Angle, ring2Radius, ring2Points, ring2Angle};
}

TemplateParameters ModelData::GetTemplateParameters() const {
    // With no template, planDims keeps its default.
    TemplateParameters p{templateKind, templateElementOption, templateIntegration};
    if (templateKind == TemplateKind::Octagon) p.planDims = planDims1;
    if (templateKind == TemplateKind::Circular) p.planDims = planDims2;
    p.angle = templateAngle;
    p.sectionDims = sectionDims;
    p.loads = templateLoads;
    p.elementSize = typicalElementSize;
    return p;
}

void ModelData::GetMeshParameters(GridOption& option, double& length, double& width, int& div1, int& div2,
                                  TemplateElement& elementType) const {
    option = gridOption;
    length = slabLength;
    width = slabWidth;
    div1 = divisions1;
    div2 = divisions2;
    // Any count other than 4 or 8, such as 9 or an unset 0, reads as Quad9.
    elementType = nodesPerElement == 4   ? TemplateElement::Linear4
                  : nodesPerElement == 8 ? TemplateElement::Quad8
                                         : TemplateElement::Quad9;
}

TimeStepping ModelData::GetTimeSteppingParameters() const {
    // The same field order as the setter reads from TimeStepping.
    return {iterationsPerStep, initialIncrement, initialTime, finalTime, minIncrement, errorTolerance};
}

// ---------------------------------------------------------------------------
// Accessors

int ModelData::GetNodeCount() const { return nodeTable ? nodeTable->GetCount() : 0; }

// 0 when there is no element table, as after Clear.
int ModelData::GetElementCount() const { return elementTable ? elementTable->GetCount() : 0; }

namespace {

// Table k (counted from 1) of an array of tables; null outside it.
template <class T, std::size_t N>
T* TableAt(const std::array<std::unique_ptr<T>, N>& tables, int k) {
    const int i = k - 1;
    // k = 1 gives slot 0; k = 0 or k beyond N gives null.
    return i >= 0 && i < static_cast<int>(N) ? tables[static_cast<std::size_t>(i)].get() : nullptr;
}

// Value `index` (counted from 0) of an array; zero outside it.
template <class T, std::size_t N>
T ValueAt(const std::array<T, N>& values, int index) {
    // T{} is 0 for the numeric arrays read here.
    return index >= 0 && index < static_cast<int>(N) ? values[static_cast<std::size_t>(index)] : T{};
}

}  // namespace

NodeTable* ModelData::GetGridTable(GridDirection k) const {
    // Any direction other than X gives the Y table.
    return k == GridDirection::X ? gridTables[0].get() : gridTables[1].get();
}

NodalActionTable* ModelData::GetNodalActionTable(NodalKind k) const { return TableAt(nodalTables, CodeNumber(k)); }

ConcentratedActionTable* ModelData::GetConcentratedActionTable(PointKind k) const {
    // A code other than Load or Stiffness gives null.
    return k == PointKind::Load        ? concentratedLoads.get()
           : k == PointKind::Stiffness ? concentratedStiffness.get()
                                       : nullptr;
}

EdgeActionTable* ModelData::GetEdgeActionTable(EdgeKind k) const {
    return k == EdgeKind::Load ? edgeLoads.get() : k == EdgeKind::Stiffness ? edgeStiffness.get() : nullptr;
}

SetTable* ModelData::GetSetTable(SetKind k) const { return TableAt(setTables, CodeNumber(k)); }

int ModelData::GetResultGroupStart(int g) const { return ValueAt(resultGroupStart, g); }

int ModelData::GetResultGroupSize(int g) const { return ValueAt(resultGroupSize, g); }

double ModelData::GetSoilValue(int k) const { return ValueAt(soilValues, k); }

int ModelData::GetElementMaterial(int i) const {
    // Material 0 when there is no element table or no row i.
    const ElementRow* row = elementTable ? elementTable->RowOrNull(i) : nullptr;
    return row ? row->material : 0;
}

// ---------------------------------------------------------------------------
// Tables at model level

void ModelData::RebuildNodeIndex() {
    // Both lookups are emptied first, so a missing table leaves its lookup finding nothing.
    nodeLookup.Clear();
    elementLookup.Clear();
    if (nodeTable) {
        // Counts and table indexes are refreshed before the lookup reads the numbers of rows 0 to
        // count - 1.
        nodeTable->CountRows();
        nodeTable->RebuildIndex();
        nodeLookup.Rebuild(nodeTable->GetCount(), [&](int j) { return nodeTable->GetNodeId(j); });
    }
    if (elementTable) {
        elementTable->CountRows();
        elementTable->RebuildIndex();
        elementLookup.Rebuild(elementTable->GetCount(), [&](int j) { return elementTable->GetId(j); });
    }
}

// A negative row means no node has the number (callers test row >= 0); it holds only as of the
// last RebuildNodeIndex.
int ModelData::NodeRowOfNumber(int number) const { return nodeLookup.RowOf(number); }

int ModelData::ElementRowOfNumber(int number) const { return elementLookup.RowOf(number); }
