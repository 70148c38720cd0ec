/*
 * Holds the bounds and capacity check for row requests, and the base class's two ready-made reads.
 * A whole slice is passed on as a row request, so a derived source supplies only readRows; raw
 * elements are refused unless a source overrides that read.
 */
#include "volume/slice_source.h"

#include <cstdio>

namespace slicegraft {

namespace {

constexpr int kReasonSize = 120;

}  // namespace

VolumeStatus checkRowsRequest(const VolumeGrid& grid, const RowSpan& rows, const void* buffer, std::size_t capacity)
{
    char text[kReasonSize];
    if (rows.z < 0 || rows.z >= grid.dims[2]) {
        std::snprintf(text, sizeof text, "slice %d is outside 0..%d", rows.z, grid.dims[2] - 1);
        return badSliceRequest(text);
    }
    // Subtracting avoids the overflow that firstRow + rowCount could cause. Of 40 rows, firstRow
    // 38 admits a rowCount of 1 or 2.
    if (rows.firstRow < 0 || rows.rowCount < 1 || rows.rowCount > grid.dims[1] - rows.firstRow) {
        std::snprintf(text, sizeof text, "%d rows from row %d are not within the %d rows of a slice", rows.rowCount,
                      rows.firstRow, grid.dims[1]);
        return badSliceRequest(text);
    }
    // Widened before multiplying, as the product may exceed 32 bits.
    const auto needed = static_cast<std::size_t>(rows.rowCount) * static_cast<std::size_t>(grid.dims[0]);
    if (buffer == nullptr || capacity < needed) {
        std::snprintf(text, sizeof text, "%d rows take %zu elements; the buffer holds %zu", rows.rowCount, needed,
                      buffer == nullptr ? std::size_t{0} : capacity);
        return badSliceRequest(text);
    }
    return VolumeStatus();
}

// z is not checked here; that is left to readRows.
VolumeStatus SliceSource::readSlice(std::int32_t z, float* voxels, std::size_t capacity)
{
    return readRows({z, 0, grid().dims[1]}, voxels, capacity);
}

VolumeStatus SliceSource::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    (void)rows;
    (void)elements;
    (void)capacity;
    return badSliceRequest("the volume's voxels are not a table of its elements");
}

}  // namespace slicegraft
