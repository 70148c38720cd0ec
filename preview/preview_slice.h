#ifndef SLICEGRAFT_PREVIEW_PREVIEW_SLICE_H
#define SLICEGRAFT_PREVIEW_PREVIEW_SLICE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/vector3.h"
#include "preview/preview_status.h"

class DcmItem;

namespace slicegraft {

// A slice as the preview holds it: where its pixels lie, its words, and both
// as its DICOM attributes give them.

// Where a slice's pixels lie in the patient frame, as its DICOM attributes say.
struct SlicePlane {
    std::uint16_t rows = 0;
    std::uint16_t columns = 0;
    Vector3 position;                    // ImagePositionPatient: centre of the first pixel
    Vector3 rowDirection;                // ImageOrientationPatient 1-3: along a row, as the column index grows
    Vector3 columnDirection;             // ImageOrientationPatient 4-6: down a column, as the row index grows
    double spacingBetweenRows = 0.0;     // PixelSpacing 1 (along the column direction)
    double spacingBetweenColumns = 0.0;  // PixelSpacing 2 (along the row direction)
};

// The plane's directions scaled to unit length, and its normal
// (row direction × column direction, of unit length).
struct PlaneAxes {
    Vector3 row;
    Vector3 column;
    Vector3 normal;
};

// Success when the plane has pixels, finite values, positive spacings and two
// directions that span a plane; otherwise the reason, naming the plane by what.
PreviewStatus checkSlicePlane(const SlicePlane& plane, const char* what);

// The axes of a plane that checkSlicePlane accepted.
PlaneAxes planeAxes(const SlicePlane& plane);

// Centre of pixel (row, column): position + column·spacingBetweenColumns·row
// axis + row·spacingBetweenRows·column axis.
Vector3 pixelCentre(const SlicePlane& plane, const PlaneAxes& axes, double row, double column);

// The point midway between the first and the last pixel centre.
Vector3 sliceCentre(const SlicePlane& plane);

// Signed distance of the plane from the frame's origin along its own normal
// (mm): position · normal. The label of a slice in the preview.
double positionAlongNormal(const SlicePlane& plane);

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

// Rows, Columns, ImagePositionPatient, ImageOrientationPatient and
// PixelSpacing (between rows first) as the data set holds them; a value that
// is absent or unreadable stays 0 (a position: not a number), which
// checkSlicePlane then refuses with its reason.
SlicePlane slicePlaneOf(DcmItem* dataset);

// PixelRepresentation 1: the words are two's complement.
bool hasSignedPixels(DcmItem* dataset);

}  // namespace slicegraft

#endif
