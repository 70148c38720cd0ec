#ifndef SLICEGRAFT_PIXELS_INTENSITY_SCAN_H
#define SLICEGRAFT_PIXELS_INTENSITY_SCAN_H

#include <cstddef>
#include <cstdint>

#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// The search for the minimum and the maximum of the finite voxels of a run
// and the first index of each, fed in pieces in index order: the first finite
// voxel starts both extremes, a later one replaces an extreme only when
// strictly beyond it, and a NaN or an infinity never does (it is noted). The
// result does not depend on how the run is cut in pieces.
class IntensityScan {
public:
    void add(const float* values, std::size_t count);

    // True once a finite voxel arrived: only then do the extremes hold values.
    bool foundFinite() const { return foundFinite_; }
    // True once a NaN or an infinite voxel arrived.
    bool foundNonFinite() const { return foundNonFinite_; }

    // From now on, also look at whether every finite voxel is a whole number:
    // one more vectorised look at every piece, which a scan that is not asked
    // does not pay for.
    void watchWholeNumbers() { watchWholeNumbers_ = true; }
    // True when asked and no finite voxel with a fraction arrived.
    bool allWholeNumbers() const { return watchWholeNumbers_ && !foundFraction_; }
    float minValue = 0.0f;
    float maxValue = 0.0f;
    std::int32_t minIndex = 0;
    std::int32_t maxIndex = 0;

private:
    std::int64_t scanned_ = 0;
    bool foundFinite_ = false;
    bool foundNonFinite_ = false;
    bool watchWholeNumbers_ = false;
    bool foundFraction_ = false;
};

// The first pass over a source: every voxel in index order, a band of rows
// at a time through buffer (which holds one band, see slice_buffer.h), into
// scan. Fails where a read fails.
VolumeStatus scanSource(SliceSource& source, SliceBuffer& buffer, IntensityScan& scan);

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
