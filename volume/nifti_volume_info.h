#ifndef SLICEGRAFT_VOLUME_NIFTI_VOLUME_INFO_H
#define SLICEGRAFT_VOLUME_NIFTI_VOLUME_INFO_H

#include <cstdint>

#include "volume/nifti_elements.h"
#include "volume/nifti_geometry.h"

namespace slicegraft {

// What a validated NIfTI header says about the file's first volume.
struct NiftiVolumeInfo {
    int version = 0;                   // 1 (NIfTI-1) or 2 (NIfTI-2)
    bool byteSwapped = false;          // the file's byte order is not the host's
    bool compressed = false;           // a gzip file
    bool pair = false;                 // a .hdr/.img pair: the image is a file of its own
    std::int32_t dims[3] = {0, 0, 0};  // nx, ny, nz; voxel (x, y, z) is element x + nx*(y + ny*z)
    bool moreVolumes = false;          // dim[4..7] hold further volumes, which are not read
    NiftiElementType elementType = NiftiElementType::kUint8;
    NiftiScaling scaling;
    NiftiGeometry geometry;
    std::int64_t headerBytes = 0;  // 348 or 540
    std::int64_t dataOffset = 0;   // vox_offset: where the first volume starts

    std::int64_t sliceVoxels() const { return static_cast<std::int64_t>(dims[0]) * dims[1]; }
    std::int64_t volumeVoxels() const { return sliceVoxels() * dims[2]; }
    std::int64_t sliceBytes() const { return sliceVoxels() * niftiElementWidth(elementType); }
    std::int64_t volumeBytes() const { return volumeVoxels() * niftiElementWidth(elementType); }
};

}  // namespace slicegraft

#endif
