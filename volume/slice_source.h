#ifndef SLICEGRAFT_VOLUME_SLICE_SOURCE_H
#define SLICEGRAFT_VOLUME_SLICE_SOURCE_H

#include <cstddef>
#include <cstdint>

#include "volume/nifti_elements.h"
#include "volume/volume_grid.h"
#include "volume/volume_status.h"

// A volume that delivers one slice at a time, never holding the whole volume
// as single-precision voxels: slice z is the nx*ny voxels with index z on the
// third axis, voxel (x, y) of it at x + nx*y. A file read by offset (an
// Analyze image) reads each slice as it is asked for; a source that cannot
// seek (a compressed file) may hold its raw elements. Views (the intensity
// map, the resample) are sources over another source.
//
// A slice asked for twice comes out the same, bit for bit, unless the file
// behind the source changed in between; then the read fails (Changed).
class SliceSource {
public:
    virtual ~SliceSource() = default;

    virtual const VolumeGrid& grid() const = 0;
    // The type of the elements in the file, which every voxel was converted from.
    virtual NiftiElementType elementType() const = 0;
    // Slice z into voxels, which holds capacity floats: fails (BadRequest)
    // for a z outside 0..nz-1 or a capacity below nx*ny, else as the source
    // says why it could not deliver.
    virtual VolumeStatus readSlice(std::int32_t z, float* voxels, std::size_t capacity) = 0;
};

// The check every source makes of a request first.
VolumeStatus checkSliceRequest(const VolumeGrid& grid, std::int32_t z, const float* voxels, std::size_t capacity);

#endif
