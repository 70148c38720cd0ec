// libFuzzer's entry for one target; the build names the target's entry
// function in SLICEGRAFT_FUZZ_ENTRY.

#include "fuzz/fuzz_targets.h"

namespace slicegraft {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return SLICEGRAFT_FUZZ_ENTRY(data, size);
}

}  // namespace slicegraft
