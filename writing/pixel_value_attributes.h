#ifndef SLICEGRAFT_WRITING_PIXEL_VALUE_ATTRIBUTES_H
#define SLICEGRAFT_WRITING_PIXEL_VALUE_ATTRIBUTES_H

#include <string>

#include "pixels/pixel_words.h"

class DcmItem;

namespace slicegraft {

// Makes Smallest/Largest Image Pixel Value (0028,0106/0107) describe the
// pixel data that the dataset now holds, and Smallest/Largest Pixel Value in
// Series (0028,0108/0109) the series range, each only where the dataset holds
// it already: US values for unsigned pixels, SS for signed ones (Pixel
// Representation 1), as the dataset's pixel format now stands. The series
// attributes stay as they are when seriesRange is null or empty. False, with
// the reason, when a value cannot be put.
bool describeWrittenPixels(DcmItem* dataset, const PixelValueRange* seriesRange, std::string& reason);

}  // namespace slicegraft

#endif
