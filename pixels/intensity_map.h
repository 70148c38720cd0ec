#ifndef SLICEGRAFT_PIXELS_INTENSITY_MAP_H
#define SLICEGRAFT_PIXELS_INTENSITY_MAP_H

#include <cstddef>
#include <cstdint>

namespace slicegraft {

// What the first pass finds of a volume's intensities: the least and the
// greatest finite voxel, whether any voxel is NaN or infinite, and, only
// where the pass was asked to look, whether every finite voxel is a whole
// number.
struct IntensityRange {
    float minValue = 0.0f;
    float maxValue = 0.0f;
    bool nonFinite = false;
    bool wholeNumbers = false;
};

// The linear map of a volume's intensities onto low..high, found from the
// first pass over the whole volume and then applied to any part of it: the same voxel
// maps to the same bits wherever and whenever it is mapped.
//
// scale = float((high - low) / (max - min)) and offset = float(low - min *
// scale), from the finite voxels' min and max; a finite voxel v becomes
// float(double(v) * scale + offset), a product and a sum in double precision
// (never fused); NaN and -infinity become low, +infinity high. A span so
// small that the scale overflows single precision (below (high - low) /
// FLT_MAX) keeps scale and offset unrounded, in double precision. Without a
// span (all finite voxels alike, or no finite voxel) every finite voxel
// becomes low.
class IntensityMap {
public:
    // The map from the finite voxels' extremes, for a volume whose other
    // voxels, if any, are NaN or infinite only when nonFinite says so.
    static IntensityMap forRange(float minValue, float maxValue, bool nonFinite, double low, double high);
    static IntensityMap forRange(const IntensityRange& range, double low, double high)
    {
        return forRange(range.minValue, range.maxValue, range.nonFinite, low, high);
    }

    // The map that stores a volume's own values instead (--keep-values): a
    // finite voxel v has the pixel p, the whole number nearest (double(v) -
    // intercept) / slope, computed in double precision (a half rounds up),
    // held within lowest..highest (whole numbers of 16 bits, signed or
    // unsigned, lowest <= highest); NaN and -infinity have lowest, +infinity
    // highest. v becomes the 16-bit word of p read as an unsigned number (p,
    // or p + 65536 below 0), which the pixel conversion gives back as that
    // very word. slope must be positive.
    static IntensityMap forStoredValues(double intercept, double slope, float lowest, float highest);

    void apply(float* values, std::size_t count) const;

    bool mapped() const { return mapped_; }
    double scale() const { return scale_; }
    double offset() const { return offset_; }

private:
    bool stored_ = false;  // forStoredValues; low_ and high_ its bounds
    double intercept_ = 0.0;
    double slope_ = 1.0;
    bool mapped_ = false;
    bool nonFinite_ = false;  // the volume holds NaN or infinite voxels
    double scale_ = 0.0;
    double offset_ = 0.0;
    float low_ = 0.0f;
    float high_ = 0.0f;
};

// The values that the volume's intensities are mapped onto (without
// --keep-values), and the stored bits that a reference needs to hold them.
constexpr double kOutputLow = 0.0;
constexpr double kOutputHigh = 2048.0;

// The bits of the binary number value: 2048 = 2^11 takes 12.
constexpr std::uint16_t bitsOfValue(std::uint32_t value)
{
    std::uint16_t bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// Unsigned, 0..2048 takes the bits of 2048; signed, one bit more for the sign.
constexpr std::uint16_t kUnsignedBitsForOutput = bitsOfValue(static_cast<std::uint32_t>(kOutputHigh));
constexpr std::uint16_t kSignedBitsForOutput = kUnsignedBitsForOutput + 1;
static_assert(kOutputLow == 0.0, "the stored bits count from an output range that starts at 0");
static_assert(kUnsignedBitsForOutput == 12 && kSignedBitsForOutput == 13, "0..2048 needs 12 bits, 13 signed");

}  // namespace slicegraft

#endif
