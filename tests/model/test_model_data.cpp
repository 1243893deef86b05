/*
 * Checks ModelData as a whole: the values a new model starts with, the tables Reset builds and
 * Clear drops, the change count that setters raise, and the maps from node and element numbers to
 * rows. A default-built model holds no tables, and its table getters give null until Reset runs,
 * so most tests call Reset first. ModelChangeMark works with ChangeCount: Take records a model,
 * and Changed is true once that model's count has moved or when a different model is given.
 * CreateMissingTables sizes the per-node and per-element working tables to the current node and
 * element counts, so it is called after the rows it must match are in place.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/ModelChangeMark.h"
#include "model/ModelData.h"

namespace {

const std::array<double, 6> kZero6{};
const std::array<int, 6> kNoFlags{};

TEST(ModelDefaults, NewModel) {
    ModelData m;
    EXPECT_EQ(m.GetTitle(), "Slab");
    EXPECT_EQ(m.GetVersion(), "V4.1");
    EXPECT_EQ(m.GetSoilModel(), SoilKind::Winkler);
    const std::array<double, 6> soil{1000.0, 1000.0, 0.3, 500.0, 10.0, 1.0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.GetSoilValue(k), soil[static_cast<size_t>(k)]) << k;

    const TimeStepping stepping = m.GetTimeSteppingParameters();
    EXPECT_EQ(stepping.initialIncrement, 1.0);
    EXPECT_EQ(stepping.initialTime, 0.0);
    EXPECT_EQ(stepping.finalTime, 1.0);
    EXPECT_EQ(stepping.minIncrement, 1.0);
    EXPECT_EQ(stepping.iterations, 50);
    EXPECT_EQ(stepping.tolerance, 0.0001);

    // The out-parameters start at values other than the defaults (Circle, Linear4, zeros), so each
    // check below shows that GetMeshParameters wrote the value and did not leave it untouched.
    GridOption option = GridOption::Circle;
    TemplateElement type = TemplateElement::Linear4;
    int nx = 0, ny = 0;
    double length = 0, width = 0;
    m.GetMeshParameters(option, length, width, nx, ny, type);
    EXPECT_EQ(option, GridOption::Equal);
    EXPECT_EQ(length, 1.0);
    EXPECT_EQ(width, 1.0);
    EXPECT_EQ(nx, 5);
    EXPECT_EQ(ny, 5);
    EXPECT_EQ(type, TemplateElement::Quad8) << "8-node elements";

    EXPECT_EQ(m.GetRing1Radius(), 1.0);
    EXPECT_EQ(m.ring2Radius, 1.0);
    EXPECT_EQ(m.valuesPerNode, 6);
    EXPECT_EQ(m.templateKind, TemplateKind::NoTemplate);
    EXPECT_EQ(m.templateElementOption, TemplateElement::Quad8);
    EXPECT_EQ(m.templateIntegration, 1);
    EXPECT_EQ(m.typicalElementSize, 0.0);
    EXPECT_EQ(m.ChangeCount(), 0u);
    EXPECT_EQ(m.GetStepCount(), 0);
    EXPECT_EQ(m.GetHalvorFlag(), 0);
    EXPECT_EQ(m.unitCode, 0);
    EXPECT_EQ(m.GetNodeTable(), nullptr) << "tables come with Reset";
    EXPECT_EQ(m.GetNodeCount(), 0);
    EXPECT_EQ(m.GetElementCount(), 0);
}

TEST(ModelDefaults, ResetCreatesEveryTableEmptyWithAllSets) {
    ModelData m;
    m.Reset();
    ASSERT_NE(m.GetNodeTable(), nullptr);
    ASSERT_NE(m.GetElementTable(), nullptr);
    ASSERT_NE(m.GetMaterialTable(), nullptr);
    ASSERT_NE(m.GetStoredCutLines(), nullptr);
    EXPECT_EQ(m.GetNodeCount(), 0);
    // A fresh element table expects 8 nodes per element, the same count as the default template
    // element, Quad8.
    EXPECT_EQ(m.GetElementTable()->GetNodesPerElement(), 8);
    // Tables keep a pointer back to their model; comparing it with &m shows that Reset connected
    // each table it built.
    EXPECT_EQ(m.GetNodeTable()->GetModel(), &m);
    for (GridDirection k : {GridDirection::X, GridDirection::Y}) {
        ASSERT_NE(m.GetGridTable(k), nullptr);
        EXPECT_EQ(m.GetGridTable(k)->GetModel(), &m);
    }
    // The X and Y grid tables are two separate objects, not one table shared by both directions.
    EXPECT_NE(m.GetGridTable(GridDirection::X), m.GetGridTable(GridDirection::Y));
    // Each value in Values<NodalKind>::all gets its own empty table, and that table's kind matches
    // the key it was fetched by.
    for (NodalKind k : modelcodes::Values<NodalKind>::all) {
        ASSERT_NE(m.GetNodalActionTable(k), nullptr) << CodeNumber(k);
        EXPECT_EQ(m.GetNodalActionTable(k)->GetNodalKind(), k);
        EXPECT_EQ(m.GetNodalActionTable(k)->GetCount(), 0);
        EXPECT_EQ(m.GetNodalActionTable(k)->GetModel(), &m);
    }
    // solverConstraints (a Constraint nodal table) and totalConcentratedStiffness (a Stiffness
    // point table) are members reached directly, not through the getters.
    EXPECT_EQ(m.solverConstraints->GetNodalKind(), NodalKind::Constraint);
    EXPECT_EQ(m.GetConcentratedActionTable(PointKind::Load)->GetPointKind(), PointKind::Load);
    EXPECT_EQ(m.GetConcentratedActionTable(PointKind::Stiffness)->GetPointKind(), PointKind::Stiffness);
    EXPECT_EQ(m.totalConcentratedStiffness->GetPointKind(), PointKind::Stiffness);
    EXPECT_EQ(m.GetEdgeActionTable(EdgeKind::Load)->GetEdgeKind(), EdgeKind::Load);
    EXPECT_EQ(m.GetEdgeActionTable(EdgeKind::Stiffness)->GetEdgeKind(), EdgeKind::Stiffness);
    // Each set table starts with exactly one row, named ALL, whose field 0 is null, so the ALL row
    // has no member list.
    for (SetKind k : modelcodes::Values<SetKind>::all) {
        const SetTable* sets = m.GetSetTable(k);
        ASSERT_NE(sets, nullptr);
        EXPECT_EQ(sets->GetSetKind(), k);
        ASSERT_EQ(sets->GetCount(), 1);
        EXPECT_EQ(sets->GetRowName(0), "ALL");
        EXPECT_EQ(sets->GetRowField0At(0), nullptr);
    }
    // The working tables exist after Reset but stay empty while there are no nodes.
    ASSERT_NE(m.perNodeTable, nullptr);
    ASSERT_NE(m.perElementTable, nullptr);
    EXPECT_EQ(m.perNodeTable->GetCount(), 0);
}

TEST(ModelAccessors, OutOfRangeKindsGiveNull) {
    ModelData m;
    m.Reset();
    // A kind holding a number of none of its values (as a cast makes one).
    for (int k : {0, 6, -1}) EXPECT_EQ(m.GetNodalActionTable(static_cast<NodalKind>(k)), nullptr) << k;
    // 0 and 3 fall outside the point and edge kinds, and 0 and 4 outside the set kinds; each
    // getter gives null for them.
    for (int k : {0, 3}) {
        EXPECT_EQ(m.GetConcentratedActionTable(static_cast<PointKind>(k)), nullptr) << k;
        EXPECT_EQ(m.GetEdgeActionTable(static_cast<EdgeKind>(k)), nullptr) << k;
    }
    for (int k : {0, 4}) EXPECT_EQ(m.GetSetTable(static_cast<SetKind>(k)), nullptr) << k;
    // Result group 5 and group -1, and soil index 6 (one past the sixth value), all answer 0 and
    // do not fail.
    EXPECT_EQ(m.GetResultGroupStart(5), 0);
    EXPECT_EQ(m.GetResultGroupSize(-1), 0);
    EXPECT_EQ(m.GetSoilValue(6), 0.0);
}

TEST(ModelLifecycle, ClearTwiceIsHarmlessAndKeepsScalars) {
    ModelData m;
    m.Reset();
    m.SetModelTitle("Mat");
    m.AppendNodePath();
    m.AppendNonlinearSpring();
    m.AppendNonlinearAction();
    // A second Clear on a model that is already cleared must not fail.
    m.Clear();
    m.Clear();
    // Clear drops every table and all three linked lists, but keeps scalar settings such as the
    // title.
    EXPECT_EQ(m.GetNodeTable(), nullptr);
    EXPECT_EQ(m.GetSetTable(SetKind::Node), nullptr);
    EXPECT_EQ(m.GetStoredCutLines(), nullptr);
    EXPECT_EQ(m.FirstNodePath(), nullptr);
    EXPECT_EQ(m.FirstNonlinearSpring(), nullptr);
    EXPECT_EQ(m.FirstNonlinearAction(), nullptr);
    EXPECT_EQ(m.GetTitle(), "Mat");
    // Reset after Clear rebuilds the tables, and a second Reset still leaves one ALL row per set
    // table, not two.
    m.Reset();
    m.Reset();
    EXPECT_EQ(m.GetSetTable(SetKind::Element)->GetCount(), 1);
}

TEST(ModelLifecycle, ResetReleasesResultsAndPattern) {
    ModelData m;
    m.Reset();
    // Results as the readers leave them.
    auto* first = new ResultStep;
    first->rows.assign(2, std::vector<double>(26, 1.0));
    first->next = new ResultStep;
    first->next->next = new ResultStep;
    // The test never deletes this three-step chain; after Reset the model's pointer to it is null.
    m.resultSteps = first;
    m.stepCount = 3;
    // The cut-line fields agree with each other: one line of two points, two column names and two
    // rows. The pattern has two points.
    m.cutLineCount = 1;
    m.cutColumnCount = 2;
    m.cutPointTotal = 2;
    m.cutPointsPerLine = {2};
    m.cutColumnNames = {"a", "b"};
    m.cutRows.assign(2, std::vector<double>(3, 0.0));
    m.patternCount = 2;
    m.patternX = {1, 2};
    m.patternRing = {0, 0};
    m.edgeFlags.assign(8, 1);

    // Reset has to zero the counts and empty every vector, and it still builds the tables again,
    // as the last check shows.
    m.Reset();
    EXPECT_EQ(m.resultSteps, nullptr);
    EXPECT_EQ(m.cutLineCount, 0);
    EXPECT_EQ(m.cutColumnCount, 0);
    EXPECT_EQ(m.cutPointTotal, 0);
    EXPECT_TRUE(m.cutRows.empty());
    EXPECT_TRUE(m.cutPointsPerLine.empty());
    EXPECT_TRUE(m.cutColumnNames.empty());
    EXPECT_EQ(m.GetEquivLoadPointCount(), 0);
    EXPECT_TRUE(m.patternX.empty());
    EXPECT_TRUE(m.edgeFlags.empty());
    EXPECT_NE(m.GetNodeTable(), nullptr);
}

TEST(ModelLifecycle, CreateMissingTablesKeepsExistingTablesAndSizesWorkingTables) {
    ModelData m;
    m.Reset();
    NodeTable* nodes = m.GetNodeTable();
    // Three nodes numbered 1 to 3. As in every test here that fills a table directly, a count and
    // an index rebuild follow the adds before the table is read.
    for (int id = 1; id <= 3; ++id) nodes->AddNodeRow(id, 0, id, 0);
    nodes->CountNodeRows();
    nodes->RebuildNodeTableIndex();
    // A set row named "all" is added by hand. CreateMissingTables adds no second ALL, so the count
    // is 2: the ALL row from Reset plus this one.
    m.GetSetTable(SetKind::Node)->AddSetRow("all", nullptr);
    m.CreateMissingTables();
    EXPECT_EQ(m.GetNodeTable(), nodes);
    EXPECT_EQ(m.GetSetTable(SetKind::Node)->CountConcentratedActionRows(), 2) << "no second ALL";
    // The per-node working table gets one row per node, 3 here, and the per-element table has 0
    // rows because there are no elements.
    ASSERT_EQ(m.perNodeTable->GetCount(), 3);
    EXPECT_EQ(m.perElementTable->GetCount(), 0);

    // A working table of the right size is kept and zeroed.
    NodalActionTable* working = m.perNodeTable.get();
    const std::array<double, 6> v{1, 2, 3, 4, 5, 6};
    const std::array<int, 6> f{1, 1, 1, 1, 1, 1};
    // Row 1 gets a non-default target, values and flags, so the next call visibly resets them: the
    // target becomes the text "0" and every value and flag becomes 0.
    working->SetTarget(1, "7");
    working->SetRowValues(1, v);
    for (int j = 0; j < 6; ++j) working->SetFlag(1, j, f[static_cast<size_t>(j)]);
    m.CreateMissingTables();
    // The pointer is unchanged, so the table of the right size was kept and not rebuilt.
    EXPECT_EQ(m.perNodeTable.get(), working);
    EXPECT_EQ(working->GetTarget(1), "0");
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(working->GetValue(1, j), 0.0);
        EXPECT_EQ(working->GetFlag(1, j), 0);
    }

    // A working table of another size is rebuilt.
    nodes->RemoveNodeRow(0);
    // After row 0 is removed, two nodes remain. The three-row working table no longer fits, so it
    // is replaced by a two-row table connected to the model.
    m.CreateMissingTables();
    EXPECT_EQ(m.perNodeTable->GetCount(), 2);
    EXPECT_EQ(m.perNodeTable->GetModel(), &m);
}

TEST(ModelChanges, EveryChangeCountsAndAMarkTellsAChangeSinceIt) {
    ModelData m;
    const ModelChangeMark fresh;  // never taken: a model made afresh
    EXPECT_EQ(m.ChangeCount(), 0u);
    // A mark that was never taken reports no change for a model whose count is still 0.
    EXPECT_FALSE(fresh.Changed(m));

    // A change undone is two changes: the count never goes back.
    const std::string title = m.GetTitle();
    m.SetModelTitle(title + "x");
    m.SetModelTitle(title);
    EXPECT_EQ(m.ChangeCount(), 2u);
    EXPECT_TRUE(fresh.Changed(m));

    ModelChangeMark mark;
    mark.Take(m);
    EXPECT_FALSE(mark.Changed(m));
    m.SetSoilModel(SoilKind::Vlasov);
    m.SetSoilModel(SoilKind::Winkler);
    // Vlasov and then back to Winkler counts two changes, making 4 in all, even though the soil
    // ends where it started.
    EXPECT_EQ(m.ChangeCount(), 4u);
    EXPECT_TRUE(mark.Changed(m));

    // Another model is a change, whatever its count.
    ModelData other;
    mark.Take(m);
    other.SetModelTitle(title + "x");
    other.SetModelTitle(title);
    other.SetSoilModel(SoilKind::Vlasov);
    other.SetSoilModel(SoilKind::Winkler);
    // The ASSERT makes the two counts equal, so the true result below can only come from the mark
    // holding a different model.
    ASSERT_EQ(other.ChangeCount(), m.ChangeCount());
    EXPECT_TRUE(mark.Changed(other));
    EXPECT_FALSE(mark.Changed(m));
}

TEST(ModelSetters, TitleSetsModifiedOnlyWhenDifferent) {
    ModelData m;
    // "Slab" is already the default title, so setting it again is no change. The comparison is
    // case-sensitive, so "slab" does count.
    m.SetModelTitle("Slab");
    EXPECT_EQ(m.ChangeCount(), 0u);
    m.SetModelTitle("slab");
    EXPECT_NE(m.ChangeCount(), 0u);
    EXPECT_EQ(m.GetTitle(), "slab");
    ModelChangeMark mark;
    mark.Take(m);
    m.SetModelTitle(std::string(5000, 'x'));
    EXPECT_EQ(m.GetTitle().size(), 5000u) << "titles have no length limit";
}

TEST(ModelSetters, TimeStepping) {
    struct Case {
        const char* what;
        int iterations;
        double inc, t0, t1, minInc, tol;
        bool changed;
        double storedMin;
    };
    // A minimum increment above the initial increment is stored as the initial one (0.5 > 0.1
    // stores 0.1), while a smaller minimum (0.25 < 1.0) is kept as given. Only the first case, all
    // defaults, counts no change.
    const Case cases[] = {
        {"unchanged", 50, 1.0, 0.0, 1.0, 1.0, 0.0001, false, 1.0},
        {"minimum above initial", 50, 0.1, 0.0, 1.0, 0.5, 0.0001, true, 0.1},
        {"iterations", 51, 1.0, 0.0, 1.0, 1.0, 0.0001, true, 1.0},
        {"tolerance", 50, 1.0, 0.0, 1.0, 1.0, 0.0002, true, 1.0},
        {"smaller minimum kept", 50, 1.0, 0.0, 1.0, 0.25, 0.0001, true, 0.25},
    };
    for (const Case& c : cases) {
        ModelData m;
        m.SetTimeSteppingParameters({c.iterations, c.inc, c.t0, c.t1, c.minInc, c.tol});
        EXPECT_EQ(m.ChangeCount() != 0, c.changed) << c.what;
        const TimeStepping stored = m.GetTimeSteppingParameters();
        EXPECT_EQ(stored.minIncrement, c.storedMin) << c.what;
        EXPECT_EQ(stored.iterations, c.iterations) << c.what;
        EXPECT_EQ(stored.tolerance, c.tol) << c.what;
    }
}

TEST(ModelSetters, MeshParametersAndElementTypeCode) {
    struct Case {
        int nodes;
        TemplateElement type;
    };
    // Node counts 4, 8 and 9 select their own element, and any other count, here 6, falls to
    // Quad9.
    for (const Case& c : {Case{4, TemplateElement::Linear4}, Case{8, TemplateElement::Quad8},
                          Case{9, TemplateElement::Quad9}, Case{6, TemplateElement::Quad9}}) {
        ModelData m;
        m.SetMeshParameters(GridOption::GridLines, 3.5, 4.5, 7, 8, c.nodes);
        // The mesh setter never raises the count: it stays 0 even though every value differs from
        // the defaults.
        EXPECT_EQ(m.ChangeCount(), 0u);
        GridOption option = GridOption::Circle;
        TemplateElement type = TemplateElement::Linear4;
        int nx = 0, ny = 0;
        double length = 0, width = 0;
        m.GetMeshParameters(option, length, width, nx, ny, type);
        EXPECT_EQ(type, c.type) << c.nodes;
        EXPECT_EQ(option, GridOption::GridLines);
        EXPECT_EQ(length, 3.5);
        EXPECT_EQ(width, 4.5);
        EXPECT_EQ(nx, 7);
        EXPECT_EQ(ny, 8);
    }
}

TEST(ModelSetters, TemplatePlanDimensionsGoToTheirKind) {
    ModelData m;
    // The octagon's plan dimensions go to planDims1 and the circular template's to planDims2.
    // NoTemplate's {90,91,92} are stored in neither.
    const TemplateParameters octagon{
        TemplateKind::Octagon, TemplateElement::Linear4, 2, {10, 11, 12}, 22.5, {1, 2, 3}, {100, 200, 300}, 0.5};
    m.SetTemplateParameters(octagon);
    m.SetTemplateParameters(
        {TemplateKind::Circular, TemplateElement::Quad9, 1, {20, 21, 22}, 45, {4, 5, 6}, {7, 8, 9}, 0.25});
    m.SetTemplateParameters(
        {TemplateKind::NoTemplate, TemplateElement::Quad8, 1, {90, 91, 92}, 0, {0, 0, 0}, {0, 0, 0}, 0.75});
    // None of the three template settings raises the change count.
    EXPECT_EQ(m.ChangeCount(), 0u);
    EXPECT_EQ(m.planDims1, (std::array<double, 3>{10, 11, 12}));
    EXPECT_EQ(m.planDims2, (std::array<double, 3>{20, 21, 22}));

    const TemplateParameters none = m.GetTemplateParameters();
    EXPECT_EQ(none.kind, TemplateKind::NoTemplate);
    EXPECT_EQ(none.planDims, (std::array<double, 3>{})) << "no plan values for a kind without plan slots";
    EXPECT_EQ(none.elementSize, 0.75);

    // Setting the octagon again reads back equal to what was given, and the circular values in
    // planDims2 stay where they were.
    m.SetTemplateParameters(octagon);
    EXPECT_EQ(m.GetTemplateParameters(), octagon);
    EXPECT_EQ(m.planDims2[0], 20.0) << "the other kind's values are kept";
}

TEST(ModelSetters, EquivalentLoadFlagsOnlyChangesButAlwaysRecomputes) {
    ModelData m;
    m.SetEquivLoadParameters(EquivalentLoadInput{});
    EXPECT_EQ(m.ChangeCount(), 0u) << "the defaults again";

    EquivalentLoadInput load;
    load.fx = 100;
    load.radius1 = 2.0;
    // Only fx, radius1 and points1 are set. The test needs a pattern with some points, not a
    // particular number of them.
    load.points1 = 8;
    m.SetEquivLoadParameters(load);
    EXPECT_NE(m.ChangeCount(), 0u);
    const int points = m.GetEquivLoadPointCount();
    EXPECT_GT(points, 0);

    ModelChangeMark mark;
    mark.Take(m);
    m.patternCount = 0;  // forget the pattern: the setter must rebuild it
    m.patternX.clear();
    m.SetEquivLoadParameters(load);
    // The same input again counts no change, yet the pattern comes back with the same point count.
    // The setter therefore recomputes the pattern whether or not it counts a change.
    EXPECT_FALSE(mark.Changed(m));
    EXPECT_EQ(m.GetEquivLoadPointCount(), points);
    EXPECT_EQ(m.GetEquivalentLoadParameters(), load);
}

TEST(ModelSetters, SoilModelAndValues) {
    ModelData m;
    m.SetSoilModel(SoilKind::Winkler);
    // 0.3 is already the default third soil value, so the count stays 0. 0.35 differs and counts.
    m.SetSoilValue(2, 0.3);
    EXPECT_EQ(m.ChangeCount(), 0u);
    m.SetSoilValue(2, 0.35);
    EXPECT_NE(m.ChangeCount(), 0u);
    EXPECT_EQ(m.GetSoilValue(2), 0.35);
    ModelChangeMark mark;
    mark.Take(m);
    m.SetSoilModel(SoilKind::Vlasov);
    EXPECT_TRUE(mark.Changed(m));
    EXPECT_EQ(m.GetSoilModel(), SoilKind::Vlasov);
    mark.Take(m);
    // Index 9 lies past the six soil values; the call is ignored and no change is counted.
    m.SetSoilValue(9, 1.0);
    EXPECT_FALSE(mark.Changed(m));
}

TEST(ModelSetters, MaterialTableIsReplacedByACopy) {
    ModelData m;
    m.Reset();
    MaterialTable edited;
    edited.AddMaterialRow("ALL", 0, 30e6, 200e6, 0.2, 0.5);
    edited.CountMaterialRows();
    edited.RebuildMaterialIndex();
    m.SetMaterialTable(edited);
    EXPECT_NE(m.ChangeCount(), 0u);
    ASSERT_EQ(m.GetMaterialTable()->GetCount(), 1);
    // Different row pointers show that the model keeps rows of its own and not the rows of the
    // given table.
    EXPECT_NE(m.GetMaterialTable()->GetRow(0), edited.GetRow(0));
    EXPECT_EQ(m.GetMaterialTable()->GetModel(), &m);
    EXPECT_FALSE(m.GetMaterialTable()->CompareMaterialTable(edited));
}

TEST(ModelTables, ElementMaterialByRow) {
    ModelData m;
    m.Reset();
    const std::array<int, 8> nodes{};
    m.GetElementTable()->AddElementRow(3, 0, nodes);
    m.GetElementTable()->CountRows();
    m.GetElementTable()->RebuildIndex();
    // The material is set by row index 0, not by element number 3; row 1 does not exist and
    // answers 0.
    m.GetElementTable()->SetElementMaterial(0, 4);
    EXPECT_EQ(m.GetElementMaterial(0), 4);
    EXPECT_EQ(m.GetElementMaterial(1), 0) << "no such row";
    // A model without Reset has no element table and still answers 0.
    ModelData empty;
    EXPECT_EQ(empty.GetElementMaterial(0), 0);
}

TEST(ModelTables, NumberMapsMarkUnusedNumbersAbsent) {
    ModelData m;
    m.Reset();
    NodeTable* nodes = m.GetNodeTable();
    // Numbers are out of order, with -3 and 0 among them. The map gives 5→0, 2→1 and 9→2, while -3
    // and 0 map to -1 even though their rows exist.
    for (int id : {5, 2, 9, -3, 0}) nodes->AddNodeRow(id, 0, 0, 0);
    ElementTable* elements = m.GetElementTable();
    const std::array<int, 8> n{};
    for (int id : {4, 1}) elements->AddElementRow(id, 0, n);
    // RebuildNodeIndex fills the element map too, giving 4→0 and 1→1. Running it twice gives the
    // same maps.
    m.RebuildNodeIndex();
    m.RebuildNodeIndex();  // rebuilding empties the maps first

    // Largest is the biggest number entered, 9. Gaps (1, 3, 8) and numbers above it (10, 1000000)
    // give -1.
    ASSERT_EQ(m.nodeLookup.Largest(), 9);
    struct Case {
        int number;
        int row;
    };
    for (const Case& c : {Case{5, 0}, Case{2, 1}, Case{9, 2}, Case{1, -1}, Case{3, -1}, Case{8, -1}, Case{0, -1},
                          Case{-3, -1}, Case{10, -1}, Case{1000000, -1}})
        EXPECT_EQ(m.NodeRowOfNumber(c.number), c.row) << "node " << c.number;
    ASSERT_EQ(m.elementLookup.Largest(), 4);
    EXPECT_EQ(m.ElementRowOfNumber(4), 0);
    EXPECT_EQ(m.ElementRowOfNumber(1), 1);
    EXPECT_EQ(m.ElementRowOfNumber(2), -1);
    EXPECT_EQ(m.ElementRowOfNumber(5), -1);
}

TEST(ModelTables, NumberMapsFollowTheRowCountNotTheLargestNumber) {
    // One node numbered 100000000 among a few: the maps find every row and
    // hold a few entries per row, not one per number up to the largest.
    ModelData m;
    m.Reset();
    NodeTable* nodes = m.GetNodeTable();
    const std::array<int, 6> numbers{3, 100000000, 1, 99999999, 7, 50000000};
    for (int id : numbers) nodes->AddNodeRow(id, 0, 0, 0);
    ElementTable* elements = m.GetElementTable();
    const std::array<int, 8> n{};
    for (int id : {100000000, 2}) elements->AddElementRow(id, 0, n);
    m.RebuildNodeIndex();
    for (std::size_t row = 0; row < numbers.size(); ++row)
        EXPECT_EQ(m.NodeRowOfNumber(numbers[row]), static_cast<int>(row)) << "node " << numbers[row];
    for (int absent : {2, 4, 99999998, 100000001, 0, -1}) EXPECT_EQ(m.NodeRowOfNumber(absent), -1) << absent;
    EXPECT_EQ(m.ElementRowOfNumber(100000000), 0);
    EXPECT_EQ(m.ElementRowOfNumber(2), 1);
    EXPECT_EQ(m.ElementRowOfNumber(1), -1);
    EXPECT_EQ(m.nodeLookup.Largest(), 100000000);
    // Both maps together stay under 64 KiB, while one int per number up to 100000000 would take
    // about 400 MB.
    EXPECT_LT(m.nodeLookup.Bytes() + m.elementLookup.Bytes(), 64u * 1024u);
}

TEST(ModelTables, NumberMapsOfAnEmptyModel) {
    ModelData m;
    // With no tables at all, Largest stays 0 and every lookup gives -1. After Reset the same holds
    // for the empty element table.
    m.RebuildNodeIndex();
    EXPECT_EQ(m.nodeLookup.Largest(), 0);
    EXPECT_EQ(m.NodeRowOfNumber(1), -1);
    m.Reset();
    m.RebuildNodeIndex();
    EXPECT_EQ(m.elementLookup.Largest(), 0);
    EXPECT_EQ(m.ElementRowOfNumber(1), -1);
}

TEST(ModelTables, StoreCutLinesTakesACopyOfTheGivenLines) {
    ModelData m;
    m.Reset();
    // Rows are given as start Y, start Z, end Y, end Z. This earlier row is replaced, not kept:
    // the stored count afterwards is 2.
    CutLineTable* before = m.GetStoredCutLines();
    before->AddCutLineRow(5, 5, 6, 6);
    before->CountCutLineRows();
    before->RebuildCutLineIndex();
    CutLineTable edited;
    edited.AddCutLineRow(0, 0, 1, 0);
    edited.AddCutLineRow(1, 1, 2, 2);
    edited.CountCutLineRows();
    edited.RebuildCutLineIndex();
    // The interpolation option and the segment division code belong to the whole table and are
    // copied along with the rows.
    edited.SetInterpolationOption(2);
    edited.SetSegmentDivisionCode(4);
    m.StoreCutLines(edited);
    const CutLineTable* stored = m.GetStoredCutLines();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &edited);
    ASSERT_EQ(stored->GetCount(), 2);
    EXPECT_EQ(stored->GetEndY(0), 1.0);
    EXPECT_EQ(stored->GetEndZ(1), 2.0);
    EXPECT_EQ(stored->GetInterpolationOption(), 2);
    EXPECT_EQ(stored->GetSegmentDivisionCode(), 4);
    EXPECT_EQ(stored->GetModel(), &m);

    // Later edits of the given table leave the stored lines alone.
    edited.AddCutLineRow(3, 3, 4, 4);
    edited.CountCutLineRows();
    edited.RebuildCutLineIndex();
    edited.SetStartY(0, -7);
    EXPECT_EQ(stored->GetCount(), 2);
    EXPECT_EQ(stored->GetStartY(0), 0.0);
}

TEST(ModelTables, WorkingTablesFollowTheElementCount) {
    ModelData m;
    m.Reset();
    const std::array<int, 8> n{};
    // Only rows are added here, with no count or index rebuild, and CreateMissingTables still sees
    // 4 elements and builds four working rows.
    for (int id = 1; id <= 4; ++id) m.GetElementTable()->AddElementRow(id, 0, n);
    m.CreateMissingTables();
    EXPECT_EQ(m.GetElementCount(), 4);
    ASSERT_EQ(m.perElementTable->GetCount(), 4);
    // Row 3, the last of the four, holds the target "0" and 0 at value index 5, the last of six.
    EXPECT_EQ(m.perElementTable->GetTarget(3), "0");
    EXPECT_EQ(m.perElementTable->GetValue(3, 5), 0.0);
    (void)kZero6;
    (void)kNoFlags;
}

}  // namespace
