// --keep-values: the Rescale Slope and Intercept texts and the pixels of the
// extremes for hand-computed ranges, the DS texts rounded to the side asked
// for, the pixel format each reference's format becomes, and what a reader
// gets back from the written texts.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <gtest/gtest.h>

#include "dicom/attribute_readers.h"
#include "dicom/value_texts.h"
#include "pixels/kept_values.h"
#include "pixels/pixel_words.h"
#include "tests/support/dicom_values.h"
#include "writing/series_attributes.h"

namespace slicegraft {

namespace {

// Down and Up mean towards minus and plus infinity, not towards and away from zero: -2/3 goes Down
// to -0.6666666666667, the larger magnitude. The cases hold the exact text; the loop then checks
// the length and, by reading the text back, the side.
TEST(PreciseDecimalString, HoldsTheMostDigitsOnTheSideAskedFor)
{
    // A float on purpose: widened to double it has more digits than fit, so the three roundings
    // can differ. The double 0.1 would not show this, its text being plain 0.1.
    const float tenth = 0.1f;  // 0.100000001490116119...
    struct Case {
        double value;
        DecimalRounding rounding;
        const char* text;
    };
    const Case cases[] = {
        // Fourteen digits fit: the nearest rounds up, so Down takes one unit off.
        {tenth, DecimalRounding::Nearest, "0.10000000149012"},
        {tenth, DecimalRounding::Down, "0.10000000149011"},
        {tenth, DecimalRounding::Up, "0.10000000149012"},
        {2.0 / 3.0, DecimalRounding::Down, "0.66666666666666"},
        {2.0 / 3.0, DecimalRounding::Up, "0.66666666666667"},
        // The sign takes a digit's place.
        {-2.0 / 3.0, DecimalRounding::Up, "-0.6666666666666"},
        {-2.0 / 3.0, DecimalRounding::Down, "-0.6666666666667"},
        // 40001 / 65535 = 0.610376134889753...: the nearest lies below.
        {40001.0 / 65535.0, DecimalRounding::Up, "0.61037613488976"},
        // An exponent leaves eleven digits.
        {1e-5 / 3.0, DecimalRounding::Up, "3.3333333334e-06"},
        {1e-5 / 3.0, DecimalRounding::Down, "3.3333333333e-06"},
        {1e300, DecimalRounding::Nearest, "1e+300"},
        {-32768.0, DecimalRounding::Down, "-32768"},
        {-1024.25, DecimalRounding::Down, "-1024.25"},
    };
    for (const Case& c : cases) {
        const std::string text = formatPreciseDecimalString(c.value, c.rounding);
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_LE(text.size(), kMaxDecimalStringLength);
        // Nearest has no such check, since its text may lie on either side of the value.
        if (c.rounding == DecimalRounding::Down) {
            EXPECT_LE(parseDecimalString(text), c.value) << text;
        } else if (c.rounding == DecimalRounding::Up) {
            EXPECT_GE(parseDecimalString(text), c.value) << text;
        }
    }
    // Spaces around the number are skipped and an exponent is read.
    EXPECT_EQ(parseDecimalString(" -3.5e2 "), -350.0);
    EXPECT_EQ(parseDecimalString(""), 0.0);
}

// wholeNumbers is the caller's word and is not worked out from the two limits: 0 to 5 with false
// is a range whose values between may be fractions, and it is mapped linearly.
IntensityRange rangeOf(float minValue, float maxValue, bool wholeNumbers, bool nonFinite = false)
{
    IntensityRange range;
    range.minValue = minValue;
    range.maxValue = maxValue;
    range.wholeNumbers = wholeNumbers;
    range.nonFinite = nonFinite;
    return range;
}

// Three outcomes are covered. Whole numbers within 0 to 65535 or -32768 to 32767 are their own
// pixels, with slope 1 and intercept 0. Other ranges are spread over pixels 0 to 65535 with the
// slope (max - min) / 65535. A range of a single value that is not stored as it is gets slope 1,
// that value as intercept, and pixel 0.
TEST(KeptValuesFor, StoresWholeNumbersAsTheyAreAndMapsTheRestOnto16Bits)
{
    struct Case {
        const char* name;
        IntensityRange range;
        bool exact;
        const char* slope;
        const char* intercept;
        // The pixels of the least and greatest value as the format reads them, so -1024 here and
        // not its unsigned word 64512.
        float lowest, highest;
        // Half the written slope for a linear map, since a value lies at most half a step from the
        // nearest pixel's; 0 where the values come back unchanged.
        double largestError;
    };
    const Case cases[] = {
        {"HU", rangeOf(-1024, 709, true), true, "1", "0", -1024, 709, 0},
        {"labels", rangeOf(0, 5, true), true, "1", "0", 0, 5, 0},
        {"all of unsigned", rangeOf(0, 65535, true), true, "1", "0", 0, 65535, 0},
        {"all of signed", rangeOf(-32768, 32767, true), true, "1", "0", -32768, 32767, 0},
        // Whole but in neither range: 40001 / 65535 rounded up.
        {"whole beyond 16 bits", rangeOf(-1, 40000, true), false, "0.61037613488976", "-1", 0, 65535,
         0.61037613488976 / 2},
        // 5 / 65535 = 7.62951094834821e-05: with its exponent, eleven digits,
        // the nearest below.
        {"whole numbers not known", rangeOf(0, 5, false), false, "7.6295109484e-05", "0", 0, 65535,
         7.6295109484e-05 / 2},
        // 1733.75 / 65535 = 0.0264553292133974...: the nearest text lies above.
        {"HU with fractions", rangeOf(-1024.25f, 709.5f, false), false, "0.0264553292134", "-1024.25", 0, 65535,
         0.0264553292134 / 2},
        // The least value's nearest text lies above it: one unit down, and the
        // least value, 5e-15 above the intercept, is pixel 0.
        {"a tenth", rangeOf(0.1f, 100.1f, false), false, "0.00152590216637", "0.10000000149011", 0, 65535,
         0.00152590216637 / 2},
        {"alike", rangeOf(7.5f, 7.5f, false), false, "1", "7.5", 0, 0, 0},
        {"alike and whole beyond 16 bits", rangeOf(100000, 100000, true), false, "1", "100000", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptValues kept = keptValuesFor(c.range);
        EXPECT_EQ(kept.exact, c.exact);
        EXPECT_EQ(kept.slopeText, c.slope);
        EXPECT_EQ(kept.interceptText, c.intercept);
        // The numbers must be those that the texts read back as, not the quotient before rounding.
        // Pixels computed with a slope that differs from the written one would drift from what a
        // reader recovers, most of all at the high pixels, where the difference is multiplied by
        // up to 65535.
        EXPECT_EQ(kept.slope, parseDecimalString(c.slope));
        EXPECT_EQ(kept.intercept, parseDecimalString(c.intercept));
        EXPECT_EQ(kept.lowest, c.lowest);
        EXPECT_EQ(kept.highest, c.highest);
        EXPECT_DOUBLE_EQ(kept.largestError, c.largestError);
        // Of these cases only the two stored as they are with a least value below 0 are signed.
        // The range -1 to 40000 is not: its intercept carries the -1, and its pixels start at 0.
        EXPECT_EQ(kept.signedPixels(), c.lowest < 0);
    }
}

// From the written texts a reader gets every value back within half a step
// (whole numbers exactly): values across the range, their pixels by the map
// (the words' unsigned values, read in the format's reading), read back as a
// reader reads them.
TEST(KeptValuesFor, AReaderRecoversEachValueWithinHalfAStep)
{
    // The ranges strain the arithmetic in different ways. -3e38 to 3e38 is wider than the largest
    // float, 1e-30 to 2e-30 has steps near 1.5e-35, and between 1000 and 1000.0625 floats lie
    // 2^-14 apart, much wider than the step of about 9.5e-7.
    const IntensityRange ranges[] = {
        rangeOf(-1024.25f, 709.5f, false), rangeOf(0.1f, 100.1f, false),   rangeOf(-1, 40000, true),
        rangeOf(-3e38f, 3e38f, false),     rangeOf(1e-30f, 2e-30f, false), rangeOf(1000.0f, 1000.0625f, false),
        rangeOf(-1024, 709, true),
    };
    for (const IntensityRange& range : ranges) {
        const KeptValues kept = keptValuesFor(range);
        SCOPED_TRACE(kept.slopeText + " " + kept.interceptText);
        const IntensityMap map = keptValuesMap(kept);
        // Taken from the texts and not from kept.slope and kept.intercept, because the texts are
        // what a reader of the written series has.
        const double slope = parseDecimalString(kept.slopeText);
        const double intercept = parseDecimalString(kept.interceptText);
        for (int i = 0; i <= 1000; ++i) {
            const double fraction = i / 1000.0;
            // The width is taken in double: 3e38 - -3e38 would be infinite in float, and the
            // samples with it.
            float value = static_cast<float>(range.minValue + fraction * (double(range.maxValue) - range.minValue));
            // Keeps the sample within the limits the map was made for, however the sum rounds.
            value = std::fmin(std::fmax(value, range.minValue), range.maxValue);
            // The samples fall between whole numbers, which an exact range does not hold: for
            // -1024 to 709, i = 1 gives about -1022.27, rounded to -1022. The range -1 to 40000 is
            // not exact, so its samples keep their fractions and must still come back within half
            // a step.
            if (kept.exact)
                value = std::round(value);
            float word = value;
            map.apply(&word, 1);
            // These three checks come before the cast below, which is defined only for a word that
            // fits 16 bits and would hide a fraction by cutting it off.
            ASSERT_GE(word, 0.0f);
            ASSERT_LE(word, 65535.0f);
            ASSERT_EQ(word, std::trunc(word));
            const auto bits = static_cast<std::uint16_t>(word);
            // Reads the same 16 bits as the format says: -1022 is stored as the word 64514, and
            // the signed reading makes it -1022 again.
            const double pixel = kept.signedPixels() ? static_cast<std::int16_t>(bits) : bits;
            const double read = slope * pixel + intercept;
            // The factor leaves room for rounding in this sum only. Where largestError is 0 the
            // product stays 0, so an exact range must come back with no difference at all.
            ASSERT_LE(std::fabs(read - value), kept.largestError * (1 + 1e-9)) << value;
        }
    }
}

// A reference as applyKeptValues meets it: a pixel format and rescale that it may have to replace,
// a window that it must leave, and a padding value and a modality table that it must remove.
std::unique_ptr<DcmDataset> datasetOfFormat(Uint16 representation, Uint16 bitsStored)
{
    auto dataset = std::make_unique<DcmDataset>();
    dataset->putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset->putAndInsertUint16(DCM_BitsStored, bitsStored);
    dataset->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bitsStored - 1));
    dataset->putAndInsertUint16(DCM_PixelRepresentation, representation);
    dataset->putAndInsertString(DCM_RescaleSlope, "1");
    dataset->putAndInsertString(DCM_RescaleIntercept, "-1024");
    dataset->putAndInsertString(DCM_WindowCenter, "40");
    dataset->putAndInsertString(DCM_WindowWidth, "400");
    // The standard lets this attribute be US or SS, so the tag names the one meant. The value 0 is
    // also the pixel of the least value in the labels and linear cases, which a reader would
    // otherwise take for padding.
    dataset->putAndInsertUint16(DcmTag(DCM_PixelPaddingValue, EVR_US), 0);
    DcmItem* item = nullptr;
    // Only the sequence's presence matters here. The item belongs to the dataset, so nothing is to
    // be freed.
    dataset->findOrCreateSequenceItem(DCM_ModalityLUTSequence, item);
    return dataset;
}

// The reference's format stays where it holds the pixels; otherwise they get 16 bits, signed only
// if one lies below 0. Unsigned 12 bits end at 4095 and signed 12 bits at 2047, hence the pairs on
// either side of those limits.
TEST(ApplyKeptValues, GivesThePixelsAFormatThatHoldsThem)
{
    struct Case {
        const char* name;
        IntensityRange range;
        Uint16 representation, bitsStored;  // the reference's
        Uint16 outRepresentation, outBitsStored;
    };
    // Negative pixels are expected in 16 bits even where 12 signed bits span the range, as in the
    // second case: the word of -1024 is 0xFC00, which has bits set above bit 11.
    const Case cases[] = {
        {"HU into 12-bit unsigned", rangeOf(-1024, 709, true), 0, 12, 1, 16},
        {"HU into 12-bit signed", rangeOf(-1024, 709, true), 1, 12, 1, 16},
        {"labels into 12-bit unsigned", rangeOf(0, 5, true), 0, 12, 0, 12},
        {"labels into 16-bit signed", rangeOf(0, 5, true), 1, 16, 1, 16},
        {"4095 into 12 bits", rangeOf(0, 4095, true), 0, 12, 0, 12},
        {"4096 into 12 bits", rangeOf(0, 4096, true), 0, 12, 0, 16},
        {"2047 into 12 signed bits", rangeOf(0, 2047, true), 1, 12, 1, 12},
        {"2048 into 12 signed bits", rangeOf(0, 2048, true), 1, 12, 0, 16},
        {"40000 into 16 signed bits", rangeOf(0, 40000, true), 1, 16, 0, 16},
        {"linear into 12 bits", rangeOf(0.5f, 99.5f, false), 0, 12, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since applyKeptValues changes the dataset in place.
        std::unique_ptr<DcmDataset> d = datasetOfFormat(c.representation, c.bitsStored);
        const KeptValues kept = keptValuesFor(c.range);
        std::string reason;
        ASSERT_TRUE(applyKeptValues(d.get(), kept, reason)) << reason;
        EXPECT_EQ(readUint16(d.get(), DCM_PixelRepresentation), c.outRepresentation);
        EXPECT_EQ(readUint16(d.get(), DCM_BitsStored), c.outBitsStored);
        // The high bit has to move with the bits stored: 12 bits end at bit 11, 16 at bit 15.
        EXPECT_EQ(readUint16(d.get(), DCM_HighBit), c.outBitsStored - 1);
        EXPECT_EQ(valueText(d.get(), DCM_RescaleSlope), kept.slopeText);
        EXPECT_EQ(valueText(d.get(), DCM_RescaleIntercept), kept.interceptText);
        // A reader would apply these in place of the rescale, or take the
        // reference's stored values for padding.
        EXPECT_FALSE(d->tagExists(DCM_ModalityLUTSequence));
        EXPECT_FALSE(d->tagExists(DCM_PixelPaddingValue));
        // The window stays as the reference has it.
        EXPECT_EQ(valueText(d.get(), DCM_WindowCenter), "40");
        EXPECT_EQ(valueText(d.get(), DCM_WindowWidth), "400");
    }
}

// The wording depends on the outcome: stored as they are, mapped linearly, or all alike. An error
// is named only where there is one, and the note on NaN and infinities only where the range has
// nonFinite set.
TEST(KeptValuesPhrase, SaysHowTheValuesWereStored)
{
    struct Case {
        IntensityRange range;
        const char* phrase;
    };
    // In the last case the intercept is the nearest text, 0.10000000149012, although it lies above
    // the value: with a single value no pixel can fall below 0. The error named is that small
    // distance. In the linear case it is half the slope, 0.0264553292134 / 2.
    const Case cases[] = {
        {rangeOf(-1024, 709, true), "values -1024 to 709 stored as they are (rescale slope 1, intercept 0)"},
        {rangeOf(0, 5, true, true),
         "values 0 to 5 stored as they are (rescale slope 1, intercept 0); NaN and -infinity stored as 0, "
         "+infinity as 5"},
        {rangeOf(-1024.25f, 709.5f, false),
         "values -1024.25 to 709.5 mapped linearly onto 0 to 65535 with rescale slope 0.0264553292134 and "
         "intercept -1024.25, largest error 0.0132277"},
        {rangeOf(7.5f, 7.5f, false), "values all 7.5, stored as 0 with rescale intercept 7.5"},
        {rangeOf(0.1f, 0.1f, false),
         "values all 0.1, stored as 0 with rescale intercept 0.10000000149012, largest error 3.88578e-15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keptValuesPhrase(c.range, keptValuesFor(c.range)), c.phrase);
    // A long description on purpose: a path of 255 characters, limits near the largest float, a
    // linear map and the note on non-finite values.
    DerivationFacts facts;
    facts.sourcePath = std::string(255, 'v');
    facts.mode = "same-geometry";
    facts.resampled = true;
    facts.valueMapping = keptValuesPhrase(rangeOf(-3.4e38f, 3.4e38f, false, true),
                                          keptValuesFor(rangeOf(-3.4e38f, 3.4e38f, false, true)));
    // 1024 characters is the most that the description's value type, ST, may hold.
    EXPECT_LE(derivationDescription(facts).size(), 1024u);
}

// A run of kept values writes the pixels of the extremes, and its series'
// range is theirs in the reading of the format it gives: signed where a
// pixel lies below 0, unsigned otherwise.
TEST(KeptPixelRange, IsThatOfTheExtremesInTheFormatsReading)
{
    struct Case {
        const char* name;
        IntensityRange range;
        // 32 bits, because the expected values run from below 0 up to 65535, which no 16-bit type
        // spans.
        std::int32_t smallest, largest;
    };
    const Case cases[] = {
        {"HU", rangeOf(-1024, 709, true), -1024, 709}, {"HU with NaN", rangeOf(-1024, 709, true, true), -1024, 709},
        {"40000", rangeOf(0, 40000, true), 0, 40000},  {"linear", rangeOf(0.5f, 99.5f, false, true), 0, 65535},
        {"alike", rangeOf(7.5f, 7.5f, false), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptValues kept = keptValuesFor(c.range);
        const PixelValueRange range = keptPixelRange(kept);
        // The range must be asked for in the reading that the format gets. Read as unsigned, the
        // pixel -1024 would be 64512 and no longer the smallest; read as signed, 65535 would be
        // -1.
        EXPECT_EQ(range.smallest(kept.signedPixels()), c.smallest);
        EXPECT_EQ(range.largest(kept.signedPixels()), c.largest);
    }
}

}  // namespace

}  // namespace slicegraft
