/*
 * Finds the finite extremes of a volume in one scan, then either reports them or maps the voxels
 * in place.
 */
#include "pixels/intensity_map.h"
#include "pixels/intensity_scan.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/intensity_map_search.h"

namespace slicegraft {

void FloatVolume::intensityRange(NEWMAT::Matrix& out) const
{
    // Sized and zeroed first, so a volume without finite voxels yields a 2 x 2 zero matrix.
    out.ReSize(2, 2);
    out = 0.0;
    if (voxelCount_ < 1)
        return;

    IntensityScan scan;
    scan.add(voxels_.get(), static_cast<std::size_t>(voxelCount_));
    if (!scan.foundFinite())
        return;
    // Indices count from zero: {5, 1, 9, 1, 9} gives rows (1, 1) and (9, 2).
    out(1, 1) = scan.minValue;
    out(1, 2) = scan.minIndex;
    out(2, 1) = scan.maxValue;
    out(2, 2) = scan.maxIndex;
}

void rescaleIntensity(FloatVolume& volume, double low, double high)
{
    if (volume.voxelCount() < 1)
        return;
    const auto count = static_cast<std::size_t>(volume.voxelCount());
    IntensityScan scan;
    scan.add(volume.voxels(), count);
    intensityMapForScan(scan, low, high).apply(volume.voxels(), count);
}

}  // namespace slicegraft
