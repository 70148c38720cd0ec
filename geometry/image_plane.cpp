/*
 * Compares, projects and names image planes from their direction cosines and positions. The
 * functions keep no state, and the bool results tell whether an output value may be used.
 */
#include "geometry/image_plane.h"

#include <cmath>

namespace slicegraft {

namespace {

constexpr double kDegreesPerHalfTurn = 180.0;

bool isNear(double a, double b)
{
    // A NaN on either side makes this false, so such orientations never count as equal.
    return std::fabs(a - b) <= kOrientationTolerance;
}

bool isNear(const Vector3& a, const Vector3& b)
{
    return isNear(a.x, b.x) && isNear(a.y, b.y) && isNear(a.z, b.z);
}

}  // namespace

bool isSameOrientation(const ImagePlane& a, const ImagePlane& b)
{
    return isNear(a.rowCosines, b.rowCosines) && isNear(a.columnCosines, b.columnCosines);
}

bool isUsableNormal(const Vector3& normal)
{
    const double size = length(normal);
    return std::isfinite(size) && size >= kMinimumNormalLength;
}

bool sliceNormalOf(const ImagePlane& plane, Vector3& normal)
{
    if (!plane.hasOrientation)
        return false;
    // The normal is written even when the result is false.
    normal = cross(plane.rowCosines, plane.columnCosines);
    return isUsableNormal(normal);
}

bool positionAlong(const ImagePlane& plane, const Vector3& normal, double& distance)
{
    if (!plane.hasPosition)
        return false;
    distance = dot(plane.position, normal);
    return std::isfinite(distance);
}

const char* slicePlaneName(const Vector3& normal)
{
    const double size = length(normal);
    // The cosine of one degree is about 0.99985. A normal tilted by 0.5 degrees (0.99996) keeps
    // its axis's name, while one tilted by 2 degrees (0.99939) is oblique.
    const double minimumCosine = std::cos(kMaxPlaneTiltDegrees * M_PI / kDegreesPerHalfTurn);
    const struct {
        double component;
        const char* name;
    } axes[] = {{normal.x, "sagittal"}, {normal.y, "coronal"}, {normal.z, "axial"}};
    for (const auto& axis : axes)
        if (size > 0.0 && std::fabs(axis.component) / size >= minimumCosine)
            return axis.name;
    return "oblique";
}

}  // namespace slicegraft
