#ifndef SLICEGRAFT_VOLUME_TESTS_ALLOCATION_PROBE_H
#define SLICEGRAFT_VOLUME_TESTS_ALLOCATION_PROBE_H

#include <cstddef>

// Watches the operator new requests of this test program (allocation_probe.cpp
// replaces the global operators): it notes the large ones, and can make every
// request above a size fail as if memory had run out.
namespace allocation_probe {

// Requests of at least this many bytes are noted while watching.
constexpr std::size_t kNotedSize = 4096;
constexpr int kMaxNoted = 64;

struct Report {
    std::size_t largest = 0;
    int notedCount = 0;
    std::size_t noted[kMaxNoted] = {};
};

// Starts a fresh report; requests larger than failAbove bytes fail.
void watch(std::size_t failAbove);
// Stops watching and failing, and gives the report since watch().
Report stop();

}  // namespace allocation_probe

#endif
