#ifndef SLICEGRAFT_WRITING_IMAGE_TYPE_H
#define SLICEGRAFT_WRITING_IMAGE_TYPE_H

#include <string>

namespace slicegraft {

// How an output series' Image Type differs from the reference's. Every rule
// about the output's Image Type lives in changedImageType.
struct ImageTypeChange {
    // DERIVED\SECONDARY in place of the reference's first two values.
    bool derived = false;
    // No MOSAIC among the values, wherever it stands (readers de-mosaic on
    // the value): each output file holds one image, however the reference
    // tiled its slices. Implied by derived.
    bool dropMosaic = false;
};

// The reference's Image Type values (backslash-separated, as the file holds
// them; possibly empty) changed as asked. A derived type keeps the
// reference's values from the third on. Values are compared without their
// padding spaces, and a changed type holds none.
std::string changedImageType(const std::string& referenceValues, ImageTypeChange change);

// True when one of the values is MOSAIC.
bool holdsMosaic(const std::string& referenceValues);

}  // namespace slicegraft

#endif
