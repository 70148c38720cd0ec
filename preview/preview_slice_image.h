#ifndef SLICEGRAFT_PREVIEW_PREVIEW_SLICE_IMAGE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_SLICE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/preview_slice_plane.h"
#include "preview/preview_status.h"

namespace slicegraft {

// One slice as stored: its 16-bit words row by row (rows × columns of them,
// pixel (row i, column j) at i·columns + j) and where they lie.
struct PreviewSliceImage {
    SlicePlane plane;
    std::vector<std::uint16_t> words;
    bool signedWords = false;  // PixelRepresentation 1: the words are two's complement
};

// checkSlicePlane, and one word per pixel.
PreviewStatus checkSliceImage(const PreviewSliceImage& image, const char* what);

// The stored value of word index: the word itself, or its two's-complement
// value when the words are signed.
inline std::int32_t storedValue(const PreviewSliceImage& image, std::size_t index)
{
    const std::uint16_t word = image.words[index];
    return image.signedWords ? static_cast<std::int32_t>(static_cast<std::int16_t>(word))
                             : static_cast<std::int32_t>(word);
}

}  // namespace slicegraft

#endif
