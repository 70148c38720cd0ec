/*
 * Fills one axis's table of source indices for a nearest-neighbour resample.
 */
#include "volume/nearest_indices.h"

namespace slicegraft {

namespace {

constexpr double kRoundingHalf = 0.5;

}  // namespace

std::vector<std::int32_t> nearestSourceIndices(std::int32_t sourceSize, std::int32_t targetSize)
{
    const double step = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
    const std::int32_t last = sourceSize - 1;
    std::vector<std::int32_t> indices(targetSize);
    for (std::int32_t i = 0; i < targetSize; ++i) {
        // Going from 2 to 4 voxels the step is 0.5: 0.5, 1.0, 1.5 and 2.0 truncate to 0, 1, 1 and
        // 2, and the last is clamped to 1.
        const auto index = static_cast<std::int32_t>(static_cast<double>(i) * step + kRoundingHalf);
        indices[i] = index >= last ? last : index;
    }
    return indices;
}

}  // namespace slicegraft
