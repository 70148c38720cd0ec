#ifndef SLICEGRAFT_WRITING_RESLICED_LAYOUT_H
#define SLICEGRAFT_WRITING_RESLICED_LAYOUT_H

#include <cstdint>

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

}  // namespace slicegraft

#endif
