// Bad runs: the reference folder.

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/output_values.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// Builds the table of runs that vary the reference folder: absent, a plain file, without usable
// images, lacking image plane attributes, nested in subfolders, or with very long paths. Each row
// pairs a lambda, which writes its inputs below the setup's work folder and returns the command
// line, with the expected exit code, error text, output folder and file count, and sometimes a
// further check. Refused rows expect exit code 1 and no output folder, while accepted ones expect
// code 0, no error text and four slices. The two helpers serve rows that differ in a single option
// or a single omitted attribute.
const char* const kMediumSeries = "1.2.826.0.1.3680043.2.1143.31";

// A medium's layout: a DICOMDIR at its root (a directory file written by the
// toolkit), the usual series in cd/DICOM/SERIES1, and a volume of its size.
Arguments mediumArguments(RowSetup& setup, const Arguments& extra)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = kMediumSeries;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("cd/DICOM/SERIES1"), options));
    // Flat reading of cd meets only this directory file, which must not count as a reference
    // image: that row expects the line saying no reference file was found.
    EXPECT_TRUE(writeDirectoryFile(setup.path("cd/DICOMDIR")));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    Arguments arguments{"-R", "cd", "-S", "vol.img", "-o", "out"};
    // The flat row passes an empty list, so both medium rows use the same inputs and differ only
    // in --recursive.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// The rows pass this UID to reportsFilesFound as well, which shows that all four files were found
// and the refusal came later, from the geometry.
const char* const kPlaneSeries = "1.2.826.0.1.3680043.2.1143.15";

// The usual series less one attribute of the image plane (omitted is the
// fixture's flag for it), and a volume of 3 x 3 x 3, which it would reslice.
Arguments planeAttributeMissing(RowSetup& setup, bool fixtures::SeriesOptions::*omitted)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = kPlaneSeries;
    // The pointer to member lets one helper switch on whichever bool flag the row names; the other
    // flags keep the values seriesOf gave them.
    options.*omitted = true;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    // The size must differ from the series' 8 x 8 x 4: a volume of equal size would take the
    // same-geometry path, which needs no positions.
    EXPECT_TRUE(writeVolume(setup.path("vol"), 3, 3, 3));
    return standardArguments();
}

// How deep a chain of deep folders (kDeepFolderNameLength each) inside "ref"
// goes before the path of its deepest folder reaches the system's limit
// (PATH_MAX counts the terminating zero).
int deepestFolderBelowPathLimit()
{
    const std::size_t room = PATH_MAX - 1 - std::string("ref").size();
    return static_cast<int>(room / (kDeepFolderNameLength + 1));
}

// The path of a chain of depth deep folders, as moveIntoDeepFolder makes it.
std::string deepChain(int depth)
{
    std::string chain;
    for (int level = 0; level < depth; ++level)
        chain += (level == 0 ? "" : "/") + std::string(kDeepFolderNameLength, 'd');
    return chain;
}

// The name of file index of the series moved into the chain: length characters.
std::string deepFileName(std::size_t length, int index)
{
    return std::string(length - 1, 'f') + std::to_string(index);
}

// The usual series with the files numbered in moved taken into a chain of
// depth deep folders inside ref, under names of nameLength characters.
void moveBeyondThePathLimit(RowSetup& setup, const std::vector<int>& moved, int depth, std::size_t nameLength)
{
    std::vector<std::string> files;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4), &files));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    std::vector<std::string> from;
    std::vector<std::string> names;
    for (int index : moved) {
        from.push_back(files[static_cast<std::size_t>(index)]);
        names.push_back(deepFileName(nameLength, index));
    }
    EXPECT_EQ(moveIntoDeepFolder(setup.path("ref"), depth, from, names), deepChain(depth));
}

// A file name that takes a path in the deepest folder below the limit past it.
constexpr std::size_t kNameBeyondTheLimit = 100;

}  // namespace

std::vector<BadRun> referenceFolderRows()
{
    return {
        {"missing_reference_folder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "missing", "-S", "vol.img", "-o", "out"};
         },
         1, kFolderError, "out", kNoOutputFolder},
        {"reference_folder_given_as_a_file",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "vol.img", "-S", "vol.img", "-o", "out"};
         },
         1, kFolderError, "out", kNoOutputFolder},
        {"reference_folder_holding_only_a_subfolder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("empty/sub"));
             return Arguments{"-R", "empty", "-S", "vol.img", "-o", "out"};
         },
         1, kFolderError, "out", kNoOutputFolder},
        {"no_dicom_file_in_the_reference_folder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("notes"));
             EXPECT_TRUE(writeTextFile(s.path("notes/readme.txt"), "not DICOM"));
             return Arguments{"-R", "notes", "-S", "vol.img", "-o", "out"};
         },
         1, noReferenceFileLine("notes") + kGeometryError, "out", kNoOutputFolder,
         allOf({reportsFilesFound(0, ""), reportsText(skippedFilesReport(kSkippedNotPart10, {"notes/readme.txt"}))})},
        {"position_and_orientation_missing_with_other_dimensions",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.omitPosition = true;
             options.omitOrientation = true;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 3, 3, 3));
             return standardArguments();
         },
         1, kGeometryError, "out", kNoOutputFolder},
        // One attribute of the image plane missing from every file, and a
        // volume of other dimensions: nothing to place it by.
        {"orientation_missing_with_other_dimensions",
         [](RowSetup& s) { return planeAttributeMissing(s, &fixtures::SeriesOptions::omitOrientation); }, 1,
         kGeometryError, "out", kNoOutputFolder, reportsFilesFound(4, kPlaneSeries)},
        {"position_missing_with_other_dimensions",
         [](RowSetup& s) { return planeAttributeMissing(s, &fixtures::SeriesOptions::omitPosition); }, 1,
         kGeometryError, "out", kNoOutputFolder, reportsFilesFound(4, kPlaneSeries)},
        {"slice_thickness_missing_with_other_dimensions",
         [](RowSetup& s) { return planeAttributeMissing(s, &fixtures::SeriesOptions::omitSliceThickness); }, 1,
         kGeometryError, "out", kNoOutputFolder, reportsFilesFound(4, kPlaneSeries)},
        {"pixel_spacing_missing_with_other_dimensions",
         [](RowSetup& s) { return planeAttributeMissing(s, &fixtures::SeriesOptions::omitPixelSpacing); }, 1,
         kGeometryError, "out", kNoOutputFolder, reportsFilesFound(4, kPlaneSeries)},
        {"series_chosen_but_absent",
         [](RowSetup& s) {
             writeStandardInputs(s);
             Arguments arguments = standardArguments();
             arguments.insert(arguments.end(), {"-u", "1.2.826.0.1.3680043.2.1143.99"});
             return arguments;
         },
         1,
         "\nError: No reference file of series 1.2.826.0.1.3680043.2.1143.99 in ref (bare data sets without the "
         "DICOM Part 10 preamble are not read; --recursive reads subfolders)" +
             std::string(kGeometryError),
         "out", kNoOutputFolder},
        // A medium's root: its DICOMDIR, the images in a subfolder.
        {"medium_read_flat", [](RowSetup& s) { return mediumArguments(s, {}); }, 1,
         noReferenceFileLine("cd") + kGeometryError, "out", kNoOutputFolder},
        {"medium_read_recursively", [](RowSetup& s) { return mediumArguments(s, {"--recursive"}); }, 0, "", "out", 4,
         allOf({reportsFilesFound(4, kMediumSeries), graftedInOrder(4)})},
        {"tree_without_dicom_files_read_recursively",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("notes/sub"));
             EXPECT_TRUE(writeTextFile(s.path("notes/sub/readme.txt"), "not DICOM"));
             return Arguments{"-R", "notes", "-S", "vol.img", "-o", "out", "--recursive"};
         },
         1,
         "\nError: No reference file in notes or its subfolders (bare data sets without the DICOM Part 10 preamble "
         "are not read)" +
             std::string(kGeometryError),
         "out", kNoOutputFolder},
        // Files and subfolders the listing cannot take: two of the four
        // files, so the two left reslice the volume as before, and the run
        // says what was skipped and why.
        {"unreadable_subfolder_read_recursively",
         [](RowSetup& s) {
             writeStandardInputs(s);
             fs::create_directories(s.path("ref/sub"));
             for (const char* name : {"slice_0002.dcm", "slice_0003.dcm"})
                 fs::rename(s.path(std::string("ref/") + name), s.path(std::string("ref/sub/") + name));
             s.makeUnreadable("ref/sub");
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--recursive"};
         },
         0, "", "out", 4,
         reportsText(skippedHeadline(0, 1) + skippedReason(1, "folder", kSkippedCannotOpen, {"ref/sub"}))},
        {"reference_files_beyond_the_path_limit",
         [](RowSetup& s) {
             moveBeyondThePathLimit(s, {2, 3}, deepestFolderBelowPathLimit(), kNameBeyondTheLimit);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--recursive"};
         },
         0, "", "out", 4,
         [](const RunResult& run) {
             std::vector<std::string> paths;
             for (int index : {2, 3})
                 paths.push_back("ref/" + deepChain(deepestFolderBelowPathLimit()) + "/" +
                                 deepFileName(kNameBeyondTheLimit, index));
             return reportsText(skippedFilesReport(kSkippedPathTooLong, paths))(run);
         }},
        {"series_listed_from_a_tree_beyond_the_path_limit",
         [](RowSetup& s) {
             moveBeyondThePathLimit(s, {0, 1, 2, 3}, deepestFolderBelowPathLimit() + 1, 20);
             return Arguments{"-R", "ref", "--list-series", "--recursive"};
         },
         1, kFolderError, "out", kNoOutputFolder,
         [](const RunResult& run) {
             const std::string folder = "ref/" + deepChain(deepestFolderBelowPathLimit() + 1);
             return reportsText(skippedHeadline(0, 1) + skippedReason(1, "folder", kSkippedPathTooLong, {folder}))(run);
         }},
        {"series_listed_from_a_missing_folder",
         [](RowSetup& s) {
             writeStandardInputs(s);
             return Arguments{"-R", "missing", "--list-series"};
         },
         1, kFolderError, "out", kNoOutputFolder},
        {"reference_folder_name_of_255_characters",
         [](RowSetup& s) {
             // Its files' paths are longer than an argument may be; they load.
             const std::string folder(255, 'r');
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path(folder), seriesOf(8, 8, 4)));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return Arguments{"-R", folder, "-S", "vol.img", "-o", "out"};
         },
         0, "", "out", 4, graftedInOrder(4)},
        {"reference_path_of_257_characters",
         [](RowSetup& s) {
             // Three paths of 255 characters and one of 257: all four load.
             const std::string folder(240, 'r');
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.fileName = [](int slice) {
                 return "slice_000" + std::to_string(slice) + (slice == 3 ? ".dcm.x" : ".dcm");
             };
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path(folder), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return Arguments{"-R", folder, "-S", "vol.img", "-o", "out"};
         },
         0, "", "out", 4, graftedInOrder(4)},

    };
}

}  // namespace badruns

}  // namespace slicegraft
