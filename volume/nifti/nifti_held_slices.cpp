/*
 * Keeps a volume's slices in equal chunks, the last perhaps shorter, so a slice is found by
 * division alone. reset fixes the layout, and addChunk then appends storage that the caller fills.
 */
#include "volume/nifti/nifti_held_slices.h"

#include <algorithm>
#include <new>
#include <utility>

namespace slicegraft {

void HeldSlices::reset(std::size_t sliceBytes, std::int32_t sliceCount)
{
    chunks_.clear();
    heldBytes_ = 0;
    sliceBytes_ = sliceBytes;
    sliceCount_ = std::max<std::int32_t>(sliceCount, 0);
    // Slices of 512 KiB go 8 to a chunk; one of 5 MiB gives 0, raised to 1. The inner max keeps
    // clamp's upper bound from falling below 1.
    const std::size_t perChunk = sliceBytes > 0 ? kChunkTargetBytes / sliceBytes : 1;
    slicesPerChunk_ = static_cast<std::int32_t>(std::clamp<std::size_t>(perChunk, 1, std::max(sliceCount_, 1)));
}

unsigned char* HeldSlices::addChunk(std::size_t& bytes, bool& outOfMemory)
{
    outOfMemory = false;
    bytes = 0;
    // With 20 slices, 8 to a chunk, the chunks hold 8, 8 and 4; then stored is 24 and null is
    // returned.
    const std::int64_t stored = static_cast<std::int64_t>(chunks_.size()) * slicesPerChunk_;
    if (stored >= sliceCount_ || sliceBytes_ == 0)
        return nullptr;

    const std::int64_t slices = std::min<std::int64_t>(slicesPerChunk_, sliceCount_ - stored);
    const std::size_t length = static_cast<std::size_t>(slices) * sliceBytes_;
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[length]);
    if (!chunk) {
        outOfMemory = true;
        return nullptr;
    }
    chunks_.push_back(std::move(chunk));
    heldBytes_ += length;
    bytes = length;
    return chunks_.back().get();
}

const unsigned char* HeldSlices::slice(std::int32_t z) const
{
    if (z < 0 || z >= sliceCount_)
        return nullptr;
    // A slice whose chunk exists may still be unfilled.
    const std::size_t chunk = static_cast<std::size_t>(z / slicesPerChunk_);
    if (chunk >= chunks_.size())
        return nullptr;
    return chunks_[chunk].get() + static_cast<std::size_t>(z % slicesPerChunk_) * sliceBytes_;
}

unsigned char* HeldSlices::slice(std::int32_t z)
{
    return const_cast<unsigned char*>(static_cast<const HeldSlices&>(*this).slice(z));
}

}  // namespace slicegraft
