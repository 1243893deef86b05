#pragma once
// The codes of the model, each named once with the number the model file
// and the solver input give it. A code read from a file is taken only when
// it is one of its type's values (ModelCode); the model check names every
// other value with its row.
//
//   type           value  meaning
//   ActionFlag     0      the degree of freedom is free / the value acts not
//                  1      held / the value acts (constraints, loads, springs)
//   NodalKind      1..5   NODAL_CONSTRAINT, NODAL_LOAD, NODAL_STIFFNESS,
//                         DISTRIBUTED_LOAD, DISTRIBUTED_STIFFNESS
//   SoilKind       0      springs only (Winkler), 1 Mindlin, 2 Vlasov (the
//                         solver's, solver/api/parvane.h)
//   ElementKind    4 8 9  nodes per element: LINEAR4, QUAD8, QUAD9 (shared
//                         with the solver, shapes/ElementKind.h)
//   SetKind        1..3   node sets, element sets, edge sets; also what a
//                         nodal table expands onto (1 nodes, 2 elements)
//   EdgeKind       1 2    EDGE_LOAD, EDGE_STIFFNESS
//   PointKind      1 2    CONCENTRATED_LOAD, CONCENTRATED_STIFFNESS (the
//                         total concentrated stiffness is a stiffness too)
//   TemplateKind   0..2   no template, octagonal, circular foundation
//   TemplateElement 0..2  the template's elements: 4, 8 or 9 nodes
//   PickKind       0..4   what the view highlights: nothing, nodes,
//                         elements, element sides, a point
//   ContourStyle   0..2   filled contours, contour lines, both
//   GridDirection  1 2    the grid-line tables of the X and the Y direction
//   GridOption     0..2   the structured mesh: a circular slab, a rectangle of
//                         equal spacing, a rectangle on the grid-line tables
//   NodeListKind   1 2    a node text as a list of numbers, as a node-set name

#include <array>
#include <cstddef>
#include <optional>

#include "shapes/ElementKind.h"
#include "solver/api/parvane.h"

enum class ActionFlag : int { Off = 0, On = 1 };

enum class NodalKind : int {
    Constraint = 1,
    Load = 2,
    Stiffness = 3,
    DistributedLoad = 4,
    DistributedStiffness = 5,
};

// The soil kinds are the solver input's.
using parvane::SoilKind;

enum class SetKind : int { Node = 1, Element = 2, Edge = 3 };

enum class EdgeKind : int { Load = 1, Stiffness = 2 };

enum class PointKind : int { Load = 1, Stiffness = 2 };

enum class TemplateKind : int { NoTemplate = 0, Octagon = 1, Circular = 2 };

enum class TemplateElement : int { Linear4 = 0, Quad8 = 1, Quad9 = 2 };

enum class PickKind : int { Nothing = 0, Node = 1, Element = 2, Side = 3, Point = 4 };

enum class ContourStyle : int { Filled = 0, Lines = 1, Both = 2 };

enum class GridDirection : int { X = 1, Y = 2 };

enum class GridOption : int { Circle = 0, Equal = 1, GridLines = 2 };

enum class NodeListKind : int { Numbers = 1, SetName = 2 };

// What the rows of a nodal table name: nodes, or elements for the
// distributed loads and stiffnesses.
constexpr SetKind TargetOf(NodalKind kind) {
    return kind == NodalKind::DistributedLoad || kind == NodalKind::DistributedStiffness ? SetKind::Element
                                                                                         : SetKind::Node;
}

// What the view highlights for the items of a set of the kind.
constexpr PickKind PickOf(SetKind kind) {
    return kind == SetKind::Node ? PickKind::Node : kind == SetKind::Element ? PickKind::Element : PickKind::Side;
}

// The number of a code in the file and the solver input.
template <class Code>
constexpr int CodeNumber(Code code) {
    return static_cast<int>(code);
}

// A flag of a nodal row as the model takes it wherever it reads one: every
// number but off acts, and acts as on (the solver input writes it as on,
// the restraint code that holds the degree of freedom).
constexpr bool Acts(int flag) { return flag != CodeNumber(ActionFlag::Off); }

namespace modelcodes {

template <class Code>
struct Values;
template <>
struct Values<ActionFlag> {
    static constexpr ActionFlag all[] = {ActionFlag::Off, ActionFlag::On};
};
template <>
struct Values<NodalKind> {
    static constexpr NodalKind all[] = {NodalKind::Constraint, NodalKind::Load, NodalKind::Stiffness,
                                        NodalKind::DistributedLoad, NodalKind::DistributedStiffness};
};
template <>
struct Values<SoilKind> {
    static constexpr SoilKind all[] = {SoilKind::Winkler, SoilKind::Mindlin, SoilKind::Vlasov};
};
template <>
struct Values<ElementKind> {
    static constexpr ElementKind all[] = {ElementKind::Linear4, ElementKind::Quad8, ElementKind::Quad9};
};
template <>
struct Values<SetKind> {
    static constexpr SetKind all[] = {SetKind::Node, SetKind::Element, SetKind::Edge};
};
template <>
struct Values<EdgeKind> {
    static constexpr EdgeKind all[] = {EdgeKind::Load, EdgeKind::Stiffness};
};
template <>
struct Values<PointKind> {
    static constexpr PointKind all[] = {PointKind::Load, PointKind::Stiffness};
};
template <>
struct Values<TemplateKind> {
    static constexpr TemplateKind all[] = {TemplateKind::NoTemplate, TemplateKind::Octagon, TemplateKind::Circular};
};
template <>
struct Values<TemplateElement> {
    static constexpr TemplateElement all[] = {TemplateElement::Linear4, TemplateElement::Quad8, TemplateElement::Quad9};
};
template <>
struct Values<ContourStyle> {
    static constexpr ContourStyle all[] = {ContourStyle::Filled, ContourStyle::Lines, ContourStyle::Both};
};
template <>
struct Values<GridDirection> {
    static constexpr GridDirection all[] = {GridDirection::X, GridDirection::Y};
};

}  // namespace modelcodes

// True where the number is that code's number.
template <class Code>
constexpr bool IsCode(int number, Code code) {
    return number == CodeNumber(code);
}

// A group of radio buttons that stands for codes, its buttons in the order
// `buttons`: the code of the button at `index` (the first button's for an
// index outside the group), and the index of a code's button (0 for a code
// the group does not offer).
template <class Code, std::size_t N>
constexpr Code ButtonCode(const std::array<Code, N>& buttons, int index) {
    return index >= 0 && index < static_cast<int>(N) ? buttons[static_cast<std::size_t>(index)] : buttons[0];
}
template <class Code, std::size_t N>
constexpr int ButtonIndex(const std::array<Code, N>& buttons, Code code) {
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i] == code) return static_cast<int>(i);
    return 0;
}

// The code of that number; none for a number that is no value of the type.
template <class Code>
constexpr std::optional<Code> ModelCode(int number) {
    for (Code code : modelcodes::Values<Code>::all)
        if (CodeNumber(code) == number) return code;
    return std::nullopt;
}
