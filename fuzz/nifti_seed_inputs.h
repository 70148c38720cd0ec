#ifndef SLICEGRAFT_FUZZ_NIFTI_SEED_INPUTS_H
#define SLICEGRAFT_FUZZ_NIFTI_SEED_INPUTS_H

#include <vector>

#include "fuzz/seed_inputs.h"

namespace slicegraft {

// Seeds of the NIfTI reader's target: small NIfTI-1 and NIfTI-2 files of
// every element type, both byte orders, scaled, 4-D, with a sform or a
// qform, headers made by the NIfTI library; each behind the mode byte that
// fuzzNiftiReader reads (as it is, or compressed by the target), and some
// compressed here.
std::vector<SeedInput> niftiReaderSeeds();

}  // namespace slicegraft

#endif
