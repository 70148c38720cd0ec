#ifndef SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_SLICE_SOURCE_H
#define SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_SLICE_SOURCE_H

#include <cstdint>
#include <string>

#include "volume/analyze/analyze_header.h"
#include "volume/file_stream.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

namespace slicegraft {

// One 3-D volume of an Analyze 7.5 pair (.hdr + .img; the first unless open
// is told another) as a slice source:
// rows are read from the image at their offset (pread) when they are asked
// for, through a buffer of one band of raw elements (float elements straight
// into the caller's voxels), and converted exactly to single precision
// (uint8 and int16 exactly, float elements bit for bit, reversed first when
// the header came from the other byte order).
//
// The image file stays open; after every read its size and modification
// time are compared with those it had when it was opened, and a read of a
// file that changed fails (Changed), so that no output mixes two versions of
// the file.
class AnalyzeSliceSource : public SliceSource {
public:
    // Reads the header, opens the image (both regular files, opened without
    // blocking) and checks that it holds the first volume, before anything
    // of the image's size is allocated. Fails as AnalyzeHeader::openPair
    // does, ReadRefused when the image's stamp cannot be taken, OutOfMemory
    // for the raw band buffer. A volumeIndex (from 0) other than the first
    // must be one of the header's volumeCount() (NoSuchVolume, with its
    // reason) that the image holds whole (ImageTooShort, with its reason).
    // The voxel size is not taken from the header.
    VolumeStatus open(const std::string& path, std::int64_t volumeIndex = 0);
    // The header's volumes; 0 before a file is open.
    std::int64_t volumeCount() const { return image_ ? header_.volumeCount() : 0; }

    // Sets the voxel size once, as VolumeGrid::setVoxelSize.
    void setVoxelSize(float x, float y, float z) { grid_.setVoxelSize(x, y, z); }
    // The header's pixdim[axis + 1], which the voxel size is not taken from.
    double pixdim(int axis) const { return header_.record.pixdim[axis + 1]; }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override;
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    // uint8 and int16 elements: the table of their exact values.
    int elementValueCount() const override;
    void fillElementValues(float* values) const override;
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override;

private:
    // rowCount rows from the first of rows into target, in host byte order;
    // checks that the file is the one that was opened.
    VolumeStatus readElements(const RowSpan& rows, void* target);

    AnalyzeHeader header_;
    std::string imageName_;
    // Read by pread only, never through the stream's own buffer.
    FileStream image_;
    FileStamp opened_;
    int width_ = 0;
    std::int64_t volumeOffset_ = 0;  // where the volume read starts in the image
    std::int32_t bandRows_ = 0;
    AlignedBuffer<unsigned char> raw_;
    VolumeGrid grid_;
};

}  // namespace slicegraft

#endif
