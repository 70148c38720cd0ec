#ifndef SLICEGRAFT_WRITING_PIXEL_MODULE_H
#define SLICEGRAFT_WRITING_PIXEL_MODULE_H

#include <cstdint>
#include <string>

class DcmItem;

namespace slicegraft {

// The pixel-format attributes of a reference file; an absent one reads as 0.
struct PixelFormat {
    std::uint16_t bitsAllocated = 0;
    std::uint16_t samplesPerPixel = 0;
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    std::uint16_t bitsStored = 0;
    std::uint16_t pixelRepresentation = 0;
};

PixelFormat readPixelFormat(DcmItem* dataset);

// Output slices are single-sample 16-bit words.
bool isSupportedPixelFormat(const PixelFormat& format);
std::string unsupportedPixelFormatMessage(const PixelFormat& format);

// True when the dataset was read in a transfer syntax whose pixel data are
// encapsulated (compressed); such pixel data cannot be written as words.
bool hasEncapsulatedPixelData(DcmItem* dataset);
std::string encapsulatedPixelDataMessage(const std::string& referenceName);

// The output values (output_range.h) need 12 stored bits unsigned (13
// signed). When the reference stores fewer, the output describes its pixels
// as 16-bit unsigned.
void widenStoredBitsWhenNeeded(DcmItem* dataset, const PixelFormat& format);

}  // namespace slicegraft

#endif
