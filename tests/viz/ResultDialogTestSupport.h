/*
 * A test double of the view host: each setter stores its value in a public field and the matching
 * getter returns it, while calls that keep no state append a line to calls, in call order. Contour
 * ranges and the deformation factor go through viz::ContourLevels and viz::DeformationScale
 * against the attached model, so model must be set before those calls. AddResultSteps fills a
 * model with numbered result steps laid out in 26 columns.
 */
#pragma once
// A view for the result and view-settings dialogs: it keeps what the program's
// view keeps of them and records the calls that have no state. Results are
// built in memory with the model's five result groups.

#include <functional>
#include <string>
#include <vector>

#include "uibase/Hosts.h"
#include "model/ModelData.h"
#include "platform/ui/Types.h"
#include "viz/ContourLevels.h"
#include "viz/DeformationScale.h"

namespace viztest {

class FakeView : public ViewHost {
public:
    ModelData* model = nullptr;
    bool results = false;  // the document's results flag
    ContourSettings contour;
    viz::ContourLevels contourLevels;
    int step = 1;
    // deformed and undeformed are what GetDeformedShape returns; they start at 0.
    int deformed = 0, undeformed = 0;
    viz::DeformationScale deformation;  // as the program's view keeps the factor
    LabelFont font;
    unsigned background = ui::Rgb(255, 255, 255);
    LabelColors labelColors;
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    // Starts at 1; only KeepCompiledScene changes it, to 0.
    int rebuildScene = 1;
    int highlightKind = 0;
    std::string highlight = "0";
    std::vector<std::string> calls;

    ModelData* GetModelData() const override { return model; }
    bool HasResults() const override { return results; }
    // Stores the pick kind as its code number and replaces the text; unlike SetHighlightState, it
    // adds nothing to calls.
    void SetHighlightedItems(PickKind kind, const std::string& text) override {
        highlightKind = CodeNumber(kind);
        highlight = text;
    }
    // Only logs, as "PickState <code> <text>", so a test can check the order against Repaint and
    // the other logged calls.
    void SetHighlightState(PickKind kind, const std::string& text) override {
        calls.push_back("PickState " + std::to_string(CodeNumber(kind)) + " " + text);
    }
    void RepaintView() override { calls.push_back("Repaint"); }
    // With no model attached this does nothing. It reads the current step and contour.column, so
    // set both before calling.
    void SetContourRange() override {
        if (model) contourLevels.TakeFieldRange(*model, step, contour.column);
    }
    ContourLimits GetContourLimits() const override { return contourLevels.limits; }
    void SetContourLimits(const ContourLimits& limits) override { contourLevels.limits = limits; }
    ContourLimits GetDefaultContourLimits() const override { return contourLevels.automatic; }
    // y and z are stored negated and GetRotation does not undo it: SetRotation(10, 20, 30) then
    // GetRotation gives 10, -20, -30.
    void SetRotation(float x, float y, float z) override {
        rotationX = x;
        rotationY = -y;
        rotationZ = -z;
    }
    void GetRotation(float& x, float& y, float& z) const override {
        x = rotationX;
        y = rotationY;
        z = rotationZ;
    }
    void KeepCompiledScene() override { rebuildScene = 0; }
    ContourSettings GetContourSettings() const override { return contour; }
    void SetContourSettings(const ContourSettings& s) override { contour = s; }
    int CurrentStep() const override { return step; }
    void SetCurrentStep(int s) override { step = s; }
    void GetDeformedShape(int& d, int& u) const override {
        d = deformed;
        u = undeformed;
    }
    void SetDeformedShape(int d, int u) override {
        deformed = d;
        undeformed = u;
    }
    // With no model the factor reads 1.0 and SetDeformationFactor is ignored.
    double GetDeformationFactor() const override { return model ? deformation.For(*model) : 1.0; }
    void SetDeformationFactor(double factor) override {
        if (model) deformation.Set(*model, factor);
    }
    LabelFont GetLabelFont() const override { return font; }
    void SetLabelFont(const LabelFont& f) override { font = f; }
    void RebuildFont() override { calls.push_back("RebuildFont"); }
    void SetBackgroundColor(unsigned rgb) override { background = rgb; }
    LabelColors GetLabelColors() const override { return labelColors; }
    void SetLabelColors(const LabelColors& c) override { labelColors = c; }
    void OnNodeResultsDialogClosed() override { calls.push_back("NodeResultsClosed"); }
    void OnResultValuesDialogClosed() override { calls.push_back("ResultValuesClosed"); }
};

// Steps 1 .. count of every node, in that order; value(column, row, step).
// Columns are captioned "C0" .. "C25".
inline void AddResultSteps(ModelData& model, int count, const std::function<double(int, int, int)>& value) {
    model.ResetResultsState();
    model.resultColumnCount = 26;
    // The group starts and sizes tile columns 0 to 23 (0+6=6, 6+6=12, 12+5=17, 17+6=23, 23+1=24),
    // so columns 24 and 25 fall in no group.
    model.resultGroupStart = {0, 6, 12, 17, 23};
    model.resultGroupSize = {6, 6, 5, 6, 1};
    model.resultCaptions.clear();
    for (int c = 0; c < 26; ++c) model.resultCaptions.push_back("C" + std::to_string(c));
    // Each step gets one row per node; a model with no nodes gets steps with no rows.
    const int rows = model.GetNodeCount();
    ResultStep* last = nullptr;
    for (int s = 1; s <= count; ++s) {
        auto* step = new ResultStep;
        step->stepNumber = s;
        step->rowCount = rows;
        for (int r = 0; r < rows; ++r) {
            std::vector<double> row(26);
            // value receives the column, the 0-based row and the 1-based step number.
            for (int c = 0; c < 26; ++c) row[static_cast<std::size_t>(c)] = value(c, r, s);
            step->rows.push_back(row);
        }
        (last ? last->next : model.resultSteps) = step;
        last = step;
        ++model.stepCount;
    }
}

}  // namespace viztest
