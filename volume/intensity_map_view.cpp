#include "volume/intensity_map_view.h"

VolumeStatus IntensityMapView::readSlice(std::int32_t z, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = source_.readSlice(z, voxels, capacity);
    if (status) map_.apply(voxels, static_cast<std::size_t>(grid().sliceVoxels()));
    return status;
}

VolumeStatus findIntensityMap(SliceSource& source, SliceBuffer& buffer, double low, double high, IntensityMap& map)
{
    IntensityScan scan;
    const VolumeStatus status = scanSource(source, buffer, scan);
    if (!status) return status;
    if (!scan.foundFinite()) return noFiniteVoxel();
    map = IntensityMap::forScan(scan, low, high);
    return VolumeStatus();
}
