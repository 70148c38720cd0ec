#ifndef SLICEGRAFT_VOLUME_SLICE_SOURCE_H
#define SLICEGRAFT_VOLUME_SLICE_SOURCE_H

#include <cstddef>
#include <cstdint>

#include "volume/nifti_elements.h"
#include "volume/volume_grid.h"
#include "volume/volume_status.h"

namespace slicegraft {

// Whole rows of one slice: rows firstRow .. firstRow + rowCount - 1 of slice z.
struct RowSpan {
    std::int32_t z = 0;
    std::int32_t firstRow = 0;
    std::int32_t rowCount = 0;
};

// A volume that delivers its voxels on request, never holding the whole
// volume as single-precision voxels: slice z is the nx*ny voxels with index z
// on the third axis, voxel (x, y) of it at x + nx*y. A file read by offset
// (an Analyze image) reads what is asked for when it is asked for; a source
// that cannot seek (a compressed file) may hold its raw elements. Views (the
// intensity map, the resample) are sources over another source. Consumers
// ask for bands of rows that stay in the processor's cache (see slice_buffer.h).
//
// Voxels asked for twice come out the same, bit for bit, unless the file
// behind the source changed in between; then the read fails (Changed).
class SliceSource {
public:
    virtual ~SliceSource() = default;

    virtual const VolumeGrid& grid() const = 0;
    // The type of the elements in the file, which every voxel was converted from.
    virtual NiftiElementType elementType() const = 0;
    // The rows' voxels, row after row, into voxels, which holds capacity
    // floats: fails (BadRequest) for rows outside the volume or a capacity
    // below rowCount * nx, else as the source says why it could not deliver.
    virtual VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) = 0;

    // Slice z whole.
    VolumeStatus readSlice(std::int32_t z, float* voxels, std::size_t capacity);

    // A source whose every voxel is a function of one 8- or 16-bit element
    // of its file can give that function as a table, which a consumer then
    // applies to the elements instead of converting every voxel: the number
    // of entries (256 or 65536; 0 for a source without such a table), and
    // the entries, entry e the voxel of each element whose bits, read as an
    // unsigned number, are e. A table entry has the bits that readRows gives
    // such an element.
    virtual int elementValueCount() const { return 0; }
    virtual void fillElementValues(float* values) const { (void)values; }
    // The rows' elements in host byte order, each elementValueCount() == 256
    // ? 1 : 2 bytes wide, into elements (capacity bytes); fails (BadRequest)
    // for a source without a table, and as readRows does.
    virtual VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity);
};

// The check every source makes of a request first: the rows lie in the
// volume and the buffer holds rowCount * nx elements (capacity elements).
VolumeStatus checkRowsRequest(const VolumeGrid& grid, const RowSpan& rows, const void* buffer, std::size_t capacity);

}  // namespace slicegraft

#endif
