// The Analyze pair as a slice source: the voxels of the whole-volume load,
// bit for bit, in any slice, band or order; the same refusals; and a file
// that changes after it was opened is never read as if it had not.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_slice_source.h"
#include "volume/slice_buffer.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/bad_pairs.h"
#include "volume/tests/float_volume.h"
#include "volume/tests/test_sources.h"

namespace slicegraft {

namespace {

// Distinct values of each datatype, with both bytes of an int16 in use, and
// NaN and infinities among the floats.
double elementValue(std::int16_t datatype, int e)
{
    // The factor 37 is odd, so any 256 consecutive e give all 256 byte values: e = 0 gives 11, e =
    // 7 gives 270 % 256 = 14. For datatype 4, 517 shares no factor with 60000, so values repeat
    // after 60000 elements and stay within -30000..29999; e = 1 gives -29483.
    switch (datatype) {
    case 2: return (e * 37 + 11) % 256;
    case 4: return (e * 517) % 60000 - 30000;
    default:
        // NaN is tested first, so an e that meets both conditions is NaN. Here e = 3 is NaN, e = 5
        // is -infinity and e = 0 is -150. The step 0.375 is 3/8, which a float holds exactly at
        // these sizes, so the conversion from double loses nothing.
        return e % 97 == 3 ? std::numeric_limits<double>::quiet_NaN()
            : e % 89 == 5  ? -std::numeric_limits<double>::infinity()
                           : (e - 400) * 0.375;
    }
}

std::vector<double> imageValues(std::int16_t datatype, int count)
{
    std::vector<double> values;
    for (int e = 0; e < count; ++e)
        values.push_back(elementValue(datatype, e));
    return values;
}

struct SourceCase {
    std::int16_t datatype;
    ByteOrder order;
};

// Serves as the name of the parameterised test, so it must differ between cases and keep to
// letters, digits and underscores, as gtest demands.
std::string caseText(const SourceCase& c)
{
    return "datatype" + std::to_string(c.datatype) + "_" + byteOrderName(c.order);
}
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of SourceCase;
// without it a failure would print the bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << caseText(c);
}

class AnalyzeSource : public ::testing::TestWithParam<SourceCase> {
protected:
    // A volume wide enough for several bands in a slice, with a last band of
    // fewer rows: 700 columns give 23 rows a band, and 50 rows leave 4.
    static constexpr std::int16_t kNx = 700, kNy = 50, kNz = 3;

    // Writes 700 * 50 * 3 = 105000 elements, with header and image both in the byte order of the
    // case, and returns the name of the image. The files live in folder_, so the path is for use
    // within the same test.
    std::string writeVolume()
    {
        const SourceCase c = GetParam();
        const std::string base = folder_.file("scan");
        writePair(base, volumeHeader(c.order, kNx, kNy, kNz, c.datatype).bytes,
                  imageBytes(c.datatype, imageValues(c.datatype, kNx * kNy * kNz), c.order));
        return base + ".img";
    }

    ScratchFolder folder_;
};

}  // namespace

TEST_P(AnalyzeSource, DeliversTheVoxelsOfTheWholeVolumeLoadInSlicesAndBands)
{
    const std::string path = writeVolume();
    FloatVolume oracle;
    ASSERT_TRUE(oracle.loadAnalyze(path));
    AnalyzeSliceSource source;
    ASSERT_TRUE(source.open(path));
    EXPECT_EQ(source.grid().dims[0], kNx);
    EXPECT_EQ(source.grid().dims[1], kNy);
    EXPECT_EQ(source.grid().dims[2], kNz);
    EXPECT_FALSE(source.grid().hasVoxelSize) << "pixdim is not taken";
    // Compared by bits because the datatype 16 volume holds NaN, which is unequal to itself under
    // ==.
    EXPECT_TRUE(sameBits(allVoxels(source), allVoxels(oracle)));

    // Band by band, slices last to first, as the resliced writer asks.
    ASSERT_EQ(rowsPerBand(source.grid()), 23);
    SliceBuffer band;
    ASSERT_TRUE(allocateBand(source.grid(), band));
    const std::size_t sliceVoxels = std::size_t(kNx) * kNy;
    // z is signed so that the loop can end by passing below 0. Going backwards makes each slice
    // start before the one just read, so a source that relied on reading straight ahead would fail
    // here.
    for (std::int32_t z = kNz - 1; z >= 0; --z) {
        std::vector<float> slice;
        const VolumeStatus read = forEachBand(source.grid(), z, [&](const RowSpan& rows) {
            const VolumeStatus status = source.readRows(rows, band.data(), band.size());
            // The last band fills just the front of the buffer: 4 * 700 = 2800 voxels of the 23 *
            // 700 = 16100. Appending by rowCount leaves out the remains of the band before it.
            slice.insert(slice.end(), band.data(), band.data() + std::size_t(kNx) * rows.rowCount);
            return status;
        });
        ASSERT_TRUE(read) << read.reason();
        // Slice z lies at [35000 * z, 35000 * (z + 1)) in the whole volume, so z = 2 covers 70000
        // up to 105000.
        const std::vector<float> expected(oracle.voxels() + sliceVoxels * z, oracle.voxels() + sliceVoxels * (z + 1));
        EXPECT_TRUE(sameBits(slice, expected)) << z;
    }
}

// 8- and 16-bit elements come also as elements with the table of their
// voxels, which must give readRows' voxels.
TEST_P(AnalyzeSource, GivesItsElementsAndTheTableOfTheirVoxels)
{
    const SourceCase c = GetParam();
    AnalyzeSliceSource source;
    ASSERT_TRUE(source.open(writeVolume()));
    const int entries = source.elementValueCount();
    const NiftiElementType expectedType = c.datatype == 2 ? NiftiElementType::kUint8
        : c.datatype == 4                                 ? NiftiElementType::kInt16
                                                          : NiftiElementType::kFloat32;
    EXPECT_EQ(source.elementType(), expectedType);
    // Floats have too many bit patterns for a table: the source reports 0 entries, and asking for
    // its elements is a bad request even though the row and the buffer size are valid.
    if (c.datatype == 16) {
        EXPECT_EQ(entries, 0);
        std::uint16_t elements[kNx];
        EXPECT_EQ(source.readElementRows({0, 0, 1}, elements, sizeof elements).kind(), VolumeFailure::BadRequest);
        return;
    }
    ASSERT_EQ(entries, c.datatype == 2 ? 256 : 65536);
    std::vector<float> table(entries);
    source.fillElementValues(table.data());
    // Slice 1, rows 10 to 39. Thirty rows are more than a band of 23, so a request need not match
    // the banding.
    const RowSpan rows{1, 10, 30};
    const std::size_t count = std::size_t(kNx) * rows.rowCount;
    std::vector<std::uint16_t> elements(count);
    std::vector<float> voxels(count);
    // The capacity here is in bytes, hence the factor 2, while readRows counts voxels.
    ASSERT_TRUE(source.readElementRows(rows, elements.data(), elements.size() * 2));
    ASSERT_TRUE(source.readRows(rows, voxels.data(), voxels.size()));
    // One-byte elements arrive packed, so for datatype 2 the 21000 elements fill the first half of
    // this 42000-byte buffer and have to be indexed as bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(elements.data());
    for (std::size_t i = 0; i < count; ++i) {
        // The unsigned bit pattern is the index, so a negative int16 picks an entry in the upper
        // half. Nothing is reversed here, so the elements of a reversed file must arrive in host
        // order.
        const std::size_t entry = c.datatype == 2 ? bytes[i] : elements[i];
        ASSERT_EQ(table[entry], voxels[i]) << i;
    }
}

// Each datatype runs in both byte orders. One-byte elements have no order of their own, so for
// datatype 2 the reversed case tests the header alone.
INSTANTIATE_TEST_SUITE_P(AllDatatypes, AnalyzeSource,
                         ::testing::Values(SourceCase{2, ByteOrder::host}, SourceCase{2, ByteOrder::reversed},
                                           SourceCase{4, ByteOrder::host}, SourceCase{4, ByteOrder::reversed},
                                           SourceCase{16, ByteOrder::host}, SourceCase{16, ByteOrder::reversed}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return caseText(info.param); });

TEST(AnalyzeSourceTable, HoldsEachInt16AndUint8ValueByItsBits)
{
    // Entry e is the element whose bits are e: 0x8000 is -32768, 0xffff is -1.
    ScratchFolder folder;
    for (std::int16_t datatype : {std::int16_t{2}, std::int16_t{4}}) {
        // The image holds just 1 and 2, yet entries far from these are checked below: the table
        // covers every bit pattern, not the elements present.
        writePair(folder.file("v"), volumeHeader(ByteOrder::host, 2, 1, 1, datatype).bytes,
                  imageBytes(datatype, {1, 2}, ByteOrder::host));
        AnalyzeSliceSource source;
        ASSERT_TRUE(source.open(folder.file("v")));
        std::vector<float> table(source.elementValueCount());
        source.fillElementValues(table.data());
        if (datatype == 2) {
            EXPECT_EQ(table[0], 0.0f);
            // Tells unsigned from signed reading: as a signed byte, the bits of 200 would be -56.
            EXPECT_EQ(table[200], 200.0f);
            EXPECT_EQ(table[255], 255.0f);
        } else {
            EXPECT_EQ(table[0x7fff], 32767.0f);
            EXPECT_EQ(table[0x8000], -32768.0f);
            EXPECT_EQ(table[0xffff], -1.0f);
        }
    }
}

TEST(AnalyzeSourceOpen, ReadsOnlyTheFirstVolumeOfAFourDimensionalFile)
{
    ScratchFolder folder;
    HeaderBytes header = volumeHeader(ByteOrder::host, 3, 2, 2, 4);
    // Sets dim[4], four 16-bit entries into dim and so 8 bytes on, to 3 volumes.
    header.put<std::int16_t>(kDimOffset + 8, 3);
    std::vector<double> values = imageValues(4, 12);
    // The first volume has 3 * 2 * 2 = 12 elements; the other 24 are 9, a value the first does not
    // contain, so reading from a later volume would show.
    values.resize(36, 9.0);
    writePair(folder.file("series"), header.bytes, imageBytes(4, values, ByteOrder::host));
    AnalyzeSliceSource source;
    ASSERT_TRUE(source.open(folder.file("series")));
    EXPECT_EQ(source.grid().dims[2], 2);
    std::vector<float> voxels = allVoxels(source);
    ASSERT_EQ(voxels.size(), 12u);
    // The last voxel of the first volume is 11 * 517 - 30000 = -24313.
    EXPECT_EQ(voxels[11], static_cast<float>(elementValue(4, 11)));
}

// The refusals of the whole-pair read, and the file that is not a regular
// file named. A failed open leaves a source without a volume.
TEST(AnalyzeSourceOpen, RefusesWhatTheWholePairReadRefuses)
{
    ScratchFolder folder;
    for (const BadPair& bad : badPairs()) {
        const std::string base = folder.file(bad.name);
        writeBadPair(base, bad);
        AnalyzeSliceSource source;
        const VolumeStatus status = source.open(base);
        EXPECT_EQ(status.kind(), bad.failure) << bad.name;
        EXPECT_EQ(status.reason(), "") << bad.name;
        EXPECT_EQ(source.grid().dims[0], 0) << bad.name;
        // A read after the refused open must fail too, even for a single row and voxel.
        float voxel = 0;
        EXPECT_FALSE(source.readRows({0, 0, 1}, &voxel, 1)) << bad.name;
    }

    // One character beyond the limit. No such file exists, so the kind shows that the length is
    // what gets reported, not the absence.
    AnalyzeSliceSource longName;
    EXPECT_EQ(longName.open(std::string(kMaxAnalyzePathLength + 1, 'a')).kind(), VolumeFailure::PairNameTooLong);

    writePair(folder.file("good"), volumeHeader(ByteOrder::host, 2, 1, 1, 4).bytes,
              imageBytes(4, {1, 2}, ByteOrder::host));
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it. Its header is a copy of a good one, which leaves the image as the
    // sole reason to refuse.
    ASSERT_EQ(mkfifo(folder.file("pipe.img").c_str(), 0600), 0);
    writeFileBytes(folder.file("pipe.hdr"), readFileBytes(folder.file("good.hdr")));
    ASSERT_EQ(mkdir(folder.file("dir.hdr").c_str(), 0700), 0);
    // The name to open, and the file that the reason must name. There is no dir.img, yet the
    // refusal has to be about dir.hdr.
    const std::pair<const char*, const char*> notFiles[] = {{"pipe", "pipe.img"}, {"dir", "dir.hdr"}};
    for (const auto& c : notFiles) {
        AnalyzeSliceSource source;
        const VolumeStatus status = source.open(folder.file(c.first));
        EXPECT_EQ(status.kind(), VolumeFailure::NotRegularFile) << c.first;
        EXPECT_EQ(status.reason(), folder.file(c.second) + " is not a regular file");
    }
}

TEST(AnalyzeSourceRead, RefusesRowsOutsideTheVolumeAndBuffersTooSmall)
{
    ScratchFolder folder;
    writePair(folder.file("v"), volumeHeader(ByteOrder::host, 4, 3, 2, 4).bytes,
              imageBytes(4, std::vector<double>(24, 5.0), ByteOrder::host));
    AnalyzeSliceSource source;
    ASSERT_TRUE(source.open(folder.file("v")));
    std::vector<float> voxels(12);
    struct Case {
        RowSpan rows;
        std::size_t capacity;
        const char* reason;
    };
    // The spans read slice, first row, row count, in a volume of 4 x 3 x 2. Two rows from row 2
    // would end at row 4 of 3; three rows take 3 * 4 = 12 elements, one more than the stated 11.
    const Case cases[] = {
        {{2, 0, 1}, 12, "slice 2 is outside 0..1"},
        {{-1, 0, 1}, 12, "slice -1 is outside 0..1"},
        {{0, 2, 2}, 12, "2 rows from row 2 are not within the 3 rows of a slice"},
        {{0, -1, 1}, 12, "1 rows from row -1 are not within the 3 rows of a slice"},
        {{0, 0, 0}, 12, "0 rows from row 0 are not within the 3 rows of a slice"},
        {{1, 0, 3}, 11, "3 rows take 12 elements; the buffer holds 11"},
    };
    for (const Case& c : cases) {
        const VolumeStatus status = source.readRows(c.rows, voxels.data(), c.capacity);
        EXPECT_EQ(status.kind(), VolumeFailure::BadRequest) << c.reason;
        EXPECT_EQ(status.reason(), c.reason);
    }
    // A capacity of exactly 12 is enough, and the refusals before it leave the source usable. The
    // buffer began as zeros, so 5 in its last place shows that the whole slice was written.
    EXPECT_TRUE(source.readRows({1, 0, 3}, voxels.data(), 12));
    EXPECT_EQ(voxels[11], 5.0f);
}

namespace {

// Sets access and modification time alike. An ASSERT in here returns from this helper, not from
// the test that called it.
void setModificationTime(const std::string& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace

// Whatever changes the image after it was opened, the next read fails and
// says so; the reads before it were of the file as it was opened.
TEST(AnalyzeSourceRead, FailsOnceTheImageChanged)
{
    struct Change {
        const char* name;
        void (*apply)(const std::string& image);
    };
    // The image is 48 bytes for datatype 4 and 96 for 16, so a cut to 40 shortens both. With
    // datatype 4, slice 0 still lies whole in the first 24 bytes, so a short read alone would not
    // reveal the cut. The last change leaves size and content alone and moves just the time.
    const Change changes[] = {
        {"cut", [](const std::string& image) { ASSERT_EQ(truncate(image.c_str(), 40), 0); }},
        {"grown",
         [](const std::string& image) {
             std::FILE* file = std::fopen(image.c_str(), "ab");
             ASSERT_NE(file, nullptr);
             std::fputc(0, file);
             std::fclose(file);
         }},
        {"rewritten_in_place", [](const std::string& image) { setModificationTime(image, 2000000000); }},
    };
    for (const Change& change : changes) {
        ScratchFolder folder;
        for (std::int16_t datatype : {std::int16_t{4}, std::int16_t{16}}) {
            const std::string base = folder.file("v" + std::to_string(datatype));
            writePair(base, volumeHeader(ByteOrder::host, 4, 3, 2, datatype).bytes,
                      imageBytes(datatype, std::vector<double>(24, 5.0), ByteOrder::host));
            // Fixes a known time before the open. Otherwise the write and the change could fall
            // within one tick of the file system's clock and carry the same time.
            setModificationTime(base + ".img", 1000000000);
            AnalyzeSliceSource source;
            ASSERT_TRUE(source.open(base + ".img"));
            std::vector<float> voxels(12);
            ASSERT_TRUE(source.readSlice(1, voxels.data(), voxels.size()));
            change.apply(base + ".img");
            // Asks for the slice not read before, through the source that was opened before the
            // change.
            const VolumeStatus status = source.readSlice(0, voxels.data(), voxels.size());
            EXPECT_EQ(status.kind(), VolumeFailure::Changed) << change.name;
            EXPECT_EQ(status.reason(), base + ".img changed while it was being read (its size or modification time)");
            // Datatype 16 has no element reads; there the call would be a bad request whether or
            // not the file changed.
            if (datatype == 4) {
                std::uint16_t elements[12];
                EXPECT_EQ(source.readElementRows({0, 0, 3}, elements, sizeof elements).kind(), VolumeFailure::Changed)
                    << change.name;
            }
        }
    }
}

}  // namespace slicegraft
