#include <new>
#include <vector>

#include "volume/float_volume.h"
#include "volume/grid_count.h"

namespace {

constexpr double kRoundingHalf = 0.5;

// Source index along one axis for each of the targetSize target indices: the
// nearest one, i*(sourceSize/targetSize) + 0.5 truncated, kept below
// sourceSize. It depends on nothing but the axis, so one table per axis
// replaces the computation per voxel.
std::vector<std::int32_t> nearestSourceIndices(std::int32_t sourceSize, std::int32_t targetSize)
{
    const double step = static_cast<double>(sourceSize) / static_cast<double>(targetSize);
    const std::int32_t last = sourceSize - 1;
    std::vector<std::int32_t> indices(targetSize);
    for (std::int32_t i = 0; i < targetSize; ++i) {
        const auto index = static_cast<std::int32_t>(static_cast<double>(i) * step + kRoundingHalf);
        indices[i] = index >= last ? last : index;
    }
    return indices;
}

}  // namespace

VolumeStatus FloatVolume::resample(std::int32_t mx, std::int32_t my, std::int32_t mz)
{
    if (!voxels) return unreadableVolume();
    if (mx < 1 || my < 1 || mz < 1) return invalidSize(mx, my, mz);
    if (gridElementCount({mx, my, mz}) < 0) return tooManyVoxels(mx, my, mz);
    // Every index table would be the identity: the volume is its own result,
    // and no second buffer of its size is needed.
    if (hasDims(mx, my, mz)) return VolumeStatus();
    FloatVolume resampled;
    if (!resampled.reshape(mx, my, mz)) return noMemoryForVoxels(mx, my, mz);

    try {
        const std::vector<std::int32_t> xs = nearestSourceIndices(dims[0], mx);
        const std::vector<std::int32_t> ys = nearestSourceIndices(dims[1], my);
        const std::vector<std::int32_t> zs = nearestSourceIndices(dims[2], mz);

        float* target = resampled.voxels.get();
        for (std::int32_t k = 0; k < mz; ++k) {
            for (std::int32_t j = 0; j < my; ++j) {
                const float* sourceRow = &voxel(0, ys[j], zs[k]);
                for (std::int32_t i = 0; i < mx; ++i) *target++ = sourceRow[xs[i]];
            }
        }
    } catch (const std::bad_alloc&) {
        return {VolumeFailure::OutOfMemory, "out of memory for the resampling tables"};
    }

    // Taking the finished buffer gives the same volume as copying it over.
    takeVoxels(resampled);
    return VolumeStatus();
}
