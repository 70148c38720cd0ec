#ifndef SLICEGRAFT_VOLUME_REORDERED_VIEW_H
#define SLICEGRAFT_VOLUME_REORDERED_VIEW_H

#include <cstdint>

#include "volume/held_voxels.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The source axis that an axis of a view runs along, and whether it runs from
// the source's last voxel.
struct ViewAxis {
    int sourceAxis = 0;
    bool reversed = false;
};

// The view's x (along a row), y (down a column) and z (slice) axes: each of
// the source's three axes once.
struct AxisOrder {
    ViewAxis axes[3] = {{0, false}, {1, false}, {2, false}};

    bool isIdentity() const;
    bool isPermutation() const;
};

// A source with its axes permuted and reversed: voxel (x, y, z) of the view is
// the source voxel whose index along axes[0].sourceAxis is x (n - 1 - x when
// reversed, n that axis's size), along axes[1].sourceAxis y and along
// axes[2].sourceAxis z. A voxel is copied, never computed, so the view of a
// mapped source gives the bits that mapping the view would. The source must
// outlive the view.
//
// What it holds: when its slices and rows are the source's, either way
// (axes[2] and axes[0] are the source's third and first axes), one band of
// the source's rows at a time, read as the view's rows are asked for; when
// only its slices are (the axes of a slice swapped), one source slice at a
// time, read whole when a row of another slice is asked for; otherwise every
// output slice draws on every source slice, and the whole source is held
// (see HeldVoxels: elements for 8- and 16-bit sources, single-precision
// voxels for the others).
class ReorderedView : public SliceSource {
public:
    ReorderedView(SliceSource& source, const AxisOrder& order) : source_(source), order_(order), held_(source) { }

    // The view's grid and its store. Fails for an order that is not a
    // permutation (BadRequest) and where the store cannot be had.
    VolumeStatus open();

    // True when the view holds the whole source, not one slice or band of it.
    bool holdsWholeSource() const { return wholeSource_; }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return source_.elementType(); }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    // The source's table; its elements reordered.
    int elementValueCount() const override { return source_.elementValueCount(); }
    void fillElementValues(float* values) const override { source_.fillElementValues(values); }
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override;

private:
    // The rows of a view whose rows are the source's: a band of source rows
    // at a time through band_, read(span, entries), each copied to its row.
    template <typename Entry, typename Read> VolumeStatus readBands(const RowSpan& rows, Entry* target, Read read);
    VolumeStatus readElementBands(const RowSpan& rows, void* elements, std::size_t capacity);
    // Where row y of view slice z starts among the held entries, and the step
    // from one voxel of the row to the next; holds the slice first.
    VolumeStatus locateRow(std::int32_t z, std::int32_t y, std::ptrdiff_t& start, std::ptrdiff_t& step);
    // The rows' voxels or elements, convert(entry) each, from the store;
    // Convert::kCopies says that convert takes the entry as it is.
    template <typename Store, typename Element, typename Convert>
    VolumeStatus gather(const RowSpan& rows, const Store* store, Element* target, Convert convert);

    SliceSource& source_;
    AxisOrder order_;
    HeldVoxels held_;
    VolumeGrid grid_;
    bool wholeSource_ = false;
    bool banded_ = false;
    std::int32_t bandRows_ = 1;
    AlignedBuffer<unsigned char> band_;
};

}  // namespace slicegraft

#endif
