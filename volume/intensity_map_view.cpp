/*
 * Rescales a source's voxels as they are read, with a map found from the element extremes or,
 * where there are none, from a scan of the voxels.
 */
#include "volume/intensity_map_view.h"

#include "volume/element_range.h"

VolumeStatus IntensityMapView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = source_.readRows(rows, voxels, capacity);
    if (status) map_.apply(voxels, static_cast<std::size_t>(rows.rowCount) * grid().dims[0]);
    return status;
}

void IntensityMapView::fillElementValues(float* values) const
{
    source_.fillElementValues(values);
    // The table gets the same map as the rows, so both ways of reading agree on a voxel.
    map_.apply(values, static_cast<std::size_t>(elementValueCount()));
}

VolumeStatus findIntensityMap(SliceSource& source, SliceBuffer& buffer, double low, double high, IntensityMap& map)
{
    // A table of elements gives the range from the elements' extremes, a
    // far lighter pass than converting and scanning every voxel.
    ElementRange range;
    VolumeStatus found = findElementRange(source, buffer, range);
    if (!found) return found;
    if (range.found) {
        // A range of 0 to 200 mapped onto 0 to 100 gives scale 0.5 and offset 0.
        map = IntensityMap::forRange(range.minValue, range.maxValue, false, low, high);
        return found;
    }
    IntensityScan scan;
    const VolumeStatus status = scanSource(source, buffer, scan);
    if (!status) return status;
    // On this return map keeps what the caller passed in.
    if (!scan.foundFinite()) return noFiniteVoxel();
    map = IntensityMap::forScan(scan, low, high);
    return VolumeStatus();
}
