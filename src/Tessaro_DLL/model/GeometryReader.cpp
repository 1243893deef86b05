/*
 * Reads the model's input text: geometry entities and their points, structure elements, and
 * regions with their sides and segments, checking counts, ranges and codes along the way. Each
 * InputReader read starts by checking ok() and leaves zero on failure, so a run of reads is
 * checked at its last read. readGeometryEntities builds the point list that locateSegmentEnds
 * searches by entity and point number, so entities are read before regions. lastUnpairedSideCode
 * and penultimateSideStartPoint work on a region already read.
 */
#include "Tessaro_DLL/model/GeometryReader.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <limits>

namespace tessaro {

// Discards the rest of the current line, and does nothing once the reader has failed.
void InputReader::skipLine()
{
    if (!ok()) return;
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

bool InputReader::readInt(int& value, const char* what)
{
    // Zeroing first means a caller reading past a failure gets 0 rather than stale data.
    value = 0;
    if (!ok()) return false;
    // Reading into long long lets a value beyond int be reported as out of range rather than as
    // unreadable.
    long long v = 0;
    if (!(in_ >> v)) {
        fail(std::string(in_.eof() ? "unexpected end of input while reading " : "unreadable value while reading ") +
             what);
        return false;
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        fail(std::string("value out of range while reading ") + what);
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool InputReader::readDouble(double& value, const char* what)
{
    value = 0.0;
    if (!ok()) return false;
    if (!(in_ >> value)) {
        value = 0.0;
        fail(std::string(in_.eof() ? "unexpected end of input while reading " : "unreadable value while reading ") +
             what);
        return false;
    }
    if (!std::isfinite(value)) {
        value = 0.0;
        fail(std::string("value not finite while reading ") + what);
        return false;
    }
    return true;
}

// A count must lie in 0 to kMaxInputCount; a rejected count is reset to 0, so loops over it do not
// run.
bool InputReader::readCount(int& value, const char* what)
{
    if (!readInt(value, what)) return false;
    if (value < 0 || value > kMaxInputCount) {
        fail(std::string("invalid ") + what + " " + std::to_string(value));
        value = 0;
        return false;
    }
    return true;
}

bool isMappedScheme(Scheme scheme) { return scheme == Scheme::MappedQuads || scheme == Scheme::MappedTriangles; }
bool isFreeScheme(Scheme scheme) { return scheme == Scheme::FreeTriangles || scheme == Scheme::FreeQuads; }

bool readGeometryEntities(InputReader& reader, ModelLists& lists, std::vector<PointRecord>& points, int& outputFormat,
                          int& entityCount)
{
    outputFormat = 0;
    entityCount = 0;
    // The header is three lines, the output format, two lines, the entity count and the rest of
    // its line.
    reader.skipLines(3);
    reader.readInt(outputFormat, "OUTPUT FORMAT");
    reader.skipLines(2);
    if (!reader.readCount(entityCount, "number of entities")) return false;
    reader.skipLine();
    const double pi = 4.0 * std::atan(1.0);
    for (int e = 1; e <= entityCount && reader.ok(); ++e) {
        reader.skipLine();
        int number = 0, code = 0, n = 0;
        // The number read is not kept; an entity's index is its position e, counted from 1.
        reader.readInt(number, "entity number");
        reader.readInt(code, "entity lib code");
        if (!reader.readCount(n, "number of entity points")) return false;
        appendGeometryEntity(lists);
        GeometryEntityRecord& ent = *lastGeometryEntity(lists);
        ent.index = e;
        ent.libCode = code;
        ent.pointCount = n;
        // Each point gives a number, which is ignored because the point is numbered by its
        // position k, then x and y.
        if (code == entity_code::kPoints || code == entity_code::kPoints21) {
            for (int k = 1; k <= n; ++k) {
                int pn = 0;
                double x = 0.0, y = 0.0;
                reader.readInt(pn, "point number");
                reader.readDouble(x, "point x");
                // Only y's result is checked, because a failed number or x read also makes this
                // read return false.
                if (!reader.readDouble(y, "point y")) return false;
                if (!withinCoordinateRange(x) || !withinCoordinateRange(y)) {
                    reader.fail("point " + std::to_string(k) + " of entity " + std::to_string(e) + " lies beyond " +
                                kCoordinateRangeText + " of the origin, more than the mesher handles");
                    return false;
                }
                points.push_back(PointRecord{code, e, k, x, y, 0});
                ent.xs.push_back(x);
                ent.ys.push_back(y);
            }
        } else if (code == entity_code::kArc) {
            double cx = 0, cy = 0, rx = 0, ry = 0, start = 0, sweep = 0;
            reader.readDouble(cx, "arc centre x");
            reader.readDouble(cy, "arc centre y");
            reader.readDouble(rx, "arc radius x");
            reader.readDouble(ry, "arc radius y");
            reader.readDouble(start, "arc start angle");
            if (!reader.readDouble(sweep, "arc sweep angle")) return false;
            // Two points make a chord: the side's nodes would lie on it but
            // its mid-side nodes on the arc.
            if (n < 3) {
                reader.fail("arc entity " + std::to_string(e) + " has " + std::to_string(n) +
                            " points; an arc needs at least 3");
                return false;
            }
            // The absolute centre plus radius bounds how far the ellipse reaches on each axis.
            if (!withinCoordinateRange(std::abs(cx) + std::abs(rx)) ||
                !withinCoordinateRange(std::abs(cy) + std::abs(ry))) {
                reader.fail("arc entity " + std::to_string(e) + " reaches beyond " + kCoordinateRangeText +
                            " of the origin, more than the mesher handles");
                return false;
            }
            ent.centreX = cx;
            ent.centreY = cy;
            ent.radiusX = rx;
            ent.radiusY = ry;
            ent.startAngle = start * pi / 180.0;
            ent.sweepAngle = sweep * pi / 180.0;
            // The n points are spaced evenly in parameter from start to start + sweep. For
            // example, start 0, sweep 90 and n 3 give 0, 45 and 90 degrees, numbered 1 to 3.
            const double step = ent.sweepAngle / (n - 1);
            for (int k = 0; k < n; ++k) {
                const double t = ent.startAngle + k * step;
                points.push_back(PointRecord{31, e, k + 1, cx + rx * std::cos(t), cy + ry * std::sin(t), 0});
            }
        }
        // This consumes the rest of the entity's last line; an entity with any other code has no
        // points read.
        reader.skipLine();
    }
    return reader.ok();
}

// Reads the values of a segment line; "# COM. OPER." is taken only when
// `withComOper` (region sides, which always carry it) and kept only when
// `keepComOper`.
static bool readSegmentLine(InputReader& reader, SideSegment& seg, bool withComOper, bool keepComOper)
{
    reader.readInt(seg.number, "segment number");
    reader.readInt(seg.lim1, "segment limit");
    reader.readInt(seg.lim2, "segment limit");
    reader.readDouble(seg.cpar, "segment CPAR");
    reader.readDouble(seg.wn, "segment WN");
    reader.readInt(seg.startEntity, "segment start entity");
    reader.readInt(seg.startPoint, "segment start point");
    reader.readInt(seg.endEntity, "segment end entity");
    reader.readInt(seg.endPoint, "segment end point");
    if (withComOper) {
        double comOper = 0.0;
        reader.readDouble(comOper, "segment # COM. OPER.");
        if (keepComOper) seg.comOper = comOper;
    }
    return reader.ok();
}

// Checks the limits of a segment that is going to be discretised.
static bool checkSegmentLimits(InputReader& reader, const SideSegment& seg, const std::string& where)
{
    // For example, limits 3 and 2 are rejected, while 3 and 3 give a single node.
    if (seg.lim2 < seg.lim1) {
        reader.fail(where + ": last limit " + std::to_string(seg.lim2) + " below first limit " +
                    std::to_string(seg.lim1));
        return false;
    }
    // long long keeps the difference from overflowing when the limits lie near opposite ends of
    // the int range.
    if (static_cast<long long>(seg.lim2) - seg.lim1 >= kMaxInputCount) {
        reader.fail(where + ": too many nodes");
        return false;
    }
    return true;
}

// Only the two kinds the mesher lays are taken: an element of another kind
// would otherwise leave no line in the mesh and no word in the log.
static bool checkStructureKind(InputReader& reader, const StructureElementRecord& se, int number)
{
    // After an earlier failure this returns false without adding a message.
    if (!reader.ok() || se.kind == structure_kind::kOwnNodes || se.kind == structure_kind::kAlongSides)
        return reader.ok();
    reader.fail("structure element " + std::to_string(number) + " (" + std::to_string(se.id) + "): kind " +
                std::to_string(se.kind) + " is unknown; give 1 or 2");
    return false;
}

bool readStructureElements(InputReader& reader, ModelLists& lists)
{
    reader.skipLine();
    int count = 0;
    if (!reader.readCount(count, "number of structure elements")) return false;
    for (int e = 0; e < count && reader.ok(); ++e) {
        // Each element takes two skipped lines, five integers, two more skipped lines and one
        // segment line without "# COM. OPER.".
        reader.skipLines(2);
        appendStructureElement(lists);
        StructureElementRecord& se = *lastStructureElement(lists);
        reader.readInt(se.id, "structure element id");
        reader.readInt(se.kind, "structure element kind");
        reader.readInt(se.value3, "structure element value");
        reader.readInt(se.value4, "structure element value");
        reader.readInt(se.value5, "structure element value");
        if (!checkStructureKind(reader, se, e + 1)) return false;
        reader.skipLines(2);
        SideSegment seg;
        if (!readSegmentLine(reader, seg, false, false)) return false;
        if (!checkSegmentLimits(reader, seg, "structure element " + std::to_string(e + 1))) return false;
        se.segments.push_back(seg);
    }
    return reader.ok();
}

namespace {

// The last point numbered `number` of entity `entity`, or null. The reader
// appends the points entity by entity, each in the order of its numbers, so
// the list is sorted by both and a binary search finds the point; a list in
// another order is searched through.
const PointRecord* pointNumbered(const std::vector<PointRecord>& points, int entity, int number)
{
    auto before = [](const PointRecord& p, const std::pair<int, int>& key) {
        return p.entity < key.first || (p.entity == key.first && p.pointNumber < key.second);
    };
    auto after = [](const std::pair<int, int>& key, const PointRecord& p) {
        return key.first < p.entity || (key.first == p.entity && key.second < p.pointNumber);
    };
    const std::pair<int, int> key(entity, number);
    // lower_bound finds the first of a run of equal keys, and upper_bound minus one gives its
    // last, matching the linear search below, which also keeps the last match.
    const auto first = std::lower_bound(points.begin(), points.end(), key, before);
    if (first != points.end() && first->entity == entity && first->pointNumber == number)
        return &*(std::upper_bound(first, points.end(), key, after) - 1);
    const PointRecord* found = nullptr;
    for (const PointRecord& p : points)
        if (p.entity == entity && p.pointNumber == number) found = &p;
    return found;
}

}  // namespace

// A point that is not found leaves the segment's coordinates and that end's code as they were.
SegmentEndCodes locateSegmentEnds(SideSegment& seg, const std::vector<PointRecord>& points)
{
    SegmentEndCodes codes;
    if (const PointRecord* p = pointNumbered(points, seg.startEntity, seg.startPoint)) {
        seg.x1 = p->x;
        seg.y1 = p->y;
        codes.first = p->libCode;
    }
    if (const PointRecord* p = pointNumbered(points, seg.endEntity, seg.endPoint)) {
        seg.x2 = p->x;
        seg.y2 = p->y;
        codes.second = p->libCode;
    }
    return codes;
}

bool readRegions(InputReader& reader, int regionCount, int elementShape, const std::vector<PointRecord>& points,
                 ModelLists& lists)
{
    for (int r = 1; r <= regionCount && reader.ok(); ++r) {
        const std::string where = "region " + std::to_string(r);
        int iv = 0;
        double dv = 0.0;
        // The values read into iv and dv only move past their fields and are discarded.
        reader.skipLines(2);
        reader.readInt(iv, "REGION #");
        reader.readInt(iv, "MAX DOF");
        for (int k = 0; k < 6; ++k) reader.readDouble(dv, "INI. SOL.");
        reader.skipLines(2);
        reader.readInt(iv, "INILEVL");
        reader.readInt(iv, "ITRANS");
        reader.readDouble(dv, "GRID VEL.");
        reader.readDouble(dv, "GRID VEL.");
        reader.readDouble(dv, "PERIODICITY");
        appendRegion(lists);
        RegionRecord& region = *lastRegion(lists);
        reader.readInt(region.elemGroup, "ELEM._GROUP");
        reader.readInt(region.objIndex, "Obj. index");
        region.elementShape = elementShape;
        reader.skipLines(2);
        int nsm = 0, scheme = 0;
        reader.readInt(scheme, "SCHEME LIB. CODE");
        region.scheme = static_cast<Scheme>(scheme);
        // A rejected side count also makes the NSM, IMAX and JMAX reads fail, so the JMAX check
        // below abandons the region.
        reader.readCount(region.sideCount, "number of sides");
        reader.readInt(nsm, "NSM");
        reader.readInt(region.imax, "IMAX");
        if (!reader.readInt(region.jmax, "JMAX")) return false;

        const bool mapped = isMappedScheme(region.scheme);
        const bool free = isFreeScheme(region.scheme);
        // A region of another scheme would be left out of the mesh.
        if (!mapped && !free) {
            reader.fail(where + ": scheme code " + std::to_string(scheme) +
                        " is unknown; give 11 or 51 (mapped quadrilaterals or triangles) or -31 or -21 (free "
                        "quadrilaterals or triangles)");
            return false;
        }
        // Triangle schemes need shape 0 and quadrilateral schemes shape 1: any
        // other shape would write elements with the wrong node count.
        const bool triangleScheme = region.scheme == Scheme::MappedTriangles || region.scheme == Scheme::FreeTriangles;
        if (elementShape != (triangleScheme ? element_shape::kTriangles : element_shape::kQuadrilaterals)) {
            reader.fail(where + ": scheme " + std::to_string(scheme) + " does not match ELEMENT SHAPE " +
                        std::to_string(elementShape));
            return false;
        }
        // The grid product is formed in long long so that a large IMAX times JMAX is compared
        // without overflow.
        if (mapped) {
            if (region.imax < 2 || region.jmax < 2) {
                reader.fail(where + ": IMAX and JMAX must be at least 2");
                return false;
            }
            if (static_cast<long long>(region.imax) * region.jmax > kMaxGridNodes) {
                reader.fail(where + ": grid too large");
                return false;
            }
        }

        for (int s = 0; s < region.sideCount; ++s) {
            RegionSide side;
            reader.skipLines(2);
            reader.readInt(side.sideNumber, "SIDE #");
            reader.readCount(side.segmentCount, "number of segments");
            reader.readInt(side.neighbourCode, "LIST OF NEIBOR");
            if (!reader.readDouble(side.inilev, "INILEV")) return false;
            region.sideCodes.push_back(side.neighbourCode);
            // A free-scheme side carries one segment line whatever its segment count; its "# COM.
            // OPER." is read but not kept, and the segment takes the side's number.
            const int segCount = free ? 1 : side.segmentCount;
            for (int k = 0; k < segCount; ++k) {
                SideSegment seg;
                reader.skipLines(2);
                if (!readSegmentLine(reader, seg, true, !free)) return false;
                if (free) seg.sideNumber = side.sideNumber;
                // Ends are located before the limits are checked, so a segment that fails the
                // check has its coordinates already filled in.
                locateSegmentEnds(seg, points);
                const std::string segWhere =
                    where + " side " + std::to_string(s + 1) + " segment " + std::to_string(k + 1);
                if (!checkSegmentLimits(reader, seg, segWhere)) return false;
                // Mapped sides 1 and 2 are checked against JMAX, sides 3 and 4 against IMAX. For
                // example, with IMAX 5 and JMAX 3, a side-1 segment's limits must lie within 1 to
                // 3.
                if (mapped && side.sideNumber >= 1 && side.sideNumber <= 4) {
                    const int top = side.sideNumber <= 2 ? region.jmax : region.imax;
                    if (seg.lim1 < 1 || seg.lim2 > top) {
                        reader.fail(segWhere + ": limits " + std::to_string(seg.lim1) + " to " +
                                    std::to_string(seg.lim2) + " outside the grid");
                        return false;
                    }
                }
                side.segments.push_back(seg);
            }
            region.sides.push_back(std::move(side));
        }
    }
    return reader.ok();
}

// Lists each side's neighbour code once per segment, clears adjacent pairs of each slit code, and
// returns the last code left, or 0 when none remains. For example, [7, kSlitFirst, kSlitFirst]
// gives 7. Three kSlitFirst in a row clear the first two, scanning left to right, and give
// kSlitFirst.
int lastUnpairedSideCode(const RegionRecord& region)
{
    std::vector<int> codes;
    for (const RegionSide& side : region.sides)
        for (int k = 0; k < side.segmentCount; ++k) codes.push_back(side.neighbourCode);
    // kSlitFirst pairs are cleared before kSlitSecond pairs are looked for.
    for (int pairCode : {side_code::kSlitFirst, side_code::kSlitSecond}) {
        for (std::size_t i = 0; i + 1 < codes.size(); ++i) {
            if (codes[i] == pairCode && codes[i + 1] == pairCode) {
                codes[i] = 0;
                codes[i + 1] = 0;
            }
        }
    }
    int last = 0;
    for (int c : codes)
        if (c != 0) last = c;
    return last;
}

// Returns the start point of the first segment on the second-to-last side, taken from the first
// matching point record. A default MeshNode comes back when there are fewer than two sides, the
// side has no segment or no point matches.
MeshNode penultimateSideStartPoint(const RegionRecord& region, const std::vector<PointRecord>& points)
{
    MeshNode holder;
    if (region.sides.size() < 2) return holder;
    const RegionSide& side = region.sides[region.sides.size() - 2];
    if (side.segments.empty()) return holder;
    const SideSegment& seg = side.segments.front();
    for (const PointRecord& p : points) {
        if (p.entity == seg.startEntity && p.pointNumber == seg.startPoint) {
            holder.x = p.x;
            holder.y = p.y;
            break;
        }
    }
    return holder;
}

}  // namespace tessaro
