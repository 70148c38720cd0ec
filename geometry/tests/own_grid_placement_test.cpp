#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/own_grid_placement.h"
#include "geometry/tests/placement_cases.h"

namespace slicegraft {

namespace {

ReferenceGrid axialReference()
{
    return referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 30}, {0, 0, 2}, 5);
}

void expectVector(const Vector3& actual, const Vector3& expected, double tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectSlice(const OwnGridPlacement& placement, std::int32_t s, const Vector3& position, double location)
{
    SCOPED_TRACE(s);
    const OwnGridSlice slice = ownGridSlice(placement, s);
    expectVector(slice.imagePosition, position, 1e-12);
    EXPECT_NEAR(slice.sliceLocation, location, 1e-12);
}

}  // namespace

TEST(OwnGridPlacement, AShiftedResampledVolumeKeepsItsOwnGrid)
{
    // 1 x 1 x 1.5 mm voxels stored LAS, 2 columns, 3 rows, 6 slices, voxel
    // (0, 0, 0) at (-10, -18, 29). Rows are reversed, so a slice's first
    // pixel is voxel (0, 2, s): (-10, -18 - 2, 29 + 1.5 s).
    const VolumeWorldGrid volume = volumeGrid(2, 3, 6, {1, 0, 0}, {0, -1, 0}, {0, 0, 1.5}, {-10, -18, 29});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, axialReference());
    ASSERT_TRUE(placement.status.ok()) << placement.status.reason();
    EXPECT_EQ(placement.axes, sliceAxes(0, false, 1, true, 2, false));
    EXPECT_EQ(placement.rows, 3);
    EXPECT_EQ(placement.columns, 2);
    EXPECT_EQ(placement.sliceCount, 6);
    expectVector(placement.rowCosines, kX, 0.0);
    expectVector(placement.columnCosines, kY, 0.0);
    EXPECT_EQ(placement.pixelSpacing[0], 1.0);
    EXPECT_EQ(placement.pixelSpacing[1], 1.0);
    EXPECT_EQ(placement.sliceStep, 1.5);
    expectSlice(placement, 0, {-10, -20, 29}, 29);
    expectSlice(placement, 5, {-10, -20, 36.5}, 36.5);
    // Pixel (row 0, column 1) of slice 2.
    EXPECT_EQ(voxelOfPixel(placement.axes, placement.dims, 2, 0, 1), voxel(1, 2, 2));
}

TEST(OwnGridPlacement, SlicesStartLowestAlongTheReferencesNormal)
{
    // The same volume stored from the top down: slice 0 is voxel slice 5, at z = 29.
    const VolumeWorldGrid volume = volumeGrid(2, 3, 6, {1, 0, 0}, {0, -1, 0}, {0, 0, -1.5}, {-10, -18, 36.5});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, axialReference());
    ASSERT_TRUE(placement.status.ok());
    EXPECT_EQ(placement.axes, sliceAxes(0, false, 1, true, 2, true));
    EXPECT_EQ(placement.sliceStep, 1.5);
    expectSlice(placement, 0, {-10, -20, 29}, 29);
    expectSlice(placement, 1, {-10, -20, 30.5}, 30.5);
    EXPECT_EQ(voxelOfPixel(placement.axes, placement.dims, 0, 0, 0), voxel(0, 2, 5));
}

TEST(OwnGridPlacement, AVolumeTurnedPastFortyFiveDegreesSwapsRowsAndColumns)
{
    // Axis 0 (0.9 mm) along (0.6, 0.8, 0), axis 1 (1.1 mm) along (-0.8, 0.6, 0):
    // axis 1 runs closest to the reference's rows, backwards, and axis 0 down
    // its columns. Pixel (i, j) of slice s is voxel (i, 3 - j, s); its first
    // pixel voxel (0, 3, s) lies at (5, 6, 7) + 3 * 1.1 * (-0.8, 0.6, 0) + 2 s * z.
    const VolumeWorldGrid volume = volumeGrid(3, 4, 2, {0.54, 0.72, 0}, {-0.88, 0.66, 0}, {0, 0, 2}, {5, 6, 7});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, axialReference());
    ASSERT_TRUE(placement.status.ok());
    EXPECT_EQ(placement.axes, sliceAxes(1, true, 0, false, 2, false));
    EXPECT_EQ(placement.rows, 3);
    EXPECT_EQ(placement.columns, 4);
    expectVector(placement.rowCosines, {0.8, -0.6, 0}, 1e-15);
    expectVector(placement.columnCosines, {0.6, 0.8, 0}, 1e-15);
    EXPECT_NEAR(placement.pixelSpacing[0], 0.9, 1e-15);
    EXPECT_NEAR(placement.pixelSpacing[1], 1.1, 1e-15);
    expectSlice(placement, 0, {2.36, 7.98, 7}, 7);
    expectSlice(placement, 1, {2.36, 7.98, 9}, 9);
    EXPECT_EQ(voxelOfPixel(placement.axes, placement.dims, 1, 2, 0), voxel(2, 3, 1));
}

TEST(OwnGridPlacement, AnObliqueVolumeAgainstAnObliqueSeries)
{
    // The series' u = (0.8, 0.6, 0), w = (-0.48, 0.64, 0.6), n = (0.36, -0.48, 0.8);
    // the volume on the same directions, 1 mm in-plane, 3 mm slices, rows
    // reversed. Slice s starts at voxel (0, 2, s) = (1, 2, 3) - 2 w + 3 s n:
    // (1.96, 0.72, 1.8) + s (1.08, -1.44, 2.4), at 1.96*0.36 - 0.72*0.48 + 1.8*0.8 = 1.8
    // along n, then 3 mm a slice.
    const Vector3 u{0.8, 0.6, 0}, w{-0.48, 0.64, 0.6}, n{0.36, -0.48, 0.8};
    const ReferenceGrid reference = referenceGrid(2, 3, 0.5, 0.25, u, w, {10, 20, 30}, {0.9, -1.2, 2.0}, 4);
    const VolumeWorldGrid volume = volumeGrid(4, 3, 5, u, -1.0 * w, 3.0 * n, {1, 2, 3});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, reference);
    ASSERT_TRUE(placement.status.ok());
    EXPECT_EQ(placement.axes, sliceAxes(0, false, 1, true, 2, false));
    expectVector(placement.rowCosines, u, 1e-15);
    expectVector(placement.columnCosines, w, 1e-15);
    expectVector(placement.referenceNormal, n, 1e-15);
    EXPECT_NEAR(placement.sliceStep, 3.0, 1e-15);
    expectSlice(placement, 0, {1.96, 0.72, 1.8}, 1.8);
    const OwnGridSlice last = ownGridSlice(placement, 4);
    expectVector(last.imagePosition, {1.96 + 4 * 1.08, 0.72 - 4 * 1.44, 1.8 + 4 * 2.4}, 1e-12);
    EXPECT_NEAR(last.sliceLocation, 13.8, 1e-12);
}

TEST(OwnGridPlacement, SliceLocationIsAlongTheReferencesNormalNotTheSlices)
{
    // An axial series (normal +z) and a volume turned 30 degrees about x:
    // axis 1 (1 mm) along (0, c, 1/2), axis 2 (2 mm) along (0, -1/2, c),
    // c = cos 30 = sqrt(3)/2, voxel (0, 0, 0) at (5, 10, 20). Axis 2 is
    // closest to +z (cosine c), axis 0 to the rows, axis 1 to the columns.
    // Slice k starts at voxel (0, 0, k) = (5, 10 - k, 20 + k sqrt(3)): its
    // location along +z is 20 + k sqrt(3), 25.196152422706632 for k = 3.
    // Along the slice's own normal (0, -1/2, c) it would be
    // -(10 - k) / 2 + (20 + k sqrt(3)) c = 10 sqrt(3) - 5 + 2k: 12.32 and 18.32.
    const double c = std::sqrt(3.0) / 2;
    const VolumeWorldGrid volume = volumeGrid(2, 3, 4, kX, {0, c, 0.5}, {0, -1, 2 * c}, {5, 10, 20});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, axialReference());
    ASSERT_TRUE(placement.status.ok()) << placement.status.reason();
    EXPECT_EQ(placement.axes, sliceAxes(0, false, 1, false, 2, false));
    expectVector(placement.rowCosines, kX, 1e-15);
    expectVector(placement.columnCosines, {0, c, 0.5}, 1e-15);
    expectVector(placement.referenceNormal, kZ, 0.0);
    EXPECT_NEAR(placement.sliceStep, 2.0, 1e-15);
    expectSlice(placement, 0, {5, 10, 20}, 20);
    expectSlice(placement, 3, {5, 7, 20 + 3 * std::sqrt(3.0)}, 25.196152422706632);
}

TEST(OwnGridPlacement, ASagittalSeriesAgainstAnAxiallyStoredVolume)
{
    // The series: rows towards the back (+y), columns downwards (-z), normal -x.
    // The volume (LAS) has x towards the left (+x), y forwards (-y), z up:
    // slices run along x backwards (from the left, the lowest along -x),
    // columns along y backwards, rows along z backwards. Slice s's first pixel
    // is voxel (3 - s, 2, 1): (3 - s, -2, 1) with unit steps from the origin.
    const ReferenceGrid reference = referenceGrid(4, 3, 1.2, 0.9, kY, {0, 0, -1}, {-30, -100, 80}, {1.5, 0, 0}, 5);
    const VolumeWorldGrid volume = volumeGrid(4, 3, 2, kX, {0, -1, 0}, kZ, {0, 0, 0});
    const OwnGridPlacement placement = placeOnOwnGrid(volume, reference);
    ASSERT_TRUE(placement.status.ok());
    EXPECT_EQ(placement.axes, sliceAxes(1, true, 2, true, 0, true));
    EXPECT_EQ(placement.rows, 2);
    EXPECT_EQ(placement.columns, 3);
    EXPECT_EQ(placement.sliceCount, 4);
    expectVector(placement.rowCosines, kY, 0.0);
    expectVector(placement.columnCosines, {0, 0, -1}, 0.0);
    // Along the normal -x: slice 0 at x = 3 lies at -3, the lowest.
    expectSlice(placement, 0, {3, -2, 1}, -3);
    expectSlice(placement, 3, {0, -2, 1}, 0);
}

TEST(OwnGridPlacement, RefusesSlicesThatDicomCannotHold)
{
    const VolumeWorldGrid wide = volumeGrid(70000, 3, 2, kX, kY, kZ, {0, 0, 0});
    const OwnGridPlacement placement = placeOnOwnGrid(wide, axialReference());
    EXPECT_EQ(placement.status.kind(), PlacementProblem::kSliceTooLarge);
    EXPECT_EQ(placement.status.reason(), "the volume's slices would have 3 rows and 70000 columns, more than 65535");
    // Along the slice axis any count will do.
    EXPECT_TRUE(placeOnOwnGrid(volumeGrid(4, 3, 70000, kX, kY, kZ, {0, 0, 0}), axialReference()).status.ok());
    // And the affine's refusals come first.
    EXPECT_EQ(placeOnOwnGrid(volumeGrid(4, 3, 2, kX, kX, kZ, {0, 0, 0}), axialReference()).status.kind(),
              PlacementProblem::kAffineSingular);
}

}  // namespace slicegraft
