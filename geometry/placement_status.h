#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_STATUS_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_STATUS_H

#include <string>
#include <utility>

#include "common/status.h"

namespace slicegraft {

// Why a volume cannot be placed by its header against a reference series.
enum class PlacementProblem {
    kNone,
    kVolumeSize,           // a volume size below 1
    kAffineNotFinite,      // an element of the affine is NaN or infinite
    kAffineSingular,       // an axis of zero length, or axes in one plane
    kAffineSheared,        // two axes not perpendicular
    kAffineOutOfRange,     // voxel positions beyond the range of numbers
    kReferenceDegenerate,  // the reference's grid: sizes, spacing, cosines or positions unusable
    kSliceTooLarge,        // output slices of more rows or columns than DICOM holds
    kOutOfMemory,
};

// The outcome of a placement step: no problem, or the problem with a reason a
// user can read (the values that decided it), for the driver to print.
using PlacementStatus = Status<PlacementProblem>;

}  // namespace slicegraft

#endif
