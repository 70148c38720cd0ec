/*
 * Checks the centring of a volume on a reference series against numbers worked out by hand. The
 * placeCentred tests build their input with axialReference and volumeOf. The tests of slice
 * positions, slice locations and equal geometry fill a CentredPlacement directly, so they do not
 * depend on placeCentred. Results that must be exact use EXPECT_EQ; EXPECT_DOUBLE_EQ allows for
 * rounding in decimal fractions.
 */
#include "geometry/centred_placement.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

TEST(MiddleFile, IsTheLowerMiddleOfAnEvenCountAndTheMiddleOfAnOddOne)
{
    // The expected index is (count - 1) / 2, so 20 gives 9. The counts around 65536 would expose
    // 16-bit truncation, and at the last one, the largest 32-bit int, adding 1 before halving
    // would overflow.
    const std::pair<int, int> cases[] = {
        {1, 0},  {2, 0},         {3, 1},         {4, 1},         {5, 2},
        {20, 9}, {65535, 32767}, {65536, 32767}, {65537, 32768}, {2147483647, 1073741823}};
    for (const auto& c : cases)
        EXPECT_EQ(middleFileIndex(c.first), c.second) << c.first;
}

TEST(SinglePrecisionNormal, NarrowsCosinesAndComponentsToSinglePrecision)
{
    // (1, 0, 0) x (0, 0.6, 0.8) = (0, -0.8, 0.6), with 0.6 and 0.8 as floats.
    const Vector3 n = singlePrecisionNormal({1.0, 0.0, 0.0}, {0.0, 0.6, 0.8});
    EXPECT_EQ(n.x, 0.0);
    // These are the floats nearest to -0.8 and 0.6 written out in full. A normal kept in double
    // precision would differ by about 1e-8 and fail the exact comparison.
    EXPECT_EQ(n.y, -0.800000011920928955078125);
    EXPECT_EQ(n.z, 0.60000002384185791015625);
}

// The reference's values of a series of four axial files, 512 x 512 pixels at
// 0.5 mm, 5 mm thick, the middle file at (-120, -110, 35), the first at
// location 10.
CentredReference axialReference()
{
    CentredReference reference;
    reference.fileCount = 4;
    reference.hasFiles = true;
    reference.middle.rows = reference.middle.columns = 512;
    reference.middle.hasPixelSpacing = true;
    reference.middle.pixelSpacing[0] = reference.middle.pixelSpacing[1] = 0.5;
    reference.middle.hasOrientation = true;
    // Rows along +x and columns along +y give a normal of +z, so the centring offset along the
    // normal changes z alone.
    reference.middle.rowCosines = {1.0, 0.0, 0.0};
    reference.middle.columnCosines = {0.0, 1.0, 0.0};
    reference.middle.hasPosition = true;
    reference.middle.position = {-120.0, -110.0, 35.0};
    reference.sliceThickness = 5.0;
    reference.firstSliceLocation = 10.0;
    return reference;
}

VolumeGrid volumeOf(int nx, int ny, int nz, float vx, float vy, float vz)
{
    VolumeGrid grid;
    grid.dims[0] = nx;
    grid.dims[1] = ny;
    grid.dims[2] = nz;
    grid.setVoxelSize(vx, vy, vz);
    return grid;
}

TEST(PlaceCentred, CentresAVolumeOnTheSeries)
{
    // A volume of 256 x 256 x 6 voxels at 1 x 1 x 3 mm:
    // row offset = 513*0.5*0.5 - 257*1*0.5 = -0.25, the column offset likewise;
    // normal offset (5 - 3) * 0.5 = +1, so z = 35 + 1; base = 10 + (3 - 5) * 1 * 0.25.
    CentredPlacement g;
    ASSERT_TRUE(placeCentred(volumeOf(256, 256, 6, 1.0f, 1.0f, 3.0f), axialReference(), g));
    // Exact comparison works here because the inputs and offsets are binary fractions, such as 10
    // - 0.5 = 9.5.
    EXPECT_EQ(g.sliceNormal.z, 1.0);
    EXPECT_EQ(g.outputOrigin.x, -120.25);
    EXPECT_EQ(g.outputOrigin.y, -110.25);
    EXPECT_EQ(g.outputOrigin.z, 36.0);
    EXPECT_EQ(g.sliceLocationBase, 9.5);
}

TEST(PlaceCentred, TakesTheOtherFilesOrientationAsTheReason)
{
    CentredReference reference = axialReference();
    // The cosines stay valid, so this text alone brings the refusal, and it must come back
    // unchanged as the reason.
    reference.mixedOrientations = "Reference series 1.2 mixes image orientations";
    CentredPlacement g;
    const GeometryStatus status = placeCentred(volumeOf(4, 4, 4, 1.0f, 1.0f, 1.0f), reference, g);
    EXPECT_EQ(status.kind(), GeometryFailure::MixedOrientations);
    EXPECT_EQ(status.reason(), "Reference series 1.2 mixes image orientations");
    // A missing value ahead of the orientations' check wins over it.
    reference.sliceThickness = 0.0;
    EXPECT_EQ(placeCentred(volumeOf(4, 4, 4, 1.0f, 1.0f, 1.0f), reference, g).kind(), GeometryFailure::Unusable);
}

TEST(CentredSlicePosition, StepsAlongTheNormalFromTheMiddleSlice)
{
    // Z = 6: slice b lies (b - 3) * 3 mm along n = (0, 0.6, 0.8) from the origin (1, 2, 3).
    CentredPlacement g;
    g.volumeDims[2] = 6;
    g.volumeVoxelSize[2] = 3.0;
    g.sliceNormal = {0.0, 0.6, 0.8};
    g.outputOrigin = {1.0, 2.0, 3.0};
    const Vector3 first = centredSlicePosition(g, 0);  // k = -3: (1, 2 - 5.4, 3 - 7.2)
    EXPECT_DOUBLE_EQ(first.x, 1.0);
    EXPECT_DOUBLE_EQ(first.y, -3.4);
    EXPECT_DOUBLE_EQ(first.z, -4.2);
    // Slice 3 is zero steps from the origin, so its coordinates must equal the origin's without
    // rounding.
    const Vector3 middle = centredSlicePosition(g, 3);
    EXPECT_EQ(middle.y, 2.0);
    EXPECT_EQ(middle.z, 3.0);
}

TEST(ReslicedSliceLocation, FollowsZUnlessTheNormalLiesMostlyAcrossIt)
{
    // The positions are chosen so that the two rules disagree. For the first row the formula gives
    // 3 * 2 + 10 = 16, while position along the normal would give 41; at n_z 0.4 the formula would
    // give 14, not 4.
    struct Case {
        const char* name;
        Vector3 normal;
        std::int32_t b;
        Vector3 position;
        double expected;
    };
    // vz = 2 and base 10: the formula gives (b * 2) * n_z + 10.
    const Case cases[] = {
        {"axial", {0, 0, 1}, 3, {-120, -110, 41}, 16.0},
        {"axial, feet first", {0, 0, -1}, 3, {-120, -110, 29}, 4.0},
        {"oblique, n_z 0.6", {0, -0.8, 0.6}, 5, {1, 2, 3}, 16.0},
        // 2 * 0 + (-3) * -0.8 + 4 * 0.4 = 4
        {"oblique, n_z 0.4 (below one half)", {0.0, -0.8, 0.4}, 5, {2, -3, 4}, 4.0},
        {"sagittal", {1, 0, 0}, 7, {12.5, -110, 35}, 12.5},
        // -1 * -20.25 = 20.25
        {"coronal", {0, -1, 0}, 0, {-120, -20.25, 35}, 20.25},
    };
    for (const Case& c : cases) {
        CentredPlacement g;
        g.volumeDims[2] = 8;
        g.volumeVoxelSize[2] = 2.0;
        g.sliceLocationBase = 10.0;
        g.sliceNormal = c.normal;
        EXPECT_DOUBLE_EQ(reslicedSliceLocation(c.b, g, c.position), c.expected) << c.name;
    }
}

TEST(SameGeometry, NeedsFilesAndEqualSizes)
{
    CentredPlacement g;
    EXPECT_FALSE(isSameGeometry(g));  // an empty series matches nothing
    // Columns are compared with dims[0], rows with dims[1] and files with dims[2].
    g.refColumns = 8;
    g.refRows = 6;
    g.refSliceCount = 70000;
    g.volumeDims[0] = 8;
    g.volumeDims[1] = 6;
    g.volumeDims[2] = 70000;
    EXPECT_TRUE(isSameGeometry(g));
    // 4464 and 70000 share their low 16 bits, so a comparison narrowed to 16 bits would wrongly
    // call them equal.
    g.volumeDims[2] = 70000 - 65536;
    EXPECT_FALSE(isSameGeometry(g));
    // Restoring the depth leaves the columns, 6 against 8, as the sole mismatch.
    g.volumeDims[2] = 70000;
    g.volumeDims[0] = 6;
    EXPECT_FALSE(isSameGeometry(g));
}

}  // namespace

}  // namespace slicegraft
