/*
 * Checks the path from label table text to segment list: parsing lines into fields, joining the
 * table with the labels a volume holds, and converting colours to DICOM's scaled Lab values.
 * Refusals are compared by their full text, so rewording a message in the parser or the lister
 * means changing these expectations as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "segmentation/label_table.h"
#include "segmentation/segment_list.h"

namespace slicegraft {
namespace {

struct TableCase {
    const char* text;
    const char* fault;  // null: parsed; else the reason, exactly
};

const TableCase kTableCases[] = {
    {"1\tLiver\n", nullptr},
    {"# value\tlabel\n\n1\tLiver\t255,0,0\n2\tSpleen\t\tMANUAL\r\n", nullptr},
    {"3\tTumour\t0,255,0\tSEMIAUTOMATIC\tnnU-Net\n", nullptr},
    {"4294967295\tLast\n", nullptr},
    {"1\n", "Label table line 1: a value and a label, separated by a tab, are needed"},
    {"1 Liver\n", "Label table line 1: a value and a label, separated by a tab, are needed"},
    {"\n#\n-1\tLiver\n", "Label table line 3: the value \"-1\" is not a whole number from 0 to 4294967295"},
    {"4294967296\tToo big\n",
     "Label table line 1: the value \"4294967296\" is not a whole number from 0 to 4294967295"},
    {"1.5\tHalf\n", "Label table line 1: the value \"1.5\" is not a whole number from 0 to 4294967295"},
    {"1\t\n", "Label table line 1: the label takes 1 to 64 printable characters without a backslash, not all spaces"},
    {"1\t   \n",
     "Label table line 1: the label takes 1 to 64 printable characters without a backslash, not all spaces"},
    {"1\ta\\b\n",
     "Label table line 1: the label takes 1 to 64 printable characters without a backslash, not all spaces"},
    {"1\tAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n",
     "Label table line 1: the label takes 1 to 64 printable characters without a backslash, not all spaces"},
    {"1\tLiver\t256,0,0\n", "Label table line 1: the colour \"256,0,0\" is not R,G,B with each from 0 to 255"},
    {"1\tLiver\t1,2\n", "Label table line 1: the colour \"1,2\" is not R,G,B with each from 0 to 255"},
    {"1\tLiver\t1,2,3,4\n", "Label table line 1: the colour \"1,2,3,4\" is not R,G,B with each from 0 to 255"},
    {"1\tLiver\t1,,3\n", "Label table line 1: the colour \"1,,3\" is not R,G,B with each from 0 to 255"},
    {"1\tLiver\t\tautomatic\n",
     "Label table line 1: the algorithm \"automatic\" is not AUTOMATIC, SEMIAUTOMATIC or MANUAL"},
    {"1\tLiver\t\tMANUAL\tpen\n", "Label table line 1: a MANUAL segment takes no algorithm name"},
    {"1\tLiver\t\tAUTOMATIC\tnet\textra\n",
     "Label table line 1: more than 5 fields (value, label, colour, algorithm, algorithm name)"},
    {"1\tLiver\n2\tSpleen\n1\tAgain\n", "Label table line 3: the value 1 is named on line 1 already"},
};

TEST(LabelTable, ParsesLinesAndRefusesTheFirstMalformedOneByNumber)
{
    for (const TableCase& c : kTableCases) {
        LabelTable table;
        // Each row starts from an empty table; a value left by an earlier row could otherwise be
        // taken for a duplicate.
        const SegmentationStatus parsed = parseLabelTable(c.text, table);
        if (c.fault == nullptr) {
            EXPECT_TRUE(parsed.ok()) << c.text << ": " << parsed.reason();
        } else {
            EXPECT_EQ(parsed.kind(), SegmentationFailure::TableMalformed) << c.text;
            EXPECT_EQ(parsed.reason(), c.fault) << c.text;
        }
    }
}

TEST(LabelTable, KeepsEachField)
{
    LabelTable table;
    // The values are given in descending order, so that the checks below show entries being found
    // by value and not by their place in the text.
    ASSERT_TRUE(parseLabelTable("2\tSpleen\t\tMANUAL\n1\tLiver\t255,128,0\tSEMIAUTOMATIC\tnet 3\n", table).ok());
    ASSERT_EQ(table.size(), 2u);
    const LabelLine& liver = table.at(1);
    EXPECT_EQ(liver.label, "Liver");
    EXPECT_TRUE(liver.hasColour);
    EXPECT_EQ(liver.colour[0], 255);
    EXPECT_EQ(liver.colour[1], 128);
    EXPECT_EQ(liver.colour[2], 0);
    EXPECT_EQ(liver.algorithm, SegmentAlgorithm::Semiautomatic);
    EXPECT_EQ(liver.algorithmName, "net 3");
    // The line number is that of the text, counted from 1: value 1 stands on the second line.
    EXPECT_EQ(liver.lineNumber, 2);
    const LabelLine& spleen = table.at(2);
    // Two tabs in a row leave the colour field empty, which counts as no colour and not as a
    // malformed one.
    EXPECT_FALSE(spleen.hasColour);
    EXPECT_EQ(spleen.algorithm, SegmentAlgorithm::Manual);
}

TEST(SegmentList, NumbersLabelsInOrderWithTheTableOrDefaultNames)
{
    LabelTable table;
    // The table and the volume overlap only in part: 3 and 7 are in both, 5 has no line and must
    // get defaults, and 9 and 0 have lines but no voxels. The lines are also out of order, while
    // the segments must follow the labels.
    ASSERT_TRUE(parseLabelTable("7\tKidney\t255,255,255\n3\tCyst\t\tMANUAL\n9\tUnused\n0\tBackground\n", table).ok());
    std::vector<SegmentEntry> segments;
    std::vector<std::string> notes;
    ASSERT_TRUE(listSegments({3, 5, 7}, table, "slicegraft", segments, notes).ok());
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].number, 1);
    EXPECT_EQ(segments[0].label, 3u);
    EXPECT_EQ(segments[0].segmentLabel, "Cyst");
    EXPECT_EQ(segments[0].algorithm, SegmentAlgorithm::Manual);
    // The default algorithm name is given to automatic segments, not to a manual one, whose name
    // stays empty.
    EXPECT_EQ(segments[0].algorithmName, "");
    EXPECT_EQ(segments[1].number, 2);
    EXPECT_EQ(segments[1].segmentLabel, "Segment 5");
    EXPECT_EQ(segments[1].algorithm, SegmentAlgorithm::Automatic);
    EXPECT_EQ(segments[1].algorithmName, "slicegraft");
    EXPECT_FALSE(segments[1].hasColour);
    EXPECT_EQ(segments[2].segmentLabel, "Kidney");
    EXPECT_TRUE(segments[2].hasColour);
    // The notes come in order of value, 0 before 9, although their lines are 4 and 3.
    const std::vector<std::string> expectedNotes = {
        "Label table line 4: the volume holds no voxel of 0; the line is ignored",
        "Label table line 3: the volume holds no voxel of 9; the line is ignored",
    };
    EXPECT_EQ(notes, expectedNotes);
}

TEST(SegmentList, RefusesMoreLabelsThanSegmentNumbers)
{
    std::vector<std::uint32_t> labels;
    // Fills in 1 to 65536, one label more than fits. The counter has 32 bits, so it passes 65535
    // without wrapping round.
    for (std::uint32_t v = 1; v <= kMostSegments + 1; ++v)
        labels.push_back(v);
    std::vector<SegmentEntry> segments;
    std::vector<std::string> notes;
    const SegmentationStatus listed = listSegments(labels, LabelTable(), "slicegraft", segments, notes);
    EXPECT_EQ(listed.kind(), SegmentationFailure::TooManySegments);
    EXPECT_EQ(listed.reason(), "The volume holds 65536 labels; a Segmentation object holds at most 65535 segments");
    // Dropping one label leaves exactly the limit, which must be accepted; together the two calls
    // pin the boundary from both sides.
    labels.pop_back();
    EXPECT_TRUE(listSegments(labels, LabelTable(), "slicegraft", segments, notes).ok());
}

// White is L* 100, a* = b* = 0: L 65535, a and b at the middle of their
// range, (0 + 128) * 65535 / 255 = 32896; black L* 0. The toolkit's white
// point is D65 to four digits, which puts white a few units off.
constexpr int kWhitePointUnits = 4;

TEST(SegmentList, ColourAsDicomLab)
{
    std::uint16_t lab[3] = {0, 0, 0};
    // White depends on the toolkit's white point in all three channels, hence the tolerance.
    rgbToDicomLab({255, 255, 255}, lab);
    EXPECT_NEAR(lab[0], 65535, kWhitePointUnits);
    EXPECT_NEAR(lab[1], 32896, kWhitePointUnits);
    EXPECT_NEAR(lab[2], 32896, kWhitePointUnits);
    // Black is compared exactly: zero divided by any white point is still zero, so a* and b* come
    // out as 0 and their middle value is 128 * 257 = 32896. The array is reused, so these checks
    // also show that all three channels are overwritten.
    rgbToDicomLab({0, 0, 0}, lab);
    EXPECT_EQ(lab[0], 0);
    EXPECT_EQ(lab[1], 32896);
    EXPECT_EQ(lab[2], 32896);
}

}  // namespace
}  // namespace slicegraft
