#include "preview/preview_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace slicegraft {

namespace {

SlicePlane plane(std::uint16_t rows, std::uint16_t columns, Vector3 position, Vector3 rowDirection,
                 Vector3 columnDirection, double spacingBetweenRows, double spacingBetweenColumns)
{
    SlicePlane p;
    p.rows = rows;
    p.columns = columns;
    p.position = position;
    p.rowDirection = rowDirection;
    p.columnDirection = columnDirection;
    p.spacingBetweenRows = spacingBetweenRows;
    p.spacingBetweenColumns = spacingBetweenColumns;
    return p;
}

// Pixel (row i, column j) holds 100·i + j, so a sampled value names its source pixel.
PreviewSliceImage indexedSlice(const SlicePlane& p)
{
    PreviewSliceImage image;
    image.plane = p;
    for (int i = 0; i < p.rows; ++i)
        for (int j = 0; j < p.columns; ++j)
            image.words.push_back(static_cast<std::uint16_t>(100 * i + j));
    return image;
}

constexpr int kUncovered = -1;

// The sampled values row by row, kUncovered where no reference pixel lies.
std::vector<std::vector<int>> sampledTable(const SampledSlice& sampled)
{
    std::vector<std::vector<int>> table(sampled.rows, std::vector<int>(sampled.columns));
    for (int i = 0; i < sampled.rows; ++i)
        for (int j = 0; j < sampled.columns; ++j) {
            const std::size_t at = static_cast<std::size_t>(i) * sampled.columns + j;
            table[i][j] = sampled.covered[at] ? sampled.values[at] : kUncovered;
        }
    return table;
}

const Vector3 kAxialRow = {1.0, 0.0, 0.0};
const Vector3 kAxialColumn = {0.0, 1.0, 0.0};
const Vector3 kSagittalRow = {0.0, 1.0, 0.0};
const Vector3 kSagittalColumn = {0.0, 0.0, -1.0};

TEST(PreviewSampling, AxialOutputShiftedAndOfAnotherSpacing)
{
    // Reference: 6 rows at 0.8 mm, 8 columns at 0.5 mm, from (-10, -20, 30).
    // Output: 4 rows at 1.2 mm, 6 columns at 0.7 mm, from (-9.3, -19.1, 30.2).
    // Output pixel (r, c) lies at x = -9.3 + 0.7c, y = -19.1 + 1.2r, so on
    // reference column (x + 10) / 0.5 = 1.4 + 1.4c -> 1, 3, 4, 6, 7, 8.4 (beyond)
    // and row (y + 20) / 0.8 = 1.125 + 1.5r -> 1, 3, 4, 5.625 -> 6 (beyond).
    const PreviewSliceImage reference =
        indexedSlice(plane(6, 8, {-10.0, -20.0, 30.0}, kAxialRow, kAxialColumn, 0.8, 0.5));
    const SlicePlane output = plane(4, 6, {-9.3, -19.1, 30.2}, kAxialRow, kAxialColumn, 1.2, 0.7);
    SampledSlice sampled;
    ASSERT_TRUE(sampleOntoGrid(reference, output, wholeGrid(output), sampled).ok());
    const std::vector<std::vector<int>> expected = {
        {101, 103, 104, 106, 107, kUncovered},
        {301, 303, 304, 306, 307, kUncovered},
        {401, 403, 404, 406, 407, kUncovered},
        {kUncovered, kUncovered, kUncovered, kUncovered, kUncovered, kUncovered},
    };
    EXPECT_EQ(sampledTable(sampled), expected);
}

TEST(PreviewSampling, SagittalOutputShiftedAndOfAnotherSpacing)
{
    // Reference: sagittal (rows along +y, columns down -z), 8 rows at 2 mm,
    // 10 columns at 1 mm, from (7, -30, 50). Output: 6 rows at 3 mm, 6
    // columns at 1.5 mm, from (7.4, -27.2, 47.5): pixel (r, c) at
    // y = -27.2 + 1.5c, z = 47.5 - 3r, on reference column y + 30 =
    // 2.8 + 1.5c -> 3, 4, 6, 7, 9, 10.3 (beyond) and row (50 - z) / 2 =
    // 1.25 + 1.5r -> 1, 3, 4, 6, 7, 8.75 -> 9 (beyond).
    const PreviewSliceImage reference =
        indexedSlice(plane(8, 10, {7.0, -30.0, 50.0}, kSagittalRow, kSagittalColumn, 2.0, 1.0));
    const SlicePlane output = plane(6, 6, {7.4, -27.2, 47.5}, kSagittalRow, kSagittalColumn, 3.0, 1.5);
    SampledSlice sampled;
    ASSERT_TRUE(sampleOntoGrid(reference, output, wholeGrid(output), sampled).ok());
    const std::vector<std::vector<int>> expected = {
        {103, 104, 106, 107, 109, kUncovered}, {303, 304, 306, 307, 309, kUncovered},
        {403, 404, 406, 407, 409, kUncovered}, {603, 604, 606, 607, 609, kUncovered},
        {703, 704, 706, 707, 709, kUncovered}, {kUncovered, kUncovered, kUncovered, kUncovered, kUncovered, kUncovered},
    };
    EXPECT_EQ(sampledTable(sampled), expected);
}

TEST(PreviewSampling, MirroredOutputReadsTheReferenceBackwards)
{
    // The sagittal reference above; the output's rows run along -y from
    // (7.4, -20.2, 50): column (-20.2 - 1.5c) + 30 = 9.8 - 1.5c -> 10 (beyond),
    // 8.3 -> 8, 6.8 -> 7, 5.3 -> 5; row (50 - 50 + 2r) / 2 = r.
    const PreviewSliceImage reference =
        indexedSlice(plane(8, 10, {7.0, -30.0, 50.0}, kSagittalRow, kSagittalColumn, 2.0, 1.0));
    const SlicePlane output = plane(2, 4, {7.4, -20.2, 50.0}, {0.0, -1.0, 0.0}, kSagittalColumn, 2.0, 1.5);
    SampledSlice sampled;
    ASSERT_TRUE(sampleOntoGrid(reference, output, wholeGrid(output), sampled).ok());
    const std::vector<std::vector<int>> expected = {
        {kUncovered, 8, 7, 5},
        {kUncovered, 108, 107, 105},
    };
    EXPECT_EQ(sampledTable(sampled), expected);
}

TEST(PreviewSampling, ASelectionSamplesOnlyItsPixelsInItsOrder)
{
    // The axial case above at grid rows 2, 0, 0 and columns 5, 1: (2, 5) is
    // beyond the reference, (2, 1) is 403, (0, 1) is 103.
    const PreviewSliceImage reference =
        indexedSlice(plane(6, 8, {-10.0, -20.0, 30.0}, kAxialRow, kAxialColumn, 0.8, 0.5));
    const SlicePlane output = plane(4, 6, {-9.3, -19.1, 30.2}, kAxialRow, kAxialColumn, 1.2, 0.7);
    SampledSlice sampled;
    ASSERT_TRUE(sampleOntoGrid(reference, output, GridSelection{{2, 0, 0}, {5, 1}}, sampled).ok());
    EXPECT_EQ(sampledTable(sampled),
              (std::vector<std::vector<int>>{{kUncovered, 403}, {kUncovered, 103}, {kUncovered, 103}}));

    PreviewSliceImage own = indexedSlice(output);
    ASSERT_TRUE(storedValuesOf(own, GridSelection{{3}, {0, 5}}, sampled).ok());
    EXPECT_EQ(sampledTable(sampled), (std::vector<std::vector<int>>{{300, 305}}));

    for (const GridSelection& beyond : {GridSelection{{4}, {0}}, GridSelection{{0}, {6}}, GridSelection{{-1}, {0}}}) {
        EXPECT_EQ(sampleOntoGrid(reference, output, beyond, sampled).reason(),
                  "the preview's pixels lie beyond the output slice");
        EXPECT_EQ(storedValuesOf(own, beyond, sampled).reason(), "the preview's pixels lie beyond the output slice");
    }
}

TEST(PreviewSampling, SignedWordsKeepTheirSign)
{
    PreviewSliceImage reference;
    reference.plane = plane(1, 2, {0.0, 0.0, 0.0}, kAxialRow, kAxialColumn, 1.0, 1.0);
    reference.words = {0xFFFB, 0x8000};  // -5 and -32768
    reference.signedWords = true;
    SampledSlice sampled;
    ASSERT_TRUE(sampleOntoGrid(reference, reference.plane, wholeGrid(reference.plane), sampled).ok());
    EXPECT_EQ(sampled.values, (std::vector<std::int32_t>{-5, -32768}));
    reference.signedWords = false;
    ASSERT_TRUE(sampleOntoGrid(reference, reference.plane, wholeGrid(reference.plane), sampled).ok());
    EXPECT_EQ(sampled.values, (std::vector<std::int32_t>{65531, 32768}));
}

TEST(PreviewSampling, NearestReferenceSliceIsMeasuredAlongTheReferenceNormal)
{
    // Axial planes at z = 31.5, 27.5, 29.5 (listed out of order); the output's
    // centre lies at z = 30.2, 0.7 from the third.
    std::vector<SlicePlane> planes;
    for (double z : {31.5, 27.5, 29.5})
        planes.push_back(plane(6, 8, {-10.0, -20.0, z}, kAxialRow, kAxialColumn, 0.8, 0.5));
    const SlicePlane output = plane(4, 6, {-9.3, -19.1, 30.2}, kAxialRow, kAxialColumn, 1.2, 0.7);
    std::size_t index = 99;
    ASSERT_TRUE(nearestReferenceSlice(planes, output, index).ok());
    EXPECT_EQ(index, 2u);

    // Sagittal planes at x = 5, 7, 9 (normal -x); output centre at x = 7.4.
    std::vector<SlicePlane> sagittal;
    for (double x : {5.0, 7.0, 9.0})
        sagittal.push_back(plane(8, 10, {x, -30.0, 50.0}, kSagittalRow, kSagittalColumn, 2.0, 1.0));
    ASSERT_TRUE(
        nearestReferenceSlice(sagittal, plane(6, 6, {7.4, -27.2, 47.5}, kSagittalRow, kSagittalColumn, 3.0, 1.5), index)
            .ok());
    EXPECT_EQ(index, 1u);
}

TEST(PreviewSampling, NearestReferenceSliceTakesTheFirstOfATieAndPassesOverUnusablePlanes)
{
    SlicePlane unusable = plane(6, 8, {0.0, 0.0, 30.0}, kAxialRow, kAxialRow, 1.0, 1.0);  // no plane spanned
    std::vector<SlicePlane> planes = {unusable, plane(6, 8, {0.0, 0.0, 29.0}, kAxialRow, kAxialColumn, 1.0, 1.0),
                                      plane(6, 8, {0.0, 0.0, 31.0}, kAxialRow, kAxialColumn, 1.0, 1.0)};
    const SlicePlane output = plane(6, 8, {0.0, 0.0, 30.0}, kAxialRow, kAxialColumn, 1.0, 1.0);
    std::size_t index = 99;
    ASSERT_TRUE(nearestReferenceSlice(planes, output, index).ok());
    EXPECT_EQ(index, 1u);

    const PreviewStatus none = nearestReferenceSlice({unusable}, output, index);
    EXPECT_EQ(none.kind(), PreviewFailure::UnusablePlane);
    EXPECT_EQ(none.reason(), "no reference slice has a usable position, orientation and spacing");
    EXPECT_FALSE(nearestReferenceSlice({}, output, index).ok());
}

TEST(PreviewSampling, RefusedSlicesSayWhy)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SlicePlane good = plane(2, 3, {0.0, 0.0, 0.0}, kAxialRow, kAxialColumn, 1.0, 1.0);
    struct Case {
        const char* name;
        SlicePlane plane;
        std::size_t words;
        const char* reason;
        PreviewFailure failure = PreviewFailure::UnusablePlane;
    };
    const Case cases[] = {
        {"no rows", plane(0, 3, {}, kAxialRow, kAxialColumn, 1.0, 1.0), 0, "the reference slice has no pixels"},
        {"NaN position", plane(2, 3, {nan, 0.0, 0.0}, kAxialRow, kAxialColumn, 1.0, 1.0), 6,
         "the reference slice has no finite image position"},
        {"zero spacing", plane(2, 3, {}, kAxialRow, kAxialColumn, 0.0, 1.0), 6,
         "the reference slice has no positive pixel spacing"},
        {"negative spacing", plane(2, 3, {}, kAxialRow, kAxialColumn, 1.0, -1.0), 6,
         "the reference slice has no positive pixel spacing"},
        {"zero direction", plane(2, 3, {}, {0.0, 0.0, 0.0}, kAxialColumn, 1.0, 1.0), 6,
         "the reference slice has no usable image orientation"},
        {"parallel directions", plane(2, 3, {}, kAxialRow, {-2.0, 0.0, 0.0}, 1.0, 1.0), 6,
         "the reference slice has no usable image orientation"},
        {"infinite direction",
         plane(2, 3, {}, {std::numeric_limits<double>::infinity(), 0.0, 0.0}, kAxialColumn, 1.0, 1.0), 6,
         "the reference slice has no usable image orientation"},
        {"words short", good, 5, "the reference slice holds 5 words for 6 pixels", PreviewFailure::Inconsistent},
    };
    for (const Case& c : cases) {
        PreviewSliceImage reference;
        reference.plane = c.plane;
        reference.words.assign(c.words, 0);
        SampledSlice sampled;
        const PreviewStatus status = sampleOntoGrid(reference, good, wholeGrid(good), sampled);
        EXPECT_EQ(status.kind(), c.failure) << c.name;
        EXPECT_EQ(status.reason(), c.reason) << c.name;
    }
}

TEST(PreviewSlicePlane, CentreAndPositionAlongTheNormal)
{
    // Sagittal, 8 rows at 2 mm, 10 columns at 1 mm from (7, -30, 50): the
    // centre is 4.5 columns along +y and 3.5 rows down -z; the normal is
    // (0, 1, 0) × (0, 0, -1) = (-1, 0, 0), so the position along it is -7.
    const SlicePlane p = plane(8, 10, {7.0, -30.0, 50.0}, kSagittalRow, kSagittalColumn, 2.0, 1.0);
    const Vector3 centre = sliceCentre(p);
    EXPECT_DOUBLE_EQ(centre.x, 7.0);
    EXPECT_DOUBLE_EQ(centre.y, -25.5);
    EXPECT_DOUBLE_EQ(centre.z, 43.0);
    EXPECT_DOUBLE_EQ(positionAlongNormal(p), -7.0);
    // Directions not of unit length are scaled to it.
    const SlicePlane scaled = plane(8, 10, {7.0, -30.0, 50.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, -0.5}, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(sliceCentre(scaled).y, -25.5);
    EXPECT_DOUBLE_EQ(positionAlongNormal(scaled), -7.0);
}

}  // namespace

}  // namespace slicegraft
