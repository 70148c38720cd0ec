/*
 * Builds intensity maps for the tests, either by searching a slice source for its range or from
 * the extremes and the non-finite flag of a finished scan.
 */
#include "volume/tests/intensity_map_search.h"

namespace slicegraft {

VolumeStatus findIntensityMap(SliceSource& source, SliceBuffer& buffer, double low, double high, IntensityMap& map)
{
    IntensityRange range;
    const VolumeStatus found = findIntensityRange(source, buffer, range);
    // After a failed search the caller's map stays untouched.
    if (found)
        map = IntensityMap::forRange(range, low, high);
    return found;
}

IntensityMap intensityMapForScan(const IntensityScan& scan, double low, double high)
{
    return IntensityMap::forRange(scan.minValue, scan.maxValue, scan.foundNonFinite(), low, high);
}

}  // namespace slicegraft
