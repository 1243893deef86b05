// The public header of the mesh-generator library Tessaro_DLL.so: its
// exports, the entry that callers bind with dlsym, and the codes of the
// geometry definition it reads, each with the number the file carries.
//
// Both exports run the mesher on the geometry definition named by the
// argument and return 0 when the mesh file was written, 1 otherwise.
// `Tessaro_entry1` is the fixed C-linkage name that callers bind with dlsym
// (it stands for the library's first entry); both names reach the same code.
// The program that writes a definition and the library that reads it use
// the names below; the numbers are those of the file and never change.
#pragma once

#include <string>

__attribute__((visibility("default"))) int Tessaro(std::string& inputName);

extern "C" __attribute__((visibility("default"))) int Tessaro_entry1(const std::string& inputName);

namespace tessaro {

// The entry a caller binds by name, and its type.
inline constexpr char kEntryName[] = "Tessaro_entry1";
using Entry = int (*)(const std::string& inputName);

// Results of the entry.
inline constexpr int kMeshWritten = 0;
inline constexpr int kRunFailed = 1;

// "SCHEME LIB. CODE #" of a region.
enum class Scheme : int {
    MappedQuads = 11,
    MappedTriangles = 51,
    FreeTriangles = -21,
    FreeQuads = -31,
};

// "OUTPUT FORMAT": the form of the mesh file.
namespace output_format {
inline constexpr int kBinary = 0;
inline constexpr int kText = 1;
}  // namespace output_format

// "INTERFACE FLAG": elements of corner nodes only, or with mid-side nodes.
namespace interface_flag {
inline constexpr int kCorners = 34;
inline constexpr int kMidSides = 68;
}  // namespace interface_flag

// "ELEMENT SHAPE": 0 triangles; any other value gives four corners, 1
// quadrilaterals.
namespace element_shape {
inline constexpr int kTriangles = 0;
inline constexpr int kQuadrilaterals = 1;
}  // namespace element_shape

// "LIB. CODE #" of a geometric entity: a list of numbered points (11 and 21
// read alike) or an elliptic arc.
namespace entity_code {
inline constexpr int kPoints = 11;
inline constexpr int kPoints21 = 21;
inline constexpr int kArc = 31;
}  // namespace entity_code

// Kind of a structure element: one with nodes of its own, or one that runs
// along coded region sides on the mesh nodes there.
namespace structure_kind {
inline constexpr int kOwnNodes = 1;
inline constexpr int kAlongSides = 2;
}  // namespace structure_kind

// Codes of a side ("LIST OF NEIBOR") and of an element side in the mesh. A
// positive code names the neighbouring region (on input sides) or element
// (in element records); the negative ones are boundary codes. A constant set
// rather than an enum: the codes share their words with those names.
namespace side_code {
// The positive code the program writes on a side between two of its regions.
inline constexpr int kNeighbourRegion = 2;
// No neighbour inside the region; joined to the matching open side of
// another region when the region is merged.
inline constexpr int kNoNeighbour = -1;
// A side towards another region (or the outside), joined like -1.
inline constexpr int kTowardsRegion = -2;
// Never joined; its nodes are never fused with those of other regions.
inline constexpr int kUnjoined = -3;
// The two faces of an open slit (a zero-thickness interface along which
// structure elements run); both keep their own nodes. The mesh file writes
// the second as the first.
inline constexpr int kInterfaceFirst = -6;
inline constexpr int kInterfaceSecond = -7;
// The two faces of a slit closed again after meshing: the elements across
// it become neighbours and the second face's nodes merge into the first's.
inline constexpr int kSlitFirst = -8;
inline constexpr int kSlitSecond = -9;
}  // namespace side_code

}  // namespace tessaro
