#ifndef SLICEGRAFT_VOLUME_TESTS_TEST_SOURCES_H
#define SLICEGRAFT_VOLUME_TESTS_TEST_SOURCES_H

#include <cstdint>
#include <functional>
#include <vector>

#include "volume/slice_source.h"
#include "volume/tests/float_volume.h"

namespace slicegraft {

// Sources of the tests: a whole volume held in memory as the oracle holds it,
// and a volume that is a table of its 8- or 16-bit elements.

// The voxels of a whole FloatVolume, which must outlive the source. Counts
// the reads, and fails (Changed) from read failAtRead on when it is set.
class FloatVolumeSource : public SliceSource {
public:
    explicit FloatVolumeSource(const FloatVolume& volume) : volume_(volume), grid_(gridOf(volume)) { }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return NiftiElementType::kFloat32; }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;

    int reads = 0;
    int failAtRead = -1;

private:
    const FloatVolume& volume_;
    VolumeGrid grid_;
};

// nx x ny x nz elements of an 8- or 16-bit type (stored as the bits of each,
// in index order), whose voxels are value(bits) for each element's bits.
class ElementTableSource : public SliceSource {
public:
    ElementTableSource(NiftiElementType type, std::int32_t nx, std::int32_t ny, std::int32_t nz,
                       std::vector<std::uint16_t> bits, std::function<float(std::uint16_t)> value);

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return type_; }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;
    int elementValueCount() const override;
    void fillElementValues(float* values) const override;
    VolumeStatus readElementRows(const RowSpan& rows, void* elements, std::size_t capacity) override;

private:
    NiftiElementType type_;
    VolumeGrid grid_;
    std::vector<std::uint16_t> bits_;
    std::function<float(std::uint16_t)> value_;
};

// Every voxel of the source, slice after slice, read a slice at a time.
std::vector<float> allVoxels(SliceSource& source);
// Every voxel of the oracle volume.
std::vector<float> allVoxels(const FloatVolume& volume);
// The same bits, voxel for voxel (NaN equal to the same NaN).
bool sameBits(const std::vector<float>& a, const std::vector<float>& b);

// Resample sizes that the oracle and the resampled view both refuse, with
// the failure and its reason (the last, a reference that claims 40000 x 40000
// x 4 files).
struct ResampleRefusal {
    std::int32_t size[3];
    VolumeFailure failure;
    const char* reason;
};
inline const ResampleRefusal kResampleRefusals[] = {
    {{0, 1, 1}, VolumeFailure::InvalidSize, "0 x 1 x 1 voxels have a size below 1"},
    {{2, -1, 1}, VolumeFailure::InvalidSize, "2 x -1 x 1 voxels have a size below 1"},
    {{65536, 65536, 1}, VolumeFailure::TooLarge, "65536 x 65536 x 1 voxels are more than 2147483647"},
    {{40000, 40000, 4}, VolumeFailure::TooLarge, "40000 x 40000 x 4 voxels are more than 2147483647"},
};

}  // namespace slicegraft

#endif
