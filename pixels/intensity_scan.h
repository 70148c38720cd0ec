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
// at a time through buffer (which holds one band, see row_bands.h), into
// scan. Fails where a read fails.
VolumeStatus scanSource(SliceSource& source, SliceBuffer& buffer, IntensityScan& scan);

}  // namespace slicegraft

#endif
