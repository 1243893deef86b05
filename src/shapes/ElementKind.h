#pragma once
// The element kinds of the model and of the solver's numeric input, each
// numbered by its nodes per element: LINEAR4, QUAD8, QUAD9.

enum class ElementKind : int { Linear4 = 4, Quad8 = 8, Quad9 = 9 };

// The nodes of an element of the kind.
constexpr int NodesOf(ElementKind kind) { return static_cast<int>(kind); }
