#ifndef SLICEGRAFT_WRITING_CENTRED_LAYOUT_H
#define SLICEGRAFT_WRITING_CENTRED_LAYOUT_H

#include <cstdint>

#include "geometry/centred_placement.h"
#include "pixels/pixel_words.h"
#include "writing/resliced_layout.h"

class DcmDataset;

namespace slicegraft {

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

}  // namespace slicegraft

#endif
