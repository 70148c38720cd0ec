/*
 * Checks the Analyze header code against bytes built independently at fixed offsets. Most tests
 * write a file with HeaderBytes, read it into an AnalyzeHeader and compare fields or the whole
 * record; the writing tests go the other way. The byte order is the common thread: reading derives
 * it from dim[0] and notes it in swapped, swapHeader() reverses the marked fields, and writing can
 * reverse them without changing the record in memory.
 */
#include "volume/analyze/analyze_header.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/tests/analyze_bytes.h"

namespace slicegraft {

namespace {

// Copies the record as it lies in memory. Comparing that with a vector of 348 bytes also checks
// the size and layout of the struct, since padding or a shifted field would make the two differ.
Bytes recordBytes(const AnalyzeHeaderRecord& record)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(&record);
    return Bytes(begin, begin + sizeof record);
}

// The default record, as the file layout describes it.
Bytes defaultHeaderBytes(ByteOrder order)
{
    HeaderBytes header(order);
    // The explicit types matter, because put() writes as many bytes as its value type has. The
    // plain 'r' is a char and fills the single byte at offset 38.
    header.put<std::int32_t>(kSizeofHdrOffset, 348).put<std::int32_t>(kExtentsOffset, 16384).put(kRegularOffset, 'r');
    return header.bytes;
}

}  // namespace

TEST(AnalyzeHeaderDefaults, HoldSizeExtentsAndRegularOnly)
{
    AnalyzeHeader header;
    EXPECT_EQ(recordBytes(header.record), defaultHeaderBytes(ByteOrder::host));

    // Dirties a number and a text field, to show that setDefaults() clears the whole record and
    // does not just set the three default fields again.
    header.record.dim[1] = 7;
    header.record.descrip[0] = 'x';
    header.setDefaults();
    EXPECT_EQ(recordBytes(header.record), defaultHeaderBytes(ByteOrder::host));
}

// One path as a caller may give it, and the two file names it must lead to.
struct FileNameCase {
    std::string path;
    std::string headerName;
    std::string imageName;
};

TEST(AnalyzeFileNames, CutOneKnownSuffixThenAppendBoth)
{
    // The match is case-sensitive and cuts only at the end, and only once: a.hdr.img loses .img
    // and keeps .hdr. A suffix inside a folder name stays. Paths shorter than the four characters
    // of a suffix, down to the empty one, must pass through uncut.
    const std::vector<FileNameCase> cases = {
        {"brain.img", "brain.hdr", "brain.img"},
        {"brain.hdr", "brain.hdr", "brain.img"},
        {"brain", "brain.hdr", "brain.img"},
        {"brain.IMG", "brain.IMG.hdr", "brain.IMG.img"},
        {"scan.nii", "scan.nii.hdr", "scan.nii.img"},
        {"a.hdr.img", "a.hdr.hdr", "a.hdr.img"},
        {"dir.img/scan", "dir.img/scan.hdr", "dir.img/scan.img"},
        {".img", ".hdr", ".img"},
        {"img", "img.hdr", "img.img"},
        {"ab", "ab.hdr", "ab.img"},
        {"", ".hdr", ".img"},
    };
    for (const FileNameCase& c : cases) {
        std::string headerName;
        std::string imageName;
        EXPECT_TRUE(AnalyzeHeader::analyzeFileNames(c.path, headerName, imageName)) << c.path;
        EXPECT_EQ(headerName, c.headerName) << c.path;
        EXPECT_EQ(imageName, c.imageName) << c.path;
    }
}

TEST(AnalyzeFileNames, RefusePathsBeyond507Characters)
{
    std::string headerName;
    std::string imageName;
    // 507 characters and a suffix of 4 make names of 511, the longest accepted.
    const std::string longest(507, 'a');
    ASSERT_TRUE(AnalyzeHeader::analyzeFileNames(longest, headerName, imageName));
    EXPECT_EQ(headerName, longest + ".hdr");
    EXPECT_EQ(imageName, longest + ".img");

    // Both strings still hold the names from the call above, so finding them empty shows that a
    // refusal clears them and leaves no stale name to be opened.
    EXPECT_FALSE(AnalyzeHeader::analyzeFileNames(longest + "a", headerName, imageName));
    EXPECT_TRUE(headerName.empty());
    EXPECT_TRUE(imageName.empty());
}

// One entry per reversed field run, at the offsets of the published layout.
struct FieldRun {
    // Where the run starts, in bytes from the start of the header.
    std::size_t offset;
    // Bytes of one element; the reversal stays within each element.
    std::size_t width;
    // Elements in a row: {40, 2, 8} covers bytes 40 to 55, reversed as eight pairs and not as one
    // block.
    std::size_t count;
};

// Bytes outside these runs must stay as they are, among them regular at 38, funused3 at 120 and
// everything from 148 on.
const std::vector<FieldRun> kReversedRuns = {
    {0, 4, 1},    // sizeof_hdr
    {32, 4, 1},   // extents
    {36, 2, 1},   // session_error
    {40, 2, 8},   // dim
    {68, 2, 1},   // unused1
    {70, 2, 1},   // datatype
    {72, 2, 1},   // bitpix
    {74, 2, 1},   // dim_un0
    {76, 4, 8},   // pixdim
    {108, 4, 1},  // vox_offset
    {112, 4, 1},  // funused1
    {116, 4, 1},  // funused2
    {124, 4, 1},  // cal_max
    {128, 4, 1},  // cal_min
    {132, 4, 1},  // compressed
    {136, 4, 1},  // verified
    {140, 4, 1},  // glmax
    {144, 4, 1},  // glmin
};

TEST(AnalyzeSwapHeader, ReversesExactlyTheMarkedFields)
{
    Bytes original(kHeaderBytes);
    // Neighbouring bytes differ by 7 modulo 256, so no element reads the same both ways and a
    // missed or extra reversal shows. Bytes 0 to 3 are 3, 10, 17, 24 and must become 24, 17, 10,
    // 3.
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<unsigned char>(i * 7 + 3);
    Bytes expected = original;
    for (const FieldRun& run : kReversedRuns)
        for (std::size_t k = 0; k < run.count; ++k) {
            auto begin = expected.begin() + run.offset + k * run.width;
            std::reverse(begin, begin + run.width);
        }

    AnalyzeHeader header;
    // Copied straight into the record, since reading a file would choose a byte order from dim[0]
    // and might reverse the fields first.
    std::memcpy(&header.record, original.data(), kHeaderBytes);
    header.swapHeader();
    EXPECT_EQ(recordBytes(header.record), expected);
    header.swapHeader();
    EXPECT_EQ(recordBytes(header.record), original);
}

// A dim[0] value, the order the file is written in, and the choice the reader is expected to make.
struct DimCountCase {
    std::int16_t dimCount;
    ByteOrder fileOrder;
    bool swapped;
};

// Every field of the file is in fileOrder; the reader's choice is right when
// dim[1] comes out as written.
TEST(AnalyzeReadHeader, TakesTheByteOrderFromDim0)
{
    // The reader keeps the order when dim[0], taken as host order, lies in 0 to 15, and reverses
    // otherwise. A reversed 15 reads as 3840 and is recognised. 768 is 0x0300, the reversal of 3,
    // so it leads to the opposite choice in both orders. 0 and -1 read the same either way, so
    // they give one answer whatever the file order is.
    const std::vector<DimCountCase> cases = {
        {3, ByteOrder::host, false},       {4, ByteOrder::host, false},     {0, ByteOrder::host, false},
        {15, ByteOrder::host, false},      {15, ByteOrder::reversed, true}, {-1, ByteOrder::host, true},
        {16, ByteOrder::host, true},       {768, ByteOrder::host, true},    {3, ByteOrder::reversed, true},
        {4, ByteOrder::reversed, true},    {-1, ByteOrder::reversed, true}, {16, ByteOrder::reversed, true},
        {768, ByteOrder::reversed, false}, {0, ByteOrder::reversed, false},
    };
    ScratchFolder folder;
    for (const DimCountCase& c : cases) {
        HeaderBytes bytes(c.fileOrder);
        bytes.dims({c.dimCount, 7}).put<std::int16_t>(kDatatypeOffset, 4).put<float>(kPixdimOffset + 4, 1.5f);
        const std::string name = folder.file("dim0.hdr");
        writeFileBytes(name, bytes.bytes);

        AnalyzeHeader header;
        ASSERT_TRUE(header.readHeaderFile(name)) << c.dimCount;
        EXPECT_EQ(header.swapped, c.swapped) << c.dimCount << " " << byteOrderName(c.fileOrder);
        // Where the choice does not match the file, dim[1] comes out reversed: 7 is 0x0007 and
        // turns into 0x0700, or 1792.
        const bool decoded = c.swapped == (c.fileOrder == ByteOrder::reversed);
        EXPECT_EQ(header.record.dim[1], decoded ? 7 : reversedValue<std::int16_t>(7)) << c.dimCount;
        if (decoded) {
            EXPECT_EQ(header.record.dim[0], c.dimCount);
            EXPECT_EQ(header.record.datatype, 4);
            EXPECT_EQ(header.record.pixdim[1], 1.5f);
        }
    }
}

// funused3 and the numbers of data_history are not part of the reversal.
TEST(AnalyzeReadHeader, LeavesUnreversedFieldsInTheFileOrder)
{
    ScratchFolder folder;
    HeaderBytes bytes = volumeHeader(ByteOrder::reversed, 2, 3, 4, 4);
    // These are the offsets of funused3, views and smin, the last being the final 4 bytes of the
    // header.
    bytes.put<float>(120, 2.5f).put<std::int32_t>(316, 1234).put<std::int32_t>(344, -5);
    writeFileBytes(folder.file("h.hdr"), bytes.bytes);

    AnalyzeHeader header;
    ASSERT_TRUE(header.readHeaderFile(folder.file("h.hdr")));
    ASSERT_TRUE(header.swapped);
    EXPECT_EQ(header.record.sizeof_hdr, 348);
    EXPECT_EQ(header.record.dim[3], 4);
    float funused3 = 0;
    std::memcpy(&funused3, &header.record.funused3, sizeof funused3);
    // Compared as bytes and not as numbers: 2.5f is 0x40200000, and its reversal 0x00002040 is a
    // tiny subnormal value.
    EXPECT_EQ(bytesOf(funused3, ByteOrder::host), bytesOf(2.5f, ByteOrder::reversed));
    EXPECT_EQ(header.record.views, reversedValue<std::int32_t>(1234));
    EXPECT_EQ(header.record.smin, reversedValue<std::int32_t>(-5));
}

TEST(AnalyzeReadHeader, NeedsAll348Bytes)
{
    ScratchFolder folder;
    const Bytes full = volumeHeader(ByteOrder::host, 2, 3, 4, 4).bytes;

    // One byte short, 347 in all.
    writeFileBytes(folder.file("short.hdr"), Bytes(full.begin(), full.end() - 1));
    AnalyzeHeader header;
    header.record.dim[1] = 99;
    EXPECT_EQ(header.readHeaderFile(folder.file("short.hdr")).kind(), VolumeFailure::HeaderTooShort);
    EXPECT_EQ(header.record.dim[1], 99) << "a failed read must leave the record";
    EXPECT_EQ(header.readHeaderFile(folder.file("missing.hdr")).kind(), VolumeFailure::PairFileMissing);
    EXPECT_FALSE(header.readHeader(nullptr));

    Bytes longer = full;
    // 400 bytes in all; the 0xff tail must neither reach the record nor make the read fail.
    longer.insert(longer.end(), 52, 0xff);
    writeFileBytes(folder.file("long.hdr"), longer);
    ASSERT_TRUE(header.readHeaderFile(folder.file("long.hdr")));
    EXPECT_EQ(recordBytes(header.record), full);
}

TEST(AnalyzeWriteHeader, WritesTheRecordInEitherByteOrder)
{
    ScratchFolder folder;
    for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
        AnalyzeHeader header;
        header.record.dim[0] = 4;
        // 258 is 0x0102, whose two bytes differ, so a missing reversal would show as 513.
        header.record.dim[1] = 258;
        header.record.pixdim[2] = 0.75f;
        const Bytes before = recordBytes(header.record);

        const std::string name = folder.file("written.hdr");
        ASSERT_TRUE(header.writeHeader(name, order == ByteOrder::reversed));
        HeaderBytes expected(order);
        expected.put<std::int32_t>(kSizeofHdrOffset, 348)
            .put<std::int32_t>(kExtentsOffset, 16384)
            .put(kRegularOffset, 'r')
            .dims({4, 258})
            .put<float>(kPixdimOffset + 8, 0.75f);
        EXPECT_EQ(readFileBytes(name), expected.bytes) << byteOrderName(order);
        EXPECT_EQ(recordBytes(header.record), before) << "the record stays in host order";
    }
}

TEST(AnalyzeWriteHeader, FailsWhenTheFileCannotBeCreated)
{
    ScratchFolder folder;
    AnalyzeHeader header;
    EXPECT_FALSE(header.writeHeader(folder.file("no/such/folder.hdr"), true));
    // A reversed write that fails must also leave the record in host order; reversed, 348 would
    // read as 1543569408.
    EXPECT_EQ(header.record.sizeof_hdr, 348);
}

}  // namespace slicegraft
