#ifndef SLICEGRAFT_VOLUME_VOLUME_STATUS_H
#define SLICEGRAFT_VOLUME_VOLUME_STATUS_H

#include <cstdint>
#include <string>

// Why a step of the volume failed.
enum class VolumeFailure {
    None,
    Unreadable,      // the pair cannot be read whole, or there is no volume (no reason)
    NotRegularFile,  // a file of the pair is a FIFO, a device, a folder, ...
    OutOfMemory,     // a buffer of the volume's size could not be allocated
    InvalidSize,     // a size below 1 was asked for
    TooLarge,        // the voxel count would not fit a signed 32-bit integer
    NoFiniteVoxel,   // every voxel is NaN or infinite
};

// The outcome of a step of the volume: the failure and a reason that a user
// can read (empty for Unreadable), for the driver to print.
struct VolumeStatus {
    VolumeFailure failure = VolumeFailure::None;
    std::string reason;

    bool ok() const { return failure == VolumeFailure::None; }
    explicit operator bool() const { return ok(); }
};

// The failures with their reasons.
VolumeStatus unreadableVolume();
VolumeStatus notRegularFile(const std::string& name);             // "<name> is not a regular file"
VolumeStatus noMemoryForVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz);
VolumeStatus noMemoryForSlice(std::int64_t bytes);
VolumeStatus invalidSize(std::int64_t nx, std::int64_t ny, std::int64_t nz);
VolumeStatus tooManyVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz);
VolumeStatus noFiniteVoxel();

#endif
