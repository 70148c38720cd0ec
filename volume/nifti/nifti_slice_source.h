#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_SLICE_SOURCE_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_SLICE_SOURCE_H

#include <cstdint>
#include <string>

#include "volume/nifti/nifti_reader.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// One 3-D volume of a NIfTI file (a single .nii or .nii.gz, or a .hdr/.img
// pair; the first unless open is told another) as a slice source: rows are read from the file by offset as they are
// asked for (a gzip file's through the reader's decompression, its last slices from memory
// on a second pass), through a
// buffer of one band of raw elements (unscaled float32 elements straight
// into the caller's voxels), and converted as convertNiftiElements says (scl_slope and scl_inter applied where the slope is finite and not
// zero). 8- and 16-bit elements give the table of their voxels, so that a
// consumer looks them up instead of converting each.
//
// After every read of an uncompressed file its size and modification time
// are compared with those it had when it was opened; a read of a file that
// changed fails (Changed), as the Analyze source's does.
class NiftiSliceSource : public SliceSource {
public:
    // Opens and validates the file (NiftiReader::open or openPair) and
    // allocates the band buffer. Fails with the reader's reason after the
    // file's name ("vol.nii: vox_offset is ..."): NotRegularFile, OutOfMemory,
    // Changed, NotNifti for a file without NIfTI's sizeof_hdr or magic, and
    // Invalid for every other refusal (among them a volumeIndex, from 0,
    // beyond the file's volumes). The voxel size is not set.
    VolumeStatus open(const std::string& path, std::int64_t volumeIndex = 0);
    VolumeStatus openPair(const std::string& headerPath, const std::string& imagePath, std::int64_t volumeIndex = 0);

    // What the header says; meaningful once open.
    const NiftiVolumeInfo& info() const { return reader_.info(); }
    // Sets the voxel size once, as VolumeGrid::setVoxelSize.
    void setVoxelSize(float x, float y, float z) { grid_.setVoxelSize(x, y, z); }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return reader_.info().elementType; }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    int elementValueCount() const override;
    void fillElementValues(float* values) const override;
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override;

private:
    VolumeStatus opened(const std::string& name, const NiftiStatus& status);
    // The rows' raw elements in host order into target, the file checked after.
    VolumeStatus readRaw(const RowSpan& rows, void* target, std::size_t capacity);

    NiftiReader reader_;
    std::string name_;
    std::int32_t bandRows_ = 0;
    AlignedBuffer<unsigned char> raw_;
    VolumeGrid grid_;
};

}  // namespace slicegraft

#endif
