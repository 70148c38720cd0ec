#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include "dicom/attribute_readers.h"
#include "reference/reference_series.h"
#include "reference/series_order.h"

namespace slicegraft {

namespace {

using Location = std::optional<std::string>;  // nullopt: no Slice Location

// Files in memory, owned by a series in the given order, and where each
// file was in that order.
class SliceOrderTest : public testing::Test {
protected:
    std::vector<DcmFileFormat*> files;
    ReferenceSeries series;

    void build(const std::vector<Location>& locations)
    {
        for (const Location& location : locations) {
            auto file = std::make_unique<DcmFileFormat>();
            if (location)
                file->getDataset()->putAndInsertString(DCM_SliceLocation, location->c_str());
            files.push_back(file.get());
            series.add(ReferenceFile{std::string(), FileIdentity(), std::move(file)});
        }
    }

    // Positions, in the original order, of the files now held by the series.
    std::vector<int> order() const
    {
        std::vector<int> positions;
        for (std::int32_t i = 0; i < series.count(); ++i)
            for (std::size_t k = 0; k < files.size(); ++k)
                if (files[k] == series.file(i))
                    positions.push_back(static_cast<int>(k));
        return positions;
    }
};

struct OrderCase {
    const char* name;
    std::vector<Location> locations;
    std::vector<int> order;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SortBySliceLocationTest : public SliceOrderTest, public testing::WithParamInterface<OrderCase> { };

TEST_P(SortBySliceLocationTest, EndsInTheExchangeSortsOrder)
{
    build(GetParam().locations);
    sortBySliceLocation(series);
    EXPECT_EQ(order(), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Series, SortBySliceLocationTest,
    testing::Values(OrderCase{"Empty", {}, {}}, OrderCase{"Single", {"5"}, {0}},
                    OrderCase{"Ascending", {"30", "-10", "20"}, {1, 2, 0}},
                    // Accepted as X at 2, Y at 2, Z at 1: they end as Z, Y, X.
                    OrderCase{"TiesReverse", {"2", "2", "1"}, {2, 1, 0}},
                    OrderCase{"MissingKeepsItsPlace", {"30", std::nullopt, "10", "20"}, {2, 1, 3, 0}},
                    OrderCase{"MissingFirstKeepsItsPlace", {std::nullopt, "3", "-1", "2"}, {0, 2, 3, 1}},
                    OrderCase{"WrittenDifferentlyButEqual", {"10.50", "-4", "10.5"}, {1, 0, 2}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The ordering as first written: the exchange sort that compares the files
// themselves on every step.
std::vector<DcmFileFormat*> filesOf(const ReferenceSeries& series)
{
    std::vector<DcmFileFormat*> files;
    for (std::int32_t i = 0; i < series.count(); ++i)
        files.push_back(series.file(i));
    return files;
}

void exchangeSortComparingFiles(std::vector<DcmFileFormat*>& files)
{
    const std::size_t n = files.size();
    for (std::size_t p = 0; p + 1 < n; ++p)
        for (std::size_t j = p + 1; j < n; ++j)
            if (compareSliceLocation(files[p], files[j]) > 0)
                std::swap(files[p], files[j]);
}

TEST_F(SliceOrderTest, MatchesTheFileComparingSortOnRandomSeries)
{
    std::mt19937 random(20240229u);  // fixed seed: the same series every run
    std::uniform_int_distribution<int> size(0, 40);
    std::uniform_int_distribution<int> location(-3, 3);  // few values: many ties
    std::uniform_int_distribution<int> percent(0, 99);

    for (int trial = 0; trial < 300; ++trial) {
        files.clear();
        series = ReferenceSeries();
        std::vector<Location> locations;
        const int n = size(random);
        for (int i = 0; i < n; ++i) {
            const int roll = percent(random);
            if (roll < 20)
                locations.push_back(std::nullopt);
            else if (roll < 25)
                locations.push_back(std::string("abc"));  // no location: keeps its place
            else
                locations.push_back(std::to_string(location(random)) + (roll % 2 ? ".0" : ""));
        }
        build(locations);

        std::vector<DcmFileFormat*> expected = filesOf(series);
        exchangeSortComparingFiles(expected);
        sortBySliceLocation(series);
        const std::vector<DcmFileFormat*> sorted = filesOf(series);
        ASSERT_EQ(sorted, expected) << "trial " << trial << " with " << n << " files";
    }
}

// A file of a series to be ordered: its Slice Location and Image Position
// (Patient) texts, each absent when nullopt.
struct PlacedFile {
    Location location;
    Location position;
};

struct PlacementCase {
    const char* name;
    std::string orientation;  // every file's; empty: none
    std::vector<PlacedFile> files;
    std::vector<int> order;
};

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class OrderReferenceSeriesTest : public SliceOrderTest, public testing::WithParamInterface<PlacementCase> { };

TEST_P(OrderReferenceSeriesTest, OrdersBySliceLocationOrByPosition)
{
    const PlacementCase& c = GetParam();
    std::vector<Location> locations;
    for (const PlacedFile& file : c.files)
        locations.push_back(file.location);
    build(locations);
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        DcmDataset* dataset = files[i]->getDataset();
        if (c.files[i].position)
            dataset->putAndInsertString(DCM_ImagePositionPatient, c.files[i].position->c_str());
        if (!c.orientation.empty())
            dataset->putAndInsertString(DCM_ImageOrientationPatient, c.orientation.c_str());
    }
    orderReferenceSeries(series);
    EXPECT_EQ(order(), c.order);
}

const char* const kAxial = "1\\0\\0\\0\\1\\0";

// Files at z = 0, 6, 2, 12, 8, 14, 4, 10 in listing order, with the given
// Slice Location texts.
std::vector<PlacedFile> listedAtIssueHeights(const std::vector<Location>& locations)
{
    const int heights[] = {0, 6, 2, 12, 8, 14, 4, 10};
    std::vector<PlacedFile> placed;
    for (int i = 0; i < 8; ++i)
        placed.push_back({locations[i], "0\\0\\" + std::to_string(heights[i])});
    return placed;
}

// Ascending z: the files at 0, 2, 4, ... are listed 0th, 2nd, 6th, ...
const std::vector<int> kIssueHeightsAscending = {0, 2, 6, 1, 4, 7, 3, 5};

// Laid out by hand, so that each case reads at a glance.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Series, OrderReferenceSeriesTest,
    testing::Values(
        PlacementCase{"NoSliceLocationAnywhere", kAxial,
                      listedAtIssueHeights(std::vector<Location>(8, std::nullopt)), kIssueHeightsAscending},
        PlacementCase{"OneNanSliceLocation", kAxial,
                      listedAtIssueHeights({"0", "6", "2", "NaN", "8", "14", "4", "10"}), kIssueHeightsAscending},
        PlacementCase{"OneOverflowingSliceLocation", kAxial,
                      listedAtIssueHeights({"0", "6", "2", "12", "1e309", "14", "4", "10"}), kIssueHeightsAscending},
        PlacementCase{"OneEmptySliceLocation", kAxial,
                      listedAtIssueHeights({"", "6", "2", "12", "8", "14", "4", "10"}), kIssueHeightsAscending},
        PlacementCase{"OneWordSliceLocation", kAxial,
                      listedAtIssueHeights({"0", "6", "2", "12", "8", "14", "-inf", "10"}), kIssueHeightsAscending},
        // By Slice Location z runs 10, 16, 12, 14: the positions decide.
        PlacementCase{"SliceLocationsDisagreeingWithPositions", kAxial,
                      {{"1", "0\\0\\10"}, {"3", "0\\0\\12"}, {"4", "0\\0\\14"}, {"2", "0\\0\\16"}},
                      {0, 1, 2, 3}},
        // Ascending Slice Location runs down in z, monotonically: kept.
        PlacementCase{"OppositeRunKeptBySliceLocation", kAxial,
                      {{"30", "0\\0\\0"}, {"10", "0\\0\\20"}, {"20", "0\\0\\10"}}, {1, 2, 0}},
        // Ties in position are monotonic: the Slice Location order stays
        // (by position the two files at z = 5 would keep their listing order).
        PlacementCase{"EqualPositionsAreMonotonic", kAxial,
                      {{"3", "0\\0\\7"}, {"2", "0\\0\\5"}, {"1", "0\\0\\5"}}, {2, 1, 0}},
        // Ordered by position, equal positions keep their listing order.
        PlacementCase{"EqualPositionsKeepTheirOrder", kAxial,
                      {{std::nullopt, "0\\0\\3"}, {std::nullopt, "0\\0\\1"}, {std::nullopt, "0\\0\\3"},
                       {std::nullopt, "0\\0\\1"}},
                      {1, 3, 0, 2}},
        // Rows along x, columns along (0, 0.6, 0.8): n = (0, -0.8, 0.6), so
        // (0,0,0) lies at 0, (0,10,0) at -8, (0,0,10) at 6, (5,5,5) at -1.
        PlacementCase{"ObliqueNormal", "1\\0\\0\\0\\0.6\\0.8",
                      {{std::nullopt, "0\\0\\0"}, {std::nullopt, "0\\10\\0"}, {std::nullopt, "0\\0\\10"},
                       {std::nullopt, "5\\5\\5"}},
                      {1, 3, 0, 2}},
        // The normal comes from the orientation alone: x and y do not count.
        PlacementCase{"OnlyTheDistanceAlongTheNormalCounts", kAxial,
                      {{std::nullopt, "50\\0\\2"}, {std::nullopt, "-50\\9\\1"}}, {1, 0}},
        // Without every position, or without a usable orientation, the
        // Slice Location sort of old stays (an unreadable one keeps its place).
        PlacementCase{"PositionMissingOnOneFile", kAxial,
                      {{"30", "0\\0\\3"}, {std::nullopt, std::nullopt}, {"10", "0\\0\\1"}, {"20", "0\\0\\2"}},
                      {2, 1, 3, 0}},
        PlacementCase{"NoOrientation", "",
                      {{"30", "0\\0\\3"}, {"NaN", "0\\0\\9"}, {"10", "0\\0\\1"}, {"20", "0\\0\\2"}},
                      {2, 1, 3, 0}},
        PlacementCase{"DegenerateOrientation", "1\\0\\0\\1\\0\\0",
                      {{"30", "0\\0\\3"}, {"NaN", "0\\0\\9"}, {"10", "0\\0\\1"}, {"20", "0\\0\\2"}},
                      {2, 1, 3, 0}},
        PlacementCase{"SliceLocationsWithoutPositions", kAxial,
                      {{"30", std::nullopt}, {"-10", std::nullopt}, {"20", std::nullopt}}, {1, 2, 0}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });
// clang-format on

TEST(ReferenceSeries, KeepsItsFilesInOrderAndFreesOneEarly)
{
    ReferenceSeries series;
    EXPECT_TRUE(series.empty());
    std::vector<const DcmFileFormat*> added;
    for (const char* path : {"a", "b", "c"}) {
        auto file = std::make_unique<DcmFileFormat>();
        added.push_back(file.get());
        ASSERT_TRUE(series.add(ReferenceFile{path, FileIdentity(), std::move(file)}));
    }
    ASSERT_EQ(series.count(), 3);
    for (std::int32_t i = 0; i < series.count(); ++i)
        EXPECT_EQ(series.file(i), added[static_cast<std::size_t>(i)]);

    series[1].file.reset();  // as a file is freed once written; the leak checker sees any file left behind
    EXPECT_EQ(series.file(1), nullptr);
    EXPECT_EQ(series[1].path, "b");
    EXPECT_EQ(series.count(), 3);
}

}  // namespace

}  // namespace slicegraft
