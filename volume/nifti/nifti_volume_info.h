#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_VOLUME_INFO_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_VOLUME_INFO_H

#include <cstdint>
#include <limits>

#include "volume/nifti/nifti_geometry.h"
#include "volume/nifti_elements.h"

namespace slicegraft {

constexpr std::int64_t kMaxNiftiVolumeCount = std::numeric_limits<std::int64_t>::max();

// What a validated NIfTI header says about the file and the 3-D volume of it
// that is read (the first, unless chooseNiftiVolume chose another).
struct NiftiVolumeInfo {
    int version = 0;                   // 1 (NIfTI-1) or 2 (NIfTI-2)
    bool byteSwapped = false;          // the file's byte order is not the host's
    bool compressed = false;           // a gzip file
    bool pair = false;                 // a .hdr/.img pair: the image is a file of its own
    std::int32_t dims[3] = {0, 0, 0};  // nx, ny, nz; voxel (x, y, z) is element x + nx*(y + ny*z)
    // The 3-D volumes that dim[4..dim[0]] hold, in their storage order (the
    // product of those sizes, kMaxNiftiVolumeCount when it is larger), and
    // the one read, from 0.
    std::int64_t volumeCount = 1;
    std::int64_t volumeIndex = 0;
    bool moreVolumes = false;  // volumes follow the one read, which are not read
    NiftiElementType elementType = NiftiElementType::kUint8;
    NiftiScaling scaling;
    NiftiGeometry geometry;
    std::int64_t headerBytes = 0;  // 348 or 540
    std::int64_t dataOffset = 0;   // vox_offset: where the first volume starts

    std::int64_t sliceVoxels() const { return static_cast<std::int64_t>(dims[0]) * dims[1]; }
    std::int64_t volumeVoxels() const { return sliceVoxels() * dims[2]; }
    std::int64_t sliceBytes() const { return sliceVoxels() * niftiElementWidth(elementType); }
    std::int64_t volumeBytes() const { return volumeVoxels() * niftiElementWidth(elementType); }
    // Where the volume read starts (chooseNiftiVolume keeps it below 2^62).
    std::int64_t volumeStart() const { return dataOffset + volumeIndex * volumeBytes(); }
};

}  // namespace slicegraft

#endif
