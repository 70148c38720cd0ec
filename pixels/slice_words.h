#ifndef SLICEGRAFT_PIXELS_SLICE_WORDS_H
#define SLICEGRAFT_PIXELS_SLICE_WORDS_H

#include <cstddef>
#include <cstdint>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The output pixel words of a volume's rows: voxelToPixel of each voxel. A
// volume whose voxels are a table of its 8- or 16-bit elements (see
// SliceSource::elementValueCount) is read as elements and looked up in the
// table of each element's word, made once; any other through its voxels, a
// band of rows at a time. Both give the same words. The volume must outlive
// this reader.
class SliceWords {
public:
    explicit SliceWords(SliceSource& volume) : volume_(volume) { }

    // The buffers of one band and, where the volume has one, the table of
    // words. Fails (OutOfMemory) when the memory cannot be had.
    VolumeStatus prepare();

    const VolumeGrid& grid() const { return volume_.grid(); }

    // The rows' words, row after row, into words (rowCount * nx of them).
    VolumeStatus readRows(const RowSpan& rows, std::uint16_t* words);
    // The same words back to front: words[i] is the word of the rows'
    // voxel rowCount * nx - 1 - i.
    VolumeStatus readRowsReversed(const RowSpan& rows, std::uint16_t* words);

private:
    VolumeStatus read(const RowSpan& rows, std::uint16_t* words, bool reversed);

    SliceSource& volume_;
    int tableSize_ = 0;  // 0: through the voxels
    AlignedBuffer<std::uint16_t> table_;
    AlignedBuffer<std::uint16_t> elements_;  // a band of 8- or 16-bit elements
    SliceBuffer voxels_;
};

}  // namespace slicegraft

#endif
