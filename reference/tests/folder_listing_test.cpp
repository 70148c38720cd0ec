/*
 * Builds folders on disk and compares what listReferenceFolder returns with what was put there,
 * then probes single files with isDicomPart10File. A flat listing keeps the directory's own order
 * and leaves subfolders alone; a recursive one is sorted and gives paths relative to the requested
 * folder. When there is nothing to list, both report NoFiles and leave the list empty. One test
 * passes the listed names on to loadReferenceSeries with the same request, since the names mean
 * something only together with its folder.
 */
#include "reference/folder_listing.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "reference/series_loader.h"
#include "reference/tests/candidate_files.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> listedNames(const std::vector<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

// Sets the name alone. The test that counts loaded files relies on the other defaults describing a
// loadable DICOM file of series kSeriesA.
CandidateFile dicomNamed(const std::string& name)
{
    CandidateFile file;
    file.name = name;
    return file;
}

// Ways for a flat listing to come out empty. OnlySubfolders does hold files, but one level down,
// where only a recursive listing would reach them.
enum class BadFolder { Missing, IsAFile, Empty, OnlySubfolders, Unreadable };

struct BadFolderCase {
    const char* name;
    BadFolder kind;
};

void PrintTo(const BadFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnlistableFolderTest : public testing::TestWithParam<BadFolderCase> { };

TEST_P(UnlistableFolderTest, IsRefusedWithAnEmptyList)
{
    ScratchFolder folder;
    SeriesRequest request;
    // The scratch folder itself is the default target; Missing and IsAFile point the request
    // elsewhere, and the other kinds change the folder's contents or mode.
    request.folder = folder.path();
    switch (GetParam().kind) {
    case BadFolder::Missing: request.folder = folder.file("absent"); break;
    case BadFolder::IsAFile:
        ASSERT_TRUE(writeCandidate(folder.file("one.dcm"), dicomNamed("one.dcm")));
        request.folder = folder.file("one.dcm");
        break;
    case BadFolder::Empty: break;
    case BadFolder::OnlySubfolders:
        for (const char* sub : {"first", "second"}) {
            ASSERT_TRUE(fs::create_directory(folder.file(sub)));
            ASSERT_TRUE(writeCandidate(folder.file(sub) + "/inner.dcm", dicomNamed("inner.dcm")));
        }
        break;
    case BadFolder::Unreadable:
        // Root can read a folder of mode 0, so the listing would find one.dcm and the case would
        // fail.
        if (geteuid() == 0)
            GTEST_SKIP() << "permissions do not bind root";
        // The file has to be written before the permissions go, as it could not be created
        // afterwards. With a file present, an empty list can only come from the folder being
        // unreadable.
        ASSERT_TRUE(writeCandidate(folder.file("one.dcm"), dicomNamed("one.dcm")));
        ASSERT_EQ(chmod(folder.path().c_str(), 0), 0);
        break;
    }

    std::vector<std::string> list;
    const ReferenceStatus listed = listReferenceFolder(request.folder, request.recursive, list);
    // All five kinds give the same problem and text, so a caller cannot tell a missing folder from
    // an empty one by the status.
    EXPECT_EQ(listed.kind(), ReferenceProblem::NoFiles);
    EXPECT_EQ(listed.reason(), "No files found in specified DICOM folder");
    EXPECT_TRUE(list.empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, UnlistableFolderTest,
                         testing::Values(BadFolderCase{"Missing", BadFolder::Missing},
                                         BadFolderCase{"IsAFile", BadFolder::IsAFile},
                                         BadFolderCase{"Empty", BadFolder::Empty},
                                         BadFolderCase{"OnlySubfolders", BadFolder::OnlySubfolders},
                                         BadFolderCase{"Unreadable", BadFolder::Unreadable}),
                         [](const testing::TestParamInfo<BadFolderCase>& info) { return info.param.name; });

// A folder with every kind of entry next to its plain files.
class MixedFolderTest : public testing::Test {
protected:
    ScratchFolder folder;
    SeriesRequest request;
    // The longest name the system allows: the listing keeps it.
    const std::string longestName = std::string(NAME_MAX, 'n');
    // The entries a flat listing must return; SetUp creates others that it must leave out. Members
    // are initialised in the order of declaration, so longestName has to stay above this set.
    const std::set<std::string> plainFiles = {"a.dcm", ".hidden.dcm", "notes.txt", "link_to_file", longestName};

    void SetUp() override
    {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        ASSERT_FALSE(folder.path().empty());
        request.folder = folder.path();
        ASSERT_TRUE(writeCandidate(folder.file("a.dcm"), dicomNamed("a.dcm")));
        ASSERT_TRUE(writeCandidate(folder.file(".hidden.dcm"), dicomNamed(".hidden.dcm")));
        ASSERT_TRUE(writeTextFile(folder.file("notes.txt"), "notes\n"));
        ASSERT_TRUE(writeTextFile(folder.file(longestName), "255 characters\n"));
        ASSERT_TRUE(fs::create_directory(folder.file("sub")));
        ASSERT_TRUE(writeCandidate(folder.file("sub/inner.dcm"), dicomNamed("inner.dcm")));
        // A relative link target is resolved from the folder that holds the link, so this one
        // leads to a.dcm beside it.
        fs::create_symlink("a.dcm", folder.file("link_to_file"));
        fs::create_directory_symlink("sub", folder.file("link_to_folder"));
        // Nothing creates gone.dcm, so the link leads nowhere and must not be listed.
        fs::create_symlink("gone.dcm", folder.file("dangling_link"));
        // Opening a pipe to test its marker would block the run.
        ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0600), 0);
    }
};

TEST_F(MixedFolderTest, ListsThePlainFilesInDirectoryOrder)
{
    std::vector<std::string> list;
    ASSERT_TRUE(listReferenceFolder(request.folder, request.recursive, list));
    const std::vector<std::string> listed = listedNames(list);

    // The directory's own order, unsorted.
    std::vector<std::string> expected;
    // Directory order depends on the file system, so the expected list comes from walking the
    // same, unchanged folder again and keeping the names in plainFiles.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (plainFiles.count(name) != 0)
            expected.push_back(name);
    }
    EXPECT_EQ(listed, expected);
    // Without this, a file absent from both the listing and the second walk would go unnoticed.
    EXPECT_EQ(list.size(), plainFiles.size());
}

TEST_F(MixedFolderTest, ListedDicomFilesLoadHiddenOnesIncluded)
{
    std::vector<std::string> list;
    ASSERT_TRUE(listReferenceFolder(request.folder, request.recursive, list));
    ReferenceSeries series;
    // The list also holds notes.txt and the longest name, which are not DICOM; the loader passes
    // over them, so five names give three files.
    const SeriesLoadSummary summary = loadReferenceSeries(request, list, series);

    // a.dcm, .hidden.dcm and the link to a.dcm; not the file in the subfolder.
    EXPECT_EQ(series.count(), 3);
    EXPECT_EQ(summary.seriesUid, kSeriesA);
}

TEST_F(MixedFolderTest, RecursiveListingEntersRealSubfoldersOnly)
{
    // Sorted: the link to the folder, the dangling link and the pipe are left
    // out, the subfolder's file comes at the subfolder's place.
    request.recursive = true;
    std::vector<std::string> list;
    ASSERT_TRUE(listReferenceFolder(request.folder, request.recursive, list));
    // Bytes decide the order: '.' comes before the letters, and the longest name "nnn..." comes
    // before "notes.txt" because its second byte 'n' is lower than 'o'. The link to a file stays
    // in the list, unlike the link to a folder.
    EXPECT_EQ(
        listedNames(list),
        (std::vector<std::string>{".hidden.dcm", "a.dcm", "link_to_file", longestName, "notes.txt", "sub/inner.dcm"}));
}

TEST(FolderListing, RecursiveOrderIsByteWiseAndDepthFirst)
{
    // "a" sorts before "a-b" (a prefix first), "A" before "a" and the UTF-8
    // bytes of "\u00e9" after every ASCII letter: byte values, unsigned.
    ScratchFolder folder;
    // create_directory makes one level at a time, so "a" has to come before "a/y".
    for (const char* sub : {"a", "a/y", "empty", "b.d"})
        ASSERT_TRUE(fs::create_directory(folder.file(sub)));
    for (const char* name : {"b", "a-b", "A", "\xC3\xA9", "a/z", "a/y/x", "b.d/f"})
        ASSERT_TRUE(writeTextFile(folder.file(name), "x"));
    SeriesRequest request;
    request.folder = folder.path();
    request.recursive = true;
    std::vector<std::string> list;
    ASSERT_TRUE(listReferenceFolder(request.folder, request.recursive, list));
    // Names are compared within one folder at a time. Sorting the joined paths would put "a-b"
    // before "a/y/x", because '-' (0x2D) is lower than '/' (0x2F); here the contents of "a" come
    // first. The folder "empty" leaves no trace.
    EXPECT_EQ(listedNames(list), (std::vector<std::string>{"A", "a/y/x", "a/z", "a-b", "b", "b.d/f", "\xC3\xA9"}));
}

TEST(FolderListing, RecursiveListingOfFoldersWithoutFilesIsEmpty)
{
    ScratchFolder folder;
    ASSERT_TRUE(fs::create_directories(folder.file("one/two/three")));
    SeriesRequest request;
    request.folder = folder.path();
    request.recursive = true;
    std::vector<std::string> list;
    EXPECT_EQ(listReferenceFolder(request.folder, request.recursive, list).kind(), ReferenceProblem::NoFiles);
    EXPECT_TRUE(list.empty());
    // A missing folder gives the same answer in a recursive listing as one without files.
    request.folder = folder.file("absent");
    EXPECT_EQ(listReferenceFolder(request.folder, request.recursive, list).kind(), ReferenceProblem::NoFiles);
}

TEST(FolderListing, TrailingSeparatorIsAccepted)
{
    ScratchFolder folder;
    ASSERT_TRUE(writeTextFile(folder.file("only"), "x"));
    SeriesRequest request;
    request.folder = folder.path() + "/";
    std::vector<std::string> list;
    ASSERT_TRUE(listReferenceFolder(request.folder, request.recursive, list));
    // The doubled separator must not find its way into the name, as "/only" would.
    EXPECT_EQ(listedNames(list), std::vector<std::string>{"only"});
}

// The length is passed to the constructor, so the zero bytes are kept and whatever is added next
// starts at offset 128.
std::string preamble(char fill = '\0')
{
    return std::string(128, fill);
}

enum class Target { Bytes, Candidate, Missing, Folder, Null };

// Only the fields that the target calls for are used: bytes for Bytes, kind for Candidate. The
// other targets ignore both.
struct MarkerCase {
    const char* name;
    Target target;
    std::string bytes;
    CandidateKind kind;
    bool dicom;
};

void PrintTo(const MarkerCase& c, std::ostream* os)
{
    *os << c.name;
}

class Part10MarkerTest : public testing::TestWithParam<MarkerCase> { };

TEST_P(Part10MarkerTest, ReadsTheMarkerAtOffset128)
{
    const MarkerCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = folder.file("candidate");
    switch (c.target) {
    case Target::Bytes: ASSERT_TRUE(writeTextFile(path, c.bytes)); break;
    case Target::Candidate: {
        CandidateFile file;
        file.kind = c.kind;
        ASSERT_TRUE(writeCandidate(path, file));
        break;
    }
    case Target::Missing: break;
    case Target::Folder: ASSERT_TRUE(fs::create_directory(path)); break;
    // There is no path to build for this target, so the check is made here and the test ends.
    case Target::Null: EXPECT_EQ(isDicomPart10File(nullptr), c.dicom); return;
    }
    EXPECT_EQ(isDicomPart10File(path.c_str()), c.dicom);
}

// The cases sit on the edges of the check. 128 + 4 = 132 bytes is the shortest file that passes,
// and 131 bytes cut the marker short. MarkerOneByteEarly is also 132 bytes long (127 + 5), but its
// marker starts at offset 127, so offset 128 holds "ICMx".
INSTANTIATE_TEST_SUITE_P(
    Files, Part10MarkerTest,
    testing::Values(MarkerCase{"Exactly132Bytes", Target::Bytes, preamble() + "DICM", {}, true},
                    MarkerCase{"AnyPreamble", Target::Bytes, preamble('x') + "DICM" + std::string(500, 'y'), {}, true},
                    MarkerCase{"Only131Bytes", Target::Bytes, preamble() + "DIC", {}, false},
                    MarkerCase{"LowerCaseMarker", Target::Bytes, preamble() + "dicm", {}, false},
                    MarkerCase{"MarkerOneByteEarly", Target::Bytes, preamble().substr(1) + "DICMx", {}, false},
                    MarkerCase{"EmptyFile", Target::Bytes, "", {}, false},
                    MarkerCase{"GeneratedDicomFile", Target::Candidate, "", CandidateKind::Dicom, true},
                    MarkerCase{"DatasetWithoutPreamble", Target::Candidate, "", CandidateKind::NoPreamble, false},
                    MarkerCase{"MissingFile", Target::Missing, "", {}, false},
                    MarkerCase{"Folder", Target::Folder, "", {}, false},
                    MarkerCase{"NullPath", Target::Null, "", {}, false}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return info.param.name; });

}  // namespace

}  // namespace slicegraft
