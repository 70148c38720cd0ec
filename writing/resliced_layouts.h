#ifndef SLICEGRAFT_WRITING_RESLICED_LAYOUTS_H
#define SLICEGRAFT_WRITING_RESLICED_LAYOUTS_H

#include <cstdint>
#include <string>

#include "geometry/centred_placement.h"
#include "geometry/own_grid_placement.h"
#include "pixels/pixel_words.h"
#include "volume/volume_status.h"

class DcmDataset;

namespace slicegraft {

// Where the slices of a resliced series lie and which words of the volume
// each holds: the volume centred on the reference (CentredLayout), or the
// volume's own grid placed by its header (OwnGridLayout).
class ReslicedLayout {
public:
    virtual ~ReslicedLayout() = default;
    // Rows, Columns and the image plane attributes of output slice b.
    virtual void putGeometry(DcmDataset& dataset, std::int32_t b) const = 0;
    // Output slice b as Rows * Columns 16-bit words, row after row.
    virtual VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const = 0;
};

// Output slice b of the volume, reversed along x, y and z, as X*Y 16-bit
// words: the words of volume slice Z-1-b back to front.
VolumeStatus packReslicedPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words);

// The volume centred on the reference, as placeCentred places it: matrix,
// spacing, position (centredSlicePosition), slice location
// (reslicedSliceLocation) and thickness from the placement, pixels reversed
// (packReslicedPixels). The placement must outlive the layout.
class CentredLayout : public ReslicedLayout {
public:
    explicit CentredLayout(const CentredPlacement& geometry) : geometry_(geometry) { }

    void putGeometry(DcmDataset& dataset, std::int32_t b) const override;
    VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const override;

private:
    const CentredPlacement& geometry_;
};

// Resliced slices on the volume's own grid, placed by its header: slice b of
// the placement, whose words are slice b of the volume as the writer is given
// it (already reordered into the placement's column, row and slice axes).
//
// Rows, Columns; ImageOrientationPatient the placement's row and column
// cosines; PixelSpacing its row and column steps; SliceThickness and
// SpacingBetweenSlices its slice step; ImagePositionPatient and SliceLocation
// of the slice (ownGridSlice). Every other attribute, AcquisitionMatrix among
// them (the matrix the reference was acquired with), stays the template's.
// Values that round to zero are written as 0, never as -0.
class OwnGridLayout : public ReslicedLayout {
public:
    explicit OwnGridLayout(const OwnGridPlacement& placement) : placement_(placement) { }

    void putGeometry(DcmDataset& dataset, std::int32_t b) const override;
    VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const override;

private:
    const OwnGridPlacement& placement_;
};

// value with decimals ("%.*f", shortened to a DS value's 16 characters), a
// value that rounds to zero at that many decimals written as 0.
std::string formatPlacedDecimal(double value, int decimals);

}  // namespace slicegraft

#endif
