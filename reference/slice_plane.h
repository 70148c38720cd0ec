#ifndef SLICEGRAFT_REFERENCE_SLICE_PLANE_H
#define SLICEGRAFT_REFERENCE_SLICE_PLANE_H

namespace slicegraft {

// Largest angle between a slice normal and a patient axis at which the slices
// are still named for that axis's plane. Scanners write the cosines of a plane
// that was not angulated exactly, or within rounding in their last decimals
// (a few thousandths of a degree); a planned angulation or gantry tilt is
// several degrees. One degree lies between the two.
constexpr double kMaxPlaneTiltDegrees = 1.0;

// The plane that slices of this normal (any length above 0) lie in:
// "sagittal" for a normal along the patient's x axis (right-left), "coronal"
// along y (anterior-posterior), "axial" along z (foot-head), each within
// kMaxPlaneTiltDegrees; "oblique" otherwise.
const char* slicePlaneName(const double normal[3]);

}  // namespace slicegraft

#endif
