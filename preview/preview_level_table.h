#ifndef SLICEGRAFT_PREVIEW_PREVIEW_LEVEL_TABLE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_LEVEL_TABLE_H

#include <cstdint>
#include <vector>

#include "preview/preview_sampling.h"
#include "preview/preview_window.h"

namespace slicegraft {

// windowLevel of every value a slice holds, worked out once per value rather
// than once per panel pixel. Values that came from 16-bit words span at most
// kMostTabledValues; a wider spread is levelled value by value.
class LevelTable {
public:
    static constexpr std::int64_t kMostTabledValues = 65536;

    LevelTable(const DisplayWindow& window, const SampledSlice& values);

    // windowLevel(window, value) for a value of the slice.
    std::uint8_t operator()(std::int32_t value) const
    {
        return levels_.empty() ? windowLevel(window_, value) : levels_[static_cast<std::size_t>(value - lowest_)];
    }

private:
    DisplayWindow window_;
    std::int32_t lowest_ = 0;
    std::vector<std::uint8_t> levels_;
};

}  // namespace slicegraft

#endif
