/*
 * Provides helpers that the model keyword file tests share: a fixture path under the test data
 * folder, whole-file binary reads and writes, a scratch folder that deletes itself, a check that a
 * read model has all its tables, and a complete comparison of two models. ExpectModelsEqual
 * compares the scalar settings first, then each table through that table's own compare method,
 * then cut lines, node paths, nonlinear springs and nonlinear actions. A ScratchDir must outlive
 * every file made through File(), because its destructor removes the whole folder tree.
 */
#pragma once
// Shared helpers of the model keyword file tests: scratch folders, whole-file
// reads and writes, and a field-by-field comparison of two models.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/ModelData.h"

namespace slbtest {

// Appends model/slb/ and then name to the BRENNIX_TEST_DATA macro, without checking name, so a
// name with a subfolder such as "x/y.slb" also works.
inline std::string FixturePath(const std::string& name) {
    return std::string(BRENNIX_TEST_DATA) + "/model/slb/" + name;
}

// Reads in binary mode so line endings are compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Creates the file or truncates it, then writes bytes unchanged. An open failure is not reported
// to the caller.
inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A fresh folder below the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "slbtest_XXXXXX").string();
        // mkdtemp rewrites the XXXXXX suffix in place inside the string's buffer, which is why
        // data() is passed. If mkdtemp fails, path_ stays empty.
        char* made = ::mkdtemp(pattern.data());
        if (made) path_ = made;
    }
    ~ScratchDir() {
        // The error_code overload of remove_all is used so a failure cannot throw from the
        // destructor. An empty path_, left by a failed mkdtemp, is skipped.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // Only builds the path of name inside the folder; it does not create the file.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// True when every table slot that a read model must hold exists and each set
// table holds its "ALL".
inline bool ModelIsWhole(const ModelData& m) {
    // Both grid table slots and every single-table pointer must be set; one null slot makes the
    // model incomplete.
    if (!m.nodeTable || !m.gridTables[0] || !m.gridTables[1] || !m.elementTable || !m.materialTable ||
        !m.storedCutLines || !m.solverConstraints || !m.concentratedLoads || !m.concentratedStiffness ||
        !m.totalConcentratedStiffness || !m.edgeLoads || !m.edgeStiffness)
        return false;
    // Every slot of the nodal table array must be filled, whatever the array's length.
    for (const auto& t : m.nodalTables)
        if (!t) return false;
    // FindRowByName gives a negative index when no row has the name, so a set table without "ALL"
    // fails the check.
    for (const auto& t : m.setTables)
        if (!t || t->FindRowByName("ALL") < 0) return false;
    // edgeFlags must hold exactly four entries per counted element, so 3 elements need 12 flags.
    // elementTable is known to be non-null here from the first check.
    return m.edgeFlags.size() == static_cast<std::size_t>(m.elementTable->GetCount()) * 4;
}

// Compares two member lists row by row, and treats a null list as empty, so a null list and an
// empty one match. On a count mismatch, ASSERT_EQ returns from this helper before the loop runs,
// which keeps GetRow in range for both lists. where labels each failure.
inline void ExpectMembersEqual(const SetMemberList* a, const SetMemberList* b, const std::string& where) {
    const int na = a ? a->GetCount() : 0;
    const int nb = b ? b->GetCount() : 0;
    ASSERT_EQ(na, nb) << where;
    for (int i = 0; i < na; ++i) {
        const SetMemberRow* ra = a->GetRow(i);
        const SetMemberRow* rb = b->GetRow(i);
        EXPECT_EQ(ra->first, rb->first) << where;
        EXPECT_EQ(ra->final, rb->final) << where;
        EXPECT_EQ(ra->increment, rb->increment) << where;
        EXPECT_EQ(ra->side, rb->side) << where;
    }
}

// Everything the keyword file carries, compared exactly.
inline void ExpectModelsEqual(const ModelData& a, const ModelData& b) {
    // Header values are compared with operator==, so doubles and vectors of doubles must match
    // exactly.
    EXPECT_EQ(a.halvorFlag, b.halvorFlag);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.soilModel, b.soilModel);
    EXPECT_EQ(a.soilValues, b.soilValues);
    EXPECT_EQ(a.unitCode, b.unitCode);
    EXPECT_EQ(a.initialIncrement, b.initialIncrement);
    EXPECT_EQ(a.initialTime, b.initialTime);
    EXPECT_EQ(a.finalTime, b.finalTime);
    EXPECT_EQ(a.minIncrement, b.minIncrement);
    EXPECT_EQ(a.iterationsPerStep, b.iterationsPerStep);
    EXPECT_EQ(a.errorTolerance, b.errorTolerance);
    EXPECT_EQ(a.patternLoads, b.patternLoads);
    EXPECT_EQ(a.patternCentre, b.patternCentre);
    EXPECT_EQ(a.ring1Radius, b.ring1Radius);
    EXPECT_EQ(a.ring1Points, b.ring1Points);
    EXPECT_EQ(a.ring1Angle, b.ring1Angle);
    EXPECT_EQ(a.ring2Radius, b.ring2Radius);
    EXPECT_EQ(a.ring2Points, b.ring2Points);
    EXPECT_EQ(a.ring2Angle, b.ring2Angle);
    EXPECT_EQ(a.twoRings, b.twoRings);
    EXPECT_EQ(a.patternCount, b.patternCount);
    EXPECT_EQ(a.patternAxial, b.patternAxial);
    EXPECT_EQ(a.templateKind, b.templateKind);
    // Template fields are compared only for the octagon and circular kinds. The plan dimensions
    // are chosen per side: planDims1 for an octagon and planDims2 for a circular template.
    if (a.templateKind == TemplateKind::Octagon || a.templateKind == TemplateKind::Circular) {
        EXPECT_EQ(a.templateElementOption, b.templateElementOption);
        EXPECT_EQ(a.templateIntegration, b.templateIntegration);
        EXPECT_EQ(a.templateKind == TemplateKind::Octagon ? a.planDims1 : a.planDims2,
                  b.templateKind == TemplateKind::Octagon ? b.planDims1 : b.planDims2);
        EXPECT_EQ(a.templateAngle, b.templateAngle);
        EXPECT_EQ(a.sectionDims, b.sectionDims);
        EXPECT_EQ(a.templateLoads, b.templateLoads);
        EXPECT_EQ(a.typicalElementSize, b.typicalElementSize);
    }

    // ASSERT returns from this helper, so a missing table ends the remaining comparisons instead
    // of dereferencing null. The compare methods answer true on a difference, hence EXPECT_FALSE.
    ASSERT_TRUE(a.nodeTable && b.nodeTable);
    EXPECT_FALSE(a.nodeTable->CompareNodeTable(*b.nodeTable));
    EXPECT_EQ(a.nodeCount, b.nodeCount);
    ASSERT_TRUE(a.elementTable && b.elementTable);
    EXPECT_FALSE(a.elementTable->CompareElementTable(*b.elementTable));
    // The integration orders are checked separately, because CompareElementTable does not compare
    // them.
    EXPECT_EQ(a.elementTable->GetIntegrationOrder1(), b.elementTable->GetIntegrationOrder1());
    EXPECT_EQ(a.elementTable->GetIntegrationOrder2(), b.elementTable->GetIntegrationOrder2());
    EXPECT_EQ(a.edgeFlags, b.edgeFlags);
    ASSERT_TRUE(a.materialTable && b.materialTable);
    EXPECT_FALSE(a.materialTable->CompareMaterialTable(*b.materialTable));
    // The loop runs only over the rows that both tables have, so index i stays in range even when
    // the counts differ.
    for (int i = 0; i < std::min(a.materialTable->GetCount(), b.materialTable->GetCount()); ++i)
        EXPECT_EQ(a.materialTable->GetRigidities(i), b.materialTable->GetRigidities(i)) << "material " << i;
    for (int k = 1; k <= 5; ++k) {
        // The result of ModelCode is dereferenced, so each code from 1 to 5 must map to a nodal
        // kind.
        ASSERT_TRUE(a.GetNodalActionTable(*ModelCode<NodalKind>(k)) && b.GetNodalActionTable(*ModelCode<NodalKind>(k)));
        EXPECT_FALSE(a.GetNodalActionTable(*ModelCode<NodalKind>(k))
                         ->CompareWith(*b.GetNodalActionTable(*ModelCode<NodalKind>(k))))
            << "nodal kind " << k;
    }
    // The three tables are gathered in a fixed order, so k in a failure message names the same
    // table in both models: 0 is loads, 1 is stiffness, 2 is total stiffness.
    const ConcentratedActionTable* ca[3] = {a.concentratedLoads.get(), a.concentratedStiffness.get(),
                                            a.totalConcentratedStiffness.get()};
    const ConcentratedActionTable* cb[3] = {b.concentratedLoads.get(), b.concentratedStiffness.get(),
                                            b.totalConcentratedStiffness.get()};
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(ca[k] && cb[k]);
        EXPECT_FALSE(ca[k]->CompareConcentratedActionTable(*cb[k])) << "concentrated " << k;
    }
    for (int k = 1; k <= 2; ++k) {
        ASSERT_TRUE(a.GetEdgeActionTable(*ModelCode<EdgeKind>(k)) && b.GetEdgeActionTable(*ModelCode<EdgeKind>(k)));
        EXPECT_FALSE(a.GetEdgeActionTable(*ModelCode<EdgeKind>(k))
                         ->CompareEdgeActionTable(*b.GetEdgeActionTable(*ModelCode<EdgeKind>(k))))
            << "edge " << k;
    }
    // The set count is asserted before the rows are read, so GetRowName(i) stays in range. Each
    // row's members are then compared, labelled with the row name.
    for (int k = 1; k <= 3; ++k) {
        const SetTable* sa = a.GetSetTable(*ModelCode<SetKind>(k));
        const SetTable* sb = b.GetSetTable(*ModelCode<SetKind>(k));
        ASSERT_TRUE(sa && sb);
        EXPECT_EQ(sa->GetSetKind(), sb->GetSetKind());
        ASSERT_EQ(sa->GetCount(), sb->GetCount()) << "set kind " << k;
        for (int i = 0; i < sa->GetCount(); ++i) {
            EXPECT_EQ(sa->GetRowName(i), sb->GetRowName(i));
            ExpectMembersEqual(sa->GetRowField0At(i), sb->GetRowField0At(i), sa->GetRowName(i));
        }
    }
    ASSERT_TRUE(a.storedCutLines && b.storedCutLines);
    ASSERT_EQ(a.storedCutLines->GetCount(), b.storedCutLines->GetCount());
    // The interpolation option and segment division code are compared only when there are cut
    // lines; the parameters of an empty table are ignored.
    if (a.storedCutLines->GetCount() > 0) {
        EXPECT_EQ(a.storedCutLines->GetInterpolationOption(), b.storedCutLines->GetInterpolationOption());
        EXPECT_EQ(a.storedCutLines->GetSegmentDivisionCode(), b.storedCutLines->GetSegmentDivisionCode());
    }
    for (int i = 0; i < a.storedCutLines->GetCount(); ++i) {
        EXPECT_EQ(a.storedCutLines->GetStartY(i), b.storedCutLines->GetStartY(i));
        EXPECT_EQ(a.storedCutLines->GetStartZ(i), b.storedCutLines->GetStartZ(i));
        EXPECT_EQ(a.storedCutLines->GetEndY(i), b.storedCutLines->GetEndY(i));
        EXPECT_EQ(a.storedCutLines->GetEndZ(i), b.storedCutLines->GetEndZ(i));
    }

    // Node paths, springs and nonlinear actions are compared as ordered lists, so the same items
    // in another order fail.
    ASSERT_EQ(a.NodePathCount(), b.NodePathCount());
    for (int i = 0; i < a.NodePathCount(); ++i) {
        const NodePath* pa = a.NodePathAt(i);
        const NodePath* pb = b.NodePathAt(i);
        EXPECT_EQ(pa->name, pb->name);
        EXPECT_EQ(pa->nodeListText, pb->nodeListText);
        EXPECT_EQ(pa->startNode, pb->startNode);
        EXPECT_EQ(pa->endNode, pb->endNode);
        EXPECT_EQ(pa->mode, pb->mode);
        EXPECT_EQ(pa->nodes, pb->nodes);
    }
    ASSERT_EQ(a.NonlinearSpringCount(), b.NonlinearSpringCount());
    for (int i = 0; i < a.NonlinearSpringCount(); ++i) {
        const NonlinearSpring* sa = a.NonlinearSpringAt(i);
        const NonlinearSpring* sb = b.NonlinearSpringAt(i);
        EXPECT_EQ(sa->name, sb->name);
        EXPECT_EQ(sa->deformations, sb->deformations);
        EXPECT_EQ(sa->forces, sb->forces);
    }
    ASSERT_EQ(a.NonlinearActionCount(), b.NonlinearActionCount());
    for (int i = 0; i < a.NonlinearActionCount(); ++i) {
        const NonlinearAction* xa = a.NonlinearActionAt(i);
        const NonlinearAction* xb = b.NonlinearActionAt(i);
        EXPECT_EQ(xa->groupName, xb->groupName);
        EXPECT_EQ(xa->nodeText, xb->nodeText);
        EXPECT_EQ(xa->springName, xb->springName);
        EXPECT_EQ(xa->reserved, xb->reserved);
        EXPECT_EQ(xa->springNumber, xb->springNumber);
        EXPECT_EQ(xa->setSelector, xb->setSelector);
        EXPECT_EQ(xa->nodes, xb->nodes);
    }
}

}  // namespace slbtest
