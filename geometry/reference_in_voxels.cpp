/*
 * Moves the reference's file positions and pixel steps into the volume's index coordinates, so
 * that ReferenceInVoxels::at needs only additions and multiplications to place a pixel.
 */
#include "geometry/reference_in_voxels.h"

#include <new>

namespace slicegraft {

PlacementStatus referenceInVoxels(const VolumeFrame& volume, const ReferenceGrid& grid, const ReferenceFrame& reference,
                                  ReferenceInVoxels& result)
{
    try {
        result.fileOrigins.resize(static_cast<std::size_t>(reference.fileCount));
    } catch (const std::bad_alloc&) {
        return PlacementStatus::failed(PlacementProblem::kOutOfMemory, "out of memory for the reference's positions");
    }
    for (std::int32_t s = 0; s < reference.fileCount; ++s)
        result.fileOrigins[s] = voxelOfWorld(volume, grid.positions[s]);
    // columnSpacing goes with rowDirection because stepping to the next column moves along a row.
    result.columnStep = voxelDisplacement(volume, reference.columnSpacing * reference.rowDirection);
    result.rowStep = voxelDisplacement(volume, reference.rowSpacing * reference.columnDirection);
    return PlacementStatus();
}

}  // namespace slicegraft
