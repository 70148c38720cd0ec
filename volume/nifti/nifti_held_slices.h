#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_HELD_SLICES_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_HELD_SLICES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace slicegraft {

// The raw slices of a volume held in memory, for a source that cannot seek
// (a gzip stream). They are stored in chunks of whole slices, each chunk
// allocated only once the one before it is full: what is held grows with
// what has arrived, at most one chunk ahead of it, and a slice never spans
// two chunks.
class HeldSlices {
public:
    // About this much per chunk, but at least one slice.
    static constexpr std::size_t kChunkTargetBytes = std::size_t{4} << 20;

    // Empties the store and sets the size of a slice and how many are to come.
    void reset(std::size_t sliceBytes, std::int32_t sliceCount);

    // Storage for the next chunk of slices (bytes set to its length), or null
    // when every slice has its storage or memory ran out (outOfMemory set).
    unsigned char* addChunk(std::size_t& bytes, bool& outOfMemory);

    // Slice z; null when no chunk holds it.
    const unsigned char* slice(std::int32_t z) const;
    unsigned char* slice(std::int32_t z);

    std::size_t heldBytes() const { return heldBytes_; }

private:
    std::size_t sliceBytes_ = 0;
    std::int32_t sliceCount_ = 0;
    std::int32_t slicesPerChunk_ = 1;
    std::size_t heldBytes_ = 0;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
};

}  // namespace slicegraft

#endif
