#ifndef SLICEGRAFT_FUZZ_SEED_INPUTS_H
#define SLICEGRAFT_FUZZ_SEED_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace slicegraft {

// One input of a target's seed corpus.
struct SeedInput {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// The seed inputs of the target of that name (see kFuzzTargets), made with
// the fixture generator in the scratch folder; none for an unknown name.
std::vector<SeedInput> seedInputs(const std::string& target);

}  // namespace slicegraft

#endif
