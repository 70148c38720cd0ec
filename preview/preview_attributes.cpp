#include "preview/preview_attributes.h"

#include <limits>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"

namespace slicegraft {

namespace {

constexpr int kPositionValues = 3;
constexpr int kOrientationValues = 6;
constexpr int kSpacingValues = 2;
constexpr unsigned short kSignedRepresentation = 1;
constexpr double kIdentitySlope = 1.0;
constexpr double kIdentityIntercept = 0.0;
// Not 0: a slice without a position is not one at the origin.
constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();

// The first value of an optional decimal attribute: fallback when it is
// absent, false when it is there but unreadable.
bool readOptionalDecimal(DcmItem* dataset, const DcmTagKey& tag, double fallback, double& value)
{
    value = fallback;
    return !dataset->tagExists(tag, OFFalse) || readDecimals(dataset, tag, &value, 1);
}

}  // namespace

SlicePlane slicePlaneOf(DcmItem* dataset)
{
    SlicePlane plane;
    if (dataset == nullptr)
        return plane;
    plane.rows = readUint16(dataset, DCM_Rows);
    plane.columns = readUint16(dataset, DCM_Columns);
    double position[kPositionValues];
    if (readDecimals(dataset, DCM_ImagePositionPatient, position, kPositionValues))
        plane.position = {position[0], position[1], position[2]};
    else
        plane.position = {kNoPosition, kNoPosition, kNoPosition};
    double orientation[kOrientationValues];
    if (readDecimals(dataset, DCM_ImageOrientationPatient, orientation, kOrientationValues)) {
        plane.rowDirection = {orientation[0], orientation[1], orientation[2]};
        plane.columnDirection = {orientation[3], orientation[4], orientation[5]};
    }
    double spacing[kSpacingValues];
    if (readDecimals(dataset, DCM_PixelSpacing, spacing, kSpacingValues)) {
        plane.spacingBetweenRows = spacing[0];
        plane.spacingBetweenColumns = spacing[1];
    }
    return plane;
}

bool hasSignedPixels(DcmItem* dataset)
{
    return readUint16(dataset, DCM_PixelRepresentation) == kSignedRepresentation;
}

std::optional<DisplayWindow> storedDisplayWindowOf(DcmItem* dataset)
{
    double center = 0.0;
    double width = 0.0;
    double slope = kIdentitySlope;
    double intercept = kIdentityIntercept;
    if (dataset == nullptr || !readDecimals(dataset, DCM_WindowCenter, &center, 1) ||
        !readDecimals(dataset, DCM_WindowWidth, &width, 1) ||
        !readOptionalDecimal(dataset, DCM_RescaleSlope, kIdentitySlope, slope) ||
        !readOptionalDecimal(dataset, DCM_RescaleIntercept, kIdentityIntercept, intercept))
        return std::nullopt;
    DisplayWindow window;
    if (!windowFromCenterWidth(center, width, slope, intercept, window).ok())
        return std::nullopt;
    return window;
}

}  // namespace slicegraft
