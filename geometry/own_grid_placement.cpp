/*
 * Lays output slices along the volume's own axes, so that voxels need no resampling.
 * placeOnOwnGrid picks the axes and stores what the slices share, and ownGridSlice then computes
 * one slice's position and location from that result alone.
 */
#include "geometry/own_grid_placement.h"

#include <cstdint>
#include <limits>

#include "common/console_messages.h"
#include "geometry/placement_frames.h"

namespace slicegraft {

namespace {

constexpr std::int32_t kLargestSliceSide = std::numeric_limits<std::uint16_t>::max();

Vector3 runningDirection(const VolumeFrame& volume, const AxisMap& map)
{
    const Vector3& axis = volume.axis[map.volumeAxis];
    // A reversed axis is indexed against its stored direction, so the cosines must flip with it:
    // (-1, 0, 0) becomes (1, 0, 0).
    return map.reversed ? -1.0 * axis : axis;
}

}  // namespace

OwnGridPlacement placeOnOwnGrid(const VolumeWorldGrid& volumeGrid, const ReferenceGrid& referenceGrid)
{
    OwnGridPlacement placement;
    VolumeFrame volume;
    ReferenceFrame reference;
    placement.status = describeGrids(volumeGrid, referenceGrid, volume, reference);
    if (!placement.status.ok())
        return placement;

    // The slice direction is the reference's normal, not the run from its first to its last file,
    // so slices rise along the normal whatever order the files have.
    const SliceAxes axes =
        closestSliceAxes(volume.axis, reference.rowDirection, reference.columnDirection, reference.normal);
    const std::int32_t columns = volume.dims[axes.column.volumeAxis];
    const std::int32_t rows = volume.dims[axes.row.volumeAxis];
    // Checked before anything is filled, so a refusal leaves the other fields at their defaults. A
    // side of 65535 passes, 65536 does not; the number of slices is not limited here.
    if (rows > kLargestSliceSide || columns > kLargestSliceSide) {
        placement.status =
            PlacementStatus::failed(PlacementProblem::kSliceTooLarge,
                                    formatMessage("the volume's slices would have %d rows and %d columns, more than %d",
                                                  rows, columns, kLargestSliceSide));
        return placement;
    }

    placement.axes = axes;
    for (int k = 0; k < 3; ++k)
        placement.dims[k] = volume.dims[k];
    placement.rows = rows;
    placement.columns = columns;
    placement.sliceCount = volume.dims[axes.slice.volumeAxis];
    placement.rowCosines = runningDirection(volume, axes.column);
    placement.columnCosines = runningDirection(volume, axes.row);
    // The row axis is the one that steps from row to row. Steps of 0.8 on the row axis and 0.5 on
    // the column axis are stored as 0.8, 0.5.
    placement.pixelSpacing[0] = volume.step[axes.row.volumeAxis];
    placement.pixelSpacing[1] = volume.step[axes.column.volumeAxis];
    placement.sliceStep = volume.step[axes.slice.volumeAxis];
    placement.referenceNormal = reference.normal;
    placement.lps = volume.lps;
    return placement;
}

OwnGridSlice ownGridSlice(const OwnGridPlacement& placement, std::int32_t s)
{
    // Each position comes from the slice's own voxel index through the affine, not by adding steps
    // to the previous slice, so rounding does not build up. The index s is not checked here.
    const VoxelIndex first = voxelOfPixel(placement.axes, placement.dims, s, 0, 0);
    OwnGridSlice slice;
    slice.imagePosition = worldOfVoxel(placement.lps,
                                       {static_cast<double>(first.index[0]), static_cast<double>(first.index[1]),
                                        static_cast<double>(first.index[2])});
    slice.sliceLocation = dot(slice.imagePosition, placement.referenceNormal);
    return slice;
}

}  // namespace slicegraft
