#include "volume/volume_status.h"

#include <cstdio>
#include <limits>

namespace {

constexpr std::int64_t kBytesPerMiB = std::int64_t{1} << 20;
constexpr int kReasonSize = 160;

std::string gridText(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    char text[kReasonSize];
    std::snprintf(text, sizeof text, "%lld x %lld x %lld voxels", static_cast<long long>(nx),
                  static_cast<long long>(ny), static_cast<long long>(nz));
    return text;
}

}  // namespace

VolumeStatus unreadableVolume()
{
    return {VolumeFailure::Unreadable, std::string()};
}

VolumeStatus notRegularFile(const std::string& name)
{
    return {VolumeFailure::NotRegularFile, name + " is not a regular file"};
}

VolumeStatus noMemoryForVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    // Whole MiB, rounded up; the sizes are those of a volume that fits 32 bits.
    const std::int64_t bytes = nx * ny * nz * static_cast<std::int64_t>(sizeof(float));
    char text[kReasonSize];
    std::snprintf(text, sizeof text, " (%lld MiB)", static_cast<long long>((bytes + kBytesPerMiB - 1) / kBytesPerMiB));
    return {VolumeFailure::OutOfMemory, "out of memory for " + gridText(nx, ny, nz) + text};
}

VolumeStatus invalidSize(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    return {VolumeFailure::InvalidSize, gridText(nx, ny, nz) + " have a size below 1"};
}

VolumeStatus tooManyVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    char text[kReasonSize];
    std::snprintf(text, sizeof text, " are more than %d", std::numeric_limits<std::int32_t>::max());
    return {VolumeFailure::TooLarge, gridText(nx, ny, nz) + text};
}

VolumeStatus noFiniteVoxel()
{
    return {VolumeFailure::NoFiniteVoxel, "no voxel holds a finite value (all are NaN or infinite)"};
}
