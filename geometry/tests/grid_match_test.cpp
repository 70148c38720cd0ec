#include <string>

#include <gtest/gtest.h>

#include "geometry/grid_match.h"
#include "geometry/tests/placement_cases.h"

namespace slicegraft {

namespace {

// An axial series of 3 rows and 4 columns, 0.8 mm between rows and 0.5 mm
// between columns, count files 2 mm apart from (-10, -20, 30) upwards.
ReferenceGrid axialReference(std::int32_t count)
{
    return referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 30}, {0, 0, 2}, count);
}

// The same series as dcm2niix stores it (LAS): columns as they are, rows
// reversed (voxel row 0 is the reference's last row, at y = -20 + 2 * 0.8),
// files in order; the affine in single precision.
VolumeWorldGrid lasVolume(std::int32_t count)
{
    return inSinglePrecision(volumeGrid(4, 3, count, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30}));
}

struct MappedPixel {
    std::int32_t s, i, j;
    VoxelIndex voxel;
};

void expectSameGrid(const VolumeWorldGrid& volume, const ReferenceGrid& reference, const SliceAxes& axes,
                    std::initializer_list<MappedPixel> pixels)
{
    const GridMatch match = matchReferenceGrid(volume, reference);
    ASSERT_TRUE(match.status.ok()) << match.status.reason();
    ASSERT_TRUE(match.sameGrid()) << match.difference;
    EXPECT_TRUE(match.difference.empty());
    EXPECT_LE(match.largestDeviation, 1e-5);
    EXPECT_EQ(match.axes, axes);
    for (const MappedPixel& p : pixels)
        EXPECT_EQ(voxelOfPixel(match.axes, volume.dims, p.s, p.i, p.j), p.voxel)
            << "file " << p.s << " row " << p.i << " column " << p.j;
}

}  // namespace

TEST(GridMatch, AnAxialSeriesStoredLasHasItsRowsReversed)
{
    // Pixel (row i, column j) of file s is voxel (j, 2 - i, s); odd and even
    // file counts alike.
    for (std::int32_t count : {5, 4}) {
        SCOPED_TRACE(count);
        expectSameGrid(lasVolume(count), axialReference(count), sliceAxes(0, false, 1, true, 2, false),
                       {{0, 0, 0, voxel(0, 2, 0)},
                        {0, 2, 0, voxel(0, 0, 0)},
                        {count - 1, 0, 3, voxel(3, 2, count - 1)},
                        {1, 1, 2, voxel(2, 1, 1)}});
    }
}

TEST(GridMatch, TheHeadersRasAffineGoesThroughLps)
{
    // The NIfTI header's rows of the LAS volume above, as dcm2niix writes them.
    VolumeWorldGrid volume;
    volume.dims[0] = 4;
    volume.dims[1] = 3;
    volume.dims[2] = 5;
    const double ras[3][4] = {{-0.5, 0, 0, 10}, {0, 0.8, 0, 18.4}, {0, 0, 2, 30}};
    NiftiAffine affine;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            affine.m[r][c] = static_cast<float>(ras[r][c]);
    volume.lps = rasToLps(affine);
    expectSameGrid(volume, axialReference(5), sliceAxes(0, false, 1, true, 2, false), {{4, 0, 3, voxel(3, 2, 4)}});
}

TEST(GridMatch, AnAxialSeriesStoredRasHasRowsAndColumnsReversed)
{
    // x runs to the patient's right: voxel column 0 is the reference's last
    // column, at x = -10 + 3 * 0.5. Pixel (i, j) of file s is voxel (3 - j, 2 - i, s).
    const VolumeWorldGrid ras =
        inSinglePrecision(volumeGrid(4, 3, 4, {-0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-8.5, -18.4, 30}));
    expectSameGrid(ras, axialReference(4), sliceAxes(0, true, 1, true, 2, false),
                   {{0, 0, 0, voxel(3, 2, 0)}, {3, 1, 0, voxel(3, 1, 3)}, {2, 2, 3, voxel(0, 0, 2)}});
}

TEST(GridMatch, FilesOrderedDownwardsRunAgainstTheVolume)
{
    // The series' files come from z = 38 down to 30; the volume runs upwards.
    ReferenceGrid reference = referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 38}, {0, 0, -2}, 5);
    expectSameGrid(lasVolume(5), reference, sliceAxes(0, false, 1, true, 2, true),
                   {{0, 0, 0, voxel(0, 2, 4)}, {4, 2, 3, voxel(3, 0, 0)}});
}

TEST(GridMatch, PermutedAxesAreFound)
{
    // Stored file-first: axis 0 along the files, axis 1 along the columns,
    // axis 2 along the rows. Pixel (i, j) of file s is voxel (s, j, i).
    const VolumeWorldGrid permuted =
        inSinglePrecision(volumeGrid(5, 4, 3, {0, 0, 2}, {0.5, 0, 0}, {0, 0.8, 0}, {-10, -20, 30}));
    expectSameGrid(permuted, axialReference(5), sliceAxes(1, false, 2, false, 0, false),
                   {{0, 0, 0, voxel(0, 0, 0)}, {4, 2, 1, voxel(4, 1, 2)}});
    // Columns along axis 2, reversed; rows along axis 0; files along axis 1,
    // reversed: voxel (i, 4 - s, 3 - j).
    const VolumeWorldGrid shuffled =
        inSinglePrecision(volumeGrid(3, 5, 4, {0, 0.8, 0}, {0, 0, -2}, {-0.5, 0, 0}, {-8.5, -20, 38}));
    expectSameGrid(shuffled, axialReference(5), sliceAxes(2, true, 0, false, 1, true),
                   {{0, 0, 0, voxel(0, 4, 3)}, {4, 2, 3, voxel(2, 0, 0)}, {1, 1, 1, voxel(1, 3, 2)}});
}

TEST(GridMatch, ASagittalSeries)
{
    // Rows run towards the patient's back (+y), columns downwards (-z); the
    // normal is -x, the files go from x = -30 to the left by 1.5 mm. Stored
    // with axis 0 along the files, axis 1 against the rows (0.9 mm), axis 2
    // upwards (1.2 mm), from the last row's last pixel of file 0:
    // (-30, -100 + 2 * 0.9, 80 - 3 * 1.2). Pixel (i, j) of file s is voxel (s, 2 - j, 3 - i).
    const ReferenceGrid reference = referenceGrid(4, 3, 1.2, 0.9, kY, {0, 0, -1}, {-30, -100, 80}, {1.5, 0, 0}, 5);
    const VolumeWorldGrid volume =
        inSinglePrecision(volumeGrid(5, 3, 4, {1.5, 0, 0}, {0, -0.9, 0}, {0, 0, 1.2}, {-30, -98.2, 76.4}));
    expectSameGrid(volume, reference, sliceAxes(1, true, 2, true, 0, false),
                   {{0, 0, 0, voxel(0, 2, 3)}, {4, 3, 2, voxel(4, 0, 0)}, {2, 1, 0, voxel(2, 2, 2)}});
}

TEST(GridMatch, AnObliqueSeries)
{
    // Rows along u = (0.8, 0.6, 0), columns along w = (-0.48, 0.64, 0.6);
    // u x w = n = (0.36, -0.48, 0.8). Files 2.5 mm apart along n. Stored LAS:
    // axis 1 = -0.5 w from the last row, (10, 20, 30) + 0.5 w.
    const Vector3 u{0.8, 0.6, 0}, w{-0.48, 0.64, 0.6};
    const ReferenceGrid reference = referenceGrid(2, 3, 0.5, 0.25, u, w, {10, 20, 30}, {0.9, -1.2, 2.0}, 4);
    const VolumeWorldGrid volume = inSinglePrecision(
        volumeGrid(3, 2, 4, {0.2, 0.15, 0}, {0.24, -0.32, -0.3}, {0.9, -1.2, 2.0}, {9.76, 20.32, 30.3}));
    expectSameGrid(volume, reference, sliceAxes(0, false, 1, true, 2, false),
                   {{0, 0, 0, voxel(0, 1, 0)}, {3, 1, 2, voxel(2, 0, 3)}});
}

TEST(GridMatch, ASingleFileMatchesASingleSlice)
{
    expectSameGrid(lasVolume(1), axialReference(1), sliceAxes(0, false, 1, true, 2, false),
                   {{0, 1, 3, voxel(3, 1, 0)}});
    // The slice 1 mm off the file's plane is another grid (half a 2 mm step).
    VolumeWorldGrid off = lasVolume(1);
    off.lps.m[2][3] += 1.0;
    const GridMatch match = matchReferenceGrid(off, axialReference(1));
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
    EXPECT_DOUBLE_EQ(match.largestDeviation, 0.5);
}

TEST(GridMatch, EveryFilesPositionCounts)
{
    // Positions written with few decimals are not exactly 2 mm apart: 0.004 mm
    // is 0.002 of a slice step, within 0.01 of a voxel.
    ReferenceGrid reference = axialReference(5);
    reference.positions[2].z += 0.004;
    reference.positions[3].x -= 0.002;
    EXPECT_TRUE(matchReferenceGrid(lasVolume(5), reference).sameGrid());
    // A middle file 0.05 mm off (0.025 of a step) is another grid, although the
    // first and last files are where the volume has them.
    reference.positions[2].z += 0.046;
    const GridMatch match = matchReferenceGrid(lasVolume(5), reference);
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
    EXPECT_NEAR(match.largestDeviation, 0.025, 1e-6);
    EXPECT_NE(match.difference.find("of reference file 2 lies 0.025 voxel steps from the centre of voxel (0, 2, 2)"),
              std::string::npos)
        << match.difference;
}

TEST(GridMatch, EveryCornerOfEveryFileCounts)
{
    // Each row puts one corner pixel off its voxel while the others stay on.
    struct Case {
        const char* what;
        VolumeWorldGrid volume;
        void (*spoil)(ReferenceGrid&);
        double deviation;   // in voxel steps, by hand
        const char* where;  // a part of the difference
    };
    const Case cases[] = {
        // Voxel rows 0.81 mm apart from row 0 at y = -20: the first row's
        // corners are on their voxels, the last row's (y = -18.4) at index
        // 1.6 / 0.81 = 1.97531, 0.02469 from voxel row 2, in every file.
        {"the last row", volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, 0.81, 0}, {0, 0, 2}, {-10, -20, 30}),
         [](ReferenceGrid&) {}, 2 - 1.6 / 0.81, "pixel (row 2, column 0) of reference file 0 lies 0.0247"},
        // The last file 0.05 mm up (0.025 of a 2 mm step); the files before it are on.
        {"the last file", volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30}),
         [](ReferenceGrid& g) { g.positions[4].z += 0.05; }, 0.025, "of reference file 4 lies 0.025"},
        // The first file 0.05 mm down; the files after it are on.
        {"the first file", volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30}),
         [](ReferenceGrid& g) { g.positions[0].z -= 0.05; }, 0.025, "of reference file 0 lies 0.025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceGrid reference = axialReference(5);
        c.spoil(reference);
        const GridMatch match = matchReferenceGrid(c.volume, reference);
        ASSERT_TRUE(match.status.ok()) << match.status.reason();
        EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
        EXPECT_NEAR(match.largestDeviation, c.deviation, 1e-9);
        EXPECT_NE(match.difference.find(c.where), std::string::npos) << match.difference;
    }
}

TEST(GridMatch, TheToleranceIsAHundredthOfAVoxelStepAlongEachAxis)
{
    // One middle file moved by 0.009 or 0.011 of a voxel step along each
    // volume axis in turn: 0.5 mm columns (x), 0.8 mm rows (y), 2 mm files
    // (z). The steps differ from 1 mm, so a tolerance of 0.01 mm would refuse
    // the 0.018 mm row and keep the 0.0055 mm one.
    struct Case {
        double dx, dy, dz;  // mm
        bool sameGrid;
    };
    const Case cases[] = {
        {0.0045, 0, 0, true},   // 0.009 of 0.5 mm
        {0.0055, 0, 0, false},  // 0.011 of 0.5 mm
        {0, 0.0072, 0, true},   // 0.009 of 0.8 mm
        {0, 0.0088, 0, false},  // 0.011 of 0.8 mm
        {0, 0, 0.018, true},    // 0.009 of 2 mm
        {0, 0, 0.022, false},   // 0.011 of 2 mm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moved by (" << c.dx << ", " << c.dy << ", " << c.dz << ") mm");
        ReferenceGrid reference = axialReference(5);
        reference.positions[2] = reference.positions[2] + Vector3{c.dx, c.dy, c.dz};
        const GridMatch match = matchReferenceGrid(lasVolume(5), reference);
        ASSERT_TRUE(match.status.ok()) << match.status.reason();
        EXPECT_EQ(match.sameGrid(), c.sameGrid) << match.difference;
        EXPECT_NEAR(match.largestDeviation, c.sameGrid ? 0.009 : 0.011, 1e-5);
    }
}

TEST(GridMatch, ADeviationOfExactlyTheToleranceIsWithinIt)
{
    // Unit voxels from the origin and a reference 0.01 mm along x: column 0
    // of every file lies at index 0.01, the same double as the tolerance
    // (column 3 at 3.01, which rounds to a little less than 0.01 from 3).
    const VolumeWorldGrid volume = volumeGrid(4, 3, 5, kX, kY, kZ, {0, 0, 0});
    const ReferenceGrid reference = referenceGrid(3, 4, 1, 1, kX, kY, {0.01, 0, 0}, {0, 0, 1}, 5);
    const GridMatch match = matchReferenceGrid(volume, reference);
    ASSERT_TRUE(match.status.ok()) << match.status.reason();
    EXPECT_EQ(match.largestDeviation, 0.01);
    EXPECT_TRUE(match.sameGrid()) << match.difference;
}

TEST(GridMatch, ASpacingOffBySoLittleShowsAtTheFarCorner)
{
    // 512 columns: a column step 4e-5 too long puts column 511 0.02 voxel off.
    const ReferenceGrid reference = referenceGrid(2, 512, 1.0, 0.5, kX, kY, {0, 0, 0}, {0, 0, 1}, 2);
    VolumeWorldGrid volume = volumeGrid(512, 2, 2, {0.5, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
    EXPECT_TRUE(matchReferenceGrid(volume, reference).sameGrid());
    volume.lps.m[0][0] = 0.5 * (1 + 4e-5);
    const GridMatch match = matchReferenceGrid(volume, reference);
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
    // Column 511 at 511 * 0.5 mm is index 511 / (1 + 4e-5).
    EXPECT_NEAR(match.largestDeviation, 511 * 4e-5 / (1 + 4e-5), 1e-12);
    EXPECT_NE(match.difference.find("column 511"), std::string::npos) << match.difference;
}

TEST(GridMatch, OtherGridsAreSaidToBeOther)
{
    // Half a column off.
    VolumeWorldGrid shifted = lasVolume(5);
    shifted.lps.m[0][3] += 0.25;
    GridMatch match = matchReferenceGrid(shifted, axialReference(5));
    EXPECT_TRUE(match.status.ok());
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
    EXPECT_NEAR(match.largestDeviation, 0.5, 1e-6);

    // Other sizes, named along the reference's directions.
    const VolumeWorldGrid coarse = volumeGrid(2, 3, 5, {1, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30});
    match = matchReferenceGrid(coarse, axialReference(5));
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOtherSizes);
    EXPECT_EQ(match.difference,
              "along the reference's columns, rows and files the volume has 2, 3 and 5 voxels, not 4, 3 and 5");

    // The right sizes in the wrong directions: 3 x 4 in-plane against 4 x 3.
    const VolumeWorldGrid turned = volumeGrid(3, 4, 5, {0.5, 0, 0}, {0, 0.8, 0}, {0, 0, 2}, {-10, -20, 30});
    EXPECT_EQ(matchReferenceGrid(turned, axialReference(5)).outcome, GridMatchOutcome::kOtherSizes);
}

TEST(GridMatch, RefusalsComeFirst)
{
    VolumeWorldGrid sheared = lasVolume(5);
    sheared.lps.m[0][1] = 0.1;
    EXPECT_EQ(matchReferenceGrid(sheared, axialReference(5)).status.kind(), PlacementProblem::kAffineSheared);
    ReferenceGrid flat = axialReference(5);
    flat.columnCosines = kX;
    const GridMatch match = matchReferenceGrid(lasVolume(5), flat);
    EXPECT_EQ(match.status.kind(), PlacementProblem::kReferenceDegenerate);
    EXPECT_FALSE(match.sameGrid());
}

TEST(GridMatch, PositionsBeyondAnyIndexAreNoMatch)
{
    // Columns 1e-300 mm apart: files 9e8 mm along x are at index 9e308, which
    // is no number a double holds; that is never the same grid.
    const VolumeWorldGrid tiny = volumeGrid(4, 3, 5, {1e-300, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {0, 0, 0});
    ReferenceGrid reference = axialReference(5);
    for (Vector3& position : reference.positions)
        position.x = 9e8;
    const GridMatch match = matchReferenceGrid(tiny, reference);
    ASSERT_TRUE(match.status.ok()) << match.status.reason();
    EXPECT_EQ(match.outcome, GridMatchOutcome::kOffGrid);
    EXPECT_FALSE(match.largestDeviation <= 0.01);
}

}  // namespace slicegraft
