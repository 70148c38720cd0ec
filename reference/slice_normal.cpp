/*
 * Derives a slice normal from a data set's orientation and projects image positions onto it. The
 * normal is not scaled to length 1, so distances carry its length as a factor and compare only
 * when taken with the same normal.
 */
#include "reference/slice_normal.h"

#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"

namespace slicegraft {

namespace {

constexpr int kPositionValues = 3;

}  // namespace

bool isUsableNormal(const double normal[3])
{
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // The finite test also turns away NaN and overflowed lengths.
    return std::isfinite(length) && length >= kMinimumNormalLength;
}

bool readSliceNormal(DcmItem* dataset, double normal[3])
{
    double cosines[kOrientationValues];
    if (!readDecimals(dataset, DCM_ImageOrientationPatient, cosines, kOrientationValues))
        return false;
    const double* u = cosines;
    const double* w = cosines + 3;
    // Row (1,0,0) and column (0,1,0) give (0,0,1). The result is written before it is checked, so
    // normal has changed even when an unusable one returns false.
    normal[0] = u[1] * w[2] - u[2] * w[1];
    normal[1] = u[2] * w[0] - u[0] * w[2];
    normal[2] = u[0] * w[1] - u[1] * w[0];
    return isUsableNormal(normal);
}

bool readPositionAlong(DcmItem* dataset, const double normal[3], double& distance)
{
    double position[kPositionValues];
    if (!readDecimals(dataset, DCM_ImagePositionPatient, position, kPositionValues))
        return false;
    distance = position[0] * normal[0] + position[1] * normal[1] + position[2] * normal[2];
    return std::isfinite(distance);
}

}  // namespace slicegraft
