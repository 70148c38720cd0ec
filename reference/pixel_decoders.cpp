/*
 * Enters the toolkit's JPEG, JPEG-LS and RLE decoders in its process-wide codec list and asks that
 * list about compressed syntaxes, so canDecodePixelData() depends on a PixelDataDecoders being
 * alive.
 */
#include "reference/pixel_decoders.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>

namespace slicegraft {

PixelDataDecoders::PixelDataDecoders()
{
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
}

PixelDataDecoders::~PixelDataDecoders()
{
    DcmRLEDecoderRegistration::cleanup();
    DJLSDecoderRegistration::cleanup();
    DJDecoderRegistration::cleanup();
}

bool canDecodePixelData(E_TransferSyntax syntax)
{
    // The codec list is asked only for encapsulated syntaxes; plain ones pass without any decoder.
    return !DcmXfer(syntax).isEncapsulated() || DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit);
}

}  // namespace slicegraft
