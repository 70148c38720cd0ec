#ifndef SLICEGRAFT_PIXELS_KEPT_VALUES_H
#define SLICEGRAFT_PIXELS_KEPT_VALUES_H

#include <string>

#include "pixels/intensity_map.h"
#include "pixels/pixel_words.h"

class DcmItem;

namespace slicegraft {

// How --keep-values stores a volume's own values in 16-bit pixels. The pixel
// of a finite voxel v is the whole number nearest (v - intercept) / slope, so
// that a reader's slope * pixel + intercept (Rescale Slope and Intercept, the
// values of the texts written) gives v back within half a step (slope / 2).
//
// - Whole numbers that fit 16 bits (every finite voxel within 0..65535 or
//   within -32768..32767) are stored as they are: slope 1, intercept 0.
// - Any other volume is mapped linearly onto 0..65535: the intercept is the
//   least finite value's text rounded down, the slope the text of (greatest
//   - intercept) / 65535 rounded up, each at most 16 characters, so that the
//   least and the greatest value land on pixels within 0..65535.
// - A volume whose finite values are all alike (and not such whole numbers)
//   is pixel 0 everywhere, its value the intercept's text, slope 1.
// NaN and -infinity are stored as the least finite value's pixel (lowest),
// +infinity as the greatest's (highest), as the default map does with 0 and
// 2048: they have no value of their own in 16 bits.
struct KeptValues {
    bool exact = false;               // stored as they are
    std::string slopeText = "1";      // Rescale Slope as written
    std::string interceptText = "0";  // Rescale Intercept as written
    double slope = 1.0;               // the texts' values
    double intercept = 0.0;
    float lowest = 0.0f;        // the pixels of the least and the
    float highest = 0.0f;       // greatest finite voxel
    double largestError = 0.0;  // at most, over the finite voxels

    bool signedPixels() const { return lowest < 0.0f; }
};

// The way to store the values of a volume of that first-pass range, whose
// wholeNumbers the pass was asked to find.
KeptValues keptValuesFor(const IntensityRange& range);

// The voxels' map onto the kept values' pixels.
IntensityMap keptValuesMap(const KeptValues& kept);

// The words of lowest and highest: the range of every pixel written where
// both are written and no other (every voxel of the volume once), in the
// reading of the format that applyKeptValues gives.
PixelValueRange keptPixelRange(const KeptValues& kept);

// Makes an output dataset describe pixels made by keptValuesMap: Pixel
// Representation, Bits Stored and High Bit to fit them (pixels below 0:
// signed, 16 bits; otherwise the dataset's own format where its stored bits
// hold the highest pixel, else unsigned, 16 bits), Rescale Slope and
// Intercept, and no Modality LUT Sequence (which a reader would apply in
// their place) nor Pixel Padding Value or Range Limit (the reference's stored
// values, which now name other values). False, with the reason, when a value
// cannot be put.
bool applyKeptValues(DcmItem* dataset, const KeptValues& kept, std::string& reason);

}  // namespace slicegraft

#endif
