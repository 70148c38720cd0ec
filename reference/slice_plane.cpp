/*
 * Names the plane of a slice normal by its angle to each patient axis.
 */
#include "reference/slice_plane.h"

#include <cmath>

namespace slicegraft {

namespace {

constexpr double kDegreesPerHalfTurn = 180.0;
constexpr int kAxes = 3;
// Indexed by the axis a normal runs along: x, y, z.
const char* const kAxisPlanes[kAxes] = {"sagittal", "coronal", "axial"};

}  // namespace

const char* slicePlaneName(const double normal[3])
{
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const double minimumCosine = std::cos(kMaxPlaneTiltDegrees * M_PI / kDegreesPerHalfTurn);
    // The absolute value accepts either direction along an axis, from a cosine of about 0.99985
    // up. A zero normal is never divided and ends as oblique.
    for (int axis = 0; axis < kAxes; ++axis)
        if (length > 0.0 && std::fabs(normal[axis]) / length >= minimumCosine)
            return kAxisPlanes[axis];
    return "oblique";
}

}  // namespace slicegraft
