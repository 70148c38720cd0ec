/*
 * Feeds damaged NIfTI files to the reader and checks the kind of error and the wording each one
 * gets. Two tables pair a fixture name with its expected refusal, and one helper turns a name into
 * the status that refused it, whether that came from opening the file or from reading its slices
 * in order. The first two tests compare that status with the table. The last runs the same tables
 * again, then opens the good fixtures, with both output streams captured, to show that nothing is
 * written to them.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/nifti/nifti_reader.h"
#include "volume/tests/nifti_fixture_set.h"

namespace slicegraft {

namespace {

// One row of a table: the kind must match exactly, the text only as a substring. The numbers in
// the text follow from the fixture: an image of 1000000000 bytes at vox_offset 352 ends at byte
// 1000000352, and a file of 472 bytes is 352 plus an image of 120.
struct BadFile {
    // The name also decides how the fixture is opened: one ending in .hdr stands for a header and
    // its .img.
    const char* name;
    NiftiError error;
    const char* reason;  // a part of the reason text
};

// Every bad file of tests/fixtures/nifti_fixtures.py and the reason it gets.
const BadFile kBadFiles[] = {
    // The bytes that must be there.
    {"bad_short_data.nii", NiftiError::kDataTooShort, "holds 110 image bytes after vox_offset 352, fewer than the 120"},
    {"bad_truncated.nii.gz", NiftiError::kDataTooShort, "of the 4096 bytes of the first volume"},
    {"bad_cannot_hold.nii.gz", NiftiError::kDataTooShort, "the first volume ends at byte 1000000352, beyond the"},
    {"bad_stream_ends_early.nii.gz", NiftiError::kDataTooShort, "end after 1048576 of the 1000000000 bytes"},
    {"bad_offset_past_end.nii", NiftiError::kBadOffset, "vox_offset is 100000, beyond the end of the 472-byte file"},
    {"bad_offset_past_end.nii.gz", NiftiError::kBadOffset, "vox_offset is 10000000, beyond the"},
    {"bad_offset_past_stream.nii.gz", NiftiError::kBadOffset, "end at byte 472, before vox_offset 2000"},
    {"bad_offset_inside_header.nii", NiftiError::kBadOffset,
     "vox_offset is 100: the image cannot start inside the 348-byte header"},
    {"bad_offset_fraction.nii", NiftiError::kBadOffset, "vox_offset is 352.5, not a whole number"},
    {"bad_offset_nan.nii", NiftiError::kBadOffset, "vox_offset is nan"},
    {"bad_offset_huge_n2.nii", NiftiError::kBadOffset, "vox_offset is 9.22337e+18, beyond any file"},
    // The header itself.
    {"bad_empty.nii", NiftiError::kHeaderTooShort, "only 0 bytes"},
    {"bad_too_short.nii", NiftiError::kHeaderTooShort, "only 100 bytes, fewer than the 348 of a NIfTI-1 header"},
    {"bad_n2_cut_header.nii", NiftiError::kHeaderTooShort, "only 400 bytes, fewer than the 540 of a NIfTI-2 header"},
    {"bad_truncated_header.nii.gz", NiftiError::kHeaderTooShort, "only 200 bytes"},
    {"bad_not_nifti.nii", NiftiError::kNotNifti, "not a NIfTI-1 (348) or NIfTI-2 (540) header"},
    {"bad_magic.nii", NiftiError::kBadMagic, "the magic \"xyz\" is not that of a NIfTI-1 file"},
    {"bad_analyze_header.nii", NiftiError::kBadMagic, "no NIfTI-1 magic (an Analyze 7.5 header?)"},
    {"bad_magic_pair.nii", NiftiError::kBadMagic, "\"ni1\" marks the header of a .hdr/.img pair"},
    {"bad_magic_n2_signature.nii", NiftiError::kBadMagic, "NIfTI-2 signature after \"n+2\" is damaged"},
    // Dimensions.
    {"bad_dim_zero.nii", NiftiError::kBadDimensions, "dim[3] is 0"},
    {"bad_dim4_zero.nii", NiftiError::kBadDimensions, "dim[4] is 0"},
    {"bad_dim_negative_n2.nii", NiftiError::kBadDimensions, "dim[2] is -5"},
    {"bad_dim0_nine.nii", NiftiError::kBadDimensions, "dim[0] is 9"},
    {"bad_dim0_zero.nii", NiftiError::kBadDimensions, "dim[0] is 0"},
    {"bad_dims_too_many.nii", NiftiError::kTooManyVoxels, "32767 x 32767 x 32767 voxels are more than the 2147483647"},
    {"bad_dims_product_n2.nii", NiftiError::kTooManyVoxels, "2147483647 x 2147483647 x 2147483647 voxels"},
    {"bad_dims_overflow_n2.nii", NiftiError::kTooManyVoxels, "1099511627776 x 1099511627776 x 1099511627776"},
    {"bad_dim_huge_n2.nii", NiftiError::kTooManyVoxels, "4611686018427387904 x 4 x 1"},
    // Element types and scaling.
    {"bad_type_rgb24.nii", NiftiError::kUnsupportedType, "the element type RGB24 (datatype 128) is not supported"},
    {"bad_type_complex64.nii", NiftiError::kUnsupportedType, "the element type COMPLEX64 (datatype 32)"},
    {"bad_type_int64.nii", NiftiError::kUnsupportedType, "the element type INT64 (datatype 1024)"},
    {"bad_type_unknown.nii", NiftiError::kUnsupportedType, "datatype 999 is not a NIfTI element type"},
    {"bad_scaling.nii", NiftiError::kBadScaling, "scl_slope is 2 but scl_inter is nan"},
    // Damaged compression.
    {"bad_corrupt.nii.gz", NiftiError::kCorruptCompression, "the gzip data are damaged"},
    {"bad_crc.nii.gz", NiftiError::kCorruptCompression, "incorrect data check"},
    {"bad_length.nii.gz", NiftiError::kCorruptCompression, "incorrect length check"},
    {"bad_crc_4d.nii.gz", NiftiError::kCorruptCompression, "incorrect data check"},
    {"bad_cut_trailer.nii.gz", NiftiError::kCorruptCompression, "the gzip data end before their check sum"},
    {"bad_cut_after_image.nii.gz", NiftiError::kCorruptCompression, "the gzip data end before their check sum"},
};

// The pairs, opened by their two files.
const BadFile kBadPairs[] = {
    {"bad_pair_short_image.hdr", NiftiError::kDataTooShort,
     "the image file holds 110 image bytes after vox_offset 0, fewer than the 120"},
    {"bad_pair_offset_past_end.hdr", NiftiError::kBadOffset,
     "vox_offset is 4096, beyond the end of the 120-byte image file"},
    {"bad_pair_single_file_magic.hdr", NiftiError::kBadMagic,
     "the magic \"n+1\" is not that of a NIfTI-1 pair (\"ni1\")"},
    {"bad_pair_analyze.hdr", NiftiError::kBadMagic, "no NIfTI-1 magic (an Analyze 7.5 header?)"},
    {"missing.hdr", NiftiError::kCannotOpen, "cannot open the file: No such file"},
};

// A bad file is refused as it is opened or, a gzip file whose stream is
// checked as it decompresses, by the first read that meets the fault: the
// slices are read in order, as the intensity pass reads them.
NiftiStatus openFile(const char* name)
{
    // A new reader for each file, so that no state of an earlier refusal can colour the next.
    NiftiReader reader;
    NiftiStatus status = openNiftiFixture(reader, name);
    if (!status.ok()) {
        // A refused open must leave the reader closed and holding no memory, as if it had never
        // been tried.
        EXPECT_FALSE(reader.isOpen());
        EXPECT_EQ(reader.heldBytes(), 0u);
        return status;
    }
    // An uncompressed file has no stream to check later, so its faults must all be found by the
    // open.
    EXPECT_TRUE(reader.info().compressed) << "only a gzip file is refused as it is read";
    // The slice size is known only from an opened header, hence the buffer is made after the early
    // return.
    std::vector<unsigned char> slice(static_cast<std::size_t>(reader.info().sliceBytes()));
    // The first failing slice ends the loop, so its status is the one returned and no later read
    // can replace it.
    for (std::int32_t z = 0; status.ok() && z < reader.info().dims[2]; ++z)
        status = reader.readRawSlice(z, slice.data(), slice.size());
    // Nothing is called after the last slice, so even a fault behind the image, such as a wrong
    // check sum in the trailer, has to be reported by the read of that slice at the latest.
    EXPECT_FALSE(status.ok()) << "every slice of a bad file read";
    return status;
}

}  // namespace

TEST(NiftiReaderBadFiles, EachIsRefusedWithItsReason)
{
    // The checks are EXPECT, not ASSERT, so one wrong row does not hide those after it; the trace
    // names the row that failed.
    for (const BadFile& file : kBadFiles) {
        SCOPED_TRACE(file.name);
        const NiftiStatus status = openFile(file.name);
        // Compared as integers so that a mismatch prints two readable numbers beside the reason.
        EXPECT_EQ(static_cast<int>(status.kind()), static_cast<int>(file.error)) << status.reason();
        // find gives npos when the expected part is absent; the text around it may change freely.
        EXPECT_NE(status.reason().find(file.reason), std::string::npos) << status.reason();
    }
}

TEST(NiftiReaderBadFiles, EachPairIsRefusedWithItsReason)
{
    // The same helper serves the pairs, as the fixture name selects the two-file open. For
    // missing.hdr the end of the expected text is the system's own wording for a file that does
    // not exist.
    for (const BadFile& file : kBadPairs) {
        SCOPED_TRACE(file.name);
        const NiftiStatus status = openFile(file.name);
        EXPECT_EQ(static_cast<int>(status.kind()), static_cast<int>(file.error)) << status.reason();
        EXPECT_NE(status.reason().find(file.reason), std::string::npos) << status.reason();
    }
}

TEST(NiftiReaderBadFiles, TheLibraryPrintsNothing)
{
    // Capture has to start before the first reader runs. It also takes in what googletest prints,
    // so an expectation that fails inside the loops makes the stdout check below fail too.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    for (const BadFile& file : kBadFiles)
        (void)openFile(file.name);  // only what it prints matters here
    for (const BadFile& file : kBadPairs)
        (void)openFile(file.name);
    // Good files are only opened here; none of their slices is read.
    for (const NiftiFixture& fixture : goodNiftiFixtures()) {
        NiftiReader reader;
        EXPECT_TRUE(openNiftiFixture(reader, fixture.name).ok()) << fixture.name;
    }
    // Fetching the text also ends the capture, so both streams must be fetched before the test
    // returns, or later output would stay hidden.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace slicegraft
