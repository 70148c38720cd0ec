#include "geometry/placement_frames.h"

namespace slicegraft {

PlacementStatus describeGrids(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid,
                              VolumeFrame& volume, ReferenceFrame& reference)
{
    const PlacementStatus status = describeVolume(volumeGrid, volume);
    if (!status.ok())
        return status;
    return describeReference(referenceGrid, reference);
}

}  // namespace slicegraft
