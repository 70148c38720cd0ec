#ifndef SLICEGRAFT_WRITING_OWN_GRID_LAYOUT_H
#define SLICEGRAFT_WRITING_OWN_GRID_LAYOUT_H

#include <string>

#include "geometry/own_grid_placement.h"
#include "writing/resliced_layout.h"

namespace slicegraft {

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
