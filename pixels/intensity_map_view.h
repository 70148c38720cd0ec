#ifndef SLICEGRAFT_PIXELS_INTENSITY_MAP_VIEW_H
#define SLICEGRAFT_PIXELS_INTENSITY_MAP_VIEW_H

#include "pixels/intensity_map.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// A source with its intensities mapped: the rows asked for are read from the
// source into the caller's buffer and mapped there. The source must outlive
// the view.
class IntensityMapView : public SliceSource {
public:
    IntensityMapView(SliceSource& source, const IntensityMap& map) : source_(source), map_(map) { }

    const VolumeGrid& grid() const override { return source_.grid(); }
    NiftiElementType elementType() const override { return source_.elementType(); }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    // The source's table, mapped; the source's elements.
    int elementValueCount() const override { return source_.elementValueCount(); }
    void fillElementValues(float* values) const override;
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override
    {
        return source_.readElementRows(rows, elements, capacity);
    }

private:
    SliceSource& source_;
    IntensityMap map_;
};

// The first pass: the source's finite intensity range through buffer (one
// band), and with wholeNumbers whether every finite voxel is a whole number.
// Fails where a slice read fails, and for a volume without a finite voxel
// (NoFiniteVoxel).
VolumeStatus findIntensityRange(SliceSource& source, SliceBuffer& buffer, IntensityRange& range,
                                bool wholeNumbers = false);

}  // namespace slicegraft

#endif
