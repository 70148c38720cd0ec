// The words of a volume's rows: through the table of its elements' words or
// through its voxels, the same words, voxelToPixel of each voxel; and a slice
// that the volume cannot deliver saves nothing.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "pixels/pixel_conversion.h"
#include "pixels/pixel_words.h"
#include "tests/support/file_contents.h"
#include "tests/support/in_memory_reference.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/intensity_map_search.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

// The words of the rows, made voxel by voxel from the volume's own voxels.
std::vector<std::uint16_t> wordsOfVoxels(SliceSource& volume, const RowSpan& rows)
{
    // One factor is widened before the product, so that the size is computed in size_t.
    std::vector<float> voxels(static_cast<std::size_t>(volume.grid().dims[0]) * rows.rowCount);
    // A function that returns a value cannot use ASSERT, so a failed read is recorded here and the
    // caller goes on to compare.
    EXPECT_TRUE(volume.readRows(rows, voxels.data(), voxels.size()));
    std::vector<std::uint16_t> words;
    // Uses the single conversion, not the run conversions or the table that SliceWords works with,
    // so the expected words do not share their faults.
    for (float voxel : voxels)
        words.push_back(voxelToPixel(voxel));
    return words;
}

}  // namespace

// Each volume is written to disk, opened, and read through an intensity map and a resampling view.
// Unresampled 8- and 16-bit integers take the table route; floats (datatype 16) and resampled
// volumes go through the voxels.
TEST(SliceWords, AreTheWordsOfTheVoxelsInEitherOrder)
{
    ScratchFolder folder;
    // Rows of 603 voxels make bands whose length is not a multiple of the
    // words stored at once.
    for (int nx : {600, 603})
        for (std::int16_t datatype : {std::int16_t{2}, std::int16_t{4}, std::int16_t{16}}) {
            for (bool resample : {false, true}) {
                SCOPED_TRACE(std::to_string(nx) + " wide, datatype " + std::to_string(datatype) +
                             (resample ? " resampled" : ""));
                // The values run from -90 to 160 and repeat after 251 voxels, which divides
                // neither row width, so a shifted index or a wrong row shows up as wrong words.
                std::vector<double> values(static_cast<std::size_t>(nx) * 40 * 2);
                for (std::size_t i = 0; i < values.size(); ++i)
                    values[i] = static_cast<double>((i * 7919) % 251) - 90;
                writePair(folder.file("v"), volumeHeader(ByteOrder::reversed, nx, 40, 2, datatype).bytes,
                          imageBytes(datatype, values, ByteOrder::reversed));
                AnalyzeSliceSource source;
                ASSERT_TRUE(source.open(folder.file("v")));
                SliceBuffer band;
                ASSERT_TRUE(allocateBand(source.grid(), band));
                IntensityMap map;
                ASSERT_TRUE(findIntensityMap(source, band, 0.0, 2048.0, map));
                IntensityMapView mapped(source, map);
                ResampledView resampled(mapped);
                // Opened at the source's own size, the view still offers its elements; at 500 x 50
                // it makes new voxels, which no table of elements can give.
                ASSERT_TRUE(resampled.open(resample ? 500 : nx, resample ? 50 : 40, 2));
                // Makes sure that the intended route is the one tested: SliceWords chooses by this
                // count, and the comparisons below would pass by either route.
                EXPECT_EQ(resampled.elementValueCount(),
                          !resample && datatype != 16 ? (datatype == 2 ? 256 : 65536) : 0);

                SliceWords words(resampled);
                // Must come before any read: it makes the table and the band buffers that the
                // reads fill.
                ASSERT_TRUE(words.prepare());
                // A full band, the most rows that the element buffer made by prepare has room for.
                const RowSpan rows{1, 3, rowsPerBand(resampled.grid())};
                const std::vector<std::uint16_t> expected = wordsOfVoxels(resampled, rows);
                // The extra word at the end is a marker. Words are stored four at a time, so a
                // store that ran past the last whole group would overwrite it.
                std::vector<std::uint16_t> forward(expected.size() + 1, 0xABCD);
                std::vector<std::uint16_t> reversed(expected.size() + 1, 0xABCD);
                ASSERT_TRUE(words.readRows(rows, forward.data()));
                // The same reader reads the same rows again, so the second read must not depend on
                // what the first left in the buffers.
                ASSERT_TRUE(words.readRowsReversed(rows, reversed.data()));
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    ASSERT_EQ(forward[i], expected[i]) << i;
                    ASSERT_EQ(reversed[i], expected[expected.size() - 1 - i]) << i;
                }
                EXPECT_EQ(forward.back(), 0xABCD) << "nothing written past the rows";
                EXPECT_EQ(reversed.back(), 0xABCD) << "nothing written past the rows";
            }
        }
}

namespace {

float indexValue(int index)
{
    return static_cast<float>(index);
}

}  // namespace

// The volume's failure comes back as such, and no file is saved for it.
TEST(SliceWriters, SaveNothingForASliceTheVolumeCannotDeliver)
{
    for (bool resliced : {false, true}) {
        SCOPED_TRACE(resliced ? "resliced" : "same geometry");
        const std::string folder = freshFolder("unreadable");
        InMemoryReference reference;
        std::unique_ptr<DcmFileFormat> file = reference.make();
        TestVolume volume(4, 4, 2, indexValue);
        // Set after the volume is built, so that the failure comes while the slice is being
        // written.
        volume.source.failAtRead = 0;
        SeriesOutput output;
        SliceAttempt attempt{"ref-0", {}, ""};
        output.outputRoot = folder;
        output.seriesUid = "1.2.826.0.1.7";
        // Needed by the reslicing writer only; its dimensions have to match the 4 x 4 x 2 test
        // volume.
        CentredPlacement geometry;
        geometry.volumeDims[0] = geometry.volumeDims[1] = 4;
        geometry.volumeDims[2] = 2;
        geometry.volumeVoxelSize[0] = geometry.volumeVoxelSize[1] = geometry.volumeVoxelSize[2] = 1.0;
        std::vector<std::uint16_t> buffer;
        const OutputStatus written = resliced
            ? writeReslicedSlice(*file, volume.words, 0, geometry, output, attempt, buffer)
            : writeSameGeometrySlice(0, *file, volume.words, output, attempt);
        EXPECT_FALSE(written.ok());
        // The kind must tell a failed source from a failed write, and the reason must be the
        // volume's own text with nothing added.
        EXPECT_EQ(written.kind(), OutputFailure::SourceFailed);
        EXPECT_EQ(written.reason(), "the test volume changed while it was being read (its size or modification time)");
        // An empty folder also rules out a temporary file or a subfolder left behind, not just a
        // finished slice.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

}  // namespace slicegraft
