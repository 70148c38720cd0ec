/*
 * Checks the in-memory behaviour of a float volume: sizing, indexing, voxel size, copying,
 * intensity range, rescaling and resampling. Most tests build a volume from a list of voxels in
 * index order, run one operation and compare the whole result with a list of expected values. The
 * comparisons are exact, so the rescaling cases pin down the rounding of the arithmetic and not
 * just its approximate outcome. Operations that refuse their input are also checked for leaving
 * dimensions and voxels as they were.
 */
#include "volume/tests/float_volume.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// NaN is unequal even to itself, so it appears among the inputs but not in a list of expected
// voxels, where the comparison would fail.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A volume whose voxels, in index order, are values.
FloatVolume volumeOf(std::int32_t nx, std::int32_t ny, std::int32_t nz, const std::vector<float>& values)
{
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // volume; EXPECT takes their place. The count has to match because the copy below writes as
    // many floats as the list holds.
    FloatVolume volume;
    EXPECT_TRUE(volume.resize(nx, ny, nz));
    EXPECT_EQ(static_cast<std::size_t>(volume.voxelCount()), values.size());
    std::copy(values.begin(), values.end(), volume.voxels());
    return volume;
}

// Returns a copy, which a later change to the volume does not affect.
std::vector<float> voxelsOf(const FloatVolume& volume)
{
    return std::vector<float>(volume.voxels(), volume.voxels() + volume.voxelCount());
}

// Increasing values, so that a voxel tells its source index.
std::vector<float> ramp(std::int32_t count)
{
    // Single precision holds whole numbers exactly up to 2^24, far above the counts used here, so
    // no two source indices share a value.
    std::vector<float> values(count);
    for (std::int32_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(i);
    return values;
}

std::string significant15(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

}  // namespace

TEST(FloatVolumeResize, StartsEmptyAndZeroFillsNewDimensions)
{
    FloatVolume volume;
    EXPECT_EQ(volume.voxelCount(), 0);
    EXPECT_FALSE(volume.voxels());
    EXPECT_FALSE(volume.hasVoxelSize());

    ASSERT_TRUE(volume.resize(3, 4, 5));
    EXPECT_EQ(volume.voxelCount(), 60);
    EXPECT_EQ(voxelsOf(volume), std::vector<float>(60, 0.0f));

    volume.fill(2.5f);
    // Resizing to the dimensions a volume already has must keep both the buffer and its contents,
    // through the array overload as well.
    const float* buffer = volume.voxels();
    const std::int32_t same[3] = {3, 4, 5};
    ASSERT_TRUE(volume.resize(same));
    EXPECT_EQ(volume.voxels(), buffer);
    EXPECT_EQ(voxelsOf(volume), std::vector<float>(60, 2.5f));

    // 5 x 4 x 3 also makes 60 voxels, so this shows that the dimensions decide whether the voxels
    // are cleared, not the voxel count.
    ASSERT_TRUE(volume.resize(5, 4, 3));
    EXPECT_EQ(volume.dims()[0], 5);
    EXPECT_EQ(volume.dims()[2], 3);
    EXPECT_EQ(voxelsOf(volume), std::vector<float>(60, 0.0f));
}

TEST(FloatVolumeResize, RefusesSizesWithoutAVolumeAndKeepsTheOldOne)
{
    struct Sizes {
        std::int32_t nx, ny, nz;
    };
    // The sizes must be checked one by one as well as by their product: 3 * -4 * -5 is 60, which
    // looks like a valid count. 46341 * 46341 is 2147488281, which is 4634 more than a signed
    // 32-bit count can hold.
    const std::vector<Sizes> cases = {
        {0, 4, 5},
        {3, 0, 5},
        {3, 4, 0},
        {-3, 4, 5},
        {3, -4, -5},
        {65536, 32768, 1},                     // 2^31 voxels
        {2147483647, 2147483647, 2147483647},  // overflows 64 bits too
        {46341, 46341, 1},                     // just beyond 2^31 - 1
    };
    FloatVolume volume = volumeOf(2, 1, 1, {7, 8});
    for (const Sizes& c : cases) {
        EXPECT_FALSE(volume.resize(c.nx, c.ny, c.nz)) << c.nx << " " << c.ny << " " << c.nz;
        EXPECT_EQ(volume.voxelCount(), 2);
        EXPECT_EQ(volume.dims()[0], 2);
        EXPECT_EQ(volume.dims()[1], 1);
        EXPECT_EQ(volume.dims()[2], 1);
        EXPECT_EQ(voxelsOf(volume), (std::vector<float>{7, 8}));
    }
}

TEST(FloatVolumeVoxel, XVariesFastestThenYThenZ)
{
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(3, 4, 5));
    // Index 2 + 3 * (1 + 4 * 0) = 5. The three sizes differ, so a formula that mixes up two axes
    // reaches another element.
    volume.voxel(2, 1, 0) = 1.0f;
    volume.voxel(0, 3, 2) = 2.0f;
    volume.voxel(2, 3, 4) = 3.0f;
    EXPECT_EQ(volume.voxels()[2 + 3 * 1], 1.0f);
    EXPECT_EQ(volume.voxels()[0 + 3 * (3 + 4 * 2)], 2.0f);
    EXPECT_EQ(volume.voxels()[59], 3.0f);
    // Reading through a const reference selects the const access, which must refer to the same
    // element, here 3 * (3 + 4 * 2) = 33, and not to a copy.
    const FloatVolume& view = volume;
    EXPECT_EQ(&view.voxel(0, 3, 2), &volume.voxels()[33]);
}

// The narrowing happens at the call, three in a row, as in the driver: a
// compiler that pairs adjacent (float) conversions wrongly shows up here.
TEST(FloatVolumeVoxelSize, HoldsSinglePrecisionSizesSetOnce)
{
    const char* texts[3] = {"0.3", "0.7", "0.1"};
    double sizes[3];
    for (int axis = 0; axis < 3; ++axis)
        sizes[axis] = std::strtod(texts[axis], nullptr);

    FloatVolume volume;
    volume.setVoxelSize((float)sizes[0], (float)sizes[1], (float)sizes[2]);
    ASSERT_TRUE(volume.hasVoxelSize());
    EXPECT_EQ(significant15(volume.voxelSize(0)), "0.300000011920929");
    EXPECT_EQ(significant15(volume.voxelSize(1)), "0.699999988079071");
    EXPECT_EQ(significant15(volume.voxelSize(2)), "0.100000001490116");

    // The first sizes win: a second call changes nothing.
    volume.setVoxelSize(2.0f, 3.0f, 4.0f);
    EXPECT_EQ(significant15(volume.voxelSize(0)), "0.300000011920929");
    EXPECT_EQ(significant15(volume.voxelSize(2)), "0.100000001490116");
}

TEST(FloatVolumeCopy, TakesDimensionsAndVoxelsButNotTheVoxelSize)
{
    FloatVolume source = volumeOf(2, 3, 1, {1, 2, 3, 4, 5, 6});
    source.setVoxelSize(0.5f, 0.5f, 2.0f);
    FloatVolume target;
    // The target has a size of its own before the copy, so the checks below can tell a size that
    // was kept from one that was taken over.
    target.setVoxelSize(1.0f, 1.0f, 1.0f);

    ASSERT_TRUE(target.copyFrom(source));
    EXPECT_EQ(target.dims()[0], 2);
    EXPECT_EQ(target.dims()[1], 3);
    EXPECT_EQ(target.dims()[2], 1);
    EXPECT_EQ(voxelsOf(target), voxelsOf(source));
    EXPECT_EQ(target.voxelSize(0), 1.0);
    EXPECT_EQ(target.voxelSize(2), 1.0);
    // The voxels are copied into a separate buffer, so filling the source later does not reach the
    // target before the next copy.
    EXPECT_NE(target.voxels(), source.voxels());

    FloatVolume unsized;
    ASSERT_TRUE(unsized.copyFrom(source));
    EXPECT_FALSE(unsized.hasVoxelSize());

    // Same dimensions: the target's buffer stays and gets the values.
    const float* buffer = target.voxels();
    source.fill(9.0f);
    ASSERT_TRUE(target.copyFrom(source));
    EXPECT_EQ(target.voxels(), buffer);
    EXPECT_EQ(voxelsOf(target), std::vector<float>(6, 9.0f));

    // Copying a volume onto itself must succeed and keep the voxels.
    ASSERT_TRUE(target.copyFrom(target));
    EXPECT_EQ(voxelsOf(target), std::vector<float>(6, 9.0f));

    // A source without voxels is refused, and the target keeps what it had instead of becoming
    // empty.
    const FloatVolume empty;
    EXPECT_FALSE(target.copyFrom(empty));
    EXPECT_EQ(voxelsOf(target), std::vector<float>(6, 9.0f));
}

// Indices count from zero in the order of values, and the name identifies the case in failure
// messages.
struct RangeCase {
    std::string name;
    std::vector<float> values;
    float min;
    std::int32_t minIndex;
    float max;
    std::int32_t maxIndex;
};

// Long enough for several passes of the voxel scan's blocks plus a remainder.
constexpr std::int32_t kLongVolume = 3000;

// The background fills the whole volume first, then each listed index gets its own value.
std::vector<float> longVolume(float background, const std::vector<std::pair<std::int32_t, float>>& set)
{
    std::vector<float> values(kLongVolume, background);
    for (const auto& entry : set)
        values[entry.first] = entry.second;
    return values;
}

TEST(FloatVolumeIntensityRange, FindsFirstOccurrencesOfTheFiniteVoxelsOnly)
{
    // On a tie the lowest index counts: in the first case 1 stands at 1 and 3, and 9 at 2 and 4,
    // giving indices 1 and 2. The long cases repeat this with ties far apart, at neighbouring
    // indices 1023 and 1024, and with an extreme in the last voxel. A case without a finite voxel
    // expects four zeros, the state of the matrix before results are stored.
    const std::vector<RangeCase> cases = {
        {"worked", {5, 1, 9, 1, 9}, 1, 1, 9, 2},
        {"one_voxel", {-4}, -4, 0, -4, 0},
        {"all_equal", {3, 3, 3}, 3, 0, 3, 0},
        {"first_is_extreme", {9, 1, 5}, 1, 1, 9, 0},
        {"nan_later_ignored", {3, kNaN, 1, 7, kNaN}, 1, 2, 7, 3},
        {"nan_first_ignored", {kNaN, 1, 2}, 1, 1, 2, 2},
        {"infinities_ignored", {0, -kInfinity, kInfinity, 2}, 0, 0, 2, 3},
        {"infinity_first_ignored", {kInfinity, -kInfinity, 4, kNaN, -4}, -4, 4, 4, 2},
        {"no_finite_voxel", {kNaN, kInfinity, -kInfinity}, 0, 0, 0, 0},
        {"long_ties_across_blocks", longVolume(0.5f, {{1023, 7}, {1024, 7}, {1500, -5}, {2500, -5}}), -5, 1500, 7,
         1023},
        {"long_extreme_in_remainder", longVolume(0.5f, {{2999, 8}, {2048, -1}}), -1, 2048, 8, 2999},
        {"long_nan_first", longVolume(0.5f, {{0, kNaN}, {100, 9}, {2000, -9}}), -9, 2000, 9, 100},
        {"long_nan_background", longVolume(kNaN, {{1500, 3}, {1600, -kInfinity}, {2100, -2}, {2999, 3}}), -2, 2100, 3,
         1500},
        {"long_infinity_beside_extremes", longVolume(1, {{10, kInfinity}, {11, 6}, {2047, -kInfinity}, {2048, -6}}), -6,
         2048, 6, 11},
        {"long_ramp", ramp(kLongVolume), 0, 0, 2999, 2999},
    };
    for (const RangeCase& c : cases) {
        const FloatVolume volume = volumeOf(static_cast<std::int32_t>(c.values.size()), 1, 1, c.values);
        // Passed without a size: intensityRange gives it its two rows and columns.
        NEWMAT::Matrix range;
        volume.intensityRange(range);
        ASSERT_EQ(range.Nrows(), 2) << c.name;
        ASSERT_EQ(range.Ncols(), 2) << c.name;
        EXPECT_EQ(range(1, 1), c.min) << c.name;
        EXPECT_EQ(range(1, 2), c.minIndex) << c.name;
        EXPECT_EQ(range(2, 1), c.max) << c.name;
        EXPECT_EQ(range(2, 2), c.maxIndex) << c.name;
    }
}

struct RescaleCase {
    std::vector<float> values;
    double low;
    double high;
    std::vector<float> expected;
};

// Expected values worked out by hand in exact binary fractions:
// -1000..3000: scale = float(2048/4000) = 8589935 * 2^-24, offset = float(1000 *
//   scale) = 512; -1000 * scale + 512 = -408 * 2^-24 = -51 * 2^-21; 3000 *
//   scale + 512 = 2048 + 1224 * 2^-24, which rounds to 2048.
// 100..4095: scale = float(2048/3995) = 8600685 * 2^-24, offset = float(-100 *
//   scale) = -13438570 * 2^-18; then 100 -> 20 * 2^-24; 1000 -> 7740616520 *
//   2^-24, rounded to 15118392 * 2^-15; 4095 -> 34359736595 * 2^-24, rounded
//   to 16777215 * 2^-13.
TEST(FloatVolumeRescale, MapsTheRangeWithSinglePrecisionFactors)
{
    // In the first case the scale is 2048 / 4 = 512 and the offset 512, so 0 maps to 512. The
    // other two show that finite voxels are not clamped to the ends: rounding puts -1000 slightly
    // below 0 and 4095 slightly below 2048.
    const std::vector<RescaleCase> cases = {
        {{-1, 0, 3}, 0, 2048, {0, 512, 2048}},
        {{-1000, 0, 3000}, 0, 2048, {-0x1.98p-16f, 512, 2048}},
        {{100, 1000, 4095}, 0, 2048, {0x1.4p-20f, 0x1.cd607p+8f, 0x1.fffffep+10f}},
    };
    for (const RescaleCase& c : cases) {
        FloatVolume volume = volumeOf(3, 1, 1, c.values);
        rescaleIntensity(volume, c.low, c.high);
        EXPECT_EQ(voxelsOf(volume), c.expected) << c.values[0] << " " << c.values[2];
    }
    // These tie the hexadecimal literals above to their decimal values.
    EXPECT_EQ(-0x1.98p-16f, -0.000024318695068359375f);
    EXPECT_EQ(0x1.cd607p+8f, 461.376708984375f);
    EXPECT_EQ(0x1.fffffep+10f, 2047.9998779296875f);
}

// The block-wise pass must treat each voxel alike wherever it lies.
TEST(FloatVolumeRescale, MapsEveryVoxelOfALongVolume)
{
    // The values repeat with period three, which shares no factor with a power of two, so over
    // successive blocks of such a length each value meets each position in a block.
    std::vector<float> values(kLongVolume);
    for (std::int32_t i = 0; i < kLongVolume; ++i)
        values[i] = (i % 3 == 0) ? -1.0f : (i % 3 == 1 ? 0.0f : 3.0f);
    FloatVolume volume = volumeOf(10, 15, 20, values);
    rescaleIntensity(volume, 0, 2048);
    for (std::int32_t i = 0; i < kLongVolume; ++i)
        ASSERT_EQ(volume.voxels()[i], (i % 3 == 0) ? 0.0f : (i % 3 == 1 ? 512.0f : 2048.0f)) << i;
}

// Spans below (high - low) / FLT_MAX, whose scale is beyond single precision:
// scale and offset stay in double precision.
// 0..2^-149: scale 2048 * 2^149 = 2^160, offset 0.
// 2^-149..3 * 2^-149: scale 2048 / 2^-148 = 2^159, offset -2^-149 * 2^159 =
//   -1024; 2 * 2^-149 -> 2048 - 1024 = 1024.
// -2^-140..2^-140 onto 5..10: scale 5 / 2^-139, offset 5 + 2^-140 * 5 *
//   2^139 = 7.5; 0 -> 7.5.
// 0..2^-117 (2048 / 2^-117 = 2^128 is just beyond FLT_MAX): 2^-118 -> 1024;
//   0..2^-116 (scale 2^127) stays in single precision and maps alike.
TEST(FloatVolumeRescale, MapsASpanTooSmallForASinglePrecisionScale)
{
    // Spans such as 2^-149 and 2^-139 consist of subnormal numbers, below the smallest normal
    // float 2^-126. Arithmetic that flushed these to zero would see an empty range and fail here.
    // The rows for 2^-117 and 2^-116 lie on either side of the switch between double and single
    // precision.
    const std::vector<RescaleCase> cases = {
        {{0, 0x1p-149f, 0}, 0, 2048, {0, 2048, 0}},
        {{0x1p-149f, 0x3p-149f, 0x2p-149f}, 0, 2048, {0, 2048, 1024}},
        {{-0x1p-140f, 0x1p-140f, 0}, 5, 10, {5, 10, 7.5f}},
        {{0, 0x1p-117f, 0x1p-118f}, 0, 2048, {0, 2048, 1024}},
        {{0, 0x1p-116f, 0x1p-117f}, 0, 2048, {0, 2048, 1024}},
        // Beside NaN and the infinities, which take their ends.
        {{0, kNaN, 0x1p-149f, kInfinity, -kInfinity}, 0, 2048, {0, 0, 2048, 2048, 0}},
    };
    for (const RescaleCase& c : cases) {
        FloatVolume volume = volumeOf(static_cast<std::int32_t>(c.values.size()), 1, 1, c.values);
        rescaleIntensity(volume, c.low, c.high);
        EXPECT_EQ(voxelsOf(volume), c.expected) << c.values[0] << " " << c.values[1];
    }
}

TEST(FloatVolumeRescale, GivesLowWithoutAFiniteNonZeroRange)
{
    // With equal finite voxels the span is zero and no scale can be formed from it, so these
    // voxels take low. The last row has no finite voxel at all: rescaling a volume still maps NaN
    // and the infinities to their ends, whereas loadAnalyzeRescaled refuses such an image.
    const std::vector<RescaleCase> cases = {
        {{7, 7, 7}, 0, 2048, {0, 0, 0}},
        {{7, 7, 7}, 5, 10, {5, 5, 5}},
        // Beside NaN and the infinities, which still take their ends.
        {{7, kNaN, 7, kInfinity, -kInfinity}, 0, 2048, {0, 0, 0, 2048, 0}},
        {{7, kNaN, 7, kInfinity, -kInfinity}, 5, 10, {5, 5, 5, 10, 5}},
        {{kNaN, kInfinity, -kInfinity}, 0, 2048, {0, 2048, 0}},
    };
    for (const RescaleCase& c : cases) {
        FloatVolume volume = volumeOf(static_cast<std::int32_t>(c.values.size()), 1, 1, c.values);
        rescaleIntensity(volume, c.low, c.high);
        EXPECT_EQ(voxelsOf(volume), c.expected) << c.values[0] << " " << c.values[1];
    }
}

// The finite voxels set the range and map as in a volume of them alone (the
// worked cases above); NaN and -infinity take the low end, +infinity the high.
// 1..2: scale = 2048, offset = -2048, so 1 -> 0 and 2 -> 2048.
TEST(FloatVolumeRescale, MapsNaNAndInfinitiesToTheEnds)
{
    // In the last row 1..2 maps onto 5..10 with scale 5 and offset 0, so 1 gives 5 and 2 gives 10.
    // In the row starting with -1000, that voxel keeps its small rounding error below zero, while
    // -infinity gives exactly 0.
    const std::vector<RescaleCase> cases = {
        {{1, kInfinity, 2}, 0, 2048, {0, 2048, 2048}},
        {{-kInfinity, 1, 2}, 0, 2048, {0, 0, 2048}},
        {{kNaN, 1, 2}, 0, 2048, {0, 0, 2048}},
        {{kInfinity, 2, kNaN, 1}, 0, 2048, {2048, 2048, 0, 0}},
        {{-1000, kNaN, 0, kInfinity, 3000, -kInfinity}, 0, 2048, {-0x1.98p-16f, 0, 512, 2048, 2048, 0}},
        {{100, -kInfinity, 1000, kNaN, 4095}, 0, 2048, {0x1.4p-20f, 0, 0x1.cd607p+8f, 0, 0x1.fffffep+10f}},
        {{kNaN, 1, 2, kInfinity}, 5, 10, {5, 5, 10, 10}},
    };
    for (const RescaleCase& c : cases) {
        FloatVolume volume = volumeOf(static_cast<std::int32_t>(c.values.size()), 1, 1, c.values);
        rescaleIntensity(volume, c.low, c.high);
        EXPECT_EQ(voxelsOf(volume), c.expected) << c.values[0] << " " << c.values[1];
    }
}

// The same on a volume long enough for the vectorised blocks, with NaN and
// infinities in whole blocks and in the remainder: -1, 0, 3 map to 0, 512, 2048.
TEST(FloatVolumeRescale, MapsNaNAndInfinitiesWhereverTheyLie)
{
    std::vector<float> values(kLongVolume);
    for (std::int32_t i = 0; i < kLongVolume; ++i)
        values[i] = (i % 3 == 0) ? -1.0f : (i % 3 == 1 ? 0.0f : 3.0f);
    // The first and last voxels are included, as are the neighbours 1023 and 1024. Enough voxels
    // of -1 and 3 remain for the finite range to stay -1..3.
    const std::vector<std::pair<std::int32_t, float>> nonFinite = {{0, kNaN},    {5, kInfinity},    {1023, -kInfinity},
                                                                   {1024, kNaN}, {2050, kInfinity}, {2999, kNaN}};
    for (const auto& entry : nonFinite)
        values[entry.first] = entry.second;
    FloatVolume volume = volumeOf(10, 15, 20, values);
    rescaleIntensity(volume, 0, 2048);
    for (std::int32_t i = 0; i < kLongVolume; ++i) {
        float expected = (i % 3 == 0) ? 0.0f : (i % 3 == 1 ? 512.0f : 2048.0f);
        // A replaced voxel no longer follows the pattern. NaN compares unequal to infinity, so it
        // falls to the low end together with -infinity.
        for (const auto& entry : nonFinite)
            if (entry.first == i)
                expected = entry.second == kInfinity ? 2048.0f : 0.0f;
        ASSERT_EQ(volume.voxels()[i], expected) << i;
    }
}

// The list holds one source index for each target position, so its length equals to.
struct AxisCase {
    std::int32_t from;
    std::int32_t to;
    std::vector<float> sourceIndices;
};

// Along each axis in turn, on a ramp that makes every voxel its source index.
TEST(FloatVolumeResample, TakesTheNearestSourceAlongEachAxis)
{
    // The indices agree with i * from / to, rounded with halves going up and capped at the last
    // source. For 4 to 8 the positions 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5 give 0, 1, 1, 2, 2, 3, 3 and
    // then 4, capped to 3. For 10 to 3 they are 0, 3.33 and 6.67, giving 0, 3 and 7.
    const std::vector<AxisCase> cases = {
        {4, 8, {0, 1, 1, 2, 2, 3, 3, 3}}, {8, 4, {0, 2, 4, 6}}, {3, 2, {0, 2}},
        {2, 5, {0, 0, 1, 1, 1}},          {10, 3, {0, 3, 7}},   {1, 3, {0, 0, 0}},
        {5, 5, {0, 1, 2, 3, 4}},
    };
    for (const AxisCase& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            // The other two axes have length 1, so the voxels in index order run along the tested
            // axis and can be compared with the list directly.
            std::int32_t from[3] = {1, 1, 1};
            std::int32_t to[3] = {1, 1, 1};
            from[axis] = c.from;
            to[axis] = c.to;
            FloatVolume volume = volumeOf(from[0], from[1], from[2], ramp(c.from));
            ASSERT_TRUE(volume.resample(to[0], to[1], to[2])) << c.from << " " << c.to;
            EXPECT_EQ(volume.dims()[axis], c.to);
            EXPECT_EQ(voxelsOf(volume), c.sourceIndices) << c.from << " to " << c.to << " along " << axis;
        }
    }
}

// 4 x 3 x 2 to 2 x 5 x 3: x takes 0, 2; y takes 0, 1, 1, 2, 2; z takes 0, 1, 1.
TEST(FloatVolumeResample, CombinesTheThreeAxes)
{
    FloatVolume volume = volumeOf(4, 3, 2, ramp(24));
    volume.setVoxelSize(1.0f, 2.0f, 3.0f);
    ASSERT_TRUE(volume.resample(2, 5, 3));
    EXPECT_EQ(volume.voxelCount(), 30);
    const std::int32_t xs[] = {0, 2};
    const std::int32_t ys[] = {0, 1, 1, 2, 2};
    const std::int32_t zs[] = {0, 1, 1};
    // For example, voxel (1, 4, 2) comes from source (2, 2, 1), whose ramp value is 2 + 4 * (2 + 3
    // * 1) = 22.
    for (std::int32_t k = 0; k < 3; ++k)
        for (std::int32_t j = 0; j < 5; ++j)
            for (std::int32_t i = 0; i < 2; ++i)
                EXPECT_EQ(volume.voxel(i, j, k), static_cast<float>(xs[i] + 4 * (ys[j] + 3 * zs[k]))) << i << j << k;
    // The stored size is not adjusted to the new number of voxels along an axis.
    EXPECT_EQ(volume.voxelSize(1), 2.0) << "resampling keeps the voxel size";
}

TEST(FloatVolumeResample, ToTheSameDimensionsReproducesTheVolume)
{
    const std::vector<float> values = {3, -1, 4, 1, -5, 9, 2, 6, -5, 3, 5, 8};
    FloatVolume volume = volumeOf(3, 2, 2, values);
    // Equal dimensions return early, leaving the volume as its own result.
    ASSERT_TRUE(volume.resample(3, 2, 2));
    EXPECT_EQ(voxelsOf(volume), values);
}

TEST(FloatVolumeResample, RefusesEmptyVolumesAndSizesAndKeepsTheVolume)
{
    FloatVolume empty;
    // The requested size is valid, so the missing voxels are the sole ground for refusal.
    EXPECT_EQ(empty.resample(2, 2, 2).kind(), VolumeFailure::NoVolume);
    EXPECT_FALSE(empty.voxels());

    FloatVolume volume = volumeOf(2, 1, 1, {1, 2});
    // The same volume meets all the refusals in turn. The reason text is compared as well as the
    // kind, so changing its wording breaks this test.
    for (const ResampleRefusal& c : kResampleRefusals) {
        const VolumeStatus status = volume.resample(c.size[0], c.size[1], c.size[2]);
        EXPECT_EQ(status.kind(), c.failure) << c.reason;
        EXPECT_EQ(status.reason(), c.reason);
        EXPECT_EQ(volume.dims()[0], 2);
        EXPECT_EQ(voxelsOf(volume), (std::vector<float>{1, 2}));
    }
}

}  // namespace slicegraft
