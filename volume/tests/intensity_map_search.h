#ifndef SLICEGRAFT_VOLUME_TESTS_INTENSITY_MAP_SEARCH_H
#define SLICEGRAFT_VOLUME_TESTS_INTENSITY_MAP_SEARCH_H

#include "pixels/intensity_map.h"
#include "pixels/intensity_map_view.h"
#include "pixels/intensity_scan.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"
#include "volume/volume_status.h"

namespace slicegraft {

// The first pass and the map it gives in one call, as the tests and the fuzz
// targets want it: findIntensityRange, then that range mapped onto
// low..high. The driver makes the two steps itself, since it needs the range.
VolumeStatus findIntensityMap(SliceSource& source, SliceBuffer& buffer, double low, double high, IntensityMap& map);

// The map of what a scan found, for the whole-volume oracle. A scan without
// a finite voxel holds 0 as its least and greatest: no span, so nothing is
// mapped and every finite voxel would become low.
IntensityMap intensityMapForScan(const IntensityScan& scan, double low, double high);

}  // namespace slicegraft

#endif
