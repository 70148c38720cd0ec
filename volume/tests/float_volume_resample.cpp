#include <new>
#include <vector>

#include "volume/resampled_view.h"
#include "volume/tests/float_volume.h"
#include "volume/volume_grid.h"

namespace slicegraft {

VolumeStatus FloatVolume::resample(std::int32_t mx, std::int32_t my, std::int32_t mz)
{
    if (!voxels_)
        return silentFailure(VolumeFailure::NoVolume);
    if (mx < 1 || my < 1 || mz < 1)
        return invalidSize(mx, my, mz);
    if (gridElementCount({mx, my, mz}) < 0)
        return tooManyVoxels(mx, my, mz);
    // Every index table would be the identity: the volume is its own result,
    // and no second buffer of its size is needed.
    if (hasDims(mx, my, mz))
        return VolumeStatus();
    FloatVolume resampled;
    if (!resampled.reshape(mx, my, mz))
        return noMemory("the resampled volume");

    try {
        const std::vector<std::int32_t> xs = nearestSourceIndices(dims_[0], mx);
        const std::vector<std::int32_t> ys = nearestSourceIndices(dims_[1], my);
        const std::vector<std::int32_t> zs = nearestSourceIndices(dims_[2], mz);

        float* target = resampled.voxels_.get();
        for (std::int32_t k = 0; k < mz; ++k) {
            for (std::int32_t j = 0; j < my; ++j) {
                const float* sourceRow = &voxel(0, ys[j], zs[k]);
                for (std::int32_t i = 0; i < mx; ++i)
                    *target++ = sourceRow[xs[i]];
            }
        }
    } catch (const std::bad_alloc&) {
        return {VolumeFailure::OutOfMemory, "out of memory for the resampling tables"};
    }

    // Taking the finished buffer gives the same volume as copying it over.
    takeVoxels(resampled);
    return VolumeStatus();
}

}  // namespace slicegraft
