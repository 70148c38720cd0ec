#ifndef SLICEGRAFT_PREVIEW_PREVIEW_ATTRIBUTES_H
#define SLICEGRAFT_PREVIEW_PREVIEW_ATTRIBUTES_H

#include <optional>

#include "preview/preview_slice_plane.h"
#include "preview/preview_window.h"

class DcmItem;

namespace slicegraft {

// What the preview reads of a slice's DICOM attributes.

// Rows, Columns, ImagePositionPatient, ImageOrientationPatient and
// PixelSpacing (between rows first) as the data set holds them; a value that
// is absent or unreadable stays 0 (a position: not a number), which
// checkSlicePlane then refuses with its reason.
SlicePlane slicePlaneOf(DcmItem* dataset);

// PixelRepresentation 1: the words are two's complement.
bool hasSignedPixels(DcmItem* dataset);

// The data set's first WindowCenter and WindowWidth as stored values
// (windowFromCenterWidth, with RescaleSlope and RescaleIntercept, 1 and 0
// when absent); none when a window value is absent or unreadable, a rescale
// value present but unreadable, or the window refused (a width below 1, a
// slope of 0): the panel then shows its own minimum to maximum.
std::optional<DisplayWindow> storedDisplayWindowOf(DcmItem* dataset);

}  // namespace slicegraft

#endif
