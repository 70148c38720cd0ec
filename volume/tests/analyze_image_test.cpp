/*
 * Checks how the elements of Analyze images are read and written, as whole pairs, as images alone
 * and as runs of elements from an open stream. Reading turns file bytes into host order with the
 * swapped flag that the header read has set, so an image read alone depends on the caller to set
 * it. Expected bytes come from imageBytes(), the same function that makes the files, which keeps
 * rounding to the element type out of the comparison. The writing tests also fix the order of
 * steps: names, header, then image.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "volume/analyze/analyze_header.h"
#include "volume/tests/analyze_bytes.h"
#include "volume/tests/analyze_whole_pair.h"
#include "volume/tests/bad_pairs.h"

namespace slicegraft {

namespace {

// AnalyzeElements is read here as a bare pointer without a length, so the caller gives the size,
// which must not exceed what the read has allocated.
Bytes elementBytes(const AnalyzeElements& elements, std::size_t size)
{
    return Bytes(elements.get(), elements.get() + size);
}

// Elements of a 2 x 3 x 2 image whose bytes all differ within an element.
const std::vector<double> kValues = {1, 2, 3, 100, 127, 200, 254, 17, 33, 64, 65, 99};
// Spans nearly the whole 16-bit range with both signs, so a wrong sign or a lost high byte changes
// a value.
const std::vector<double> kSignedValues = {-30000, -258, -1, 0, 1, 258, 513, 4096, 12345, 30000, -77, 32767};
const std::vector<double> kFloatValues = {-1.5, 0.1, 3.75, 1e-3, -2e5, 7, 1.0 / 3, 2.5e-7, 8, -0.25, 65536.5, 42};

// The values are pointed to, not owned; the vectors must outlive the list of cases.
struct ElementCase {
    std::int16_t datatype;
    const std::vector<double>* values;
};

// gtest makes a new fixture object for each test, so each has its own scratch folder and finds no
// pair left by another.
class AnalyzeRead : public ::testing::Test {
protected:
    // Without a suffix, so that tests can pass the bare base or add .hdr or .img and reach the
    // same pair.
    std::string base() const { return folder_.file("pair"); }
    ScratchFolder folder_;
};

}  // namespace

// The buffer holds host-order elements whichever order the file is in; the
// reversal is per element (none for bytes, 2 and 4 bytes for the others).
TEST_F(AnalyzeRead, YieldsHostOrderElementsFromEitherByteOrder)
{
    const std::vector<ElementCase> cases = {{2, &kValues}, {4, &kSignedValues}, {16, &kFloatValues}};
    for (const ElementCase& c : cases) {
        for (ByteOrder order : {ByteOrder::host, ByteOrder::reversed}) {
            // Overwrites the pair of the turn before; both files are written anew, so header and
            // image match in datatype and order.
            writePair(base(), volumeHeader(order, 2, 3, 2, c.datatype).bytes, imageBytes(c.datatype, *c.values, order));
            const Bytes expected = imageBytes(c.datatype, *c.values, ByteOrder::host);

            AnalyzeHeader header;
            const AnalyzeElements elements = readWholePair(header, base() + ".img");
            ASSERT_TRUE(elements) << c.datatype << " " << byteOrderName(order);
            EXPECT_EQ(header.swapped, order == ByteOrder::reversed);
            EXPECT_EQ(elementBytes(elements, expected.size()), expected) << c.datatype << " " << byteOrderName(order);
            EXPECT_EQ(header.record.dim[2], 3);
        }
    }
}

TEST_F(AnalyzeRead, TakesTheFirstVolumeAndIgnoresTrailingBytes)
{
    std::vector<double> threeVolumes;
    for (int i = 0; i < 3 * 12; ++i)
        threeVolumes.push_back(i * 3);
    HeaderBytes header = volumeHeader(ByteOrder::reversed, 2, 3, 2, 4);
    // Offset 40 + 8 is dim[4], the number of volumes, raised from 1 to 3.
    header.put<std::int16_t>(kDimOffset + 8, 3);
    Bytes image = imageBytes(4, threeVolumes, ByteOrder::reversed);
    // The image is now 3 x 12 x 2 + 1 = 73 bytes, of which only the first 24, one volume, are
    // wanted. The odd byte shows that the file size need not be a multiple of the element size.
    image.push_back(0x55);
    writePair(base(), header.bytes, image);

    AnalyzeHeader reader;
    const AnalyzeElements elements = readWholePair(reader, base());
    ASSERT_TRUE(elements);
    EXPECT_EQ(reader.record.dim[4], 3);
    const std::vector<double> first(threeVolumes.begin(), threeVolumes.begin() + 12);
    EXPECT_EQ(elementBytes(elements, 24), imageBytes(4, first, ByteOrder::host));
}

TEST_F(AnalyzeRead, ImageAloneNeedsTheByteOrderOfItsHeader)
{
    writeFileBytes(base() + ".img", imageBytes(4, {1, 2, 3, 4, 5, 6}, ByteOrder::reversed));
    AnalyzeHeader header;
    // No header file is read here, so the fields that give size, width and byte order are filled
    // by hand: 3 x 2 x 1 elements of 2 bytes, 12 bytes in all.
    header.record.dim[1] = 3;
    header.record.dim[2] = 2;
    header.record.dim[3] = 1;
    header.record.datatype = DT_SIGNED_SHORT;
    header.swapped = true;
    const AnalyzeElements elements = readWholeImage(header, base() + ".img");
    ASSERT_TRUE(elements);
    EXPECT_EQ(elementBytes(elements, 12), imageBytes(4, {1, 2, 3, 4, 5, 6}, ByteOrder::host));
}

TEST_F(AnalyzeRead, RefusesEveryBadPair)
{
    for (const BadPair& bad : badPairs()) {
        const std::string pairBase = folder_.file(bad.name);
        // Each bad pair has its own name, so a file that one case lacks cannot be supplied by
        // another.
        writeBadPair(pairBase, bad);
        AnalyzeHeader header;
        EXPECT_FALSE(readWholePair(header, pairBase + ".hdr")) << bad.name;
    }
}

TEST(AnalyzeReadElements, ReadsWidthsOneTwoAndFourOnly)
{
    ScratchFolder folder;
    writeFileBytes(folder.file("elements"), {1, 2, 3, 4, 5, 6, 7, 8});
    for (int width : {0, 3, 8}) {
        // Opened anew for each width, so all 8 bytes lie ahead; one element of width 3 or 8 would
        // fit, and the refusal comes from the width alone.
        FileStream stream = openFile(folder.file("elements"), "rb");
        AnalyzeHeader header;
        unsigned char buffer[8] = {};
        EXPECT_FALSE(readImageElements(header, stream.get(), buffer, 1, width)) << width;
    }

    FileStream stream = openFile(folder.file("elements"), "rb");
    AnalyzeHeader header;
    header.swapped = true;
    unsigned char buffer[8] = {};
    // Asking for no elements succeeds and leaves the stream in place; the next read still starts
    // at byte 1.
    EXPECT_TRUE(readImageElements(header, stream.get(), buffer, 0, 4));
    ASSERT_TRUE(readImageElements(header, stream.get(), buffer, 2, 4));
    // Each group of 4 is reversed on its own: 1 2 3 4 becomes 4 3 2 1, and the second group does
    // not change places with the first.
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));
    EXPECT_FALSE(readImageElements(header, stream.get(), buffer, 1, 1)) << "past the end of the file";
}

TEST(AnalyzeWriteImage, WritesAllVolumesOfAnyWritableDatatype)
{
    ScratchFolder folder;
    const std::vector<double> small = {1, 2, 3, 4, 5, 6};
    // 3e100 is beyond the range of float, so these values need the 8-byte elements of datatype 64.
    const std::vector<double> wide = {1.25, -2, 3e100, 4, 5, 6};
    const std::vector<ElementCase> cases = {{2, &small}, {4, &small}, {16, &small}, {64, &wide}};
    // 3 x 1 x 1 elements in 2 volumes: 6, of 1, 2, 4 and 8 bytes.
    for (const ElementCase& c : cases) {
        const Bytes data = imageBytes(c.datatype, *c.values, ByteOrder::host);
        AnalyzeHeader header;
        header.record.dim[1] = 3;
        header.record.dim[2] = 1;
        header.record.dim[3] = 1;
        header.record.dim[4] = 2;
        header.record.datatype = c.datatype;
        // The count takes in dim[4], 3 x 1 x 1 x 2 = 6 elements, whereas reading stops after the
        // first volume.
        ASSERT_TRUE(writeWholeImage(header, folder.file("image.img"), data.data())) << c.datatype;
        EXPECT_EQ(readFileBytes(folder.file("image.img")), data) << c.datatype;
    }
}

TEST(AnalyzeWriteImage, CreatesNoFileForAnEmptyCountOrUnknownDatatype)
{
    ScratchFolder folder;
    const Bytes data(64, 1);
    struct Case {
        std::int16_t dim4;
        std::int16_t datatype;
    };
    // The first two cases have a count of 0 or less with a datatype that can be written, the last
    // two a count of 8 with one that is refused, so each reason is tested alone.
    for (const Case c : {Case{0, 16}, Case{-1, 16}, Case{1, 8}, Case{1, 0}}) {
        AnalyzeHeader header;
        header.record.dim[1] = 2;
        header.record.dim[2] = 2;
        header.record.dim[3] = 2;
        header.record.dim[4] = c.dim4;
        header.record.datatype = c.datatype;
        const std::string name = folder.file("none.img");
        EXPECT_FALSE(writeWholeImage(header, name, data.data())) << c.dim4 << " " << c.datatype;
        // The checks have to come before the file is opened, as opening it for writing would
        // already create it.
        EXPECT_FALSE(fileExists(name)) << c.dim4 << " " << c.datatype;
    }
}

TEST(AnalyzeWriteAnalyze, WritesThePairThatReadsBack)
{
    ScratchFolder folder;
    const std::vector<double> values = {9, 8, 7, 6, 5, 4};
    const Bytes data = imageBytes(4, values, ByteOrder::host);
    AnalyzeHeader header;
    header.record.dim[0] = 4;
    header.record.dim[1] = 3;
    header.record.dim[2] = 2;
    header.record.dim[3] = 1;
    header.record.dim[4] = 1;
    header.record.datatype = DT_SIGNED_SHORT;
    // Written under pair.hdr and read back as pair: both paths lead to the same two file names.
    ASSERT_TRUE(writeWholePair(header, folder.file("pair.hdr"), data.data(), false));

    AnalyzeHeader reader;
    const AnalyzeElements elements = readWholePair(reader, folder.file("pair"));
    ASSERT_TRUE(elements);
    EXPECT_EQ(elementBytes(elements, data.size()), data);
}

TEST(AnalyzeWriteAnalyze, WritesNoImageWithoutItsHeader)
{
    ScratchFolder folder;
    const Bytes data(64, 1);
    AnalyzeHeader header;
    header.record.dim[1] = 2;
    header.record.dim[2] = 2;
    header.record.dim[3] = 2;
    header.record.dim[4] = 1;
    header.record.datatype = DT_FLOAT;
    // A folder where the header file should be keeps it from being created.
    ASSERT_TRUE(std::filesystem::create_directory(folder.file("blocked.hdr")));
    EXPECT_FALSE(writeWholePair(header, folder.file("blocked"), data.data(), false));
    // The header goes first, so its failure must end the call before the image is created.
    EXPECT_FALSE(fileExists(folder.file("blocked.img")));

    // A header that was written stays when the image write fails.
    header.record.dim[4] = 0;
    // An empty count does not stop the header, only the image after it. A false result can
    // therefore leave a header without its image.
    EXPECT_FALSE(writeWholePair(header, folder.file("kept"), data.data(), false));
    EXPECT_TRUE(fileExists(folder.file("kept.hdr")));
    EXPECT_FALSE(fileExists(folder.file("kept.img")));

    EXPECT_FALSE(writeWholePair(header, std::string(508, 'a'), data.data(), false));
}

}  // namespace slicegraft
