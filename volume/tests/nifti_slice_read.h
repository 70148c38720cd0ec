#ifndef SLICEGRAFT_VOLUME_TESTS_NIFTI_SLICE_READ_H
#define SLICEGRAFT_VOLUME_TESTS_NIFTI_SLICE_READ_H

#include <cstddef>
#include <cstdint>

#include "volume/nifti/nifti_reader.h"
#include "volume/nifti/nifti_status.h"

namespace slicegraft {

// Slice z of the reader's volume as single-precision voxels, the raw slice
// converted as a whole (see convertNiftiElements for the arithmetic) into
// voxels, which holds at least voxelCount >= nx*ny: the oracle the tests and
// the fuzz targets hold the program's band-by-band reads against. Fails
// kNotOpen, kSliceOutOfRange, kBufferTooSmall, kOutOfMemory, or as the raw
// read does.
NiftiStatus readNiftiSlice(NiftiReader& reader, std::int32_t z, float* voxels, std::size_t voxelCount);

}  // namespace slicegraft

#endif
