#ifndef SLICEGRAFT_VOLUME_TESTS_FLOAT_VOLUME_H
#define SLICEGRAFT_VOLUME_TESTS_FLOAT_VOLUME_H

#include <cstdint>
#include <memory>
#include <string>

#include <newmat/newmat.h>

#include "volume/analyze/analyze_header.h"
#include "volume/volume_grid.h"
#include "volume/volume_status.h"

namespace slicegraft {

class IntensityScan;

// The tests' oracle: a whole 3-D grid of single-precision voxels in memory,
// voxel (x, y, z) at index x + nx*(y + ny*z), with an optional voxel size in
// millimetres that is set once. The program never holds a volume so; its
// slice sources and views must deliver these voxels, bit for bit, one slice
// at a time.
//
// Its invariant: voxelCount() is the product of the three sizes, and the
// buffer holds that many voxels (none, with all sizes 0, for an empty
// volume); only the methods below change them, together.
class FloatVolume {
public:
    std::int32_t voxelCount() const { return voxelCount_; }
    std::int32_t dim(int axis) const { return dims_[axis]; }
    const std::int32_t* dims() const { return dims_; }
    double voxelSize(int axis) const { return voxelSize_[axis]; }
    bool hasVoxelSize() const { return hasVoxelSize_; }
    // The voxels in index order; null for an empty volume.
    float* voxels() { return voxels_.get(); }
    const float* voxels() const { return voxels_.get(); }

    // False (volume unchanged) when a size is not positive, the voxel count
    // does not fit a signed 32-bit integer, or the buffer cannot be allocated.
    bool resize(std::int32_t nx, std::int32_t ny, std::int32_t nz);
    bool resize(const std::int32_t sizes[3]);
    void fill(float value);
    float& voxel(std::int32_t x, std::int32_t y, std::int32_t z);
    const float& voxel(std::int32_t x, std::int32_t y, std::int32_t z) const;
    void setVoxelSize(float x, float y, float z);
    // False (volume unchanged) when other is empty or the copy's buffer
    // cannot be allocated. The voxel size is never copied.
    bool copyFrom(const FloatVolume& other);
    // out becomes 2x2: (1,1) min, (1,2) its first index, (2,1) max, (2,2) its
    // first index, of the finite voxels only. All zero for a volume without a
    // finite voxel.
    void intensityRange(NEWMAT::Matrix& out) const;
    // Nearest-neighbour resampling to mx x my x mz; to the dimensions the
    // volume has already, nothing to do. Fails, volume unchanged, for an empty
    // volume (NoVolume), a size below 1 (InvalidSize), a voxel count beyond
    // 32 bits (TooLarge), or no memory for the new buffer (OutOfMemory).
    VolumeStatus resample(std::int32_t mx, std::int32_t my, std::int32_t mz);
    // Fails (volume unchanged) as AnalyzeHeader::openPair does, ReadRefused
    // when a slice does not arrive whole, OutOfMemory; the voxel size is not
    // taken from the file.
    VolumeStatus loadAnalyze(const std::string& path);
    // loadAnalyze, then rescaleIntensity(*this, low, high), with the same
    // voxels; the intensity range is found while each slice arrives. Fails,
    // volume unchanged, where loadAnalyze fails, with the reason where there
    // is one (a file that is not a regular file, no memory), and for a volume
    // without a finite voxel (NoFiniteVoxel).
    VolumeStatus loadAnalyzeRescaled(const std::string& path, double low, double high);
    // slice < 0: the whole volume, resized to the header's dim[1..3]; slice >= 0:
    // that one slice of the volume as it is (nothing happens beyond the last).
    // raw holds elements of the header's datatype in host order.
    void fromAnalyzeData(const AnalyzeHeader& header, const void* raw, std::int32_t slice);
    // Writes 32-bit float elements; with swapBytes the voxels are byte-reversed
    // in place first and stay so. False when a file cannot be written or a size
    // exceeds the 16 bits a header holds.
    bool saveAnalyze(const std::string& path, bool swapBytes);

private:
    std::int32_t voxelCount_ = 0;
    std::int32_t dims_[3] = {0, 0, 0};
    double voxelSize_[3] = {0.0, 0.0, 0.0};
    bool hasVoxelSize_ = false;
    std::unique_ptr<float[]> voxels_;

    bool hasDims(std::int32_t nx, std::int32_t ny, std::int32_t nz) const;
    // resize without the zero fill of a new buffer, for callers that write
    // every voxel next.
    bool reshape(std::int32_t nx, std::int32_t ny, std::int32_t nz);
    // Takes the dimensions and the buffer of other, which is left empty; the
    // voxel size stays as it was, as with copyFrom.
    void takeVoxels(FloatVolume& other);
    // loadAnalyze, feeding each slice to scan (when not null) as it arrives.
    VolumeStatus loadAnalyzeScanning(const std::string& path, IntensityScan* scan);
};

// Maps the intensities linearly so that the minimum of the finite voxels
// lands on low and their maximum on high (within single-precision rounding).
// NaN and -infinity become low, +infinity high. Without a finite, non-zero
// range the finite voxels become low.
void rescaleIntensity(FloatVolume& volume, double low, double high);

// The volume's dimensions and voxel size.
VolumeGrid gridOf(const FloatVolume& volume);

}  // namespace slicegraft

#endif
