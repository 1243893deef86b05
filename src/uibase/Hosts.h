// What the input, result and mesh-tool dialogs use of the document and of the
// view. CKorbelDoc and CKorbelView implement these; dialog tests fake them, so
// a dialog runs headless without the program or an OpenGL view.
//
// Every operation has a harmless default, so a fake overrides only what its
// test looks at. Add an operation here when a dialog needs one more service,
// under the heading of the object that provides it.
#pragma once

#include <memory>
#include <string>

#include "model/ModelChangeMark.h"
#include "model/ModelCodes.h"
#include "model/ModelParameters.h"

class CutLineTable;
class ModelData;
namespace ui {
class Dialog;
}

// The routed input dialog that receives the items picked in the view.
enum class DocPickMode : int { NoDialog = 0, SetMembers = 1, NodalActions = 2, MaterialData = 3, EdgeActions = 4 };

class DocHost {
public:
    virtual ~DocHost() = default;

    // The document's model (owned by the document); never null in the program.
    virtual ModelData* GetModelData() const { return nullptr; }
    // The document's path; empty for a new document.
    virtual std::string GetPathName() const { return {}; }
    // Marks the document modified (or clears the mark).
    virtual void SetModifiedFlag(bool modified = true) { (void)modified; }
    // Whether the model changed since the document read or wrote its file
    // (or since MarkModelUnchanged). False without a model.
    bool ModelChanged() const {
        const ModelData* model = GetModelData();
        return model && modelMark_.Changed(*model);
    }
    // The model as it is now counts as read or written: after a save, or
    // when a dialog put back the model it found unchanged.
    void MarkModelUnchanged() {
        if (const ModelData* model = GetModelData()) modelMark_.Take(*model);
    }
    // Redraws every view of the document.
    virtual void UpdateAllViews() {}
    // The routed input dialog that receives picks, if any.
    virtual DocPickMode PickMode() const { return DocPickMode::NoDialog; }
    virtual void SetPickMode(DocPickMode mode) { (void)mode; }
    // True when the model holds analysis results.
    virtual bool HasResults() const { return false; }
    // Display settings kept for the view after a model was opened: true once
    // (the mark is cleared), with the solid-face setting SolidFaceFor gives.
    virtual bool TakePendingDisplaySettings(int& solidFace) {
        (void)solidFace;
        return false;
    }
    // Solid faces for a model just opened: large models come up without them.
    static int SolidFaceFor(int elementCount) { return elementCount > 1000 ? 0 : 1; }

    // Closing steps of the modeless grids (OK or Cancel).
    virtual void OnNodalActionsDialogClosed() {}
    virtual void OnEdgeActionsDialogClosed() {}
    virtual void OnMaterialDataDialogClosed() {}
    virtual void OnSetsDialogClosed() {}
    // The set picker ended with a set.
    virtual void OnSetSelected() {}
    // The set picker ended without one.
    virtual void OnSetSelectionCancelled() {}
    // The node set last chosen in the set picker for the document's model:
    // empty until one is chosen, and again for each model made afresh (new,
    // opened or meshed). Without a model nothing is kept.
    virtual std::string LastChosenNodeSet() const { return {}; }
    virtual void SetLastChosenNodeSet(const std::string& name) { (void)name; }
    // Opens the member dialog of the set of the kind, which resumes
    // returnDialog when it closes.
    virtual void ShowSetDialog(SetKind kind, const std::string& setName, ui::Dialog* returnDialog) {
        (void)kind, (void)setName, (void)returnDialog;
    }

private:
    ModelChangeMark modelMark_;  // the model as the document last read or wrote it
};

class ViewHost {
public:
    virtual ~ViewHost() = default;

    virtual ModelData* GetModelData() const { return nullptr; }
    // True when the document holds the analysis results whole (its results
    // flag): steps kept from a file that ended early are not results.
    virtual bool HasResults() const { return false; }

    // Highlight of the picture: the kind of items the text names. Marks the scene for rebuild and
    // repaints.
    virtual void SetHighlightedItems(PickKind kind, const std::string& text) { (void)kind, (void)text; }
    // The same kind and text, without a repaint.
    virtual void SetHighlightState(PickKind kind, const std::string& text) { (void)kind, (void)text; }
    virtual void AddPickedItem(PickKind kind, const std::string& text) { (void)kind, (void)text; }
    virtual void ClearPickedItems() {}
    // What a pick in the view names.
    virtual void SetPickTarget(PickKind kind) { (void)kind; }
    // Number of the first element (in table order) holding the node; 0 when none.
    virtual int FindElementUsingNode(int node) const {
        (void)node;
        return 0;
    }

    // Sets the scene's rebuild flag so the next paint compiles it again.
    virtual void RebuildScene() {}
    // Repaints the view.
    virtual void RepaintView() {}

    // Contour and result display. SetContourRange makes the range of the
    // field shown (column and step of the display) the view's contour limits
    // and its automatic ones; the limits in use can be typed apart from the
    // automatic ones.
    virtual void SetContourRange() {}
    virtual ContourLimits GetContourLimits() const { return {}; }
    virtual void SetContourLimits(const ContourLimits& limits) { (void)limits; }
    virtual ContourLimits GetDefaultContourLimits() const { return {}; }
    virtual void SetShowLegend(bool show) { (void)show; }
    virtual void SetRotation(float x, float y, float z) { (void)x, (void)y, (void)z; }
    // The view's own angles (SetRotation stores x, -y, -z).
    virtual void GetRotation(float& x, float& y, float& z) const { x = y = z = 0.0f; }
    // Clears the scene's rebuild flag: the next paint replays the compiled scene.
    virtual void KeepCompiledScene() {}
    // The contour part of the display: result group (0..4), index within the
    // group (from 1; 0 none), column (group start + index; 0 none), type
    // (0 shading, 1 lines, 2 both), mesh over contours, legend.
    struct ContourSettings {
        int group = 0, index = 0, column = 0;
        ContourStyle type = ContourStyle::Filled;
        int meshOverContours = 0, showLegend = 1;
    };
    virtual ContourSettings GetContourSettings() const { return {}; }
    virtual void SetContourSettings(const ContourSettings& s) { (void)s; }
    // The result step shown.
    virtual int CurrentStep() const { return 1; }
    virtual void SetCurrentStep(int step) { (void)step; }
    // Deformed and undeformed shape drawn (0/1).
    virtual void GetDeformedShape(int& deformed, int& undeformed) const { deformed = undeformed = 0; }
    virtual void SetDeformedShape(int deformed, int undeformed) { (void)deformed, (void)undeformed; }
    // The "Deformed Shape Factor" of the model shown: the displaced picture
    // moves each point by the displacements times it. A model made afresh
    // is shown at 1; without a model the factor is 1 and cannot be set.
    virtual double GetDeformationFactor() const { return 1.0; }
    virtual void SetDeformationFactor(double factor) { (void)factor; }
    // Label font of the drawing; RebuildFont makes the view's font lists from
    // it. The legend moves by the offset.
    struct LabelFont {
        std::string face = "Arial";
        int size = 14, weight = 700, legendOffset = 0;
    };
    virtual LabelFont GetLabelFont() const { return {}; }
    virtual void SetLabelFont(const LabelFont& f) { (void)f; }
    virtual void RebuildFont() {}
    // Background colour (red in the low byte), used from the next paint.
    virtual void SetBackgroundColor(unsigned rgb) { (void)rgb; }
    // Colours of the node numbers, the element numbers and the legend text
    // (red in the low byte), used from the next scene build.
    struct LabelColors {
        unsigned nodeNumbers = 0x000000;     // black
        unsigned elementNumbers = 0xFFFFFF;  // white
        unsigned foreground = 0x000000;      // black
    };
    virtual LabelColors GetLabelColors() const { return {}; }
    virtual void SetLabelColors(const LabelColors& c) { (void)c; }

    // The section-cut dialog's OK: its working cut lines become the model's
    // stored ones.
    virtual void StoreCutLines(const CutLineTable& working) { (void)working; }
    // Shows the section-cut dialog's working cut lines in the scene while it
    // is open; null hides them. The view draws them only as long as the
    // dialog keeps them.
    virtual void ShowCutLines(const std::shared_ptr<const CutLineTable>& working) { (void)working; }
    // The drawn cut line (1-based) drawn in the highlight style; 0 none.
    virtual int HighlightedCutLine() const { return 0; }
    virtual void SetHighlightedCutLine(int line) { (void)line; }

    // Closing steps the view takes for its dialogs.
    virtual void OnNodalActionsClosed() {}
    virtual void OnEdgeActionsClosed() {}
    virtual void OnNodalNonlinearDialogClosed() {}
    // The sets dialog closed: the view's set display flags are cleared.
    virtual void OnSetsDialogClosed() {}
    // Ends a window selection of items, if one is running, and restores the
    // mouse mode it replaced.
    virtual void EndSelectionMode() {}
    virtual void OnNodeResultsDialogClosed() {}
    virtual void OnResultValuesDialogClosed() {}
    // Opens the set picker for node sets.
    virtual void ShowSetSelection() {}

    // Mesh tools: refine (a x b, or a new element size for template models).
    virtual void RefineMesh(int a, int b, double elementSize) { (void)a, (void)b, (void)elementSize; }
};
