#ifndef SLICEGRAFT_VOLUME_RESAMPLED_VIEW_H
#define SLICEGRAFT_VOLUME_RESAMPLED_VIEW_H

#include <cstdint>
#include <vector>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// A source resampled by nearest neighbour to mx x my x mz: voxel (i, j, k)
// is source voxel (xs[i], ys[j], zs[k]) of the index tables (see
// nearestSourceIndices). Rows of slice k are picked from source slice zs[k],
// read whole into a buffer of the view's own and kept while the next rows
// come from it; to the source's own dimensions the rows are the source's. A voxel is copied, never computed, so resampling a mapped
// source gives the bits that mapping the resampled one would. The source
// must outlive the view.
class ResampledView : public SliceSource {
public:
    explicit ResampledView(SliceSource& source) : source_(source) { }

    // The view of the source, with its voxel size as it stands now, at these
    // dimensions. Fails, the view unusable, for a size below 1 (InvalidSize),
    // a voxel count beyond 32 bits (TooLarge), or no memory for the tables or
    // the source slice (OutOfMemory).
    VolumeStatus open(std::int32_t mx, std::int32_t my, std::int32_t mz);

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return source_.elementType(); }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    // At the source's own dimensions, the source's table and elements.
    int elementValueCount() const override { return sameDims_ ? source_.elementValueCount() : 0; }
    void fillElementValues(float* values) const override;
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override;

private:
    SliceSource& source_;
    VolumeGrid grid_;
    bool sameDims_ = false;
    std::vector<std::int32_t> xs_;
    std::vector<std::int32_t> ys_;
    std::vector<std::int32_t> zs_;
    SliceBuffer sourceSlice_;
    std::int32_t heldSlice_ = -1;  // the source slice in sourceSlice_, or -1
};

// Source index along one axis for each of the targetSize target indices of a
// nearest-neighbour resample: i*(sourceSize/targetSize) + 0.5, in double
// precision, truncated and kept below sourceSize. It depends on nothing but
// the axis, so one table per axis replaces the computation per voxel. Both
// sizes must be positive; the table is allocated (std::bad_alloc may leave).
std::vector<std::int32_t> nearestSourceIndices(std::int32_t sourceSize, std::int32_t targetSize);

}  // namespace slicegraft

#endif
