/*
 * Turns a DICOM data set into the plain values that the preview works with: the slice's plane, the
 * signedness of its words and its display window. The functions keep nothing between calls. Gaps
 * show in the result itself: a plane with defaults or a NaN position, or an empty optional for the
 * window.
 */
#include "preview/preview_attributes.h"

#include <limits>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"
#include "reference/image_plane_reading.h"

namespace slicegraft {

namespace {

constexpr unsigned short kSignedRepresentation = 1;
constexpr double kIdentitySlope = 1.0;
constexpr double kIdentityIntercept = 0.0;
// Not 0: a slice without a position is not one at the origin.
constexpr double kNoPosition = std::numeric_limits<double>::quiet_NaN();

// The first value of an optional decimal attribute: fallback when it is
// absent, false when it is there but unreadable.
bool readOptionalDecimal(DcmItem* dataset, const DcmTagKey& tag, double fallback, double& value)
{
    // Set before the test, so that an absent attribute succeeds with the fallback: without
    // RescaleSlope, value is 1 and the result true.
    value = fallback;
    return !dataset->tagExists(tag, OFFalse) || readDecimals(dataset, tag, &value, 1);
}

}  // namespace

SlicePlane slicePlaneOf(DcmItem* dataset)
{
    SlicePlane plane;
    if (dataset == nullptr)
        return plane;
    const ImagePlane read = readImagePlane(dataset);
    plane.rows = read.rows;
    plane.columns = read.columns;
    plane.position = read.hasPosition ? read.position : Vector3{kNoPosition, kNoPosition, kNoPosition};
    plane.rowDirection = read.rowCosines;
    plane.columnDirection = read.columnCosines;
    plane.spacingBetweenRows = read.pixelSpacing[0];
    plane.spacingBetweenColumns = read.pixelSpacing[1];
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
    // The null test comes first, since the reads after it use the pointer. The window values have
    // no fallback and the rescale values do: a missing WindowWidth ends here, a missing
    // RescaleSlope does not.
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
