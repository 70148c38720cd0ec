#ifndef SLICEGRAFT_VOLUME_HELD_VOXELS_H
#define SLICEGRAFT_VOLUME_HELD_VOXELS_H

#include <cstddef>
#include <cstdint>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// Consecutive slices of a source held in memory, for views whose voxels do
// not come a band of rows at a time: the source's 8- or 16-bit elements when
// it has a table of their voxels (1 or 2 bytes a voxel, never a float), its
// single-precision voxels otherwise (4 bytes a voxel, which for a NIfTI file
// of wider elements is no more than the file's own). Voxel (x, y, z) of the
// source, z within the held slices, is entry x + nx * (y + ny * (z - first)).
// The source must outlive the store.
class HeldVoxels {
public:
    explicit HeldVoxels(SliceSource& source) : source_(source) { }

    // Room for sliceCount slices (1 to nz), and the source's table when it
    // has one. Fails (TooLarge, OutOfMemory) when the memory cannot be had.
    VolumeStatus allocate(std::int32_t sliceCount);

    // The held slices from first on (first + sliceCount <= nz), read from the
    // source unless they are held already. Nothing is held after a failure.
    VolumeStatus hold(std::int32_t first);

    bool holdsSlice(std::int32_t z) const { return first_ >= 0 && z >= first_ && z < first_ + count_; }
    std::int32_t firstSlice() const { return first_; }

    // 1 or 2: held as elements (elementWidth() bytes each); 0: held as voxels.
    int elementWidth() const { return width_; }
    const std::uint8_t* bytes() const { return elements8_.data(); }
    const std::uint16_t* words() const { return elements16_.data(); }
    const float* voxels() const { return voxels_.data(); }
    // The voxel of element bits e (held as elements).
    const float* table() const { return table_.data(); }

    // Entry index of source voxel (x, y, z); z must be held.
    std::size_t entry(std::int32_t x, std::int32_t y, std::int32_t z) const
    {
        const VolumeGrid& grid = source_.grid();
        return static_cast<std::size_t>(x) +
            static_cast<std::size_t>(grid.dims[0]) *
            (static_cast<std::size_t>(y) + static_cast<std::size_t>(grid.dims[1]) * (z - first_));
    }
    // The voxel at an entry, whichever way it is held.
    float voxelAt(std::size_t entry) const
    {
        if (width_ == 1)
            return table_.data()[elements8_.data()[entry]];
        if (width_ == 2)
            return table_.data()[elements16_.data()[entry]];
        return voxels_.data()[entry];
    }

private:
    SliceSource& source_;
    std::int32_t count_ = 0;
    std::int32_t first_ = -1;
    int width_ = 0;
    AlignedBuffer<std::uint8_t> elements8_;
    AlignedBuffer<std::uint16_t> elements16_;
    SliceBuffer voxels_;
    SliceBuffer table_;
};

}  // namespace slicegraft

#endif
