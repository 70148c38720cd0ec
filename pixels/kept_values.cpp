/*
 * Picks how a volume's values go into 16-bit pixels and makes a dataset describe them.
 * keptValuesFor chooses one of three ways from the range and fills a KeptValues, from which the
 * map, the pixels' range and the dataset's attributes are then taken. Slope and intercept are
 * parsed back from the texts written, so that pixels and attributes rest on the same numbers.
 */
#include "pixels/kept_values.h"

#include <cmath>
#include <cstdint>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"
#include "dicom/value_texts.h"

namespace slicegraft {

namespace {

constexpr float kLowestUnsigned = 0.0f;
constexpr float kHighestUnsigned = 65535.0f;
constexpr float kLowestSigned = -32768.0f;
constexpr float kHighestSigned = 32767.0f;
constexpr std::uint16_t kWordBits = 16;
constexpr std::uint16_t kSignedRepresentation = 1;
constexpr std::uint16_t kUnsignedRepresentation = 0;

// One reading must hold both ends: -5 to 40000 fits neither, though each end alone fits one.
bool fitsSixteenBits(const IntensityRange& range)
{
    return (range.minValue >= kLowestUnsigned && range.maxValue <= kHighestUnsigned) ||
        (range.minValue >= kLowestSigned && range.maxValue <= kHighestSigned);
}

KeptValues exactValues(const IntensityRange& range)
{
    KeptValues kept;
    kept.exact = true;
    kept.lowest = range.minValue;
    kept.highest = range.maxValue;
    return kept;
}

// Slope 1 and pixel 0 are the defaults, left as they are; the error is what the intercept's text
// loses of the value.
KeptValues alikeValues(const IntensityRange& range)
{
    KeptValues kept;
    kept.interceptText = formatPreciseDecimalString(range.minValue);
    kept.intercept = parseDecimalString(kept.interceptText);
    kept.largestError = std::fabs(kept.intercept - static_cast<double>(range.minValue));
    return kept;
}

KeptValues linearValues(const IntensityRange& range)
{
    KeptValues kept;
    kept.interceptText = formatPreciseDecimalString(range.minValue, DecimalRounding::Down);
    kept.intercept = parseDecimalString(kept.interceptText);
    // Measured from the parsed intercept, not minValue, so that the slope also covers what
    // rounding down added. From -0.5 to 131069.5 the span is 131070, the slope 2, the highest
    // pixel 65535, the largest error 1.
    const double span = static_cast<double>(range.maxValue) - kept.intercept;
    kept.slopeText = formatPreciseDecimalString(span / kHighestUnsigned, DecimalRounding::Up);
    kept.slope = parseDecimalString(kept.slopeText);
    // The extremes' pixels by the very map that makes every pixel.
    float extremes[2] = {range.minValue, range.maxValue};
    IntensityMap::forStoredValues(kept.intercept, kept.slope, kLowestUnsigned, kHighestUnsigned).apply(extremes, 2);
    kept.lowest = extremes[0];
    kept.highest = extremes[1];
    kept.largestError = kept.slope / 2.0;
    return kept;
}

// The stored bits that the dataset's format gives the pixels' magnitudes.
bool formatHolds(std::uint16_t bitsStored, std::uint16_t representation, float highest)
{
    // The sign takes one bit: 12 stored bits hold up to 2047 signed, 4095 unsigned.
    const int magnitudeBits = representation == kSignedRepresentation ? bitsStored - 1 : bitsStored;
    return bitsStored >= 1 && bitsStored <= kWordBits && highest < std::ldexp(1.0f, magnitudeBits);
}

OFCondition putFormat(DcmItem* dataset, std::uint16_t representation, std::uint16_t bitsStored)
{
    OFCondition put = dataset->putAndInsertUint16(DCM_PixelRepresentation, representation);
    if (put.good())
        put = dataset->putAndInsertUint16(DCM_BitsStored, bitsStored);
    if (put.good())
        put = dataset->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bitsStored - 1));
    return put;
}

}  // namespace

KeptValues keptValuesFor(const IntensityRange& range)
{
    // All 7s are exact, pixel 7; all 0.25s go to alikeValues. Equal ends must not reach
    // linearValues, where the span, and with it the slope, could be 0.
    if (range.wholeNumbers && fitsSixteenBits(range))
        return exactValues(range);
    if (range.minValue == range.maxValue)
        return alikeValues(range);
    return linearValues(range);
}

IntensityMap keptValuesMap(const KeptValues& kept)
{
    return IntensityMap::forStoredValues(kept.intercept, kept.slope, kept.lowest, kept.highest);
}

PixelValueRange keptPixelRange(const KeptValues& kept)
{
    // Through int32_t, since a negative float has no defined conversion to an unsigned type: -1000
    // becomes the word 64536, which reads as -1000 when signed.
    const std::uint16_t words[2] = {static_cast<std::uint16_t>(static_cast<std::int32_t>(kept.lowest)),
                                    static_cast<std::uint16_t>(static_cast<std::int32_t>(kept.highest))};
    PixelValueRange range;
    range.add(words, 2);
    return range;
}

bool applyKeptValues(DcmItem* dataset, const KeptValues& kept, std::string& reason)
{
    OFCondition put = EC_Normal;
    const std::uint16_t representation = readUint16(dataset, DCM_PixelRepresentation);
    const std::uint16_t bitsStored = readUint16(dataset, DCM_BitsStored);
    // With 12 unsigned bits in the dataset, a highest pixel of 3000 leaves the format alone and
    // 5000 widens it.
    if (kept.signedPixels())
        put = putFormat(dataset, kSignedRepresentation, kWordBits);
    else if (!formatHolds(bitsStored, representation, kept.highest))
        put = putFormat(dataset, kUnsignedRepresentation, kWordBits);
    if (put.good())
        put = dataset->putAndInsertOFStringArray(DCM_RescaleSlope, kept.slopeText.c_str());
    if (put.good())
        put = dataset->putAndInsertOFStringArray(DCM_RescaleIntercept, kept.interceptText.c_str());
    // The first failed put skips the later ones; what was put before it stays in the dataset.
    if (put.bad()) {
        reason = put.text();
        return false;
    }
    for (const DcmTagKey& tag : {DCM_ModalityLUTSequence, DCM_PixelPaddingValue, DCM_PixelPaddingRangeLimit})
        dataset->findAndDeleteElement(tag);
    return true;
}

}  // namespace slicegraft
