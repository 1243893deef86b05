/*
 * Writes a finished mesh to a file in binary or text form, and checks a mesh's elements.
 * writeFemFile opens the file and passes nodes, elements, neighbour words, structure nodes and two
 * line-element lists to writeBinaryForm or writeTextForm. Both writers go through a ChunkedOut
 * subclass that buffers about a megabyte at a time and flushes when destroyed. nodesPerElement
 * decides how many node words each element record carries. validateFinishedMesh checks node
 * numbering and each element's references, corners, area, crossing sides (through
 * quadSelfIntersects) and corner angles, and stops at the first check that fails.
 */
#include "Tessaro_DLL/model/FemWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include "Tessaro_DLL/model/Extent.h"

namespace tessaro {

// Mid-side nodes double the corners: 8 for quadrilaterals and 6 for triangles; otherwise an
// element keeps only its 4 or 3 corners.
int nodesPerElement(int interfaceFlag, int elementShape)
{
    if (interfaceFlag == interface_flag::kMidSides) return elementShape == element_shape::kQuadrilaterals ? 8 : 6;
    return elementShape == element_shape::kQuadrilaterals ? 4 : 3;
}

namespace {

// Passes its text to `out` in pieces of about a megabyte, so that a large
// mesh is never held in memory whole and the piece being filled stays in
// the cache.
class ChunkedOut {
public:
    // The extra eighth leaves room for the append that carries the buffer past kChunk just before
    // a flush.
    explicit ChunkedOut(std::ostream& out) : out_(out) { buf_.reserve(kChunk + kChunk / 8); }
    // The destructor writes what is left, so the end of a form reaches the stream when the writer
    // goes out of scope in writeBinaryForm or writeTextForm, before writeFemFile closes the file.
    ~ChunkedOut() { flush(); }
    ChunkedOut(const ChunkedOut&) = delete;
    ChunkedOut& operator=(const ChunkedOut&) = delete;

    void flush()
    {
        if (!buf_.empty()) out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
        buf_.clear();
    }

protected:
    void append(const char* text, std::size_t length)
    {
        buf_.append(text, length);
        // A flush happens only once a megabyte has gathered, so every write to the stream but the
        // last is at least that large.
        if (buf_.size() >= kChunk) flush();
    }
    // This has no flush check; the next append flushes if the padding carried the buffer past the
    // chunk size.
    void appendRepeated(std::size_t count, char c) { buf_.append(count, c); }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::ostream& out_;
    std::string buf_;
};

// Little-endian encoder for the binary form.
class BinaryOut : public ChunkedOut {
public:
    using ChunkedOut::ChunkedOut;
    void i32(int v)
    {
        // The unsigned cast keeps the two's-complement bits, so -1 becomes four 0xFF bytes. The
        // shifts put the lowest byte first whatever the host's byte order.
        const auto u = static_cast<std::uint32_t>(v);
        char bytes[4];
        for (int b = 0; b < 4; ++b) bytes[b] = static_cast<char>((u >> (8 * b)) & 0xFFu);
        append(bytes, sizeof bytes);
    }
    void f64(double v)
    {
        std::uint64_t u = 0;
        // memcpy copies the double's bit pattern without breaking aliasing rules; the same
        // lowest-first shifts then give eight little-endian bytes.
        std::memcpy(&u, &v, sizeof u);
        char bytes[8];
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<char>((u >> (8 * b)) & 0xFFu);
        append(bytes, sizeof bytes);
    }
};

// Both halves of an interface are written with the first interface code.
int sideWord(int v) { return v == side_code::kInterfaceSecond ? side_code::kInterfaceFirst : v; }

// Words of a line element in file order: number, kind, fourth value, fifth
// value, first node, middle node, second node.
constexpr int kLineOrder[7] = {0, 5, 4, 6, 1, 2, 3};

void writeBinaryForm(std::ostream& file, const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                     const std::vector<ElementNeighbours>& neighbours, int npe,
                     const std::vector<FemNode>& structureNodes, const std::vector<LineElement>& lineElements,
                     const std::vector<LineElement>& thirdList)
{
    BinaryOut out(file);
    // The layout is three counts, then each node's 1-based position (not its id) with x and y.
    // Each element follows with its number, words 10 and 11, npe and npe node words, then each
    // element's four neighbour words, then the structure block and third list, whose counts are
    // always present.
    out.i32(static_cast<int>(nodes.size()));
    out.i32(static_cast<int>(elements.size()));
    out.i32(npe);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        out.i32(static_cast<int>(k) + 1);
        out.f64(nodes[k].x);
        out.f64(nodes[k].y);
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
        out.i32(static_cast<int>(e) + 1);
        out.i32(elements[e].w[10]);
        out.i32(elements[e].w[11]);
        out.i32(npe);
        for (int k = 1; k <= npe; ++k) out.i32(elements[e].w[k]);
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
        out.i32(static_cast<int>(e) + 1);
        out.i32(4);
        // An element without a neighbour record gets -1 for every side.
        for (int k = 1; k <= 4; ++k) out.i32(e < neighbours.size() ? sideWord(neighbours[e].n[k]) : -1);
    }
    out.i32(static_cast<int>(structureNodes.size()));
    out.i32(static_cast<int>(lineElements.size()));
    for (const FemNode& n : structureNodes) {
        out.i32(n.id);
        out.f64(n.x);
        out.f64(n.y);
    }
    auto lineRecords = [&out](const std::vector<LineElement>& lines) {
        for (const LineElement& l : lines)
            for (int k : kLineOrder) out.i32(l.w[k]);
    };
    lineRecords(lineElements);
    out.i32(static_cast<int>(thirdList.size()));
    lineRecords(thirdList);
}

// Text of the mesh file: numbers as the C locale prints them, reals with
// nine significant digits (printf's %.9g), integers right aligned in a
// field where asked.
class TextOut : public ChunkedOut {
public:
    using ChunkedOut::ChunkedOut;
    TextOut& operator<<(const char* text)
    {
        append(text, std::strlen(text));
        return *this;
    }
    TextOut& operator<<(char c)
    {
        append(&c, 1);
        return *this;
    }
    // Integers must arrive as long long: a plain int would match the char, long long and double
    // overloads equally and fail to compile, hence the casts below.
    TextOut& operator<<(long long v) { return padded(v, 0); }
    TextOut& operator<<(double v)
    {
        char text[40];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
        append(text, static_cast<std::size_t>((ec == std::errc() ? end : text) - text));
        return *this;
    }
    // Right-aligns v in `width` characters, writing a longer number whole; for example, 42 with
    // width 8 becomes six spaces then "42".
    TextOut& padded(long long v, int width)
    {
        char text[24];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
        const int length = static_cast<int>(end - text);
        if (length < width) appendRepeated(static_cast<std::size_t>(width - length), ' ');
        append(text, static_cast<std::size_t>(length));
        return *this;
    }
};

long long whole(std::size_t v) { return static_cast<long long>(v); }

void writeTextForm(std::ostream& file, const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                   const std::vector<ElementNeighbours>& neighbours, int npe,
                   const std::vector<FemNode>& structureNodes, const std::vector<LineElement>& lineElements,
                   const std::vector<LineElement>& thirdList)
{
    TextOut os(file);
    // The header line ends with two spaces before its newline.
    os << whole(nodes.size()) << "  " << whole(elements.size()) << "  " << static_cast<long long>(npe) << "  " << '\n';
    for (std::size_t k = 0; k < nodes.size(); ++k)
        os << whole(k + 1) << "  " << nodes[k].x << "  " << nodes[k].y << '\n';
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const auto& w = elements[e].w;
        const long long number = whole(e + 1);
        const long long group = w[10], object = w[11], count = npe;
        // Quadrilaterals pad the element number to 7 and each node to 8. Three-node triangles
        // write the number with one space and pad nodes to 8. Six-node triangles pad nothing.
        switch (npe) {
            case 4:
            case 8: {
                os.padded(number, 7) << "  " << group << "  " << object << "  " << count << "  ";
                static constexpr int linear[4] = {1, 2, 3, 4};
                // Corners and mid-sides alternate, starting with corner 1 and then the mid-side of
                // the side that starts at it (word 5), so corner k is followed by word 4 + k.
                static constexpr int quadratic[8] = {1, 5, 2, 6, 3, 7, 4, 8};
                const int* order = npe == 4 ? linear : quadratic;
                for (int k = 0; k < npe; ++k) {
                    if (k > 0) os << "  ";
                    os.padded(w[order[k]], 8);
                }
                break;
            }
            case 3:
                os << number << " " << group << "  " << object << "  " << count << "  ";
                os.padded(w[1], 8) << "  ";
                os.padded(w[2], 8) << "  ";
                os.padded(w[3], 8);
                break;
            default: {
                os << number << " " << group << "  " << object << "  " << count << "  ";
                // Triangle mid-sides sit in words 4 to 6, each written after the corner that
                // starts its side.
                static constexpr int order[6] = {1, 4, 2, 5, 3, 6};
                for (int k = 0; k < 6; ++k) {
                    if (k > 0) os << "  ";
                    os << static_cast<long long>(w[order[k]]);
                }
                break;
            }
        }
        os << '\n';
    }
    for (std::size_t e = 0; e < elements.size(); ++e) {
        // Each neighbour line holds the number padded to 7, the side count 4, then four side words
        // padded to 8.
        os.padded(whole(e + 1), 7) << "   4 "
                                   << "  ";
        for (int k = 1; k <= 4; ++k) {
            if (k > 1) os << "  ";
            os.padded(e < neighbours.size() ? sideWord(neighbours[e].n[k]) : -1, 8);
        }
        os << '\n';
    }
    auto lineRecords = [&os](const std::vector<LineElement>& lines) {
        for (const LineElement& l : lines) {
            for (int k = 0; k < 7; ++k) os << (k ? "  " : "") << static_cast<long long>(l.w[kLineOrder[k]]);
            os << '\n';
        }
    };
    // Unlike the binary form, the structure block needs both structure nodes and line elements;
    // otherwise a line of two zeros stands for it.
    if (!structureNodes.empty() && !lineElements.empty()) {
        os << whole(structureNodes.size()) << "  " << whole(lineElements.size()) << '\n';
        for (const FemNode& n : structureNodes)
            os << static_cast<long long>(n.id) << "  " << n.x << "  " << n.y << '\n';
        lineRecords(lineElements);
    } else {
        os << " 0   0" << '\n';
    }
    // An empty third list is written as a single zero.
    if (!thirdList.empty()) {
        os << whole(thirdList.size()) << '\n';
        lineRecords(thirdList);
    } else {
        os << " 0 " << '\n';
    }
}

}  // namespace

bool writeFemFile(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                  const std::vector<ElementNeighbours>& neighbours, int interfaceFlag, int elementShape,
                  const std::vector<FemNode>& structureNodes, const std::vector<LineElement>& lineElements,
                  const std::vector<LineElement>& thirdList, int outputFormat, const std::string& fileName,
                  std::string& error)
{
    // The format is checked before opening, so a wrong format leaves an existing file untouched.
    if (outputFormat != output_format::kBinary && outputFormat != output_format::kText) {
        error = "wrong output format";
        return false;
    }
    const int npe = nodesPerElement(interfaceFlag, elementShape);
    // Opening truncates the file, and only the binary form suppresses line-ending translation.
    std::ofstream out(fileName, outputFormat == output_format::kBinary
                                    ? std::ios::out | std::ios::binary | std::ios::trunc
                                    : std::ios::out | std::ios::trunc);
    if (!out) {
        error = "Can not open file " + fileName;
        return false;
    }
    if (outputFormat == output_format::kBinary)
        writeBinaryForm(out, nodes, elements, neighbours, npe, structureNodes, lineElements, thirdList);
    else
        writeTextForm(out, nodes, elements, neighbours, npe, structureNodes, lineElements, thirdList);
    // Closing flushes the stream, so a failed write shows in fail() only after close; the partly
    // written file is then removed.
    out.close();
    if (out.fail()) {
        std::remove(fileName.c_str());
        error = "Can not write file " + fileName;
        return false;
    }
    return true;
}

bool validateFinishedMesh(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                          int nodesPerElementCount, std::string& error)
{
    // Elements refer to nodes by position, so node ids must run 1 to n in order.
    const int n = static_cast<int>(nodes.size());
    for (int k = 0; k < n; ++k) {
        if (nodes[k].id != k + 1) {
            error = "invalid node " + std::to_string(k + 1) + ": numbered " + std::to_string(nodes[k].id);
            return false;
        }
    }
    // Three corners for 3- and 6-node elements, four otherwise; mid-side words are range-checked
    // but take no part in the shape checks.
    const int corners = (nodesPerElementCount == 3 || nodesPerElementCount == 6) ? 3 : 4;
    // Corners coincide closer than a small share of the mesh's extent, so
    // that a mesh and its scaled copy get the same verdict.
    const double coincide = 1e-10 * extentOf(nodes);
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const auto& w = elements[e].w;
        // The element's name for a message, made only when one is written.
        auto name = [e] { return "invalid element " + std::to_string(e + 1); };
        // Every node word, corner or mid-side, must lie in 1 to n before any is used as an index.
        for (int k = 1; k <= nodesPerElementCount; ++k) {
            if (w[k] < 1 || w[k] > n) {
                error = name() + ": node reference " + std::to_string(w[k]) + " out of range";
                return false;
            }
        }
        // Sorting a copy of the corners puts equal numbers side by side for adjacent_find.
        std::array<int, 4> sorted{};
        std::copy(w.begin() + 1, w.begin() + 1 + corners, sorted.begin());
        std::sort(sorted.begin(), sorted.begin() + corners);
        if (std::adjacent_find(sorted.begin(), sorted.begin() + corners) != sorted.begin() + corners) {
            error = name() + ": repeated corner node";
            return false;
        }
        for (int a = 0; a < corners; ++a) {
            for (int b = a + 1; b < corners; ++b) {
                const FemNode& p = nodes[w[1 + a] - 1];
                const FemNode& q = nodes[w[1 + b] - 1];
                // The negated comparison also rejects a NaN distance.
                if (!(std::hypot(p.x - q.x, p.y - q.y) > coincide)) {
                    error =
                        name() + ": corners " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " coincide";
                    return false;
                }
            }
        }
        // The shoelace sum is twice the signed area and is positive only for counter-clockwise
        // corners. For example, (0,0), (1,0), (1,1), (0,1) give 0 + 1 + 1 + 0 = 2.
        double area2 = 0.0;
        for (int k = 0; k < corners; ++k) {
            const FemNode& a = nodes[w[1 + k] - 1];
            const FemNode& b = nodes[w[1 + (k + 1) % corners] - 1];
            area2 += a.x * b.y - b.x * a.y;
        }
        if (!(area2 > 0.0)) {
            error = name() + ": area not positive";
            return false;
        }
        std::array<FemNode, 4> corner{};
        for (int k = 0; k < corners; ++k) corner[k] = nodes[w[1 + k] - 1];
        if (corners == 4 && quadSelfIntersects(corner)) {
            error = name() + ": sides cross each other (self-intersecting)";
            return false;
        }
        // This holds the cosine of the largest allowed angle, computed once.
        static const double flatCosine = std::cos(kLargestCornerAngle * std::acos(-1.0) / 180.0);
        for (int k = 0; k < corners; ++k) {
            const FemNode& a = corner[(k + corners - 1) % corners];
            const FemNode& b = corner[k];
            const FemNode& c = corner[(k + 1) % corners];
            const double nx = c.x - b.x, ny = c.y - b.y, px = a.x - b.x, py = a.y - b.y;
            const double norms = std::sqrt((nx * nx + ny * ny) * (px * px + py * py));
            // A positive cross product means a left turn, under 180 degrees, and for such a corner
            // a cosine above flatCosine means an angle below kLargestCornerAngle. Those corners
            // pass without atan2; reflex and near-flat corners get their exact angle.
            if (nx * py - ny * px > 0.0 && nx * px + ny * py > flatCosine * norms) continue;  // convex, not flat
            const double angle = interiorAngleDegrees(a, b, c);
            if (!(angle < kLargestCornerAngle)) {
                char text[160];
                std::snprintf(text, sizeof text, ": corner %d (node %d at %.6g, %.6g) has an angle of %.2f degrees",
                              k + 1, w[1 + k], corner[k].x, corner[k].y, angle);
                error = name() + text;
                return false;
            }
        }
    }
    return true;
}

// A quadrilateral counts as self-intersecting when sides 1-2 and 3-4, or sides 2-3 and 4-1,
// strictly cross. `side` gives a point's sign against a directed line, and each segment must have
// the other's ends strictly on opposite sides, so touching or collinear sides do not count. For
// example, corners (0,0), (1,1), (1,0), (0,1) cross at (0.5, 0.5).
bool quadSelfIntersects(const std::array<FemNode, 4>& c)
{
    auto side = [](const FemNode& a, const FemNode& b, const FemNode& p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    auto cross = [&](const FemNode& a, const FemNode& b, const FemNode& p, const FemNode& q) {
        const double s1 = side(a, b, p), s2 = side(a, b, q), s3 = side(p, q, a), s4 = side(p, q, b);
        return ((s1 > 0.0 && s2 < 0.0) || (s1 < 0.0 && s2 > 0.0)) && ((s3 > 0.0 && s4 < 0.0) || (s3 < 0.0 && s4 > 0.0));
    };
    return cross(c[0], c[1], c[2], c[3]) || cross(c[1], c[2], c[3], c[0]);
}

}  // namespace tessaro
