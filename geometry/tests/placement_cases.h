#ifndef SLICEGRAFT_GEOMETRY_TESTS_PLACEMENT_CASES_H
#define SLICEGRAFT_GEOMETRY_TESTS_PLACEMENT_CASES_H

#include <cstdint>
#include <ostream>

#include "geometry/placement_grids.h"
#include "geometry/slice_axes.h"

namespace slicegraft {

// Builders for the grids of the placement tests, every value given by hand.

// The patient axes.
inline const Vector3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// A reference of count files, file s at first + s * step.
ReferenceGrid referenceGrid(std::int32_t rows, std::int32_t columns, double rowSpacing, double columnSpacing,
                            const Vector3& rowCosines, const Vector3& columnCosines, const Vector3& first,
                            const Vector3& step, std::int32_t count);

// A volume of the given sizes whose voxel (a, b, c) lies at
// origin + a * axis0 + b * axis1 + c * axis2 (LPS).
VolumeWorldGrid volumeGrid(std::int32_t nx, std::int32_t ny, std::int32_t nz, const Vector3& axis0,
                           const Vector3& axis1, const Vector3& axis2, const Vector3& origin);

// The same affine with every element narrowed to single precision, as a
// NIfTI file stores it.
VolumeWorldGrid inSinglePrecision(VolumeWorldGrid grid);

// The mapping (column, row, slice) as {axis, reversed} pairs, for comparisons.
SliceAxes sliceAxes(int columnAxis, bool columnReversed, int rowAxis, bool rowReversed, int sliceAxis,
                    bool sliceReversed);
bool operator==(const SliceAxes& a, const SliceAxes& b);
bool operator==(const VoxelIndex& a, const VoxelIndex& b);
VoxelIndex voxel(std::int32_t a, std::int32_t b, std::int32_t c);
// For the test framework's messages.
void PrintTo(const SliceAxes& axes, std::ostream* out);
void PrintTo(const VoxelIndex& voxel, std::ostream* out);

}  // namespace slicegraft

#endif
