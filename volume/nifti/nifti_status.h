#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_STATUS_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_STATUS_H

#include <string>

#include "common/status.h"

namespace slicegraft {

// Why a NIfTI file, or a slice of it, could not be read. The reason text
// says it in words, with the values that decided it; the driver prints it.
enum class NiftiError {
    kNone,
    kCannotOpen,          // the file cannot be opened (the system's reason follows)
    kNotRegularFile,      // a folder, a pipe, a device...
    kReadFailed,          // the system refused a read
    kHeaderTooShort,      // fewer bytes than the header needs
    kNotNifti,            // sizeof_hdr is neither 348 nor 540, in either byte order
    kBadMagic,            // not the magic of a NIfTI-1 or NIfTI-2 single file
    kBadDimensions,       // dim[0] outside 1..7, or a size below 1
    kTooManyVoxels,       // the first volume holds more voxels than the program takes
    kUnsupportedType,     // an element type the program does not read (named)
    kBadScaling,          // a usable scl_slope with an scl_inter that is not finite
    kBadOffset,           // vox_offset inside the header, beyond the data, or not whole
    kDataTooShort,        // the image bytes end before the volume read does
    kNoSuchVolume,        // a volume beyond those the file holds was asked for
    kCorruptCompression,  // the gzip stream is damaged
    kHeaderRejected,      // the NIfTI library does not accept the header
    kOutOfMemory,
    kNotOpen,          // a slice asked of a reader without a file
    kSliceOutOfRange,  // a slice index outside 0..nz-1
    kBufferTooSmall,   // the caller's buffer cannot hold one slice
    kFileChanged,      // the file is not what it was when it was opened
};

using NiftiStatus = Status<NiftiError>;

}  // namespace slicegraft

#endif
