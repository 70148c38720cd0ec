#include <string>

#include <gtest/gtest.h>

#include "volume/nifti/nifti_held_slices.h"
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
    for (const char* name :
         {"bad_cannot_hold.nii.gz", "bad_offset_past_end.nii.gz", "bad_dims_too_many.nii", "bad_dims_overflow_n2.nii",
          "bad_short_data.nii", "bad_offset_past_end.nii", "bad_truncated.nii.gz"}) {
        bool opened = true;
        EXPECT_LT(largestRequestOpening(name, opened), kSmallRequest) << name;
        EXPECT_FALSE(opened) << name;
    }
}

TEST(NiftiAllocation, AStreamThatEndsEarlyHeldAtMostOneChunkBeyondWhatArrived)
{
    // 10^9 bytes announced, 1 MiB of them present: the first chunk takes
    // them all, and the read stops before a second one is allocated.
    bool opened = true;
    const std::size_t largest = largestRequestOpening("bad_stream_ends_early.nii.gz", opened);
    EXPECT_FALSE(opened);
    EXPECT_LE(largest, HeldSlices::kChunkTargetBytes);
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
