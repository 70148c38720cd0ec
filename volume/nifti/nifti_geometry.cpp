/*
 * Converts a voxel-to-world affine between RAS+ and LPS+ and decides whether it can place a
 * volume. The check reduces the first three columns to unit axes with lengths, then tests them in
 * a fixed order and returns at the first problem, with a message for it. Each test relies on the
 * ones before it. Nothing is kept between calls.
 */
#include "volume/nifti/nifti_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/console_messages.h"
#include "common/vector3.h"

namespace slicegraft {

namespace {

constexpr int kWorldAxes = 3;
constexpr int kAffineColumns = 4;
constexpr int kLpsNegatedRows = 2;  // x and y
constexpr double kDegreesPerRadian = 57.29577951308232;

const char* const kAxisNames[kWorldAxes] = {"i", "j", "k"};

struct Axis {
    Vector3 unit;
    double length;
};

Axis axisOf(const NiftiAffine& affine, int column)
{
    Axis axis;
    const double x = affine.m[0][column];
    const double y = affine.m[1][column];
    const double z = affine.m[2][column];
    // hypot: no overflow for elements near the double range.
    axis.length = std::hypot(x, y, z);
    // A zero column gets the unit 0 0 0 instead of a division by zero; the caller must test length
    // before it relies on unit.
    const double scale = axis.length > 0.0 ? 1.0 / axis.length : 0.0;
    axis.unit = {x * scale, y * scale, z * scale};
    return axis;
}

// The triple product a . (b x c) of the unit axes.
double determinant(const Axis axes[kWorldAxes])
{
    return dot(axes[0].unit, cross(axes[1].unit, axes[2].unit));
}

NiftiAffineCheck problem(NiftiAffineProblem kind, std::string reason)
{
    return NiftiAffineCheck::failed(kind, std::move(reason));
}

}  // namespace

NiftiAffine rasToLps(const NiftiAffine& ras)
{
    NiftiAffine lps = ras;
    // Column 3, the translation, is negated too: an x row of 2 0 0 -90 becomes -2 0 0 90. The z
    // row stays as copied.
    for (int row = 0; row < kLpsNegatedRows; ++row)
        for (int column = 0; column < kAffineColumns; ++column)
            lps.m[row][column] = -ras.m[row][column];
    return lps;
}

NiftiAffineCheck checkNiftiAffine(const NiftiAffine& affine)
{
    // This must come first: comparisons with NaN are false, so a NaN would slip through the tests
    // below.
    for (int row = 0; row < kWorldAxes; ++row)
        for (int column = 0; column < kAffineColumns; ++column)
            if (!std::isfinite(affine.m[row][column]))
                return problem(NiftiAffineProblem::kNonFinite,
                               formatMessage("the affine holds %g in row %d, column %d", affine.m[row][column], row + 1,
                                             column + 1));

    Axis axes[kWorldAxes];
    for (int column = 0; column < kWorldAxes; ++column) {
        axes[column] = axisOf(affine, column);
        if (axes[column].length == 0.0)
            return problem(NiftiAffineProblem::kSingular,
                           formatMessage("the affine's %s axis has zero length", kAxisNames[column]));
    }
    // Unit axes make this independent of voxel size: perpendicular axes of 0.5, 0.5 and 3 mm give
    // 1 or -1. The sign only tells handedness, hence fabs.
    const double volume = determinant(axes);
    if (std::fabs(volume) < kSingularTolerance)
        return problem(NiftiAffineProblem::kSingular,
                       formatMessage("the affine's three axes lie in one plane (normalised determinant %.3g)", volume));

    for (int first = 0; first < kWorldAxes; ++first) {
        for (int second = first + 1; second < kWorldAxes; ++second) {
            // Axes (1, 0, 0) and (0.001, 1, 0) give a cosine of about 0.001, above 1e-4, and are
            // reported as 89.9427 degrees apart.
            const double cosine = dot(axes[first].unit, axes[second].unit);
            if (std::fabs(cosine) > kShearTolerance)
                return problem(NiftiAffineProblem::kSheared,
                               formatMessage("the affine is sheared: its %s and %s axes are %.4f degrees apart "
                                             "(|cosine| %.2g, more than %.0e)",
                                             kAxisNames[first], kAxisNames[second],
                                             std::acos(std::clamp(cosine, -1.0, 1.0)) * kDegreesPerRadian,
                                             std::fabs(cosine), kShearTolerance));
        }
    }
    // Unequal axis lengths, mirrored axes and any finite translation pass.
    return NiftiAffineCheck();
}

}  // namespace slicegraft
