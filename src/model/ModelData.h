#pragma once
// The in-memory model of the open document: every input table, the three
// named lists, the equivalent concentrated load pattern, template and mesh
// parameters, time stepping and soil values, results read back from the
// solver, and the values the drawing keeps with the model.
//
// A plain record: fields are public so that the model file, solver input,
// check, result and drawing code can work on them directly. The model owns
// every table (each table's back pointer names the model), the lists and the
// result steps.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/DataTable.h"
#include "model/EquivalentLoad.h"
#include "platform/ui/Failure.h"
#include "model/MeshImport.h"
#include "model/ModelCodes.h"
#include "model/ModelLists.h"
#include "model/ModelParameters.h"
#include "model/NodeBox.h"
#include "model/NumberIndex.h"
#include "model/ResultStep.h"
#include "model/ResultsReadFailure.h"
#include "model/TextParse.h"

// What ModelData::ReadModelFile gives back: a Failure with the text the user
// is shown, and the reader's code for the kind of fault (the codes listed in
// ModelFile.h; 0 when the file was read).
using ModelReadFailure = Failure;

// The first word of a model file (its version tag), or why there is none:
// the file cannot be read, holds no word, or begins with a word longer than
// any the model file holds.
namespace setwalk {
class SetLookup;
}

struct FirstWord {
    std::string word;
    Failure failed;
};

class ModelData {
public:
    ModelData();
    ~ModelData();
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;

    // A number no other model made in this run carries: it tells a model
    // made afresh (a new, opened or meshed one) from the one it replaced,
    // even where the new one takes the old one's place in memory.
    std::uint64_t Serial() const { return serial; }

    // ---- Lifecycle -------------------------------------------------------
    // Clear, redraw flag 0, then CreateMissingTables (a new model).
    void Reset();
    // Releases every table, list, result step, array and cut result; scalar
    // fields (title, version, parameters, soil values, flags) stay.
    void Clear();
    // Creates every missing table, gives each set table its "ALL" set and
    // resets the per-node and per-element working tables.
    void CreateMissingTables();

    // ---- Changes ---------------------------------------------------------
    // Every setter and table replacement that changes the model counts one
    // change; the count is never reset. Whoever keeps the model's file
    // remembers the count it read or wrote (ModelChangeMark) and compares.
    void NoteChange() { ++changeCount; }
    std::uint64_t ChangeCount() const { return changeCount; }

    // ---- Setters (count a change as noted) -------------------------------
    // A change counted when the title differs.
    void SetModelTitle(const std::string& newTitle);
    // Stores the equivalent load, releases the pattern and recomputes it. A
    // change counted when any value differs. (ModelEquivParams.cpp; needs
    // the load pattern code.)
    void SetEquivLoadParameters(const EquivalentLoadInput& load);
    // The same for a load read from the model file: reading is no change.
    void TakeEquivLoadParameters(const EquivalentLoadInput& load);
    // The plan dimensions go to the slots of the octagon or the circle
    // (nowhere without a template). No change counted.
    void SetTemplateParameters(const TemplateParameters& parameters);
    // No change counted.
    void SetMeshParameters(GridOption option, double length, double width, int div1, int div2, int nodesPerElem);
    // A minimum increment larger than the initial one is lowered to it. A
    // change counted when any given value differs.
    void SetTimeSteppingParameters(const TimeStepping& stepping);
    // Replaces the material table by a copy of `table`; a change always counted.
    void SetMaterialTable(const MaterialTable& table);
    // A change counted when the value differs.
    void SetSoilModel(SoilKind model);
    void SetSoilValue(int k, double value);  // k = 0..5
    void SetVersion(const std::string& tag) { version = tag; }

    // ---- Getters ---------------------------------------------------------
    EquivalentLoadInput GetEquivalentLoadParameters() const;
    // The plan dimensions are those of the current template kind; zero
    // without a template.
    TemplateParameters GetTemplateParameters() const;
    // The element type: 4 nodes per element, 8, else 9.
    void GetMeshParameters(GridOption& option, double& length, double& width, int& div1, int& div2,
                           TemplateElement& elementType) const;
    TimeStepping GetTimeSteppingParameters() const;

    // ---- Accessors -------------------------------------------------------
    NodeTable* GetNodeTable() const { return nodeTable.get(); }
    ElementTable* GetElementTable() const { return elementTable.get(); }
    MaterialTable* GetMaterialTable() const { return materialTable.get(); }
    // The model's cut lines (CUTLINE_DATA): what the model file and the
    // solver input carry. The section-cut dialog edits a working copy of
    // its own and stores it back with StoreCutLines.
    CutLineTable* GetStoredCutLines() const { return storedCutLines.get(); }
    // Row count of the node table (0 without one).
    int GetNodeCount() const;
    // Row count of the element table (0 without one).
    int GetElementCount() const;
    // The grid lines of the direction.
    NodeTable* GetGridTable(GridDirection k) const;
    // The table of the kind: NODAL_CONSTRAINT ... DISTRIBUTED_STIFFNESS,
    // CONCENTRATED_LOAD / _STIFFNESS, EDGE_LOAD / _STIFFNESS, NODESET,
    // ELEMENTSET, EDGESET; null for a value outside the kind's values.
    NodalActionTable* GetNodalActionTable(NodalKind k) const;
    ConcentratedActionTable* GetConcentratedActionTable(PointKind k) const;
    EdgeActionTable* GetEdgeActionTable(EdgeKind k) const;
    SetTable* GetSetTable(SetKind k) const;
    std::string GetTitle() const { return title; }
    std::string GetVersion() const { return version; }
    double GetRing1Radius() const { return ring1Radius; }
    int GetResultColumnCount() const { return resultColumnCount; }
    // First column and column count of result group g (0..4); 0 outside.
    int GetResultGroupStart(int g) const;
    int GetResultGroupSize(int g) const;
    int GetStepCount() const { return stepCount; }
    int GetHalvorFlag() const { return halvorFlag; }
    TemplateKind GetTemplateKind() const { return templateKind; }
    SoilKind GetSoilModel() const { return soilModel; }
    double GetSoilValue(int k) const;  // k = 0..5; 0 outside
    // Material index of element row i.
    int GetElementMaterial(int i) const;

    // ---- Tables at model level -------------------------------------------
    // Rebuilds the node-number and element-number maps: entry n - 1 holds the
    // row position of node (element) n, -1 when no row has that number.
    void RebuildNodeIndex();
    // Row position of node (element) `number` through the maps; -1 for an
    // absent number, a number <= 0 or one beyond the map.
    int NodeRowOfNumber(int number) const;
    int ElementRowOfNumber(int number) const;

    // ---- Model lists (ModelLists.cpp) -------------------------------------
    // Append a new empty node at the end of the list and return it.
    NodePath* AppendNodePath();
    NonlinearSpring* AppendNonlinearSpring();
    NonlinearAction* AppendNonlinearAction();
    // Append a node filled from the record (actions: the six copied fields,
    // not the resolved arrays).
    NodePath* AddNodePath(const NodePath& record);
    NonlinearSpring* AddNonlinearSpring(const NonlinearSpring& record);
    NonlinearAction* AddNonlinearAction(const NonlinearAction& record);
    // Overwrite the node at index i; nothing when there is no such node.
    void CopyNodePath(int i, const NodePath& record);
    void CopyNonlinearSpring(int i, const NonlinearSpring& record);
    void CopyNonlinearAction(int i, const NonlinearAction& record);
    // Unlink and delete the node at index i; nothing when there is none.
    void RemoveNodePath(int i);
    void RemoveNonlinearSpring(int i);
    void RemoveNonlinearAction(int i);
    NodePath* NodePathAt(int i) const;
    NonlinearSpring* NonlinearSpringAt(int i) const;
    NonlinearAction* NonlinearActionAt(int i) const;
    NodePath* FirstNodePath() const { return nodePaths; }
    NonlinearSpring* FirstNonlinearSpring() const { return nonlinearSprings; }
    NonlinearAction* FirstNonlinearAction() const { return nonlinearActions; }
    int NodePathCount() const;
    int NonlinearSpringCount() const;
    int NonlinearActionCount() const;
    // First spring of that name (case-sensitive), or null.
    NonlinearSpring* FindNonlinearSpring(const std::string& name) const;
    // Name of the spring at index i, or an empty text.
    std::string NonlinearSpringName(int i) const;
    std::vector<std::string> NonlinearSpringNames() const;
    bool IsSpringNameUsed(const std::string& name) const;
    bool HasNonlinearActionName(const std::string& name) const;
    // True when an action other than the one at index i has that name.
    bool IsActionNameUsed(int i, const std::string& name) const;
    bool HasNodePathName(const std::string& name) const;
    // True when the record differs from the spring at index i in its name, its
    // point count or a value by more than 1e-10; false for no such spring.
    bool IsSpringCurveChanged(int i, const NonlinearSpring& record) const;
    // True when either is null or mode, start, end, name or node list text
    // differ (the node numbers are not compared).
    static bool IsNodePathChanged(const NodePath* edited, const NodePath* stored);
    // The nodes on the straight segment between the start and end nodes
    // (given as decimal texts), ordered from the start, end node last.
    void ResolveNodePath(std::vector<int>& nodes, const std::string& start, const std::string& end) const;
    // The node numbers of a path from its definition: mode 1 the nodes on
    // the segment from the start to the end node, mode 2 the node list text
    // (ranges stop at the largest node number), any other mode none.
    void ResolveNodePathNumbers(NodePath& path) const;
    // "3,7,12"; empty for no numbers.
    static std::string JoinNumbers(const std::vector<int>& numbers);
    // Numbers: the text is a node list (ParseIdList); SetName: a node-set
    // name ("ALL": every node), a member of one number giving first to last by its
    // step, a member of several comma items each number alone, other names
    // nested node sets (each set once); other kinds: empty. Range numbers
    // beyond the largest node number are left out.
    std::vector<int> SetNodeList(const std::string& text, NodeListKind kind) const;
    // Sets the material index of every element of the element set named by
    // `text` ("ALL": every element); nested sets are followed once.
    void AssignMaterialToSet(const std::string& text, int material);

    // ---- Defined with other parts of the model ----------------------------
    // Model keyword file. A failed read says why: the line, the block and
    // what was expected there, or why the file could not be read.
    ModelReadFailure ReadModelFile(const std::string& path, bool skipVersion);
    // The two writers fail with the system's reason when the system refused
    // (a full disk, a write-protected file), else with no reason.
    Failure WriteModelFile(const std::string& path);
    // The text WriteModelFile writes; false when a text of the model cannot
    // be written so that it reads back (the text is then incomplete).
    bool ModelFileText(std::string& text) const;
    FirstWord ReadFirstLine(const std::string& path);
    // Numeric solver input and model check.
    // Builds what the solver-input writer reads: the node and element index,
    // every missing table, each element's material from the material rows,
    // the side flags (when there are not four for each element), the counts
    // and indexes of the tables, a fresh copy of the constraints, and the
    // rows of the five nodal kinds resolved to nodes and elements (the
    // per-node and per-element working tables left reset). A model whose
    // targets or sets a run cannot take fails with the first of ItemFaults,
    // only its index rebuilt, and cannot be written.
    Failure PrepareSolverInput();
    // Writes the numeric input of the model as PrepareSolverInput left it,
    // changing nothing. Fails when the file cannot be written or the model
    // was not prepared (or has gained or lost elements since).
    Failure WriteSolverInput(const std::string& path) const;
    void CheckModel(const std::string& path, bool& error);
    // One row of an action, support, spring, material or stiffness-group
    // table that names its target: the table as the user knows it and as the
    // model file names it, the 1-based row, the set kind its names refer to
    // and the target text.
    struct TargetRow {
        const char* table;
        const char* keyword;
        int row;
        SetKind setKind;
        std::string text;
    };
    std::vector<TargetRow> TargetRows() const;
    // "Nodal Loads row 2" for every row whose target names the set (the set
    // members of the kind that name it too); empty when the set is unused.
    std::vector<std::string> SetUsers(SetKind kind, const std::string& name) const;
    // The set renamed in every target and set member that names it; the
    // tables changed, each once.
    std::vector<std::string> RenameSetInTargets(SetKind kind, const std::string& from, const std::string& to);
    // Writes an error for every target item that names no existing set, node
    // or element (of the kind its table takes); true when there was one.
    bool CheckTargets(std::ostream& out) const;
    // What a run cannot take from the items of targets and sets, one line
    // each, naming the table or set and the row: a number item that is more
    // than digits ("3O", "30:34"), a set name with ",", ":" or ";", and a
    // set member (a number or a number of its range) that names no node or
    // element, a member row with one of MemberFault, and a set without
    // members that something names. Empty when there is none.
    std::vector<std::string> ItemFaults() const;
    // Why a member row of a set (of the kind) reaches other numbers than it
    // says: a step not positive, a first beyond the final, an edge side
    // outside 1..4, a final or step after a list or a set name other than
    // the 0 and 1 (or 0 and 0) the program writes; "" when none. (A set it
    // names that holds this one is found by ItemFaults for all sets at
    // once.)
    std::string MemberFault(SetKind kind, const std::string& setName, const SetMemberRow& member) const;
    // The numbers of the nodes a node target text reaches (numbers and node
    // sets, nested sets and "ALL"), ascending and each once.
    std::vector<int> TargetNodeNumbers(const std::string& text) const;
    // The numbers of the nodes (SetKind::Node) or elements a target text
    // reaches, ascending and each once.
    std::vector<int> TargetNumbers(SetKind kind, const std::string& text) const;
    // Targets that two or more rows of one table give in one component:
    // nodes and elements of the Nodal Loads, Nodal Stiffness (without a soil
    // model), Distributed Loads and Distributed Stiffness rows, where the
    // later row replaces the earlier, and element sides of one freedom of
    // the Edge Loads and Edge Stiffness rows, which are added. One text per
    // group of rows ("... node 455 is loaded by rows 1 and 2; row 2 is
    // used").
    std::vector<std::string> OverlappingLoads() const;
    std::vector<std::string> RepeatedNodalRows(NodalKind kind, const char* table, const char* keyword,
                                               const char* verb) const;
    std::vector<std::string> RepeatedEdgeRows(EdgeKind kind, const char* table, const char* keyword,
                                              const char* verb) const;
    // Writes a model-check warning for every one of OverlappingLoads.
    void WarnOverlappingLoads(std::ostream& out) const;
    // Writes an error for every one of ItemFaults; true when there was one.
    bool CheckItems(std::ostream& out) const;
    // What a run cannot take from the other values of the model, one line
    // each naming the table and row (or the element, node or spring): no
    // nodes, elements or materials; an element naming a node or material
    // the model lacks; a node in no element; a flag other than 0 and 1; a
    // negative stiffness; a cut line code or soil model outside its values;
    // a concentrated action or a point of the equivalent load's rings
    // outside every element; a soil value of SoilValueFaults; a nonlinear
    // spring profile out of order; a ring of the equivalent load that would
    // drop its load; a material the solver refuses; a load too large for
    // the analysis; a slab that nothing holds across its plane; a cut line
    // of no length; an element naming one node twice. Empty when there is
    // none.
    std::vector<std::string> InputFaults() const;
    // Writes an error for every one of InputFaults; true when there was one.
    bool CheckInputValues(std::ostream& out) const;
    // A soil value the soil model cannot take: its index in the soil values
    // (0 E or E at the top, 1 E at the bottom, 2 Poisson's ratio, 3 initial
    // stiffness) and the rule it breaks ("initial stiffness -5000 of the
    // Mindlin soil must be above 0").
    struct SoilValueFault {
        int value = 0;
        std::string text;
    };
    // The faults of the values the soil model takes (none for the springs
    // alone): E, and the Vlasov E at the bottom, above 0; Poisson's ratio
    // above -1 and below 0.5; the Mindlin initial stiffness above 0. The
    // model check and the soil dialog refuse the same values.
    static std::vector<SoilValueFault> SoilValueFaults(SoilKind soilModel, const std::array<double, 6>& values);
    // The rule of a spring profile, as the spring grid gives it.
    static constexpr const char* kSpringOrderRule = "Deformation and force inputs should be in ascending order";
    // The 1-based point of a profile whose deformation or force is below
    // the point before it; 0 when the profile ascends.
    static int DescendingSpringPoint(const NonlinearSpring& profile);
    // Where the node (SetKind::Node) or element number is named by a
    // number: "Distributed Loads row 2", "Element set E5" (a set whose
    // members reach it); empty when nothing names it.
    std::vector<std::string> NumberUsers(SetKind kind, int number) const;
    // The first target, set name or set item the model file cannot hold as
    // one word, as "Nodal Loads row 2: target "3 4" must not contain
    // blanks"; empty when there is none.
    std::string UnwritableText() const;
    // The set `outer` of the kind names `inner`, itself or through the sets
    // it names.
    bool SetHolds(SetKind kind, const std::string& outer, const std::string& inner) const;
    // When a load acts in the plane of the slab (a nodal, distributed,
    // concentrated, edge or equivalent load in y or z, or a moment about x):
    // the rigid motions in the plane that no constraint or spring holds, as
    // "slide in y", "slide in z", "turn in its plane (about x)" joined by
    // "and"; empty when there is no such load or the slab is held.
    std::string FreeInPlaneMotion();
    // A free in-plane motion under in-plane loads is an error on `out`
    // naming the motion and what to constrain.
    void CheckInPlaneSupport(std::ostream& out, bool& error);
    // Elements the solver cannot integrate: a corner angle of 180 degrees or
    // more, or a Jacobian that is not positive at an integration point of
    // the 2x2 or 3x3 rule. One error per element, with its number and the
    // reason, on `out`; `error` is raised.
    void CheckElementGeometry(std::ostream& out, bool& error) const;
    // Largest coordinate magnitude a run takes: beyond it the element
    // arithmetic of the solver no longer gives finite results.
    static constexpr double kMaxCoordinate = 1e7;
    // Nodes with a coordinate beyond kMaxCoordinate are errors on `out`.
    void CheckCoordinateRange(std::ostream& out, bool& error) const;
    // Most time increments a run may take: each writes a step of results.
    static constexpr double kMaxTimeIncrements = 10000;
    // Increments from the initial to the final time at the initial increment
    // (rounded up); infinity when the increment is not positive.
    double TimeIncrementCount() const;
    static double TimeIncrementCount(double initialIncrement, double initialTime, double finalTime);
    // "The time stepping makes no step: ..." naming the three values when
    // the first increment ends beyond the final time (a time within 1e-9 of
    // the increment of it is the final time, as the solver takes it); empty
    // when there is a step or the increment is not positive.
    static std::string NoTimeStepText(double initialIncrement, double initialTime, double finalTime);
    // A time stepping that makes no step or goes beyond kMaxTimeIncrements
    // is an error on `out`.
    void CheckTimeStepping(std::ostream& out, bool& error) const;
    // Geometry support.
    // The box of the counted nodes (the first nodeCount rows of the node
    // table) as they stand.
    NodeBox Bounds() const;
    void BuildEdgeFlags();
    // Builds the side flags anew when they do not match the element count.
    void RefreshEdgeFlags();
    // Number of side flags 0 or 1: the distinct element sides of the mesh.
    int CountDistinctEdges() const;
    // Fills every nonlinear nodal action's node list (node set or node list)
    // and the y and z of those nodes; numbers naming no node are left out.
    void ResolveNonlinearActions();
    // Equivalent concentrated load pattern.
    void ComputeEquivalentLoadPattern();
    void AllocatePatternArrays();
    void FreePatternArrays();
    int GetEquivLoadPointCount() const;
    double GetEquivLoadPointX(int i) const;
    double GetEquivLoadPointY(int i) const;
    double GetEquivLoadPointZ(int i) const;
    double GetEquivLoadFx(int i) const;
    double GetEquivLoadFy(int i) const;
    double GetEquivLoadFz(int i) const;
    int GetEquivLoadRing(int i) const;
    int GetEquivLoadPointNumber(int i) const;
    // Result steps and cut results.
    // A file that is not read whole says why: the results are complete only
    // without a failure (a file that ends early keeps the steps it held).
    ResultsReadFailure ReadResultsFile(const std::string& path);
    ResultsReadFailure ReadCutLineResults(const std::string& path);
    double GetResultValue(int column, int row, int step) const;
    double GetDispX(int row, int step) const;
    double GetDispY(int row, int step) const;
    double GetDispZ(int row, int step) const;
    double GetRotX(int row, int step) const;
    double GetRotY(int row, int step) const;
    double GetRotZ(int row, int step) const;
    double GetReaction(int k, int row, int step) const;
    double GetPlateForce(int k, int row, int step) const;
    double GetPlateStress(int k, int row, int step) const;
    double GetSoilReaction(int k, int row, int step) const;
    void GetStepNumbers(int* out) const;
    // Releases the step list.
    void ResetResultsState();

    // ---- Expansion of actions for the solver (ModelExpansion.cpp) ----------
    // SetKind::Node: the per-node working table (one row per node),
    // SetKind::Element: the per-element working table; nothing for edges.
    // Touched rows carry their node (element) number as text; untouched rows
    // "0", flags and values 0.
    void PrepareExpandedTable(SetKind kind);
    void ResetExpandedTable(SetKind kind);
    // Applies every row of `table` to the working table of the kind; returns
    // the number of touched rows, and with `reset` resets the table afterwards.
    int ExpandNodalTable(SetKind kind, const NodalActionTable* table, bool reset);
    // The working table of that kind.
    NodalActionTable* ExpandedTable(SetKind kind) const {
        return kind == SetKind::Node ? perNodeTable.get() : kind == SetKind::Element ? perElementTable.get() : nullptr;
    }
    void ApplyActionToRow(SetKind kind, int position, const std::vector<double>& values, const std::vector<int>& flags);
    void ApplyActionToSet(SetKind kind, const std::string& name, const std::vector<double>& values,
                          const std::vector<int>& flags);
    // Number of rows ExpandEdgeTable will append for `table`.
    int CountEdgeExpansion(const EdgeActionTable* table) const;
    int CountEdgeSetExpansion(const std::string& name) const;
    // Appends one row per element side named by every row of `table`: a
    // set gives each side it holds once, however often it lists it; a row
    // naming a side twice, and two rows naming one side, give a row each.
    void ExpandEdgeTable(EdgeActionTable& target, const EdgeActionTable* table) const;
    void ExpandEdgeSet(EdgeActionTable& target, const std::string& name, const std::array<double, 3>& values, int side,
                       int dof) const;
    // Node numbers carrying a nonlinear spring and the 1-based position of
    // that spring in the spring list (0 when no spring has the action's
    // spring name); the first action naming a node wins.
    void CollectNonlinearNodes(std::vector<int>& nodes, std::vector<int>& springs) const;
    static bool NodeInActionList(int node, const std::vector<int>& list);
    // Material index of every element from MATERIAL_DATA (row i gives i + 1;
    // later rows overwrite earlier ones; an element that no row names keeps
    // its index). Run when the element table, the element sets or the material
    // table are replaced, and before the solver input is written, so that the
    // analysis uses what the table shows.
    void AssignMaterialsToElements();
    // Row position of the named set in the set table of the kind; -1 when
    // absent.
    int FindSetIndex(SetKind kind, const std::string& name) const;
    // 1 when `id` belongs to the set (edge sets: id = 4 * (element - 1) + side).
    int IsInSet(int id, const std::string& name, SetKind kind) const;
    std::string FindNextSetContaining(int id, SetKind kind, const std::string& current,
                                      const std::string& excluded) const;
    // Number of the first element holding the node, 0 when none.
    int ElementOfNode(int node) const;
    // The total concentrated stiffness, which stands for both point kinds.
    ConcentratedActionTable* GetTotalConcentratedTable() const { return totalConcentratedStiffness.get(); }
    // CUTLINE_DATA becomes a copy of `lines` (lines, interpolation option
    // and segment division).
    void StoreCutLines(const CutLineTable& lines);
    // ---- Shape functions and result interpolation (Interpolation.cpp) -------
    // Nodes per element of ELEMENT_DATA (4, 8 or 9) and nodes per side.
    int GetNodesPerElement() const;
    int GetEdgeNodeCount() const;
    // Sum of Ni * values[i] over the element's nodes at (xi, eta); 1.0 for
    // null values.
    double InterpolateAtLocal(int element, double xi, double eta, const double* values) const;
    // Local coordinates of the point s of side code 0..3; nothing for other
    // codes.
    static void SideLocalCoordinates(double& xi, double& eta, int side, double s);
    double InterpolateOnSide(int element, int side, double s, const double* values) const;
    // Row of the first element holding the point, with its local
    // coordinates; -1 when none.
    int LocateElementAtPoint(double x, double y, double z, double& xi, double& eta) const;
    // Coordinates of the element's nodes and, with the deformed flag > 0,
    // their results at the step (x displacement negated, y, z, rotations);
    // zeros otherwise. Arrays of at least nine entries.
    void GetElementNodeCoords(double* x, double* y, double* z, double* dx, double* dy, double* dz, double* rx,
                              double* ry, double* rz, int element, int deformed, int step) const;
    // The arrays GetElementNodeCoords fills: the node coordinates and their
    // displacements.
    struct ElementNodeArrays {
        const double* x;
        const double* y;
        const double* z;
        const double* dx;
        const double* dy;
        const double* dz;
    };
    // A point of an element at its local coordinates; with `deformed` > 0
    // displaced by `factor` times the displacements, with `thickness` moved
    // in x by c times half the element's thickness.
    struct ElementLocalPoint {
        int element;
        double xi, eta;
        int deformed;
        int thickness;
        double c;
        double factor;
    };
    void InterpolateAtPoint(double& x, double& y, double& z, const ElementNodeArrays& nodes,
                            const ElementLocalPoint& at) const;
    // As InterpolateAtPoint, the displacements of the step scaled by `factor`.
    void ElementPointAtLocal(double& x, double& y, double& z, int deformed, int step, int element, double xi,
                             double eta, int thickness, double c, double factor) const;
    void ElementPointOnSide(double& x, double& y, double& z, int deformed, int step, int element, int side, double s,
                            int thickness, double c, double factor) const;

    // ---- Geometry for the drawing and the dialogs (ModelView.cpp) ------------
    // Number of the first node within 1e-10 of (y, z); -1 when none.
    int NodeAtPoint(double y, double z) const;
    // Node coordinates plus, with the deformed flag > 0, the displacements at
    // the step times `factor` (x displacement negated).
    void NodePosition(double& x, double& y, double& z, int nodeRow, int deformed, int step, double factor) const;
    // Distances in the y-z plane from the first node of a path; empty when a
    // node of the path names no node.
    void NodePathDistances(std::vector<double>& out, const std::vector<int>& nodes) const;
    // Result column values of the path's nodes at step 1; 0 for a number
    // that names no node.
    void NodePathValues(std::vector<double>& out, const std::vector<int>& nodes, int column) const;
    // Member list of the named set of the kind; null when missing.
    SetMemberList* FindSetTable(SetKind kind, const std::string& name) const;
    // Over the grid lines of direction 1 (any other value: direction 2):
    // the sum of the spacing values, the sum of the division counts.
    double SumTableColumn(GridDirection direction) const;
    int SumTableCounts(GridDirection direction) const;
    // Weights of an edge load on the element's nodes (nodes-per-element
    // entries).
    void EdgeLoadShape(double* weights, double value1, double value2, double value3, int element, int side,
                       int style) const;

    // ---- Table replacement after dialog edits (TableReplace.cpp) -------------
    void ReplaceNodalTable(const NodalActionTable& copy);
    void ReplaceConcentratedTable(const ConcentratedActionTable& copy);
    void ReplaceEdgeTable(const EdgeActionTable& copy);
    void ReplaceElementTable(const ElementTable& copy);
    void ReplaceGridLineTable(GridDirection kind, const NodeTable& copy);
    void ReplaceSetMembers(SetKind kind, const std::string& name, const SetMemberList& members);
    void ReplaceMaterialTable(const MaterialTable& copy);
    void ReplaceNodeTable(const NodeTable& copy);
    void ReplaceSetTable(const SetTable& copy);

    // ---- Mesh import (MeshImport.cpp) ---------------------------------------
    // Reads the mesher's output, of the format given, into the model with
    // its template sets, materials, loads, soil values and cut lines; writes
    // and reads back the keyword text "<name less 3 characters>txt". Fails,
    // saying why: the mesh file's fault (see ReadMeshFile), a template region
    // without elements, loads that cannot be placed, or a keyword text that
    // cannot be read back.
    Failure ImportMeshFile(const std::string& fileName, MeshFileFormat format, std::vector<std::string> regionNames,
                           std::vector<int> regionIds, std::vector<std::string> setNames,
                           std::vector<std::vector<int>> setRegions, const std::vector<double>& setThicknesses);
    // Template loads as nodal loads on the round boundary of the second set.
    // False when they cannot be placed: fewer than two sets, no ring radius,
    // no side of the second set on the ring, or a moment about an axis with
    // no ring side beyond it.
    bool ComputeBoundaryNodalLoads(int nodes, int elements, int nodesPerElem, std::vector<int>& loadNodes,
                                   std::vector<std::array<double, 3>>& loadValues,
                                   const std::vector<std::vector<int>>& setNodes,
                                   const std::vector<std::vector<int>>& setElements, const std::vector<double>& y,
                                   const std::vector<double>& z,
                                   const std::vector<std::vector<int>>& elementNodes) const;

    int perNodeTouched = 0;     // touched rows of the per-node working table
    int perElementTouched = 0;  // touched rows of the per-element working table

    // ---- Numeric solver input writers (SolverInput.cpp) ----------------------
    // A row of a nodal kind as the solver reads it: the 1-based row position
    // of its node or element, the six flags and the six values.
    struct SolverNodalRow {
        int row;
        std::array<int, 6> flags;
        std::array<double, 6> values;
    };
    // A nodal kind resolved: the rows its expansion touched (the count the
    // solver reads) and the rows written.
    struct SolverNodalKind {
        int touched = 0;
        std::vector<SolverNodalRow> rows;
    };
    // What PrepareSolverInput resolved for the writer: kinds 1 constraints
    // (written with their flags), 2 nodal loads, 3 nodal stiffnesses (per
    // node), 4 distributed loads, 5 distributed stiffnesses (per element),
    // and the element count they were resolved for.
    struct SolverInputRecords {
        bool prepared = false;
        int elements = 0;
        std::array<SolverNodalKind, 5> kinds;
    };
    // Expands `table` of the kind into its working table, takes the rows the
    // solver reads and resets the working table.
    SolverNodalKind ExpandSolverNodalKind(NodalKind kind, const NodalActionTable* table);
    void WriteNumericEdgeKind(const EdgeActionTable* table, std::ostream& out) const;
    void WriteNumericPatternPoints(std::ostream& out) const;
    void WriteNumericElementTable(std::ostream& out) const;
    void WriteNumericNodeTable(std::ostream& out) const;
    void WriteNumericMaterialTable(std::ostream& out) const;
    void WriteNumericNodalTable(NodalKind kind, const std::vector<SolverNodalRow>& rows, std::ostream& out) const;
    void WriteNumericConcentratedTable(const ConcentratedActionTable* table, std::ostream& out) const;
    void WriteNumericEdgeTable(const EdgeActionTable& table, std::ostream& out) const;
    void WriteNumericCutLines(std::ostream& out) const;

    // ---- Items of targets and sets (ModelItemCheck.cpp) -----------------------
    // A node (node sets) or element (element and edge sets) of that number
    // exists;
    // the numbers in use are at most NumberLimit.
    bool NumberExists(SetKind setKind, int number) const;
    int NumberLimit(SetKind setKind) const;
    // The numbers (and ranges "64 to 100") a member row reaches that name
    // nothing.
    std::vector<std::string> MissingMembers(SetKind kind, const SetMemberRow& member) const;
    // The items of a member row that are neither a number nor the name of a
    // set of the kind (`sets`: the sets of that kind; "ALL" included), each
    // as the fault to show.
    std::vector<std::string> UnknownSetItems(SetKind kind, const SetMemberRow& member,
                                             const setwalk::SetLookup& sets) const;

    // ---- Fields ------------------------------------------------------------
    NumberIndex nodeLookup;     // node number -> row position
    NumberIndex elementLookup;  // element number -> row position
    std::string version = "V4.1";
    int halvorFlag = 0;       // 1: hand the analysis to the separate program
    int nodeCount = 0;        // node rows stored after nodes are read or imported
    int stepCount = 0;        // steps counted by the last step-results read
    int valuesPerNode = 6;    // degrees of freedom per node
    double slabLength = 1.0;  // structured mesh extent, first direction
    double slabWidth = 1.0;   // structured mesh extent, second direction
    // The structured-mesh option.
    GridOption gridOption = GridOption::Equal;
    int divisions1 = 5;
    int divisions2 = 5;
    int nodesPerElement = 8;

    // Equivalent concentrated load: Fx, Fy, Fz, Mx, My, Mz; centre X, Y, Z.
    std::array<double, 6> patternLoads{};
    std::array<double, 3> patternCentre{};
    double ring1Radius = 1.0;
    int ring1Points = 0;
    double ring1Angle = 0.0;  // degrees
    double ring2Radius = 1.0;
    int ring2Points = 0;
    double ring2Angle = 0.0;  // degrees
    int twoRings = 0;
    // Pattern points: x, y, z, axial force, shear y, shear z, ring index (0
    // first ring, 1 second), point number within its ring (from 1).
    std::vector<double> patternX, patternY, patternZ;
    std::vector<double> patternAxial, patternShearY, patternShearZ;
    std::vector<int> patternRing, patternNumber;
    int patternCount = 0;

    // Foundation templates.
    TemplateKind templateKind = TemplateKind::NoTemplate;
    TemplateElement templateElementOption = TemplateElement::Quad8;
    int templateIntegration = 1;
    std::array<double, 3> planDims1{};      // L1, L2, D of the octagon
    std::array<double, 3> sectionDims{};    // D1, D2, D3
    std::array<double, 3> templateLoads{};  // P, V, M
    double typicalElementSize = 0.0;
    std::array<double, 3> planDims2{};  // plan values of the circle
    double templateAngle = 0.0;         // degrees

    // Time stepping.
    double initialIncrement = 1.0;
    double initialTime = 0.0;
    double finalTime = 1.0;
    double minIncrement = 1.0;
    int iterationsPerStep = 50;
    double errorTolerance = 0.0001;

    // Tables.
    std::unique_ptr<NodeTable> nodeTable;
    std::array<std::unique_ptr<NodeTable>, 2> gridTables;  // first and second direction
    std::unique_ptr<MaterialTable> materialTable;
    std::unique_ptr<ElementTable> elementTable;
    std::unique_ptr<CutLineTable> storedCutLines;       // CUTLINE_DATA
    std::unique_ptr<NodalActionTable> perNodeTable;     // one row per node
    std::unique_ptr<NodalActionTable> perElementTable;  // one row per element
    // NODAL_CONSTRAINT, NODAL_LOAD, NODAL_STIFFNESS, DISTRIBUTED_LOAD,
    // DISTRIBUTED_STIFFNESS.
    std::array<std::unique_ptr<NodalActionTable>, 5> nodalTables;
    std::unique_ptr<NodalActionTable> solverConstraints;
    SolverInputRecords solverInput;  // see PrepareSolverInput
    std::unique_ptr<ConcentratedActionTable> concentratedLoads;
    std::unique_ptr<ConcentratedActionTable> concentratedStiffness;
    std::unique_ptr<ConcentratedActionTable> totalConcentratedStiffness;
    std::unique_ptr<EdgeActionTable> edgeLoads;
    std::unique_ptr<EdgeActionTable> edgeStiffness;
    std::array<std::unique_ptr<SetTable>, 3> setTables;  // NODESET, ELEMENTSET, EDGESET

    std::string title = "Slab";

    // Lists (first nodes, owned).
    NonlinearAction* nonlinearActions = nullptr;
    NonlinearSpring* nonlinearSprings = nullptr;
    NodePath* nodePaths = nullptr;

    std::vector<int> edgeFlags;  // four side flags per element

    int resultColumnCount = 0;
    int resultGroupCount = 0;
    std::array<int, 5> resultGroupStart{};
    std::array<int, 5> resultGroupSize{};
    int vlasovEdgeCount = 0;

    SoilKind soilModel = SoilKind::Winkler;
    std::array<double, 6> soilValues{1000.0, 1000.0, 0.3, 500.0, 10.0, 1.0};
    int unitCode = 0;

    ResultStep* resultSteps = nullptr;  // first step, owned
    // The steps of the chain by their number (the first of a number), made
    // as the results are read; a chain made otherwise is searched.
    std::unordered_map<int, const ResultStep*> resultStepIndex;
    std::vector<std::string> resultCaptions;

    // Cut results: one row of (cutColumnCount + 1) values per point.
    int cutLineCount = 0;
    int cutColumnCount = 0;
    int cutPointTotal = 0;
    std::vector<int> cutPointsPerLine;
    std::vector<std::string> cutColumnNames;
    std::vector<std::vector<double>> cutRows;

private:
    const std::uint64_t serial;
    std::uint64_t changeCount = 0;  // changes counted since the model was made

    void ClearLists();
    // The parts of InputFaults.
    void AddBlockAndElementFaults(std::vector<std::string>& faults) const;
    void AddCodeFaults(std::vector<std::string>& faults) const;
    void AddConcentratedFaults(std::vector<std::string>& faults) const;
    void AddSoilAndSpringFaults(std::vector<std::string>& faults) const;
    void AddSoilValueFaults(std::vector<std::string>& faults) const;
    void AddPatternPointFaults(std::vector<std::string>& faults) const;
    // A ring that is used with a radius of 0 or less, a two-rings flag
    // other than 0 and 1, and a ring 1 whose points lie on one line under a
    // moment about the other axis: each would drop the ring's load.
    void AddRingFaults(std::vector<std::string>& faults) const;
    // Material rows the solver refuses: Young's modulus or thickness not
    // above 0, Poisson's ratio outside -1 to 1.
    void AddMaterialFaults(std::vector<std::string>& faults) const;
    // Loads too large for the arithmetic of the analysis.
    void AddLoadSizeFaults(std::vector<std::string>& faults) const;
    // A slab that no soil, support or spring holds across its plane.
    void AddHoldFaults(std::vector<std::string>& faults) const;
    bool SlabHeldAcrossItsPlane() const;
    void AddCutLineLengthFaults(std::vector<std::string>& faults) const;
    void AddRepeatedNodeFaults(std::vector<std::string>& faults) const;
    void AssignMaterialToSetImpl(const std::string& text, int material, std::vector<std::string>& expanding);
};
