// The preview's capture: the slices the writers save, the reference slices
// chosen for them after the run, and what is read of their attributes.

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include "pixels/intensity_map_view.h"
#include "pixels/kept_values.h"
#include "preview/preview_capture.h"
#include "preview/preview_picture.h"
#include "preview/preview_slice.h"
#include "preview/preview_window.h"
#include "reference/candidate_loading.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/dicom_values.h"
#include "tests/support/in_memory_reference.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

float indexValue(int index)
{
    return static_cast<float>(index);
}

SeriesOutput outputInto(const std::string& folder, PreviewRecorder* recorder)
{
    SeriesOutput output;
    output.outputRoot = folder;
    output.seriesUid = "1.2.826.0.1.7";
    // As the driver connects them.
    if (recorder != nullptr)
        output.beforeSave = [recorder](std::int32_t index, DcmFileFormat& file) { recorder->record(index, file); };
    return output;
}

// Resliced: the first, middle and last of five slices, each as it was saved,
// and no reference file behind them.
TEST(PreviewRecorder, KeepsTheShownSlicesAsTheyAreSaved)
{
    const std::string folder = freshFolder("recorded");
    std::unique_ptr<DcmFileFormat> templateFile = InMemoryReference().make();
    TestVolume volume(3, 2, 5, indexValue);
    CentredPlacement g;
    g.volumeDims[0] = 3;
    g.volumeDims[1] = 2;
    g.volumeDims[2] = 5;
    g.volumeVoxelSize[0] = 0.9375;
    g.volumeVoxelSize[1] = 0.5;
    g.volumeVoxelSize[2] = 2.0;
    g.sliceNormal.z = 1.0;
    g.outputOrigin.z = 35.0;
    PreviewRecorder recorder(5);
    SeriesOutput output = outputInto(folder, &recorder);
    SliceAttempt attempt{"ref-0", {}, ""};
    std::vector<std::uint16_t> buffer;
    std::vector<std::vector<Uint16>> saved;
    for (std::int32_t b = 0; b < 5; ++b) {
        ASSERT_TRUE(writeReslicedSlice(*templateFile, volume.words, b, g, output, attempt, buffer).ok());
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(attempt.outputPath.c_str()).good());
        saved.push_back(pixelWords(file.getDataset()));
    }

    const std::vector<RecordedSlice>& slices = recorder.slices();
    ASSERT_EQ(slices.size(), 3u);
    const std::int32_t shown[] = {0, 2, 4};
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const RecordedSlice& slice = slices[k];
        EXPECT_EQ(slice.index, shown[k]);
        EXPECT_TRUE(slice.written);
        EXPECT_EQ(slice.image.words, saved[static_cast<std::size_t>(shown[k])]);
        EXPECT_TRUE(slice.referencePath.empty());
        EXPECT_EQ(slice.image.plane.rows, 2);
        EXPECT_EQ(slice.image.plane.columns, 3);
        EXPECT_EQ(slice.image.plane.spacingBetweenRows, 0.5);
        EXPECT_EQ(slice.image.plane.spacingBetweenColumns, 0.9375);
        // (b - 5/2) steps of 2 mm from z = 35.
        EXPECT_EQ(slice.image.plane.position.z, 35.0 + 2.0 * (shown[k] - 2));
        EXPECT_EQ(slice.image.plane.rowDirection.x, 1.0);
        EXPECT_EQ(slice.image.plane.columnDirection.y, 1.0);
    }
}

// Same geometry: slice s is reference file s, freed once saved; the rows
// load it again and show its own pixels beside the volume's.
class WrittenOverReference : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = freshFolder("written_over");
        fixtures::SeriesOptions options;
        options.rows = 2;
        options.columns = 3;
        options.sliceCount = 1;
        ASSERT_TRUE(fixtures::writeReferenceSeries(folder_ + "/ref", options, &files_));
        std::optional<ReferenceFile> loaded = loadCandidate(files_[0]);
        ASSERT_TRUE(loaded.has_value());
        TestVolume volume(3, 2, 1, indexValue);
        SeriesOutput output = outputInto(folder_, &recorder_);
        SliceAttempt attempt{loaded->path, {}, ""};
        // As the driver notes it before the writer writes over the file.
        recorder_.recordWrittenOver(0, loaded->path, loaded->identity);
        ASSERT_TRUE(writeSameGeometrySlice(0, *loaded->file, volume.words, output, attempt).ok());
        written_ = pixelWords(loaded->file->getDataset());
    }

    std::string folder_;
    std::vector<std::string> files_;
    PreviewRecorder recorder_{1};
    std::vector<Uint16> written_;
    ReferenceSeries empty_;
};

TEST_F(WrittenOverReference, ShowsTheFileAsItIsOnDisk)
{
    ASSERT_EQ(recorder_.slices().size(), 1u);
    EXPECT_EQ(recorder_.slices()[0].referencePath, files_[0]);
    EXPECT_EQ(recorder_.slices()[0].image.words, written_);
    std::vector<PreviewRow> rows;
    ASSERT_TRUE(previewRowsOf(recorder_.slices(), empty_, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    // The fixture's ramp, row by row; the output is the volume's 0..5.
    EXPECT_EQ(rows[0].reference.words, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows[0].output.words, written_);
    EXPECT_EQ(rows[0].reference.plane.position.z, rows[0].output.plane.position.z);
    EXPECT_FALSE(rows[0].referenceWindow.has_value());
}

TEST_F(WrittenOverReference, ChangedSinceItWasLoadedIsRefused)
{
    std::ofstream(files_[0], std::ios::app) << 'x';
    std::vector<PreviewRow> rows;
    const PreviewStatus status = previewRowsOf(recorder_.slices(), empty_, rows);
    EXPECT_EQ(status.kind(), PreviewFailure::ReferenceChanged);
    EXPECT_EQ(status.reason(), "Reference file " + files_[0] + " changed during the run");
}

// --keep-values into a reference of the other signedness: the saved file's
// Pixel Representation is not the reference's, and the preview reads the
// words as the saved file describes them. One 4 x 4 slice at 1 mm over a
// flat reference (black): panels of 256 x 256, each grid pixel 64 x 64, the
// output panel at x 8 + 256 + 8, its row at y 8 + 20 + 20. Voxel 5 (row 1,
// column 1) is the bright one, voxel 0 (row 0, column 0) the dark one.
constexpr int kKeptOutputLeft = 272;
constexpr int kKeptRowTop = 48;
constexpr int kKeptGridPixel = 64;
const Rgb kRedOverBlack = {153, 0, 0};  // the output at its full level: 3/5 of the way to red
const Rgb kBlack = {0, 0, 0};           // the output at its least level leaves the reference

Rgb keptPanelColour(const RgbImage& picture, int row, int column)
{
    return picture.at(kKeptOutputLeft + kKeptGridPixel * column + kKeptGridPixel / 2,
                      kKeptRowTop + kKeptGridPixel * row + kKeptGridPixel / 2);
}

// Hounsfield units: bone 709, air -1024, soft tissue 40 elsewhere; stored as
// they are, signed.
float hounsfieldValue(int index)
{
    return index == 5 ? 709.0f : index == 0 ? -1024.0f : 40.0f;
}

// Whole numbers up to 40000: stored as they are, unsigned, in words that
// read as negative numbers when signed.
float wideUnsignedValue(int index)
{
    return index == 5 ? 40000.0f : index == 0 ? 0.0f : 20000.0f;
}

TEST(PreviewRecorder, ReadsKeptValuesAsTheSavedFileDescribesThem)
{
    const struct {
        const char* name;
        float (*value)(int index);
        float least, greatest;
        unsigned short referenceRepresentation;
        unsigned short referenceBitsStored;  // 16 signed: the writers keep it signed
        bool savedSigned;
    } cases[] = {
        {"signed values into an unsigned reference", hounsfieldValue, -1024.0f, 709.0f, 0, 12, true},
        {"unsigned values into a signed reference", wideUnsignedValue, 0.0f, 40000.0f, 1, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IntensityRange range;
        range.minValue = c.least;
        range.maxValue = c.greatest;
        range.wholeNumbers = true;
        const KeptValues kept = keptValuesFor(range);
        ASSERT_TRUE(kept.exact);
        TestVolume volume(4, 4, 1, c.value);
        IntensityMapView mapped(volume.source, keptValuesMap(kept));
        SliceWords words(mapped);
        ASSERT_TRUE(words.prepare());

        InMemoryReference reference;
        reference.pixelRepresentation = c.referenceRepresentation;
        reference.bitsStored = c.referenceBitsStored;
        std::unique_ptr<DcmFileFormat> file = reference.make();
        PreviewRecorder recorder(1);
        SeriesOutput output = outputInto(freshFolder("kept_preview"), &recorder);
        output.pixels.kept = kept;
        SliceAttempt attempt{"ref-0", {}, ""};
        ASSERT_TRUE(writeSameGeometrySlice(0, *file, words, output, attempt).ok());

        DcmFileFormat saved;
        ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
        EXPECT_EQ(hasSignedPixels(saved.getDataset()), c.savedSigned);
        ASSERT_EQ(recorder.slices().size(), 1u);
        EXPECT_EQ(recorder.slices()[0].image.signedWords, c.savedSigned);

        OwnedSeries series;
        series.add(reference.make());
        std::vector<PreviewRow> rows;
        ASSERT_TRUE(previewRowsOf(recorder.slices(), series.series, rows).ok());
        RgbImage picture;
        ASSERT_TRUE(composePreviewPicture(rows, picture).ok());
        EXPECT_EQ(keptPanelColour(picture, 1, 1), kRedOverBlack);
        EXPECT_EQ(keptPanelColour(picture, 0, 0), kBlack);
    }
}

TEST(PreviewRows, ASliceNotWrittenIsNamed)
{
    PreviewRecorder recorder(3);
    ReferenceSeries empty;
    std::vector<PreviewRow> rows;
    const PreviewStatus status = previewRowsOf(recorder.slices(), empty, rows);
    EXPECT_EQ(status.kind(), PreviewFailure::SliceNotWritten);
    EXPECT_EQ(status.reason(), "output slice 0 was not written");
}

// Resliced: the reference file whose plane is nearest to the slice's centre,
// among files of the series at z = 10, 12, 14 (the one without a position is
// passed over).
TEST(PreviewRows, AReslicedSliceShowsTheNearestReferenceFile)
{
    OwnedSeries series;
    for (const char* position : {"-120\\-110\\10", "", "-120\\-110\\12", "-120\\-110\\14"}) {
        InMemoryReference reference;
        reference.position = position;
        series.add(reference.make());
    }
    RecordedSlice slice;
    slice.written = true;
    slice.image.plane.rows = 2;
    slice.image.plane.columns = 2;
    slice.image.plane.position = {-119.0, -109.0, 12.9};
    slice.image.plane.rowDirection = {1.0, 0.0, 0.0};
    slice.image.plane.columnDirection = {0.0, 1.0, 0.0};
    slice.image.plane.spacingBetweenRows = 1.0;
    slice.image.plane.spacingBetweenColumns = 1.0;
    slice.image.words.assign(4, 0);
    std::vector<PreviewRow> rows;
    ASSERT_TRUE(previewRowsOf({slice}, series.series, rows).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reference.plane.position.z, 12.0);
    EXPECT_EQ(rows[0].reference.words, std::vector<std::uint16_t>(16, 7));
}

TEST(PreviewAttributes, AMissingPositionIsNoPositionAtAll)
{
    InMemoryReference reference;
    reference.position = "";
    reference.pixelSpacing = "0.5\\0.75";
    std::unique_ptr<DcmFileFormat> file = reference.make();
    const SlicePlane plane = slicePlaneOf(file->getDataset());
    EXPECT_TRUE(std::isnan(plane.position.x));
    EXPECT_EQ(plane.spacingBetweenRows, 0.5);
    EXPECT_EQ(plane.spacingBetweenColumns, 0.75);
    EXPECT_EQ(checkSlicePlane(plane, "the slice").reason(), "the slice has no finite image position");
}

// The window in stored values: c - 0.5 -+ (w - 1) / 2, less the intercept,
// over the slope; none when it cannot be had.
TEST(PreviewAttributes, TheWindowAsStoredValues)
{
    const struct {
        const char* center;
        const char* width;
        const char* slope;      // null: absent
        const char* intercept;  // null: absent
        bool found;
        double lower;
        double upper;
    } cases[] = {
        // 40 - 0.5 -+ 199.5 = -160 and 239, + 1024.
        {"40", "400", "1", "-1024", true, 864.0, 1263.0},
        {"40\\400", "400\\2000", nullptr, "-1024", true, 864.0, 1263.0},  // the first of several windows
        {"100", "201", nullptr, nullptr, true, -0.5, 199.5},
        // (-160 + 1024) / 2 and (239 + 1024) / 2.
        {"40", "400", "2", "-1024", true, 432.0, 631.5},
        // A negative slope turns the window round.
        {"0", "3", "-1", nullptr, true, -0.5, 1.5},
        {"40", "0.5", nullptr, nullptr, false, 0.0, 0.0},
        {"40", "400", "0", nullptr, false, 0.0, 0.0},
        {"40", "400", "steep", nullptr, false, 0.0, 0.0},
        {"", "400", nullptr, nullptr, false, 0.0, 0.0},
        {"40", nullptr, nullptr, nullptr, false, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.center) + " / " + (c.width ? c.width : "-"));
        std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
        DcmDataset* d = file->getDataset();
        d->putAndInsertOFStringArray(DCM_WindowCenter, c.center);
        if (c.width)
            d->putAndInsertOFStringArray(DCM_WindowWidth, c.width);
        if (c.slope)
            d->putAndInsertOFStringArray(DCM_RescaleSlope, c.slope);
        if (c.intercept)
            d->putAndInsertOFStringArray(DCM_RescaleIntercept, c.intercept);
        const std::optional<DisplayWindow> window = storedDisplayWindowOf(d);
        ASSERT_EQ(window.has_value(), c.found);
        if (window) {
            EXPECT_DOUBLE_EQ(window->lower, c.lower);
            EXPECT_DOUBLE_EQ(window->upper, c.upper);
        }
    }
}

}  // namespace

}  // namespace slicegraft
