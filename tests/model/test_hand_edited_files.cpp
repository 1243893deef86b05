// Small hand-edited model files: each row changes one item of a valid model
// and gives the refusal the reader or the model check must name. What a run
// takes silently would change the analysis (rows lost, a load dropped or
// doubled, a support let go); every such file is refused with its row.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelData.h"
#include "test_solver_input_support.h"

using bridgetest::ReadAll;
using bridgetest::ReadModelText;
using bridgetest::WriteAll;
using bridgetest::Scratch;

namespace {

// A 2 x 1 mat of two 4-node elements on 6 nodes, supported at nodes 1 and
// 4, loaded on node set L and on both elements, with a cut line and a
// spring profile. Lines are numbered in the comments for the reader cases.
const std::string kBase =
    "V4.1\n"                                              // 1
    "TITLE\n"                                             // 2
    "Mat\n"                                               // 3
    "NODE_DATA\n"                                         // 4
    "*\t1\t0\t0\t0\n"                                     // 5
    "*\t2\t0\t1\t0\n"                                     // 6
    "*\t3\t0\t2\t0\n"                                     // 7
    "*\t4\t0\t0\t-1\n"                                    // 8
    "*\t5\t0\t1\t-1\n"                                    // 9
    "*\t6\t0\t2\t-1\n"                                    // 10
    "END_NODE_DATA\n"                                     // 11
    "MATERIAL_DATA\n"                                     // 12
    "*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\n"                 // 13
    "END_MATERIAL_DATA\n"                                 // 14
    "ELEMENT_DATA\n"                                      // 15
    "\tLINEAR4\tNORMAL_INTEGRATION\n"                     // 16
    "*\t1\t1\t1\t2\t5\t4\n"                               // 17
    "*\t2\t1\t2\t3\t6\t5\n"                               // 18
    "END_ELEMENT_DATA\n"                                  // 19
    "NODAL_CONSTRAINT_DATA\n"                             // 20
    "*\t1,4\t 1  1  1  0  0  0 \t0\t0\t0\t0\t0\t0\n"      // 21
    "END_NODAL_CONSTRAINT_DATA\n"                         // 22
    "NODAL_LOAD_DATA\n"                                   // 23
    "*\tL\t 1  0  0  0  0  0 \t-40\t0\t0\t0\t0\t0\n"      // 24
    "END_NODAL_LOAD_DATA\n"                               // 25
    "DISTRIBUTED_LOAD_DATA\n"                             // 26
    "*\tALL\t 1  0  0  0  0  0 \t-50\t0\t0\t0\t0\t0\n"    // 27
    "END_DISTRIBUTED_LOAD_DATA\n"                         // 28
    "DISTRIBUTED_STIFFNESS_DATA\n"                        // 29
    "*\tALL\t 1  0  0  0  0  0 \t10000\t0\t0\t0\t0\t0\n"  // 30
    "END_DISTRIBUTED_STIFFNESS_DATA\n"                    // 31
    "CONCENTRATED_LOAD_DATA\n"                            // 32
    "*\t 0  1.5  -0.5 \t-10\t0\t0\t0\t0\t0\n"             // 33
    "END_CONCENTRATED_LOAD_DATA\n"                        // 34
    "NODESET_DATA\n"                                      // 35
    "*\tALL\n"                                            // 36
    "END_ALL\n"                                           // 37
    "*\tL\n"                                              // 38
    "*\t2\t3\t1\n"                                        // 39
    "END_L\n"                                             // 40
    "END_NODESET_DATA\n"                                  // 41
    "CUTLINE_DATA\n"                                      // 42
    "*\t1\t2\n"                                           // 43
    "*\t1\t0\t-0.5\t2\t-0.5\n"                            // 44
    "END_CUTLINE_DATA\n"                                  // 45
    "NONLINEAR_SPRING_DATA\n"                             // 46
    "1\n"                                                 // 47
    "Pile\n"                                              // 48
    "3\n"                                                 // 49
    "0   0\n"                                             // 50
    "0.002   500\n"                                       // 51
    "0.02   700\n"                                        // 52
    "END_NONLINEAR_SPRING_DATA\n"                         // 53
    "END_DATA\n";                                         // 54

// `text` with the first occurrence of `from` replaced by `to`.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// kBase with the first occurrence of `from` replaced by `to`.
std::string With(const std::string& from, const std::string& to) { return Edited(kBase, from, to); }

// The model check's errors of a model read from text ("" when it passes).
std::string CheckErrors(ModelData& m) {
    m.ResolveNonlinearActions();
    Scratch dir;
    bool error = false;
    m.CheckModel(dir.File("m.sms"), error);
    const std::string text = ReadAll(dir.File("m.sms"));
    return error ? text : std::string();
}

// The warnings of the model check of a model that passes it, one line each.
std::vector<std::string> CheckWarnings(const std::string& text) {
    ModelData m;
    EXPECT_EQ(ReadModelText(m, text).Why(), "");
    m.ResolveNonlinearActions();
    Scratch dir;
    bool error = false;
    m.CheckModel(dir.File("m.sms"), error);
    const std::string sms = ReadAll(dir.File("m.sms"));
    EXPECT_FALSE(error) << sms;
    std::vector<std::string> found;
    for (std::size_t at = sms.find("Warning:\n"); at != std::string::npos; at = sms.find("Warning:\n", at + 1)) {
        const std::size_t start = sms.find_first_not_of(' ', at + 9);
        found.push_back(sms.substr(start, sms.find('\n', start) - start));
    }
    return found;
}

}  // namespace

// The unchanged model reads and passes the check, also behind a byte-order
// mark: the cases below differ from it by their one change only.
TEST(HandEditedFile, TheBaseModelPassesAlsoWithAByteOrderMark) {
    for (const std::string& text : {kBase, "\xEF\xBB\xBF" + kBase}) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, text).Why(), "");
        EXPECT_EQ(m.GetNodeCount(), 6);
        EXPECT_EQ(m.GetElementCount(), 2);
        EXPECT_EQ(CheckErrors(m), "");
        Scratch dir;
        WriteAll(dir.File("b.slb"), text);
        EXPECT_EQ(m.ReadFirstLine(dir.File("b.slb")).word, "V4.1");
    }
}

// What the reader would lose or double is refused with the line(s) named,
// so no run analyses, and no save writes back, a model short of its rows.
TEST(HandEditedFile, ReaderRefusesLostOrDoubledRowsNamingTheLines) {
    struct Case {
        const char* what;
        std::string text;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"stray END_DATA before a block", With("CONCENTRATED_LOAD_DATA\n", "END_DATA\nCONCENTRATED_LOAD_DATA\n"), 13,
         "line 32: END_DATA before the end of the model: block CONCENTRATED_LOAD_DATA follows on line 33"},
        {"a block given twice",
         With("NODESET_DATA\n", "DISTRIBUTED_LOAD_DATA\nEND_DISTRIBUTED_LOAD_DATA\nNODESET_DATA\n"), 13,
         "line 35: block DISTRIBUTED_LOAD_DATA given a second time (first on line 26)"},
        {"node block given twice", With("MATERIAL_DATA\n", "NODE_DATA\n*\t7\t0\t3\t0\nEND_NODE_DATA\nMATERIAL_DATA\n"),
         13, "line 12: block NODE_DATA given a second time (first on line 4)"},
        {"two soil blocks",
         With("NODE_DATA\n",
              "SOIL_STIFFNESS_DATA_MINDLIN\n1\t0.3\t1\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n"
              "SOIL_STIFFNESS_DATA_VLASOV\n1\t1\t0.3\t1\t1\nEND_SOIL_STIFFNESS_DATA_VLASOV\nNODE_DATA\n"),
         13,
         "line 7: block SOIL_STIFFNESS_DATA_VLASOV given after block SOIL_STIFFNESS_DATA_MINDLIN (line 4): a model has "
         "one soil block"},
        {"node number given twice", With("*\t6\t0\t2\t-1\n", "*\t3\t0\t2\t-1\n"), 1,
         "line 10 of block NODE_DATA: node 3 is given a second time (first on line 7)"},
        {"element row given twice", With("*\t2\t1\t2\t3\t6\t5\n", "*\t1\t1\t1\t2\t5\t4\n"), 3,
         "line 18 of block ELEMENT_DATA: element 1 is given a second time (first on line 17)"},
        {"negative node number", With("*\t6\t0\t2\t-1\n", "*\t-6\t0\t2\t-1\n"), 1,
         "line 10 of block NODE_DATA: node number -6 outside 1 to 100000000"},
        {"element number 0", With("*\t2\t1\t2\t3\t6\t5\n", "*\t0\t1\t2\t3\t6\t5\n"), 3,
         "line 18 of block ELEMENT_DATA: element number 0 outside 1 to 100000000"},
    };
    for (const Case& c : cases) {
        ModelData m;
        const ModelReadFailure read = ReadModelText(m, c.text);
        EXPECT_EQ(read.Code(), c.code) << c.what;
        EXPECT_EQ(read.Why(), c.reason) << c.what;
    }
    // Text after the real END_DATA that holds no block stays ignored.
    ModelData m;
    EXPECT_EQ(ReadModelText(m, kBase + "notes of the engineer\nEND_DATA\n").Why(), "");
}

// A name given twice would be read as the first by some walks and as both
// by others; a ring of no points would lose its load, and the save its
// block. Each is refused with its line (and the line it repeats).
TEST(HandEditedFile, ReaderRefusesNamesGivenTwiceAndRingsWithoutPoints) {
    const std::string ring =
        "EQUIV_CONCENTRATED_LOAD_DATA\n%s\t0.5\t0\t%s\t0\t0\t%s\n"
        "100\t0\t0\t0\t0\t0\t0\t1\t-0.5\nEND_EQUIV_CONCENTRATED_LOAD_DATA\nNONLINEAR_SPRING_DATA\n";
    auto withRing = [&](const char* points1, const char* points2, const char* twoRings) {
        std::string block = ring;
        for (const char* value : {points1, points2, twoRings}) block.replace(block.find("%s"), 2, value);
        return With("NONLINEAR_SPRING_DATA\n", block);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"node set given twice", With("END_NODESET_DATA\n", "*\tL\n*\t1\t0\t0\nEND_L\nEND_NODESET_DATA\n"),
         "line 41 of block NODESET_DATA: set \"L\" is given a second time (first on line 38)"},
        {"element set given twice",
         With("CUTLINE_DATA\n",
              "ELEMENTSET_DATA\n*\tE\nEND_E\n*\tE\n*\t1\t0\t0\nEND_E\nEND_ELEMENTSET_DATA\n"
              "CUTLINE_DATA\n"),
         "line 45 of block ELEMENTSET_DATA: set \"E\" is given a second time (first on line 43)"},
        {"spring given twice",
         Edited(With("NONLINEAR_SPRING_DATA\n1\n", "NONLINEAR_SPRING_DATA\n2\n"), "END_NONLINEAR_SPRING_DATA\n",
                "Pile\n2\n0   0\n0.01   900\nEND_NONLINEAR_SPRING_DATA\n"),
         "line 53 of block NONLINEAR_SPRING_DATA: spring \"Pile\" is given a second time (first on line 48)"},
        {"ring of -5 points", withRing("-5", "0", "0"),
         "line 47 of block EQUIV_CONCENTRATED_LOAD_DATA: ring 1 point count -5 is below 1"},
        {"ring of no point", withRing("0", "0", "0"),
         "line 47 of block EQUIV_CONCENTRATED_LOAD_DATA: ring 1 point count 0 is below 1"},
        {"ring of 1e9 points", withRing("1000000000", "0", "0"),
         "line 47 of block EQUIV_CONCENTRATED_LOAD_DATA: ring 1 point count 1000000000 is above 100000"},
        {"second ring of -3 points", withRing("8", "-3", "1"),
         "line 47 of block EQUIV_CONCENTRATED_LOAD_DATA: ring 2 point count -3 is below 0"},
    };
    for (const Case& c : cases) {
        ModelData m;
        const ModelReadFailure read = ReadModelText(m, c.text);
        EXPECT_NE(read.Code(), 0) << c.what;
        EXPECT_EQ(read.Why(), c.reason) << c.what;
    }
    // One ring, and a second ring left without points, read, pass and are
    // written back whole.
    for (const std::string& text : {withRing("8", "0", "0"), withRing("8", "0", "1")}) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, text).Why(), "");
        EXPECT_EQ(m.GetEquivLoadPointCount(), 8);
        EXPECT_EQ(CheckErrors(m), "");
        Scratch dir;
        ASSERT_FALSE(m.WriteModelFile(dir.File("w.slb")).Failed());
        const std::string written = ReadAll(dir.File("w.slb"));
        const std::size_t block = text.find("EQUIV_CONCENTRATED_LOAD_DATA");
        EXPECT_NE(written.find(text.substr(block, text.find("END_EQUIV") - block)), std::string::npos) << written;
    }
}

// A block whose count of entries leaves its entries out (a count below 1,
// or below the entries given) would be read with nothing or less of it in
// the model, and a save would write the model without it. Each is refused
// naming the count's line; the file is left as it was.
TEST(HandEditedFile, ReaderRefusesBlocksWhoseCountLeavesEntriesOut) {
    const std::string path = "NODEPATH_DATA\n%s\nP\n2,3\n2  3\n2\nEND_NODEPATH_DATA\nNONLINEAR_SPRING_DATA\n";
    const std::string group =
        "NONLINEAR_NODAL_STIFFNESS_DATA\n%s\nG\n2,3\n0\n1\nPile\n0\nEND_NONLINEAR_NODAL_STIFFNESS_DATA\nEND_DATA\n";
    auto count = [](std::string block, const char* value) { return block.replace(block.find("%s"), 2, value); };
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {With("NONLINEAR_SPRING_DATA\n1\n", "NONLINEAR_SPRING_DATA\n0\n"),
         "line 47 of block NONLINEAR_SPRING_DATA: the count gives 0 springs, but the block goes on after them with "
         "\"Pile\""},
        {With("NONLINEAR_SPRING_DATA\n1\n", "NONLINEAR_SPRING_DATA\n-1\n"),
         "line 47 of block NONLINEAR_SPRING_DATA: the count gives -1 springs, but the block goes on after them with "
         "\"Pile\""},
        {With("END_NONLINEAR_SPRING_DATA\n", "Pile2\n1\n0   0\nEND_NONLINEAR_SPRING_DATA\n"),
         "line 47 of block NONLINEAR_SPRING_DATA: the count gives 1 springs, but the block goes on after them with "
         "\"Pile2\""},
        {With("END_NONLINEAR_SPRING_DATA\n", "END_NONLINEAR_SPRING\n"),
         "line 53 of block NONLINEAR_SPRING_DATA: the block ends with \"END_NONLINEAR_SPRING\", not "
         "END_NONLINEAR_SPRING_DATA"},
        {With("NODE_DATA\n", "TIME_STEPPING_DATA\n1\t0\t1\t1\t50\t0.0001\nEND_TIME_STEPPING_DTA\nNODE_DATA\n"),
         "line 6 of block TIME_STEPPING_DATA: the block ends with \"END_TIME_STEPPING_DTA\", not END_TIME_STEPPING_DATA"},
        {With("NODE_DATA\n", "SOIL_STIFFNESS_DATA_VLASOV\n1\t2\t3\t0.3\t1\nEN_SOIL_STIFFNESS_DATA_VLASOV\nNODE_DATA\n"),
         "line 6 of block SOIL_STIFFNESS_DATA_VLASOV: the block ends with \"EN_SOIL_STIFFNESS_DATA_VLASOV\", not "
         "END_SOIL_STIFFNESS_DATA_VLASOV"},
        {With("NONLINEAR_SPRING_DATA\n", count(path, "0")),
         "line 47 of block NODEPATH_DATA: the count gives 0 node paths, but the block goes on after them with \"P\""},
        {With("END_DATA\n", count(group, "0")),
         "line 55 of block NONLINEAR_NODAL_STIFFNESS_DATA: the count gives 0 groups, but the block goes on after them "
         "with \"G\""},
        // Counts far beyond the entries, named as such (not as a missing
        // END_DATA, or as the count of the springs).
        {With("END_DATA\n", count(group, "2147483647")),
         "line 55 of block NONLINEAR_NODAL_STIFFNESS_DATA: the count gives 2147483647 groups, but the block holds 1 "
         "whole"},
        {With("NONLINEAR_SPRING_DATA\n", count(path, "3")),
         "line 47 of block NODEPATH_DATA: the count gives 3 node paths, but the block holds 1 whole"},
        {With("Pile\n3\n", "Pile\n-1\n"),
         "line 49 of block NONLINEAR_SPRING_DATA: point count -1 of spring \"Pile\" is below 0"},
    };
    for (const Case& c : cases) {
        Scratch dir;
        WriteAll(dir.File("m.slb"), c.text);
        ModelData m;
        const ModelReadFailure read = m.ReadModelFile(dir.File("m.slb"), true);
        EXPECT_NE(read.Code(), 0) << c.reason;
        EXPECT_EQ(read.Why(), c.reason);
        EXPECT_EQ(ReadAll(dir.File("m.slb")), c.text) << c.reason;
    }
    // The counts as written read back whole, and a save writes every block.
    for (const std::string& text :
         {With("NONLINEAR_SPRING_DATA\n", count(path, "1")), With("END_DATA\n", count(group, "1"))}) {
        Scratch dir;
        WriteAll(dir.File("m.slb"), text);
        ModelData m;
        ASSERT_EQ(m.ReadModelFile(dir.File("m.slb"), true).Why(), "");
        ASSERT_FALSE(m.WriteModelFile(dir.File("w.slb")).Failed());
        const std::string written = ReadAll(dir.File("w.slb"));
        for (const char* block :
             {"NODEPATH_DATA\n1\nP\n", "NONLINEAR_SPRING_DATA\n1\nPile\n", "NONLINEAR_NODAL_STIFFNESS_DATA\n1\nG\n"}) {
            if (text.find(block) != std::string::npos) {
                EXPECT_NE(written.find(block), std::string::npos) << block;
            }
        }
    }
}

// The model check refuses, with its row, every item a run would take
// silently in another sense than written (or only the solver would refuse
// without naming it).
TEST(HandEditedFile, ModelCheckRefusesEachChangedItemNamingItsRow) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;  // the error line of the message file
    };
    const Case cases[] = {
        // Codes other than the file's values.
        {"*\t1,4\t 1  1  1", "*\t1,4\t 2  1  1",
         "Nodal Constraints (NODAL_CONSTRAINT_DATA) row 1: flag 2 of degree of freedom 1 is neither 0 nor 1"},
        {"*\t1,4\t 1  1  1  0  0  0", "*\t1,4\t 1  1  1  0  0  -1",
         "Nodal Constraints (NODAL_CONSTRAINT_DATA) row 1: flag -1 of degree of freedom 6 is neither 0 nor 1"},
        {"*\tALL\t 1  0  0  0  0  0 \t-50", "*\tALL\t 9  0  0  0  0  0 \t-50",
         "Distributed Loads (DISTRIBUTED_LOAD_DATA) row 1: flag 9 of degree of freedom 1 is neither 0 nor 1"},
        {"*\t1\t2\n*\t1\t0", "*\t1\t-2\n*\t1\t0",
         "Section Cut (CUTLINE_DATA): segment division code -2 is not one of 0 to 4"},
        // Set members that reach other nodes than written.
        {"*\t2\t3\t1\n", "*\t2\t3\t0\n", "Node set L row 1: step 0 is not positive"},
        {"*\t2\t3\t1\n", "*\t2\t3\t-1\n", "Node set L row 1: step -1 is not positive"},
        {"*\t2\t3\t1\n", "*\t3\t2\t1\n", "Node set L row 1: first 3 beyond final 2"},
        {"*\t2\t3\t1\n", "*\tL\t0\t1\n", "Node set L row 1: set L holds L: a set can not hold itself"},
        {"*\t2\t3\t1\n", "", "Node set L: no members; it is named in Nodal Loads row 1"},
        // Items only the solver refused, without naming them.
        {"*\t2\t1\t2\t3\t6\t5\n", "*\t2\t1\t2\t3\t999\t5\n", "Element 2 (ELEMENT_DATA): no node 999 in the model"},
        {"*\t2\t1\t2\t3\t6\t5\n", "*\t2\t2\t2\t3\t6\t5\n",
         "Element 2 (ELEMENT_DATA): no material 2 in the model (MATERIAL_DATA has 1 row)"},
        {"*\t2\t1\t2\t3\t6\t5\n", "*\t2\t0\t2\t3\t6\t5\n",
         "Element 2 (ELEMENT_DATA): no material 0 in the model (MATERIAL_DATA has 1 row)"},
        {"MATERIAL_DATA\n*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\nEND_MATERIAL_DATA\n", "",
         "The model has no material (MATERIAL_DATA)"},
        {"END_NODE_DATA\n", "*\t7\t0\t3\t0\nEND_NODE_DATA\n", "Node 7 (NODE_DATA): in no element"},
        // An edge row of freedom 0 acted nowhere, its load lost.
        {"NODESET_DATA\n", "EDGE_LOAD_DATA\n*\t1\t1\t0\t-5\t-5\t-5\nEND_EDGE_LOAD_DATA\nNODESET_DATA\n",
         "Edge Loads (EDGE_LOAD_DATA) row 1: degree of freedom 0 is not one of 1 to 6"},
        {"NODESET_DATA\n", "EDGE_STIFFNESS_DATA\n*\t1\t1\t-1\t5\t5\t5\nEND_EDGE_STIFFNESS_DATA\nNODESET_DATA\n",
         "Edge Stiffness (EDGE_STIFFNESS_DATA) row 1: degree of freedom -1 is not one of 1 to 6"},
        // What the grids refuse when typed.
        {"*\t 0  1.5  -0.5 ", "*\t 0  2.0001  -0.5 ",
         "Concentrated Loads (CONCENTRATED_LOAD_DATA) row 1: coordinate 0, 2.0001, -0.5 is outside of model limits"},
        {"0.002   500\n0.02   700\n", "0.02   700\n0.002   500\n",
         "Nonlinear spring \"Pile\" (NONLINEAR_SPRING_DATA) point 3: Deformation and force inputs should be in "
         "ascending order"},
        // Values no soil or spring has.
        {"\t10000\t", "\t-10000\t",
         "Distributed Stiffness (DISTRIBUTED_STIFFNESS_DATA) row 1: stiffness -10000 of degree of freedom 1 is negative"},
        {"NODE_DATA\n", "SOIL_STIFFNESS_DATA_MINDLIN\n25000\t0.7\t800\nEND_SOIL_STIFFNESS_DATA_MINDLIN\nNODE_DATA\n",
         "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): Poisson's ratio 0.7 of the Mindlin soil must lie between -1 "
         "and 0.5"},
        {"NODE_DATA\n", "SOIL_STIFFNESS_DATA_MINDLIN\n25000\t0.5\t800\nEND_SOIL_STIFFNESS_DATA_MINDLIN\nNODE_DATA\n",
         "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): Poisson's ratio 0.5 of the Mindlin soil must lie between -1 "
         "and 0.5"},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, With(c.from, c.to)).Why(), "") << c.to;
        const std::string errors = CheckErrors(m);
        EXPECT_NE(errors.find(std::string("    Error:\n      ") + c.error + "\n"), std::string::npos) << c.to << "\n"
                                                                                                      << errors;
    }
}

// A member item that is neither a number (a digit 1 to 9, then digits) nor
// the name of a set was passed over by every walk of the set: the support,
// load, material or spring it meant was dropped without a word. Each is
// refused naming the set, its row and the item; a group's node list, which
// would read "03" as node 3, refuses it alike.
TEST(HandEditedFile, ModelCheckRefusesSetItemsThatNameNothing) {
    const std::string elementSet = "ELEMENTSET_DATA\n*\tE\n*\t%s\t0\t0\nEND_E\nEND_ELEMENTSET_DATA\nCUTLINE_DATA\n";
    const std::string edgeSet = "EDGESET_DATA\n*\tS\n*\t%s\t0\t1\t1\nEND_S\nEND_EDGESET_DATA\nCUTLINE_DATA\n";
    auto inBlock = [](std::string block, const char* item) { return block.replace(block.find("%s"), 2, item); };
    const std::string group =
        "NONLINEAR_NODAL_STIFFNESS_DATA\n1\nG\n%s\n0\n1\nPile\n0\n"
        "END_NONLINEAR_NODAL_STIFFNESS_DATA\nEND_DATA\n";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {With("*\t2\t3\t1\n", "*\t02\t3\t1\n"), "Node set L row 1: no set named \"02\""},
        {With("*\t2\t3\t1\n", "*\t+2\t3\t1\n"), "Node set L row 1: no set named \"+2\""},
        {With("*\t2\t3\t1\n", "*\t-2\t3\t1\n"), "Node set L row 1: no set named \"-2\""},
        {With("*\t2\t3\t1\n", "*\t2,,3\t0\t0\n"), "Node set L row 1: an empty item in \"2,,3\""},
        {With("*\t2\t3\t1\n", "*\t2,3,\t0\t0\n"), "Node set L row 1: an empty item in \"2,3,\""},
        {With("*\t2\t3\t1\n", "*\t2,LL\t0\t0\n"), "Node set L row 1: no set named \"LL\""},
        {With("*\t2\t3\t1\n", "*\t2,l\t0\t0\n"), "Node set L row 1: no set named \"l\""},
        {With("CUTLINE_DATA\n", inBlock(elementSet, "1,02")), "Element set E row 1: no set named \"02\""},
        {With("CUTLINE_DATA\n", inBlock(elementSet, "EE")), "Element set E row 1: no set named \"EE\""},
        {With("CUTLINE_DATA\n", inBlock(edgeSet, "-1")), "Edge set S row 1: no set named \"-1\""},
        {With("CUTLINE_DATA\n", inBlock(edgeSet, "01")), "Edge set S row 1: no set named \"01\""},
        {With("END_DATA\n", inBlock(group, "1,03")),
         "Nonlinear Nodal Stiffness (NONLINEAR_NODAL_STIFFNESS_DATA) row 1: \"03\" is not a node number: a number "
         "begins with a digit 1 to 9"},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, c.text).Why(), "") << c.error;
        const std::string errors = CheckErrors(m);
        EXPECT_NE(errors.find(std::string("    Error:\n      ") + c.error + "\n"), std::string::npos) << c.error << "\n"
                                                                                                      << errors;
        // The solver input is refused with the same reason.
        if (std::string(c.error).rfind("Nonlinear", 0) != 0) {
            EXPECT_EQ(m.PrepareSolverInput().Why(), c.error);
        }
    }
    // Nested sets, "ALL" and numbers pass.
    for (const std::string& text : {With("*\t2\t3\t1\n", "*\t2,ALL\t0\t0\n"),
                                    With("CUTLINE_DATA\n",
                                         "ELEMENTSET_DATA\n*\tE\n*\t1\t0\t0\nEND_E\n*\tF\n*\tE,2\t0\t0\nEND_F\n"
                                         "END_ELEMENTSET_DATA\nCUTLINE_DATA\n"),
                                    With("END_DATA\n", inBlock(group, "1,3:6:3"))}) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, text).Why(), "");
        EXPECT_EQ(CheckErrors(m), "") << text;
    }
}

// Two Nodal Loads rows that give one node the same component: the later
// replaces the earlier (they are not added), and the model check says so
// in a warning that names the nodes and the rows; rows that give other
// components of a node meet without a word.
TEST(HandEditedFile, ModelCheckWarnsOfNodalLoadsRowsThatReplaceEachOther) {
    const std::string row1 = "*\tL\t 1  0  0  0  0  0 \t-40\t0\t0\t0\t0\t0\n";
    struct Case {
        std::string rows;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {row1 + "*\t3\t 1  0  0  0  0  0 \t-5\t0\t0\t0\t0\t0\n",
         {"Nodal Loads (NODAL_LOAD_DATA): node 3 is loaded by rows 1 and 2; row 2 is used"}},
        {row1 + "*\tALL\t 1  0  0  1  0  0 \t-5\t0\t0\t2\t0\t0\n*\t5\t 0  0  0  1  0  0 \t0\t0\t0\t7\t0\t0\n",
         {"Nodal Loads (NODAL_LOAD_DATA): nodes 2, 3 are loaded by rows 1 and 2; row 2 is used",
          "Nodal Loads (NODAL_LOAD_DATA): node 5 is loaded by rows 2 and 3; row 3 is used"}},
        {row1 + "*\t3\t 1  0  0  0  0  0 \t-5\t0\t0\t0\t0\t0\n*\tALL\t 1  0  0  0  0  0 \t-1\t0\t0\t0\t0\t0\n",
         {"Nodal Loads (NODAL_LOAD_DATA): node 3 is loaded by rows 1, 2 and 3; row 3 is used",
          "Nodal Loads (NODAL_LOAD_DATA): node 2 is loaded by rows 1 and 3; row 3 is used"}},
        {row1 + "*\t2,3\t 0  0  0  1  0  0 \t0\t0\t0\t3\t0\t0\n", {}},
        {row1 + "*\t4\t 1  0  0  0  0  0 \t-5\t0\t0\t0\t0\t0\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckWarnings(With(row1, c.rows)), c.warnings) << c.rows;
}

// Members the walk takes as written pass: a single number with final 0 (the
// number alone), a range by a step, a list, a nested set; an edge corner on
// the slab's border holds a concentrated load.
TEST(HandEditedFile, MembersAndPointsTakenAsWrittenPass) {
    const std::pair<const char*, const char*> cases[] = {
        {"*\t2\t3\t1\n", "*\t2\t0\t1\n"},         {"*\t2\t3\t1\n", "*\t1\t6\t2\n"},
        {"*\t2\t3\t1\n", "*\t2,3,5\t0\t0\n"},     {"*\t 0  1.5  -0.5 ", "*\t 0  2  -1 "},
        {"*\t1,4\t 1  1  1", "*\t1,4\t 0  1  1"},
    };
    for (const auto& [from, to] : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, With(from, to)).Code(), 0) << to;
        EXPECT_EQ(CheckErrors(m), "") << to;
    }
}

namespace {

const std::string kMindlin = "SOIL_STIFFNESS_DATA_MINDLIN\n25000\t0.3\t800\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n";
const std::string kVlasov = "SOIL_STIFFNESS_DATA_VLASOV\n20000\t30000\t0.3\t6\t1.5\nEND_SOIL_STIFFNESS_DATA_VLASOV\n";

// An equivalent load of 100 on `points` points of a ring of `radius` around
// (1, -0.5), the middle of the mat's first element row.
std::string Ring(int points, const char* radius) {
    return "EQUIV_CONCENTRATED_LOAD_DATA\n" + std::to_string(points) + "\t" + radius +
           "\t0\t0\t0\t0\t0\n100\t0\t0\t0\t0\t0\t0\t1\t-0.5\nEND_EQUIV_CONCENTRATED_LOAD_DATA\n";
}

// One element of each kind on a 2 x 2 square with the nodes numbered row by
// row on a 3 x 3 grid (the 8-node element leaves out the centre, node 5, the
// 4-node element all but the corners 1, 3, 7 and 9), supported at its
// corners. `nodes` are the element's node numbers.
std::string OneElement(const char* kind, const std::vector<int>& nodes) {
    std::string text = "V4.1\nTITLE\nOne\nNODE_DATA\n";
    const std::string k = kind;
    for (int n = 1; n <= 9; ++n)
        if (!(k == "QUAD8" && n == 5) && !(k == "LINEAR4" && n % 2 == 0) && !(k == "LINEAR4" && n == 5))
            text += "*\t" + std::to_string(n) + "\t0\t" + std::to_string((n - 1) % 3) + "\t" +
                    std::to_string(-((n - 1) / 3)) + "\n";
    text += "END_NODE_DATA\nMATERIAL_DATA\n*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\nEND_MATERIAL_DATA\nELEMENT_DATA\n\t";
    text += std::string(kind) + "\tNORMAL_INTEGRATION\n*\t1\t1";
    for (int n : nodes) text += "\t" + std::to_string(n);
    return text +
           "\nEND_ELEMENT_DATA\nNODAL_CONSTRAINT_DATA\n*\t1,3,7,9\t 1  1  1  0  0  0 \t0\t0\t0\t0\t0\t0\n"
           "END_NODAL_CONSTRAINT_DATA\nEND_DATA\n";
}

}  // namespace

// Values no soil has, points of the equivalent load off the mat, a cut line
// without a direction and an element that names a node twice: each passed
// the model check and ran to a wrong answer (or to a solver code alone); each
// is refused, naming its block, row, ring point or element.
TEST(HandEditedFile, ImpossibleSoilValuesAndGeometryAreRefusedNamingTheirPlace) {
    struct Case {
        std::string text;
        std::vector<std::string> errors;  // error lines of the message file
        int ringPoints = 0;               // of the equivalent load refused (each point's line)
    };
    auto soil = [](const std::string& block, const std::string& from, const std::string& to) {
        std::string b = block;
        b.replace(b.find(from), from.size(), to);
        return With("NODE_DATA\n", b + "NODE_DATA\n");
    };
    const std::string mindlin = "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): ";
    const std::string vlasov = "Soil Stiffness (SOIL_STIFFNESS_DATA_VLASOV): ";
    const std::string ring = "Equivalent Concentrated Loads (EQUIV_CONCENTRATED_LOAD_DATA) ring 1 ";
    const Case cases[] = {
        {soil(kMindlin, "\t800", "\t-5000"), {mindlin + "initial stiffness -5000 of the Mindlin soil must be above 0"}},
        {soil(kMindlin, "\t800", "\t-1"), {mindlin + "initial stiffness -1 of the Mindlin soil must be above 0"}},
        {soil(kMindlin, "\t800", "\t0"), {mindlin + "initial stiffness 0 of the Mindlin soil must be above 0"}},
        {soil(kVlasov, "\t30000", "\t-30000"),
         {vlasov + "Young's modulus at the bottom -30000 of the Vlasov soil must be above 0"}},
        {soil(kVlasov, "\t30000", "\t0"),
         {vlasov + "Young's modulus at the bottom 0 of the Vlasov soil must be above 0"}},
        {soil(kVlasov, "20000\t30000", "0\t-1"),
         {vlasov + "Young's modulus 0 of the Vlasov soil must be above 0",
          vlasov + "Young's modulus at the bottom -1 of the Vlasov soil must be above 0"}},
        {With("NODE_DATA\n", Ring(4, "0.75") + "NODE_DATA\n"),
         {ring + "point 2: coordinate 0, 1, 0.25 is outside of model limits"},
         2},
        {With("NODE_DATA\n", Ring(8, "5") + "NODE_DATA\n"),
         {ring + "point 1: coordinate 0, 6, -0.5 is outside of model limits"},
         8},
        {With("*\t1\t0\t-0.5\t2\t-0.5\n", "*\t1\t1\t-0.5\t1\t-0.5\n"),
         {"Section Cut (CUTLINE_DATA) row 1: the line from 1, -0.5 to 1, -0.5 has no length"}},
        {With("*\t2\t1\t2\t3\t6\t5\n", "*\t2\t1\t2\t3\t6\t2\n"),
         {"Element 2 (ELEMENT_DATA): node 2 is named twice (as its node 1 and its node 4)"}},
        {OneElement("QUAD8", {1, 3, 9, 7, 2, 6, 8, 6}),
         {"Element 1 (ELEMENT_DATA): node 6 is named twice (as its node 6 and its node 8)",
          "Node 4 (NODE_DATA): in no element"}},
        {OneElement("QUAD9", {1, 3, 9, 8, 2, 6, 8, 4, 5}),
         {"Element 1 (ELEMENT_DATA): node 8 is named twice (as its node 4 and its node 7)",
          "Node 7 (NODE_DATA): in no element"}},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, c.text).Why(), "") << c.errors.front();
        const std::string errors = CheckErrors(m);
        for (const std::string& e : c.errors)
            EXPECT_NE(errors.find("    Error:\n      " + e + "\n"), std::string::npos) << e << "\n" << errors;
        int ringLines = 0;
        for (std::size_t at = errors.find(ring); at != std::string::npos; at = errors.find(ring, at + 1)) ++ringLines;
        EXPECT_EQ(ringLines, c.ringPoints) << errors;
    }
}

// What the rules above leave alone passes: a ring wholly on the mat, a cut
// line of a short length, positive soil values, and the elements of every
// kind with their nodes named once.
TEST(HandEditedFile, RingsCutsSoilsAndElementsTakenAsWrittenPass) {
    const std::string cases[] = {
        With("NODE_DATA\n", Ring(8, "0.5") + "NODE_DATA\n"),
        With("*\t1\t0\t-0.5\t2\t-0.5\n", "*\t1\t1\t-0.5\t1.001\t-0.5\n"),
        With("NODE_DATA\n", kMindlin + "NODE_DATA\n"),
        With("NODE_DATA\n", kVlasov + "NODE_DATA\n"),
        OneElement("LINEAR4", {1, 3, 9, 7}),
        OneElement("QUAD8", {1, 3, 9, 7, 2, 6, 8, 4}),
        OneElement("QUAD9", {1, 3, 9, 7, 2, 6, 8, 4, 5}),
    };
    for (const std::string& text : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, text).Why(), "") << text;
        EXPECT_EQ(CheckErrors(m), "") << text;
    }
}

namespace {

// An equivalent load at (1, -0.5) on a ring of `ring1` ("points<TAB>radius
// <TAB>angle"), with ring 2 and the two-rings flag of `ring2` and the six
// loads of `loads`.
std::string RingOf(const char* ring1, const char* ring2, const char* loads) {
    return With("NODE_DATA\n", std::string("EQUIV_CONCENTRATED_LOAD_DATA\n") + ring1 + "\t" + ring2 + "\n" + loads +
                                   "\t1\t-0.5\nEND_EQUIV_CONCENTRATED_LOAD_DATA\nNODE_DATA\n");
}

const std::string kRing = "Equivalent Concentrated Loads (EQUIV_CONCENTRATED_LOAD_DATA): ";
const std::string kTime = "Time Stepping (TIME_STEPPING_DATA): ";
const std::string kMaterial = "Material Properties (MATERIAL_DATA) row 1: ";

// kBase with a time stepping block of these six values.
std::string Stepping(const char* values) {
    return With("NODE_DATA\n", std::string("TIME_STEPPING_DATA\n") + values + "\nEND_TIME_STEPPING_DATA\nNODE_DATA\n");
}

// kBase less its supports and springs across the plane (the x constraint
// and the distributed springs), with `holds` added before the node block.
std::string Unheld(const std::string& holds) {
    return Edited(Edited(With("*\t1,4\t 1  1  1", "*\t1,4\t 0  1  1"), "\t10000\t", "\t0\t"), "NODE_DATA\n",
                  holds + "NODE_DATA\n");
}

}  // namespace

// Values a run took in another sense than written, or that only the solver
// refused (without the row, or for another reason): a ring that drops its
// load, a final after a list or a set, materials, soil and time stepping
// values the solver cannot take, loads that overflow the analysis, a slab
// that nothing holds across its plane. Each is refused naming its block,
// row and value.
TEST(HandEditedFile, ModelCheckRefusesValuesTheRunWouldMisread) {
    struct Case {
        std::string text;
        std::string error;  // the error line of the message file
    };
    const std::string member = "Node set L row 1: ";
    const Case cases[] = {
        // Rings that would lose their load (the axial force too).
        {RingOf("2\t0.4\t0", "0\t0\t0\t0", "90\t0\t0\t0\t25\t0\t0"),
         kRing + "ring 1: the 2 points lie on one line and cannot carry My"},
        {RingOf("2\t0.4\t90", "0\t0\t0\t0", "0\t0\t0\t0\t0\t25\t0"),
         kRing + "ring 1: the 2 points lie on one line and cannot carry Mz"},
        {RingOf("1\t0.4\t0", "0\t0\t0\t0", "100\t0\t0\t0\t5\t0\t0"),
         kRing + "ring 1: the point lies on one line with the centre and cannot carry My"},
        {RingOf("6\t0\t0", "0\t0\t0\t0", "90\t0\t0\t0\t0\t0\t0"), kRing + "ring 1 radius 0 must be above 0"},
        {RingOf("6\t-1\t0", "0\t0\t0\t0", "90\t0\t0\t0\t0\t0\t0"), kRing + "ring 1 radius -1 must be above 0"},
        {RingOf("6\t0.4\t0", "6\t-0.3\t0\t1", "90\t0\t0\t0\t0\t0\t0"), kRing + "ring 2 radius -0.3 must be above 0"},
        {RingOf("6\t0.4\t0", "6\t0\t0\t1", "90\t0\t0\t0\t0\t0\t0"), kRing + "ring 2 radius 0 must be above 0"},
        {RingOf("6\t0.4\t0", "6\t0.3\t0\t2", "90\t0\t0\t0\t0\t0\t0"),
         kRing + "the two-rings flag 2 is neither 0 nor 1"},
        {RingOf("6\t0.4\t0", "6\t0.3\t0\t-1", "90\t0\t0\t0\t0\t0\t0"),
         kRing + "the two-rings flag -1 is neither 0 nor 1"},
        // A final or step after a list or a set name was dropped.
        {With("*\t2\t3\t1\n", "*\t2,3\t5\t1\n"),
         member + "final 5 is not used after a list or a set name: write 0 and 1 there"},
        {With("*\t2\t3\t1\n", "*\t2,3\t0\t2\n"),
         member + "step 2 is not used after a list or a set name: write 0 and 1 there"},
        {With("*\t2\t3\t1\n", "*\tALL\t150\t-1\n"),
         member + "final 150 and step -1 are not used after a list or a set name: write 0 and 1 there"},
        // Plate values only the solver refused, by the material's position.
        {With("\t0.2\t0.5\n", "\t2\t0.5\n"), kMaterial + "Poisson's ratio 2 must lie between -1 and 1"},
        {With("\t0.2\t0.5\n", "\t-1\t0.5\n"), kMaterial + "Poisson's ratio -1 must lie between -1 and 1"},
        {With("\t0.2\t0.5\n", "\t0.2\t-0.45\n"), kMaterial + "thickness -0.45 must be above 0"},
        {With("\t3e+07\t2e+08", "\t0\t2e+08"), kMaterial + "Young's modulus 0 must be above 0"},
        // Soil values only the solver refused, or that pass "above 0".
        {With("NODE_DATA\n", Edited(kVlasov, "\t6\t", "\t0\t") + "NODE_DATA\n"),
         "Soil Stiffness (SOIL_STIFFNESS_DATA_VLASOV): soil depth 0 of the Vlasov soil must be above 0"},
        {With("NODE_DATA\n", Edited(kVlasov, "\t1.5\n", "\t-1\n") + "NODE_DATA\n"),
         "Soil Stiffness (SOIL_STIFFNESS_DATA_VLASOV): initial gamma -1 of the Vlasov soil must be above 0"},
        {With("NODE_DATA\n", Edited(kVlasov, "20000\t", "1e-320\t") + "NODE_DATA\n"),
         "Soil Stiffness (SOIL_STIFFNESS_DATA_VLASOV): Young's modulus 9.99989e-321 of the Vlasov soil is too small: "
         "it must be at least 2.22507e-308"},
        {With("NODE_DATA\n", Edited(kMindlin, "\t800", "\t1e-300") + "NODE_DATA\n"),
         "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): initial stiffness 1e-300 of the Mindlin soil must lie between "
         "0.0125 and 1.25e+06 (1e-06 to 100 times Young's modulus 25000 over the slab's size 2)"},
        {With("NODE_DATA\n", Edited(kMindlin, "\t800", "\t1e300") + "NODE_DATA\n"),
         "Soil Stiffness (SOIL_STIFFNESS_DATA_MINDLIN): initial stiffness 1e+300 of the Mindlin soil must lie between "
         "0.0125 and 1.25e+06 (1e-06 to 100 times Young's modulus 25000 over the slab's size 2)"},
        // Time stepping values the solver refused without a line, or ran
        // as if valid.
        {Stepping("1\t0\t1\t0\t50\t0.0001"), kTime + "the minimum time increment 0 must be above 0"},
        {Stepping("1\t0\t1\t-0.5\t50\t0.0001"), kTime + "the minimum time increment -0.5 must be above 0"},
        {Stepping("1\t0\t1\t1\t-1\t0.0001"), kTime + "the maximum of iterations per step -1 must be 1 or more"},
        {Stepping("1\t0\t1\t1\t0\t0.0001"), kTime + "the maximum of iterations per step 0 must be 1 or more"},
        {Stepping("1\t0\t1\t1\t50\t0"), kTime + "the error tolerance 0 must be above 0"},
        {Stepping("1\t0\t1\t1\t50\t-1"), kTime + "the error tolerance -1 must be above 0"},
        // Loads whose size overflows the analysis (NaN, then "required
        // increment less than minimun").
        {With("\t-10\t0\t0\t0\t0\t0\n", "\t-10\t0\t0\t0\t-1e308\t0\n"),
         "Concentrated Loads (CONCENTRATED_LOAD_DATA) row 1: load -1e+308 of degree of freedom 5 is beyond the range "
         "-1e+100 to 1e+100"},
        {With("*\tL\t 1  0  0  0  0  0 \t-40", "*\tL\t 1  0  0  0  0  0 \t-1e200"),
         "Nodal Loads (NODAL_LOAD_DATA) row 1: load -1e+200 of degree of freedom 1 is beyond the range -1e+100 to "
         "1e+100"},
        {RingOf("6\t0.4\t0", "0\t0\t0\t0", "90\t0\t0\t0\t-1e308\t0\t0"),
         kRing + "My -1e+308 is beyond the range -1e+100 to 1e+100"},
        // A slab that nothing holds across its plane: the solver found a
        // mechanism, or ran out of memory.
        {Unheld(""),
         "Nothing holds the slab across its plane: the model has no soil model and no nodal constraint, spring or "
         "stiffness in x, so the slab can move in x as a rigid body. Please define a soil model, springs in x or "
         "nodal constraints in x to remove this rigid body motion."},
        {Unheld("NODAL_STIFFNESS_DATA\n*\t3\t 0  0  0  1  1  0 \t0\t0\t0\t50\t50\t0\nEND_NODAL_STIFFNESS_DATA\n"),
         "Nothing holds the slab across its plane: the model has no soil model and no nodal constraint, spring or "
         "stiffness in x, so the slab can move in x as a rigid body. Please define a soil model, springs in x or "
         "nodal constraints in x to remove this rigid body motion."},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, c.text).Why(), "") << c.error;
        const std::string errors = CheckErrors(m);
        EXPECT_NE(errors.find("    Error:\n      " + c.error + "\n"), std::string::npos) << c.error << "\n" << errors;
    }
}

// Their neighbours that the run takes as written pass: rings that carry
// their moments, one ring beside an unused second ring, a list or a set
// name with the 0 and 1 (or 0 and 0) the program writes, values at the
// edges of their ranges, and slabs held by a soil, a spring or a support.
TEST(HandEditedFile, ValuesTakenAsWrittenPass) {
    const std::string cases[] = {
        RingOf("2\t0.4\t0", "0\t0\t0\t0", "90\t0\t0\t0\t0\t25\t0"),  // points along y carry Mz
        RingOf("4\t0.4\t0", "0\t0\t0\t0", "90\t0\t0\t0\t25\t25\t0"),
        RingOf("6\t0.4\t0", "6\t-1\t0\t0", "90\t0\t0\t0\t0\t0\t0"),  // ring 2 unused
        RingOf("6\t0.4\t0", "0\t0\t0\t1", "90\t0\t0\t0\t0\t0\t0"),   // two rings, the second without points
        RingOf("6\t0.4\t0", "0\t0\t0\t0", "1e100\t0\t0\t0\t0\t0\t0"),
        With("*\t2\t3\t1\n", "*\t2,3\t0\t1\n"),
        With("*\t2\t3\t1\n", "*\t2,3\t0\t0\n"),
        With("*\t2\t3\t1\n", "*\t3\t0\t7\n"),  // one number: the step of a number alone is not used
        With("\t0.2\t0.5\n", "\t0.5\t0.5\n"),
        With("\t0.2\t0.5\n", "\t-0.99\t0.5\n"),
        Stepping("1\t0\t1\t1\t1\t1e-12"),
        Unheld(kMindlin),
        Unheld("NODAL_STIFFNESS_DATA\n*\t3\t 1  0  0  0  0  0 \t50\t0\t0\t0\t0\t0\nEND_NODAL_STIFFNESS_DATA\n"),
        Edited(Unheld(""), "END_NODAL_CONSTRAINT_DATA\n",
               "*\t6\t 1  0  0  0  0  0 \t0\t0\t0\t0\t0\t0\nEND_NODAL_CONSTRAINT_DATA\n"),
        Unheld("EDGE_STIFFNESS_DATA\n*\t1\t1\t1\t5\t5\t5\nEND_EDGE_STIFFNESS_DATA\n"),
    };
    for (const std::string& text : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, text).Why(), "") << text;
        EXPECT_EQ(CheckErrors(m), "") << text;
    }
}

// Rows of one table that act on one target in one component: the later
// replaces the earlier (nodal and distributed rows) or the two are added
// (edge rows). Each is named in a warning with both rows, as Nodal Loads
// rows are; rows on other components or targets meet without a word.
TEST(HandEditedFile, ModelCheckWarnsOfRowsGivenTwiceForOneTarget) {
    const std::string load = "*\tALL\t 1  0  0  0  0  0 \t-50\t0\t0\t0\t0\t0\n";
    const std::string spring = "*\tALL\t 1  0  0  0  0  0 \t10000\t0\t0\t0\t0\t0\n";
    const auto block = [](const char* keyword, const std::string& rows) {
        return With("NODE_DATA\n", std::string(keyword) + "\n" + rows + "END_" + keyword + "\nNODE_DATA\n");
    };
    const std::string nodalSpring = "*\tL\t 1  0  0  0  0  0 \t400\t0\t0\t0\t0\t0\n";
    const std::string edge = "*\t1\t1\t1\t-5\t-5\t-5\n";
    struct Case {
        std::string text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {With(load, load + "*\t2\t 1  0  0  0  0  0 \t-20\t0\t0\t0\t0\t0\n"),
         {"Distributed Loads (DISTRIBUTED_LOAD_DATA): element 2 is loaded by rows 1 and 2; row 2 is used"}},
        {With(spring, spring + spring),
         {"Distributed Stiffness (DISTRIBUTED_STIFFNESS_DATA): elements 1, 2 are sprung by rows 1 and 2; row 2 is "
          "used"}},
        {block("NODAL_STIFFNESS_DATA", nodalSpring + "*\t3\t 1  0  0  0  0  0 \t1\t0\t0\t0\t0\t0\n"),
         {"Nodal Stiffness (NODAL_STIFFNESS_DATA): node 3 is sprung by rows 1 and 2; row 2 is used"}},
        {block("EDGE_LOAD_DATA", edge + edge),
         {"Edge Loads (EDGE_LOAD_DATA): element 1 side 1 is loaded by rows 1 and 2; the rows are added"}},
        {block("EDGE_STIFFNESS_DATA", "*\tALL\t1\t1\t5\t5\t5\n*\t2\t2\t1\t5\t5\t5\n"),
         {"Edge Stiffness (EDGE_STIFFNESS_DATA): element 2 side 2 is sprung by rows 1 and 2; the rows are added"}},
        // Other components, other sides or freedoms, other nodes.
        {With(load, load + "*\t2\t 0  0  0  1  0  0 \t0\t0\t0\t7\t0\t0\n"), {}},
        {block("EDGE_LOAD_DATA", edge + "*\t1\t1\t2\t-5\t-5\t-5\n*\t1\t2\t1\t-5\t-5\t-5\n"), {}},
        {block("NODAL_STIFFNESS_DATA", nodalSpring + "*\t4\t 1  0  0  0  0  0 \t1\t0\t0\t0\t0\t0\n"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckWarnings(c.text), c.warnings) << c.text;
}
