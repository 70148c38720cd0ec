#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_GZIP_SOURCE_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_GZIP_SOURCE_H

#include <cstdint>

#include <cstddef>

#include "volume/nifti/gzip_cursor.h"
#include "volume/nifti/nifti_status.h"
#include "volume/nifti/nifti_volume_info.h"

namespace slicegraft {

// Deflate's largest compression ratio (zlib's documentation: 1032:1). A
// gzip file of n bytes cannot decompress to more than n times this.
constexpr std::int64_t kMaxDeflateRatio = 1032;

// Opens a gzip-compressed NIfTI file from the open descriptor fd (which
// stays open; it is read by offset from its start), compressedBytes long.
// The header is decoded and checked first; a header whose volume ends beyond
// what compressedBytes can hold is refused before anything is allocated. The
// cursor then starts and decompresses up to volume volumeIndex (from 0; the
// bytes before it are dropped); the stream's damage or its end before the
// volume starts is refused there. The cursor keeps the volume's last bytes,
// as many as heldCeiling leaves beside its window and restart points.
NiftiStatus openGzipNifti(int fd, std::int64_t compressedBytes, std::int64_t volumeIndex, std::int64_t heldCeiling,
                          NiftiVolumeInfo& info, GzipCursor& cursor);

// bytes of the volume's raw elements from its byte offset into buffer, in
// host byte order: the decompressed data end short (kDataTooShort) or are
// damaged as the cursor says. The first read that reaches the volume's end
// decompresses the rest of the stream, so that every member's CRC-32 and
// length are checked (streamChecked set then): a mismatch, or a stream cut
// before its check sum, is refused.
NiftiStatus readGzipRows(GzipCursor& cursor, const NiftiVolumeInfo& info, std::int64_t offset, void* buffer,
                         std::size_t bytes, bool& streamChecked);

}  // namespace slicegraft

#endif
