/*
 * Tabulates the window's level for each whole number from a slice's smallest value to its largest,
 * or leaves the table empty so that lookups compute the level directly.
 */
#include "preview/preview_level_table.h"

#include <algorithm>

namespace slicegraft {

LevelTable::LevelTable(const DisplayWindow& window, const SampledSlice& values) : window_(window)
{
    if (values.values.empty())
        return;
    const auto range = std::minmax_element(values.values.begin(), values.values.end());
    // Widened to 64 bits before subtracting, since two 32-bit extremes can lie further apart than
    // 32 bits hold; + 1 counts both ends.
    const std::int64_t spread = static_cast<std::int64_t>(*range.second) - *range.first + 1;
    if (spread > kMostTabledValues)
        return;
    lowest_ = *range.first;
    levels_.resize(static_cast<std::size_t>(spread));
    for (std::int64_t k = 0; k < spread; ++k)
        levels_[static_cast<std::size_t>(k)] = windowLevel(window, static_cast<double>(lowest_ + k));
}

}  // namespace slicegraft
