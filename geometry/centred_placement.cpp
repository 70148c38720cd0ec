#include "geometry/centred_placement.h"

#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "dicom/attribute_readers.h"
#include "reference/reference_file.h"
#include "reference/series_orientation.h"
#include "reference/slice_normal.h"

namespace slicegraft {

namespace {

constexpr double kHalf = 0.5;
// The slice-location base moves by a quarter of the thickness difference.
constexpr double kSliceLocationFactor = 0.25;

constexpr int kSpacingValues = 2;
constexpr int kPositionValues = 3;
// PixelSpacing holds the spacing between rows first, then between columns.
constexpr int kRowSpacingIndex = 0;
constexpr int kColumnSpacingIndex = 1;

NEWMAT::ColumnVector singlePrecisionVector(const double values[3])
{
    NEWMAT::ColumnVector vector(3);
    for (int k = 0; k < 3; ++k)
        vector(k + 1) = static_cast<float>(values[k]);
    return vector;
}

GeometryStatus failed()
{
    return GeometryStatus::failed(GeometryFailure::Unusable, std::string());
}

// Resliced slices take the middle file's normal and the first file's
// orientation: both hold only when every file lies in one plane orientation.
GeometryStatus mixedOrientations(const ReferenceSeries& series, std::int32_t other, std::int32_t middle)
{
    OFString seriesUid;
    series.file(middle)->getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, seriesUid, 0, OFFalse);
    return GeometryStatus::failed(GeometryFailure::MixedOrientations,
                                  "Reference series " + std::string(seriesUid.c_str()) + " mixes image orientations (" +
                                      series[other].path + " differs from " + series[middle].path +
                                      "); resliced output needs one orientation");
}

}  // namespace

NEWMAT::ColumnVector crossproduct(const NEWMAT::ColumnVector& u, const NEWMAT::ColumnVector& w)
{
    NEWMAT::ColumnVector n(3);
    n(1) = static_cast<float>(u(2) * w(3) - u(3) * w(2));
    n(2) = static_cast<float>(u(3) * w(1) - u(1) * w(3));
    n(3) = static_cast<float>(u(1) * w(2) - u(2) * w(1));
    return n;
}

int middleFileIndex(std::int32_t fileCount)
{
    return static_cast<int>((static_cast<std::int64_t>(fileCount) + 1) / 2 - 1);
}

bool isSameGeometry(const ReferenceGeometry& geometry)
{
    return geometry.refSliceCount > 0 && geometry.refColumns == geometry.volumeDims[0] &&
        geometry.refRows == geometry.volumeDims[1] && geometry.refSliceCount == geometry.volumeDims[2];
}

GeometryStatus deriveGeometry(const VolumeGrid& volume, const ReferenceSeries& series, ReferenceGeometry& geometry)
{
    const std::int32_t fileCount = series.count();
    geometry.refSliceCount = fileCount;
    if (fileCount <= 0)
        return failed();

    const std::int32_t middleIndex = middleFileIndex(fileCount);
    DcmFileFormat* middleFile = series.file(middleIndex);
    DcmFileFormat* firstFile = series.file(0);
    if (middleFile == nullptr || firstFile == nullptr)
        return failed();
    DcmItem* middle = middleFile->getDataset();
    DcmItem* first = firstFile->getDataset();
    if (middle == nullptr || first == nullptr)
        return failed();

    geometry.refRows = readUint16(middle, DCM_Rows);
    geometry.refColumns = readUint16(middle, DCM_Columns);

    for (int k = 0; k < 3; ++k)
        geometry.volumeDims[k] = volume.dims[k];

    if (!volume.hasVoxelSize)
        return failed();

    geometry.sliceThickness = readDecimal(middle, DCM_SliceThickness);
    if (geometry.sliceThickness == 0.0)
        return failed();

    double spacing[kSpacingValues];
    if (!readDecimals(middle, DCM_PixelSpacing, spacing, kSpacingValues))
        return failed();
    geometry.pixelSpacing[0] = spacing[0];
    geometry.pixelSpacing[1] = spacing[1];
    if (!(spacing[0] > 0.0 && spacing[1] > 0.0))
        return failed();

    double orientation[kOrientationValues];
    if (!readDecimals(middle, DCM_ImageOrientationPatient, orientation, kOrientationValues))
        return failed();
    for (int k = 0; k < 3; ++k) {
        geometry.rowDirection[k] = orientation[k];
        geometry.columnDirection[k] = orientation[3 + k];
    }

    const NEWMAT::ColumnVector normal =
        crossproduct(singlePrecisionVector(geometry.rowDirection), singlePrecisionVector(geometry.columnDirection));
    for (int k = 0; k < 3; ++k)
        geometry.sliceNormal[k] = normal(k + 1);
    // Rows and columns (nearly) parallel, or a zero direction, would put
    // every slice at one position.
    if (!isUsableNormal(geometry.sliceNormal))
        return failed();
    const std::int32_t other = findOtherOrientation(series, orientation);
    if (other >= 0)
        return mixedOrientations(series, other, middleIndex);

    for (int k = 0; k < 3; ++k)
        geometry.volumeVoxelSize[k] = volume.voxelSize[k];

    double position[kPositionValues];
    if (!readDecimals(middle, DCM_ImagePositionPatient, position, kPositionValues))
        return failed();

    const double firstSliceLocation = readDecimal(first, DCM_SliceLocation);

    // Centre the volume on the series: half-sum offsets along the row, column
    // and normal directions, from the middle file's position.
    const int columnsPlusOne = geometry.refColumns + 1;
    const int rowsPlusOne = geometry.refRows + 1;
    const int volumeXPlusOne = geometry.volumeDims[0] + 1;
    const int volumeYPlusOne = geometry.volumeDims[1] + 1;
    const double spacingX = geometry.pixelSpacing[kColumnSpacingIndex];
    const double spacingY = geometry.pixelSpacing[kRowSpacingIndex];
    const double thickness = geometry.sliceThickness;
    const double* voxelSize = geometry.volumeVoxelSize;
    const double* u = geometry.rowDirection;
    const double* w = geometry.columnDirection;
    const double* n = geometry.sliceNormal;

    const double rowOffset = columnsPlusOne * spacingX * kHalf - volumeXPlusOne * voxelSize[0] * kHalf;
    const double columnOffset = rowsPlusOne * spacingY * kHalf - volumeYPlusOne * voxelSize[1] * kHalf;
    const double normalOffset = (thickness - voxelSize[2]) * kHalf;
    geometry.sliceLocationBase = firstSliceLocation + ((voxelSize[2] - thickness) * n[2]) * kSliceLocationFactor;
    for (int k = 0; k < 3; ++k)
        geometry.outputOrigin[k] = ((w[k] * columnOffset + u[k] * rowOffset) + n[k] * normalOffset) + position[k];
    // Values so large that the placement overflows give positions that no
    // decimal string can hold.
    const bool finite = std::isfinite(geometry.sliceLocationBase) && std::isfinite(geometry.outputOrigin[0]) &&
        std::isfinite(geometry.outputOrigin[1]) && std::isfinite(geometry.outputOrigin[2]);
    return finite ? GeometryStatus() : failed();
}

}  // namespace slicegraft
