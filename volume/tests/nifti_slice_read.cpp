/*
 * Reads one slice as raw bytes into a temporary buffer and converts it to floats in a single call.
 * The refusals come first, in this order: reader not open, slice out of range, buffer missing or
 * too small. Only then is memory taken and the file read.
 */
#include "volume/tests/nifti_slice_read.h"

#include <new>
#include <vector>

#include "common/console_messages.h"
#include "volume/nifti_elements.h"

namespace slicegraft {

NiftiStatus readNiftiSlice(NiftiReader& reader, std::int32_t z, float* voxels, std::size_t voxelCount)
{
    if (!reader.isOpen())
        return NiftiStatus::failed(NiftiError::kNotOpen, "no NIfTI file is open");
    const NiftiVolumeInfo& info = reader.info();
    // A slice outside the volume is refused by the raw read before any buffer.
    if (z < 0 || z >= info.dims[2])
        return reader.readRawSlice(z, nullptr, 0);
    const auto count = static_cast<std::size_t>(info.sliceVoxels());
    if (voxels == nullptr || voxelCount < count)
        return NiftiStatus::failed(NiftiError::kBufferTooSmall,
                                   formatMessage("a slice takes %zu voxels; the buffer has %zu", count, voxelCount));
    std::vector<unsigned char> raw;
    // A failed allocation becomes a status like the other failures, not an exception.
    try {
        raw.resize(static_cast<std::size_t>(info.sliceBytes()));
    } catch (const std::bad_alloc&) {
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory for one slice");
    }
    const NiftiStatus status = reader.readRawSlice(z, raw.data(), raw.size());
    // voxels is written only after the whole slice has been read, so a failed read leaves it
    // untouched.
    if (status.ok())
        convertNiftiElements(info.elementType, raw.data(), count, info.scaling, voxels);
    return status;
}

}  // namespace slicegraft
