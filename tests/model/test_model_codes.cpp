// The codes of the model: radio-button groups that stand for codes, and the
// readers' failure codes by name.

#include <gtest/gtest.h>

#include <array>
#include <utility>

#include "model/ModelCodes.h"
#include "model/ModelFile.h"
#include "model/ResultsReadFailure.h"

namespace {

// A group's buttons give their codes by their place in the group, not by
// the codes' numbers: a group laid out in another order than the numbers
// gives the codes of its own order, and an index outside the group the
// first button's code.
TEST(RadioButtonCodes, AButtonGivesTheCodeOfItsPlaceInTheGroup) {
    constexpr std::array soils{SoilKind::Winkler, SoilKind::Mindlin, SoilKind::Vlasov};
    constexpr std::array reordered{TemplateElement::Quad9, TemplateElement::Linear4, TemplateElement::Quad8};
    struct Case {
        int index;
        SoilKind soil;
        TemplateElement element;
    };
    const Case cases[] = {
        {0, SoilKind::Winkler, TemplateElement::Quad9},  {1, SoilKind::Mindlin, TemplateElement::Linear4},
        {2, SoilKind::Vlasov, TemplateElement::Quad8},   {3, SoilKind::Winkler, TemplateElement::Quad9},
        {-1, SoilKind::Winkler, TemplateElement::Quad9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonCode(soils, c.index), c.soil) << c.index;
        EXPECT_EQ(ButtonCode(reordered, c.index), c.element) << c.index;
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ButtonIndex(soils, ButtonCode(soils, i)), i);
        EXPECT_EQ(ButtonIndex(reordered, ButtonCode(reordered, i)), i);
    }
    // A code the group does not offer checks its first button.
    constexpr std::array twoSoils{SoilKind::Mindlin, SoilKind::Vlasov};
    EXPECT_EQ(ButtonIndex(twoSoils, SoilKind::Winkler), 0);
}

// The numbers the readers give (brennix-run prints them, callers act on
// them) stay those they always gave, whatever the names.
TEST(ReaderCodes, EachNamedCodeIsTheNumberTheReaderHasAlwaysGiven) {
    const std::pair<int, int> model[] = {
        {modelread::kRead, 0},
        {modelread::kNodeBlock, 1},
        {modelread::kMaterialOrCutLineBlock, 2},
        {modelread::kElementBlockOrSpringLine, 3},
        {modelread::kFirstNodalBlock, 4},
        {modelread::kLoadBlockOrTitle, 9},
        {modelread::kStiffnessBlockOrUnknownWord, 10},
        {modelread::kNodeSetBlockOrNoKeyword, 11},
        {modelread::kElementOrEdgeSetBlock, 12},
        {modelread::kBlockRefused, 13},
    };
    for (const auto& [named, number] : model) EXPECT_EQ(named, number);
    const std::pair<int, int> results[] = {
        {resultsread::kRead, 0},           {resultsread::kUnreadable, 1},    {resultsread::kNoStep, 2},
        {resultsread::kStepDoesNotFit, 3}, {resultsread::kStepsCutShort, 4},
    };
    for (const auto& [named, number] : results) EXPECT_EQ(named, number);
}

// The kinds the solver input shares with the model keep their numbers.
TEST(SharedCodes, SoilAndElementKindsKeepTheirNumbers) {
    EXPECT_EQ(CodeNumber(SoilKind::Winkler), 0);
    EXPECT_EQ(CodeNumber(SoilKind::Mindlin), 1);
    EXPECT_EQ(CodeNumber(SoilKind::Vlasov), 2);
    EXPECT_EQ(NodesOf(ElementKind::Linear4), 4);
    EXPECT_EQ(NodesOf(ElementKind::Quad8), 8);
    EXPECT_EQ(NodesOf(ElementKind::Quad9), 9);
}

}  // namespace
