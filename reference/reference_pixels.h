#ifndef SLICEGRAFT_REFERENCE_REFERENCE_PIXELS_H
#define SLICEGRAFT_REFERENCE_REFERENCE_PIXELS_H

#include <cstdint>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "reference/reference_series.h"

namespace slicegraft {

// The toolkit's decoders of compressed pixel data, registered for as long as
// this object lives: JPEG baseline, extended, spectral selection, progressive
// and lossless, JPEG-LS lossless and near-lossless, and RLE. (Deflated data
// sets are a compression of the whole stream, which the toolkit reads
// without a decoder.) One object, made when the program starts; the
// registration is the toolkit's, global to the process.
class PixelDataDecoders {
public:
    PixelDataDecoders();
    ~PixelDataDecoders();
    PixelDataDecoders(const PixelDataDecoders&) = delete;
    PixelDataDecoders& operator=(const PixelDataDecoders&) = delete;
};

// True when pixel data in syntax can be read as plain words: the syntax is
// not encapsulated, or a registered decoder turns it into explicit VR little
// endian.
bool canDecodePixelData(E_TransferSyntax syntax);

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
