#ifndef SLICEGRAFT_VOLUME_ANALYZE_SLICE_SOURCE_H
#define SLICEGRAFT_VOLUME_ANALYZE_SLICE_SOURCE_H

#include <cstdint>
#include <string>

#include "volume/analyze_header.h"
#include "volume/file_stream.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"

// The first volume of an Analyze 7.5 pair (.hdr + .img) as a slice source:
// slice z is read from the image at its offset (pread) when it is asked for,
// through a buffer of one raw slice, and converted exactly to single
// precision (uint8 and int16 exactly, float elements bit for bit, reversed
// first when the header came from the other byte order).
//
// The image file stays open; after every read its size and modification
// time are compared with those it had when it was opened, and a read of a
// file that changed fails (Changed), so that no output mixes two versions of
// the file.
class AnalyzeSliceSource : public SliceSource {
public:
    // Reads the header, opens the image (both regular files, opened without
    // blocking) and checks that it holds the first volume, before anything
    // of the image's size is allocated. Fails as the whole-pair read did:
    // Unreadable for a pair that cannot be read whole (no reason),
    // NotRegularFile naming the file, OutOfMemory for the raw slice buffer.
    // The voxel size is not taken from the header.
    VolumeStatus open(const std::string& path);

    // Sets the voxel size once, as VolumeGrid::setVoxelSize.
    void setVoxelSize(float x, float y, float z) { grid_.setVoxelSize(x, y, z); }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override;
    VolumeStatus readSlice(std::int32_t z, float* voxels, std::size_t capacity) override;

private:
    AnalyzeHeader header_;
    std::string imageName_;
    // Read by pread only, never through the stream's own buffer.
    FileStream image_;
    FileStamp opened_;
    int width_ = 0;
    std::size_t sliceBytes_ = 0;
    AlignedBuffer<unsigned char> raw_;
    VolumeGrid grid_;
};

#endif
