#pragma once
// The model keyword file (".slb"): ModelData::WriteModelFile,
// ModelData::ReadModelFile and ModelData::ReadFirstLine are declared with the
// model; this header adds the file test and the reader's fault codes.
//
// ReadModelFile's codes (ModelReadFailure::Code) are those of modelread
// below; a number stands for every block that gives it.

#include <iosfwd>
#include <string>

class ModelData;

// ReadModelFile's codes: which block (or what instead of one) stopped the
// read. A code is shared by the blocks listed with it.
namespace modelread {
constexpr int kRead = 0;                      // read up to END_DATA
constexpr int kNodeBlock = 1;                 // NODE_DATA
constexpr int kMaterialOrCutLineBlock = 2;    // MATERIAL_DATA, CUTLINE_DATA
constexpr int kElementBlockOrSpringLine = 3;  // ELEMENT_DATA, a nonlinear spring point line
constexpr int kFirstNodalBlock = 4;           // 4..8: the five nodal blocks in their order
// CONCENTRATED_LOAD_DATA, EDGE_LOAD_DATA or the title lines.
constexpr int kLoadBlockOrTitle = 9;
// CONCENTRATED_STIFFNESS_DATA, TOTAL_CONCENTRATED_STIFFNESS_DATA,
// EDGE_STIFFNESS_DATA, or a word that is no keyword.
constexpr int kStiffnessBlockOrUnknownWord = 10;
// NODESET_DATA, or no keyword could be read (end of file, unreadable value,
// missing file).
constexpr int kNodeSetBlockOrNoKeyword = 11;
constexpr int kElementOrEdgeSetBlock = 12;  // ELEMENTSET_DATA, EDGESET_DATA
// A block given twice (the soil blocks count as one), a block keyword after
// END_DATA, or a block with data lines of which nothing is kept (a save
// would lose it).
constexpr int kBlockRefused = 13;
}  // namespace modelread

// 1 when the path names an existing file system entry, else 0.
int FileExists(const std::string& path);
// Size in bytes of the regular file at the path; -1 when there is none.
long long RegularFileSize(const std::string& path);
// "" when the path names a regular file that can be opened for reading;
// otherwise why not ("is a folder", "is not a regular file (a pipe, socket
// or device)", or the system's reason). Never blocks on a pipe.
std::string WhyNotReadableFile(const std::string& path);

// The template block: "MODEL_PROFILE_DATA" and the template kind; for the
// kinds 1 and 2 also the element option and integration rule, the dimension
// line, the load line, the typical element size and the END line.
void WriteTemplateBlock(const ModelData& model, std::ostream& out);
// Reads the template block after its keyword into the model. A kind that
// cannot be read changes nothing; for the kinds 1 and 2 the further fields
// are taken only when the whole block could be read.
void ReadTemplateBlock(ModelData& model, std::istream& in);
