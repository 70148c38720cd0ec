/*
 * Writes the plane geometry of one slice of a placement into a dataset and copies the matching
 * volume slice into a word buffer. Both methods take the slice index b and need the same one for
 * the position to fit the pixels. Cosines, spacings and positions pass through putDecimals, joined
 * and formatPlacedDecimal, which make one backslash-separated text of them. The layout holds only
 * a reference to its placement, so the placement must outlive it.
 */
#include "writing/own_grid_layout.h"

#include <string>

#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "dicom/decimal_text.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

// Cosines, spacings and positions from an affine in double precision: ten
// decimals of a unit cosine move a pixel 500 mm away by 5e-8 mm.
constexpr int kCosineDecimals = 10;
constexpr int kSpacingDecimals = 10;
constexpr int kPositionDecimals = 11;
constexpr int kLocationDecimals = 13;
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
    // Half a unit of the last decimal kept: for 10 decimals this is 5e-11, so -3e-11 is replaced
    // by 0.0 before formatting and cannot come out as a negative zero.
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

    // Image Orientation (Patient) takes the row direction's three cosines first, then the column
    // direction's.
    const double orientation[6] = {p.rowCosines.x,    p.rowCosines.y,    p.rowCosines.z,
                                   p.columnCosines.x, p.columnCosines.y, p.columnCosines.z};
    putDecimals(dataset, DCM_ImageOrientationPatient, orientation, 6, kCosineDecimals);
    putDecimals(dataset, DCM_PixelSpacing, p.pixelSpacing, 2, kSpacingDecimals);
    putDecimals(dataset, DCM_SliceThickness, &p.sliceStep, 1, kSpacingDecimals);
    putDecimals(dataset, DCM_SpacingBetweenSlices, &p.sliceStep, 1, kSpacingDecimals);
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
    // Each band goes to its own place in the slice: with nx = 256, a band whose first row is 10
    // starts at word 2560. The buffer needs room for the whole slice.
    return forEachBand(volume.grid(), b,
                       [&](const RowSpan& band) { return volume.readRows(band, words + nx * band.firstRow); });
}

}  // namespace slicegraft
