#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_GZIP_SOURCE_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_GZIP_SOURCE_H

#include <cstdint>

#include "volume/nifti/nifti_held_slices.h"
#include "volume/nifti/nifti_status.h"
#include "volume/nifti/nifti_volume_info.h"

namespace slicegraft {

// Deflate's largest compression ratio (zlib's documentation: 1032:1). A
// gzip file of n bytes cannot decompress to more than n times this.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// Reads a gzip-compressed NIfTI file from the open descriptor fd (which
// stays open; it is read by offset from its start), compressedBytes long.
// The header is decoded and checked first; a header whose volume ends beyond
// what compressedBytes can hold is refused before anything is allocated. The
// raw elements of volume volumeIndex (from 0; the volumes before it are read
// and dropped) then stream into held, in host byte order, as they arrive; the
// stream stops with a reason at its first damaged byte or when it ends short.
// The rest of the stream is then read and dropped, so that inflate checks
// every member's CRC-32 and length: a mismatch, or a stream cut before its
// check sum, is refused.
NiftiStatus loadGzipNifti(int fd, std::int64_t compressedBytes, std::int64_t volumeIndex, NiftiVolumeInfo& info,
                          HeldSlices& held);

}  // namespace slicegraft

#endif
