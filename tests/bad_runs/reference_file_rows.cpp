// Bad runs: the reference files.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_nesting.h"
#include "tests/fixtures/fixture_series.h"

namespace fs = std::filesystem;

namespace badruns {

namespace {

// A series whose files all claim rows x columns over pixel data of 8 x 8.
Arguments claimedSize(RowSetup& setup, int rows, int columns, int nx, int ny, int nz)
{
    std::vector<std::string> files;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 2), &files));
    for (const std::string& file : files)
        EXPECT_TRUE(setRowsAndColumns(file, static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(columns)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    return standardArguments();
}

Arguments longSeriesUid(RowSetup& setup, bool chosen)
{
    const std::string uid = "1.2.826.0.1.3680043.2.1143." + std::string(43, '7');
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = uid;
    EXPECT_EQ(uid.size(), 70u);
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    Arguments arguments = standardArguments();
    if (chosen) {
        arguments.push_back("-u");
        arguments.push_back(uid);
    }
    return arguments;
}

// The usual series and volume, and one more file whose sequences nest 10,000
// deep (the toolkit's recursive parser overflows its stack at about 5,600),
// of another series or of the converted one.
Arguments withDeeplyNestedFile(RowSetup& setup, bool ofTheSameSeries)
{
    constexpr int kDepth = 10000;
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = "1.2.826.0.1.3680043.2.1143.9.1";
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    fixtures::SeriesOptions deep = options;
    deep.sliceCount = 5;
    if (!ofTheSameSeries)
        deep.seriesUid = "1.2.826.0.1.3680043.2.1143.9.2";
    const std::string path = setup.path("ref/deep.dcm");
    EXPECT_TRUE(fixtures::writeReferenceFile(path, deep, 4));
    EXPECT_TRUE(fixtures::appendNestedSequence(path, kDepth, deep.transferSyntax));
    return standardArguments();
}

}  // namespace

std::vector<BadRun> referenceFileRows()
{
    return {
        {"reference_file_cut_inside_its_pixel_data",
         [](RowSetup& s) {
             // The cut file is left out; the three others match the volume.
             std::vector<std::string> files;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), seriesOf(64, 64, 4), &files));
             EXPECT_TRUE(cutFile(files[1], fs::file_size(files[1]) - 4000));
             EXPECT_TRUE(writeVolume(s.path("vol"), 64, 64, 3));
             return standardArguments();
         },
         0, "", "out", 3},
        {"pixel_spacing_near_the_double_range",
         [](RowSetup& s) {
             // The volume's placement overflows: no slice has a finite position.
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.pixelSpacing[0] = 1e308;
             options.pixelSpacing[1] = 1e308;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 3, 3, 3));
             return standardArguments();
         },
         1, kGeometryError, "out", kNoOutputFolder},
        {"rows_and_columns_above_the_pixel_data",
         [](RowSetup& s) { return claimedSize(s, 16, 16, 16, 16, 2); },
         1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 16 columns by 16 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"rows_and_columns_below_the_pixel_data",
         [](RowSetup& s) { return claimedSize(s, 4, 4, 4, 4, 2); },
         1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 4 columns by 4 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"rows_and_columns_disagreeing_resliced",
         [](RowSetup& s) { return claimedSize(s, 16, 16, 3, 3, 3); }, 0, "", "out", 3},
        {"series_uid_of_70_characters", [](RowSetup& s) { return longSeriesUid(s, false); }, 0, "", "out", 4},
        {"series_uid_of_70_characters_chosen", [](RowSetup& s) { return longSeriesUid(s, true); }, 0, "", "out", 4},
        // The deeply nested file is skipped like any file that does not load.
        {"sequences_nested_10000_deep_in_another_series",
         [](RowSetup& s) { return withDeeplyNestedFile(s, false); }, 0, "", "out", 4},
        {"sequences_nested_10000_deep_in_the_series",
         [](RowSetup& s) { return withDeeplyNestedFile(s, true); }, 0, "", "out", 4},

    };
}

}  // namespace badruns
