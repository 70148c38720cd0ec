/*
 * Checks how describeVolume and describeReference turn a grid into a frame or refuse it with a
 * PlacementStatus, and how the frames then convert between indices and world points. The tests of
 * usable grids assert ok() first, since their later checks read the frame. The refusal tests walk
 * tables and compare both the problem kind and a fragment of the reason. Several table values sit
 * just either side of a limit, so changing a tolerance or the wording of a reason means changing
 * the tables too.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/placement_frames.h"
#include "geometry/tests/placement_cases.h"

namespace slicegraft {

namespace {

// A volume of 4 x 3 x 5 voxels of 0.5, 0.8 and 2 mm, rows reversed (the
// LAS order of an axial series).
VolumeWorldGrid lasVolume()
{
    // The origin's y is the reference's last row, -20 + 2 * 0.8 = -18.4, so voxel row 2 falls on
    // the reference's row 0 at -20.
    return volumeGrid(4, 3, 5, {0.5, 0, 0}, {0, -0.8, 0}, {0, 0, 2}, {-10, -18.4, 30});
}

ReferenceGrid axialReference()
{
    return referenceGrid(3, 4, 0.8, 0.5, kX, kY, {-10, -20, 30}, {0, 0, 2}, 5);
}

struct VolumeCase {
    const char* what;
    VolumeWorldGrid grid;
    PlacementProblem problem;
    const char* reason;  // a part of the reason
};

// Each case spoils one property of an otherwise usable reference, so a refusal can be put down to
// that change. As spoil is a plain function pointer, the lambdas in the table cannot capture
// anything.
struct ReferenceCase {
    const char* what;
    void (*spoil)(ReferenceGrid&);
    const char* reason;  // a part of the reason; empty when usable
};

}  // namespace

TEST(VolumeFrame, MapsVoxelsToTheWorldAndBack)
{
    VolumeFrame frame;
    ASSERT_TRUE(describeVolume(lasVolume(), frame).ok());
    // The step is a positive length and the sign stays in the unit axis: -0.8 mm in y splits into
    // 0.8 and -1.
    EXPECT_DOUBLE_EQ(frame.step[1], 0.8);
    EXPECT_EQ(frame.axis[1].y, -1.0);
    // Voxel (3, 2, 4): (-10 + 3*0.5, -18.4 - 2*0.8, 30 + 4*2).
    const Vector3 world = worldOfVoxel(frame.lps, {3, 2, 4});
    EXPECT_DOUBLE_EQ(world.x, -8.5);
    EXPECT_DOUBLE_EQ(world.y, -20.0);
    EXPECT_DOUBLE_EQ(world.z, 38.0);
    // The inverse returns fractional indices without rounding: (-8.25 + 10) / 0.5 = 3.5, (-20 +
    // 18.4) / -0.8 = 2 and (37 - 30) / 2 = 3.5.
    const VoxelCoordinates back = voxelOfWorld(frame, {-8.25, -20.0, 37.0});
    EXPECT_DOUBLE_EQ(back[0], 3.5);
    EXPECT_DOUBLE_EQ(back[1], 2.0);
    EXPECT_DOUBLE_EQ(back[2], 3.5);
    // A displacement has no origin: 1 mm towards the patient's back is -1.25 rows.
    EXPECT_DOUBLE_EQ(voxelDisplacement(frame, {0, 1, 0})[1], -1.25);
}

TEST(VolumeFrame, InvertsAnObliqueAffine)
{
    // Rotated 30 degrees about z, steps 2 and 3: the world point at
    // origin + 1.5 * axis0 - 0.5 * axis1 + 2 * axis2 is index (1.5, -0.5, 2).
    const double c = std::sqrt(3.0) / 2, s = 0.5;
    // Both in-plane axes mix x and y, so an inverse that read only the diagonal, or forgot to
    // divide by the squared steps, would fail here. They remain perpendicular (-6cs + 6cs = 0),
    // which keeps the shear check out of the way.
    const Vector3 a0{2 * c, 2 * s, 0}, a1{-3 * s, 3 * c, 0}, a2{0, 0, 1.5};
    VolumeFrame frame;
    ASSERT_TRUE(describeVolume(volumeGrid(4, 4, 4, a0, a1, a2, {7, 8, 9}), frame).ok());
    // About (10.348, 8.201, 12). The index -0.5 along axis 1 also shows that points before the
    // first voxel centre are converted, not clamped.
    const Vector3 point = Vector3{7, 8, 9} + 1.5 * a0 + (-0.5) * a1 + 2.0 * a2;
    const VoxelCoordinates q = voxelOfWorld(frame, point);
    EXPECT_NEAR(q[0], 1.5, 1e-12);
    EXPECT_NEAR(q[1], -0.5, 1e-12);
    EXPECT_NEAR(q[2], 2.0, 1e-12);
}

TEST(VolumeFrame, RefusesWhatCannotPlaceAVolume)
{
    // Each grid is meant to get past the checks for the other problems. The third axis (1, 1, 0)
    // has length and is parallel to neither of the others, yet lies in their plane. Steps of
    // 1e-320 are not zero, but their reciprocal overflows a double. The reasons count rows and
    // columns from 1, so element m[0][0] is reported as row 1, column 1.
    const VolumeCase cases[] = {
        {"a size of 0", volumeGrid(4, 0, 5, kX, kY, kZ, {0, 0, 0}), PlacementProblem::kVolumeSize,
         "the volume is 4 x 0 x 5 voxels"},
        {"NaN", volumeGrid(4, 3, 5, {NAN, 0, 0}, kY, kZ, {0, 0, 0}), PlacementProblem::kAffineNotFinite,
         "the affine holds nan in row 1, column 1"},
        {"a zero axis", volumeGrid(4, 3, 5, kX, {0, 0, 0}, kZ, {0, 0, 0}), PlacementProblem::kAffineSingular,
         "j axis has zero length"},
        {"axes in one plane", volumeGrid(4, 3, 5, kX, kY, {1, 1, 0}, {0, 0, 0}), PlacementProblem::kAffineSingular,
         "lie in one plane"},
        {"sheared", volumeGrid(4, 3, 5, kX, {0.01, 1, 0}, kZ, {0, 0, 0}), PlacementProblem::kAffineSheared, "sheared"},
        {"steps too short to invert", volumeGrid(4, 3, 5, {1e-320, 0, 0}, {0, 1e-320, 0}, {0, 0, 1e-320}, {0, 0, 0}),
         PlacementProblem::kAffineSingular, "too short to be inverted"},
        {"an origin beyond the limit", volumeGrid(4, 3, 5, kX, kY, kZ, {0, -2e9, 0}),
         PlacementProblem::kAffineOutOfRange, "more than 1e+09 mm from the origin"},
        // Four steps of 3e8 mm reach z = 1.2e9.
        {"far voxels", volumeGrid(4, 3, 5, kX, kY, {0, 0, 3e8}, {0, 0, 0}), PlacementProblem::kAffineOutOfRange,
         "more than 1e+09 mm"},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeFrame frame;
        const PlacementStatus status = describeVolume(c.grid, frame);
        EXPECT_EQ(status.kind(), c.problem);
        EXPECT_NE(status.reason().find(c.reason), std::string::npos) << status.reason();
    }
    // The furthest voxels decide, not a bound: from z = 6e8 down 4 steps of
    // 3e8 ends at -6e8, within the limit on either side.
    VolumeFrame frame;
    EXPECT_TRUE(describeVolume(volumeGrid(4, 3, 5, kX, kY, {0, 0, 1e8}, {0, 0, 0}), frame).ok());
    // Adding up absolute values would give 6e8 + 4 * 3e8 = 1.8e9 and wrongly refuse this volume.
    EXPECT_TRUE(describeVolume(volumeGrid(4, 3, 5, kX, kY, {0, 0, -3e8}, {0, 0, 6e8}), frame).ok());
}

TEST(ReferenceFrame, MeasuresTheGrid)
{
    ReferenceGrid grid = axialReference();
    // Cosines a little off unit length, as three decimals leave them, become unit.
    grid.rowCosines = {0.0, 0.707, 0.707};
    // Both vectors have length 0.99985, about 1.5e-4 short of 1 and so within the unit tolerance
    // of 1e-3.
    grid.columnCosines = {0.0, -0.707, 0.707};
    ReferenceFrame frame;
    ASSERT_TRUE(describeReference(grid, frame).ok());
    EXPECT_EQ(frame.fileCount, 5);
    EXPECT_EQ(frame.rowSpacing, 0.8);
    EXPECT_EQ(frame.columnSpacing, 0.5);
    EXPECT_DOUBLE_EQ(frame.rowDirection.y, std::sqrt(0.5));
    // (0, a, a) x (0, -a, a) = (2a^2, 0, 0): the normal is +x.
    EXPECT_DOUBLE_EQ(frame.normal.x, 1.0);
    // Pixel (row 2, column 3) of file 4: 4 files on, 3 * 0.5 along the row, 2 * 0.8 down the column.
    const Vector3 p = pixelCentre(grid, frame, 4, 2, 3);
    // Both in-plane directions have no x component, so x stays that of the file's position.
    EXPECT_DOUBLE_EQ(p.x, -10.0);
    // The row direction adds 1.5a to y and the column direction takes 1.6a away, while both add to
    // z; swapping the two spacings or directions would change these sums.
    EXPECT_DOUBLE_EQ(p.y, -20.0 + (1.5 - 1.6) * std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(p.z, 38.0 + (1.5 + 1.6) * std::sqrt(0.5));
}

TEST(ReferenceFrame, RefusesADegenerateGrid)
{
    // NaN needs cases of its own because every ordered comparison with it is false, so a check
    // that only looks for values beyond a limit would let it through. The spacing of 1e300 is
    // positive and finite, but puts the last row 2e300 mm away; the reason then names file 0.
    const ReferenceCase cases[] = {
        {"no rows", [](ReferenceGrid& g) { g.rows = 0; }, "the reference has 0 rows, 4 columns and 5 files"},
        {"no files", [](ReferenceGrid& g) { g.positions.clear(); }, "3 rows, 4 columns and 0 files"},
        {"zero spacing", [](ReferenceGrid& g) { g.pixelSpacing[0] = 0.0; }, "pixel spacing 0\\0.5 is not positive"},
        {"negative spacing", [](ReferenceGrid& g) { g.pixelSpacing[1] = -0.5; }, "0.8\\-0.5 is not positive"},
        {"NaN spacing", [](ReferenceGrid& g) { g.pixelSpacing[1] = NAN; }, "is not positive"},
        {"zero cosines",
         [](ReferenceGrid& g) {
             g.rowCosines = {0, 0, 0};
         },
         "row cosines (0, 0, 0) are not a unit vector"},
        {"long cosines",
         [](ReferenceGrid& g) {
             g.columnCosines = {0, 2, 0};
         },
         "column cosines (0, 2, 0) are not a unit vector"},
        {"NaN cosines",
         [](ReferenceGrid& g) {
             g.columnCosines = {0, NAN, 0};
         },
         "not a unit vector"},
        {"not perpendicular",
         [](ReferenceGrid& g) {
             // The length is 1.000000001, so the unit check passes and only the cosine with the
             // row direction, 0.01, can cause the refusal.
             g.columnCosines = {0.01, 0.99995, 0};
         },
         "not perpendicular (|cosine| 0.01"},
        {"NaN position", [](ReferenceGrid& g) { g.positions[3].z = NAN; }, "reference file 3 at (-10, -20, nan)"},
        {"far position", [](ReferenceGrid& g) { g.positions[1].x = -2e9; }, "more than 1e+09 mm"},
        {"huge spacing", [](ReferenceGrid& g) { g.pixelSpacing[0] = 1e300; }, "reference file 0"},
        {"cosines 1.0005 long",
         [](ReferenceGrid& g) {
             g.rowCosines = {1.0005, 0, 0};
         },
         ""},
        // Lengths either side of kUnitCosineTolerance (1e-3), long and short.
        {"row cosines 1.0011 long",
         [](ReferenceGrid& g) {
             // 0.0011 off unit length, just past the tolerance, where the next case is 0.0009 off.
             g.rowCosines = {1.0011, 0, 0};
         },
         "row cosines (1.0011, 0, 0) are not a unit vector"},
        {"row cosines 1.0009 long",
         [](ReferenceGrid& g) {
             g.rowCosines = {1.0009, 0, 0};
         },
         ""},
        {"column cosines 0.9989 long",
         [](ReferenceGrid& g) {
             g.columnCosines = {0, 0.9989, 0};
         },
         "column cosines (0, 0.9989, 0) are not a unit vector"},
        {"column cosines 0.9991 long",
         [](ReferenceGrid& g) {
             g.columnCosines = {0, 0.9991, 0};
         },
         ""},
        // Unit cosines whose |cosine| with the row's (x) is either side of
        // kShearTolerance (1e-4), and further out on both sides.
        {"cosine 2e-4 from perpendicular",
         [](ReferenceGrid& g) {
             // The y component is sqrt(1 - x * x), which keeps the length at 1 so that only the
             // angle is tested.
             g.columnCosines = {2e-4, std::sqrt(1 - 4e-8), 0};
         },
         "not perpendicular (|cosine| 0.0002,"},
        {"cosine 1.1e-4 from perpendicular",
         [](ReferenceGrid& g) {
             // A negative cosine checks that the size of the deviation counts, not its sign; the
             // reason shows it as positive.
             g.columnCosines = {-1.1e-4, std::sqrt(1 - 1.21e-8), 0};
         },
         "not perpendicular (|cosine| 0.00011,"},
        {"cosine 0.9e-4 from perpendicular",
         [](ReferenceGrid& g) {
             g.columnCosines = {0.9e-4, std::sqrt(1 - 0.81e-8), 0};
         },
         ""},
        {"cosine 5e-5 from perpendicular",
         [](ReferenceGrid& g) {
             g.columnCosines = {-5e-5, std::sqrt(1 - 25e-10), 0};
         },
         ""},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh reference for each case, so that one case's damage does not carry into the next.
        ReferenceGrid grid = axialReference();
        c.spoil(grid);
        ReferenceFrame frame;
        const PlacementStatus status = describeReference(grid, frame);
        if (*c.reason == '\0') {
            EXPECT_TRUE(status.ok()) << status.reason();
            // Usable cases end here, as the checks below expect a refusal.
            continue;
        }
        // All refusals in this table share one kind, so the fragment of the reason is what shows
        // which check refused the grid.
        EXPECT_EQ(status.kind(), PlacementProblem::kReferenceDegenerate);
        EXPECT_NE(status.reason().find(c.reason), std::string::npos) << status.reason();
    }
}

}  // namespace slicegraft
