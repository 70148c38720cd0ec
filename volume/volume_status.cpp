/*
 * Builds the volume code's failure values: each status maker pairs one VolumeFailure with a
 * sentence a user can read, except silentFailure, which leaves the text empty. The sentences share
 * two local formatters, one for grid sizes and one for byte amounts. The functions only format
 * what they are given and keep no state, so the caller decides which failure applies.
 */
#include "volume/volume_status.h"

#include <cstdio>
#include <limits>

namespace slicegraft {

namespace {

constexpr std::int64_t kBytesPerKiB = 1024;
constexpr std::int64_t kBytesPerMiB = kBytesPerKiB * kBytesPerKiB;
// A 64-bit integer prints in at most 20 characters, so the longest text formatted here stays well
// below this size. File names, which have no such bound, are joined as std::string instead.
constexpr int kReasonSize = 160;

std::string gridText(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    char text[kReasonSize];
    std::snprintf(text, sizeof text, "%lld x %lld x %lld voxels", static_cast<long long>(nx),
                  static_cast<long long>(ny), static_cast<long long>(nz));
    return text;
}

// Whole MiB, or KiB below one MiB, rounded up.
std::string byteText(std::int64_t bytes)
{
    const bool large = bytes >= kBytesPerMiB;
    const std::int64_t unit = large ? kBytesPerMiB : kBytesPerKiB;
    char text[kReasonSize];
    // Adding unit - 1 rounds up: 1 byte gives 1 KiB, 1048575 bytes give 1024 KiB and 1048577 bytes
    // give 2 MiB.
    std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>((bytes + unit - 1) / unit),
                  large ? "MiB" : "KiB");
    return text;
}

}  // namespace

VolumeStatus silentFailure(VolumeFailure failure)
{
    return {failure, std::string()};
}

VolumeStatus notRegularFile(const std::string& name)
{
    return {VolumeFailure::NotRegularFile, name + " is not a regular file"};
}

VolumeStatus noMemoryForRows(std::int64_t nx, std::int64_t rows, std::int64_t bytes)
{
    char text[kReasonSize];
    std::snprintf(text, sizeof text, "out of memory for %lld %s of %lld voxels (", static_cast<long long>(rows),
                  rows == 1 ? "row" : "rows", static_cast<long long>(nx));
    // Closes the parenthesis opened by the format: 1 row of 256 voxels in 1024 bytes ends in "(1
    // KiB)".
    return {VolumeFailure::OutOfMemory, text + byteText(bytes) + ")"};
}

VolumeStatus noMemory(const char* what)
{
    return {VolumeFailure::OutOfMemory, std::string("out of memory for ") + what};
}

VolumeStatus invalidSize(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    return {VolumeFailure::InvalidSize, gridText(nx, ny, nz) + " have a size below 1"};
}

VolumeStatus tooManyVoxels(std::int64_t nx, std::int64_t ny, std::int64_t nz)
{
    char text[kReasonSize];
    // The same limit as gridElementCount keeps to.
    std::snprintf(text, sizeof text, " are more than %d", std::numeric_limits<std::int32_t>::max());
    return {VolumeFailure::TooLarge, gridText(nx, ny, nz) + text};
}

VolumeStatus noFiniteVoxel()
{
    return {VolumeFailure::NoFiniteVoxel, "no voxel holds a finite value (all are NaN or infinite)"};
}

VolumeStatus fileChanged(const std::string& name)
{
    return {VolumeFailure::Changed, name + " changed while it was being read (its size or modification time)"};
}

VolumeStatus badSliceRequest(const std::string& why)
{
    return {VolumeFailure::BadRequest, why};
}

std::string noSuchVolumeText(std::int64_t volumeIndex, std::int64_t volumeCount)
{
    char text[kReasonSize];
    // The index counts from 0 and the text from 1: index 4 of 4 volumes reads "no volume 5".
    std::snprintf(text, sizeof text, "there is no volume %lld: the file holds %lld volume%s",
                  static_cast<long long>(volumeIndex + 1), static_cast<long long>(volumeCount),
                  volumeCount == 1 ? "" : "s");
    return text;
}

}  // namespace slicegraft
