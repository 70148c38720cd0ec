#ifndef SLICEGRAFT_GEOMETRY_CENTRED_LAYOUT_H
#define SLICEGRAFT_GEOMETRY_CENTRED_LAYOUT_H

#include <cstdint>

#include "geometry/centred_placement.h"
#include "geometry/resliced_layout.h"
#include "pixels/slice_words.h"

class DcmDataset;

namespace slicegraft {

// Slice Location of output slice b, which lies at position: (b * vz) * n_z +
// the geometry's base, except where the reference's normal n lies mostly
// across z (|n_z| < 0.5: sagittal and coronal series), where that formula
// gives every slice nearly one location; there position . n, the position
// along the normal.
double reslicedSliceLocation(std::int32_t b, const ReferenceGeometry& geometry, const double position[3]);

// Output slice b of the volume, reversed along x, y and z, as X*Y 16-bit
// words: the words of volume slice Z-1-b back to front.
VolumeStatus packReslicedPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words);

// The volume centred on the reference, as the geometry mapping places it:
// matrix, spacing, position, slice location and thickness from geometry,
// pixels reversed (packReslicedPixels). geometry must outlive the layout.
class CentredLayout : public ReslicedLayout {
public:
    explicit CentredLayout(const ReferenceGeometry& geometry) : geometry_(geometry) { }

    void putGeometry(DcmDataset& dataset, std::int32_t b) const override;
    VolumeStatus packPixels(SliceWords& volume, std::int32_t b, std::uint16_t* words) const override;

private:
    const ReferenceGeometry& geometry_;
};

}  // namespace slicegraft

#endif
