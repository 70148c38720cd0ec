/*
 * Exercises two slice writers, one that reslices a volume into a template file and one that puts
 * slices back into files of the same geometry, by saving DICOM files and reading them back. Voxels
 * are filled with their own linear index, so each expected pixel word tells which voxel it came
 * from. A writer gets a DcmFileFormat, the volume words, a SeriesOutput and a SliceAttempt; on
 * success the attempt holds the path that the test reloads, and on refusal the status gives a kind
 * and a reason while the folder stays empty. The tests share no state beyond the output folder
 * names they use.
 */
#include <algorithm>
#include <filesystem>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include "pixels/pixel_words.h"
#include "tests/support/dicom_values.h"
#include "tests/support/in_memory_reference.h"
#include "writing/resliced_layouts.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

// Gives each voxel the value x + X * (y + Y * z), with x running fastest. In a 3 x 2 x 2 volume
// voxel (2, 1, 1) holds 2 + 3 * (1 + 2 * 1) = 11. The float cast is exact for volumes this small.
float indexValue(int index)
{
    return static_cast<float>(index);
}

CentredPlacement axialGeometry(std::uint16_t X, std::uint16_t Y, std::uint16_t Z)
{
    CentredPlacement g;
    g.volumeDims[0] = X;
    g.volumeDims[1] = Y;
    g.volumeDims[2] = Z;
    g.volumeVoxelSize[0] = 0.9375;
    g.volumeVoxelSize[1] = 0.5;
    g.volumeVoxelSize[2] = 2.0;
    g.sliceNormal.z = 1.0;
    g.outputOrigin.x = -120.0;
    g.outputOrigin.y = -110.0;
    g.outputOrigin.z = 35.0;
    // Start of the running slice location for an axial normal: slice i is expected at 10 + 2 * i.
    g.sliceLocationBase = 10.0;
    return g;
}

SeriesOutput outputInto(const std::string& folder)
{
    SeriesOutput output;
    output.outputRoot = folder;
    output.seriesUid = "1.2.826.0.1.7";
    return output;
}

// Calls the packing step alone, with no DICOM file involved, so a wrong order here points at the
// reversal and not at the saving.
TEST(PackReslicedPixels, ReversesAllThreeAxes)
{
    // 3 x 2 x 2 voxels valued by index: slice 0 comes from z = 1, rows and
    // columns reversed.
    TestVolume volume(3, 2, 2, indexValue);
    std::uint16_t words[6];
    ASSERT_TRUE(packReslicedPixels(volume.words, 0, words));
    // The first word is the far corner of z = 1, voxel (2, 1, 1) = 11, and the last is voxel (0,
    // 0, 1) = 6.
    const std::uint16_t expected[6] = {11, 10, 9, 8, 7, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(words[i], expected[i]) << i;
    // Packs into the same array again, so the values of slice 0 must be overwritten. Slice 1 takes
    // z = 0, whose voxels 0 to 5 come out as 5 to 0.
    ASSERT_TRUE(packReslicedPixels(volume.words, 1, words));
    EXPECT_EQ(words[0], 5);
    EXPECT_EQ(words[5], 0);
}

TEST(WriteReslicedSlice, WritesGeometryAndReversedPixels)
{
    const std::string folder = freshFolder("out");
    std::unique_ptr<DcmFileFormat> templateFile = InMemoryReference().make();
    TestVolume volume(3, 2, 40, indexValue);
    CentredPlacement g = axialGeometry(3, 2, 40);
    SeriesOutput output = outputInto(folder);
    SliceAttempt attempt{"ref-0", {}, ""};
    std::vector<std::uint16_t> buffer;

    // An ASSERT and not an EXPECT, because attempt.outputPath is needed for the reload that
    // follows.
    ASSERT_TRUE(writeReslicedSlice(*templateFile, volume.words, 0, g, output, attempt, buffer).ok());
    DcmFileFormat saved;
    ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
    DcmDataset* d = saved.getDataset();
    // Columns come before rows in this attribute: 3 is the volume's x size and 2 its y size.
    EXPECT_EQ(valueText(d, DCM_AcquisitionMatrix), "0\\3\\2\\0");
    EXPECT_EQ(valueText(d, DCM_Rows), "2");
    EXPECT_EQ(valueText(d, DCM_Columns), "3");
    // Between rows (vy) first, then between columns (vx).
    EXPECT_EQ(valueText(d, DCM_PixelSpacing), "0.500000\\0.937500");
    // k = 0 - 40/2 = -20 steps of 2 mm along (0, 0, 1) from the origin.
    EXPECT_EQ(valueText(d, DCM_ImagePositionPatient), "-120.00000000000\\-110.00000000000\\-5.00000000000");
    // The slice location text is filled up to 16 characters, the limit of a DICOM decimal string.
    // Two digits and the point leave room for 13 decimals.
    EXPECT_EQ(valueText(d, DCM_SliceLocation), "10.0000000000000");
    EXPECT_EQ(valueText(d, DCM_SliceThickness), "2.000000");
    EXPECT_EQ(valueText(d, DCM_ImageOrientationPatient), "1\\0\\0\\0\\1\\0");
    // Instance numbers count from 1 while the slice index counts from 0.
    EXPECT_EQ(valueText(d, DCM_InstanceNumber), "1");
    DcmElement* pixelData = nullptr;
    ASSERT_TRUE(d->findAndGetElement(DCM_PixelData, pixelData).good());
    EXPECT_EQ(pixelData->getVR(), EVR_OW);
    const std::vector<Uint16> words = pixelWords(d);
    ASSERT_EQ(words.size(), 6u);
    // Slice 0 comes from the last plane, z = 40 - 1 - 0 = 39, and its first word is 2 + 3 * (1 + 2
    // * 39) = 239.
    EXPECT_EQ(words[0], 3 * 2 * 39 + 5);  // voxel (2, 1, 39)
    EXPECT_EQ(words[5], 3 * 2 * 39);      // voxel (0, 0, 39)

    // Template, attempt and buffer are reused from slice to slice, so what slice 0 left in them
    // must not reach the later files. After these two calls attempt.outputPath names the file of
    // slice 2.
    ASSERT_TRUE(writeReslicedSlice(*templateFile, volume.words, 1, g, output, attempt, buffer).ok());
    ASSERT_TRUE(writeReslicedSlice(*templateFile, volume.words, 2, g, output, attempt, buffer).ok());
    ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
    // Slice 2 is at 10 + 2 * 2 = 14, counted from sliceLocationBase. Its position has k = 2 - 20 =
    // -18, so z = 35 - 36 = -1; location and position z are separate values for an axial normal.
    EXPECT_EQ(valueText(saved.getDataset(), DCM_SliceLocation), "14.0000000000000");
    EXPECT_EQ(valueText(saved.getDataset(), DCM_ImagePositionPatient),
              "-120.00000000000\\-110.00000000000\\-1.00000000000");
    EXPECT_EQ(valueText(saved.getDataset(), DCM_InstanceNumber), "3");
    // Each slice brings its own pixels, also into the words the slice before put.
    const std::vector<Uint16> third = pixelWords(saved.getDataset());
    ASSERT_EQ(third.size(), 6u);
    EXPECT_EQ(third[0], 3 * 2 * 37 + 5);  // voxel (2, 1, 37)
    EXPECT_EQ(third[5], 3 * 2 * 37);      // voxel (0, 0, 37)
}

// Checks that the step uses the z voxel size even when the normal points along x. Had it used the
// x voxel size, the shift would be -20 * 0.9375 = -18.75 mm and not -40 mm.
TEST(WriteReslicedSlice, StepsAlongTheNormalByTheSliceThickness)
{
    // A sagittal normal: k = -20 moves x by -40 mm whatever vx and vy are.
    const std::string folder = freshFolder("out");
    std::unique_ptr<DcmFileFormat> templateFile = InMemoryReference().make();
    TestVolume volume(2, 2, 40, indexValue);
    CentredPlacement g = axialGeometry(2, 2, 40);
    g.sliceNormal.x = 1.0;
    g.sliceNormal.z = 0.0;
    // The expected x is 12.5 - 40 = -27.5, while y and z keep the origin's values because the
    // normal has no part along them.
    g.outputOrigin.x = 12.5;
    SeriesOutput output = outputInto(folder);
    SliceAttempt attempt{"ref-0", {}, ""};
    std::vector<std::uint16_t> buffer;
    ASSERT_TRUE(writeReslicedSlice(*templateFile, volume.words, 0, g, output, attempt, buffer).ok());
    DcmFileFormat saved;
    ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
    EXPECT_EQ(valueText(saved.getDataset(), DCM_ImagePositionPatient),
              "-27.50000000000\\-110.00000000000\\35.00000000000");
    // Across z the location is the position along the normal: -27.5 * 1.
    EXPECT_EQ(valueText(saved.getDataset(), DCM_SliceLocation), "-27.500000000000");  // 16 characters: twelve decimals
}

// Both attributes are optional: the writer replaces them when the template has them and does not
// add them when it lacks them.
TEST(WriteReslicedSlice, NamesTheNewSliceStepAndCountWhereTheTemplateHasThem)
{
    for (bool templateHasThem : {true, false}) {
        SCOPED_TRACE(templateHasThem);
        const std::string folder = freshFolder("out");
        std::unique_ptr<DcmFileFormat> templateFile = InMemoryReference().make();
        if (templateHasThem) {
            // The old values 1.25 and 300 differ from the new ones, so a value carried over from
            // the template would be noticed.
            templateFile->getDataset()->putAndInsertString(DCM_SpacingBetweenSlices, "1.25");
            templateFile->getDataset()->putAndInsertString(DCM_ImagesInAcquisition, "300");
        }
        TestVolume volume(3, 2, 40, indexValue);
        SeriesOutput output = outputInto(folder);
        SliceAttempt attempt{"ref-0", {}, ""};
        std::vector<std::uint16_t> buffer;
        ASSERT_TRUE(
            writeReslicedSlice(*templateFile, volume.words, 0, axialGeometry(3, 2, 40), output, attempt, buffer).ok());
        DcmFileFormat saved;
        ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
        EXPECT_EQ(saved.getDataset()->tagExists(DCM_SpacingBetweenSlices), templateHasThem);
        EXPECT_EQ(saved.getDataset()->tagExists(DCM_ImagesInAcquisition), templateHasThem);
        if (templateHasThem) {
            // The step is the volume's z voxel size, 2.0, and the count is its z dimension, 40.
            EXPECT_EQ(valueText(saved.getDataset(), DCM_SpacingBetweenSlices), "2.000000");
            EXPECT_EQ(valueText(saved.getDataset(), DCM_ImagesInAcquisition), "40");
        }
    }
}

// The pixel value attributes describe each saved file's own pixels, in both
// writers, and the series attributes the run's range.
TEST(SliceWriters, DescribeThePixelsTheyWrite)
{
    for (bool resliced : {false, true}) {
        SCOPED_TRACE(resliced ? "resliced" : "same geometry");
        const std::string folder = freshFolder("out");
        std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
        DcmDataset* d = file->getDataset();
        // The VR is given explicitly because these tags may be either US or SS in the data
        // dictionary. The value 7 is neither the slice's 16 or 31 nor the series' 0 or 31, so an
        // attribute left as it was shows up.
        d->putAndInsertUint16(DcmTag(DCM_SmallestImagePixelValue, EVR_US), 7);
        d->putAndInsertUint16(DcmTag(DCM_LargestImagePixelValue, EVR_US), 7);
        d->putAndInsertUint16(DcmTag(DCM_LargestPixelValueInSeries, EVR_US), 7);
        TestVolume volume(4, 4, 2, indexValue);
        SeriesOutput output = outputInto(folder);
        SliceAttempt attempt{"ref-0", {}, ""};
        PixelValueRange series;
        // The range covers the whole volume, 0 to 31. It travels to the writers through
        // output.pixels, apart from the range of the single slice.
        ASSERT_TRUE(scanPixelWords(volume.words, series));
        output.pixels.seriesPixels = series;
        std::vector<std::uint16_t> buffer;
        // Slice 1 of either: voxels 16 to 31.
        const OutputStatus written = resliced
            ? writeReslicedSlice(*file, volume.words, 0, axialGeometry(4, 4, 2), output, attempt, buffer)
            : writeSameGeometrySlice(1, *file, volume.words, output, attempt);
        ASSERT_TRUE(written.ok()) << written.reason();
        DcmFileFormat saved;
        ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
        EXPECT_EQ(valueText(saved.getDataset(), DCM_SmallestImagePixelValue), "16");
        EXPECT_EQ(valueText(saved.getDataset(), DCM_LargestImagePixelValue), "31");
        EXPECT_EQ(valueText(saved.getDataset(), DCM_LargestPixelValueInSeries), "31");
        // The template had no smallest series value, so none is added, although the run's range
        // contains one.
        EXPECT_FALSE(saved.getDataset()->tagExists(DCM_SmallestPixelValueInSeries));
    }
}

// One pixel format of the reference file and what both writers must make of it. The expected
// values are strings because they are compared with the text read from the saved file.
struct FormatCase {
    const char* name;
    unsigned short bitsAllocated, samplesPerPixel, bitsStored, pixelRepresentation;
    OutputFailure failure;         // None when accepted
    const char* reason;            // the writer's reason when refused
    const char* outputBitsStored;  // when accepted
    const char* outputRepresentation;
};

// Unsigned 12 bit and signed 16 bit descriptions are kept. The other accepted rows, unsigned 10
// bit and signed 12 bit, come out as unsigned 16 bit. The refused rows do not have 16 bits
// allocated, and the colour row also has three samples per pixel.
const FormatCase kFormats[] = {
    {"12 bit unsigned", 16, 1, 12, 0, OutputFailure::None, "", "12", "0"},
    {"16 bit signed", 16, 1, 16, 1, OutputFailure::None, "", "16", "1"},
    {"10 bit unsigned widened", 16, 1, 10, 0, OutputFailure::None, "", "16", "0"},
    {"12 bit signed widened", 16, 1, 12, 1, OutputFailure::None, "", "16", "0"},
    {"8 bit", 8, 1, 8, 0, OutputFailure::UnsupportedPixelFormat,
     "Current BitsAllocated: 8, SamplesPerPixel: 1. Supported values: 16, 1", "", ""},
    {"colour", 8, 3, 8, 0, OutputFailure::UnsupportedPixelFormat,
     "Current BitsAllocated: 8, SamplesPerPixel: 3. Supported values: 16, 1", "", ""},
};

TEST(SliceWriters, AcceptSingleSample16BitAndDescribeTheirPixels)
{
    for (const FormatCase& c : kFormats) {
        for (bool resliced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (resliced ? " resliced" : " same geometry"));
            const std::string folder = freshFolder(resliced ? "r" : "s");
            InMemoryReference reference;
            reference.bitsAllocated = c.bitsAllocated;
            reference.samplesPerPixel = c.samplesPerPixel;
            reference.bitsStored = c.bitsStored;
            reference.pixelRepresentation = c.pixelRepresentation;
            std::unique_ptr<DcmFileFormat> file = reference.make();
            TestVolume volume(4, 4, 2, indexValue);
            SeriesOutput output = outputInto(folder);
            SliceAttempt attempt{"ref-0", {}, ""};
            std::vector<std::uint16_t> buffer;
            // Capturing must end before the next round starts it again, since GoogleTest allows
            // one stderr capture at a time. It is therefore read back right after the write, ahead
            // of the branch for refused formats.
            testing::internal::CaptureStderr();
            const OutputStatus written = resliced
                ? writeReslicedSlice(*file, volume.words, 0, axialGeometry(4, 4, 2), output, attempt, buffer)
                : writeSameGeometrySlice(0, *file, volume.words, output, attempt);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "only the driver prints";
            EXPECT_EQ(written.kind(), c.failure);
            EXPECT_EQ(written.reason(), c.reason);
            // A refused row has an empty outputBitsStored, on which std::stoi below would throw,
            // so the loop has to move on here.
            if (!written.ok()) {
                EXPECT_EQ(failedFileOf(attempt), "ref-0");
                EXPECT_TRUE(std::filesystem::is_empty(folder));
                continue;
            }
            DcmFileFormat saved;
            ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
            EXPECT_EQ(valueText(saved.getDataset(), DCM_BitsStored), c.outputBitsStored);
            EXPECT_EQ(valueText(saved.getDataset(), DCM_PixelRepresentation), c.outputRepresentation);
            // The high bit follows from the bits stored: 12 gives 11, and 16 gives 15.
            EXPECT_EQ(valueText(saved.getDataset(), DCM_HighBit), std::to_string(std::stoi(c.outputBitsStored) - 1));
        }
    }
}

TEST(WriteSameGeometrySlice, CopiesTheSliceWithoutReversal)
{
    // 4 columns, 3 rows, 6 slices: pixel (row 2, column 1) of slice 5 is voxel
    // (1, 2, 5) and lands in word 4*2 + 1 = 9.
    const std::string folder = freshFolder("out");
    InMemoryReference reference;
    // Rows and columns match the volume's y and x sizes; a reference of another size would be
    // refused. Making them unequal lets a swap of the two show up.
    reference.rows = 3;
    reference.columns = 4;
    std::unique_ptr<DcmFileFormat> file = reference.make();
    TestVolume volume(4, 3, 6, indexValue);
    SeriesOutput output = outputInto(folder);
    SliceAttempt attempt{"ref-0", {}, ""};
    ASSERT_TRUE(writeSameGeometrySlice(5, *file, volume.words, output, attempt).ok());
    DcmFileFormat saved;
    ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
    DcmDataset* d = saved.getDataset();
    const std::vector<Uint16> words = pixelWords(d);
    ASSERT_EQ(words.size(), 12u);
    // Voxel (1, 2, 5) is 1 + 4 * (2 + 3 * 5) = 69. With reversed axes this word would hold another
    // voxel.
    EXPECT_EQ(words[9], 1 + 4 * (2 + 3 * 5));
    EXPECT_EQ(words[0], 4 * 3 * 5);
    EXPECT_EQ(valueText(d, DCM_InstanceNumber), "6");
    // Position, location and spacing keep the reference's short text, without the padded decimals
    // that the reslicing writer produces, because the geometry does not change.
    EXPECT_EQ(valueText(d, DCM_ImagePositionPatient), "-120\\-110\\35");
    EXPECT_EQ(valueText(d, DCM_SliceLocation), "10");
    EXPECT_EQ(valueText(d, DCM_PixelSpacing), "1\\1");
    // The file name starts with the zero-based slice index padded to three digits, so 005 goes
    // with instance number 6.
    EXPECT_EQ(std::filesystem::path(attempt.outputPath).filename().string().substr(0, 4), "005_");
}

// A slice is written only into a reference whose pixel data has the same shape. The 4 x 4 slice
// needs 16 words, while the cases offer none or 3 * 4 = 12.
TEST(WriteSameGeometrySlice, RefusesPixelDataItCannotHold)
{
    struct Case {
        const char* name;
        bool withPixelData;
        unsigned short rows, columns;  // of the reference file; the volume is 4 x 4
    };
    const Case cases[] = {
        {"no pixel data", false, 4, 4},
        {"fewer rows", true, 3, 4},
        {"narrower rows", true, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = freshFolder("out");
        InMemoryReference reference;
        reference.withPixelData = c.withPixelData;
        reference.rows = c.rows;
        reference.columns = c.columns;
        std::unique_ptr<DcmFileFormat> file = reference.make();
        TestVolume volume(4, 4, 1, indexValue);
        SeriesOutput output = outputInto(folder);
        SliceAttempt attempt{"ref-0", {}, ""};
        const OutputStatus written = writeSameGeometrySlice(0, *file, volume.words, output, attempt);
        EXPECT_EQ(written.kind(), OutputFailure::PixelDataMismatch);
        // rfind with position 0 tests for a prefix: the reason must begin with the reference's
        // name, and the rest of its wording is left open.
        EXPECT_EQ(written.reason().rfind("Reference file ref-0 ", 0), 0u) << written.reason();
        EXPECT_EQ(failedFileOf(attempt), "ref-0");
        // The refusal must come before a file is created, or must leave none behind.
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST(WriteSameGeometrySlice, RefusesASliceOutsideTheVolume)
{
    // A volume of 2 slices has no slice 2 (nor -1) to put into the reference
    // file: the file would go out with the reference's own pixels.
    for (const std::int32_t s : {-1, 2}) {
        SCOPED_TRACE(s);
        const std::string folder = freshFolder("out");
        std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
        TestVolume volume(4, 4, 2, indexValue);
        const SeriesOutput output = outputInto(folder);
        SliceAttempt attempt{"ref-0", {}, ""};
        const OutputStatus written = writeSameGeometrySlice(s, *file, volume.words, output, attempt);
        EXPECT_EQ(written.kind(), OutputFailure::SliceOutOfRange);
        // The reason quotes the index as it was passed, sign included: "Slice -1 is outside the
        // volume's 2 slices".
        EXPECT_EQ(written.reason(), "Slice " + std::to_string(s) + " is outside the volume's 2 slices");
        EXPECT_EQ(failedFileOf(attempt), "ref-0");
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

}  // namespace

}  // namespace slicegraft
