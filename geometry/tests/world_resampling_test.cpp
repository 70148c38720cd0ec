#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grid_match.h"
#include "geometry/tests/placement_cases.h"
#include "geometry/world_resampling.h"

namespace slicegraft {

namespace {

constexpr std::int32_t kOut = kOutsideVolume;

// 3 rows, 4 columns, 0.8 mm between rows, 0.5 mm between columns, 5 files
// 2 mm apart from (-10, -20, 30): pixel (i, j) of file s at (-10 + 0.5 j, -20 + 0.8 i, 30 + 2 s).
ReferenceGrid axialReference()
{
    return referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 30}, {0, 0, 2}, 5);
}

// 2 x 3 x 6 voxels of 1 x 1 x 1.5 mm, stored LAS, voxel (0, 0, 0) at
// (-10, -18, 29): voxel (a, b, c) at (-10 + a, -18 - b, 29 + 1.5 c).
VolumeWorldGrid coarseVolume()
{
    return inSinglePrecision(volumeGrid(2, 3, 6, {1, 0, 0}, {0, -1, 0}, {0, 0, 1.5}, {-10, -18, 29}));
}

}  // namespace

TEST(NearestVoxelIndex, RoundsHalfUpAndKnowsTheVolumesEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double q;
        std::int32_t expected;
    };
    // Size 3: the centres are 0, 1 and 2; within 1/100 of halfway (0.49)
    // counts as halfway.
    const Case cases[] = {
        {0.0, 0},    {0.3, 0},     {0.485, 0},   {0.5, 1},      {0.5 - 1e-6, 1}, {0.49, 1},      {1.5 + 1e-6, 2},
        {2.48, 2},   {2.49, kOut}, {2.5, kOut},  {-0.5, 0},     {-0.505, 0},     {-0.515, kOut}, {-1.0, kOut},
        {nan, kOut}, {inf, kOut},  {-inf, kOut}, {1e300, kOut}, {-1e300, kOut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestVoxelIndex(c.q, 3), c.expected) << c.q;
}

TEST(WorldResampling, ParallelAxesGiveOneTablePerAxis)
{
    // Index coordinates of pixel (i, j) of file s:
    //   a = (-10 + 0.5 j + 10) / 1   = 0.5 j       -> 0, 1 (0.5, half up), 1, outside (1.5 -> 2)
    //   b = -(-20 + 0.8 i + 18) / 1  = 2 - 0.8 i   -> 2, 1 (1.2), 0 (0.4)
    //   c = (30 + 2 s - 29) / 1.5    = (1 + 2 s) / 1.5 -> 1 (0.67), 2, 3 (3.33), 5 (4.67), outside (6)
    const WorldResampling plan = planWorldResampling(coarseVolume(), axialReference());
    ASSERT_TRUE(plan.status.ok()) << plan.status.reason();
    ASSERT_TRUE(plan.parallel);
    EXPECT_EQ(plan.columnAxis, 0);
    EXPECT_EQ(plan.rowAxis, 1);
    EXPECT_EQ(plan.fileAxis, 2);
    EXPECT_EQ(plan.columnIndex, (std::vector<std::int32_t>{0, 1, 1, kOut}));
    EXPECT_EQ(plan.rowIndex, (std::vector<std::int32_t>{2, 1, 0}));
    EXPECT_EQ(plan.fileIndex, (std::vector<std::int32_t>{1, 2, 3, 5, kOut}));

    ResampledVoxel v = resampledVoxel(plan, 1, 0, 2);
    EXPECT_TRUE(v.inside);
    EXPECT_EQ(v.voxel, voxel(1, 2, 2));
    v = resampledVoxel(plan, 3, 2, 1);
    EXPECT_TRUE(v.inside);
    EXPECT_EQ(v.voxel, voxel(1, 0, 5));
    EXPECT_FALSE(resampledVoxel(plan, 0, 0, 3).inside);  // beyond the last column
    EXPECT_FALSE(resampledVoxel(plan, 4, 1, 1).inside);  // above the top slice
}

TEST(WorldResampling, HalfwayPointsGoUpWhateverTheRoundingNoise)
{
    // Columns every 0.5 mm over 1 mm voxels: every other column lies halfway,
    // give or take 1e-6 mm of noise in the reference's position; each goes up.
    for (double noise : {0.0, 1e-6, -1e-6}) {
        SCOPED_TRACE(noise);
        const ReferenceGrid reference = referenceGrid(1, 6, 1, 0.5, kX, kY, {noise, 0, 0}, {0, 0, 1}, 1);
        const VolumeWorldGrid volume = volumeGrid(3, 1, 1, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
        const WorldResampling plan = planWorldResampling(volume, reference);
        ASSERT_TRUE(plan.parallel);
        EXPECT_EQ(plan.columnIndex, (std::vector<std::int32_t>{0, 1, 1, 2, 2, kOut}));
    }
}

TEST(WorldResampling, EachFileIsPlacedByItsOwnPosition)
{
    // Files at z = 30, 31.4 and 34, not equidistant; 1 mm slices from z = 29:
    // c = 1, 2.4 and 5 (an equidistant middle file at 32 would have taken 3).
    ReferenceGrid reference = referenceGrid(2, 2, 1, 1, kX, kY, {0, 0, 30}, {0, 0, 2}, 3);
    reference.positions[1].z = 31.4;
    const VolumeWorldGrid volume = volumeGrid(2, 2, 8, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 29});
    const WorldResampling plan = planWorldResampling(volume, reference);
    ASSERT_TRUE(plan.parallel);
    EXPECT_EQ(plan.fileIndex, (std::vector<std::int32_t>{1, 2, 5}));
}

TEST(WorldResampling, PermutedParallelAxesReadAcrossSlices)
{
    // The volume's axis 0 runs along the files, axis 1 along the columns and
    // axis 2 along the rows: a file draws on every slice of the volume.
    const VolumeWorldGrid permuted = volumeGrid(5, 4, 3, {0, 0, 2}, {0.5, 0, 0}, {0, 0.8, 0}, {-10, -20, 30});
    const WorldResampling plan = planWorldResampling(permuted, axialReference());
    ASSERT_TRUE(plan.parallel);
    EXPECT_EQ(plan.columnAxis, 1);
    EXPECT_EQ(plan.rowAxis, 2);
    EXPECT_EQ(plan.fileAxis, 0);
    EXPECT_EQ(plan.fileIndex, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(resampledVoxel(plan, 4, 2, 1).voxel, voxel(4, 1, 2));
}

TEST(WorldResampling, ASameGridGivesTheSameGridsVoxels)
{
    // The reference's own grid stored LAS in single precision: resampling by
    // world position takes exactly the voxels the same-grid mapping names.
    const ReferenceGrid reference = axialReference();
    const VolumeWorldGrid volume =
        inSinglePrecision(volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30}));
    const GridMatch match = matchReferenceGrid(volume, reference);
    ASSERT_TRUE(match.sameGrid());
    const WorldResampling plan = planWorldResampling(volume, reference);
    ASSERT_TRUE(plan.parallel);
    for (std::int32_t s = 0; s < 5; ++s)
        for (std::int32_t i = 0; i < 3; ++i)
            for (std::int32_t j = 0; j < 4; ++j) {
                const ResampledVoxel v = resampledVoxel(plan, s, i, j);
                EXPECT_TRUE(v.inside);
                EXPECT_EQ(v.voxel, voxelOfPixel(match.axes, volume.dims, s, i, j)) << s << " " << i << " " << j;
            }
}

TEST(WorldResampling, AnObliqueVolumeIsResampledPixelByPixel)
{
    // The volume turned 30 degrees about z, 1 mm voxels, voxel (0, 0, 0) at
    // the origin: world (x, y, 0) is index (x c + y s, -x s + y c, 0) with
    // c = cos 30 = 0.866, s = 0.5. The reference: 2 rows, 3 columns of 1 mm
    // from (-1, 0, 0).
    //   (-1, 0) -> (-0.866,  0.5  ): outside      (0, 0) -> (0, 0)        (1, 0) -> (0.866, -0.5) -> (1, 0)
    //   (-1, 1) -> (-0.366,  1.366) -> (0, 1)      (0, 1) -> (0.5, 0.866) -> (1, 1)   (1, 1) -> (1.366, 0.366) -> (1, 0)
    const double c = std::sqrt(3.0) / 2, s = 0.5;
    const VolumeWorldGrid volume = volumeGrid(4, 4, 2, {c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0});
    const ReferenceGrid reference = referenceGrid(2, 3, 1, 1, kX, kY, {-1, 0, 0}, {0, 0, 1}, 1);
    const WorldResampling plan = planWorldResampling(volume, reference);
    ASSERT_TRUE(plan.status.ok());
    EXPECT_FALSE(plan.parallel);
    EXPECT_FALSE(resampledVoxel(plan, 0, 0, 0).inside);
    const struct {
        std::int32_t i, j;
        VoxelIndex expected;
    } inside[] = {{1, 0, voxel(0, 1, 0)},
                  {0, 1, voxel(0, 0, 0)},
                  {1, 1, voxel(1, 1, 0)},
                  {0, 2, voxel(1, 0, 0)},
                  {1, 2, voxel(1, 0, 0)}};
    for (const auto& p : inside) {
        const ResampledVoxel v = resampledVoxel(plan, 0, p.i, p.j);
        EXPECT_TRUE(v.inside) << p.i << " " << p.j;
        EXPECT_EQ(v.voxel, p.expected) << p.i << " " << p.j;
    }
}

TEST(WorldResampling, ParallelMeansParallelOverTheWholeGrid)
{
    // Turned by t about z over 512 columns of 1 mm: the row index drifts by
    // 511 * t voxels along a row. 1e-7 rad (5e-5 voxel) is parallel, 1.7e-4
    // rad (0.01 degree, 0.09 voxel) is not.
    for (const auto& [turn, parallel] : {std::pair<double, bool>{1e-7, true}, {1.7e-4, false}}) {
        SCOPED_TRACE(turn);
        const double c = std::cos(turn), s = std::sin(turn);
        const VolumeWorldGrid volume = volumeGrid(512, 2, 1, {c, s, 0}, {-s, c, 0}, {0, 0, 1}, {0, 0, 0});
        const ReferenceGrid reference = referenceGrid(2, 512, 1, 1, kX, kY, {0, 0, 0}, {0, 0, 1}, 1);
        EXPECT_EQ(planWorldResampling(volume, reference).parallel, parallel);
    }
    // Files that drift sideways (a tilted stack) are not parallel either.
    ReferenceGrid tilted = axialReference();
    tilted.positions[4].y += 0.5;
    EXPECT_FALSE(planWorldResampling(coarseVolume(), tilted).parallel);
}

TEST(WorldResampling, RefusalsPassThrough)
{
    VolumeWorldGrid notFinite = coarseVolume();
    notFinite.lps.m[2][3] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(planWorldResampling(notFinite, axialReference()).status.kind(), PlacementProblem::kAffineNotFinite);
    ReferenceGrid noColumns = axialReference();
    noColumns.columns = 0;
    EXPECT_EQ(planWorldResampling(coarseVolume(), noColumns).status.kind(), PlacementProblem::kReferenceDegenerate);
}

}  // namespace slicegraft
