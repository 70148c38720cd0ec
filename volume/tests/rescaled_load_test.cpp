/*
 * Writes ANALYZE header and image pairs to a scratch folder and checks that reading them slice by
 * slice gives the voxels, or the failure, of loading the whole volume. The streamed side has a
 * fixed order: open the source, size a band from its grid, pass over the voxels to find the
 * intensity map, then read again through the map view and the resampled view. The whole-volume
 * side loads, rescales and resamples a FloatVolume in place, and the two are compared bit for bit.
 * The last tests feed runs held in memory straight to IntensityScan.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <newmat/newmat.h>

#include "pixels/intensity_map_view.h"
#include "pixels/intensity_scan.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_header.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/intensity_map_search.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// The range the finite voxels are stretched to: the smallest goes to kLow and the largest to
// kHigh. Both sides of a comparison must be given the same pair.
constexpr double kLow = 0.0;
constexpr double kHigh = 2048.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Compares bytes, not values: a NaN equals a NaN of the same bits, which == would deny, and 0
// differs from -0. The counts and sizes are checked first, so memcmp cannot run past the end of
// the smaller volume.
bool sameBits(const FloatVolume& a, const FloatVolume& b)
{
    return a.voxelCount() == b.voxelCount() && a.dims()[0] == b.dims()[0] && a.dims()[1] == b.dims()[1] &&
        a.dims()[2] == b.dims()[2] && std::memcmp(a.voxels(), b.voxels(), sizeof(float) * a.voxelCount()) == 0;
}

struct RescaledCase {
    const char* name;
    std::int16_t datatype;
    std::int16_t dims[3];
    // Values by voxel index; indexes past the list repeat it from the start,
    // with the index added so that most voxels differ.
    std::vector<double> values;
};

// Spreads the short list of a case over its whole volume. The list must hold at least one value,
// as its length is a divisor here.
std::vector<double> voxelValues(const RescaledCase& c)
{
    // The 16-bit sizes are widened to int before they are multiplied, so 1000 * 33 * 2 = 66000
    // fits.
    const int count = c.dims[0] * c.dims[1] * c.dims[2];
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) {
        // With the five values of "bytes", voxel 5 takes 3 again and becomes 3 + 5 = 8, and voxel
        // 97 takes 17 and adds 0. NaN, the infinities and 3e38 absorb the added number, so they
        // recur unchanged through the volume.
        const double base = c.values[i % c.values.size()];
        values[i] = i < static_cast<int>(c.values.size()) ? base : base + (i % 97);
    }
    return values;
}

class RescaledLoad : public ::testing::TestWithParam<RescaledCase> { };

// Works on its own copy of the run, which must not be empty, since back() needs an element.
std::vector<float> withLast(std::vector<float> values, float last)
{
    values.back() = last;
    return values;
}

}  // namespace

// The streamed pipeline (the source, its first pass, the map view, and -r's
// resample over it) must give exactly the voxels of loading the whole
// volume, then rescaling it, then resampling it.
TEST_P(RescaledLoad, StreamedEqualsLoadingThenRescaling)
{
    const RescaledCase& c = GetParam();
    for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
        SCOPED_TRACE(std::string(c.name) + " " + byteOrderName(order));
        ScratchFolder folder;
        const std::string base = folder.file("volume");
        writePair(base, volumeHeader(order, c.dims[0], c.dims[1], c.dims[2], c.datatype).bytes,
                  imageBytes(c.datatype, voxelValues(c), order));

        FloatVolume expected;
        ASSERT_TRUE(expected.loadAnalyze(base + ".img"));
        rescaleIntensity(expected, kLow, kHigh);
        // Loading and rescaling in one call has to match the two separate steps above.
        FloatVolume fused;
        ASSERT_TRUE(fused.loadAnalyzeRescaled(base + ".img", kLow, kHigh));
        EXPECT_TRUE(sameBits(fused, expected));

        AnalyzeSliceSource source;
        ASSERT_TRUE(source.open(base + ".img"));
        // The band is sized from the grid, so the source must be open by now.
        SliceBuffer band;
        ASSERT_TRUE(allocateBand(source.grid(), band));
        IntensityMap map;
        ASSERT_TRUE(findIntensityMap(source, band, kLow, kHigh, map));
        IntensityMapView mapped(source, map);
        EXPECT_TRUE(sameBits(allVoxels(mapped), allVoxels(expected)));

        // The "bytes" case goes from 7x5x3 to 10x3x6: more columns, fewer rows, twice the slices.
        // The + 1 keeps at least one row however few there are.
        ResampledView resampled(mapped);
        ASSERT_TRUE(resampled.open(c.dims[0] + 3, c.dims[1] / 2 + 1, c.dims[2] * 2));
        // This changes expected in place, so the comparison with the map view alone has to come
        // before it.
        ASSERT_TRUE(expected.resample(c.dims[0] + 3, c.dims[1] / 2 + 1, c.dims[2] * 2));
        EXPECT_TRUE(sameBits(allVoxels(resampled), allVoxels(expected)));
    }
}

// The name of a case becomes the end of its test's name, so it must be unique and made of letters,
// digits and underscores. In "huge_span" the distance between the extremes is 6e38, more than a
// float can hold, though both extremes fit.
INSTANTIATE_TEST_SUITE_P(
    Volumes, RescaledLoad,
    ::testing::Values(
        RescaledCase{"bytes", DT_UNSIGNED_CHAR, {7, 5, 3}, {3, 200, 17, 0, 255}},
        RescaledCase{"shorts_over_several_blocks", DT_SIGNED_SHORT, {40, 30, 3}, {-1000, 5, 3071, -1024, 0}},
        RescaledCase{"shorts_over_several_bands", DT_SIGNED_SHORT, {900, 40, 2}, {-32768, 5, 32767, -1024, 0}},
        RescaledCase{"bytes_over_several_bands", DT_UNSIGNED_CHAR, {1000, 33, 2}, {9, 200, 17}},
        RescaledCase{"constant_shorts", DT_SIGNED_SHORT, {6, 4, 3}, {-7}},
        RescaledCase{"floats", DT_FLOAT, {33, 31, 4}, {0.25, -7.5, 1e6, 3.0, -2e5}},
        RescaledCase{"nan_first", DT_FLOAT, {9, 9, 2}, {kNaN, 1.0, 2.0, 3.0}},
        RescaledCase{"nan_and_infinities", DT_FLOAT, {9, 9, 2}, {1.0, kNaN, kInf, -kInf, 4.0}},
        RescaledCase{"constant", DT_FLOAT, {6, 4, 3}, {7.5}},
        RescaledCase{"huge_span", DT_FLOAT, {6, 4, 3}, {-3e38, 3e38, 1.0}}),
    [](const ::testing::TestParamInfo<RescaledCase>& info) { return std::string(info.param.name); });

// One pair that cannot be loaded, with what both ways of loading must report. make is a plain
// function pointer, so the lambdas that fill it can capture nothing.
struct FailedLoadCase {
    const char* name;
    // Makes the pair under base, or what stands in for it.
    void (*make)(const std::string& base);
    VolumeFailure failure;
    // The reason less the folder's path, which comes first in it.
    const char* reason;
};

// Writes the values as a single row, so {1, 2} is a 2x1x1 volume. The count goes into a 16-bit
// size and so must not pass 32767.
void writeFloats(const std::string& base, const std::vector<double>& values)
{
    writePair(base, volumeHeader(ByteOrder::host, static_cast<std::int16_t>(values.size()), 1, 1, DT_FLOAT).bytes,
              imageBytes(DT_FLOAT, values, ByteOrder::host));
}

// A failed assertion returns from this function only; the test that called it goes on.
void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// The streamed pipeline fails as the whole-volume load does, with the same
// reasons; a FIFO is refused at once rather than waited on.
TEST(RescaledLoadFailure, GivesItsReasonAsTheWholeLoadDoes)
{
    const std::vector<FailedLoadCase> cases = {
        {"image_short_of_its_second_slice",
         [](const std::string& base) {
             // The header promises 4 * 4 * 2 = 32 voxels and the image holds 24: the first slice
             // of 16 and half of the second.
             writePair(base, volumeHeader(ByteOrder::host, 4, 4, 2, DT_SIGNED_SHORT).bytes,
                       imageBytes(DT_SIGNED_SHORT, std::vector<double>(24, 9.0), ByteOrder::host));
         },
         VolumeFailure::ImageTooShort, ""},
        {"absent", [](const std::string&) {}, VolumeFailure::PairFileMissing, ""},
        {"header_a_fifo",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             // mkfifo refuses a path that exists, so the header just written has to go first. The
             // image stays in place, which leaves the header as the only fault.
             std::remove((base + ".hdr").c_str());
             makeFifo(base + ".hdr");
         },
         VolumeFailure::NotRegularFile, "/volume.hdr is not a regular file"},
        {"image_a_fifo",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             std::remove((base + ".img").c_str());
             makeFifo(base + ".img");
         },
         VolumeFailure::NotRegularFile, "/volume.img is not a regular file"},
        {"header_a_folder",
         [](const std::string& base) {
             writeFloats(base, {1, 2});
             std::remove((base + ".hdr").c_str());
             ASSERT_EQ(mkdir((base + ".hdr").c_str(), 0700), 0);
         },
         VolumeFailure::NotRegularFile, "/volume.hdr is not a regular file"},
        {"nan_and_infinities_only",
         [](const std::string& base) {
             // Header and image length agree here, so opening succeeds and the failure has to come
             // from the search for the extremes.
             writeFloats(base, {kNaN, kInf, -kInf, kNaN});
         },
         VolumeFailure::NoFiniteVoxel, "no voxel holds a finite value (all are NaN or infinite)"},
    };
    for (const FailedLoadCase& c : cases) {
        ScratchFolder folder;
        const std::string base = folder.file("volume");
        c.make(base);
        // file("") ends in a slash, so the slash that opens the reason is skipped to avoid
        // doubling it. A reason without that slash names no path and is compared as it stands.
        const std::string expected = *c.reason == '/' ? folder.file("") + (c.reason + 1) : c.reason;

        FloatVolume volume;
        const VolumeStatus whole = volume.loadAnalyzeRescaled(base + ".img", kLow, kHigh);
        EXPECT_EQ(whole.kind(), c.failure) << c.name;
        EXPECT_EQ(whole.reason(), expected) << c.name;

        AnalyzeSliceSource source;
        // Each later step runs only if the one before succeeded, so streamed ends up holding the
        // first failure.
        VolumeStatus streamed = source.open(base + ".img");
        SliceBuffer band;
        if (streamed)
            streamed = allocateBand(source.grid(), band);
        IntensityMap map;
        if (streamed)
            streamed = findIntensityMap(source, band, kLow, kHigh, map);
        EXPECT_EQ(streamed.kind(), c.failure) << c.name;
        EXPECT_EQ(streamed.reason(), expected) << c.name;
    }
}

// Cut into pieces anywhere, the scan finds what one scan of the whole run
// finds: the extremes of the finite voxels and their first indices.
TEST(IntensityScan, GivesTheSameExtremesAndFirstIndicesInAnyPieces)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The filler runs from 0 - 500 = -500 to 1012 - 500 = 512, so the 600 and -600 set below are
    // the extremes.
    std::vector<float> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>((i * 7919) % 1013) - 500.0f;
    // A scan that started its extremes from the first voxel would be stuck with NaN, and the
    // infinity after it must not count as the maximum.
    values[0] = nan;
    values[1] = inf;
    values[2] = 600.0f;
    values[2100] = -600.0f;
    values[4000] = -600.0f;  // equal to the minimum: the first one stays
    values[3500] = 600.0f;
    values[3000] = -inf;
    for (std::size_t i = 1024; i < 2048; ++i)
        values[i] = nan;  // a whole block

    // The last piece may be short: 4999 leaves a piece of one voxel, and 1024 leaves one of 904.
    for (std::size_t piece : {1u, 2u, 7u, 1000u, 1024u, 1500u, 4999u, 5000u}) {
        IntensityScan scan;
        for (std::size_t start = 0; start < values.size(); start += piece)
            scan.add(values.data() + start, std::min(piece, values.size() - start));
        ASSERT_TRUE(scan.foundFinite()) << piece;
        EXPECT_TRUE(scan.foundNonFinite()) << piece;
        EXPECT_EQ(scan.minValue, -600.0f) << piece;
        // The index counts from the start of the run, not of the piece: in pieces of 1500 this
        // voxel is at place 600 of the second piece.
        EXPECT_EQ(scan.minIndex, 2100) << piece;
        EXPECT_EQ(scan.maxValue, 600.0f) << piece;
        EXPECT_EQ(scan.maxIndex, 2) << piece;
    }
}

TEST(IntensityScan, TellsWhetherItMetAFiniteAndANonFiniteVoxel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> values;
        bool finite;
        bool nonFinite;
    };
    // The two flags are independent, so the cases cover each alone and both together. The largest
    // float and its negative still count as finite, and the lone infinity at index 1029 lies past
    // the first 1024 voxels, where a scan by blocks could miss it.
    const std::vector<Case> cases = {
        {"finite", {1, 2, 3}, true, false},
        {"largest_finite", {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()}, true, false},
        {"nan_last", {1, 2, nan}, true, true},
        {"minus_infinity_after_a_block", withLast(std::vector<float>(1030, 1.0f), -inf), true, true},
        {"only_nan_and_infinities", {nan, inf, -inf}, false, true},
        {"long_nan", std::vector<float>(3000, nan), false, true},
    };
    for (const Case& c : cases) {
        IntensityScan scan;
        scan.add(c.values.data(), c.values.size());
        EXPECT_EQ(scan.foundFinite(), c.finite) << c.name;
        EXPECT_EQ(scan.foundNonFinite(), c.nonFinite) << c.name;
    }
    // An empty run may come with a null pointer; it must set neither flag.
    IntensityScan empty;
    empty.add(nullptr, 0);
    EXPECT_FALSE(empty.foundFinite());
    EXPECT_FALSE(empty.foundNonFinite());
}

}  // namespace slicegraft
