#pragma once
// The display settings of one picture. The view fills a fresh record from its
// own state for every scene build and hands it over by value (strings
// included), so the drawing never reads back into the view.

#include <memory>
#include <optional>
#include <string>

#include "model/ModelCodes.h"

class CutLineTable;

struct DisplayOptions {
    int boundaryOnly = 0;    // 1: only sides that no other element shares
    int showDeformed = 0;    // non-zero: the displaced shape of the step
    int step = 1;            // result step shown (1-based)
    int showUndeformed = 0;  // with showDeformed: the undisplaced mesh dashed as well
    int contourColumn = 0;   // result column shown as contours plus 1; 0 none
    bool results = false;    // the document holds the step results whole (its results flag)
    ContourStyle contourStyle = ContourStyle::Filled;
    int nodeDisplay = 0;         // 0 nothing, 1 points, 2 numbers, 3 points and numbers
    int showElementNumbers = 0;  // non-zero: element numbers
    int solidFaces = 1;          // 1: filled element faces (also the symbol style)
    int showThickness = 0;       // non-zero: the slab as a solid of its thickness
    // What the current highlight marks.
    PickKind pickKind = PickKind::Nothing;
    std::string pickText = "0";  // item text of the current highlight
    int showNodalLoads = 0;
    int showNodalStiffness = 0;
    int showNonlinearNodalStiffness = 0;
    int showConstraints = 0;
    int showEquivalentLoads = 0;
    int showConcentratedLoads = 0;
    int showConcentratedStiffness = 0;
    int showTotalConcentratedStiffness = 0;
    int showDistributedLoads = 0;
    int showDistributedStiffness = 0;
    int showEdgeLoads = 0;
    int showEdgeStiffness = 0;
    int showCutLines = 0;
    // The cut lines shown: the section-cut dialog's working lines (none
    // when it holds none).
    std::shared_ptr<const CutLineTable> cutLines;
    // The drawn cut line (1-based) in the highlight style; 0 none.
    int highlightedCutLine = 0;
    int meshOverContours = 0;  // 1: the mesh again over the contours
    double symbolScale = 1.0;  // view magnification; symbols are sized by its inverse
    // The "Deformed Shape Factor": the displaced picture moves each point by
    // the displacements times this.
    double deformationFactor = 1.0;
    std::string setText = "0";  // the set definition dialog's set: its name or item text
    // The kind of that set; none when no set.
    std::optional<SetKind> setKind;

    bool operator==(const DisplayOptions&) const = default;
};
