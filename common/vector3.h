#ifndef SLICEGRAFT_COMMON_VECTOR3_H
#define SLICEGRAFT_COMMON_VECTOR3_H

#include <cmath>

namespace slicegraft {

// A point or direction in the patient frame (mm): the one 3-vector of every
// geometry, the reference's image planes, the volume's axes and the preview's.
struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator*(double s, const Vector3& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline double dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// a x b in double precision (centred placement's single-precision normal is
// geometry/centred_placement.h's singlePrecisionNormal).
inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const Vector3& a)
{
    return std::sqrt(dot(a, a));
}
inline bool isFinite(const Vector3& a)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

}  // namespace slicegraft

#endif
