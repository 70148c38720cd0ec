/*
 * Serves volumes held in memory through the SliceSource interface and compares voxels bit for bit.
 * A row read passes checkRowsRequest first, then turns the slice and first row into an offset and
 * fills the caller's buffer from there, by plain copy or by mapping stored bits through value_.
 * The element table also hands out the raw elements and the value of each bit pattern, both from
 * the same bits_ and value_, so the two ways of reading agree.
 */
#include "volume/tests/test_sources.h"

#include <cstring>

#include "volume/slice_buffer.h"

namespace slicegraft {

VolumeStatus FloatVolumeSource::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    // Refused requests have already returned and don't count. With failAtRead = 2, reads 0 and 1
    // succeed; reads then stays at 2, so later valid requests keep failing.
    if (failAtRead >= 0 && reads >= failAtRead)
        return fileChanged("the test volume");
    ++reads;
    const std::size_t nx = static_cast<std::size_t>(grid_.dims[0]);
    const std::size_t first = static_cast<std::size_t>(grid_.sliceVoxels()) * rows.z + nx * rows.firstRow;
    std::memcpy(voxels, volume_.voxels() + first, sizeof(float) * nx * rows.rowCount);
    return status;
}

ElementTableSource::ElementTableSource(NiftiElementType type, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                                       std::vector<std::uint16_t> bits, std::function<float(std::uint16_t)> value)
    : type_(type), bits_(std::move(bits)), value_(std::move(value))
{
    grid_.dims[0] = nx;
    grid_.dims[1] = ny;
    grid_.dims[2] = nz;
}

VolumeStatus ElementTableSource::readRows(const RowSpan& rows, float* voxels, std::size_t capacity)
{
    const VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
    if (!status)
        return status;
    const std::size_t nx = static_cast<std::size_t>(grid_.dims[0]);
    // In a 4 x 3 grid, slice 2 and row 1 start at 12 * 2 + 4 * 1 = 28.
    const std::size_t first = static_cast<std::size_t>(grid_.sliceVoxels()) * rows.z + nx * rows.firstRow;
    for (std::size_t i = 0; i < nx * rows.rowCount; ++i)
        voxels[i] = value_(bits_[first + i]);
    return status;
}

int ElementTableSource::elementValueCount() const
{
    return niftiElementWidth(type_) == 1 ? 256 : 65536;
}

void ElementTableSource::fillElementValues(float* values) const
{
    // The index is the element's bits taken as unsigned, so a signed 16-bit -1 sits at 65535. The
    // caller provides room for elementValueCount() floats.
    for (int e = 0; e < elementValueCount(); ++e)
        values[e] = value_(static_cast<std::uint16_t>(e));
}

VolumeStatus ElementTableSource::readElementRows(const RowSpan& rows, void* elements, std::size_t capacity)
{
    const auto width = static_cast<std::size_t>(niftiElementWidth(type_));
    // Capacity is in bytes here but in elements for the check; 7 bytes at width 2 hold 3 elements.
    const VolumeStatus status = checkRowsRequest(grid_, rows, elements, capacity / width);
    if (!status)
        return status;
    const std::size_t nx = static_cast<std::size_t>(grid_.dims[0]);
    const std::size_t first = static_cast<std::size_t>(grid_.sliceVoxels()) * rows.z + nx * rows.firstRow;
    auto* bytes = static_cast<unsigned char*>(elements);
    for (std::size_t i = 0; i < nx * rows.rowCount; ++i) {
        // An 8-bit element keeps the low byte of its entry; memcpy writes a 16-bit one without
        // needing an aligned buffer.
        const std::uint16_t e = bits_[first + i];
        if (width == 1)
            bytes[i] = static_cast<unsigned char>(e);
        else
            std::memcpy(bytes + 2 * i, &e, 2);
    }
    return status;
}

std::vector<float> allVoxels(SliceSource& source)
{
    const VolumeGrid& grid = source.grid();
    const auto sliceVoxels = static_cast<std::size_t>(grid.sliceVoxels());
    std::vector<float> voxels(sliceVoxels * grid.dims[2]);
    // One failed slice discards the rest, so a failure yields an empty vector.
    for (std::int32_t z = 0; z < grid.dims[2]; ++z)
        if (!source.readSlice(z, voxels.data() + sliceVoxels * z, sliceVoxels))
            return {};
    return voxels;
}

std::vector<float> allVoxels(const FloatVolume& volume)
{
    return std::vector<float>(volume.voxels(), volume.voxels() + volume.voxelCount());
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing sizes first keeps memcmp inside both buffers. Unlike ==, it tells 0.0 from -0.0.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(float) * a.size()) == 0;
}

}  // namespace slicegraft
