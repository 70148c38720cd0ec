#include "writing/resliced_layouts.h"

#include <cmath>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "dicom/value_texts.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr int kCentredSpacingDecimals = 6;  // "%lf"
constexpr int kPositionDecimals = 11;       // "%.11lf"
constexpr int kLocationDecimals = 13;       // "%.13lf"
constexpr int kThicknessDecimals = 6;       // "%f"
constexpr unsigned long kAcquisitionMatrixValues = 4;

// The series' slice step and file count, where the template names them: the
// reference's would describe its own slices.
void replaceSliceStepAttributes(DcmItem* dataset, const CentredPlacement& geometry)
{
    if (dataset->tagExists(DCM_SpacingBetweenSlices))
        dataset->putAndInsertOFStringArray(
            DCM_SpacingBetweenSlices, formatDecimalString(geometry.volumeVoxelSize[2], kThicknessDecimals).c_str());
    if (dataset->tagExists(DCM_ImagesInAcquisition))
        dataset->putAndInsertOFStringArray(DCM_ImagesInAcquisition, std::to_string(geometry.volumeDims[2]).c_str());
}

}  // namespace

VolumeStatus packReslicedPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words)
{
    const VolumeGrid& grid = volume.grid();
    const auto nx = static_cast<std::size_t>(grid.dims[0]);
    const std::int32_t ny = grid.dims[1];
    const std::int32_t z = grid.dims[2] - 1 - b;
    // Word (i, j) comes from voxel (nx-1-j, ny-1-i): reversing both axes of a
    // slice reverses the run of its voxels, so the words of rows r..r+n-1 are
    // the reversed run of voxel rows ny-r-n..ny-r-1.
    return forEachBand(grid, z, [&](const RowSpan& band) {
        const RowSpan mirrored{z, ny - band.firstRow - band.rowCount, band.rowCount};
        return volume.readRowsReversed(mirrored, words + nx * band.firstRow);
    });
}

void CentredLayout::putGeometry(DcmDataset& dataset, std::int32_t b) const
{
    const CentredPlacement& geometry = geometry_;
    // Rows and Columns are 16-bit attributes: the volume's x and y sizes come
    // from an Analyze header (at most 32767), from the reference's own Rows
    // and Columns (-r), or from a NIfTI header that the driver checked.
    const Uint16 X = static_cast<Uint16>(geometry.volumeDims[0]);
    const Uint16 Y = static_cast<Uint16>(geometry.volumeDims[1]);
    const double* voxelSize = geometry.volumeVoxelSize;

    const Uint16 acquisitionMatrix[kAcquisitionMatrixValues] = {0, X, Y, 0};
    dataset.putAndInsertUint16Array(DCM_AcquisitionMatrix, acquisitionMatrix, kAcquisitionMatrixValues);
    dataset.putAndInsertUint16(DCM_Rows, Y);
    dataset.putAndInsertUint16(DCM_Columns, X);

    // PixelSpacing holds the spacing between rows (y) first.
    const double spacing[2] = {voxelSize[1], voxelSize[0]};
    dataset.putAndInsertOFStringArray(DCM_PixelSpacing,
                                      formatDecimalStrings(spacing, 2, kCentredSpacingDecimals).c_str());

    const Vector3 slicePosition = centredSlicePosition(geometry, b);
    const double position[3] = {slicePosition.x, slicePosition.y, slicePosition.z};
    dataset.putAndInsertOFStringArray(DCM_ImagePositionPatient,
                                      formatDecimalStrings(position, 3, kPositionDecimals).c_str());

    dataset.putAndInsertOFStringArray(
        DCM_SliceLocation,
        formatDecimalString(reslicedSliceLocation(b, geometry, slicePosition), kLocationDecimals).c_str());
    dataset.putAndInsertOFStringArray(DCM_SliceThickness,
                                      formatDecimalString(voxelSize[2], kThicknessDecimals).c_str());
    replaceSliceStepAttributes(&dataset, geometry);
}

VolumeStatus CentredLayout::packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const
{
    return packReslicedPixels(volume, b, words);
}

namespace {

// Cosines, spacings and positions from an affine in double precision: ten
// decimals of a unit cosine move a pixel 500 mm away by 5e-8 mm.
constexpr int kCosineDecimals = 10;
constexpr int kOwnGridSpacingDecimals = 10;
// Positions and slice locations with the centred layout's decimals.
constexpr double kHalf = 0.5;

std::string joined(const double* values, int count, int decimals)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\\';
        text += formatPlacedDecimal(values[i], decimals);
    }
    return text;
}

void putDecimals(DcmDataset& dataset, const DcmTagKey& tag, const double* values, int count, int decimals)
{
    dataset.putAndInsertOFStringArray(tag, joined(values, count, decimals).c_str());
}

}  // namespace

std::string formatPlacedDecimal(double value, int decimals)
{
    const double smallest = kHalf * std::pow(10.0, -decimals);
    return formatDecimalString(std::fabs(value) < smallest ? 0.0 : value, decimals);
}

void OwnGridLayout::putGeometry(DcmDataset& dataset, std::int32_t b) const
{
    const OwnGridPlacement& p = placement_;
    // placeOnOwnGrid refuses slices of more than 65535 rows or columns.
    const auto rows = static_cast<Uint16>(p.rows);
    const auto columns = static_cast<Uint16>(p.columns);
    dataset.putAndInsertUint16(DCM_Rows, rows);
    dataset.putAndInsertUint16(DCM_Columns, columns);

    const double orientation[6] = {p.rowCosines.x,    p.rowCosines.y,    p.rowCosines.z,
                                   p.columnCosines.x, p.columnCosines.y, p.columnCosines.z};
    putDecimals(dataset, DCM_ImageOrientationPatient, orientation, 6, kCosineDecimals);
    putDecimals(dataset, DCM_PixelSpacing, p.pixelSpacing, 2, kOwnGridSpacingDecimals);
    putDecimals(dataset, DCM_SliceThickness, &p.sliceStep, 1, kOwnGridSpacingDecimals);
    putDecimals(dataset, DCM_SpacingBetweenSlices, &p.sliceStep, 1, kOwnGridSpacingDecimals);
    // The reference's count would describe its own acquisition.
    if (dataset.tagExists(DCM_ImagesInAcquisition))
        dataset.putAndInsertOFStringArray(DCM_ImagesInAcquisition, std::to_string(p.sliceCount).c_str());

    const OwnGridSlice slice = ownGridSlice(p, b);
    const double position[3] = {slice.imagePosition.x, slice.imagePosition.y, slice.imagePosition.z};
    putDecimals(dataset, DCM_ImagePositionPatient, position, 3, kPositionDecimals);
    putDecimals(dataset, DCM_SliceLocation, &slice.sliceLocation, 1, kLocationDecimals);
}

VolumeStatus OwnGridLayout::packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const
{
    const auto nx = static_cast<std::size_t>(volume.grid().dims[0]);
    return forEachBand(volume.grid(), b,
                       [&](const RowSpan& band) { return volume.readRows(band, words + nx * band.firstRow); });
}

}  // namespace slicegraft
