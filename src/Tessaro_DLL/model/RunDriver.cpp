/*
 * Drives one meshing run. runTessaro opens the input, routes the log through ErrorWatch and hands
 * a fresh RunContext to runModel. runModel reads the geometry, structure elements and regions,
 * checks shared sides, and meshes each region in input order (free or mapped) into one global
 * mesh. It then fixes beams, adds midside nodes and structure lines, runs a chain of checks and
 * writes the mesh file. Every failure goes through fail, so the first step that fails ends the run
 * with one "Error:" line.
 */
#include "Tessaro_DLL/model/RunDriver.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <map>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "Tessaro_DLL/free/Delaunay.h"
#include "Tessaro_DLL/free/FreeMesher.h"
#include "Tessaro_DLL/mapped/Discretize.h"
#include "Tessaro_DLL/mapped/MappedMesh.h"
#include "Tessaro_DLL/mapped/Midside.h"
#include "Tessaro_DLL/model/Extent.h"
#include "Tessaro_DLL/model/FemWriter.h"
#include "Tessaro_DLL/model/GeometryReader.h"
#include "Tessaro_DLL/model/Merge.h"
#include "Tessaro_DLL/model/MeshConformity.h"
#include "Tessaro_DLL/model/Records.h"
#include "Tessaro_DLL/model/SharedSides.h"
#include "Tessaro_DLL/model/ThinRegionRemedy.h"
#include "Tessaro_DLL/quad/QuadConversion.h"
#include "Tessaro_DLL/structure/BeamVertices.h"
#include "Tessaro_DLL/structure/StructureLines.h"
#include "Tessaro_DLL/structure/StructureSides.h"

namespace tessaro {

namespace {

// Everything one run works on; nothing outlives the call.
struct RunContext {
    ModelLists lists;
    std::vector<PointRecord> points;
    std::vector<PointRecord> generatedBoundaryPoints;
    // Built over generatedBoundaryPoints, which must stay declared above it so that vector is
    // constructed first.
    BoundaryPointIndex boundaryPointIndex{generatedBoundaryPoints};
    GlobalMesh mesh;
    // 1-based and ascending, since elements are only appended: regions giving 10 and 5 elements
    // hold {1, 11}, and upper_bound of element 12 gives index 2, region 2.
    std::vector<int> firstElementOfRegion;      // global name of each region's first element
    std::vector<PlacedSegment> placedSegments;  // the nodes placed along each segment of a region side
    StructureOutput structures;
    int outputFormat = 0;
    int interfaceFlag = 0;
    int elementShape = 0;
    // Set by each free region to its own scheme and cleared by mapped triangle regions. After the
    // loop it holds the value left by the last region that touched it, and the later beam and
    // structure steps read it.
    bool quadrilateralFlag = true;
    QuadChainFigures quadFigures;
};

// Passes the log through to its file and notes whether any line began
// "Error:": a run that logged an error never ends as a success.
class ErrorWatch : public std::streambuf {
public:
    // The target buffer is not owned; it must outlive this object.
    explicit ErrorWatch(std::streambuf* target) : target_(target) {}
    bool sawError() const { return sawError_; }

protected:
    // No put area is ever set, so every character written reaches overflow one at a time. line_
    // keeps at most the first six characters of the current line. An "Error:" with leading spaces
    // is not caught.
    int_type overflow(int_type ch) override
    {
        // An eof argument is a flush request: report success and write nothing.
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        if (c == '\n') {
            line_.clear();
        } else if (line_.size() < kPrefix.size()) {
            line_.push_back(c);
            if (line_ == kPrefix) sawError_ = true;
        }
        // Passing on the target's result lets a failed file write show up as a stream failure on
        // the log.
        return target_->sputc(c);
    }
    // Forwarding sync makes std::endl reach the file.
    int sync() override { return target_->pubsync(); }

private:
    static inline const std::string kPrefix = "Error:";
    std::streambuf* target_;
    std::string line_;
    bool sawError_ = false;
};

// Always false, so callers can write `return fail(...)`.
bool fail(std::ostream& log, const std::string& message)
{
    log << "Error: " << message << std::endl;
    return false;
}

// Whether the nodes placed along segment `seg` (`placed` from index `from`
// on) stay within the coordinate range, as the input points must: a grading
// parameter can throw them far off the segment. `where` names the segment.
template <class Node>
bool placedNodesInRange(const std::vector<Node>& placed, std::size_t from, const SideSegment& seg,
                        const std::string& where, std::ostream& log)
{
    for (std::size_t k = from; k < placed.size(); ++k) {
        if (withinCoordinateRange(placed[k].x) && withinCoordinateRange(placed[k].y)) continue;
        char text[400];
        // Nodes are numbered from 1 within the segment being checked.
        std::snprintf(text, sizeof text,
                      "%s: node %zu of the segment lies at (%.6g, %.6g), beyond %s of the origin, more than the "
                      "mesher handles: the grading CPAR %.6g, WN %.6g throws it off the segment; give a CPAR nearer 0",
                      where.c_str(), k - from + 1, placed[k].x, placed[k].y, kCoordinateRangeText, seg.cpar, seg.wn);
        return fail(log, text);
    }
    return true;
}

// Keeps the nodes placed along a segment of side `side` (from 0) of region
// `number`: those of `generatedBoundaryPoints` from index `from` on.
void keepPlacedSegment(RunContext& ctx, int number, int side, std::size_t from)
{
    // Called right after each discretisation, so the slice from `from` holds exactly the nodes
    // that step added.
    PlacedSegment seg{number, side, {}};
    for (std::size_t k = from; k < ctx.generatedBoundaryPoints.size(); ++k)
        seg.nodes.emplace_back(ctx.generatedBoundaryPoints[k].x, ctx.generatedBoundaryPoints[k].y);
    ctx.placedSegments.push_back(std::move(seg));
}

std::string sideText(int region, int side)
{
    return "region " + std::to_string(region) + " side " + std::to_string(side);
}

// Discretises the sides of a free region into its boundary nodes and
// segments; false when a node falls out of range.
bool discretizeFreeRegion(RunContext& ctx, RegionRecord& region, int number, std::vector<MeshNode>& nodes,
                          std::vector<BoundarySegment>& segments, std::ostream& log)
{
    // Capacity only; both vectors still grow past this size.
    nodes.reserve(10000);
    segments.reserve(10000);
    int counter = 0;
    MeshNode pointA, pointB;
    for (int i = 0; i < static_cast<int>(region.sides.size()); ++i) {
        bool firstIsInterface = false;
        // For the first side only: when the region's last unpaired side is the second face of a
        // slit or an interface, the first side starts as an interface and pointA comes from the
        // penultimate side's start.
        if (i == 0) {
            const int last = lastUnpairedSideCode(region);
            if (last == side_code::kSlitSecond || last == side_code::kInterfaceSecond) {
                firstIsInterface = true;
                pointA = penultimateSideStartPoint(region, ctx.points);
            }
        }
        const int code = region.sides[i].neighbourCode;
        // The first side has no predecessor, so its own code stands in as the previous one.
        const int previous = i == 0 ? code : region.sides[i - 1].neighbourCode;
        // The size before this side marks where its new nodes begin.
        const std::size_t placed = ctx.generatedBoundaryPoints.size();
        discretizeFreeRegionSide(region, i, counter, ctx.generatedBoundaryPoints, ctx.points, ctx.lists.entities, nodes,
                                 segments, previous, code, pointA, pointB, firstIsInterface, log);
        keepPlacedSegment(ctx, number, i, placed);
        // Sides with no segments are not checked. The message quotes the grading of the side's
        // first segment.
        if (!region.sides[i].segments.empty() &&
            !placedNodesInRange(ctx.generatedBoundaryPoints, placed, region.sides[i].segments.front(),
                                sideText(number, i + 1), log))
            return false;
    }
    return true;
}

// Says where the region's merge closed a gap along a side declared shared:
// one line per earlier region, with the widest gap and its place.
void reportClosedGaps(RunContext& ctx, int number, std::ostream& log)
{
    // A std::map keeps the report ordered by earlier region number.
    std::map<int, ClosedGap> widest;  // by earlier region
    for (const ClosedGap& gap : ctx.mesh.closedGaps) {
        const auto& first = ctx.firstElementOfRegion;
        // Maps the earlier element's 1-based number to its region number by firstElementOfRegion.
        const int earlier =
            static_cast<int>(std::upper_bound(first.begin(), first.end(), gap.earlierElement) - first.begin());
        ClosedGap& known = widest[earlier];
        if (gap.gap > known.gap) known = gap;
    }
    for (const auto& [earlier, gap] : widest) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "regions %d and %d: the nodes of their shared side lay up to %.6g m apart; the gap is closed "
                      "near (%.6g, %.6g)",
                      earlier, number, gap.gap, gap.x, gap.y);
        log << text << std::endl;
    }
    // Cleared so the next region reports only the gaps its own merge closed.
    ctx.mesh.closedGaps.clear();
}

bool meshFreeRegion(RunContext& ctx, RegionRecord& region, int number, std::ostream& log)
{
    // Side codes are checked before any node is placed.
    const std::string problem = freeRegionSidesProblem(region, ctx.lists.regions, number);
    if (!problem.empty()) return fail(log, "region " + std::to_string(number) + ": " + problem);
    std::vector<MeshNode> nodes;
    std::vector<BoundarySegment> segments;
    if (!discretizeFreeRegion(ctx, region, number, nodes, segments, log)) return false;
    // Joins coincident boundary nodes before meshing.
    mergeCoincidentNodes(nodes, segments);
    const bool quadrilateral = region.scheme == Scheme::FreeQuads;
    ctx.quadrilateralFlag = quadrilateral;
    const FreeRegionTarget target{number,
                                  ctx.points,
                                  ctx.mesh,
                                  ctx.lists.structureElements,
                                  ctx.boundaryPointIndex,
                                  ctx.mesh.vertexList,
                                  ctx.lists.regions,
                                  ctx.quadFigures};
    // Reporting and releasing happen only after a successful mesh; on failure the run stops here.
    if (!meshRegion(region, nodes, segments, target, quadrilateral, log)) return false;
    reportClosedGaps(ctx, number, log);
    releaseRegionMesh(region);
    return true;
}

bool meshMappedRegion(RunContext& ctx, RegionRecord& region, int number, std::ostream& log)
{
    const std::string where = "region " + std::to_string(number) + ": ";
    MappedGrid grid(region.imax, region.jmax);
    // Every segment of every side is discretised and range-checked with its own grading.
    for (int s = 0; s < static_cast<int>(region.sides.size()); ++s)
        for (int k = 0; k < static_cast<int>(region.sides[s].segments.size()); ++k) {
            const std::size_t placed = ctx.generatedBoundaryPoints.size();
            discretizeMappedSegment(region, s, k, ctx.points, ctx.lists.entities, ctx.generatedBoundaryPoints, log,
                                    grid);
            keepPlacedSegment(ctx, number, s, placed);
            if (!placedNodesInRange(ctx.generatedBoundaryPoints, placed, region.sides[s].segments[k],
                                    sideText(number, s + 1) + " segment " + std::to_string(k + 1), log))
                return false;
        }
    std::string error;
    // The edges of the grid are checked before its interior is filled from them.
    if (!checkMappedGridEdges(grid, error)) return fail(log, where + error);
    if (!fillMappedGrid(region, grid, error)) return fail(log, where + error);
    if (region.scheme == Scheme::MappedQuads) {
        emitMappedQuads(region, region.imax, region.jmax, region.elemGroup, region.objIndex, ctx.lists);
        // Boundary sides are collected with 4 for quadrilaterals and 3 for triangles.
        collectBoundarySides(region, 4);
        adjustMappedQuads(region);
    } else {
        // Triangles clear the run's quadrilateral flag.
        ctx.quadrilateralFlag = false;
        emitMappedTriangles(region, region.imax, region.jmax, region.elemGroup, region.objIndex,
                            ctx.boundaryPointIndex);
        collectBoundarySides(region, 3);
    }
    buildRegionBoundarySides(region);
    // Merges the region into the global mesh before its own mesh is released.
    mergeRegionIntoMesh(region, ctx.mesh, ctx.lists.structureElements);
    reportClosedGaps(ctx, number, log);
    releaseRegionMesh(region);
    return true;
}

bool runModel(RunContext& ctx, std::istream& in, std::ostream& log, const std::string& meshName)
{
    // The reads below follow the fixed layout of the input file.
    InputReader reader(in);
    int entityCount = 0;
    if (!readGeometryEntities(reader, ctx.lists, ctx.points, ctx.outputFormat, entityCount))
        return fail(log, reader.error());
    if (ctx.outputFormat != output_format::kBinary && ctx.outputFormat != output_format::kText)
        return fail(log, "wrong output format");

    // Values read only to advance through the input.
    int unused = 0;
    reader.skipLine();
    reader.readInt(unused, "number of global GCOS");
    reader.skipLines(2);
    reader.readInt(unused, "number of predefined profiles");
    reader.skipLine();
    // The reader is checked once after each group of reads.
    if (!reader.ok()) return fail(log, reader.error());
    if (!readStructureElements(reader, ctx.lists)) return fail(log, reader.error());

    int regionCount = 0;
    reader.skipLines(2);
    reader.readCount(regionCount, "number of regions");
    reader.readInt(unused, "number of smoothing cycles");
    reader.readInt(ctx.interfaceFlag, "INTERFACE FLAG");
    reader.readInt(ctx.elementShape, "ELEMENT SHAPE");
    if (!reader.ok()) return fail(log, reader.error());
    // Only the corner and midside interface flags are accepted.
    if (ctx.interfaceFlag != interface_flag::kCorners && ctx.interfaceFlag != interface_flag::kMidSides)
        return fail(log, "wrong interface flag");
    if (regionCount == 0)
        return fail(log, "the number of regions is 0: there is nothing to mesh; give at least one region");
    if (!readRegions(reader, regionCount, ctx.elementShape, ctx.points, ctx.lists)) return fail(log, reader.error());
    // Shared sides must divide alike before any region is meshed.
    if (!sharedSidesMatch(ctx.lists.regions, ctx.points, log)) return false;
    if (regionCount > 0) intersectStructureElementsWithSides(ctx.mesh.vertexList, ctx.points, ctx.lists);

    // The model extent comes from the input points.
    ctx.mesh.modelExtent = extentOf(ctx.points);
    int number = 0;
    for (RegionRecord& region : ctx.lists.regions) {
        ++number;
        // Pushed before meshing, so each region, even one of neither scheme, gets the 1-based
        // number of its first element.
        ctx.firstElementOfRegion.push_back(static_cast<int>(ctx.mesh.elements.size()) + 1);
        if (isFreeScheme(region.scheme)) {
            if (!meshFreeRegion(ctx, region, number, log)) return false;
        } else if (isMappedScheme(region.scheme)) {
            if (!meshMappedRegion(ctx, region, number, log)) return false;
        }
    }

    GlobalMesh& mesh = ctx.mesh;
    if (mesh.elements.empty()) return fail(log, "the regions gave no element: the mesh is empty");
    // Beam fixes run before midside nodes are added.
    fixBeamVertices(ctx.quadrilateralFlag, mesh, ctx.lists.structureElements, log, &ctx.lists.regions);
    pairBeamFaces(ctx.quadrilateralFlag, mesh);
    int nodeCount = static_cast<int>(mesh.nodes.size());
    const int elementCount = static_cast<int>(mesh.elements.size());
    // Midside nodes are added only with the midside flag, and only for the two known element
    // shapes.
    if (ctx.interfaceFlag == interface_flag::kMidSides) {
        if (ctx.elementShape == element_shape::kQuadrilaterals)
            addQuadMidsideNodes(mesh.nodes, mesh.elements, mesh.neighbours, nodeCount, elementCount,
                                ctx.lists.entities);
        else if (ctx.elementShape == element_shape::kTriangles)
            addTriangleMidsideNodes(mesh.nodes, mesh.elements, mesh.neighbours, nodeCount, elementCount,
                                    ctx.lists.entities);
    }

    // Recounted because the midside step may have added nodes.
    nodeCount = static_cast<int>(mesh.nodes.size());
    // Only the first such structure element is kept. It is reported after all the mesh checks, so
    // those take precedence.
    std::string unlaid;  // the first kind 2 line that runs along no element sides
    int structureNumber = 0;
    for (StructureElementRecord& se : ctx.lists.structureElements) {
        ++structureNumber;
        if (!discretizeStructureElement(se, ctx.points, ctx.lists.entities, log)) return false;
        // Structure nodes are checked from index 0 against the grading of the element's first
        // segment.
        if (!se.segments.empty() && !placedNodesInRange(se.nodes, 0, se.segments.front(),
                                                        "structure element " + std::to_string(structureNumber), log))
            return false;
        const int missing = insertStructureElementLines(nodeCount, ctx.quadrilateralFlag, ctx.structures, mesh.elements,
                                                        mesh.nodes, mesh.interfaceSides, se);
        if (missing > 0 && unlaid.empty())
            unlaid = "structure element " + std::to_string(structureNumber) + " (" + std::to_string(se.id) +
                     "): " + std::to_string(missing) + " of its " + std::to_string(se.lines.size()) +
                     " segments run along no element sides of the mesh; lay it along region sides, with its ends "
                     "on their nodes";
    }
    addLineMidNodes(nodeCount, ctx.lists.entities, ctx.structures);

    const int npe = nodesPerElement(ctx.interfaceFlag, ctx.elementShape);
    std::string error;
    // The mesh fails the final check.
    if (!validateFinishedMesh(mesh.nodes, mesh.elements, npe, error)) {
        // Named with the region the element belongs to.
        int element = 0;
        // The element number is read back out of the message. With first = {1, 11} and element 12,
        // upper_bound gives 2, so the text is prefixed "region 2: ".
        if (std::sscanf(error.c_str(), "invalid element %d", &element) == 1 && element >= 1) {
            const auto& first = ctx.firstElementOfRegion;
            const long region = std::upper_bound(first.begin(), first.end(), element) - first.begin();
            if (region >= 1) error = "region " + std::to_string(region) + ": " + error;
            // A corner too flat where the region is thin: the counts that mend it.
            if (region >= 1 && element <= static_cast<int>(mesh.elements.size()) &&
                error.find("has an angle of") != std::string::npos) {
                // Three corners for 3- or 6-node elements, else four. The corner node numbers are
                // w[1] to w[corners], and each is 1-based.
                const int corners = (npe == 3 || npe == 6) ? 3 : 4;
                std::vector<FemNode> points;
                for (int k = 1; k <= corners; ++k) {
                    const int node = mesh.elements[static_cast<std::size_t>(element - 1)].w[k];
                    if (node >= 1 && node <= static_cast<int>(mesh.nodes.size()))
                        points.push_back(mesh.nodes[node - 1]);
                }
                // A remedy is added only when every corner node was found.
                if (static_cast<int>(points.size()) == corners)
                    error += thinRegionRemedy(ctx.lists.regions, static_cast<int>(region), points);
            }
        }
        return fail(log, error);
    }
    // The remaining checks run in a fixed order; the first non-empty problem is reported.
    const std::string crack =
        meshConformityProblem({mesh.nodes, mesh.elements, mesh.neighbours, ctx.firstElementOfRegion});
    if (!crack.empty()) return fail(log, crack);
    const std::string sliver = sliverProblem(mesh.nodes, mesh.elements, ctx.firstElementOfRegion, ctx.lists.regions,
                                             ctx.elementShape == element_shape::kQuadrilaterals);
    if (!sliver.empty()) return fail(log, sliver);
    const std::string collapsed =
        collapsedSideProblem(mesh.nodes, mesh.elements, ctx.firstElementOfRegion, ctx.lists.regions, ctx.placedSegments,
                             ctx.elementShape == element_shape::kQuadrilaterals);
    if (!collapsed.empty()) return fail(log, collapsed);
    const std::string detached = structureAttachmentProblem(mesh.nodes, ctx.lists.structureElements);
    if (!detached.empty()) return fail(log, detached);
    if (!unlaid.empty()) return fail(log, unlaid);
    // The mesh file is written only after every check has passed.
    if (!writeFemFile(mesh.nodes, mesh.elements, mesh.neighbours, ctx.interfaceFlag, ctx.elementShape,
                      ctx.structures.nodes, ctx.structures.ownLines, ctx.structures.sideLines, ctx.outputFormat,
                      meshName, error))
        return fail(log, error);
    return true;
}

}  // namespace

// The input name less its last two characters, plus `extension`.
static std::string runFileName(const std::string& inputName, const char* extension)
{
    // "job.gd" gives "job.fem" and "job.msh". A two-character name gives just the extension.
    return inputName.size() < 2 ? std::string() : inputName.substr(0, inputName.size() - 2) + extension;
}

std::string meshFileName(const std::string& inputName) { return runFileName(inputName, ".fem"); }
std::string logFileName(const std::string& inputName) { return runFileName(inputName, ".msh"); }

int runTessaro(const std::string& inputName) noexcept
{
    // The figures are discarded.
    QuadChainFigures unused;
    return runTessaro(inputName, unused);
}

int runTessaro(const std::string& inputName, QuadChainFigures& quadFigures) noexcept
{
    // Reset first, so a run that stops early reports default figures.
    quadFigures = {};
    try {
        // Names this short are refused before any file is opened.
        if (inputName.size() < 2) return 1;
        const std::string meshName = meshFileName(inputName);
        // A folder, pipe or device is no geometry definition: refused
        // before anything is written beside it.
        struct stat info {};
        // A failing stat falls through: the open below then fails and logs the reason.
        if (stat(inputName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return 1;
        std::ifstream in(inputName);
        // Each run truncates the log.
        std::ofstream logFile(logFileName(inputName), std::ios::out | std::ios::trunc);
        ErrorWatch watch(logFile.rdbuf());
        std::ostream log(&watch);
        if (!in) {
            log << std::endl << "Error: Can not open file " << inputName << std::endl << std::endl;
            return 1;
        }
        // The old mesh file is removed before the run, so a failed run never leaves one behind.
        std::remove(meshName.c_str());
        int result = 1;
        try {
            RunContext ctx;
            result = runModel(ctx, in, log, meshName) ? 0 : 1;
            // The figures are copied only when runModel returns without throwing.
            quadFigures = ctx.quadFigures;
        } catch (const std::bad_alloc&) {
            log << "Error: out of memory" << std::endl;
            result = 1;
        } catch (const std::exception& e) {
            log << "Error: " << e.what() << std::endl;
            result = 1;
        } catch (...) {
            log << "Error: unexpected failure" << std::endl;
            result = 1;
        }
        // A step may log an error and still return true; any "Error:" line still fails the run.
        if (result == 0 && watch.sawError()) result = 1;
        log.flush();
        // Removes any mesh file a failed run had written.
        if (result != 0) std::remove(meshName.c_str());
        return result;
    } catch (...) {
        return 1;
    }
}

}  // namespace tessaro
