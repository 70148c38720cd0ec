// Bad runs: the preview picture (--preview). A run that is refused or fails
// writes none (the runner sees any file written outside the output folder);
// a preview that cannot be written after a complete series leaves the series
// and whatever its path named, and ends the run with its one line.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

namespace badruns {

namespace {

constexpr const char* kNotWritten = "\nError: The output series is complete, but the preview ";

// The standard same-geometry run with --preview path.
Arguments standardRunWithPreview(RowSetup& setup, const std::string& path)
{
    writeStandardInputs(setup);
    Arguments arguments = standardArguments();
    arguments.insert(arguments.end(), {"--preview", path});
    return arguments;
}

}  // namespace

std::vector<BadRun> previewRows()
{
    return {
        {"preview_of_a_run_refused_before_writing",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.omitPosition = true;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 3));
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--preview", "preview.png"};
         },
         1, kGeometryError, "out", kNoOutputFolder},
        {"preview_of_a_run_that_fails_amid_the_series",
         [](RowSetup& s) {
             writeInputsRefusedAmidTheSeries(s);
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--preview", "preview.png"};
         },
         1,
         "\nError: Current BitsAllocated: 8, SamplesPerPixel: 1. Supported values: 16, 1"
         "\nError: Error writing ref/slice_0002.dcm",
         "out", 2},
        {"preview_path_empty", [](RowSetup& s) { return standardRunWithPreview(s, ""); }, 2,
         std::string(kUsage) + "\nError: --preview takes the path of a file, not \"\"", "out", kNoOutputFolder},
        {"preview_path_naming_a_folder_by_its_slash",
         [](RowSetup& s) { return standardRunWithPreview(s, "pictures/"); }, 2,
         std::string(kUsage) + "\nError: --preview takes the path of a file, not \"pictures/\"", "out",
         kNoOutputFolder},
        {"preview_without_its_path",
         [](RowSetup& s) {
             writeStandardInputs(s);
             Arguments arguments = standardArguments();
             arguments.push_back("--preview");
             return arguments;
         },
         2, std::string(kUsage) + "\nError: --preview needs a value (FILE.png)", "out", kNoOutputFolder},
        {"preview_into_a_missing_folder", [](RowSetup& s) { return standardRunWithPreview(s, "missing/preview.png"); },
         1,
         std::string(kNotWritten) +
             "missing/preview.png was not written: cannot create a file in missing: No such file or directory",
         "out", 4},
        {"preview_on_a_read_only_filesystem",
         [](RowSetup& s) {
             s.mountTmpfs("readonly", 64 * kKiB, true);
             return standardRunWithPreview(s, "readonly/preview.png");
         },
         1,
         std::string(kNotWritten) +
             "readonly/preview.png was not written: cannot create a file in readonly: Read-only file system",
         "out", 4},
        // A mistyped path costs nothing: the runner sees the volume unchanged.
        {"preview_path_naming_the_source_volume", [](RowSetup& s) { return standardRunWithPreview(s, "vol.img"); }, 1,
         std::string(kNotWritten) +
             "vol.img was not written: vol.img exists and is not a PNG file, which is all a preview replaces",
         "out", 4},
        {"preview_path_naming_the_reference_folder", [](RowSetup& s) { return standardRunWithPreview(s, "ref"); }, 1,
         std::string(kNotWritten) + "ref was not written: ref is a folder", "out", 4},
        // Same geometry needs no positions; the preview cannot do without them.
        {"preview_of_a_series_without_positions",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.omitPosition = true;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return Arguments{"-R", "ref", "-S", "vol.img", "-o", "out", "--preview", "preview.png"};
         },
         1, std::string(kNotWritten) + "preview.png was not written: the output slice has no finite image position",
         "out", 4},
    };
}

}  // namespace badruns

}  // namespace slicegraft
