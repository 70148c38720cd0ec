/*
 * Turns literal numbers into the grids, axis mappings and voxel indices that the placement tests
 * feed in or expect back. The builders check nothing, so a size of 0 or a NaN reaches the tested
 * function unchanged. The equality operators and PrintTo overloads let EXPECT_EQ compare results
 * and print both sides when they differ.
 */
#include "geometry/tests/placement_cases.h"

namespace slicegraft {

namespace {

// Vectors go in as columns: 0 to 2 take the world step per voxel along each axis, 3 the origin.
// Filling rows instead would transpose the affine's directions.
void setColumn(NiftiAffine& affine, int column, const Vector3& v)
{
    affine.m[0][column] = v.x;
    affine.m[1][column] = v.y;
    affine.m[2][column] = v.z;
}

}  // namespace

ReferenceGrid referenceGrid(std::int32_t rows, std::int32_t columns, double rowSpacing, double columnSpacing,
                            const Vector3& rowCosines, const Vector3& columnCosines, const Vector3& first,
                            const Vector3& step, std::int32_t count)
{
    ReferenceGrid grid;
    grid.rows = rows;
    grid.columns = columns;
    grid.pixelSpacing[0] = rowSpacing;
    grid.pixelSpacing[1] = columnSpacing;
    grid.rowCosines = rowCosines;
    grid.columnCosines = columnCosines;
    // Each position is computed afresh from first, so rounding does not build up: with first z =
    // 30 and step 2, file 4 is at 30 + 4 * 2 = 38. A count of 0 adds no position.
    for (std::int32_t s = 0; s < count; ++s)
        grid.positions.push_back(first + static_cast<double>(s) * step);
    return grid;
}

VolumeWorldGrid volumeGrid(std::int32_t nx, std::int32_t ny, std::int32_t nz, const Vector3& axis0,
                           const Vector3& axis1, const Vector3& axis2, const Vector3& origin)
{
    VolumeWorldGrid grid;
    grid.dims[0] = nx;
    grid.dims[1] = ny;
    grid.dims[2] = nz;
    setColumn(grid.lps, 0, axis0);
    setColumn(grid.lps, 1, axis1);
    setColumn(grid.lps, 2, axis2);
    setColumn(grid.lps, 3, origin);
    return grid;
}

VolumeWorldGrid inSinglePrecision(VolumeWorldGrid grid)
{
    for (auto& row : grid.lps.m)
        for (double& element : row)
            element = static_cast<float>(element);
    return grid;
}

SliceAxes sliceAxes(int columnAxis, bool columnReversed, int rowAxis, bool rowReversed, int sliceAxis,
                    bool sliceReversed)
{
    SliceAxes axes;
    axes.column = {columnAxis, columnReversed};
    axes.row = {rowAxis, rowReversed};
    axes.slice = {sliceAxis, sliceReversed};
    return axes;
}

bool operator==(const SliceAxes& a, const SliceAxes& b)
{
    const auto same = [](const AxisMap& x, const AxisMap& y) {
        return x.volumeAxis == y.volumeAxis && x.reversed == y.reversed;
    };
    return same(a.column, b.column) && same(a.row, b.row) && same(a.slice, b.slice);
}

bool operator==(const VoxelIndex& a, const VoxelIndex& b)
{
    return a.index[0] == b.index[0] && a.index[1] == b.index[1] && a.index[2] == b.index[2];
}

VoxelIndex voxel(std::int32_t a, std::int32_t b, std::int32_t c)
{
    VoxelIndex v;
    v.index[0] = a;
    v.index[1] = b;
    v.index[2] = c;
    return v;
}

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SliceAxes.
void PrintTo(const SliceAxes& axes, std::ostream* out)
{
    const auto put = [out](const char* name, const AxisMap& map) {
        *out << name << " axis " << map.volumeAxis << (map.reversed ? " reversed" : "");
    };
    put("column", axes.column);
    put(", row", axes.row);
    put(", slice", axes.slice);
}

void PrintTo(const VoxelIndex& voxel, std::ostream* out)
{
    *out << "(" << voxel.index[0] << ", " << voxel.index[1] << ", " << voxel.index[2] << ")";
}

}  // namespace slicegraft
