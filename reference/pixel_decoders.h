#ifndef SLICEGRAFT_REFERENCE_PIXEL_DECODERS_H
#define SLICEGRAFT_REFERENCE_PIXEL_DECODERS_H

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcxfer.h>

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

}  // namespace slicegraft

#endif
