#ifndef SLICEGRAFT_VOLUME_GRID_COUNT_H
#define SLICEGRAFT_VOLUME_GRID_COUNT_H

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace slicegraft {

// Number of elements of a grid with these sizes, or -1 when a size is below 1
// or the product does not fit a signed 32-bit integer. The running product is
// checked after every factor, so it never overflows 64 bits either.
inline std::int64_t gridElementCount(std::initializer_list<std::int64_t> sizes)
{
    constexpr std::int64_t kMaxCount = std::numeric_limits<std::int32_t>::max();
    std::int64_t count = 1;
    for (std::int64_t size : sizes) {
        if (size < 1)
            return -1;
        count *= size;
        if (count > kMaxCount)
            return -1;
    }
    return count;
}

}  // namespace slicegraft

#endif
