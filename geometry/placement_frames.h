#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_FRAMES_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_FRAMES_H

#include "geometry/placement_grids.h"
#include "geometry/placement_status.h"
#include "geometry/reference_frame.h"
#include "geometry/volume_frame.h"

namespace slicegraft {

// Both grids checked and measured, the volume first: the first refusal, or
// no problem with both frames filled. Every placement starts here.
PlacementStatus describeGrids(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid,
                              VolumeFrame& volume, ReferenceFrame& reference);

}  // namespace slicegraft

#endif
