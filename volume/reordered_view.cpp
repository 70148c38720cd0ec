#include "volume/reordered_view.h"

namespace {

constexpr int kAxes = 3;

}  // namespace

bool AxisOrder::isIdentity() const
{
    for (int k = 0; k < kAxes; ++k)
        if (axes[k].sourceAxis != k || axes[k].reversed) return false;
    return true;
}

bool AxisOrder::isPermutation() const
{
    bool seen[kAxes] = {false, false, false};
    for (const ViewAxis& axis : axes) {
        if (axis.sourceAxis < 0 || axis.sourceAxis >= kAxes || seen[axis.sourceAxis]) return false;
        seen[axis.sourceAxis] = true;
    }
    return true;
}

VolumeStatus ReorderedView::open()
{
    grid_ = VolumeGrid();
    if (!order_.isPermutation()) return badSliceRequest("the view's axes are not the source's three axes");
    const VolumeGrid& from = source_.grid();
    VolumeGrid grid;
    for (int k = 0; k < kAxes; ++k) {
        grid.dims[k] = from.dims[order_.axes[k].sourceAxis];
        grid.voxelSize[k] = from.voxelSize[order_.axes[k].sourceAxis];
    }
    grid.hasVoxelSize = from.hasVoxelSize;
    wholeSource_ = order_.axes[2].sourceAxis != 2;
    const VolumeStatus status = held_.allocate(wholeSource_ ? from.dims[2] : 1);
    if (!status) return status;
    grid_ = grid;
    return VolumeStatus();
}

VolumeStatus ReorderedView::locateRow(std::int32_t z, std::int32_t y, std::ptrdiff_t& start, std::ptrdiff_t& step)
{
    const VolumeGrid& from = source_.grid();
    const std::int32_t view[kAxes] = {0, y, z};
    std::int32_t index[kAxes] = {0, 0, 0};
    for (int k = 0; k < kAxes; ++k) {
        const ViewAxis& axis = order_.axes[k];
        index[axis.sourceAxis] = axis.reversed ? from.dims[axis.sourceAxis] - 1 - view[k] : view[k];
    }
    const VolumeStatus status = held_.hold(wholeSource_ ? 0 : index[2]);
    if (!status) return status;
    const std::ptrdiff_t strides[kAxes] = {1, from.dims[0], static_cast<std::ptrdiff_t>(from.dims[0]) * from.dims[1]};
    start = static_cast<std::ptrdiff_t>(held_.entry(index[0], index[1], index[2]));
    step = order_.axes[0].reversed ? -strides[order_.axes[0].sourceAxis] : strides[order_.axes[0].sourceAxis];
    return VolumeStatus();
}

template <typename Store, typename Element, typename Convert>
VolumeStatus ReorderedView::gather(const RowSpan& rows, const Store* store, Element* target, Convert convert)
{
    const std::int32_t nx = grid_.dims[0];
    for (std::int32_t y = rows.firstRow; y < rows.firstRow + rows.rowCount; ++y) {
        std::ptrdiff_t start = 0;
        std::ptrdiff_t step = 0;
        const VolumeStatus status = locateRow(rows.z, y, start, step);
        if (!status) return status;
        Element* row = target + static_cast<std::size_t>(y - rows.firstRow) * nx;
        const Store* from = store + start;
        for (std::int32_t x = 0; x < nx; ++x) row[x] = convert(from[step * x]);
    }
    return VolumeStatus();
}

VolumeStatus ReorderedView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status) return status;
    const float* table = held_.table();
    switch (held_.elementWidth()) {
    case 1: return gather(rows, held_.bytes(), voxels, [table](std::uint8_t e) { return table[e]; });
    case 2: return gather(rows, held_.words(), voxels, [table](std::uint16_t e) { return table[e]; });
    default: return gather(rows, held_.voxels(), voxels, [](float v) { return v; });
    }
}

VolumeStatus ReorderedView::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    const int width = held_.elementWidth();
    if (width == 0) return SliceSource::readElementRows(rows, elements, capacity);
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / static_cast<std::size_t>(width));
    if (!status) return status;
    if (width == 1)
        return gather(rows, held_.bytes(), static_cast<std::uint8_t*>(elements), [](std::uint8_t e) { return e; });
    return gather(rows, held_.words(), static_cast<std::uint16_t*>(elements), [](std::uint16_t e) { return e; });
}
