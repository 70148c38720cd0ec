#ifndef SLICEGRAFT_VOLUME_VOLUME_STATUS_H
#define SLICEGRAFT_VOLUME_VOLUME_STATUS_H

#include <cstdint>
#include <string>

#include "common/status.h"

namespace slicegraft {

// Why a step of the volume failed.
enum class VolumeFailure {
    None,
    // An Analyze pair that cannot be read whole. The line the driver prints
    // for these has never named a reason, so their reason text stays empty;
    // the failure itself says which it is.
    PairNameTooLong,      // the path is longer than kMaxAnalyzePathLength
    PairFileMissing,      // a file of the pair cannot be opened (absent, no permission)
    HeaderTooShort,       // fewer than the 348 bytes of a header
    HeaderSizeBelowOne,   // dim[1], dim[2] or dim[3] is below 1
    HeaderCountTooLarge,  // dim[1]*dim[2]*dim[3] does not fit a signed 32-bit integer
    UnreadableDatatype,   // a datatype other than uint8, int16 and float32
    ImageTooShort,        // the image file ends before the first volume does
    ReadRefused,          // the system refused a read or an fstat of the image
    NoVolume,             // a read or resample of a source that holds no volume (not opened)
    NotRegularFile,       // a file of the pair is a FIFO, a device, a folder, ...
    OutOfMemory,          // a buffer could not be allocated
    InvalidSize,          // a size below 1 was asked for
    TooLarge,             // the voxel count would not fit a signed 32-bit integer
    NoFiniteVoxel,        // every voxel is NaN or infinite
    Changed,              // the file is not what it was when it was opened
    BadRequest,           // a slice outside the volume, or a buffer too small for one
    Invalid,              // the file is not a volume that can be read (the reason says why)
    NotNifti,             // a header without NIfTI's sizeof_hdr and magic
    NoSuchVolume,         // a 3-D volume beyond those the file holds was asked for
};

// The outcome of a step of the volume: the failure and a reason that a user
// can read (empty for the Analyze pair's failures and NoVolume), for the
// driver to print.
using VolumeStatus = Status<VolumeFailure>;

// The failures with their reasons.
// A failure whose reason text stays empty (see VolumeFailure).
VolumeStatus silentFailure(VolumeFailure failure);
VolumeStatus notRegularFile(const std::string& name);  // "<name> is not a regular file"
// "out of memory for <rows> row(s) of <nx> voxels (<bytes>)"
VolumeStatus noMemoryForRows(std::int64_t nx, std::int64_t rows, std::int64_t bytes);
VolumeStatus noMemory(const char* what);  // "out of memory for <what>"
VolumeStatus invalidSize(std::int64_t nx, std::int64_t ny, std::int64_t nz);
VolumeStatus tooManyVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz);
VolumeStatus noFiniteVoxel();
// "<name> changed while it was being read (its size or modification time)"
VolumeStatus fileChanged(const std::string& name);
VolumeStatus badSliceRequest(const std::string& why);
// "there is no volume <volumeIndex + 1>: the file holds <volumeCount> volume(s)"
std::string noSuchVolumeText(std::int64_t volumeIndex, std::int64_t volumeCount);

}  // namespace slicegraft

#endif
