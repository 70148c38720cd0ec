/*
 * Runs the program end to end on small synthetic DICOM series and Analyze volumes, then checks
 * what it prints, which files it writes, and what tags and pixels those files hold. A typical test
 * fills its scratch folder with a reference series and a volume, calls run, lists the output with
 * filesIn and reads it back with load, text and pixels. The expected positions, slice locations
 * and voxel indices are worked out by hand from the inputs, so changing a size, spacing or slice
 * count in a test means working them out again.
 */
#include <filesystem>
#include <limits>
#include <set>
#include <utility>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "tests/e2e/e2e_fixture.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// An axial MR series of 8 x 8 pixels at 1 mm, 2 mm slices at z = 10, 12, ...
fixtures::SeriesOptions axialSeries(int sliceCount)
{
    // Fields not set here keep the SeriesOptions defaults, and the tests lean on them: the first
    // pixel at x = -120 and y = -110 enters the positions they compare.
    fixtures::SeriesOptions options;
    options.rows = 8;
    options.columns = 8;
    options.sliceCount = sliceCount;
    options.seriesUid = "1.2.826.0.1.3680043.2.1125.1";
    options.echoTime = 20.0;
    return options;
}

// The tags whose values differ between two datasets, or that one lacks.
std::set<DcmTagKey> differingTags(DcmItem* a, DcmItem* b)
{
    std::set<DcmTagKey> tags;
    // Each dataset takes a turn as the one walked, so a tag held by only one of them is found
    // whichever it is. The set absorbs a tag that both passes report.
    for (DcmItem* one : {a, b}) {
        DcmItem* other = one == a ? b : a;
        for (unsigned long i = 0; i < one->card(); ++i) {
            DcmElement* element = one->getElement(i);
            const DcmTagKey tag = element->getTag();
            DcmElement* twin = nullptr;
            if (other->findAndGetElement(tag, twin).bad() || twin == nullptr) {
                tags.insert(tag);
                continue;
            }
            // Sequences and pixel data are compared by length alone. Pixel data of equal length
            // but other values goes unreported, which is why the tests compare the pixel words
            // themselves.
            if (element->getVR() == EVR_SQ || tag == DCM_PixelData) {
                if (element->getLength() != twin->getLength())
                    tags.insert(tag);
                continue;
            }
            // The string array joins all values of an element with backslashes, so a change in a
            // later value shows as well as one in the first.
            OFString x, y;
            element->getOFStringArray(x);
            twin->getOFStringArray(y);
            if (x != y)
                tags.insert(tag);
        }
    }
    return tags;
}

// Builds the complete error stream of a successful run. The tests compare it for equality, so one
// extra message fails them. Progress entries begin with a carriage return and have no newline
// between them: (4, 4, uid, 3) gives four reading entries, the line with the count, three writing
// entries and a final newline.
std::string stderrOfCompleteRun(int listed, int found, const std::string& uid, int written)
{
    std::string text = "\nReading DICOM dir...\n";
    for (int i = 1; i <= listed; ++i)
        text += "\rReading file " + std::to_string(i) + " out of " + std::to_string(listed);
    text += "\n" + std::to_string(found) + " files found for series " + uid;
    text += "\nWriting DICOM...\n";
    for (int i = 1; i <= written; ++i)
        text += "\rWriting file " + std::to_string(i) + " out of " + std::to_string(written);
    return text + "\n";
}

// Adds nothing to EndToEnd, but its name becomes the suite name, which SetUp also puts into the
// scratch folder's name.
class Conversion : public EndToEnd { };

// The volume differs from the reference in size and voxel size: 6 x 5 x 3 voxels of 2 x 1.5 x 3 mm
// against 8 x 8 x 4 of 1 x 1 x 2 mm. Position, spacing and matrix size therefore have to be
// computed, not copied.
TEST_F(Conversion, ReslicesIntoTheReferenceFrame)
{
    const fixtures::SeriesOptions series = axialSeries(4);
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
    const std::string volume = writeIndexVolume("vol", 6, 5, 3);

    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out", "-x2", "-y1.5", "-z3"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    // Four files are read but three written: the volume's slice count sets the number of output
    // files.
    EXPECT_EQ(result.standardError, stderrOfCompleteRun(4, 4, series.seriesUid, 3));

    const std::vector<std::string> files = filesIn(path("out"));
    ASSERT_EQ(files.size(), 3u);
    std::unique_ptr<DcmFileFormat> first = load(filesIn(path("ref"))[0]);
    ASSERT_NE(first, nullptr);

    // Origin: the middle file (z = 12) moved by the half-sum offsets
    // (9*1*0.5 - 7*2*0.5 = -2.5 along x, 9*1*0.5 - 6*1.5*0.5 = 0 along y,
    // (2 - 3)*0.5 = -0.5 along z); slices k = -1, 0, 1 steps of 3 mm from it.
    // Slice locations from 10 + (3 - 2)*0.25 in steps of 3.
    const char* positions[] = {"-122.50000000000\\-110.00000000000\\8.50000000000",
                               "-122.50000000000\\-110.00000000000\\11.50000000000",
                               "-122.50000000000\\-110.00000000000\\14.50000000000"};
    // Locations do not follow the z positions: slice 0 lies at z = 8.5 but carries 10.25, so the
    // two are checked separately.
    const char* locations[] = {"10.2500000000000", "13.2500000000000", "16.2500000000000"};
    std::set<std::string> sopUids;
    std::string seriesUid;
    // The list is sorted by name and the names begin with the slice number, so b is both the list
    // index and the slice number.
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        std::unique_ptr<DcmFileFormat> out = load(files[b]);
        ASSERT_NE(out, nullptr);
        DcmDataset* d = out->getDataset();
        const std::string sop = text(d, DCM_SOPInstanceUID);
        // The name counts slices from 0 while InstanceNumber below counts from 1. The fixed two
        // zeros fit slice numbers under 10 only.
        EXPECT_EQ(fs::path(files[b]).filename().string(), "00" + std::to_string(b) + "_" + sop + ".dcm");
        sopUids.insert(sop);
        // The meta header and the dataset must name the same instance, so a new UID has to reach
        // both.
        EXPECT_EQ(text(out->getMetaInfo(), DCM_MediaStorageSOPInstanceUID), sop);
        // The first file sets the series UID that the later ones must share; after the loop it
        // must also differ from the reference's.
        if (b == 0)
            seriesUid = text(d, DCM_SeriesInstanceUID);
        EXPECT_EQ(text(d, DCM_SeriesInstanceUID), seriesUid);
        EXPECT_EQ(text(d, DCM_InstanceNumber), std::to_string(b + 1));
        EXPECT_EQ(text(d, DCM_ImagePositionPatient), positions[b]);
        EXPECT_EQ(text(d, DCM_SliceLocation), locations[b]);
        // PixelSpacing gives the distance between rows first, so the value of -y comes before that
        // of -x.
        EXPECT_EQ(text(d, DCM_PixelSpacing), "1.500000\\2.000000");
        EXPECT_EQ(text(d, DCM_SliceThickness), "3.000000");
        EXPECT_EQ(text(d, DCM_AcquisitionMatrix), "0\\6\\5\\0");
        EXPECT_EQ(text(d, DCM_Rows), "5");
        EXPECT_EQ(text(d, DCM_Columns), "6");
        // The MR series names its slice step: the new one.
        EXPECT_EQ(text(d, DCM_SpacingBetweenSlices), "3.000000");

        // Reversed along x, y and z: pixel (i, j) of slice b is voxel
        // (5 - j, 4 - i, 2 - b).
        const std::vector<Uint16> words = pixels(d);
        // A wrong size ends the test here, because the loops index all 30 words. For the first
        // pixel of file 0 the index is 5 + 6 * (4 + 5 * 2) = 89, the last of 90 voxels, so it must
        // be 2048; the last pixel of file 2 is voxel 0.
        ASSERT_EQ(words.size(), 30u);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 6; ++j)
                EXPECT_EQ(words[i * 6 + j], indexVolumeValue((5 - j) + 6 * ((4 - i) + 5 * (2 - b)), 90));

        // These tags may differ, but need not. Each output is compared with the same reference
        // file, so tags that vary from slice to slice belong here as well as those the new grid
        // changes.
        const std::set<DcmTagKey> expected = {DCM_AcquisitionMatrix,
                                              DCM_Rows,
                                              DCM_Columns,
                                              DCM_PixelSpacing,
                                              DCM_ImagePositionPatient,
                                              DCM_SliceLocation,
                                              DCM_SliceThickness,
                                              DCM_SpacingBetweenSlices,
                                              DCM_PixelData,
                                              DCM_SeriesInstanceUID,
                                              DCM_SOPInstanceUID,
                                              DCM_InstanceNumber};
        for (const DcmTagKey& tag : differingTags(first->getDataset(), d))
            EXPECT_TRUE(expected.count(tag)) << tag.toString().c_str() << " changed";
    }
    // The set drops duplicates, so a size of three proves that no two files share an instance UID.
    EXPECT_EQ(sopUids.size(), 3u);
    EXPECT_NE(seriesUid, series.seriesUid);
}

TEST_F(Conversion, NarrowsTheVoxelSizeToSinglePrecision)
{
    // 0.3, 0.7 and 0.1 reach the volume as 0.300000011920929, 0.699999988079071
    // and 0.100000001490116; the positions' eleven decimals show it.
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), axialSeries(4)));
    const std::string volume = writeIndexVolume("vol", 6, 5, 3);
    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out", "-x0.3", "-y0.7", "-z0.1"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::string> files = filesIn(path("out"));
    ASSERT_EQ(files.size(), 3u);
    // For x: 9*0.5 - 7*0.300000011920929*0.5 = 3.44999995828, and -120 plus that is
    // -116.55000004172. With 0.3 in double precision the decimals after -116.55 would be zeros.
    const char* positions[] = {"-116.55000004172\\-107.59999996424\\12.84999999776",
                               "-116.55000004172\\-107.59999996424\\12.94999999925",
                               "-116.55000004172\\-107.59999996424\\13.05000000075"};
    // The first is 10 + (0.1 - 2)*0.25 = 9.525, where the narrowed 0.1 adds the trailing 3725.
    const char* locations[] = {"9.5250000003725", "9.6250000018626", "9.7250000033528"};
    for (int b = 0; b < 3; ++b) {
        std::unique_ptr<DcmFileFormat> out = load(files[b]);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(text(out->getDataset(), DCM_ImagePositionPatient), positions[b]);
        EXPECT_EQ(text(out->getDataset(), DCM_SliceLocation), locations[b]);
    }
}

// The volume has the reference's own 8 x 8 x 4 grid and no voxel size is given. Each output then
// keeps its reference file's geometry, and the pixels stay in voxel order, without the reversal
// seen when reslicing.
TEST_F(Conversion, KeepsTheGeometryOfAMatchingSeries)
{
    fixtures::SeriesOptions series = axialSeries(4);
    // The files are created out of slice order, yet output s must still match the reference file
    // of slice s.
    series.writeOrder = {2, 0, 3, 1};
    std::vector<std::string> referenceFiles;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series, &referenceFiles));
    // The last argument replaces the default data type 16 with 4, so a second stored type passes
    // through the conversion.
    const std::string volume = writeIndexVolume("vol", 8, 8, 4, 4);

    const ProgramRun result = run({"-R", "ref", "-S", volume});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError, stderrOfCompleteRun(4, 4, series.seriesUid, 4));

    // Without -o the output goes beside the source, named after it.
    const std::vector<std::string> files = filesIn(path("vol.dcm"));
    ASSERT_EQ(files.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        std::unique_ptr<DcmFileFormat> reference = load(referenceFiles[s]);
        std::unique_ptr<DcmFileFormat> out = load(files[s]);
        ASSERT_NE(out, nullptr);
        DcmDataset* d = out->getDataset();
        EXPECT_EQ(text(d, DCM_InstanceNumber), std::to_string(s + 1));
        // Only the pixels and the identifiers may change (the instance number
        // may happen to be the reference's own).
        const std::set<DcmTagKey> changed = differingTags(reference->getDataset(), d);
        // The two UIDs must change, while the other tags accepted below only may. Here the pixel
        // data keeps its length, so differingTags does not report it and the words are checked on
        // their own.
        EXPECT_TRUE(changed.count(DCM_SeriesInstanceUID));
        EXPECT_TRUE(changed.count(DCM_SOPInstanceUID));
        for (const DcmTagKey& tag : changed)
            EXPECT_TRUE(tag == DCM_PixelData || tag == DCM_SeriesInstanceUID || tag == DCM_SOPInstanceUID ||
                        tag == DCM_InstanceNumber)
                << tag.toString().c_str() << " changed";
        // Pixel (0, 0) of file 1 is voxel 8 * (8 * 1) = 64, the first voxel of the volume's second
        // slice.
        const std::vector<Uint16> words = pixels(d);
        ASSERT_EQ(words.size(), 64u);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(words[i * 8 + j], indexVolumeValue(j + 8 * (i + 8 * s), 256));
    }
}

// With -r the output takes the reference's grid: 4 x 4 x 2 voxels fill four files of 8 x 8 pixels.
TEST_F(Conversion, ResamplesToTheReferenceWhenAsked)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), axialSeries(4)));
    const std::string volume = writeIndexVolume("vol", 4, 4, 2);
    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out", "-r"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::string> files = filesIn(path("out"));
    ASSERT_EQ(files.size(), 4u);
    // Nearest neighbours: 4 -> 8 takes 0,1,1,2,2,3,3,3; 2 -> 4 takes 0,1,1,1.
    const int fromXY[8] = {0, 1, 1, 2, 2, 3, 3, 3};
    // Both tables are half the output index, rounded half up and held at the last voxel. In z,
    // file 1 gives 0.5 and takes voxel 1; file 3 gives 1.5, which rounds to 2 and is held at 1.
    const int fromZ[4] = {0, 1, 1, 1};
    for (int s = 0; s < 4; ++s) {
        std::unique_ptr<DcmFileFormat> out = load(files[s]);
        ASSERT_NE(out, nullptr);
        // The last voxel spreads over several pixels: i = j = 7 in file 3 gives 3 + 4 * (3 + 4 *
        // 1) = 31, the last of 32, so 2048.
        const std::vector<Uint16> words = pixels(out->getDataset());
        ASSERT_EQ(words.size(), 64u);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(words[i * 8 + j], indexVolumeValue(fromXY[j] + 4 * (fromXY[i] + 4 * fromZ[s]), 32));
    }
}

// The range comes from the finite voxels alone (0 and 2048 here, so that they
// keep their values); NaN and -infinity become 0, +infinity 2048. A NaN first
// voxel used to blank the whole series.
TEST_F(Conversion, MapsNaNAndInfinitiesToTheEndsOfTheRange)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), axialSeries(4)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> values(256);
    for (int i = 0; i < 256; ++i)
        values[i] = indexVolumeValue(i, 256);
    // Copied while all values are still finite, since converting NaN or an infinity to an integer
    // is undefined.
    std::vector<Uint16> expected(values.begin(), values.end());
    // Voxel 0 held the only 0, so once it is NaN voxel 1 must take over as the minimum. Voxel 255
    // stays untouched and keeps the maximum at 2048.
    const std::pair<int, double> special[] = {{0, nan}, {1, 0.0}, {5, inf}, {77, -inf}, {200, nan}, {254, inf}};
    for (const auto& voxel : special) {
        values[voxel.first] = voxel.second;
        // NaN compares unequal to everything, so it falls to 0 together with -infinity and the
        // plain 0.0.
        expected[voxel.first] = voxel.second == inf ? 2048 : 0;
    }
    fixtures::AnalyzeOptions options;
    options.dims[0] = 8;
    options.dims[1] = 8;
    options.dims[2] = 4;
    options.datatype = 16;
    ASSERT_TRUE(fixtures::writeAnalyzePair(path("vol"), options, values));

    const ProgramRun result = run({"-R", "ref", "-S", "vol.img", "-o", "out"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    const std::vector<std::string> files = filesIn(path("out"));
    ASSERT_EQ(files.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        std::unique_ptr<DcmFileFormat> out = load(files[s]);
        ASSERT_NE(out, nullptr);
        const std::vector<Uint16> words = pixels(out->getDataset());
        ASSERT_EQ(words.size(), 64u);
        // Voxel 200, a NaN, is pixel 8 of slice 3 (200 - 3 * 64) and must read 0.
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(words[k], expected[64 * s + k]) << "slice " << s << " pixel " << k;
    }
}

// Five files have a true middle one, unlike the four used elsewhere. The first run matches the
// reference's grid, the second has another size and is placed around that middle file.
TEST_F(Conversion, ConvertsAnOddSeriesInBothModes)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), axialSeries(5)));
    const std::string same = writeIndexVolume("same", 8, 8, 5);
    const std::string other = writeIndexVolume("other", 6, 6, 3);
    const ProgramRun sameRun = run({"-R", "ref", "-S", same, "-o", "same_out"});
    EXPECT_EQ(sameRun.exitStatus, 0) << sameRun.standardError;
    EXPECT_EQ(filesIn(path("same_out")).size(), 5u);
    const ProgramRun otherRun = run({"-R", "ref", "-S", other, "-o", "other_out", "-z2"});
    EXPECT_EQ(otherRun.exitStatus, 0) << otherRun.standardError;
    const std::vector<std::string> files = filesIn(path("other_out"));
    ASSERT_EQ(files.size(), 3u);
    // The middle of five files lies at z = 14; a matching thickness and
    // in-plane offsets of (9*1 - 7*1)*0.5 = 1 put slice 1 there.
    std::unique_ptr<DcmFileFormat> middle = load(files[1]);
    ASSERT_NE(middle, nullptr);
    EXPECT_EQ(text(middle->getDataset(), DCM_ImagePositionPatient),
              "-119.00000000000\\-109.00000000000\\14.00000000000");
}

TEST_F(Conversion, WritesTheDiagnosticCopyWhereItsFolderExists)
{
    // The copy goes to the fixed relative root D://test/mat_norm: the rescaled
    // volume as 32-bit floats, before the reference folder is even listed.
    fs::create_directories(path("D:/test"));
    fixtures::AnalyzeOptions options;
    options.dims[0] = 3;
    options.dims[1] = 1;
    options.dims[2] = 1;
    options.datatype = 4;
    // The range is 3 - (-1) = 4, which makes the scale 2048 / 4 = 512; adding 512 then lifts -1 to
    // 0.
    ASSERT_TRUE(fixtures::writeAnalyzePair(path("vol"), options, {-1.0, 0.0, 3.0}));
    // The run must fail for lack of a reference, yet leave the copy behind.
    const ProgramRun result = run({"-R", "missing", "-S", "vol.img", "-x0.5"});
    EXPECT_EQ(result.exitStatus, 1);
    // An Analyze header is 348 bytes long.
    ASSERT_EQ(fs::file_size(path("D:/test/mat_norm.hdr")), 348u);
    std::FILE* image = std::fopen(path("D:/test/mat_norm.img").c_str(), "rb");
    ASSERT_NE(image, nullptr);
    // There is room for one voxel more than expected, so a count of exactly 3 also shows that the
    // image holds nothing further.
    float voxels[4] = {};
    EXPECT_EQ(std::fread(voxels, sizeof(float), 4, image), 3u);
    std::fclose(image);
    // -1, 0, 3 map onto 0, 512, 2048 (scale 512, offset 512).
    EXPECT_EQ(voxels[0], 0.0f);
    EXPECT_EQ(voxels[1], 512.0f);
    EXPECT_EQ(voxels[2], 2048.0f);
}

// Two series share one folder, and -u must pick the second.
TEST_F(Conversion, SelectsTheSeriesAndEchoGiven)
{
    fixtures::SeriesOptions a = axialSeries(2);
    a.seriesUid = "1.2.3.100";
    // Each series has its own name prefix, so writing the second does not overwrite files of the
    // first.
    a.fileName = [](int slice) { return "a_" + std::to_string(slice) + ".dcm"; };
    fixtures::SeriesOptions b = axialSeries(4);
    b.seriesUid = "1.2.3.200";
    b.fileName = [](int slice) { return "b_" + std::to_string(slice) + ".dcm"; };
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), a));
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), b));
    const std::string volume = writeIndexVolume("vol", 8, 8, 4);
    const ProgramRun result = run({"-R", "ref", "-S", volume, "-o", "out", "-u", "1.2.3.200"});
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    // Six files lie in the folder; a count of 4 shows that the two of the other series were left
    // out.
    EXPECT_NE(result.standardError.find("\n4 files found for series 1.2.3.200\n"), std::string::npos);
    EXPECT_EQ(filesIn(path("out")).size(), 4u);
}

}  // namespace

}  // namespace slicegraft
