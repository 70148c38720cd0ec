#include <cmath>

#include <gtest/gtest.h>

#include "geometry/slice_axes.h"
#include "geometry/tests/placement_cases.h"

namespace slicegraft {

namespace {

const Vector3 kMinusX{-1, 0, 0}, kMinusY{0, -1, 0}, kMinusZ{0, 0, -1};

struct AssignmentCase {
    const char* what;
    Vector3 axes[3];
    Vector3 row, column, slice;
    SliceAxes expected;
};

}  // namespace

TEST(VoxelOfPixel, CountsEachOutputIndexAlongItsAxisFromEitherEnd)
{
    const std::int32_t dims[3] = {5, 4, 3};
    struct Case {
        SliceAxes axes;
        std::int32_t s, i, j;
        VoxelIndex expected;
    } cases[] = {
        // Today's same-geometry order: pixel (i, j) of slice s is voxel (j, i, s).
        {sliceAxes(0, false, 1, false, 2, false), 2, 3, 4, voxel(4, 3, 2)},
        // Rows reversed (LAS): voxel (j, 3 - i, s).
        {sliceAxes(0, false, 1, true, 2, false), 2, 3, 4, voxel(4, 0, 2)},
        {sliceAxes(0, false, 1, true, 2, false), 0, 0, 0, voxel(0, 3, 0)},
        // Everything reversed: voxel (4 - j, 3 - i, 2 - s).
        {sliceAxes(0, true, 1, true, 2, true), 0, 1, 1, voxel(3, 2, 2)},
        // Columns along axis 2, rows along axis 0 reversed, slices along axis 1:
        // voxel (4 - i, s, j).
        {sliceAxes(2, false, 0, true, 1, false), 3, 1, 2, voxel(3, 3, 2)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voxelOfPixel(c.axes, dims, c.s, c.i, c.j), c.expected);
}

TEST(ClosestSliceAxes, TakesTheAxesNearestToTheSlice)
{
    // cos 36.87 degrees = 0.8, sin = 0.6.
    const Vector3 turned0{0.8, 0.6, 0}, turned1{-0.6, 0.8, 0};
    // Turned past 45 degrees: axis 0 is nearer to the columns than to the rows.
    const Vector3 far0{0.6, 0.8, 0}, far1{-0.8, 0.6, 0};
    const AssignmentCase cases[] = {
        {"axial, as stored", {kX, kY, kZ}, kX, kY, kZ, sliceAxes(0, false, 1, false, 2, false)},
        {"axial, LAS", {kX, kMinusY, kZ}, kX, kY, kZ, sliceAxes(0, false, 1, true, 2, false)},
        {"axial, slices descending", {kX, kY, kMinusZ}, kX, kY, kZ, sliceAxes(0, false, 1, false, 2, true)},
        // A sagittal series (rows towards the back, columns downwards, normal
        // -x) against a volume stored axially in LAS order.
        {"sagittal against LAS", {kX, kMinusY, kZ}, kY, kMinusZ, kMinusX, sliceAxes(1, true, 2, true, 0, true)},
        // Slices along axis 0, columns along axis 1, rows along axis 2.
        {"permuted", {kZ, kX, kY}, kX, kY, kZ, sliceAxes(1, false, 2, false, 0, false)},
        {"turned 36.87 degrees", {turned0, turned1, kZ}, kX, kY, kZ, sliceAxes(0, false, 1, false, 2, false)},
        // |a1.x| + |a0.y| = 0.8 + 0.8 beats |a0.x| + |a1.y| = 0.6 + 0.6; a1.x < 0.
        {"turned 53.13 degrees", {far0, far1, kZ}, kX, kY, kZ, sliceAxes(1, true, 0, false, 2, false)},
        // At exactly 45 degrees the volume's own order stands.
        {"turned 45 degrees",
         {{std::sqrt(0.5), std::sqrt(0.5), 0}, {-std::sqrt(0.5), std::sqrt(0.5), 0}, kZ},
         kX,
         kY,
         kZ,
         sliceAxes(0, false, 1, false, 2, false)},
    };
    for (const AssignmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(closestSliceAxes(c.axes, c.row, c.column, c.slice), c.expected);
    }
}

}  // namespace slicegraft
