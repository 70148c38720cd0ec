/*
 * Serves the rows of a source whose axes are permuted and reversed. A successful open comes first:
 * it checks the order, derives the view's grid and chooses between two ways of reading. Banded
 * views read runs of source rows into band_ and copy them out through readBands; the others have
 * gather pick entries from held_, at the start and stride that locateRow works out for each row.
 * Voxels and raw elements take the same two ways. Reads overwrite band_ or change what held_
 * holds, so reads of one view must not overlap in time.
 */
#include "volume/reordered_view.h"

#include <algorithm>
#include <cstring>

#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr int kAxes = 3;
constexpr int kByteTable = 256;
constexpr int kWordTable = 65536;

// Entries taken as they are (kCopies), or looked up in the source's table.
template <typename Entry> struct AsTheyAre {
    static constexpr bool kCopies = true;
    Entry operator()(Entry e) const { return e; }
};

template <typename Entry> struct ThroughTable {
    static constexpr bool kCopies = false;
    const float* table;
    // The entry is an unsigned 8- or 16-bit value where this is used, so it indexes the table
    // directly, with no offset for negative values.
    float operator()(Entry e) const { return table[e]; }
};

}  // namespace

bool AxisOrder::isIdentity() const
{
    for (int k = 0; k < kAxes; ++k)
        if (axes[k].sourceAxis != k || axes[k].reversed)
            return false;
    return true;
}

bool AxisOrder::isPermutation() const
{
    bool seen[kAxes] = {false, false, false};
    for (const ViewAxis& axis : axes) {
        // The range tests stand before the lookup because seen may only be indexed with 0 to 2.
        // Three axes that are in range and differ from each other must cover all three, so no
        // count is needed at the end.
        if (axis.sourceAxis < 0 || axis.sourceAxis >= kAxes || seen[axis.sourceAxis])
            return false;
        seen[axis.sourceAxis] = true;
    }
    return true;
}

VolumeStatus ReorderedView::open()
{
    // Emptied here and set only once the store is allocated, so a failed open does not leave the
    // grid of an earlier one in place.
    grid_ = VolumeGrid();
    if (!order_.isPermutation())
        return badSliceRequest("the view's axes are not the source's three axes");
    const VolumeGrid& from = source_.grid();
    VolumeGrid grid;
    for (int k = 0; k < kAxes; ++k) {
        grid.dims[k] = from.dims[order_.axes[k].sourceAxis];
        grid.voxelSize[k] = from.voxelSize[order_.axes[k].sourceAxis];
    }
    grid.hasVoxelSize = from.hasVoxelSize;
    // With source axes written in view order, 0 1 2 is banded whatever is reversed, 1 0 2 holds
    // one slice at a time, and 0 2 1 holds the whole source, since its slices run along the
    // source's rows axis. When the third axis is 2 and the first is 0, the second can only be 1,
    // which is what lets readBands treat view rows as source rows.
    wholeSource_ = order_.axes[2].sourceAxis != 2;
    banded_ = !wholeSource_ && order_.axes[0].sourceAxis == 0;
    bandRows_ = rowsPerBand(from);
    if (banded_) {
        // A band of the source's rows, as voxels or as its widest elements.
        const std::size_t bandBytes = static_cast<std::size_t>(from.dims[0]) * bandRows_ * sizeof(float);
        if (!band_.allocate(bandBytes))
            return noMemoryForRows(from.dims[0], bandRows_, static_cast<std::int64_t>(bandBytes));
    } else {
        const VolumeStatus status = held_.allocate(wholeSource_ ? from.dims[2] : 1);
        if (!status)
            return status;
    }
    grid_ = grid;
    return VolumeStatus();
}

// Entry is the voxel or element type, and read has to fill count whole source rows from the start
// of band_. The rows go to target without gaps, counted from rows.firstRow. A failed read ends the
// loop with the earlier bands already written to target.
template <typename Entry, typename Read>
VolumeStatus ReorderedView::readBands(const RowSpan& rows, Entry* target, Read read)
{
    const VolumeGrid& from = source_.grid();
    const ViewAxis& column = order_.axes[0];
    const ViewAxis& row = order_.axes[1];
    const ViewAxis& slice = order_.axes[2];
    const std::int32_t z = slice.reversed ? from.dims[2] - 1 - rows.z : rows.z;
    const auto nx = static_cast<std::size_t>(from.dims[0]);
    // band_ is plain bytes, but it starts on a 64-byte boundary, which suits each entry type used
    // here.
    auto* entries = reinterpret_cast<Entry*>(band_.data());
    for (std::int32_t done = 0; done < rows.rowCount; done += bandRows_) {
        const std::int32_t count = std::min(bandRows_, rows.rowCount - done);
        const std::int32_t firstView = rows.firstRow + done;
        // The view's rows y .. y + count - 1 are source rows in a run, the
        // other way round when the rows are reversed.
        const std::int32_t first = row.reversed ? from.dims[1] - firstView - count : firstView;
        const VolumeStatus status = read(RowSpan{z, first, count}, entries);
        if (!status)
            return status;
        for (std::int32_t k = 0; k < count; ++k) {
            const Entry* source = entries + nx * (row.reversed ? count - 1 - k : k);
            Entry* viewRow = target + nx * (done + k);
            if (column.reversed)
                std::reverse_copy(source, source + nx, viewRow);
            else
                std::memcpy(viewRow, source, sizeof(Entry) * nx);
        }
    }
    return VolumeStatus();
}

// Maps the row's first voxel, x = 0, back to source indices. A reversed x axis therefore starts at
// the source's last voxel and steps backwards. For a 4 x 3 x 2 source with view x along reversed
// source y and view y along source x, row y = 2 of slice 1 starts at source voxel (2, 2, 1) and
// steps by -4.
VolumeStatus ReorderedView::locateRow(std::int32_t z, std::int32_t y, std::ptrdiff_t& start, std::ptrdiff_t& step)
{
    const VolumeGrid& from = source_.grid();
    const std::int32_t view[kAxes] = {0, y, z};
    std::int32_t index[kAxes] = {0, 0, 0};
    for (int k = 0; k < kAxes; ++k) {
        const ViewAxis& axis = order_.axes[k];
        index[axis.sourceAxis] = axis.reversed ? from.dims[axis.sourceAxis] - 1 - view[k] : view[k];
    }
    // Unless the whole source is held, the view's slice axis is the source's third, so index[2]
    // depends on z alone and each row of a view slice asks for the same source slice. The hold
    // must precede the use of an entry's position, because it is what brings that slice in.
    const VolumeStatus status = held_.hold(wholeSource_ ? 0 : index[2]);
    if (!status)
        return status;
    const std::ptrdiff_t strides[kAxes] = {1, from.dims[0], static_cast<std::ptrdiff_t>(from.dims[0]) * from.dims[1]};
    start = static_cast<std::ptrdiff_t>(held_.entry(index[0], index[1], index[2]));
    step = order_.axes[0].reversed ? -strides[order_.axes[0].sourceAxis] : strides[order_.axes[0].sourceAxis];
    return VolumeStatus();
}

// Each row is located afresh, and its status checked before the store is read. The caller chooses
// Store to match the width of the held elements, and Convert must turn a Store into an Element.
template <typename Store, typename Element, typename Convert>
VolumeStatus ReorderedView::gather(const RowSpan& rows, const Store* store, Element* target, Convert convert)
{
    const std::int32_t nx = grid_.dims[0];
    for (std::int32_t y = rows.firstRow; y < rows.firstRow + rows.rowCount; ++y) {
        std::ptrdiff_t start = 0;
        std::ptrdiff_t step = 0;
        const VolumeStatus status = locateRow(rows.z, y, start, step);
        if (!status)
            return status;
        Element* row = target + static_cast<std::size_t>(y - rows.firstRow) * nx;
        const Store* from = store + start;
        // A row along the source's rows is a run of entries: copied whole
        // where they are taken as they are.
        if (step == 1 && Convert::kCopies) {
            std::memcpy(row, from, sizeof(Element) * static_cast<std::size_t>(nx));
        } else if (step == 1) {
            for (std::int32_t x = 0; x < nx; ++x)
                row[x] = convert(from[x]);
        } else if (step == -1) {
            for (std::int32_t x = 0; x < nx; ++x)
                row[x] = convert(from[-x]);
        } else {
            for (std::int32_t x = 0; x < nx; ++x)
                row[x] = convert(from[step * x]);
        }
    }
    return VolumeStatus();
}

VolumeStatus ReorderedView::readElementBands(const RowSpan& rows, void* elements, std::size_t capacity)
{
    const int entries = source_.elementValueCount();
    const std::size_t width = entries == kByteTable ? 1 : (entries == kWordTable ? 2 : 0);
    if (width == 0)
        return SliceSource::readElementRows(rows, elements, capacity);
    // capacity is in bytes here while the check counts elements, so it is divided by the width.
    // The division rounds down: 7 bytes hold three 2-byte elements.
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / width);
    if (!status)
        return status;
    // Taking the target as void lets one reader serve both element widths. The capacity passed on
    // is in bytes again and covers exactly the rows of the band.
    const auto read = [this, width](const RowSpan& band, void* target) {
        return source_.readElementRows(band, target,
                                       static_cast<std::size_t>(band.rowCount) * source_.grid().dims[0] * width);
    };
    if (width == 1)
        return readBands(rows, static_cast<std::uint8_t*>(elements), read);
    return readBands(rows, static_cast<std::uint16_t*>(elements), read);
}

VolumeStatus ReorderedView::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    if (banded_)
        return readBands(rows, voxels, [this](const RowSpan& band, float* entries) {
            return source_.readRows(band, entries, static_cast<std::size_t>(band.rowCount) * source_.grid().dims[0]);
        });
    // Sources held as elements become voxels only here, through the table, one lookup per voxel.
    // Any width other than 1 or 2 means that the store holds floats, which are copied.
    const float* table = held_.table();
    switch (held_.elementWidth()) {
    case 1: return gather(rows, held_.bytes(), voxels, ThroughTable<std::uint8_t>{table});
    case 2: return gather(rows, held_.words(), voxels, ThroughTable<std::uint16_t>{table});
    default: return gather(rows, held_.voxels(), voxels, AsTheyAre<float>());
    }
}

VolumeStatus ReorderedView::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    if (banded_)
        return readElementBands(rows, elements, capacity);
    // A width of 0 means that no raw elements are held, so the request goes to the base class,
    // which refuses it. Otherwise the elements are moved without the table.
    const int width = held_.elementWidth();
    if (width == 0)
        return SliceSource::readElementRows(rows, elements, capacity);
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / static_cast<std::size_t>(width));
    if (!status)
        return status;
    if (width == 1)
        return gather(rows, held_.bytes(), static_cast<std::uint8_t*>(elements), AsTheyAre<std::uint8_t>());
    return gather(rows, held_.words(), static_cast<std::uint16_t*>(elements), AsTheyAre<std::uint16_t>());
}

}  // namespace slicegraft
