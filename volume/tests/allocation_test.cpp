#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/float_volume.h"
#include "volume/tests/allocation_probe.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/scratch_folder.h"

namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
// Far more than any test file or scratch buffer here, far less than a volume
// a bad header announces.
constexpr std::size_t kSmallRequest = 1 << 16;

// The header of a volume of 8.6 GB of floats, beside an image of 64 bytes.
void writeHugeHeaderPair(const std::string& base)
{
    writePair(base, volumeHeader(ByteOrder::host, 1290, 1290, 1290, 16).bytes, Bytes(64, 0));
}

}  // namespace

TEST(VolumeAllocation, AHugeHeaderWithATinyImageFailsBeforeAllocating)
{
    ScratchFolder folder;
    writeHugeHeaderPair(folder.file("huge"));

    allocation_probe::watch(kNoLimit);
    AnalyzeHeader header;
    const bool read = header.readAnalyze(folder.file("huge")) != nullptr;
    FloatVolume volume;
    const bool loaded = volume.loadAnalyze(folder.file("huge"));
    const allocation_probe::Report report = allocation_probe::stop();

    EXPECT_FALSE(read);
    EXPECT_FALSE(loaded);
    EXPECT_LT(report.largest, kSmallRequest);
}

// Loading holds one slice of raw elements beside the volume, never the whole
// raw image.
TEST(VolumeAllocation, LoadingHoldsOneRawSliceBesideTheVolume)
{
    constexpr std::int16_t nx = 64, ny = 48, nz = 40;
    constexpr std::size_t volumeBytes = std::size_t(nx) * ny * nz * sizeof(float);
    constexpr std::size_t sliceBytes = std::size_t(nx) * ny * 2;
    // The raw slice buffer may be over-allocated so that it starts on a cache line.
    constexpr std::size_t kAlignmentSlack = 63;
    ScratchFolder folder;
    std::vector<double> values(std::size_t(nx) * ny * nz, 300.0);
    writePair(folder.file("scan"), volumeHeader(ByteOrder::reversed, nx, ny, nz, 4).bytes,
              imageBytes(4, values, ByteOrder::reversed));

    FloatVolume volume;
    allocation_probe::watch(kNoLimit);
    const bool loaded = volume.loadAnalyze(folder.file("scan"));
    const allocation_probe::Report report = allocation_probe::stop();

    ASSERT_TRUE(loaded);
    EXPECT_EQ(volume.voxel(nx - 1, ny - 1, nz - 1), 300.0f);
    EXPECT_EQ(report.largest, volumeBytes);
    int volumeBuffers = 0;
    for (int i = 0; i < report.notedCount; ++i) {
        if (report.noted[i] == volumeBytes)
            ++volumeBuffers;
        else
            EXPECT_LE(report.noted[i], sliceBytes + kAlignmentSlack);
    }
    EXPECT_EQ(volumeBuffers, 1);
}

TEST(VolumeAllocation, FailedAllocationsLeaveTheVolume)
{
    ScratchFolder folder;
    const std::vector<double> values(64 * 64 * 16, 1.0);
    writePair(folder.file("big"), volumeHeader(ByteOrder::host, 64, 64, 16, 16).bytes,
              imageBytes(16, values, ByteOrder::host));
    FloatVolume big;
    ASSERT_TRUE(big.resize(256, 256, 1));
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 2, 2));
    volume.fill(4.0f);

    allocation_probe::watch(kSmallRequest);
    const bool resized = volume.resize(512, 512, 1);
    const bool copied = volume.copyFrom(big);
    const bool resampled = volume.resample(128, 128, 2).ok();
    const bool loaded = volume.loadAnalyze(folder.file("big"));
    AnalyzeHeader header;
    const bool read = header.readAnalyze(folder.file("big")) != nullptr;
    allocation_probe::stop();

    EXPECT_FALSE(resized);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(resampled);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(read);
    EXPECT_EQ(volume.voxelCount, 8);
    EXPECT_EQ(volume.dims[0], 2);
    EXPECT_EQ(volume.voxel(1, 1, 1), 4.0f);
}

// No memory for the volume or for the resampled one is a failure of its own,
// which says how much was asked for.
TEST(VolumeAllocation, NoMemoryForTheVolumeIsReported)
{
    ScratchFolder folder;
    const std::vector<double> values(64 * 64 * 16, 1.0);
    writePair(folder.file("big"), volumeHeader(ByteOrder::host, 64, 64, 16, 16).bytes,
              imageBytes(16, values, ByteOrder::host));
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(2, 2, 2));

    allocation_probe::watch(kSmallRequest);
    const VolumeStatus loaded = volume.loadAnalyzeRescaled(folder.file("big"), 0, 2048);
    const VolumeStatus resampled = volume.resample(1024, 1024, 40);
    allocation_probe::stop();

    EXPECT_EQ(loaded.failure, VolumeFailure::OutOfMemory);
    EXPECT_EQ(loaded.reason, "out of memory for 64 x 64 x 16 voxels (256 KiB)");
    EXPECT_EQ(resampled.failure, VolumeFailure::OutOfMemory);
    EXPECT_EQ(resampled.reason, "out of memory for 1024 x 1024 x 40 voxels (160 MiB)");
    EXPECT_EQ(volume.voxelCount, 8);
}

// Resampling to the dimensions the volume has is nothing to do: no second
// buffer of the volume's size.
TEST(VolumeAllocation, ResamplingToTheSameDimensionsAllocatesNothing)
{
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(64, 64, 16));
    volume.voxel(5, 6, 7) = 2.5f;
    allocation_probe::watch(kNoLimit);
    const VolumeStatus resampled = volume.resample(64, 64, 16);
    const allocation_probe::Report report = allocation_probe::stop();
    EXPECT_TRUE(resampled.ok());
    EXPECT_EQ(report.largest, 0u);
    EXPECT_EQ(volume.voxel(5, 6, 7), 2.5f);
}
