#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include "reference/attribute_readers.h"
#include "reference/reference_series.h"
#include "reference/series_order.h"

namespace {

using Location = std::optional<std::string>;  // nullopt: no Slice Location

// Files in memory, owned here, and a series that points at them in the given
// order.
class SliceOrderTest : public testing::Test {
protected:
    std::vector<std::unique_ptr<DcmFileFormat>> files;
    ReferenceSeries series;

    void build(const std::vector<Location>& locations)
    {
        for (const Location& location : locations) {
            files.push_back(std::make_unique<DcmFileFormat>());
            if (location)
                files.back()->getDataset()->putAndInsertString(DCM_SliceLocation, location->c_str());
            series.insert(series.count, files.back().get());
        }
    }

    // Positions, in the original order, of the files now held by the series.
    std::vector<int> order() const
    {
        std::vector<int> positions;
        for (std::int32_t i = 0; i < series.count; ++i)
            for (std::size_t k = 0; k < files.size(); ++k)
                if (files[k].get() == series.items[i])
                    positions.push_back(static_cast<int>(k));
        return positions;
    }
};

struct OrderCase {
    const char* name;
    std::vector<Location> locations;
    std::vector<int> order;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }


class SortBySliceLocationTest : public SliceOrderTest,
                                public testing::WithParamInterface<OrderCase> {};

TEST_P(SortBySliceLocationTest, EndsInTheExchangeSortsOrder)
{
    build(GetParam().locations);
    sortBySliceLocation(series);
    EXPECT_EQ(order(), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Series, SortBySliceLocationTest,
    testing::Values(
        OrderCase{"Empty", {}, {}},
        OrderCase{"Single", {"5"}, {0}},
        OrderCase{"Ascending", {"30", "-10", "20"}, {1, 2, 0}},
        // Accepted as X at 2, Y at 2, Z at 1: they end as Z, Y, X.
        OrderCase{"TiesReverse", {"2", "2", "1"}, {2, 1, 0}},
        OrderCase{"MissingKeepsItsPlace", {"30", std::nullopt, "10", "20"}, {2, 1, 3, 0}},
        OrderCase{"MissingFirstKeepsItsPlace", {std::nullopt, "3", "-1", "2"}, {0, 2, 3, 1}},
        OrderCase{"WrittenDifferentlyButEqual", {"10.50", "-4", "10.5"}, {1, 0, 2}}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The ordering as first written: the exchange sort that compares the files
// themselves on every step.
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
        series.releaseStorage();
        std::vector<Location> locations;
        const int n = size(random);
        for (int i = 0; i < n; ++i) {
            const int roll = percent(random);
            if (roll < 20)
                locations.push_back(std::nullopt);
            else if (roll < 25)
                locations.push_back(std::string("abc"));  // reads as location 0
            else
                locations.push_back(std::to_string(location(random)) + (roll % 2 ? ".0" : ""));
        }
        build(locations);

        std::vector<DcmFileFormat*> expected(series.items.get(), series.items.get() + series.count);
        exchangeSortComparingFiles(expected);
        sortBySliceLocation(series);
        const std::vector<DcmFileFormat*> sorted(series.items.get(), series.items.get() + series.count);
        ASSERT_EQ(sorted, expected) << "trial " << trial << " with " << n << " files";
    }
}

TEST(ReleaseReferenceSeries, DestroysEveryFileAndClearsItsSlot)
{
    ReferenceSeries series;
    for (int i = 0; i < 3; ++i)
        series.insert(series.count, new DcmFileFormat());
    series.insert(1, nullptr);  // an empty slot is passed over

    releaseReferenceSeries(series);  // the leak checker sees any file left behind
    ASSERT_EQ(series.count, 4);
    for (std::int32_t i = 0; i < series.count; ++i)
        EXPECT_EQ(series.items[i], nullptr);
    releaseReferenceSeries(series);  // a second release finds nothing to free
}

TEST(ReferenceSeriesGuard, ReleasesOnScopeExit)
{
    ReferenceSeries series;
    {
        ReferenceSeriesGuard guard(series);
        series.insert(series.count, new DcmFileFormat());
    }
    EXPECT_EQ(series.items[0], nullptr);
}

}  // namespace
