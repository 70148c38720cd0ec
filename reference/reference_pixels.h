#ifndef SLICEGRAFT_REFERENCE_REFERENCE_PIXELS_H
#define SLICEGRAFT_REFERENCE_REFERENCE_PIXELS_H

#include <cstdint>
#include <vector>

#include "reference/reference_file.h"
#include "reference/reference_status.h"

namespace slicegraft {

// The stored pixel values of a loaded reference file, Rows x Columns 16-bit
// words row after row, decoded when they are compressed (the decoders of
// PixelDataDecoders): for a look at a reference slice's own pixels, such as
// the preview picture's. The conversion itself never needs them, since both
// writers replace the pixel data; this is the one place that decodes. The
// loaded file is left as it is: its pixel data are read from disk into a
// copy. Refused, with the reason, for a file changed on disk since it was
// loaded, one that is not single-sample 16-bit, is multi-frame or has no
// pixel data of exactly 2 x Rows x Columns bytes, and for data that do not
// decode; a freed file holds no data set.
ReferenceStatus readReferencePixels(const ReferenceFile& reference, std::vector<std::uint16_t>& pixels);

}  // namespace slicegraft

#endif
