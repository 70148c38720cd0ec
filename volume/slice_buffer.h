#ifndef SLICEGRAFT_VOLUME_SLICE_BUFFER_H
#define SLICEGRAFT_VOLUME_SLICE_BUFFER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "volume/slice_source.h"
#include "volume/volume_grid.h"
#include "volume/volume_status.h"

namespace slicegraft {

// A buffer of count elements that starts on a cache line (the kernel copies
// file data several times faster into such a buffer, and the vectorised
// passes load whole lines), allocated without exceptions.
template <typename Element> class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 64;

    // False, the buffer empty, when the memory cannot be had.
    bool allocate(std::size_t count)
    {
        storage_.reset();
        count_ = 0;
        if (count > static_cast<std::size_t>(-1) / sizeof(Element))
            return false;
        void* memory = ::operator new[](count * sizeof(Element), std::align_val_t(kAlignment), std::nothrow);
        if (memory == nullptr)
            return false;
        storage_.reset(static_cast<Element*>(memory));
        count_ = count;
        return true;
    }

    Element* data() { return storage_.get(); }
    const Element* data() const { return storage_.get(); }
    std::size_t size() const { return count_; }

private:
    struct Release {
        void operator()(Element* memory) const { ::operator delete[](memory, std::align_val_t(kAlignment)); }
    };
    std::unique_ptr<Element, Release> storage_;
    std::size_t count_ = 0;
};

// The single-precision voxels of one slice.
using SliceBuffer = AlignedBuffer<float>;

// buffer made to hold one slice of grid; fails (OutOfMemory, with the slice's
// size) when the memory cannot be had.
VolumeStatus allocateSlice(const VolumeGrid& grid, SliceBuffer& buffer);

// A slice is read and converted a band of whole rows at a time: the band's
// raw elements, its voxels and the words made of them then stay in the
// processor's cache from one step to the next, where a whole slice (a
// megabyte of voxels at 512 x 512) would go out to memory and back at every
// step. This many voxels at most, but at least one row.
constexpr std::int64_t kBandVoxels = 16384;

inline std::int32_t rowsPerBand(const VolumeGrid& grid)
{
    const std::int64_t rows = grid.dims[0] > 0 ? kBandVoxels / grid.dims[0] : 1;
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min<std::int64_t>(rows, grid.dims[1])));
}

// step(RowSpan) for each band of slice z, from the first row on; stops at the
// first step that fails and gives its status.
template <typename Step> VolumeStatus forEachBand(const VolumeGrid& grid, std::int32_t z, Step step)
{
    const std::int32_t band = rowsPerBand(grid);
    for (std::int32_t first = 0; first < grid.dims[1]; first += band) {
        const VolumeStatus status = step(RowSpan{z, first, std::min(band, grid.dims[1] - first)});
        if (!status)
            return status;
    }
    return VolumeStatus();
}

// buffer made to hold one band of grid; fails (OutOfMemory, with the band's
// size) when the memory cannot be had.
VolumeStatus allocateBand(const VolumeGrid& grid, SliceBuffer& buffer);

}  // namespace slicegraft

#endif
