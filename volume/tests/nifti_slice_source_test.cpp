// The NIfTI slice source: every good fixture's voxels as nibabel reads them,
// band by band; the table of 8- and 16-bit elements through the reader's own
// conversion; the reader's refusals as the driver prints them.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/nifti/nifti_slice_source.h"
#include "volume/slice_buffer.h"
#include "volume/tests/nifti_fixture_set.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// Opens a fixture through the slice source: a name ending in .hdr loses these 4 characters, so
// that a.hdr opens as a.hdr and a.img.
VolumeStatus openFixture(NiftiSliceSource& source, const std::string& name)
{
    if (!isPairFixture(name))
        return source.open(niftiFixturePath(name));
    const std::string base = niftiFixturePath(name.substr(0, name.size() - 4));
    return source.openPair(base + ".hdr", base + ".img");
}

// Every voxel, a band of rows at a time (allVoxels reads whole slices).
std::vector<float> voxelsByBands(SliceSource& source)
{
    const VolumeGrid& grid = source.grid();
    std::vector<float> voxels(static_cast<std::size_t>(grid.sliceVoxels()) * grid.dims[2]);
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        const VolumeStatus status = forEachBand(grid, z, [&](const RowSpan& rows) {
            const std::size_t at = static_cast<std::size_t>(grid.sliceVoxels()) * z +
                static_cast<std::size_t>(rows.firstRow) * grid.dims[0];
            return source.readRows(rows, voxels.data() + at, voxels.size() - at);
        });
        EXPECT_TRUE(status) << status.reason();
    }
    return voxels;
}

// Entries in the table of element values, by NIfTI datatype code: one for each bit pattern, 2^8
// for uint8 (2) and int8 (256), 2^16 for int16 (4) and uint16 (512). Zero means that the type has
// no table.
int expectedTableSize(int datatype)
{
    switch (datatype) {
    case 2:
    case 256: return 256;
    case 4:
    case 512: return 65536;
    default: return 0;
    }
}

}  // namespace

TEST(NiftiSliceSource, EveryGoodFileGivesNibabelsVoxels)
{
    const std::vector<NiftiFixture> fixtures = goodNiftiFixtures();
    ASSERT_FALSE(fixtures.empty());
    for (const NiftiFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        NiftiSliceSource source;
        const VolumeStatus status = openFixture(source, fixture.name);
        ASSERT_TRUE(status) << status.reason();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(source.grid().dims[k], fixture.dims[k]);
        EXPECT_FALSE(source.grid().hasVoxelSize);
        const std::vector<float> expected = expectedVoxels(fixture);
        EXPECT_TRUE(sameBits(allVoxels(source), expected));
        EXPECT_TRUE(sameBits(voxelsByBands(source), expected));
        EXPECT_EQ(source.elementValueCount(), expectedTableSize(fixture.datatype));
    }
}

// A table entry is the voxel of every element with its bits, and the
// elements are the file's: looking them up gives the voxels.
TEST(NiftiSliceSource, ElementsLookedUpInTheTableAreTheVoxels)
{
    for (const NiftiFixture& fixture : goodNiftiFixtures()) {
        if (expectedTableSize(fixture.datatype) == 0)
            continue;
        SCOPED_TRACE(fixture.name);
        NiftiSliceSource source;
        ASSERT_TRUE(openFixture(source, fixture.name));
        std::vector<float> table(static_cast<std::size_t>(source.elementValueCount()));
        source.fillElementValues(table.data());
        const VolumeGrid& grid = source.grid();
        const int width = niftiElementWidth(source.elementType());
        std::vector<unsigned char> elements(static_cast<std::size_t>(grid.sliceVoxels()) * width);
        std::vector<float> lookedUp;
        for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
            ASSERT_TRUE(source.readElementRows({z, 0, grid.dims[1]}, elements.data(), elements.size()));
            for (std::int64_t i = 0; i < grid.sliceVoxels(); ++i) {
                // The bits are the index, taken as unsigned whatever the type: an int8 of -1 is
                // entry 255, an int16 of -1 entry 65535. A 2-byte element is copied with memcpy
                // since the byte buffer is not an array of uint16.
                std::uint16_t bits = elements[i * width];
                if (width == 2)
                    std::memcpy(&bits, &elements[i * width], 2);
                // x runs fastest, then rows, then slices, which is the order of the .f32 file.
                lookedUp.push_back(table[bits]);
            }
        }
        EXPECT_TRUE(sameBits(lookedUp, expectedVoxels(fixture)));
    }
}

TEST(NiftiSliceSource, WiderElementsHaveNoTable)
{
    NiftiSliceSource source;
    ASSERT_TRUE(source.open(niftiFixturePath("n1_float32_le.nii")));
    std::vector<float> row(3);
    EXPECT_EQ(source.readElementRows({0, 0, 1}, row.data(), row.size() * sizeof(float)).kind(),
              VolumeFailure::BadRequest);
}

TEST(NiftiSliceSource, RefusalsNameTheFile)
{
    struct Case {
        const char* name;
        VolumeFailure failure;
        const char* reason;
    };
    const Case cases[] = {
        {"bad_magic.nii", VolumeFailure::NotNifti, "bad_magic.nii: the magic \"xyz\" is not that of a NIfTI-1 file"},
        {"bad_not_nifti.nii", VolumeFailure::NotNifti, "bad_not_nifti.nii: sizeof_hdr is"},
        {"bad_truncated.nii.gz", VolumeFailure::Invalid, "bad_truncated.nii.gz: the decompressed image data end after"},
        {"bad_type_rgb24.nii", VolumeFailure::Invalid, "bad_type_rgb24.nii: the element type RGB24 (datatype 128)"},
        {"bad_offset_past_end.nii", VolumeFailure::Invalid, "vox_offset is 100000, beyond the end"},
        {"bad_pair_analyze.hdr", VolumeFailure::NotNifti, "no NIfTI-1 magic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NiftiSliceSource source;
        VolumeStatus status = openFixture(source, c.name);
        // A gzip stream's faults show as it is read.
        std::vector<float> slice(static_cast<std::size_t>(source.grid().dims[0]) * source.grid().dims[1]);
        for (std::int32_t z = 0; status && z < source.grid().dims[2]; ++z)
            status = source.readSlice(z, slice.data(), slice.size());
        EXPECT_EQ(status.kind(), c.failure);
        EXPECT_NE(status.reason().find(c.reason), std::string::npos) << status.reason();
    }
    ScratchFolder folder;
    const std::string pipe = folder.file("pipe.nii");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    NiftiSliceSource source;
    const VolumeStatus status = source.open(pipe);
    EXPECT_EQ(status.kind(), VolumeFailure::NotRegularFile);
    EXPECT_EQ(status.reason(), pipe + ": the path names a pipe, not a file");
}

// The file is checked after every read: a size or time that moved fails the
// read even where its bytes are still there.
TEST(NiftiSliceSource, AFileThatChangesFailsItsNextRead)
{
    ScratchFolder folder;
    const std::string path = folder.file("volume.nii");
    writeFileBytes(path, readFileBytes(niftiFixturePath("n1_int16_le.nii")));
    NiftiSliceSource source;
    ASSERT_TRUE(source.open(path));
    std::vector<float> slice(12);
    ASSERT_TRUE(source.readSlice(0, slice.data(), slice.size()));
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    ASSERT_EQ(truncate(path.c_str(), before.st_size + 1), 0);
    const VolumeStatus changed = source.readSlice(0, slice.data(), slice.size());
    EXPECT_EQ(changed.kind(), VolumeFailure::Changed);
    EXPECT_EQ(changed.reason(), path + " changed while it was being read (its size or modification time)");
}

// A run reads the volume twice, the intensity pass and the writing pass: a
// file that grows in between (here by a whole gzip member, whose bytes would
// decompress) ends the second pass at its first read, whether its slices
// stream through restart points or lie where they are read. The second pass
// starts at the last slice, as a reversed writer asks.
TEST(NiftiSliceSource, AFileThatGrowsBetweenThePassesFailsTheSecond)
{
    for (const char* name : {"n1_int16_le.nii", "n1_int16_le.nii.gz", "stream_restarts.nii.gz"}) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        const std::string path = folder.file(name);
        writeFileBytes(path, readFileBytes(niftiFixturePath(name)));
        NiftiSliceSource source;
        ASSERT_TRUE(source.open(path));
        const VolumeGrid& grid = source.grid();
        std::vector<float> slice(static_cast<std::size_t>(grid.dims[0]) * grid.dims[1]);
        for (std::int32_t z = 0; z < grid.dims[2]; ++z)
            ASSERT_TRUE(source.readSlice(z, slice.data(), slice.size())) << "slice " << z;

        Bytes grown = readFileBytes(path);
        const Bytes member = readFileBytes(niftiFixturePath("n1_int16_le.nii.gz"));
        grown.insert(grown.end(), member.begin(), member.end());
        ASSERT_TRUE(writeFileBytes(path, grown));
        const VolumeStatus changed = source.readSlice(grid.dims[2] - 1, slice.data(), slice.size());
        EXPECT_EQ(changed.kind(), VolumeFailure::Changed);
        EXPECT_EQ(changed.reason(), path + " changed while it was being read (its size or modification time)");
    }
}

}  // namespace slicegraft
