// Model keyword file: the reader's failure codes, and a model that stays whole
// after any failure.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/ModelData.h"
#include "model/ModelFile.h"
#include "test_slb_support.h"

using slbtest::FixturePath;
using slbtest::ModelIsWhole;
using slbtest::ScratchDir;
using slbtest::WriteBytes;

namespace {

// Each fixture is read into a fresh model and must give its own code; whatever code a failure
// gives, ModelIsWhole must still hold, so no failure leaves the model half built.
TEST(SlbFailure, FixtureFilesGiveTheirCodes) {
    struct Case {
        const char* file;
        int code;
    };
    const Case cases[] = {
        {"misspelt_keyword.slb", 10}, {"end_in_wrong_block.slb", 2}, {"unknown_element_type.slb", 3},
        {"truncated.slb", 1},         {"no_such_file.slb", 11},
    };
    for (const Case& c : cases) {
        // A new model for each case keeps rows left by one failing read from reaching the next
        // case.
        ModelData m;
        EXPECT_EQ(m.ReadModelFile(FixturePath(c.file), true).Code(), c.code) << c.file;
        EXPECT_TRUE(ModelIsWhole(m)) << c.file;
    }
}

// The rows read before a failure stay, counted and indexed.
TEST(SlbFailure, TruncatedFileKeepsTheRowsReadSoFar) {
    ModelData m;
    // ASSERT rather than EXPECT, because the row checks below only make sense if the read stopped
    // with code 1.
    ASSERT_EQ(m.ReadModelFile(FixturePath("truncated.slb"), true).Code(), 1);
    // ASSERT guards GetRow(1) below: with fewer than two rows that index would not exist.
    ASSERT_EQ(m.nodeTable->GetCount(), 2);
    // Rows are indexed from 0, so row 1 is the second node read, whose number is 2.
    EXPECT_EQ(m.nodeTable->GetRow(1)->id, 2);
    EXPECT_EQ(m.nodeCount, 2);
    EXPECT_EQ(m.title, "Broken");
}

// Each case writes "V4.1\n", then its body, then "END_DATA\n", so only the body decides the code;
// the cases run in ascending code order from 1 to 12.
TEST(SlbFailure, EveryCodeFromAMinimalFile) {
    struct Case {
        const char* what;
        const char* body;  // between the version line and END_DATA
        int code;
    };
    const Case cases[] = {
        {"node block ended by another END", "NODE_DATA\n*\t1\t0\t0\t0\nEND_MATERIAL_DATA\n", 1},
        {"node number that is no number", "NODE_DATA\n*\tx\t0\t0\t0\nEND_NODE_DATA\n", 1},
        {"node number beyond any mesh", "NODE_DATA\n*\t2000000000\t0\t0\t0\nEND_NODE_DATA\n", 1},
        {"material type outside 0..4",
         "MATERIAL_DATA\n*\tA\t0\t1\t1\t0.2\t1\n*\tB\t5\t1\t1\t0.2\t1\n"
         "*\tC\t0\t1\t1\t0.2\t1\nEND_MATERIAL_DATA\n",
         2},
        {"cut lines without header", "CUTLINE_DATA\n*\t1\t0\t0\t1\t1\nEND_CUTLINE_DATA\n", 2},
        {"cut lines ended by another END", "CUTLINE_DATA\n*\t1\t2\n*\t1\t0\t0\t1\t1\nEND_NODE_DATA\n", 2},
        {"unknown integration word", "ELEMENT_DATA\n\tLINEAR4\tFULL_INTEGRATION\nEND_ELEMENT_DATA\n", 3},
        {"element block ended by another END",
         "ELEMENT_DATA\n\tLINEAR4\tNORMAL_INTEGRATION\n"
         "*\t1\t1\t1\t2\t3\t4\nEND_NODE_DATA\n",
         3},
        {"spring point line without two reals",
         "NONLINEAR_SPRING_DATA\n1\nS\n2\n0   0\n0.1\nEND_NONLINEAR_SPRING_DATA\n", 3},
        {"nodal constraint", "NODAL_CONSTRAINT_DATA\n*\t1\t 1  1  1  0  0  0 \t0\t0\t0\t0\t0\t0\nEND_X\n", 4},
        {"nodal load", "NODAL_LOAD_DATA\nEND_NODAL_CONSTRAINT_DATA\n", 5},
        {"nodal stiffness", "NODAL_STIFFNESS_DATA\nEND_X\n", 6},
        {"distributed load", "DISTRIBUTED_LOAD_DATA\nEND_X\n", 7},
        {"distributed stiffness", "DISTRIBUTED_STIFFNESS_DATA\nEND_X\n", 8},
        {"concentrated load", "CONCENTRATED_LOAD_DATA\n*\t 0  1  1 \t1\t0\t0\t0\t0\nEND_CONCENTRATED_LOAD_DATA\n", 9},
        {"edge load", "EDGE_LOAD_DATA\nEND_EDGE_STIFFNESS_DATA\n", 9},
        {"concentrated stiffness", "CONCENTRATED_STIFFNESS_DATA\nEND_X\n", 10},
        {"total concentrated stiffness", "TOTAL_CONCENTRATED_STIFFNESS_DATA\nEND_CONCENTRATED_STIFFNESS_DATA\n", 10},
        {"edge stiffness", "EDGE_STIFFNESS_DATA\nEND_X\n", 10},
        {"word that is no keyword", "title\nSlab\n", 10},
        {"node sets", "NODESET_DATA\n*\tALL\nEND_ALL\nEND_ELEMENTSET_DATA\n", 11},
        {"value that does not parse", "TIME_STEPPING_DATA\n1\t0\tone\t1\t50\t0.0001\nEND_TIME_STEPPING_DATA\n", 11},
        {"ring count beyond any pattern",
         "EQUIV_CONCENTRATED_LOAD_DATA\n2000000000\t1\t0\t0\t1\t0\t0\n"
         "1\t0\t0\t0\t0\t0\t0\t0\t0\nEND_EQUIV_CONCENTRATED_LOAD_DATA\n",
         11},
        {"list count beyond the file", "NODEPATH_DATA\n2000000000\nP\n1\n0  0\n2\n", 11},
        {"word longer than 255", nullptr, 11},
        {"element sets", "ELEMENTSET_DATA\n*\tALL\nEND_ALL\nEND_X\n", 12},
        {"edge sets", "EDGESET_DATA\n*\tE\n*\t1\t2\t1\nEND_E\nEND_X\n", 12},
    };
    // One scratch folder serves every case; f.slb is overwritten each time.
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string text = "V4.1\n";
        // A null body stands for a first word of 300 'K' characters, longer than the 255 the case
        // names, followed by a line break.
        text += c.body ? c.body : std::string(300, 'K') + "\n";
        // A failure that ends the read before END_DATA never reaches it.
        text += "END_DATA\n";
        WriteBytes(dir.File("f.slb"), text);
        ModelData m;
        // The second argument is passed as true in every read of this file.
        EXPECT_EQ(m.ReadModelFile(dir.File("f.slb"), true).Code(), c.code) << c.what;
        EXPECT_TRUE(ModelIsWhole(m)) << c.what;
    }
}

// The two texts differ only in the final line break, and both stop inside TITLE, so both give 9.
TEST(SlbFailure, EndOfFileWithoutEndData) {
    ScratchDir dir;
    // The title keyword needs the rest of its line and one more line.
    for (const char* text : {"V4.1\nTITLE\n", "V4.1\nTITLE"}) {
        WriteBytes(dir.File("t.slb"), text);
        ModelData m;
        EXPECT_EQ(m.ReadModelFile(dir.File("t.slb"), true).Code(), 9) << text;
        EXPECT_TRUE(ModelIsWhole(m));
    }
    // These files never reach END_DATA but break no block: the empty file, a lone version line, a
    // complete title and a closed unit block all give 11.
    for (const char* text : {"", "V4.1\n", "V4.1\nTITLE\nSlab\n", "V4.1\nUNIT_DATA\n*\t0\nEND_UNIT_DATA\n"}) {
        WriteBytes(dir.File("e.slb"), text);
        ModelData m;
        EXPECT_EQ(m.ReadModelFile(dir.File("e.slb"), true).Code(), 11) << text;
        EXPECT_TRUE(ModelIsWhole(m));
    }
}

// Reading into a model that holds data from an earlier read releases it.
TEST(SlbFailure, SecondReadReplacesTheFirst) {
    // One model is read three times; each read must leave nothing from the one before.
    ModelData m;
    ASSERT_EQ(m.ReadModelFile(FixturePath("full_mindlin_linear4.slb"), true).Code(), 0);
    // The failing read stops at the element type, yet the materials, springs and load points of
    // the full fixture must already be gone.
    ASSERT_EQ(m.ReadModelFile(FixturePath("unknown_element_type.slb"), true).Code(), 3);
    EXPECT_TRUE(ModelIsWhole(m));
    EXPECT_EQ(m.materialTable->GetCount(), 0);
    EXPECT_EQ(m.elementTable->GetCount(), 0);
    EXPECT_EQ(m.NonlinearSpringCount(), 0);
    EXPECT_EQ(m.GetEquivLoadPointCount(), 0);
    // A later successful read starts clean too: the full fixture's three node paths (checked in
    // the roundtrip tests) do not survive into the quad9 model.
    ASSERT_EQ(m.ReadModelFile(FixturePath("minimal_quad9.slb"), true).Code(), 0);
    EXPECT_EQ(m.elementTable->GetCount(), 1);
    EXPECT_EQ(m.NodePathCount(), 0);
}

}  // namespace

namespace {

// Every prefix of a full model file, and the file with any one character
// replaced, reads without harm and leaves a whole model.
TEST(SlbFailure, DamagedCopiesOfAFullFile) {
    const std::string full = slbtest::ReadBytes(FixturePath("full_mindlin_linear4.slb"));
    // The file must be long enough that the prefix and damage loops cover many blocks.
    ASSERT_GT(full.size(), 1000u);
    ScratchDir dir;
    const std::string path = dir.File("d.slb");
    int failures = 0;
    // Prefix lengths run from 0 to size minus 1, so the complete file itself is never read here.
    for (std::size_t n = 0; n < full.size(); ++n) {
        WriteBytes(path, full.substr(0, n));
        ModelData m;
        const int code = m.ReadModelFile(path, true).Code();
        EXPECT_TRUE(ModelIsWhole(m)) << "prefix " << n;
        // Counts every prefix whose code is not 0.
        failures += code != 0;
    }
    // Only the cut of the last line break still reads.
    EXPECT_EQ(failures, static_cast<int>(full.size()) - 1);
    // Every fifth offset is damaged, a fifth as many reads as testing each byte.
    for (std::size_t i = 0; i < full.size(); i += 5) {
        std::string damaged = full;
        // A '9' becomes '#' and anything else becomes '9', so the byte at offset i always changes.
        damaged[i] = damaged[i] == '9' ? '#' : '9';
        WriteBytes(path, damaged);
        ModelData m;
        const int code = m.ReadModelFile(path, true).Code();
        // Damage may give any code in the reader's range 0 to 12, but never one outside it.
        EXPECT_GE(code, 0) << "offset " << i;
        EXPECT_LE(code, 12) << "offset " << i;
        EXPECT_TRUE(ModelIsWhole(m)) << "offset " << i;
    }
}

}  // namespace

namespace {

// Numbers that are not finite are refused where they stand: the reason
// names the line, the field and the block.
TEST(SlbFailure, NotFiniteNumbersAreRefusedWithLineAndField) {
    struct Case {
        const char* body;  // after the version line
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"NODE_DATA\n*\t1\t0\tnan\t0\nEND_NODE_DATA\nEND_DATA\n", 1,
         "line 3, field 4 of block NODE_DATA: expected a finite number, found \"nan\""},
        {"NODE_DATA\n*\t1\t0\t0\t0\n*\t2\tinf\t0\t0\nEND_NODE_DATA\nEND_DATA\n", 1,
         "line 4, field 3 of block NODE_DATA: expected a finite number, found \"inf\""},
        {"TIME_STEPPING_DATA\n1\t0\t-Infinity\t1\t50\t0.0001\nEND_TIME_STEPPING_DATA\nEND_DATA\n", 11,
         "line 3, field 3 of block TIME_STEPPING_DATA: expected a finite number, found \"-Infinity\""},
        {"NONLINEAR_SPRING_DATA\n1\nS\n2\n0 0\n0.01 NaN\nEND_NONLINEAR_SPRING_DATA\nEND_DATA\n", 3,
         "line 7, field 2 of block NONLINEAR_SPRING_DATA: expected a finite number, found \"NaN\""},
        {"NODE_DATA\n*\tx\t0\t0\t0\nEND_NODE_DATA\nEND_DATA\n", 1,
         "line 3, field 2 of block NODE_DATA: expected an integer, found \"x\""},
        {"NODE_DATAX\nEND_DATA\n", 10, "line 2: \"NODE_DATAX\" is not a block of a model file"},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so each file holds only that case's text.
        ScratchDir dir;
        WriteBytes(dir.File("m.slb"), std::string("V4.1\n") + c.body);
        ModelData m;
        const ModelReadFailure read = m.ReadModelFile(dir.File("m.slb"), true);
        EXPECT_EQ(read.Code(), c.code) << c.body;
        // The reason text is compared whole, not searched for a part.
        EXPECT_EQ(read.Why(), c.reason) << c.body;
        EXPECT_TRUE(ModelIsWhole(m)) << c.body;
    }
}

// Only regular files are read: a folder or a pipe (which would block a
// reader) is refused at once, and the first word of a file is read to a
// bounded length.
TEST(SlbFailure, FoldersPipesAndEndlessFirstWordsAreRefused) {
    ScratchDir dir;
    // A folder named like a model file.
    std::filesystem::create_directory(dir.File("d.slb"));
    // A named pipe; ASSERT stops the test if it cannot be made, since its case would test nothing.
    ASSERT_EQ(::mkfifo(dir.File("p.slb").c_str(), 0600), 0);
    // One hundred thousand 'V' with no blank or line break: the first word never ends.
    WriteBytes(dir.File("long.slb"), std::string(100000, 'V'));
    const struct {
        const char* name;
        const char* why;
    } cases[] = {{"d.slb", "is a folder"}, {"p.slb", "is not a regular file"}, {"none.slb", "No such file"}};
    for (const auto& c : cases) {
        ModelData m;
        // ReadFirstLine, ReadModelFile and WhyNotReadableFile must each give a reason holding the
        // same text, and the read must give code 11.
        const FirstWord first = m.ReadFirstLine(dir.File(c.name));
        EXPECT_EQ(first.word, "") << c.name;
        EXPECT_NE(first.failed.Why().find(c.why), std::string::npos) << first.failed.Why();
        const ModelReadFailure read = m.ReadModelFile(dir.File(c.name), true);
        EXPECT_EQ(read.Code(), 11) << c.name;
        EXPECT_NE(read.Why().find(c.why), std::string::npos) << read.Why();
        EXPECT_NE(WhyNotReadableFile(dir.File(c.name)).find(c.why), std::string::npos) << c.name;
        EXPECT_TRUE(ModelIsWhole(m)) << c.name;
    }
    ModelData m;
    const FirstWord endless = m.ReadFirstLine(dir.File("long.slb"));
    EXPECT_EQ(endless.word, "");
    EXPECT_EQ(endless.failed.Why(), "the file begins with a word longer than any of a model file");
    // Leading blanks before the first word are skipped, so the word is "V4.1".
    WriteBytes(dir.File("v.slb"), "  V4.1\nEND_DATA\n");
    EXPECT_EQ(m.ReadFirstLine(dir.File("v.slb")).word, "V4.1");
    // failed is tested as a bool here, false once a word was read.
    EXPECT_FALSE(m.ReadFirstLine(dir.File("v.slb")).failed);
    EXPECT_EQ(WhyNotReadableFile(dir.File("v.slb")), "");
}

}  // namespace

namespace {

// A save killed between writing its temporary file and renaming it leaves
// the file behind; the next open or save of the model removes it, while a
// save still running in another process keeps its own.
TEST(SlbFailure, TemporaryFilesOfKilledSavesGoAtTheNextOpenOrSave) {
    ScratchDir dir;
    const std::string path = dir.File("m.slb");
    WriteBytes(path, "V4.1\nEND_DATA\n");
    // Temporary names are the model path, ".tmp", a process number and "_0"; the test expects the
    // file named with 999999999 to go.
    const std::string dead = path + ".tmp999999999_0";
    // Named with the parent process's id, so the test expects this file to be kept.
    const std::string alive = path + ".tmp" + std::to_string(::getppid()) + "_0";
    // The first pass only opens the model; the second opens it and then saves.
    for (const bool save : {false, true}) {
        WriteBytes(dead, "V4.1\nNODE");
        WriteBytes(alive, "V4.1\nNODE");
        ModelData m;
        if (save) {
            ASSERT_EQ(m.ReadModelFile(path, true).Code(), 0);
            // The read just removed the dead file, so it is written again to check that the save
            // removes it as well.
            WriteBytes(dead, "V4.1\nNODE");
            EXPECT_FALSE(m.WriteModelFile(path).Failed());
        } else {
            EXPECT_EQ(m.ReadModelFile(path, true).Code(), 0);
        }
        // After either pass the dead file is gone and the live one is kept.
        EXPECT_FALSE(std::filesystem::exists(dead)) << save;
        EXPECT_TRUE(std::filesystem::exists(alive)) << save;
    }
}

}  // namespace
