#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/nifti/gzip_cursor.h"
#include "volume/nifti/nifti_reader.h"
#include "volume/tests/allocation_probe.h"
#include "volume/tests/nifti_fixture_set.h"

namespace slicegraft {

namespace {

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
// More than a header, a slice of a bad file or the reader's own records,
// far less than the volumes the bad headers announce.
constexpr std::size_t kSmallRequest = 1 << 16;

std::size_t largestRequestOpening(const std::string& name, bool& opened)
{
    allocation_probe::watch(kNoLimit);
    NiftiReader reader;
    opened = reader.open(niftiFixturePath(name)).ok();
    return allocation_probe::stop().largest;
}

}  // namespace

TEST(NiftiAllocation, BadHeadersAreRefusedBeforeTheVolumeIsAllocated)
{
    // Each announces far more than its file holds: up to 10^9 bytes in 300.
    for (const char* name : {"bad_cannot_hold.nii.gz", "bad_offset_past_end.nii.gz", "bad_dims_too_many.nii",
                             "bad_dims_overflow_n2.nii", "bad_short_data.nii", "bad_offset_past_end.nii"}) {
        bool opened = true;
        EXPECT_LT(largestRequestOpening(name, opened), kSmallRequest) << name;
        EXPECT_FALSE(opened) << name;
    }
}

TEST(NiftiAllocation, AStreamThatEndsEarlyIsReadInTheCursorsWindow)
{
    // 10^9 bytes announced, 1 MiB of them present: the slices stream through
    // the cursor's window, and nothing the size of the volume is asked for.
    for (const char* name : {"bad_stream_ends_early.nii.gz", "bad_truncated.nii.gz"}) {
        SCOPED_TRACE(name);
        allocation_probe::watch(kNoLimit);
        NiftiReader reader;
        NiftiStatus status = reader.open(niftiFixturePath(name));
        std::vector<unsigned char> slice(static_cast<std::size_t>(reader.info().sliceBytes()));
        for (std::int32_t z = 0; status.ok() && z < reader.info().dims[2]; ++z)
            status = reader.readRawSlice(z, slice.data(), slice.size());
        const std::size_t largest = allocation_probe::stop().largest;
        EXPECT_EQ(status.kind(), NiftiError::kDataTooShort) << status.reason();
        EXPECT_LE(largest, std::max<std::size_t>(slice.size(), 2 * GzipCursor::kDefaultSpacing + (1u << 20)));
    }
}

TEST(NiftiAllocation, NoMemoryForTheVolumeIsAStatus)
{
    allocation_probe::watch(kSmallRequest);
    NiftiReader reader;
    const NiftiStatus gzip = reader.open(niftiFixturePath("bad_stream_ends_early.nii.gz"));
    allocation_probe::stop();
    EXPECT_EQ(gzip.kind(), NiftiError::kOutOfMemory) << gzip.reason();
    EXPECT_FALSE(reader.isOpen());
}

}  // namespace slicegraft
