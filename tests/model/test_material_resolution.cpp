// Each element's material is what the material rows give (later rows
// overwrite earlier ones), whatever index its element row was saved with,
// after a file is read, after the sets or elements change, and in the
// analysis.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "test_solver_input_support.h"

using bridgetest::ReadAll;
using bridgetest::ReadModelText;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

namespace fs = std::filesystem;

const char* const kSoft = "0\t3e+07\t2e+08\t0.2\t0.5";
const char* const kStiff = "0\t3e+08\t2e+08\t0.2\t0.5";

// The square Winkler mat of the examples (36 elements, rows 1..6 at one
// edge) with an element set HALF and the given material rows; element rows
// listed in `stored` are saved with material index 2, the others with 1.
std::string Mat(const std::string& materialRows, const std::string& half, const std::vector<int>& stored) {
    std::string text =
        ReadAll((fs::path(BRENNIX_TEST_DATA).parent_path().parent_path() / "examples" / "winkler-mat.slb").string());
    const std::string material = "*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\n";
    text.replace(text.find(material), material.size(), materialRows);
    for (const int e : stored) {
        const std::string row = "*\t" + std::to_string(e) + "\t1\t";
        text.replace(text.find(row, text.find("ELEMENT_DATA")), row.size(), "*\t" + std::to_string(e) + "\t2\t");
    }
    const std::string sets = "ELEMENTSET_DATA\n*\tALL\nEND_ALL\n";
    text.replace(text.find(sets), sets.size(), sets + "*\tHALF\n*\t" + half + "\nEND_HALF\n");
    return text;
}

std::string Row(const char* target, const char* values) { return std::string("*\t") + target + "\t" + values + "\n"; }

std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int e = first; e <= last; ++e) v.push_back(e);
    return v;
}

std::vector<int> Materials(const ModelData& m) {
    std::vector<int> v;
    for (int r = 0; r < m.GetElementCount(); ++r) v.push_back(m.GetElementMaterial(r));
    return v;
}

// Material index of elements 1..36 when elements first..last take `inside`
// and the others `outside`.
std::vector<int> Expected(int first, int last, int inside, int outside) {
    std::vector<int> v;
    for (int e = 1; e <= 36; ++e) v.push_back(e >= first && e <= last ? inside : outside);
    return v;
}

}  // namespace

TEST(MaterialResolution, SolverInputTakesTheMaterialRowsOverTheStoredIndex) {
    const struct {
        const char* name;
        std::string text;
        std::vector<int> materials;
    } cases[] = {
        {"two rows on ALL: the later wins", Mat(Row("ALL", kStiff) + Row("ALL", kSoft), "1\t6\t1", {}),
         Expected(1, 36, 2, 2)},
        {"an element, then ALL over it", Mat(Row("5", kStiff) + Row("ALL", kSoft), "1\t6\t1", {}),
         Expected(1, 36, 2, 2)},
        {"ALL, then an element", Mat(Row("ALL", kSoft) + Row("5", kStiff), "1\t6\t1", {}), Expected(5, 5, 2, 1)},
        {"a set shrunk after its row was applied",
         Mat(Row("ALL", kSoft) + Row("HALF", kStiff), "1\t6\t1", Range(1, 18)), Expected(1, 6, 2, 1)},
    };
    for (const auto& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, c.text).Code(), 0) << c.name;
        Scratch dir;
        ASSERT_FALSE(m.PrepareSolverInput().Failed()) << c.name;
        ASSERT_FALSE(m.WriteSolverInput(dir.File("m.sin")).Failed()) << c.name;
        EXPECT_EQ(Materials(m), c.materials) << c.name;
    }
}

// The program's route: the element set changes after the material row was
// applied to it, and the element table is replaced.
TEST(MaterialResolution, ChangedSetsAndElementsTakeTheMaterialRowsAgain) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, Mat(Row("ALL", kSoft) + Row("HALF", kStiff), "1\t18\t1", Range(1, 18))).Code(), 0);

    SetMemberList members;
    members.AddSetMemberRow("1", 6, 1, 1);
    members.CountSetMemberRows();
    members.RebuildSetMemberIndex();
    m.ReplaceSetMembers(SetKind::Element, "HALF", members);
    EXPECT_EQ(Materials(m), Expected(1, 6, 2, 1));

    // An element table whose rows carry other indices.
    ElementTable elements;
    elements.CopyElementTable(*m.GetElementTable());
    for (int r = 0; r < elements.GetCount(); ++r) elements.SetElementMaterial(r, 2);
    m.ReplaceElementTable(elements);
    EXPECT_EQ(Materials(m), Expected(1, 6, 2, 1));
}

// End to end: a file whose element rows were saved with stale indices is
// analysed as the material table says, the same as the file that holds the
// indices the rows give.
TEST(MaterialResolution, AnalysisUsesWhatTheMaterialTableShows) {
    const std::string rows = Row("ALL", kSoft) + Row("HALF", kStiff);
    std::string sds[2];
    const std::vector<int> stored[2] = {Range(1, 18), Range(1, 6)};
    for (int k = 0; k < 2; ++k) {
        Scratch dir;
        std::string text = Mat(rows, "1\t6\t1", stored[k]);
        // A point load bends the mat, so the stiffness of every element counts.
        const std::string uniform =
            "DISTRIBUTED_LOAD_DATA\n*\tALL\t 1  0  0  0  0  0 \t50\t0\t0\t0\t0\t0\n"
            "END_DISTRIBUTED_LOAD_DATA\n";
        text.replace(text.find(uniform), uniform.size(),
                     "NODAL_LOAD_DATA\n*\t67\t 1  0  0  0  0  0 \t-100\t0\t0\t0\t0\t0\nEND_NODAL_LOAD_DATA\n");
        WriteAll(dir.File("m.slb"), text);
        const std::string command =
            "cd '" + dir.Path() + "' && '" + std::string(BRENNIX_BIN_DIR) + "/brennix-run' m.slb >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << k;
        sds[k] = ReadAll(dir.File("m.sds"));
        ASSERT_FALSE(sds[k].empty());
    }
    EXPECT_EQ(sds[0], sds[1]);
}
