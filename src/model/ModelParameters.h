#pragma once
// Groups of model values that the dialogs, the template mesher and the
// drawing read and write as one: the model's getters return them by value and
// its setters take them whole.

#include <array>

#include "model/ModelCodes.h"

// The values of a foundation template, as the template dialog edits them.
struct TemplateParameters {
    TemplateKind kind = TemplateKind::NoTemplate;
    TemplateElement elementOption = TemplateElement::Quad8;
    int integrationRule = 1;
    std::array<double, 3> planDims{};     // the plan dimensions of the kind (L1, L2, D of kind 1)
    double angle = 0.0;                   // degrees
    std::array<double, 3> sectionDims{};  // D1, D2, D3
    std::array<double, 3> loads{};        // P, V, M
    double elementSize = 0.0;             // typical element size
    bool operator==(const TemplateParameters&) const = default;
};

// The time stepping of a run.
struct TimeStepping {
    int iterations = 50;  // most iterations per step
    double initialIncrement = 1.0;
    double initialTime = 0.0;
    double finalTime = 1.0;
    double minIncrement = 1.0;
    double tolerance = 0.0001;
    bool operator==(const TimeStepping&) const = default;
};

// The levels of a contour plot: from minimum to maximum in `levels`
// divisions of `increment`.
struct ContourLimits {
    double minimum = 0.0;
    double maximum = 0.0;
    int levels = 0;
    double increment = 0.0;
    bool operator==(const ContourLimits&) const = default;
};
