#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_READER_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "volume/nifti/nifti_status.h"
#include "volume/nifti/nifti_volume_info.h"

namespace slicegraft {

// A NIfTI-1 or NIfTI-2 single file (.nii, or .nii.gz: gzip is recognised by
// the file's first bytes, not by its name), or a NIfTI .hdr/.img pair, as a
// source of slices of one of its 3-D volumes (the first unless open is told
// another). Slice z is the nx x ny voxels with index z on the third axis.
//
// open() validates the header against the file before it allocates anything
// for the image: the dimensions, the element type, vox_offset, that the file
// has the volume asked for, and that its bytes are there (an uncompressed
// file: its size; a gzip file: the decompressed length as it streams).
// - An uncompressed file stays open; each slice is read with pread at its
//   offset. Nothing of the image is held.
// - A gzip file cannot seek: its data stream through a GzipCursor, which
//   restarts from its points for a slice behind it, and keeps the raw
//   elements of the volume's last slices as the first pass decompresses
//   them (never single-precision voxels), so that a second pass inflates
//   only the slices before them, whichever way it walks. The file stays
//   open and is checked after each read as an uncompressed one is.
//
// Failures are statuses with a reason; nothing prints or throws. One reader
// is not for use by two threads at once.
class NiftiReader {
public:
    NiftiReader();
    ~NiftiReader();
    NiftiReader(NiftiReader&& other) noexcept;
    NiftiReader& operator=(NiftiReader&& other) noexcept;
    NiftiReader(const NiftiReader&) = delete;
    NiftiReader& operator=(const NiftiReader&) = delete;

    // What a gzip file's decompression holds at most, whatever the volume's
    // size: the cursor's window and restart points, and in what they leave,
    // the raw bytes of the volume's last slices (all of a volume that fits).
    static constexpr std::int64_t kGzipHeldCeiling = std::int64_t{56} << 20;

    // Opens path without blocking (O_NONBLOCK, then fstat: regular files
    // only), for its volume volumeIndex (from 0; kNoSuchVolume beyond the
    // file's). On failure the reader is closed, whatever it held before.
    // gzipHeldCeiling bounds what a gzip file's decompression holds, as
    // kGzipHeldCeiling says (the restart points alone below the window's).
    NiftiStatus open(const std::string& path, std::int64_t volumeIndex = 0,
                     std::int64_t gzipHeldCeiling = kGzipHeldCeiling);
    // The same for a NIfTI .hdr/.img pair (magic "ni1" or "ni2"): the header
    // from headerPath, the image, uncompressed, from imagePath at vox_offset.
    // The image file stays open as a single file does.
    NiftiStatus openPair(const std::string& headerPath, const std::string& imagePath, std::int64_t volumeIndex = 0);
    bool isOpen() const;

    // The validated header; meaningful only while the reader is open.
    const NiftiVolumeInfo& info() const;

    // Slice z's nx*ny raw elements, in host byte order and not scaled, into
    // buffer (at least info().sliceBytes() bytes; no alignment needed).
    NiftiStatus readRawSlice(std::int32_t z, void* buffer, std::size_t bufferBytes);
    // Rows firstRow .. firstRow + rowCount - 1 of slice z the same way: their
    // nx * rowCount raw elements (kSliceOutOfRange for rows outside the slice).
    NiftiStatus readRawRows(std::int32_t z, std::int32_t firstRow, std::int32_t rowCount, void* buffer,
                            std::size_t bufferBytes);

    // kFileChanged when the file's size or modification time is not what it
    // was at open().
    NiftiStatus checkUnchanged() const;

    // Bytes the reader holds for the image data: a gzip file's
    // decompression (GzipCursor::heldBytes); none for an uncompressed one.
    std::size_t heldBytes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace slicegraft

#endif
