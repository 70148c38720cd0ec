#ifndef SLICEGRAFT_PIXELS_ELEMENT_RANGE_H
#define SLICEGRAFT_PIXELS_ELEMENT_RANGE_H

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The finite intensity range of a source whose voxels are a table of its 8-
// or 16-bit elements (SliceSource::elementValueCount), found from the
// elements alone: the least and the greatest element present (compared as
// the element type's values, many at a time) map to the extreme voxels when
// the table is finite between them and never turns there (never rising
// after falling, nor falling after rising). That gives the minimum and the
// maximum that a scan of every voxel would find. found is false when the
// table does not allow it, or the source has no table: the voxels must then
// be scanned. wholeNumbers, when found: every table entry between the least
// and the greatest element is a whole number, so every voxel is one. buffer
// (one band of voxels) holds the elements of a band as they are read. Fails
// where a read fails, or without memory for the table.
struct ElementRange {
    bool found = false;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool wholeNumbers = false;
};
VolumeStatus findElementRange(SliceSource& source, SliceBuffer& buffer, ElementRange& range);

}  // namespace slicegraft

#endif
