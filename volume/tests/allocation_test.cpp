/*
 * Runs the volume readers and writers under allocation_probe and checks how much a single request
 * asks for and what is reported when one fails. Each test builds its files first, calls watch(),
 * does the work while keeping the results in locals, calls stop() and checks the results last. The
 * probe replaces the global operators, so file building or gtest messages between the two calls
 * would be noted, or made to fail, as well. The report gives the largest single request, not the
 * total in use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "pixels/intensity_scan.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_copy.h"
#include "volume/analyze/analyze_header.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/allocation_probe.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/analyze_whole_pair.h"
#include "volume/tests/intensity_map_search.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// No request can exceed the greatest std::size_t, so watch(kNoLimit) notes requests and fails
// none.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
// Far more than any test file or scratch buffer here, far less than a volume
// a bad header announces.
constexpr std::size_t kSmallRequest = 1 << 16;
// The table of the voxels of every 16-bit element.
constexpr std::size_t kWordTableBytes = 65536 * sizeof(float);

// The header of a volume of 8.6 GB of floats, beside an image of 64 bytes.
void writeHugeHeaderPair(const std::string& base)
{
    // 1290 x 1290 x 1290 is 2,146,689,000 voxels, just below 2^31, so the voxel count still fits a
    // signed 32-bit integer and its overflow cannot be what refuses the pair.
    writePair(base, volumeHeader(ByteOrder::host, 1290, 1290, 1290, 16).bytes, Bytes(64, 0));
}

}  // namespace

TEST(VolumeAllocation, AHugeHeaderWithATinyImageFailsBeforeAllocating)
{
    ScratchFolder folder;
    writeHugeHeaderPair(folder.file("huge"));

    allocation_probe::watch(kNoLimit);
    AnalyzeHeader header;
    const bool read = readWholePair(header, folder.file("huge")) != nullptr;
    AnalyzeSliceSource source;
    const bool opened = source.open(folder.file("huge")).ok();
    const allocation_probe::Report report = allocation_probe::stop();

    EXPECT_FALSE(read);
    EXPECT_FALSE(opened);
    // The report keeps the largest request, so a buffer sized from the header would show here even
    // if it was freed again before the failure.
    EXPECT_LT(report.largest, kSmallRequest);
}

// The whole way of the voxels, first pass, map, resample, words and copy,
// holds bands, a slice and tables, never anything of the volume's size.
TEST(VolumeAllocation, StreamingHoldsNothingOfTheVolumesSize)
{
    // A slice is 256 x 200 floats, 204,800 bytes; the volume is 40 of them, 8,192,000 bytes.
    constexpr std::int16_t nx = 256, ny = 200, nz = 40;
    constexpr std::size_t volumeBytes = std::size_t(nx) * ny * nz * sizeof(float);
    constexpr std::size_t sliceBytes = std::size_t(nx) * ny * sizeof(float);
    ScratchFolder folder;
    for (std::int16_t datatype : {std::int16_t{4}, std::int16_t{16}}) {
        std::vector<double> values(std::size_t(nx) * ny * nz);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<double>(i % 1000);
        const std::string base = folder.file("scan" + std::to_string(datatype));
        writePair(base, volumeHeader(ByteOrder::reversed, nx, ny, nz, datatype).bytes,
                  imageBytes(datatype, values, ByteOrder::reversed));

        allocation_probe::watch(kNoLimit);
        AnalyzeSliceSource source;
        // Failures travel in status instead of being asserted here: ASSERT_TRUE returns from the
        // test, which would leave the probe watching.
        VolumeStatus status = source.open(base);
        SliceBuffer band;
        if (status)
            status = allocateBand(source.grid(), band);
        IntensityMap map;
        if (status)
            status = findIntensityMap(source, band, 0.0, 2048.0, map);
        IntensityMapView mapped(source, map);
        const bool copied = status && writeAnalyzeCopy(mapped, band, folder.file("copy"));
        ResampledView resampled(mapped);
        // 128 x 400 is 51,200 voxels, as many as 256 x 200, so an output slice fits the buffer
        // below exactly although all three dimensions change.
        if (status)
            status = resampled.open(nx / 2, ny * 2, nz + 1);
        std::vector<float> slice(std::size_t(nx) * ny);
        for (std::int32_t k = 0; status && k < nz + 1; ++k)
            status = resampled.readSlice(k, slice.data(), slice.size());
        const allocation_probe::Report report = allocation_probe::stop();

        ASSERT_TRUE(status) << status.reason();
        EXPECT_TRUE(copied);
        // The table is the larger bound, 262,144 bytes against 204,800 for a slice. Both stay well
        // below an eighth of the volume, 1,024,000 bytes.
        EXPECT_LE(report.largest, std::max(sliceBytes, kWordTableBytes)) << datatype;
        EXPECT_LT(report.largest, volumeBytes / 8) << datatype;
    }
}

// Without memory for a buffer, each step says which and how large.
TEST(VolumeAllocation, NoMemoryForABufferIsReported)
{
    ScratchFolder folder;
    writePair(folder.file("wide"), volumeHeader(ByteOrder::host, 30000, 4, 2, 4).bytes,
              imageBytes(4, std::vector<double>(30000 * 8, 1.0), ByteOrder::host));
    writePair(folder.file("small"), volumeHeader(ByteOrder::host, 64, 64, 4, 4).bytes,
              imageBytes(4, std::vector<double>(64 * 64 * 4, 1.0), ByteOrder::host));
    AnalyzeSliceSource small;
    ASSERT_TRUE(small.open(folder.file("small")));
    // Allocated before the watch starts, so that findElementRange has its band and the table is
    // what runs out of memory.
    SliceBuffer band;
    ASSERT_TRUE(allocateBand(small.grid(), band));

    // A band of 16 KiB is allowed, nothing larger.
    allocation_probe::watch(std::size_t{16} << 10);
    AnalyzeSliceSource wide;
    const VolumeStatus opened = wide.open(folder.file("wide"));
    ResampledView resampled(small);
    // A source slice of 64 x 64 floats takes 16,384 bytes, exactly the limit; the probe fails only
    // requests larger than that.
    const VolumeStatus resampledSlice = resampled.open(32, 32, 2);
    SliceBuffer tooLarge;
    VolumeGrid grid;
    grid.dims[0] = 1024;
    grid.dims[1] = 1024;
    grid.dims[2] = 1;
    const VolumeStatus sliceBuffer = allocateSlice(grid, tooLarge);
    ElementRange range;
    const VolumeStatus table = findElementRange(small, band, range);
    allocation_probe::stop();

    EXPECT_EQ(opened.kind(), VolumeFailure::OutOfMemory);
    // 30000 elements of 2 bytes are 60,000 bytes, or 58.6 KiB, which the message rounds to 59.
    EXPECT_EQ(opened.reason(), "out of memory for 1 row of 30000 voxels (59 KiB)");
    EXPECT_TRUE(resampledSlice) << "the source slice is 16 KiB";
    EXPECT_EQ(sliceBuffer.reason(), "out of memory for 1024 rows of 1024 voxels (4 MiB)");
    EXPECT_EQ(table.kind(), VolumeFailure::OutOfMemory);
    EXPECT_EQ(table.reason(), "out of memory for the table of element values");
}

}  // namespace slicegraft
