/*
 * Checks the texts, numbers and attributes that describe an output series, first as plain values
 * and then inside DCMTK datasets. Tables of input and expected output cover image types, UID
 * roots, descriptions and series numbers. The smallest and largest pixel words are followed from a
 * volume through SliceWords and scanPixelWords into a PixelValueRange, or taken from the volume's
 * intensity range by extremeWordsRange, which must agree with the scan where it gives a result.
 * describeWrittenPixels and applySeriesAttributes then put such values into a dataset, from which
 * the tests read them back.
 */
#include "writing/series_attributes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include "dicom/instance_uids.h"
#include "dicom/value_texts.h"
#include "pixels/intensity_map_view.h"
#include "pixels/pixel_words.h"
#include "tests/support/dicom_values.h"
#include "tests/support/in_memory_reference.h"
#include "volume/slice_buffer.h"
#include "writing/pixel_module.h"

namespace slicegraft {

namespace {

// An absent attribute gives EVR_UNKNOWN, so a comparison with US or SS fails with a message
// instead of following a null pointer.
DcmEVR vrOf(DcmItem* item, const DcmTagKey& tag)
{
    DcmElement* element = nullptr;
    if (item->findAndGetElement(tag, element).bad() || element == nullptr)
        return EVR_UNKNOWN;
    return element->getVR();
}

// Derived sets the first two values, supplying them where the reference has fewer, and keeps the
// rest in order. ORIGINAL, PRIMARY, M, ND, MOSAIC becomes DERIVED, SECONDARY, M, ND.
TEST(ChangedImageType, DerivedKeepsTheDescriptiveValuesLessMosaic)
{
    struct Case {
        const char* reference;
        // Derived drops MOSAIC by itself: dropMosaic is false in each derived row below. The
        // second flag is for an image type that otherwise stays as it is.
        bool derived, dropMosaic;
        const char* expected;
    };
    // Two backslashes in a literal are one in the value, where it separates values. The row with
    // four in a run therefore has an empty second value, which must stay empty and keep its place
    // when MOSAIC goes.
    const Case cases[] = {
        {"ORIGINAL\\PRIMARY\\AXIAL", true, false, "DERIVED\\SECONDARY\\AXIAL"},
        {"ORIGINAL\\PRIMARY\\M\\ND\\MOSAIC", true, false, "DERIVED\\SECONDARY\\M\\ND"},
        {"ORIGINAL\\PRIMARY\\MOSAIC\\NORM", true, false, "DERIVED\\SECONDARY\\NORM"},
        {"ORIGINAL\\PRIMARY", true, false, "DERIVED\\SECONDARY"},
        {"ORIGINAL", true, false, "DERIVED\\SECONDARY"},
        {"", true, false, "DERIVED\\SECONDARY"},
        // Padding spaces are not part of a value.
        {"ORIGINAL \\PRIMARY \\MOSAIC \\OTHER ", true, false, "DERIVED\\SECONDARY\\OTHER"},
        // MOSAIC is a value of its own, not a part of one.
        {"ORIGINAL\\PRIMARY\\MOSAICS", true, false, "DERIVED\\SECONDARY\\MOSAICS"},
        // Without derived, MOSAIC goes wherever it stands: readers de-mosaic on the value.
        {"ORIGINAL\\PRIMARY\\M\\MOSAIC", false, true, "ORIGINAL\\PRIMARY\\M"},
        {"MOSAIC\\PRIMARY", false, true, "PRIMARY"},
        {"ORIGINAL \\\\MOSAIC\\NORM", false, true, "ORIGINAL\\\\NORM"},
        {"ORIGINAL\\PRIMARY\\MOSAIC", false, false, "ORIGINAL\\PRIMARY\\MOSAIC"},
    };
    for (const Case& c : cases) {
        ImageTypeChange change;
        change.derived = c.derived;
        change.dropMosaic = c.dropMosaic;
        EXPECT_EQ(changedImageType(c.reference, change), c.expected) << c.reference;
    }
}

TEST(DerivationDescription, NamesTheFileTheModeAndTheMap)
{
    DerivationFacts facts;
    // Only the last part of the path may reach the text; the folders, here with a patient-like
    // p01, are left out.
    facts.sourcePath = "/data/p01/registered ct.img";
    facts.mode = "same-geometry";
    facts.valueMapping = linearMappingPhrase(-1024.0, 709.0, 0.0, 2048.0);
    EXPECT_EQ(derivationDescription(facts),
              "Pixel data replaced by slicegraft from the volume registered ct.img in same-geometry mode; "
              "values -1024 to 709 mapped linearly onto 0 to 2048.");
    // The accented letter is two bytes in UTF-8 and the line feed is a third. Each byte outside
    // printable ASCII becomes one question mark, hence three of them.
    facts.sourcePath = "seg\xc3\xa9\n.hdr";
    facts.mode = "resliced";
    facts.resampled = true;
    // Equal source limits leave no width to map linearly, so the phrase gives the one value and
    // the lower output limit it is written as.
    facts.valueMapping = linearMappingPhrase(0.125, 0.125, 0.0, 2048.0);
    EXPECT_EQ(derivationDescription(facts),
              "Pixel data replaced by slicegraft from the volume seg???.hdr, resampled (nearest neighbour) to the "
              "reference's size, in resliced mode; values all 0.125, written as 0.");
}

// Takes the longest parts together: a name of 255 characters, the usual limit of file systems, the
// resampling note, and limits near the ends of the float range. A DICOM short text (ST) holds at
// most 1024 characters.
TEST(DerivationDescription, FitsAShortTextForTheLongestFileName)
{
    DerivationFacts facts;
    facts.sourcePath = std::string(255, 'v');
    facts.mode = "same-geometry";
    facts.resampled = true;
    facts.valueMapping = linearMappingPhrase(-3.40282e38, 3.40282e38, 0.0, 2048.0);
    EXPECT_LE(derivationDescription(facts).size(), 1024u);
}

// Two faults are told apart: text that is no UID or is too long, and well-formed text whose first
// numbers name no existing arc. Nothing is trimmed or repaired, so a trailing space or a leading
// zero is refused.
TEST(UidRoot, TakesValidUidTextThatLeavesRoomForTheSuffixUnderAnExistingArc)
{
    constexpr UidRootFault kNone = UidRootFault::None;
    constexpr UidRootFault kText = UidRootFault::NotUidText;
    constexpr UidRootFault kArcs = UidRootFault::NoSuchArcs;
    // The two 32-digit numbers near the end are within the length limit, so they must fail for
    // their arc. They are also far beyond 64 bits, so a check that converts the number must not
    // let it wrap to a small, valid one.
    const std::pair<std::string, UidRootFault> cases[] = {
        {"1.2.826.0.1.3680043.10.99", kNone},
        {"2.25", kNone},
        {"1.0.3", kNone},
        {std::string("2.") + std::string(30, '9'), kNone},  // 32 characters
        {std::string("2.") + std::string(31, '9'), kText},  // 33
        {"", kText},
        {"1.", kText},
        {".1", kText},
        {"1..2", kText},
        {"1.02", kText},
        {"01", kText},
        {"1.2a", kText},
        {"1,2", kText},
        {"1.2 ", kText},
        {"-1.2", kText},
        // The first number: 0, 1 or 2; under 0 or 1 a second below 40.
        {"2", kNone},
        {"2.40", kNone},
        {"2.999999", kNone},
        {"0.39", kNone},
        {"1.39.7", kNone},
        {"0", kArcs},
        {"1", kArcs},
        {"0.40", kArcs},
        {"1.40.2", kArcs},
        {"1.100", kArcs},
        {"3", kArcs},
        {"3.1", kArcs},
        {"10.1", kArcs},
        {std::string(32, '9'), kArcs},
        {"12345678901234567890123456789012", kArcs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uidRootFault(c.first), c.second) << c.first;
    // A UID has at most 64 characters. A dot and 20 digits for the run, then a dot and 10 digits
    // for the file, take 32 of them and leave 32 for the root.
    EXPECT_EQ(kMaxUidRootLength, 32u);
}

// The series UID is the root and the run number; an instance adds the file number, which is the
// index plus one. Index 0 ends in .1 and index 41 in .42.
TEST(InstanceUids, UnderARootAreTheRunAndTheFileNumber)
{
    const InstanceUids uids("1.2.826.0.1.3680043.10.99", 4711);
    EXPECT_EQ(uids.seriesUid(), "1.2.826.0.1.3680043.10.99.4711");
    EXPECT_EQ(uids.instanceUid(0), "1.2.826.0.1.3680043.10.99.4711.1");
    EXPECT_EQ(uids.instanceUid(41), "1.2.826.0.1.3680043.10.99.4711.42");
    // The longest root, run number and file number make 64 characters.
    const std::string root = "2." + std::string(30, '9');
    const InstanceUids longest(root, std::numeric_limits<std::uint64_t>::max());
    // The file number is one above the index, so the index stops one short of the 32-bit maximum
    // for the number to reach 2147483647.
    const std::string uid = longest.instanceUid(std::numeric_limits<std::int32_t>::max() - 1);
    EXPECT_EQ(uid, root + ".18446744073709551615.2147483647");
    EXPECT_EQ(uid.size(), kMaxUidLength);
}

// Without --uid-root a run's UIDs are under the toolkit's instance root, with
// a number of the run's own: never the toolkit's UIDs, which share the host,
// the process (1 in every PID namespace) and the second.
TEST(InstanceUids, TheDefaultRootIsTheToolkitsInstanceRoot)
{
    EXPECT_EQ(std::string(toolkitUidRoot()), SITE_INSTANCE_UID_ROOT);
    EXPECT_EQ(uidRootFault(toolkitUidRoot()), UidRootFault::None);
    const InstanceUids uids(toolkitUidRoot(), 4711);
    EXPECT_EQ(uids.seriesUid(), std::string(SITE_INSTANCE_UID_ROOT) + ".4711");
    EXPECT_EQ(uids.instanceUid(2), std::string(SITE_INSTANCE_UID_ROOT) + ".4711.3");
    // An object made without arguments uses the toolkit's root and run number 0.
    EXPECT_EQ(InstanceUids().instanceUid(0), std::string(SITE_INSTANCE_UID_ROOT) + ".0.1");
    // The toolkit's own UIDs under that root have four numbers after it, ours
    // one or two: they never meet.
    const std::string toolkits = toolkitUid();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // UID begins with the root and a dot.
    ASSERT_EQ(toolkits.rfind(std::string(SITE_INSTANCE_UID_ROOT) + ".", 0), 0u) << toolkits;
    const std::string after = toolkits.substr(std::string(SITE_INSTANCE_UID_ROOT).size() + 1);
    // Three dots separate four numbers. A series UID of ours has one number after the root and an
    // instance UID two, so the count alone keeps them apart.
    EXPECT_EQ(std::count(after.begin(), after.end(), '.'), 3) << toolkits;
}

TEST(InstanceUids, RunNumbersComeFromTheRandomSource)
{
    std::uint64_t first = 0, second = 0;
    std::string reason;
    // Drawing can fail and then gives a reason, so the numbers are compared only after both draws
    // have succeeded.
    ASSERT_TRUE(drawRunNumber(first, reason)) << reason;
    ASSERT_TRUE(drawRunNumber(second, reason)) << reason;
    EXPECT_NE(first, second);  // equal once in 2^64 draws
}

// A long string (LO) holds up to 64 characters, hence the rows of 64 and 65. The backslash is
// refused because it would split the text into two values. Tilde and space are the two ends of
// printable ASCII, and DEL, just past the tilde, is out.
TEST(SeriesValueText, DescriptionIsPrintableAsciiLongString)
{
    const std::pair<std::string, bool> cases[] = {
        {"Registered CT", true}, {std::string(64, 'd'), true}, {std::string(65, 'd'), false}, {"", false},
        {"a\\b", false},         {"tab\there", false},         {"caf\xc3\xa9", false},        {"~ !", true},
        {"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSeriesDescription(c.first), c.second) << c.first;
}

// The whole text has to be one number: a sign and leading zeros are accepted, but spaces,
// fractions, exponents and a sign alone are not. The limits are tried on both sides, 2147483647
// against 2147483648.
TEST(SeriesValueText, NumberIsASigned32BitInteger)
{
    const std::pair<const char*, std::int32_t> accepted[] = {
        {"901", 901},
        {"0", 0},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : accepted) {
        // No accepted row expects 99, so a parser that returned true without setting the number
        // would be caught.
        std::int32_t number = 99;
        EXPECT_TRUE(parseSeriesNumber(c.first, number)) << c.first;
        EXPECT_EQ(number, c.second) << c.first;
    }
    for (const char* refused :
         {"", "-", "+", "2147483648", "-2147483649", "1.5", "1e3", " 1", "1 ", "x", "99999999999999999999999"}) {
        std::int32_t number = 99;
        EXPECT_FALSE(parseSeriesNumber(refused, number)) << refused;
        // A refused text must leave the caller's number alone.
        EXPECT_EQ(number, 99) << refused;
    }
}

TEST(PixelValueRange, ReadsWordsUnsignedOrSigned)
{
    // 0xFFFE is 65534 unsigned and -2 signed; 0x8000 is 32768 and -32768.
    const std::uint16_t words[] = {5, 0xFFFE, 2048, 0x8000, 0};
    PixelValueRange range;
    EXPECT_TRUE(range.empty());
    // The words are added once, without saying how they are to be read; the reading is chosen when
    // asking. In signed order they are -32768, -2, 0, 5, 2048, so the largest unsigned word,
    // 65534, is neither end of the signed range.
    range.add(words, 5);
    ASSERT_FALSE(range.empty());
    EXPECT_EQ(range.smallest(false), 0);
    EXPECT_EQ(range.largest(false), 65534);
    EXPECT_EQ(range.smallest(true), -32768);
    EXPECT_EQ(range.largest(true), 2048);
}

// Extremes sit where a loop over blocks of 1024 words could miss them: at the start of a block and
// at the very end of the remainder.
TEST(PixelValueRange, AddsRunsOfAnyLength)
{
    std::vector<std::uint16_t> words(2500, 100);
    words[1024] = 7;    // the first word after a whole block
    words[2499] = 900;  // the last of the rest
    PixelValueRange range;
    range.add(words.data(), 1024);
    EXPECT_EQ(range.smallest(false), 100);
    // These 1476 words are one block of 1024 and 452 left over. The 7 is the first of them and the
    // 900 the last, and both must join what the first call found.
    range.add(words.data() + 1024, 1476);
    EXPECT_EQ(range.smallest(false), 7);
    EXPECT_EQ(range.largest(false), 900);
    // Adding no words changes nothing, in particular not the smallest value.
    range.add(words.data(), 0);
    EXPECT_EQ(range.smallest(true), 7);
}

// Starting at 12 keeps 0 out of the plain ramp, so a 0 found by a scan must come from a replaced
// voxel.
float ramp(int index)
{
    return static_cast<float>(index % 1000) + 12.0f;  // 12 to 1011
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A ramp of 3000 voxels (or 3000 voxels of fill) with some voxels replaced.
FloatVolume rampVolume(const std::vector<std::pair<int, float>>& replaced, std::optional<float> fill)
{
    FloatVolume volume;
    // 10 * 10 * 30 voxels are three full rounds of the ramp. The check is an EXPECT because ASSERT
    // needs a function that returns void.
    EXPECT_TRUE(volume.resize(10, 10, 30));
    for (int i = 0; i < volume.voxelCount(); ++i)
        volume.voxels()[i] = fill ? *fill : ramp(i);
    // Replacements come after the ramp or the fill, which would otherwise overwrite them.
    for (const auto& voxel : replaced)
        volume.voxels()[voxel.first] = voxel.second;
    return volume;
}

// That volume as a source.
struct RampSource {
    explicit RampSource(const std::vector<std::pair<int, float>>& replaced, std::optional<float> fill = std::nullopt)
        : volume(rampVolume(replaced, fill)), source(volume)
    {
    }
    // Has to be declared before source: members are initialised in the order of declaration, and
    // source is built from this volume.
    FloatVolume volume;
    FloatVolumeSource source;
};

TEST(ScanPixelWords, IsThatOfEveryVoxelAsWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> voxels;  // (index, value) over the ramp
        // Both readings of the same words. They differ only where a word is 0x8000 or more, that
        // is for the voxels 40000 and -1.6.
        std::int32_t unsignedSmallest, unsignedLargest, signedSmallest, signedLargest;
    };
    // Rounding adds 0.5 and truncates: 0.4 gives 0.9 and the word 0, 2047.6 gives 2048.1 and 2048,
    // and -0.5 gives exactly 0, so it does not wrap.
    const Case cases[] = {
        {"the ramp", {}, 12, 1011, 12, 1011},
        {"rounded half up", {{5, 0.4f}, {2999, 2047.6f}}, 0, 2048, 0, 2048},
        {"-0.5 is still 0", {{7, -0.5f}}, 0, 1011, 0, 1011},
        // 40000 is -25536 signed; -1.6 + 0.5 truncates to -1, the word 65535
        // (-1 signed); NaN becomes 0.
        {"a word beyond 32767", {{0, 40000.0f}}, 12, 40000, -25536, 1011},
        {"a negative voxel", {{1, -1.6f}}, 12, 65535, -1, 1011},
        {"a NaN voxel", {{3, kNaN}}, 0, 1011, 0, 1011},
    };
    for (const Case& c : cases) {
        RampSource ramp(c.voxels);
        SliceWords words(ramp.source);
        ASSERT_TRUE(words.prepare());
        PixelValueRange range;
        ASSERT_TRUE(scanPixelWords(words, range)) << c.name;
        ASSERT_FALSE(range.empty()) << c.name;
        EXPECT_EQ(range.smallest(false), c.unsignedSmallest) << c.name;
        EXPECT_EQ(range.largest(false), c.unsignedLargest) << c.name;
        EXPECT_EQ(range.smallest(true), c.signedSmallest) << c.name;
        EXPECT_EQ(range.largest(true), c.signedLargest) << c.name;
    }
}

TEST(ScanPixelWords, PassesOnTheSourcesFailure)
{
    RampSource ramp({});
    // The failure is set before prepare, which still succeeds; it is the scan that meets it. The
    // scan must then return false, so that a range of only some slices is not taken for the whole
    // volume's.
    ramp.source.failAtRead = 2;
    SliceWords words(ramp.source);
    ASSERT_TRUE(words.prepare());
    PixelValueRange range;
    EXPECT_FALSE(scanPixelWords(words, range));
}

// The first pass's extremes give the words' range where that is exact, and
// then the range that scanning the mapped words finds; elsewhere nothing.
TEST(ExtremeWordsRange, IsTheScannedRangeWhereItIsKnown)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> voxels;  // over the ramp
        // When set, this value replaces the whole ramp before the single voxels are put in.
        std::optional<float> fill;
        double low, high;
        // Where this is false the two expected words are placeholders: the loop goes on to the
        // next case before it compares them.
        bool known;
        std::int32_t smallest, largest;  // the scan's, in either reading
    };
    // Laid out by hand, so that each case reads at a glance.
    // clang-format off
    const Case cases[] = {
        {"the ramp onto 0..2048", {}, std::nullopt, 0.0, 2048.0, true, 0, 2048},
        // NaN and -infinity map to low, +infinity to high: within the extremes.
        {"NaN and infinities", {{4, kNaN}, {9, -kInfinity}, {2000, kInfinity}}, std::nullopt, 0.0, 2048.0, true, 0,
         2048},
        // Words below 0 wrap to 65436 and more: not in order.
        {"a map whose words wrap", {}, std::nullopt, -100.0, 2048.0, false, 0, 0},
        // All finite voxels alike map to low, but +infinity to high, beyond them.
        {"alike but for +infinity", {{0, kInfinity}}, 5.0f, 0.0, 2048.0, false, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RampSource ramp(c.voxels, c.fill);
        SliceBuffer band;
        ASSERT_TRUE(allocateBand(ramp.source.grid(), band));
        IntensityRange range;
        ASSERT_TRUE(findIntensityRange(ramp.source, band, range));
        // For the plain ramp 12 maps to 0 and 1011 to 2048, so the ends of the input range give
        // the ends of the words without a second pass.
        const IntensityMap map = IntensityMap::forRange(range, c.low, c.high);
        const std::optional<PixelValueRange> extremes = extremeWordsRange(map, range);
        // In the last case the finite extremes are 5 and 5, both mapped to 0, yet the infinite
        // voxel becomes 2048. A range of 0 to 0 would be false, so no range may be given.
        EXPECT_EQ(extremes.has_value(), c.known);
        if (!extremes)
            continue;
        // The scan reads the volume through the same map, which gives an independent result to
        // hold the shortcut against.
        IntensityMapView mapped(ramp.source, map);
        SliceWords words(mapped);
        ASSERT_TRUE(words.prepare());
        PixelValueRange scanned;
        ASSERT_TRUE(scanPixelWords(words, scanned));
        // Words from 0 to 2048 read the same signed and unsigned, so one pair of expected values
        // serves both.
        for (bool signedPixels : {false, true}) {
            EXPECT_EQ(extremes->smallest(signedPixels), c.smallest);
            EXPECT_EQ(extremes->largest(signedPixels), c.largest);
            EXPECT_EQ(scanned.smallest(signedPixels), c.smallest);
            EXPECT_EQ(scanned.largest(signedPixels), c.largest);
        }
    }
}

// A dataset with the given pixel words and format, and the four pixel value
// attributes of a reference that described other pixels.
std::unique_ptr<DcmDataset> datasetWithPixels(const std::vector<Uint16>& words, Uint16 representation,
                                              bool withImageValues, bool withSeriesValues)
{
    auto dataset = std::make_unique<DcmDataset>();
    dataset->putAndInsertUint16(DCM_PixelRepresentation, representation);
    dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
    if (withImageValues) {
        // The VR is named because these attributes may be US or SS. Starting from US lets the
        // signed test see the change to SS. The numbers 17 and 3000 are in none of the tests'
        // pixel words, so a value left over is noticed.
        dataset->putAndInsertUint16(DcmTag(DCM_SmallestImagePixelValue, EVR_US), 17);
        dataset->putAndInsertUint16(DcmTag(DCM_LargestImagePixelValue, EVR_US), 3000);
    }
    if (withSeriesValues) {
        dataset->putAndInsertUint16(DcmTag(DCM_SmallestPixelValueInSeries, EVR_US), 1);
        dataset->putAndInsertUint16(DcmTag(DCM_LargestPixelValueInSeries, EVR_US), 4095);
    }
    return dataset;
}

TEST(DescribeWrittenPixels, ReplacesWhatTheReferenceHasWithTheVrOfThePixels)
{
    // 0xFFF0 is 65520 unsigned and -16 signed, so it is the largest word in one reading and the
    // smallest in the other. 0xFF00 below does the same for the series, as 65280 and -256.
    const std::vector<Uint16> words = {300, 12, 0xFFF0, 2048};
    const std::uint16_t seriesWords[] = {0, 2048, 0xFF00};
    PixelValueRange series;
    series.add(seriesWords, 3);
    for (Uint16 representation : {0, 1}) {
        SCOPED_TRACE(representation);
        std::unique_ptr<DcmDataset> d = datasetWithPixels(words, representation, true, true);
        std::string reason;
        // The image's values come from the pixel data in the dataset, the series' values from the
        // range passed in, which the caller has to gather over all slices.
        ASSERT_TRUE(describeWrittenPixels(d.get(), &series, reason)) << reason;
        // The VR has to follow the pixel representation: -16 cannot be held by US, nor 65520 by
        // SS.
        const DcmEVR vr = representation == 1 ? EVR_SS : EVR_US;
        for (const DcmTagKey& tag : {DCM_SmallestImagePixelValue, DCM_LargestImagePixelValue,
                                     DCM_SmallestPixelValueInSeries, DCM_LargestPixelValueInSeries})
            EXPECT_EQ(vrOf(d.get(), tag), vr) << tag.toString();
        EXPECT_EQ(valueText(d.get(), DCM_SmallestImagePixelValue), representation == 1 ? "-16" : "12");
        EXPECT_EQ(valueText(d.get(), DCM_LargestImagePixelValue), representation == 1 ? "2048" : "65520");
        EXPECT_EQ(valueText(d.get(), DCM_SmallestPixelValueInSeries), representation == 1 ? "-256" : "0");
        EXPECT_EQ(valueText(d.get(), DCM_LargestPixelValueInSeries), representation == 1 ? "2048" : "65280");
    }
}

// Only attributes that the reference already has are rewritten, even when a series range is at
// hand.
TEST(DescribeWrittenPixels, AddsNothingTheReferenceLacks)
{
    std::unique_ptr<DcmDataset> d = datasetWithPixels({1, 2}, 0, false, false);
    PixelValueRange series;
    const std::uint16_t one = 1;
    series.add(&one, 1);
    std::string reason;
    ASSERT_TRUE(describeWrittenPixels(d.get(), &series, reason));
    for (const DcmTagKey& tag : {DCM_SmallestImagePixelValue, DCM_LargestImagePixelValue,
                                 DCM_SmallestPixelValueInSeries, DCM_LargestPixelValueInSeries})
        EXPECT_FALSE(d->tagExists(tag)) << tag.toString();
    // Without a series range the series' values stay; the image's follow.
    d = datasetWithPixels({1, 2}, 0, true, true);
    // A null range is allowed. The image's smallest value turns from 17 into 1, while the series'
    // 1 and 4095 are those the reference came with.
    ASSERT_TRUE(describeWrittenPixels(d.get(), nullptr, reason));
    EXPECT_EQ(valueText(d.get(), DCM_SmallestImagePixelValue), "1");
    EXPECT_EQ(valueText(d.get(), DCM_SmallestPixelValueInSeries), "1");
    EXPECT_EQ(valueText(d.get(), DCM_LargestPixelValueInSeries), "4095");
}

TEST(ApplySeriesAttributes, TheDefaultLeavesTheSeriesAsTheReferenceHasIt)
{
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    DcmDataset* d = file->getDataset();
    d->putAndInsertString(DCM_SeriesDescription, "Body 1.25mm STD");
    d->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
    std::string reason;
    // Default attributes ask for no change, and an empty source adds no source sequence either.
    ASSERT_TRUE(applySeriesAttributes(d, SeriesAttributes(), SourceInstance(), reason)) << reason;
    EXPECT_EQ(valueText(d, DCM_SeriesDescription), "Body 1.25mm STD");
    EXPECT_EQ(valueText(d, DCM_ImageType), "ORIGINAL\\PRIMARY\\AXIAL");
    EXPECT_FALSE(d->tagExists(DCM_SeriesNumber));
    EXPECT_FALSE(d->tagExists(DCM_DerivationDescription));
    EXPECT_FALSE(d->tagExists(DCM_SourceImageSequence));
}

TEST(ApplySeriesAttributes, WritesTheDescriptionNumberAndDerivation)
{
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    DcmDataset* d = file->getDataset();
    d->putAndInsertString(DCM_SeriesDescription, "Body 1.25mm STD");
    d->putAndInsertString(DCM_SeriesNumber, "3");
    d->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\M\\ND\\MOSAIC");
    // A reference that is derived itself names its own sources: replaced.
    for (int i = 0; i < 2; ++i) {
        DcmItem* item = nullptr;
        // Item number -2 appends a new item, so the reference starts with two sources.
        ASSERT_TRUE(d->findOrCreateSequenceItem(DCM_SourceImageSequence, item, -2).good());
        item->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.9");
    }
    SeriesAttributes attributes;
    attributes.description = "Registered CT";
    attributes.number = -901;
    attributes.derived = true;
    attributes.derivationDescription = "Pixel data replaced.";
    // The reference made here is an MR image, so finding the CT class afterwards shows that the
    // source comes from this argument and not from the dataset being changed.
    const SourceInstance source{UID_CTImageStorage, "1.2.826.0.1.5"};
    std::string reason;
    ASSERT_TRUE(applySeriesAttributes(d, attributes, source, reason)) << reason;
    EXPECT_EQ(valueText(d, DCM_SeriesDescription), "Registered CT");
    EXPECT_EQ(valueText(d, DCM_SeriesNumber), "-901");
    EXPECT_EQ(valueText(d, DCM_ImageType), "DERIVED\\SECONDARY\\M\\ND");
    EXPECT_EQ(valueText(d, DCM_DerivationDescription), "Pixel data replaced.");
    DcmSequenceOfItems* sources = nullptr;
    ASSERT_TRUE(d->findAndGetSequence(DCM_SourceImageSequence, sources).good());
    // One item, where appending to the two old ones would give three.
    ASSERT_EQ(sources->card(), 1u);
    EXPECT_EQ(valueText(sources->getItem(0), DCM_ReferencedSOPClassUID), UID_CTImageStorage);
    EXPECT_EQ(valueText(sources->getItem(0), DCM_ReferencedSOPInstanceUID), "1.2.826.0.1.5");
}

TEST(SourceInstance, IsTheDatasetsClassAndInstance)
{
    std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
    // The source has to be read before the file is saved as an output instance, because saving
    // replaces its SOP instance UID.
    const SourceInstance source = sourceInstanceOf(file->getDataset());
    EXPECT_EQ(source.sopClassUid, UID_MRImageStorage);
    EXPECT_EQ(source.sopInstanceUid, valueText(file->getDataset(), DCM_SOPInstanceUID).c_str());
    // A null dataset is accepted and gives an empty instance UID.
    EXPECT_TRUE(sourceInstanceOf(nullptr).sopInstanceUid.empty());
}

}  // namespace

}  // namespace slicegraft
