#include "volume/slice_source.h"

#include <cstdio>

namespace {

constexpr int kReasonSize = 120;

}  // namespace

VolumeStatus checkSliceRequest(const VolumeGrid& grid, std::int32_t z, const float* voxels, std::size_t capacity)
{
    char text[kReasonSize];
    if (z < 0 || z >= grid.dims[2]) {
        std::snprintf(text, sizeof text, "slice %d is outside 0..%d", z, grid.dims[2] - 1);
        return badSliceRequest(text);
    }
    const auto needed = static_cast<std::size_t>(grid.sliceVoxels());
    if (voxels == nullptr || capacity < needed) {
        std::snprintf(text, sizeof text, "a slice takes %zu voxels; the buffer holds %zu", needed,
                      voxels == nullptr ? std::size_t{0} : capacity);
        return badSliceRequest(text);
    }
    return VolumeStatus();
}
