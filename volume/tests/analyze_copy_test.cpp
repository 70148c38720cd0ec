// The diagnostic copy written band by band from the mapped source: the bytes
// that saving the whole rescaled volume gives.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_copy.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/slice_buffer.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/intensity_map_search.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// The range that both the in-memory rescaling and the intensity map aim at; the two must get the
// same values for their bytes to agree.
constexpr double kLow = 0.0;
constexpr double kHigh = 2048.0;

// Values from -50 to 149 in a scattered order: 0 gives -50, 1 gives -19, 7 gives 217 % 200 - 50 =
// -33. As 31 and 200 share no factor, the sequence repeats only after 200 voxels, so a row of 600
// holds each value three times.
std::vector<double> rampValues(int count)
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back((i * 31) % 200 - 50);
    return values;
}

}  // namespace

TEST(AnalyzeCopy, WritesTheBytesOfTheWholeRescaledVolume)
{
    ScratchFolder folder;
    for (std::int16_t datatype : {std::int16_t{2}, std::int16_t{4}, std::int16_t{16}}) {
        for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
            for (bool voxelSize : {true, false}) {
                SCOPED_TRACE(std::to_string(datatype) + " " + byteOrderName(order) + (voxelSize ? " sized" : ""));
                const std::string base = folder.file("v");
                writePair(base, volumeHeader(order, 600, 40, 3, datatype).bytes,
                          imageBytes(datatype, rampValues(600 * 40 * 3), order));

                // The reference result: the whole volume is loaded, rescaled in memory and saved,
                // without bands or a mapped view.
                FloatVolume oracle;
                ASSERT_TRUE(oracle.loadAnalyzeRescaled(base, kLow, kHigh));
                if (voxelSize)
                    oracle.setVoxelSize(0.3f, 0.7f, 2.5f);
                ASSERT_TRUE(oracle.saveAnalyze(folder.file("whole"), false));

                AnalyzeSliceSource source;
                ASSERT_TRUE(source.open(base));
                SliceBuffer band;
                ASSERT_TRUE(allocateBand(source.grid(), band));
                IntensityMap map;
                ASSERT_TRUE(findIntensityMap(source, band, kLow, kHigh, map));
                // Set only after the map is found, as the oracle's is set after its rescaling, so
                // the voxel size has no part in the intensities on either side.
                if (voxelSize)
                    source.setVoxelSize(0.3f, 0.7f, 2.5f);
                IntensityMapView mapped(source, map);
                ASSERT_TRUE(writeAnalyzeCopy(mapped, band, folder.file("copy")));

                // Header and image are compared as whole files, so a difference in any byte
                // counts, and the failing line tells which of the two differs.
                EXPECT_EQ(readFileBytes(folder.file("copy.hdr")), readFileBytes(folder.file("whole.hdr")));
                EXPECT_EQ(readFileBytes(folder.file("copy.img")), readFileBytes(folder.file("whole.img")));
            }
        }
    }
}

TEST(AnalyzeCopy, WritesNothingWhereItsHeaderCannotBeOrASizeDoesNotFit)
{
    // The parent folder does not exist, so the header cannot be created. No image file and a read
    // count of 0 show that the copy gives up before it asks the source for voxels.
    ScratchFolder folder;
    FloatVolume small;
    ASSERT_TRUE(small.resize(2, 1, 1));
    FloatVolumeSource smallSource(small);
    SliceBuffer band;
    ASSERT_TRUE(allocateBand(smallSource.grid(), band));
    EXPECT_FALSE(writeAnalyzeCopy(smallSource, band, folder.file("missing/folder/copy")));
    EXPECT_FALSE(fileExists(folder.file("missing/folder/copy.img")));
    EXPECT_EQ(smallSource.reads, 0);

    FloatVolume wide;
    // One more than 32767, the largest extent that the 16-bit dim fields can hold. The size has to
    // be refused before the header file is created, or a header with a wrong extent would stay
    // behind.
    ASSERT_TRUE(wide.resize(32768, 1, 1));
    FloatVolumeSource wideSource(wide);
    SliceBuffer wideBand;
    ASSERT_TRUE(allocateBand(wideSource.grid(), wideBand));
    EXPECT_FALSE(writeAnalyzeCopy(wideSource, wideBand, folder.file("wide")));
    EXPECT_FALSE(fileExists(folder.file("wide.hdr")));
}

// A read that fails ends the copy; the copy is then not whole.
TEST(AnalyzeCopy, StopsAtASliceThatCannotBeRead)
{
    ScratchFolder folder;
    FloatVolume volume;
    ASSERT_TRUE(volume.resize(3, 2, 4));
    FloatVolumeSource source(volume);
    // The slices before the failure are already in the file: 2 of 4, each 3 x 2 floats, so 48 of
    // 96 bytes. The partial image is not removed, so a caller has to go by the return value and
    // not by the file being there.
    source.failAtRead = 2;
    SliceBuffer band;
    ASSERT_TRUE(allocateBand(source.grid(), band));
    EXPECT_FALSE(writeAnalyzeCopy(source, band, folder.file("copy")));
    EXPECT_EQ(readFileBytes(folder.file("copy.img")).size(), 2u * 3 * 2 * sizeof(float));
}

}  // namespace slicegraft
