/*
 * Keeps a whole volume in one float buffer, with its sizes and voxel count changed together. Both
 * resize and copyFrom get their buffer through reshape, which leaves new voxels unset, so each
 * writes all of them before returning. A request for the present sizes keeps the present buffer.
 */
#include "volume/tests/float_volume.h"

#include <algorithm>
#include <new>

#include "volume/volume_grid.h"

namespace slicegraft {

bool FloatVolume::hasDims(std::int32_t nx, std::int32_t ny, std::int32_t nz) const
{
    // An empty volume never matches, not even for sizes 0, 0, 0, because it has no buffer.
    return voxels_ && dims_[0] == nx && dims_[1] == ny && dims_[2] == nz;
}

bool FloatVolume::reshape(std::int32_t nx, std::int32_t ny, std::int32_t nz)
{
    if (hasDims(nx, ny, nz))
        return true;
    const std::int64_t count = gridElementCount({nx, ny, nz});
    if (count < 0)
        return false;

    // The old buffer goes only once the new one exists, so a failed
    // allocation leaves the volume as it was.
    std::unique_ptr<float[]> buffer(new (std::nothrow) float[count]);
    if (!buffer)
        return false;
    voxels_ = std::move(buffer);
    voxelCount_ = static_cast<std::int32_t>(count);
    dims_[0] = nx;
    dims_[1] = ny;
    dims_[2] = nz;
    return true;
}

void FloatVolume::takeVoxels(FloatVolume& other)
{
    voxels_ = std::move(other.voxels_);
    voxelCount_ = other.voxelCount_;
    std::copy_n(other.dims_, 3, dims_);
    // The move has emptied the buffer of other, so its count and sizes must drop to 0 with it.
    other.voxelCount_ = 0;
    std::fill_n(other.dims_, 3, 0);
}

bool FloatVolume::resize(std::int32_t nx, std::int32_t ny, std::int32_t nz)
{
    // Tested before reshape, which also returns true for equal sizes; without this the fill would
    // wipe the voxels already there.
    if (hasDims(nx, ny, nz))
        return true;
    if (!reshape(nx, ny, nz))
        return false;
    fill(0.0f);
    return true;
}

bool FloatVolume::resize(const std::int32_t sizes[3])
{
    return resize(sizes[0], sizes[1], sizes[2]);
}

void FloatVolume::fill(float value)
{
    std::fill_n(voxels_.get(), voxelCount_, value);
}

float& FloatVolume::voxel(std::int32_t x, std::int32_t y, std::int32_t z)
{
    // In a 4 x 3 x 2 volume, voxel (1, 2, 1) is at 1 + 4 * (2 + 3 * 1) = 21. No bounds are
    // checked.
    return voxels_[x + dims_[0] * (y + dims_[1] * z)];
}

const float& FloatVolume::voxel(std::int32_t x, std::int32_t y, std::int32_t z) const
{
    return voxels_[x + dims_[0] * (y + dims_[1] * z)];
}

void FloatVolume::setVoxelSize(float x, float y, float z)
{
    if (hasVoxelSize_)
        return;
    voxelSize_[0] = x;
    voxelSize_[1] = y;
    voxelSize_[2] = z;
    hasVoxelSize_ = true;
}

bool FloatVolume::copyFrom(const FloatVolume& other)
{
    // Copying a volume onto itself succeeds even when it is empty, unlike copying from another
    // empty one.
    if (&other == this)
        return true;
    if (!other.voxels_ || !reshape(other.dims_[0], other.dims_[1], other.dims_[2]))
        return false;
    std::copy_n(other.voxels_.get(), voxelCount_, voxels_.get());
    return true;
}

VolumeGrid gridOf(const FloatVolume& volume)
{
    VolumeGrid grid;
    for (int k = 0; k < 3; ++k) {
        grid.dims[k] = volume.dim(k);
        grid.voxelSize[k] = volume.voxelSize(k);
    }
    grid.hasVoxelSize = volume.hasVoxelSize();
    return grid;
}

}  // namespace slicegraft
