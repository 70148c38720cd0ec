// Bad runs: the reference files.

#include <filesystem>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/hostile_inputs.h"
#include "tests/bad_runs/output_values.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/expected_messages.h"
#include "tests/fixtures/fixture_compression.h"
#include "tests/fixtures/fixture_nesting.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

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

// The usual series, file 2 of 4 (at z = 14) with another Slice Location text,
// and a volume of its size: same-geometry mode.
Arguments sliceLocationOfFile2(RowSetup& setup, const std::string& location)
{
    std::vector<std::string> files;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4), &files));
    EXPECT_TRUE(setAttributeText(files[2], DCM_SliceLocation, location));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    return standardArguments();
}

// The usual series with one orientation in every file (or, with file2 set,
// in file 2 only), and a volume of another size: resliced mode.
Arguments orientation(RowSetup& setup, const std::string& cosines, bool file2Only)
{
    std::vector<std::string> files;
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = "1.2.826.0.1.3680043.2.1143.13";
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options, &files));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!file2Only || i == 2) {
            EXPECT_TRUE(setAttributeText(files[i], DCM_ImageOrientationPatient, cosines));
        }
    }
    EXPECT_TRUE(writeVolume(setup.path("vol"), 3, 3, 3));
    return standardArguments();
}

// A series written with its UID and image plane attributes as VR UN.
const char* const kUnknownVrSeries = "1.2.826.0.1.3680043.2.1143.17";

Arguments unknownVr(RowSetup& setup, int nx, int ny, int nz, bool chosen)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = kUnknownVrSeries;
    options.standardAttributesAsUnknownVr = true;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    Arguments arguments = standardArguments();
    if (chosen) {
        arguments.push_back("-u");
        arguments.push_back(kUnknownVrSeries);
    }
    return arguments;
}

// A 3 x 3 x 3 volume of 1 mm voxels resliced into the usual series: centred
// on its middle file (z = 12) by offsets of (8 + 1) * 1 / 2 - (3 + 1) * 1 / 2
// = 2.5 along rows and columns and (2 - 1) / 2 = 0.5 along the normal, slice b
// at k = b - 3 / 2 = b - 1 steps of 1 mm.
const std::vector<Position> kResliced3x3x3 = {{-117.5, -107.5, 11.5}, {-117.5, -107.5, 12.5}, {-117.5, -107.5, 13.5}};

Arguments sopClassOnlyInMeta(RowSetup& setup, int nx, int ny, int nz)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.sopClassOnlyInMeta = true;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    return standardArguments();
}

// The usual series and a volume of nx x ny x nz voxels; the run hook (hook)
// changes the named file at its fixed point of the run.
Arguments changedDuringTheRun(RowSetup& setup, int nx, int ny, int nz, const char* hook, const std::string& file)
{
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(8, 8, 4)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    setup.hookRun(hook, file);
    setup.hookRun("BAD_RUN_OUTPUT_FOLDER", "out");
    setup.changedOnPurpose.push_back(file);
    return standardArguments();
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

// A CT series of the usual geometry whose files end their private blocks
// with two empty elements, an empty private creator among them, as some
// de-identified series do; and a volume of its size.
Arguments withEmptyPrivateElements(RowSetup& setup, E_TransferSyntax syntax)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.modality = fixtures::Modality::CT;
    options.realisticExtras = true;
    options.emptyPrivateElements = true;
    options.transferSyntax = syntax;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(writeVolume(setup.path("vol"), 8, 8, 4));
    return standardArguments();
}

// The usual series with file 1 rewritten by change (same series), and a volume
// of nx x ny x nz voxels.
Arguments oneFileRewritten(RowSetup& setup, void (*change)(fixtures::SeriesOptions&), int nx, int ny, int nz)
{
    std::vector<std::string> files;
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = "1.2.826.0.1.3680043.2.1143.21";
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options, &files));
    change(options);
    EXPECT_TRUE(fixtures::writeReferenceFile(files[1], options, 1));
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    return standardArguments();
}

void twoFrames(fixtures::SeriesOptions& options)
{
    options.numberOfFrames = 2;
}
void markedJpeg2000(fixtures::SeriesOptions& options)
{
    options.markedJpeg2000 = true;
}

const char* const kTwoFramesRefusal =
    "\nError: Reference file ref/slice_0001.dcm is a multi-frame image (2 frames); reference files must hold one "
    "slice each";
const char* const kJpeg2000Refusal =
    "\nError: Reference file ref/slice_0001.dcm holds pixel data compressed as JPEG 2000 (Lossless only) "
    "(1.2.840.10008.1.2.4.90), which this program cannot decode";

// The usual series with pixels of bitsStored bits (signed or not), and a
// volume of its size (same geometry) or of 3 x 3 x 3 (resliced).
Arguments storedBits(RowSetup& setup, std::uint16_t bitsStored, bool signedPixels, bool resliced)
{
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.bitsStored = bitsStored;
    options.highBit = static_cast<std::uint16_t>(bitsStored - 1);
    options.pixelRepresentation = signedPixels ? 1 : 0;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), options));
    EXPECT_TRUE(resliced ? writeVolume(setup.path("vol"), 3, 3, 3) : writeVolume(setup.path("vol"), 8, 8, 4));
    return standardArguments();
}

// The output's Bits Stored, High Bit and Pixel Representation.
OutputCheck storedAs(const char* bitsStored, const char* highBit, const char* representation)
{
    return allOf({everyOutputHas(DCM_BitsStored, bitsStored), everyOutputHas(DCM_HighBit, highBit),
                  everyOutputHas(DCM_PixelRepresentation, representation)});
}

// A series of 6 rows and 8 columns and a volume of x by y by 4 voxels.
Arguments sixRowsEightColumns(RowSetup& setup, int x, int y)
{
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("ref"), seriesOf(6, 8, 4)));
    EXPECT_TRUE(writeVolume(setup.path("vol"), x, y, 4));
    return standardArguments();
}

// The 6 x 8 series' middle file (file 1) lies at (-120, -110, 12); a volume of
// 6 x 8 x 4 voxels of 1 mm, resliced, is centred on it by offsets of
// ((8 + 1) - (6 + 1)) / 2 = 1 along rows, ((6 + 1) - (8 + 1)) / 2 = -1 along
// columns and (2 - 1) / 2 = 0.5 along the normal, slice b at b - 4 / 2 steps.
const std::vector<Position> kTransposedResliced = {
    {-119.0, -111.0, 10.5}, {-119.0, -111.0, 11.5}, {-119.0, -111.0, 12.5}, {-119.0, -111.0, 13.5}};

const char* const kCutSeries = "1.2.826.0.1.3680043.2.1143.31";

// The series of options re-encoded file by file as the toolkit's tools do,
// and a volume of nx x ny x nz voxels.
Arguments compressedSeries(RowSetup& setup, const fixtures::SeriesOptions& options, fixtures::Compression compression,
                           int nx, int ny, int nz, std::vector<std::string>* files = nullptr)
{
    std::vector<std::string> plain;
    EXPECT_TRUE(fixtures::writeReferenceSeries(setup.path("plain"), options, &plain));
    fs::create_directories(setup.path("ref"));
    for (const std::string& file : plain) {
        const std::string compressed = setup.path("ref/" + fs::path(file).filename().string());
        EXPECT_TRUE(fixtures::recompressFile(file, compressed, compression)) << file;
        if (files != nullptr)
            files->push_back(compressed);
    }
    EXPECT_TRUE(writeVolume(setup.path("vol"), nx, ny, nz));
    return standardArguments();
}

void otherEchoTime(fixtures::SeriesOptions& options)
{
    options.echoTime = 90.0;
}

const char* const kDamagedSeries = "1.2.826.0.1.3680043.2.1143.32";

// The usual series in a compression, file 1's first fragment damaged at
// offset (its item tag, or its length), and a volume of the series' size,
// which the three files left reslice.
Arguments damagedFragment(RowSetup& setup, fixtures::Compression compression, std::size_t offset, std::uint32_t value)
{
    std::vector<std::string> files;
    fixtures::SeriesOptions options = seriesOf(8, 8, 4);
    options.seriesUid = kDamagedSeries;
    const Arguments arguments = compressedSeries(setup, options, compression, 8, 8, 4, &files);
    EXPECT_TRUE(damageFirstFragment(files[1], offset, value));
    return arguments;
}

// What a row whose file 1 is skipped for reason must report: three files of
// kDamagedSeries found, the skipped one named with its reason.
OutputCheck file1SkippedFor(const char* reason, const std::string& uid)
{
    return allOf({reportsFilesFound(3, uid), reportsText(skippedFilesReport(reason, {"ref/slice_0001.dcm"}))});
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
         0, "", "out", 3, reportsText(skippedFilesReport(kSkippedDoesNotLoad, {"ref/slice_0001.dcm"}))},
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
        {"rows_and_columns_above_the_pixel_data", [](RowSetup& s) { return claimedSize(s, 16, 16, 16, 16, 2); }, 1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 16 columns by 16 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"rows_and_columns_below_the_pixel_data", [](RowSetup& s) { return claimedSize(s, 4, 4, 4, 4, 2); }, 1,
         "\nError: Reference file ref/slice_0000.dcm has no uncompressed 16-bit pixel data of 4 columns by 4 rows"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"rows_and_columns_disagreeing_resliced", [](RowSetup& s) { return claimedSize(s, 16, 16, 3, 3, 3); }, 0, "",
         "out", 3},
        {"series_uid_of_70_characters", [](RowSetup& s) { return longSeriesUid(s, false); }, 0, "", "out", 4},
        {"series_uid_of_70_characters_chosen", [](RowSetup& s) { return longSeriesUid(s, true); }, 0, "", "out", 4},
        // An unusable Slice Location makes the order that of the positions.
        {"slice_location_nan_on_one_file", [](RowSetup& s) { return sliceLocationOfFile2(s, "NaN"); }, 0, "", "out", 4,
         graftedInOrder(4)},
        {"slice_location_overflowing_on_one_file", [](RowSetup& s) { return sliceLocationOfFile2(s, "1e309"); }, 0, "",
         "out", 4, graftedInOrder(4)},
        {"slice_location_empty_on_one_file", [](RowSetup& s) { return sliceLocationOfFile2(s, ""); }, 0, "", "out", 4,
         graftedInOrder(4)},
        {"slice_location_minus_infinity_on_one_file", [](RowSetup& s) { return sliceLocationOfFile2(s, "-inf"); }, 0,
         "", "out", 4, graftedInOrder(4)},
        {"slice_locations_disagreeing_with_the_positions",
         [](RowSetup& s) {
             // By Slice Location the files would lie at z = 10, 16, 12, 14.
             std::vector<std::string> files;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), seriesOf(8, 8, 4), &files));
             const char* const locations[] = {"1", "3", "4", "2"};
             for (std::size_t i = 0; i < files.size(); ++i)
                 EXPECT_TRUE(setAttributeText(files[i], DCM_SliceLocation, locations[i]));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return standardArguments();
         },
         0, "", "out", 4, graftedInOrder(4)},
        // A normal of no length would put every resliced slice at one position.
        {"orientation_all_zero", [](RowSetup& s) { return orientation(s, "0\\0\\0\\0\\0\\0", false); }, 1,
         kGeometryError, "out", kNoOutputFolder},
        {"orientation_rows_along_columns", [](RowSetup& s) { return orientation(s, "1\\0\\0\\1\\0\\0", false); }, 1,
         kGeometryError, "out", kNoOutputFolder},
        {"orientation_rows_against_columns", [](RowSetup& s) { return orientation(s, "1\\0\\0\\-1\\0\\0", false); }, 1,
         kGeometryError, "out", kNoOutputFolder},
        {"orientation_of_one_file_sagittal_resliced",
         [](RowSetup& s) { return orientation(s, "0\\1\\0\\0\\0\\-1", true); }, 1,
         "\nError: Reference series 1.2.826.0.1.3680043.2.1143.13 mixes image orientations (ref/slice_0002.dcm "
         "differs from ref/slice_0001.dcm); resliced output needs one orientation",
         "out", kNoOutputFolder},
        {"orientation_of_one_file_sagittal_same_geometry",
         [](RowSetup& s) {
             // Same-geometry mode does not use the orientation.
             Arguments arguments = orientation(s, "0\\1\\0\\0\\0\\-1", true);
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return arguments;
         },
         0, "", "out", 4, graftedInOrder(4)},
        // Attributes that arrive as UN read with their dictionary VR.
        {"unknown_vr_attributes", [](RowSetup& s) { return unknownVr(s, 8, 8, 4, false); }, 0, "", "out", 4,
         allOf({reportsFilesFound(4, kUnknownVrSeries), graftedInOrder(4)})},
        {"unknown_vr_attributes_series_chosen", [](RowSetup& s) { return unknownVr(s, 8, 8, 4, true); }, 0, "", "out",
         4, allOf({reportsFilesFound(4, kUnknownVrSeries), graftedInOrder(4)})},
        {"unknown_vr_attributes_resliced", [](RowSetup& s) { return unknownVr(s, 3, 3, 3, false); }, 0, "", "out", 3,
         positionsAre(kResliced3x3x3)},
        // A file that is a pipe by the time it loads is skipped, without waiting.
        {"reference_file_replaced_by_a_pipe_after_listing",
         [](RowSetup& s) {
             return changedDuringTheRun(s, 8, 8, 3, "BAD_RUN_PIPE_AFTER_LISTING", "ref/slice_0002.dcm");
         },
         0, "", "out", 3,
         allOf({positionsAre({{-120, -110, 10}, {-120, -110, 12}, {-120, -110, 16}}),
                reportsText(skippedFilesReport(kSkippedNotRegular, {"ref/slice_0002.dcm"}))})},
        // A file changed after loading is refused before a slice is made from it.
        {"reference_file_changed_after_loading",
         [](RowSetup& s) {
             return changedDuringTheRun(s, 8, 8, 4, "BAD_RUN_GROW_BEFORE_OUTPUT", "ref/slice_0002.dcm");
         },
         1,
         "\nError: Reference file ref/slice_0002.dcm changed during the run"
         "\nError: Error writing ref/slice_0002.dcm",
         "out", 2},
        {"reference_file_changed_after_loading_resliced",
         [](RowSetup& s) {
             return changedDuringTheRun(s, 3, 3, 3, "BAD_RUN_GROW_BEFORE_OUTPUT", "ref/slice_0000.dcm");
         },
         1,
         "\nError: Reference file ref/slice_0000.dcm changed during the run"
         "\nError: Error writing ref/slice_0000.dcm",
         "out", 0},
        {"other_reference_file_changed_after_loading_resliced",
         [](RowSetup& s) {
             return changedDuringTheRun(s, 3, 3, 3, "BAD_RUN_GROW_BEFORE_OUTPUT", "ref/slice_0002.dcm");
         },
         0, "", "out", 3, positionsAre(kResliced3x3x3)},
        // The class of a dataset without SOP Class UID comes from its meta header.
        {"sop_class_only_in_the_meta_header", [](RowSetup& s) { return sopClassOnlyInMeta(s, 8, 8, 4); }, 0, "", "out",
         4, sopClassInBothPlaces(UID_MRImageStorage)},
        {"sop_class_only_in_the_meta_header_resliced", [](RowSetup& s) { return sopClassOnlyInMeta(s, 3, 3, 3); }, 0,
         "", "out", 3, sopClassInBothPlaces(UID_MRImageStorage)},
        // The deeply nested file is skipped like any file that does not load.
        {"sequences_nested_10000_deep_in_another_series", [](RowSetup& s) { return withDeeplyNestedFile(s, false); }, 0,
         "", "out", 4},
        {"sequences_nested_10000_deep_in_the_series", [](RowSetup& s) { return withDeeplyNestedFile(s, true); }, 0, "",
         "out", 4, reportsText(skippedFilesReport(kSkippedTooDeep, {"ref/deep.dcm"}))},
        // Empty values are read, not taken for what the nesting scan cannot follow.
        {"empty_private_creator_in_every_file",
         [](RowSetup& s) { return withEmptyPrivateElements(s, EXS_LittleEndianExplicit); }, 0, "", "out", 4},
        {"empty_private_creator_in_every_file_implicit",
         [](RowSetup& s) { return withEmptyPrivateElements(s, EXS_LittleEndianImplicit); }, 0, "", "out", 4},
        // Refused before anything is written, in either mode.
        {"multi_frame_reference_file", [](RowSetup& s) { return oneFileRewritten(s, twoFrames, 8, 8, 4); }, 1,
         kTwoFramesRefusal, "out", kNoOutputFolder},
        {"multi_frame_reference_file_resliced", [](RowSetup& s) { return oneFileRewritten(s, twoFrames, 3, 3, 3); }, 1,
         kTwoFramesRefusal, "out", kNoOutputFolder},
        {"enhanced_multi_frame_reference",
         [](RowSetup& s) {
             // Its plane attributes sit in functional groups, none at the top.
             fixtures::SeriesOptions options = seriesOf(8, 8, 1);
             options.numberOfFrames = 12;
             options.omitPosition = true;
             options.omitOrientation = true;
             options.omitSliceLocation = true;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 12));
             return standardArguments();
         },
         1,
         "\nError: Reference file ref/slice_0000.dcm is a multi-frame image (12 frames); reference files must hold "
         "one slice each",
         "out", kNoOutputFolder},
        // The stored bits must hold 0..2048: 12 unsigned, 13 signed; fewer
        // become 16 unsigned, in both modes.
        {"bits_stored_11_unsigned_widened", [](RowSetup& s) { return storedBits(s, 11, false, false); }, 0, "", "out",
         4, storedAs("16", "15", "0")},
        {"bits_stored_11_unsigned_widened_resliced", [](RowSetup& s) { return storedBits(s, 11, false, true); }, 0, "",
         "out", 3, storedAs("16", "15", "0")},
        {"bits_stored_12_unsigned_kept", [](RowSetup& s) { return storedBits(s, 12, false, false); }, 0, "", "out", 4,
         storedAs("12", "11", "0")},
        {"bits_stored_12_unsigned_kept_resliced", [](RowSetup& s) { return storedBits(s, 12, false, true); }, 0, "",
         "out", 3, storedAs("12", "11", "0")},
        {"bits_stored_12_signed_widened", [](RowSetup& s) { return storedBits(s, 12, true, false); }, 0, "", "out", 4,
         storedAs("16", "15", "0")},
        {"bits_stored_12_signed_widened_resliced", [](RowSetup& s) { return storedBits(s, 12, true, true); }, 0, "",
         "out", 3, storedAs("16", "15", "0")},
        {"bits_stored_13_signed_kept", [](RowSetup& s) { return storedBits(s, 13, true, false); }, 0, "", "out", 4,
         storedAs("13", "12", "1")},
        {"bits_stored_13_signed_kept_resliced", [](RowSetup& s) { return storedBits(s, 13, true, true); }, 0, "", "out",
         3, storedAs("13", "12", "1")},
        // A reference of other rows than columns: the volume of its columns
        // by its rows is its grid, the transposed one is resliced.
        {"rows_and_columns_unequal_same_geometry", [](RowSetup& s) { return sixRowsEightColumns(s, 8, 6); }, 0, "",
         "out", 4, allOf({graftedInOrder(4), everyOutputHas(DCM_Rows, "6"), everyOutputHas(DCM_Columns, "8")})},
        {"rows_and_columns_unequal_transposed_resliced", [](RowSetup& s) { return sixRowsEightColumns(s, 6, 8); }, 0,
         "", "out", 4,
         allOf({positionsAre(kTransposedResliced), everyOutputHas(DCM_Rows, "8"), everyOutputHas(DCM_Columns, "6")})},
        // Compressed references: their pixel data are replaced, never
        // decoded; the outputs are explicit VR little endian.
        {"rle_reference",
         [](RowSetup& s) { return compressedSeries(s, seriesOf(8, 8, 4), fixtures::Compression::Rle, 8, 8, 4); }, 0, "",
         "out", 4, allOf({graftedInOrder(4), writtenAs(UID_LittleEndianExplicitTransferSyntax)})},
        {"jpeg_lossless_reference_resliced",
         [](RowSetup& s) {
             return compressedSeries(s, seriesOf(8, 8, 4), fixtures::Compression::JpegLossless, 3, 3, 3);
         },
         0, "", "out", 3, allOf({positionsAre(kResliced3x3x3), writtenAs(UID_LittleEndianExplicitTransferSyntax)})},
        {"rle_reference_file_cut_inside_its_pixel_data",
         [](RowSetup& s) {
             // As an uncompressed one: the cut file is left out; the three
             // others match the volume.
             std::vector<std::string> files;
             fixtures::SeriesOptions options = seriesOf(64, 64, 4);
             options.seriesUid = kCutSeries;
             const Arguments arguments = compressedSeries(s, options, fixtures::Compression::Rle, 64, 64, 3, &files);
             EXPECT_TRUE(cutFile(files[1], fs::file_size(files[1]) - 2000));
             return arguments;
         },
         0, "", "out", 3, allOf({reportsFilesFound(3, kCutSeries), writtenAs(UID_LittleEndianExplicitTransferSyntax)})},
        // Files skipped amid the series: the three left reslice the volume
        // as before, and the run says which file was skipped and why.
        {"rle_reference_file_with_a_damaged_fragment_tag",
         [](RowSetup& s) { return damagedFragment(s, fixtures::Compression::Rle, 0, 0); }, 0, "", "out", 4,
         file1SkippedFor(kSkippedDoesNotLoad, kDamagedSeries)},
        {"jpeg_ls_reference_file_with_a_damaged_fragment_length",
         [](RowSetup& s) { return damagedFragment(s, fixtures::Compression::JpegLsLossless, 4, 0x7FFFFFF0); }, 0, "",
         "out", 4, file1SkippedFor(kSkippedDoesNotLoad, kDamagedSeries)},
        {"reference_file_with_a_sequence_without_its_delimiter",
         [](RowSetup& s) {
             std::vector<std::string> files;
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.seriesUid = kDamagedSeries;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options, &files));
             EXPECT_TRUE(fixtures::appendNestedSequence(files[1], 1, options.transferSyntax));
             constexpr std::uintmax_t kSequenceDelimiterLength = 8;
             EXPECT_TRUE(cutFile(files[1], fs::file_size(files[1]) - kSequenceDelimiterLength));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             return standardArguments();
         },
         0, "", "out", 4, file1SkippedFor(kSkippedDoesNotLoad, kDamagedSeries)},
        {"unreadable_reference_file",
         [](RowSetup& s) {
             fixtures::SeriesOptions options = seriesOf(8, 8, 4);
             options.seriesUid = kDamagedSeries;
             EXPECT_TRUE(fixtures::writeReferenceSeries(s.path("ref"), options));
             EXPECT_TRUE(writeVolume(s.path("vol"), 8, 8, 4));
             s.makeUnreadable("ref/slice_0001.dcm");
             return standardArguments();
         },
         0, "", "out", 4, file1SkippedFor(kSkippedCannotOpen, kDamagedSeries)},
        {"reference_file_of_another_echo_time", [](RowSetup& s) { return oneFileRewritten(s, otherEchoTime, 8, 8, 4); },
         0, "", "out", 4, file1SkippedFor(kSkippedOtherEchoTime, "1.2.826.0.1.3680043.2.1143.21")},
        {"jpeg_2000_reference_file", [](RowSetup& s) { return oneFileRewritten(s, markedJpeg2000, 8, 8, 4); }, 1,
         kJpeg2000Refusal, "out", kNoOutputFolder},
        {"jpeg_2000_reference_file_resliced", [](RowSetup& s) { return oneFileRewritten(s, markedJpeg2000, 3, 3, 3); },
         1, kJpeg2000Refusal, "out", kNoOutputFolder},

    };
}

}  // namespace badruns

}  // namespace slicegraft
