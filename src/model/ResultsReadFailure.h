#pragma once

#include "model/Failure.h"

// What ModelData::ReadResultsFile and ModelData::ReadCutLineResults give
// back: a Failure with why the file was not read (in words for the user:
// which part of the file did not fit), and the reader's code for the kind
// of fault. ReadResultsFile: 1 the file cannot be read or its header (the
// column count and captions) is not one the program knows; 2 no STEP block
// follows the header; 3 a step block does not fit the model; 4 the file ends
// inside or after a step block, or a step is followed by another word.
// ReadCutLineResults: 1 for any fault. 0 when the file was read.
using ResultsReadFailure = CodedFailure;
