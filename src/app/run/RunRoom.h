#pragma once
// The address space an analysis needs, estimated from the model before or
// after its run, for the words of a run that an address-space limit
// (ulimit -v) ended.

#include <cstddef>
#include <string>

class ModelData;

// The address space the analysis of `model` needs in all: what the process
// that runs it had mapped before the call (`startBytes`), the element
// matrices, the front (its width as the listing `listing` gives it after
// the input check, "maximum frontwidth encountered"; the model's widest
// element row where the listing does not say), the vectors of the
// variables, the buffers of the scratch file and the room of a thread.
std::size_t EstimatedRunBytes(const ModelData& model, const std::string& listing, std::size_t startBytes);

// The front width the listing gives ("maximum frontwidth encountered ="),
// 0 where it gives none.
int ListedFrontWidth(const std::string& listing);

// The words for a run whose solver could not be loaded and started
// (`why`) within the address-space limit `limitBytes` (ulimit -v): the
// limit is too small for the analysis to start, nothing was changed, and
// the run needs some `needBytes` in all.
std::string TooSmallToStartText(std::size_t limitBytes, std::size_t needBytes, const std::string& why);
