/*
 * Pins the exact text of the series table: a header line, then one line of seven tab-separated
 * columns for each series, with fields that were not set left empty.
 */
#include "app/series_listing.h"

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

TEST(SeriesTable, OneTabSeparatedLinePerSeriesAfterTheHeader)
{
    SeriesSummary mr;
    mr.uid = "1.2.3.10";
    mr.modality = "MR";
    mr.seriesNumber = "7";
    mr.description = "t2_tse_tra";
    mr.files = 40;
    // Joined by backslashes in the given order, unsorted; 15.0 is written as "15".
    mr.echoTimes = {15.0, 90.0, 2.46};
    mr.orientation = "axial";
    SeriesSummary hostile;
    // Tab, line break and the delete character each become a space, or they would break the
    // columns.
    hostile.description = "tab\there\nnew line\x7f";
    hostile.files = 1;
    EXPECT_EQ(seriesTable({mr, hostile}),
              "SeriesInstanceUID\tModality\tSeriesNumber\tSeriesDescription\tFiles\tEchoTimes\tOrientation\n"
              "1.2.3.10\tMR\t7\tt2_tse_tra\t40\t15\\90\\2.46\taxial\n"
              "\t\t\ttab here new line \t1\t\t\n");
}

TEST(SeriesTable, AFolderWithoutSeriesGivesTheHeaderAlone)
{
    EXPECT_EQ(seriesTable({}),
              "SeriesInstanceUID\tModality\tSeriesNumber\tSeriesDescription\tFiles\tEchoTimes\tOrientation\n");
}

}  // namespace

}  // namespace slicegraft
