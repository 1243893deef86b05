#pragma once

#include "platform/ui/Failure.h"

// What ModelData::ReadResultsFile and ModelData::ReadCutLineResults give
// back: a Failure with why the file was not read (in words for the user:
// which part of the file did not fit), and the reader's code for the kind
// of fault, one of resultsread below.
using ResultsReadFailure = Failure;

namespace resultsread {
constexpr int kRead = 0;
// The file cannot be read or its header (the column count and captions) is
// not one the program knows; ReadCutLineResults gives it for any fault.
constexpr int kUnreadable = 1;
constexpr int kNoStep = 2;          // no STEP block follows the header
constexpr int kStepDoesNotFit = 3;  // a step block does not fit the model
// The file ends inside or after a step block, or a step is followed by
// another word.
constexpr int kStepsCutShort = 4;
}  // namespace resultsread
