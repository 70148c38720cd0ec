/*
 * Opens fixture files with NiftiReader and holds header fields, raw bytes and converted voxels
 * against what nibabel gave for them, then checks hand-computed values, refusals, files cut while
 * open, and moved or closed readers. The fixture test opens a file once and passes the same reader
 * to three helpers, for the header, the slices and the bands of rows. Voxels come from
 * readNiftiSlice, which converts what the raw read delivers, so wrong voxels with matching raw
 * bytes point to the conversion. Tests that truncate a file work on a copy in a scratch folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/nifti/gzip_cursor.h"
#include "volume/nifti/nifti_reader.h"
#include "volume/tests/nifti_fixture_set.h"
#include "volume/tests/nifti_slice_read.h"

namespace slicegraft {

namespace {

// nibabel gives the qform in double from its own quaternion arithmetic: the
// same matrix as the NIfTI library's within rounding.
constexpr double kQformTolerance = 1e-9;

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// one is added.
const char* transformName(NiftiTransform transform)
{
    switch (transform) {
    case NiftiTransform::kSform: return "sform";
    case NiftiTransform::kQform: return "qform";
    case NiftiTransform::kNone: break;
    }
    return "none";
}

const char* checkName(const NiftiGeometry& geometry)
{
    // Without a transform the answer is fixed, whatever the check holds.
    if (geometry.transform == NiftiTransform::kNone)
        return "-";
    switch (geometry.check.kind()) {
    case NiftiAffineProblem::kNonFinite: return "nonfinite";
    case NiftiAffineProblem::kSingular: return "singular";
    case NiftiAffineProblem::kSheared: return "sheared";
    case NiftiAffineProblem::kNone: break;
    }
    return "usable";
}

// The same bits, or both NaN: the reader promises a NaN, not its payload.
bool sameVoxel(float a, float b)
{
    // Comparing bits tells -0 from +0, which == would not.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(float)) == 0;
}

void expectInfoAsNibabelReadsIt(const NiftiVolumeInfo& info, const NiftiFixture& fixture)
{
    EXPECT_EQ(info.version, fixture.version);
    EXPECT_EQ(info.compressed, fixture.compressed);
    EXPECT_EQ(info.byteSwapped, fixture.swapped);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(info.dims[axis], fixture.dims[axis]) << "axis " << axis;
    EXPECT_EQ(info.moreVolumes, fixture.moreVolumes);
    EXPECT_EQ(niftiTypeCode(info.elementType), fixture.datatype);
    EXPECT_EQ(info.scaling.applied, fixture.scaled);
    EXPECT_EQ(info.scaling.slope, fixture.slope);
    EXPECT_EQ(info.scaling.intercept, fixture.intercept);

    const NiftiGeometry& geometry = info.geometry;
    EXPECT_STREQ(transformName(geometry.transform), fixture.transform.c_str());
    EXPECT_EQ(geometry.transformCode, fixture.transformCode);
    EXPECT_STREQ(checkName(geometry), fixture.check.c_str()) << geometry.check.reason();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(geometry.voxelSize[axis], fixture.voxelSize[axis]);
    // A tolerance of zero makes EXPECT_NEAR ask for equal values. For a qform the bound grows with
    // the element: an expected -100.5 allows 1e-9 * 101.5, about 1.0e-7, and the added 1 keeps the
    // bound above zero where the expected element is 0.
    const double tolerance = geometry.transform == NiftiTransform::kQform ? kQformTolerance : 0.0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            const double got = geometry.rasAffine.m[row][column];
            const double expected = fixture.affine[row][column];
            // A NaN is not near anything, itself included, so an expected NaN is tested apart.
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << "affine " << row << "," << column;
            else
                EXPECT_NEAR(got, expected, tolerance * (1.0 + std::fabs(expected)))
                    << "affine " << row << "," << column;
        }
    }
}

// Raw slices last to first, voxel slices first to last: each read stands alone.
void expectSlicesAsNibabelReadsThem(NiftiReader& reader, const NiftiFixture& fixture)
{
    const NiftiVolumeInfo& info = reader.info();
    const auto sliceBytes = static_cast<std::size_t>(info.sliceBytes());
    const auto sliceVoxels = static_cast<std::size_t>(info.sliceVoxels());
    const std::vector<unsigned char> raw = expectedRawElements(fixture);
    const std::vector<float> voxels = expectedVoxels(fixture);
    // These sizes bound the pointer arithmetic below. A failed ASSERT_ returns from this helper
    // alone; the calling test goes on to its next check.
    ASSERT_EQ(raw.size(), sliceBytes * info.dims[2]);
    ASSERT_EQ(voxels.size(), sliceVoxels * info.dims[2]);

    std::vector<unsigned char> rawSlice(sliceBytes);
    // z has to be signed, as the loop ends when it reaches -1. Each slice lies before the one just
    // read, so simply reading on cannot give the right bytes.
    for (std::int32_t z = info.dims[2] - 1; z >= 0; --z) {
        const NiftiStatus status = reader.readRawSlice(z, rawSlice.data(), rawSlice.size());
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_EQ(std::memcmp(rawSlice.data(), raw.data() + sliceBytes * z, sliceBytes), 0) << "raw slice " << z;
    }
    std::vector<float> slice(sliceVoxels);
    for (std::int32_t z = 0; z < info.dims[2]; ++z) {
        const NiftiStatus status = readNiftiSlice(reader, z, slice.data(), slice.size());
        ASSERT_TRUE(status.ok()) << status.reason();
        for (std::size_t i = 0; i < sliceVoxels; ++i)
            EXPECT_TRUE(sameVoxel(slice[i], voxels[sliceVoxels * z + i]))
                << "slice " << z << " voxel " << i << ": " << slice[i] << " for " << voxels[sliceVoxels * z + i];
    }
}

// Bands of one, two and three rows, the last band of a slice cut short: the
// rows are the slice's, wherever they start.
void expectRowsAsNibabelReadsThem(NiftiReader& reader, const NiftiFixture& fixture)
{
    const NiftiVolumeInfo& info = reader.info();
    const std::vector<unsigned char> raw = expectedRawElements(fixture);
    const auto rowBytes = static_cast<std::size_t>(info.dims[0] * niftiElementWidth(info.elementType));
    // Room for a whole slice, which holds the largest band even when a slice has fewer than three
    // rows.
    std::vector<unsigned char> rows(rowBytes * info.dims[1]);
    for (std::int32_t band = 1; band <= 3; ++band) {
        for (std::int32_t z = 0; z < info.dims[2]; ++z) {
            for (std::int32_t first = 0; first < info.dims[1]; first += band) {
                // With 4 rows and a band of 3, the reads are rows 0 to 2 and then row 3 alone.
                const std::int32_t count = std::min(band, info.dims[1] - first);
                const NiftiStatus status = reader.readRawRows(z, first, count, rows.data(), rowBytes * count);
                ASSERT_TRUE(status.ok()) << status.reason();
                // For slices of 3 x 4 int16 elements, row 3 of slice 2 starts at byte 24 * 2 + 6 *
                // 3 = 66.
                const std::size_t at = static_cast<std::size_t>(info.sliceBytes()) * z + rowBytes * first;
                EXPECT_EQ(std::memcmp(rows.data(), raw.data() + at, rowBytes * count), 0)
                    << "slice " << z << " rows " << first << ".." << first + count - 1;
            }
        }
    }
}

// ASSERT_ needs a function that returns void, so a failure here is only recorded and the code goes
// on. The path is opened as a single file, not as a pair.
std::vector<float> firstSlice(const std::string& name)
{
    NiftiReader reader;
    const NiftiStatus status = reader.open(niftiFixturePath(name));
    EXPECT_TRUE(status.ok()) << name << ": " << status.reason();
    std::vector<float> voxels(static_cast<std::size_t>(reader.info().sliceVoxels()));
    EXPECT_TRUE(readNiftiSlice(reader, 0, voxels.data(), voxels.size()).ok());
    return voxels;
}

// Gives a test a file it may truncate, so the shared fixture stays as it is for the others.
std::string copyFixture(const ScratchFolder& folder, const std::string& name)
{
    const std::string copy = folder.file(name);
    writeFileBytes(copy, readFileBytes(niftiFixturePath(name)));
    return copy;
}

}  // namespace

TEST(NiftiReaderGoodFiles, EveryFileReadsAsNibabelReadsIt)
{
    const std::vector<NiftiFixture> fixtures = goodNiftiFixtures();
    // An empty list would let the loop pass without testing anything.
    ASSERT_FALSE(fixtures.empty()) << "no manifest in " << niftiFixturePath("");
    for (const NiftiFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        NiftiReader reader;
        const NiftiStatus status = openNiftiFixture(reader, fixture.name);
        // Ends the whole test at the first file that does not open, since the helpers need its
        // dims.
        ASSERT_TRUE(status.ok()) << status.reason();
        EXPECT_EQ(reader.info().pair, isPairFixture(fixture.name));
        expectInfoAsNibabelReadsIt(reader.info(), fixture);
        expectSlicesAsNibabelReadsThem(reader, fixture);
        expectRowsAsNibabelReadsThem(reader, fixture);
    }
}

TEST(NiftiReaderGoodFiles, ScaledVoxelsHaveTheHandComputedValues)
{
    // int32 elements -2^31, 2^31-1, 16777217, 16777219 plus 0.5, summed in
    // double and rounded once: float arithmetic would give 16777216 for the
    // third (16777217 is not a float) and 16777218 for the fourth.
    const std::vector<float> sum = firstSlice("scaled_int32_double_sum.nii");
    // -2^31 + 0.5 and 2^31 - 0.5 need more than the 24 bits of a float. Floats there lie at least
    // 128 apart, so both round to the power of two itself.
    EXPECT_EQ(sum[0], -2147483648.0f);
    EXPECT_EQ(sum[1], 2147483648.0f);
    // 16777217.5 lies between the floats 16777216 and 16777218 and is 0.5 from the upper one;
    // 16777219.5 goes to 16777220 in the same way.
    EXPECT_EQ(sum[2], 16777218.0f);
    EXPECT_EQ(sum[3], 16777220.0f);
    // int16 -32768 and 32767 with slope 0.5 and intercept -1024.25.
    const std::vector<float> halves = firstSlice("scaled_int16.nii");
    // -32768 * 0.5 - 1024.25 = -17408.25 and 32767 * 0.5 - 1024.25 = 15359.25, both exact in a
    // float.
    EXPECT_EQ(halves[0], -17408.25f);
    EXPECT_EQ(halves[1], 15359.25f);
    // A zero slope: the elements as they are, the intercept unused.
    EXPECT_EQ(firstSlice("slope_zero.nii")[0], -32768.0f);
    // float32 3.4028235e38 times 10 is beyond the float range.
    EXPECT_EQ(firstSlice("scaled_float32_overflow.nii")[6], INFINITY);
}

TEST(NiftiReaderGoodFiles, FloatElementsRoundToTheNearestFloat)
{
    // The float64 pattern: -0, 0.1, inf, -inf, nan, 1e300, -1e300, 1e-300,
    // the double just below half way from FLT_MAX to 2^128, 3.4028236e38
    // (beyond that point), 1 + 2^-24 + 2^-52 (just above the tie between 1
    // and the next float) and 1 + 2^-24 (the tie: to even, 1).
    const std::vector<float> voxels = firstSlice("n1_float64_be.nii.gz");
    // -0 == 0 holds, so the sign bit is asked for separately.
    EXPECT_TRUE(std::signbit(voxels[0]) && voxels[0] == 0.0f);
    EXPECT_EQ(voxels[1], 0.1f);
    EXPECT_EQ(voxels[2], INFINITY);
    EXPECT_EQ(voxels[3], -INFINITY);
    EXPECT_TRUE(std::isnan(voxels[4]));
    EXPECT_EQ(voxels[5], INFINITY);
    EXPECT_EQ(voxels[6], -INFINITY);
    // 1e-300 is far below the smallest subnormal float, about 1.4e-45.
    EXPECT_EQ(voxels[7], 0.0f);
    // This is FLT_MAX: a value below the half-way point rounds down to it, one past that point to
    // infinity.
    EXPECT_EQ(voxels[8], 3.4028234663852886e38f);
    EXPECT_EQ(voxels[9], INFINITY);
    // The float after 1 is 1 + 2^-23. Rounding directly from the double keeps the 2^-52 that
    // breaks the tie.
    EXPECT_EQ(voxels[10], 1.00000011920928955f);
    EXPECT_EQ(voxels[11], 1.0f);
}

TEST(NiftiReaderPaths, AFolderAPipeAndAMissingFileAreRefusedWithoutBlocking)
{
    ScratchFolder folder;
    const std::string pipe = folder.file("pipe.nii");
    // Nothing opens the pipe for writing, so a plain blocking open for reading would wait forever
    // and the test would hang instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        NiftiError error;
        const char* reason;
    };
    // The missing file is matched by the system's error text for ENOENT, so the reader has to pass
    // that text on.
    const Case cases[] = {
        {pipe, NiftiError::kNotRegularFile, "a pipe"},
        {folder.file(""), NiftiError::kNotRegularFile, "a folder"},
        {folder.file("missing.nii"), NiftiError::kCannotOpen, "No such file"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.path);
        NiftiReader reader;
        const NiftiStatus status = reader.open(entry.path);
        EXPECT_EQ(status.kind(), entry.error);
        EXPECT_NE(status.reason().find(entry.reason), std::string::npos) << status.reason();
        EXPECT_FALSE(reader.isOpen());
    }
}

TEST(NiftiReaderSlices, RequestsOutsideTheVolumeOrTooSmallBuffersAreRefused)
{
    NiftiReader reader;
    // Exactly one slice of the fixture opened below: 3 x 4 voxels, 2 bytes each when raw.
    std::vector<float> voxels(12);
    std::vector<unsigned char> raw(24);
    EXPECT_EQ(readNiftiSlice(reader, 0, voxels.data(), voxels.size()).kind(), NiftiError::kNotOpen);
    ASSERT_TRUE(reader.open(niftiFixturePath("n1_int16_le.nii")).ok());

    // The volume has slices 0 to 4, so -1 and 5 are the nearest indices outside. readNiftiSlice
    // passes them to the raw read with no buffer, so this also checks that the range is tested
    // before the buffer.
    EXPECT_EQ(readNiftiSlice(reader, -1, voxels.data(), voxels.size()).kind(), NiftiError::kSliceOutOfRange);
    EXPECT_EQ(readNiftiSlice(reader, 5, voxels.data(), voxels.size()).kind(), NiftiError::kSliceOutOfRange);
    EXPECT_EQ(reader.readRawSlice(5, raw.data(), raw.size()).kind(), NiftiError::kSliceOutOfRange);
    // The last valid slice, with a buffer one voxel short, none at all, and one byte short.
    EXPECT_EQ(readNiftiSlice(reader, 4, voxels.data(), 11).kind(), NiftiError::kBufferTooSmall);
    EXPECT_EQ(readNiftiSlice(reader, 4, nullptr, 12).kind(), NiftiError::kBufferTooSmall);
    EXPECT_EQ(reader.readRawSlice(4, raw.data(), 23).kind(), NiftiError::kBufferTooSmall);
    // A refusal leaves the reader open: the same slice now reads into buffers of the exact size.
    EXPECT_TRUE(readNiftiSlice(reader, 4, voxels.data(), voxels.size()).ok());
    EXPECT_TRUE(reader.readRawSlice(4, raw.data(), raw.size()).ok());

    // Slices of 4 rows of 3 int16 elements.
    EXPECT_EQ(reader.readRawRows(4, 3, 2, raw.data(), raw.size()).kind(), NiftiError::kSliceOutOfRange);
    // A negative start is out of range, and so is a run of zero rows, which does not count as a
    // read that trivially succeeds.
    EXPECT_EQ(reader.readRawRows(4, -1, 1, raw.data(), raw.size()).kind(), NiftiError::kSliceOutOfRange);
    EXPECT_EQ(reader.readRawRows(4, 0, 0, raw.data(), raw.size()).kind(), NiftiError::kSliceOutOfRange);
    EXPECT_EQ(reader.readRawRows(5, 0, 1, raw.data(), raw.size()).kind(), NiftiError::kSliceOutOfRange);
    // Two rows take 2 * 3 * 2 = 12 bytes: 11 is one too few and 12 just enough.
    EXPECT_EQ(reader.readRawRows(4, 1, 2, raw.data(), 11).kind(), NiftiError::kBufferTooSmall);
    EXPECT_TRUE(reader.readRawRows(4, 1, 2, raw.data(), 12).ok());
}

TEST(NiftiReaderSlices, AnUncompressedFileThatChangesAfterOpeningIsReported)
{
    ScratchFolder folder;
    const std::string path = copyFixture(folder, "n1_int16_le.nii");
    NiftiReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    EXPECT_TRUE(reader.checkUnchanged().ok());
    EXPECT_EQ(reader.heldBytes(), 0u) << "an uncompressed file's image is read where it lies";

    // Cut within slice 2: slices 0 and 1 are still whole.
    const NiftiVolumeInfo info = reader.info();
    // Keeps two slices and one byte of the third, so slice 2 starts inside the file but cannot be
    // filled.
    ASSERT_EQ(truncate(path.c_str(), info.dataOffset + 2 * info.sliceBytes() + 1), 0);
    std::vector<float> voxels(static_cast<std::size_t>(info.sliceVoxels()));
    // The file's size has already changed, yet this read succeeds because its bytes are still
    // there. A caller that must know of the change has to ask checkUnchanged.
    EXPECT_TRUE(readNiftiSlice(reader, 1, voxels.data(), voxels.size()).ok());
    const NiftiStatus cut = readNiftiSlice(reader, 2, voxels.data(), voxels.size());
    EXPECT_EQ(cut.kind(), NiftiError::kFileChanged);
    EXPECT_NE(cut.reason().find("slice 2"), std::string::npos) << cut.reason();
    EXPECT_EQ(reader.checkUnchanged().kind(), NiftiError::kFileChanged);
}

TEST(NiftiReaderSlices, AGzipFileStreamsInBoundedMemoryAndEndsAsAChangedFile)
{
    ScratchFolder folder;
    const std::string path = copyFixture(folder, "n2_float64_be.nii.gz");
    NiftiReader reader;
    ASSERT_TRUE(reader.open(path).ok());
    // The limit is a multiple of the cursor's spacing, not of the volume's size.
    EXPECT_LT(reader.heldBytes(), static_cast<std::size_t>(3 * GzipCursor::kDefaultSpacing));
    EXPECT_TRUE(reader.checkUnchanged().ok());
    std::vector<float> voxels(static_cast<std::size_t>(reader.info().sliceVoxels()));
    // Backwards, so the stream has to be entered again before the place where the last read ended.
    for (std::int32_t z = reader.info().dims[2] - 1; z >= 0; --z)
        EXPECT_TRUE(readNiftiSlice(reader, z, voxels.data(), voxels.size()).ok()) << "slice " << z;
    // The file stays open to be read again: one that changed between the
    // passes shows as an uncompressed one does.
    ASSERT_EQ(truncate(path.c_str(), 40), 0);
    EXPECT_EQ(reader.checkUnchanged().kind(), NiftiError::kFileChanged);
}

TEST(NiftiReaderSlices, AFailedOpenClosesTheReaderAndAMovedOneKeepsItsFile)
{
    NiftiReader reader;
    ASSERT_TRUE(reader.open(niftiFixturePath("n1_uint8_le.nii.gz")).ok());
    NiftiReader moved = std::move(reader);
    EXPECT_TRUE(moved.isOpen());
    std::vector<float> voxels(12);
    EXPECT_TRUE(readNiftiSlice(moved, 0, voxels.data(), voxels.size()).ok());

    // The reader already has a file here: a failed open must not leave the earlier one open.
    EXPECT_FALSE(moved.open(niftiFixturePath("bad_magic.nii")).ok());
    EXPECT_FALSE(moved.isOpen());
    EXPECT_EQ(moved.heldBytes(), 0u);
    // info() can still be called on the closed reader, and the earlier file's dims are gone from
    // it.
    EXPECT_EQ(moved.info().dims[0], 0);
}

}  // namespace slicegraft
