#ifndef SLICEGRAFT_VOLUME_SLICE_BUFFER_H
#define SLICEGRAFT_VOLUME_SLICE_BUFFER_H

#include <cstddef>
#include <memory>
#include <new>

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

}  // namespace slicegraft

#endif
