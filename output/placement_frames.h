#ifndef SLICEGRAFT_OUTPUT_PLACEMENT_FRAMES_H
#define SLICEGRAFT_OUTPUT_PLACEMENT_FRAMES_H

#include "output/placement_grids.h"
#include "output/placement_status.h"
#include "output/reference_frame.h"
#include "output/volume_frame.h"

namespace slicegraft {

// Both grids checked and measured, the volume first: the first refusal, or
// no problem with both frames filled. Every placement starts here.
PlacementStatus describeGrids(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid,
                              VolumeFrame& volume, ReferenceFrame& reference);

}  // namespace slicegraft

#endif
