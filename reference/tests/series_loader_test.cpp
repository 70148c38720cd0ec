#include "reference/series_loader.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "dicom/attribute_readers.h"
#include "reference/tests/candidate_files.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

// Writes candidate files into a fresh folder and lists them in the given
// order, which stands for the directory order. Each file carries its list
// position as its Slice Location, so that the accepted files can be named.
class SeriesLoaderTest : public testing::Test {
protected:
    ScratchFolder folder;
    SeriesRequest request;
    std::vector<std::string> list;
    ReferenceSeries series;

    void SetUp() override
    {
        // The toolkit's own diagnostics about broken files stay off the
        // console, whose lines some tests compare.
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        ASSERT_FALSE(folder.path().empty());
        request.folder = folder.path();
    }

    void write(std::vector<CandidateFile> files)
    {
        for (std::size_t i = 0; i < files.size(); ++i) {
            CandidateFile& file = files[i];
            file.sliceLocation = static_cast<double>(i);
            ASSERT_TRUE(writeCandidate(folder.file(file.name), file)) << file.name;
            append(file.name);
            names_.push_back(file.name);
        }
    }

    void append(const std::string& name) { ASSERT_TRUE(appendFileName(list, name.c_str(), name.size())); }

    std::vector<std::string> acceptedNames() const
    {
        std::vector<std::string> accepted;
        for (std::int32_t i = 0; i < series.count(); ++i) {
            const double position = readDecimal(series.file(i)->getDataset(), DCM_SliceLocation);
            accepted.push_back(names_.at(static_cast<std::size_t>(position)));
        }
        return accepted;
    }

private:
    std::vector<std::string> names_;
};

CandidateFile dicom(const std::string& name, const std::string& seriesUid,
                    std::optional<double> echoTime = std::nullopt)
{
    CandidateFile file;
    file.name = name;
    file.seriesUid = seriesUid;
    file.echoTime = echoTime;
    return file;
}

CandidateFile other(const std::string& name, CandidateKind kind, const std::string& seriesUid = kSeriesA)
{
    CandidateFile file;
    file.name = name;
    file.kind = kind;
    file.seriesUid = seriesUid;
    return file;
}

const std::vector<CandidateFile> kTwoSeries = {dicom("a1", kSeriesA, 10.0), dicom("b1", kSeriesB, 30.0),
                                               dicom("a2", kSeriesA, 10.0), dicom("b2", kSeriesB, 30.0),
                                               dicom("b3", kSeriesB, 10.0)};

struct LoaderCase {
    const char* name;
    std::vector<CandidateFile> files;
    std::string givenUid;
    std::vector<std::string> accepted;
    std::string finalUid;
    bool recursive = false;
    std::int32_t otherSeries = 0;
};

void PrintTo(const LoaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoaderSelectionTest : public SeriesLoaderTest, public testing::WithParamInterface<LoaderCase> { };

TEST_P(LoaderSelectionTest, AcceptsOneSeriesAndOneEchoTime)
{
    const LoaderCase& c = GetParam();
    write(c.files);
    request.seriesUid = c.givenUid;
    request.recursive = c.recursive;

    testing::internal::CaptureStderr();
    const SeriesLoadSummary summary = loadReferenceSeries(request, list, series);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the driver prints, the loader reports

    EXPECT_EQ(acceptedNames(), c.accepted);
    EXPECT_EQ(summary.seriesUid, c.finalUid);
    EXPECT_EQ(summary.otherSeries, c.otherSeries);
    EXPECT_EQ(summary.status.kind(), c.accepted.empty() ? ReferenceProblem::NoSeriesFile : ReferenceProblem::None);
}

// Laid out by hand, so that each case reads at a glance.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Folders, LoaderSelectionTest,
    testing::Values(
        LoaderCase{"FirstFileDecidesTheSeries", kTwoSeries, "", {"a1", "a2"}, kSeriesA, false, 1},
        // The first B file sets the echo time to 30; the echo-10 B file is left.
        LoaderCase{"GivenSeries", kTwoSeries, kSeriesB, {"b1", "b2"}, kSeriesB, false, 1},
        LoaderCase{"GivenSeriesAbsent", kTwoSeries, "1.2.3.4", {}, "1.2.3.4", false, 2},
        LoaderCase{"OtherSeriesCountedOnceEach",
                   {dicom("a1", kSeriesA), dicom("b1", kSeriesB), dicom("u1", ""), dicom("b2", kSeriesB),
                    dicom("a2", kSeriesA)},
                   "", {"a1", "a2"}, kSeriesA, false, 2},
        // A DICOMDIR lists a medium's files; it never stands for a series,
        // not even the first file's (its own has no Series Instance UID).
        LoaderCase{"DirectoryIsNeverAMember",
                   {other("DICOMDIR", CandidateKind::Directory), dicom("a1", kSeriesA), dicom("a2", kSeriesA)},
                   "", {"a1", "a2"}, kSeriesA},
        LoaderCase{"DirectoryIsNeverAMemberRecursive",
                   {other("DICOMDIR", CandidateKind::Directory), dicom("a1", kSeriesA)}, "", {"a1"}, kSeriesA, true},
        // A file without pixel data stays a member of a flat folder's series,
        // as it always was; in a tree it is not.
        LoaderCase{"FileWithoutPixelDataFlat",
                   {other("report", CandidateKind::NoPixelData, kSeriesB), dicom("a1", kSeriesA)},
                   "", {"report"}, kSeriesB, false, 1},
        LoaderCase{"FileWithoutPixelDataRecursive",
                   {other("report", CandidateKind::NoPixelData, kSeriesB), dicom("a1", kSeriesA),
                    other("report2", CandidateKind::NoPixelData, kSeriesA)},
                   "", {"a1"}, kSeriesA, true},
        LoaderCase{"AlternatingEchoTimes",
                   {dicom("e1", kSeriesA, 10.0), dicom("e2", kSeriesA, 80.0),
                    dicom("e3", kSeriesA, 10.0), dicom("e4", kSeriesA, 80.0)},
                   "", {"e1", "e3"}, kSeriesA},
        LoaderCase{"NoEchoTime",
                   {dicom("n1", kSeriesA), dicom("n2", kSeriesA), dicom("n3", kSeriesA)},
                   "", {"n1", "n2", "n3"}, kSeriesA},
        // A missing echo time reads as 0, which a written 0 then matches.
        LoaderCase{"WrittenZeroEchoMatchesMissing",
                   {dicom("n1", kSeriesA), dicom("z1", kSeriesA, 0.0), dicom("t1", kSeriesA, 5.0)},
                   "", {"n1", "z1"}, kSeriesA},
        LoaderCase{"FirstFileWithoutSeriesUid",
                   {dicom("u1", ""), dicom("a1", kSeriesA), dicom("u2", ""), dicom("b1", kSeriesB)},
                   "", {"u1", "u2"}, "", false, 2},
        LoaderCase{"BrokenMarkedFileIsSkipped",
                   {other("broken", CandidateKind::BrokenMarked), dicom("b1", kSeriesB),
                    dicom("b2", kSeriesB)},
                   "", {"b1", "b2"}, kSeriesB},
        LoaderCase{"FilesWithoutMarkerAreNeverLoaded",
                   {other("notes.txt", CandidateKind::Text),
                    other("bare.dcm", CandidateKind::NoPreamble, kSeriesA), dicom("b1", kSeriesB)},
                   "", {"b1"}, kSeriesB},
        LoaderCase{"OverlongSeriesUidIsSkipped",
                   {dicom("long", "1." + std::string(254, '1')), dicom("b1", kSeriesB)},
                   "", {"b1"}, kSeriesB},
        LoaderCase{"LongestSeriesUidIsAdopted",
                   {dicom("long", "1." + std::string(253, '1')), dicom("b1", kSeriesB)},
                   "", {"long"}, "1." + std::string(253, '1'), false, 1}),
    [](const testing::TestParamInfo<LoaderCase>& info) { return info.param.name; });
// clang-format on

TEST_F(SeriesLoaderTest, ReportsProgressForEveryListedName)
{
    std::vector<CandidateFile> files;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "file" + std::to_string(i);
        files.push_back(i % 3 == 1 ? dicom(name, kSeriesA) : other(name, CandidateKind::Text));
    }
    write(files);  // DICOM at positions 1, 4 and 7

    std::vector<std::pair<std::int32_t, std::int32_t>> reported;
    loadReferenceSeries(request, list, series,
                        [&](std::int32_t fileNumber, std::int32_t count) { reported.emplace_back(fileNumber, count); });

    std::vector<std::pair<std::int32_t, std::int32_t>> expected;
    for (std::int32_t i = 1; i <= 10; ++i)
        expected.emplace_back(i, 10);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(acceptedNames(), (std::vector<std::string>{"file1", "file4", "file7"}));
}

TEST_F(SeriesLoaderTest, JoinedPathsAreBoundOnlyByTheSystem)
{
    // Names of the longest length a folder holds, joined to a folder path.
    const std::string longest(NAME_MAX, 'x');
    write({dicom(longest, kSeriesA), dicom(std::string(NAME_MAX - 1, 'y'), kSeriesA), dicom("b2", kSeriesB)});
    ASSERT_GT(folder.path().size() + 1 + longest.size(), 255u);

    const SeriesLoadSummary summary = loadReferenceSeries(request, list, series);

    EXPECT_EQ(acceptedNames(), (std::vector<std::string>{longest, std::string(NAME_MAX - 1, 'y')}));
    EXPECT_EQ(summary.seriesUid, kSeriesA);
}

TEST_F(SeriesLoaderTest, NameThatCannotBeOpenedIsSkipped)
{
    // Longer than any name a folder can hold: no such file can be opened.
    write({dicom("a1", kSeriesA)});
    append(std::string(NAME_MAX + 1, 'z'));

    testing::internal::CaptureStderr();
    loadReferenceSeries(request, list, series);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(acceptedNames(), (std::vector<std::string>{"a1"}));
}

TEST_F(SeriesLoaderTest, PixelDataStayOnDiskUntilUsed)
{
    fixtures::SeriesOptions options;
    options.rows = 64;
    options.columns = 64;  // 8 KiB of pixel data, past the toolkit's read length
    ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("big.dcm"), options, 0));
    append("big.dcm");

    testing::internal::CaptureStderr();
    loadReferenceSeries(request, list, series);
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(series.count(), 1);
    EXPECT_EQ(series[0].path, folder.file("big.dcm"));
    DcmElement* pixels = nullptr;
    ASSERT_TRUE(series.file(0)->getDataset()->findAndGetElement(DCM_PixelData, pixels).good());
    EXPECT_FALSE(pixels->valueLoaded());
}

TEST_F(SeriesLoaderTest, NamesThatAreNoLongerRegularFilesAreSkippedWithoutBlocking)
{
    // The listing saw plain files under these names; by the time they load
    // one is a pipe, one a link to a pipe and one a link to a device. A
    // plain open of the pipe would wait for a writer that never comes.
    write({dicom("a1", kSeriesA), dicom("a2", kSeriesA)});
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.file("pipe"), folder.file("link_to_pipe"));
    std::filesystem::create_symlink("/dev/zero", folder.file("link_to_device"));
    for (const char* name : {"pipe", "link_to_pipe", "link_to_device"})
        append(name);

    testing::internal::CaptureStderr();
    loadReferenceSeries(request, list, series);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(acceptedNames(), (std::vector<std::string>{"a1", "a2"}));
}

TEST_F(SeriesLoaderTest, EmptyListLoadsNothing)
{
    const SeriesLoadSummary summary = loadReferenceSeries(request, list, series);
    EXPECT_EQ(series.count(), 0);
    EXPECT_EQ(summary.seriesUid, "");
    EXPECT_EQ(summary.status.kind(), ReferenceProblem::NoSeriesFile);
}

// The line that the driver prints for a folder without a file of the series,
// before the position/orientation error.
struct NoSeriesFileCase {
    const char* name;
    std::string seriesUid;
    bool recursive;
    std::string after;  // what follows "No reference file" and the folder's part
};

TEST_F(SeriesLoaderTest, NamesTheFolderTheSeriesAndTheSubfolders)
{
    const NoSeriesFileCase cases[] = {
        {"Flat", "", false, ""},
        {"GivenSeries", "1.2.3", false, " of series 1.2.3"},
        {"Recursive", "", true, ""},
    };
    for (const NoSeriesFileCase& c : cases) {
        request.seriesUid = c.seriesUid;
        request.recursive = c.recursive;
        ReferenceSeries none;
        const ReferenceStatus status = loadReferenceSeries(request, list, none).status;
        const std::string expected = "No reference file" + c.after + " in " + folder.path() +
            (c.recursive ? " or its subfolders" : "") +
            " (bare data sets without the DICOM Part 10 preamble are not read" +
            (c.recursive ? "" : "; --recursive reads subfolders") + ")";
        EXPECT_EQ(status.kind(), ReferenceProblem::NoSeriesFile) << c.name;
        EXPECT_EQ(status.reason(), expected) << c.name;
    }
}

}  // namespace

}  // namespace slicegraft
