#ifndef SLICEGRAFT_GEOMETRY_SLICE_AXES_H
#define SLICEGRAFT_GEOMETRY_SLICE_AXES_H

#include <cstdint>

#include "common/vector3.h"
#include "volume/reordered_view.h"

namespace slicegraft {

// Which volume axis (0, 1, 2: the first, second and third index) an output
// axis runs along, and whether it runs against it (from the last voxel).
struct AxisMap {
    int volumeAxis = 0;
    bool reversed = false;
};

// The volume axes under the output's column (j), row (i) and slice or file (s)
// indices: the three volume axes, each once.
struct SliceAxes {
    AxisMap column;
    AxisMap row;
    AxisMap slice;
};

struct VoxelIndex {
    std::int32_t index[3] = {0, 0, 0};
};

// Output pixel (row i, column j) of slice s is the volume voxel whose index
// along axes.column.volumeAxis is j (dims - 1 - j when reversed), along
// axes.row.volumeAxis i (dims - 1 - i) and along axes.slice.volumeAxis s
// (dims - 1 - s). The caller keeps s, i, j within the sizes of those axes.
VoxelIndex voxelOfPixel(const SliceAxes& axes, const std::int32_t dims[3], std::int32_t s, std::int32_t i,
                        std::int32_t j);

// The assignment that makes slices look most like the given directions: the
// slice axis is the volume axis closest to sliceDirection (largest |cosine|;
// the lower axis on a tie); of the other two, the column axis and the row axis
// are those, in the order whose |cosine| with rowDirection plus |cosine| with
// columnDirection is larger (the volume's own order on a tie). Each axis is
// reversed when its cosine with its direction is negative. axes are unit.
SliceAxes closestSliceAxes(const Vector3 axes[3], const Vector3& rowDirection, const Vector3& columnDirection,
                           const Vector3& sliceDirection);

// The order of a view (ReorderedView) whose voxel (j, i, s) is output pixel
// (row i, column j) of slice s: the volume reordered into the output's
// columns, rows and slices.
AxisOrder viewOrderOf(const SliceAxes& axes);

}  // namespace slicegraft

#endif
