#ifndef SLICEGRAFT_VOLUME_INTENSITY_SCAN_H
#define SLICEGRAFT_VOLUME_INTENSITY_SCAN_H

#include <cstddef>
#include <cstdint>

#include "volume/float_volume.h"

// The search for the minimum and the maximum of a run of voxels and the first
// index of each, fed in pieces in index order: the first voxel starts both
// extremes, a later one replaces an extreme only when strictly beyond it, and a
// NaN never does. The result does not depend on how the run is cut in pieces.
class IntensityScan {
public:
    void add(const float* values, std::size_t count);

    bool started() const { return scanned_ > 0; }
    float minValue = 0.0f;
    float maxValue = 0.0f;
    std::int32_t minIndex = 0;
    std::int32_t maxIndex = 0;

private:
    std::int64_t scanned_ = 0;
};

// The second half of rescaleIntensity, for a caller that knows the volume's
// range already: maps minValue to low and maxValue to high, or fills the
// volume with low when the range gives no finite map.
void mapIntensityRange(FloatVolume& volume, double minValue, double maxValue, double low, double high);

#endif
