// Bad runs: NIfTI sources and their placement by the header. The files are
// written with nibabel (nifti_inputs.py), on the grid of the standard
// reference unless the row says otherwise.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/memory_limit.h"
#include "tests/bad_runs/output_values.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/program_run.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace badruns {

namespace {

// Begins the message of rows that fail while the header's affine is being used; the reason follows
// after a colon.
const char* const kPlacementError = "\nError: Error placing the source volume by its header";

// The standard reference and the case's NIfTI file as name; the arguments
// that convert it into "out".
Arguments niftiArguments(RowSetup& setup, const std::string& name, const std::string& nifti_case,
                         const Arguments& options = {})
{
    // Written for every case, so a row that needs another reference has to replace it after this
    // call.
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    // Without Python the volume is not written, but the arguments are still returned; skipReason
    // tells the caller that the row cannot be run.
    if (!fs::exists("/usr/bin/python3")) {
        setup.skipReason = "/usr/bin/python3 is not installed";
    } else {
        // The single quotes keep a work folder path with spaces in one shell word. A script that
        // fails is reported here under the case's name, apart from what the program later makes of
        // the missing file.
        EXPECT_EQ(
            runShell(std::string("/usr/bin/python3 ") + NIFTI_INPUTS + " '" + setup.path(name) + "' " + nifti_case), 0)
            << nifti_case;
    }
    // Names relative to the work folder, so that the messages expected below can spell them
    // without knowing where that folder is.
    Arguments arguments{"-R", "ref", "-S", name, "-o", "out"};
    // A row's own options come last, after the reference, source and output that every case
    // shares.
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

// The whole message for a source that cannot be read: the common prefix, a colon, then the reason,
// which in these rows begins with the file's name.
std::string sourceError(const std::string& reason)
{
    return std::string(kSourceError) + ": " + reason;
}

}  // namespace

std::vector<BadRun> niftiSourceRows()
{
    return {
        // The good file the rows below spoil: the reference's grid, stored
        // as dcm2niix stores it.
        {"nifti_on_the_references_grid", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "same_grid"); }, 0, "",
         "out", 4},

        // The file.
        {"nifti_truncated_gzip", [](RowSetup& s) { return niftiArguments(s, "vol.nii.gz", "truncated_gz"); }, 1,
         sourceError("vol.nii.gz: the decompressed image data end after 100 of the 512 bytes of the first volume"),
         "out", kNoOutputFolder},
        // The check sums that close each gzip member: a changed byte that
        // leaves the stream readable, or a trailer cut off.
        {"nifti_gzip_with_a_changed_byte",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii.gz", "changed_byte_gz"); }, 1,
         sourceError("vol.nii.gz: the gzip data are damaged: incorrect data check"), "out", kNoOutputFolder},
        {"nifti_gzip_without_its_length", [](RowSetup& s) { return niftiArguments(s, "vol.nii.gz", "cut_trailer_gz"); },
         1, sourceError("vol.nii.gz: the gzip data end before their check sum (a file cut short)"), "out",
         kNoOutputFolder},
        {"nifti_gzip_of_three_members", [](RowSetup& s) { return niftiArguments(s, "vol.nii.gz", "members_gz"); }, 0,
         "", "out", 4},
        // Voxels 0 to 3 * 1e-40: the map's scale is beyond single precision;
        // 0, 1, 2, 3 become 0, 683, 1365 and 2048 as 0..3 would.
        {"nifti_of_a_span_too_small_for_a_single_precision_scale",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "tiny_slope"); }, 0, "", "out", 4,
         pixelWordsAre({0, 683, 1365, 2048})},
        {"nifti_vox_offset_past_the_end", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "offset_past_end"); },
         1, sourceError("vol.nii: vox_offset is 100000, beyond the end of the 864-byte file"), "out", kNoOutputFolder},
        {"nifti_dimensions_that_overflow", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "dims_overflow"); }, 1,
         sourceError("vol.nii: the first volume's 32767 x 32767 x 32767 voxels are more than the 2147483647 the "
                     "program can take"),
         "out", kNoOutputFolder},
        {"nifti_bad_magic", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "bad_magic"); }, 1,
         sourceError("vol.nii: the magic \"xyz\" is not that of a NIfTI-1 file"), "out", kNoOutputFolder},
        {"nifti_unsupported_type", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "rgb24"); }, 1,
         sourceError("vol.nii: the element type RGB24 (datatype 128) is not supported: only uint8, int8, int16, "
                     "uint16, int32, uint32, float32 and float64 are read"),
         "out", kNoOutputFolder},
        {"nifti_a_fifo",
         [](RowSetup& s) {
             Arguments arguments = niftiArguments(s, "vol.nii", "same_grid");
             EXPECT_TRUE(replaceByFifo(s.path("vol.nii")));
             return arguments;
         },
         1, sourceError("vol.nii: the path names a pipe, not a file"), "out", kNoOutputFolder},

        // A file of several volumes: the run says how many and which it
        // writes; --volume chooses, within the file's volumes and its bytes.
        {"nifti_of_three_volumes_says_which_it_writes",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "three_volumes"); }, 0, "", "out", 4,
         reportsText("\nSource volume: vol.nii holds 3 volumes; volume 1 is written (--volume N writes another)\n")},
        {"nifti_gz_volume_3_of_three",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii.gz", "three_volumes_gz", {"--volume", "3"});
         },
         0, "", "out", 4, reportsText("\nSource volume: vol.nii.gz holds 3 volumes; volume 3 is written\n")},
        {"nifti_volume_4_of_three",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "three_volumes", {"--volume=4"}); }, 1,
         sourceError("vol.nii: there is no volume 4: the file holds 3 volumes"), "out", kNoOutputFolder},
        {"nifti_gz_volume_4_of_three",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii.gz", "three_volumes_gz", {"--volume", "4"});
         },
         1, sourceError("vol.nii.gz: there is no volume 4: the file holds 3 volumes"), "out", kNoOutputFolder},
        {"nifti_volume_2_of_a_single_volume",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii", "same_grid", {"--volume", "2"});
         },
         1, sourceError("vol.nii: there is no volume 2: the file holds 1 volume"), "out", kNoOutputFolder},
        // Cut a slice into the second volume: the first is whole, as today.
        {"nifti_cut_in_its_second_volume_volume_1",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "three_volumes_cut"); }, 0, "", "out", 4},
        {"nifti_cut_in_its_second_volume_volume_2",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii", "three_volumes_cut", {"--volume", "2"});
         },
         1,
         sourceError("vol.nii: the file holds 640 image bytes after vox_offset 352, fewer than the 1024 up to the "
                     "end of volume 2"),
         "out", kNoOutputFolder},
        {"nifti_gz_cut_in_its_second_volume_volume_2",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii.gz", "three_volumes_cut_gz", {"--volume", "2"});
         },
         1, sourceError("vol.nii.gz: the decompressed image data end after 128 of the 512 bytes of volume 2"), "out",
         kNoOutputFolder},
        {"nifti_gz_cut_in_its_second_volume_volume_3",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii.gz", "three_volumes_cut_gz", {"--volume", "3"});
         },
         1, sourceError("vol.nii.gz: the decompressed image data end at byte 992, before volume 3 starts at byte 1376"),
         "out", kNoOutputFolder},
        // dim[5]: its volumes follow those of dim[4], in storage order.
        {"nifti_of_two_volumes_along_dim5_volume_2",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii", "two_along_dim5", {"--volume", "2"});
         },
         0, "", "out", 4, reportsText("\nSource volume: vol.nii holds 2 volumes; volume 2 is written\n")},

        // The header's geometry.
        {"nifti_nan_in_the_sform", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "nan_sform"); }, 1,
         std::string(kPlacementError) + ": the affine holds nan in row 1, column 2", "out", kNoOutputFolder},
        // The qform as the file holds it, not as the NIfTI library reads it
        // (a NaN as 0, a pixdim of 0 as 1).
        {"nifti_nan_in_the_qform", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "nan_qform"); }, 1,
         std::string(kPlacementError) + ": the affine holds nan in row 2, column 4", "out", kNoOutputFolder},
        {"nifti_qform_with_a_pixdim_of_zero",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "qform_pixdim_zero"); }, 1,
         std::string(kPlacementError) + ": the affine's k axis has zero length", "out", kNoOutputFolder},
        {"nifti_sheared_affine", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "sheared"); }, 1,
         std::string(kPlacementError) +
             ": the affine is sheared: its i and j axes are 91.1458 degrees apart (|cosine| 0.02, more than 1e-04)",
         "out", kNoOutputFolder},
        {"nifti_slices_wider_than_dicom_holds", [](RowSetup& s) { return niftiArguments(s, "vol.nii", "too_wide"); }, 1,
         std::string(kPlacementError) + ": the volume's slices would have 2 rows and 70000 columns, more than 65535",
         "out", kNoOutputFolder},
        {"nifti_slices_wider_than_dicom_holds_centred",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii", "too_wide", {"--placement", "centre"});
         },
         1,
         "\nError: The volume's slices of 70000 x 2 voxels are more than the 65535 rows and columns a DICOM file "
         "holds",
         "out", kNoOutputFolder},
        {"nifti_reference_without_positions",
         [](RowSetup& s) {
             Arguments arguments = niftiArguments(s, "vol.nii", "same_grid");
             fixtures::SeriesOptions series = seriesOf(8, 8, 4);
             series.omitPosition = true;
             fs::remove_all(s.path("ref"));
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), series));
             return arguments;
         },
         1,
         std::string(kPlacementError) + ": reference file ref/slice_0000.dcm has no readable Image Position (Patient)",
         "out", kNoOutputFolder},

        // The command line: the header gives the voxel size.
        {"nifti_voxel_size_with_header_placement",
         [](RowSetup& s) { return niftiArguments(s, "vol.nii", "same_grid", {"-x0.5"}); }, 2,
         std::string(kUsage) +
             "\nError: -x sets the voxel size, which header placement takes from the volume's "
             "header; -x, -y and -z go with --placement centre",
         "out", kNoOutputFolder},
        {"nifti_voxel_size_with_centre_placement",
         [](RowSetup& s) {
             return niftiArguments(s, "vol.nii", "same_grid", {"-x0.5", "--placement", "centre"});
         },
         0, "", "out", 4},

        // Memory: resampled by world position, a volume of 32 MiB of bytes
        // (128 MiB as floats) is read one slice at a time, never held.
        {"nifti_of_32_MiB_of_bytes_resampled_by_its_header_within_16_MiB_beyond_a_standard_run",
         [](RowSetup& s) {
             Arguments arguments = niftiArguments(s, "vol.nii", "large_uint8", {"-r"});
             limitAddressSpace(s, 16 * kMiB);
             return arguments;
         },
         0, "", "out", 4},
    };
}

}  // namespace badruns

}  // namespace slicegraft
