// The catalogue of a folder's series (--list-series) and the plane names of
// its orientation column.

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "geometry/image_plane.h"
#include "reference/candidate_loading.h"
#include "reference/series_admission.h"
#include "reference/series_catalogue.h"
#include "reference/series_loader.h"
#include "reference/tests/candidate_files.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

// The sign and the length of the normal must not matter, so {0, 0, -2} is still axial. A normal
// takes an axis name only when it lies within one degree of that axis; {1, 1, 1} has a cosine of
// about 0.577 to each of the three and is therefore oblique.
TEST(SlicePlaneName, NamesThePlaneWithinOneDegreeOfAnAxis)
{
    const double kDegree = M_PI / 180.0;
    const struct {
        const char* name;
        Vector3 normal;
        const char* plane;
    } cases[] = {
        {"along z", {0, 0, 1}, "axial"},
        {"against z, length 2", {0, 0, -2}, "axial"},
        {"along x", {1, 0, 0}, "sagittal"},
        {"against y", {0, -1, 0}, "coronal"},
        // cos(0.9 degrees) = 0.99988 lies above cos(1 degree) = 0.99985.
        {"0.9 degrees off z", {std::sin(0.9 * kDegree), 0, std::cos(0.9 * kDegree)}, "axial"},
        {"1.1 degrees off z", {0, std::sin(1.1 * kDegree), std::cos(1.1 * kDegree)}, "oblique"},
        {"30 degrees off x", {std::cos(30 * kDegree), std::sin(30 * kDegree), 0}, "oblique"},
        {"between all three", {1, 1, 1}, "oblique"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(slicePlaneName(c.normal), c.plane) << c.name;
}

// Each test writes files into the scratch folder and appends their names to the list that it hands
// to catalogueSeries. The order of the addSeries and list calls is thus the listing order, which
// decides the order of the summaries.
class SeriesCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        request.folder = folder.path();
    }

    // Writes the series' files under prefix_N and lists them.
    void addSeries(const std::string& prefix, fixtures::SeriesOptions options)
    {
        // The options are a copy, so the caller's object keeps its own naming function. The lambda
        // must build the same names as the loop below: prefix "sag" with three slices gives sag_0,
        // sag_1 and sag_2 in both places.
        options.fileName = [prefix](int slice) { return prefix + "_" + std::to_string(slice); };
        ASSERT_TRUE(fixtures::writeReferenceSeries(folder.path(), options));
        for (int slice = 0; slice < options.sliceCount; ++slice)
            list(prefix + "_" + std::to_string(slice));
    }

    // ASSERT_TRUE returns from the enclosing function on failure, which is why the helpers that
    // use it return void.
    void list(const std::string& name) { ASSERT_TRUE(appendFileName(names, name.c_str(), name.size())); }

    ScratchFolder folder;
    SeriesRequest request;
    std::vector<std::string> names;
};

// Sets only the UID and the file count; whatever a test does not change afterwards keeps the
// fixture's defaults, among them an axial orientation.
fixtures::SeriesOptions seriesOf(const char* uid, int files)
{
    fixtures::SeriesOptions options;
    options.seriesUid = uid;
    options.sliceCount = files;
    return options;
}

TEST_F(SeriesCatalogueTest, OneSummaryPerSeriesInTheOrderOfTheirFirstFiles)
{
    fixtures::SeriesOptions echo15 = seriesOf("1.2.3.10", 2);
    echo15.echoTime = 15.0;
    echo15.seriesNumber = "7";
    echo15.seriesDescription = "t2_tse_tra";
    // The copy is taken before echo15 gets its other description below, so the 90 ms files carry
    // "t2_tse_tra". They are listed first, and the summary must show their text.
    fixtures::SeriesOptions echo90 = echo15;
    echo90.echoTime = 90.0;
    echo15.seriesDescription = "later files do not name the series";
    fixtures::SeriesOptions sagittal = seriesOf("1.2.3.20", 3);
    sagittal.modality = fixtures::Modality::CT;
    // Row (0, 1, 0) crossed with column (0, 0, -1) gives the normal (-1, 0, 0), which is sagittal.
    const double sagittalCosines[6] = {0, 1, 0, 0, 0, -1};
    std::copy(sagittalCosines, sagittalCosines + 6, sagittal.orientation);
    fixtures::SeriesOptions oblique = seriesOf("1.2.3.30", 1);
    // The normal is (-0.5, 0.866, 0), 30 degrees away from the y axis, so no plane name fits.
    const double obliqueCosines[6] = {0.8660254037844387, 0.5, 0, 0, 0, -1};
    std::copy(obliqueCosines, obliqueCosines + 6, oblique.orientation);

    addSeries("e90", echo90);
    addSeries("sag", sagittal);
    // These two files share their UID with e90 but are listed after the sagittal ones. They must
    // join the first summary, giving 2 + 2 = 4 files, instead of opening another.
    addSeries("e15", echo15);
    addSeries("obl", oblique);
    ASSERT_TRUE(writeTextFile(folder.file("notes.txt"), "not DICOM"));
    list("notes.txt");
    CandidateFile directory;
    directory.kind = CandidateKind::Directory;
    ASSERT_TRUE(writeCandidate(folder.file("DICOMDIR"), directory));
    list("DICOMDIR");

    const std::vector<SeriesSummary> series = catalogueSeries(request.folder, request.recursive, names);
    // Ten names are listed, yet the text file and the DICOMDIR add no summary.
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].uid, "1.2.3.10");
    EXPECT_EQ(series[0].modality, "MR");
    EXPECT_EQ(series[0].seriesNumber, "7");
    EXPECT_EQ(series[0].description, "t2_tse_tra");
    EXPECT_EQ(series[0].files, 4);
    // Echo times come out ascending although the 90 ms files were listed first, and each value
    // appears once for its two files.
    EXPECT_EQ(series[0].echoTimes, (std::vector<double>{15.0, 90.0}));
    EXPECT_EQ(series[0].orientation, "axial");
    EXPECT_EQ(series[1].uid, "1.2.3.20");
    EXPECT_EQ(series[1].modality, "CT");
    EXPECT_EQ(series[1].files, 3);
    EXPECT_TRUE(series[1].echoTimes.empty());
    EXPECT_EQ(series[1].orientation, "sagittal");
    EXPECT_EQ(series[2].orientation, "oblique");
}

TEST_F(SeriesCatalogueTest, OrientationIsMixedOrAbsentAsTheFilesHaveIt)
{
    fixtures::SeriesOptions localizer = seriesOf("1.2.3.40", 3);
    addSeries("loc", localizer);
    // The third file of the localizer is coronal.
    const double coronal[6] = {1, 0, 0, 0, 0, -1};
    std::copy(coronal, coronal + 6, localizer.orientation);
    // Overwrites a file that addSeries has already listed, so its name must not be appended again.
    // The series then holds two axial files and one with the normal (0, 1, 0), which makes it
    // mixed.
    ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("loc_2"), localizer, 2));
    fixtures::SeriesOptions planeless = seriesOf("1.2.3.50", 2);
    planeless.omitOrientation = true;
    addSeries("none", planeless);

    const std::vector<SeriesSummary> series = catalogueSeries(request.folder, request.recursive, names);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].orientation, "mixed");
    // Files without an orientation yield an empty text, which stays distinct from "oblique" and
    // "mixed".
    EXPECT_EQ(series[1].orientation, "");
}

TEST_F(SeriesCatalogueTest, CountsWhatTheLoaderWouldTake)
{
    // Without a Series Instance UID, files form the series of the empty UID;
    // with --recursive, a file without pixel data is no member.
    fixtures::SeriesOptions unnamed = seriesOf("", 2);
    unnamed.omitSeriesUid = true;
    addSeries("u", unnamed);
    fixtures::SeriesOptions report = seriesOf("1.2.3.60", 1);
    report.omitPixelData = true;
    addSeries("sr", report);

    std::vector<SeriesSummary> series = catalogueSeries(request.folder, request.recursive, names);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].uid, "");
    EXPECT_EQ(series[0].files, 2);
    EXPECT_EQ(series[1].uid, "1.2.3.60");

    // The same names are catalogued again with only this flag changed, so the missing report
    // series can come from nothing but the stricter membership rule.
    request.recursive = true;
    series = catalogueSeries(request.folder, request.recursive, names);
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].uid, "");
}

// A plain TEST has no fixture, so the log level and the folder are set up here. The DICOMDIR does
// load; what keeps it out of a series is the membership check, not a failed load.
TEST(SeriesMembership, ADirectoryFileLoadsAndIsKnownByItsMetaHeader)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    ScratchFolder folder;
    CandidateFile directory;
    directory.kind = CandidateKind::Directory;
    ASSERT_TRUE(writeCandidate(folder.file("DICOMDIR"), directory));
    ASSERT_TRUE(writeCandidate(folder.file("image"), CandidateFile{}));
    const std::optional<ReferenceFile> loaded = loadCandidate(folder.file("DICOMDIR"));
    // Must stay an ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(isDirectoryFile(*loaded->file));
    EXPECT_FALSE(canBeSeriesMember(*loaded->file, false));
    const std::optional<ReferenceFile> image = loadCandidate(folder.file("image"));
    ASSERT_TRUE(image.has_value());
    EXPECT_FALSE(isDirectoryFile(*image->file));
    EXPECT_TRUE(canBeSeriesMember(*image->file, false));
}

}  // namespace

}  // namespace slicegraft
