#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_GEOMETRY_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_GEOMETRY_H

#include <string>

#include "common/status.h"

namespace slicegraft {

// An affine map from voxel indices to world millimetres: world coordinate r
// of voxel (i, j, k) is m[r][0]*i + m[r][1]*j + m[r][2]*k + m[r][3]. The
// fourth row of the full 4x4 matrix is always 0 0 0 1 and is not stored.
// Column c (m[0..2][c]) is the step in the world of one voxel along index c.
struct NiftiAffine {
    double m[3][4] = {};
};

// NIfTI's world is RAS+ (+x towards the patient's right, +y anterior, +z
// superior); DICOM's patient system is LPS+ (+x left, +y posterior, +z
// superior). The same map in DICOM's system: the x and y rows negated.
NiftiAffine rasToLps(const NiftiAffine& ras);

// Where a file's world geometry comes from: the sform when sform_code > 0,
// else the qform when qform_code > 0, else none (the file gives only pixdim).
enum class NiftiTransform { kNone, kQform, kSform };

// Why an affine cannot place a volume. Checked in this order.
enum class NiftiAffineProblem {
    kNone,
    kNonFinite,  // an element is NaN or infinite
    kSingular,   // an axis of zero length, or axes in one plane or line
    kSheared,    // two axes further from perpendicular than kShearTolerance
};

// The largest |cosine| of the angle between two axes that still counts as
// perpendicular: 1e-4, an angle of 0.0057 degrees from 90. dcm2niix stores
// the affine in single precision: each element carries a relative error up
// to 6e-8, which moves the cosine between two unit axes by at most about
// 4e-7; DICOM orientation cosines written with six decimals add a few 1e-6.
// The tolerance leaves a margin of 30 over both, and a shear it lets pass
// moves a voxel at the far end of a 512-voxel axis by at most 0.05 voxel.
constexpr double kShearTolerance = 1e-4;
// Below this |determinant| / (product of the three axis lengths), the axes
// count as lying in one plane: an angle of 0.00006 degrees out of it.
constexpr double kSingularTolerance = 1e-6;

// Usable, or the problem with its reason.
using NiftiAffineCheck = Status<NiftiAffineProblem>;

NiftiAffineCheck checkNiftiAffine(const NiftiAffine& affine);

// A file's world geometry, as the later placement takes it.
struct NiftiGeometry {
    NiftiTransform transform = NiftiTransform::kNone;
    int transformCode = 0;   // the NIFTI_XFORM_* code of that transform; 0 for none
    NiftiAffine rasAffine;   // RAS+; all zero for kNone
    NiftiAffineCheck check;  // of rasAffine; no problem for kNone
    // pixdim[1..3] as the NIfTI library takes them: a size of 0 or one that
    // is not finite becomes 1; the sign stays as the file has it.
    double voxelSize[3] = {1.0, 1.0, 1.0};
};

}  // namespace slicegraft

#endif
