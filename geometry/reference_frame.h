#ifndef SLICEGRAFT_GEOMETRY_REFERENCE_FRAME_H
#define SLICEGRAFT_GEOMETRY_REFERENCE_FRAME_H

#include <cstdint>

#include "common/vector3.h"
#include "geometry/placement_grids.h"
#include "geometry/placement_status.h"

namespace slicegraft {

// The reference's grid checked and measured: unit directions and the steps
// between pixel centres.
struct ReferenceFrame {
    std::int32_t rows = 0;
    std::int32_t columns = 0;
    std::int32_t fileCount = 0;
    Vector3 rowDirection;        // along a row: the step from column j to j + 1
    Vector3 columnDirection;     // down a column: the step from row i to i + 1
    Vector3 normal;              // rowDirection x columnDirection, unit
    double rowSpacing = 0.0;     // between rows, along columnDirection (PixelSpacing's first value)
    double columnSpacing = 0.0;  // between columns, along rowDirection (its second value)
};

// The most a cosine triple's length may differ from 1: DICOM cosines written
// with three decimals are still within it; the triple is made unit.
constexpr double kUnitCosineTolerance = 1e-3;

// Refuses a grid with no rows, columns or files, a spacing that is not a
// positive finite number, cosines that are not finite unit vectors or not
// perpendicular (kShearTolerance, as for the volume's axes), and a file whose
// position is not finite or whose pixels lie further than
// kLargestCoordinate from the origin; else fills frame.
PlacementStatus describeReference(const ReferenceGrid& grid, ReferenceFrame& frame);

// The world position of pixel (row i, column j) of file s.
Vector3 pixelCentre(const ReferenceGrid& grid, const ReferenceFrame& frame, std::int32_t s, std::int32_t i,
                    std::int32_t j);

}  // namespace slicegraft

#endif
