#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvrds.h>

#include "dicom/attribute_readers.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "geometry/centred_placement.h"
#include "pixels/pixel_words.h"
#include "reference/folder_listing.h"
#include "reference/image_plane_reading.h"
#include "reference/reference_pixels.h"
#include "reference/reference_series.h"
#include "reference/series_admission.h"
#include "reference/series_loader.h"
#include "reference/series_order.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "volume/slice_source.h"
#include "writing/slice_saving.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

constexpr const char* kSeriesUid = "1.2.826.0.1.3680043.2.1143.1";
// The volume of a resliced run: small, so that each input writes a few slices.
constexpr std::int32_t kVolumeDims[3] = {3, 2, 2};
constexpr float kVoxelSize[3] = {0.5f, 0.75f, 1.5f};
// Resampling to the reference's own size stops at this many voxels, to keep
// each run fast; larger files still go through the same-geometry writer with
// a volume of another size.
constexpr std::int64_t kMaxResampledVoxels = 512 * 512;

// A small volume whose voxel at index i holds i, computed slice by slice.
class RampVolume : public SliceSource {
public:
    RampVolume()
    {
        std::copy(kVolumeDims, kVolumeDims + 3, grid_.dims);
        grid_.setVoxelSize(kVoxelSize[0], kVoxelSize[1], kVoxelSize[2]);
    }
    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return NiftiElementType::kFloat32; }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override
    {
        const VolumeStatus status = checkRowsRequest(grid_, rows, voxels, capacity);
        if (!status)
            return status;
        const std::int64_t first =
            grid_.sliceVoxels() * rows.z + static_cast<std::int64_t>(grid_.dims[0]) * rows.firstRow;
        const std::int64_t count = static_cast<std::int64_t>(grid_.dims[0]) * rows.rowCount;
        for (std::int64_t i = 0; i < count; ++i)
            voxels[i] = static_cast<float>(first + i);
        return status;
    }

private:
    VolumeGrid grid_;
};

SeriesOutput outputFor(const std::string& outputRoot)
{
    SeriesOutput output;
    output.outputRoot = outputRoot;
    output.seriesUid = kSeriesUid;
    return output;
}

// The decimal values that the resliced writer puts must be decimal strings, as
// a reader takes them: finite numbers of at most 16 characters.
void checkReslicedValues(DcmFileFormat& written)
{
    const DcmTagKey kWrittenDecimals[] = {DCM_PixelSpacing, DCM_SliceThickness, DCM_ImagePositionPatient,
                                          DCM_SliceLocation};
    for (const DcmTagKey& tag : kWrittenDecimals) {
        OFString value;
        requireThat(written.getDataset()->findAndGetOFStringArray(tag, value).good() &&
                        DcmDecimalString::checkStringValue(value).good(),
                    "the resliced writer puts decimal strings");
    }
}

// As the driver writes a resliced series: every slice from one deep copy of
// the first file.
void writeResliced(const ReferenceSeries& series, const std::string& outputRoot, std::vector<std::string>& saved)
{
    RampVolume ramp;
    SliceWords volume(ramp);
    requireThat(volume.prepare().ok(), "the words of a small volume can be read");
    CentredPlacement geometry;
    if (!deriveGeometry(volume.grid(), series, geometry))
        return;
    DcmFileFormat templateFile(*series.file(0));
    const SeriesOutput output = outputFor(outputRoot);
    SliceAttempt attempt{series[0].path, {}, std::string()};
    std::vector<std::uint16_t> sliceBuffer;
    for (std::int32_t b = 0; b < geometry.volumeDims[2]; ++b) {
        if (!writeReslicedSlice(templateFile, volume, b, geometry, output, attempt, sliceBuffer).ok())
            return;
        checkReslicedValues(templateFile);
        saved.push_back(attempt.outputPath);
    }
}

// As the driver writes a same-geometry series, with the volume resampled to
// the reference's size as -r does.
void writeSameGeometry(ReferenceSeries& series, const std::string& outputRoot, std::vector<std::string>& saved)
{
    RampVolume ramp;
    CentredPlacement measured;
    (void)deriveGeometry(ramp.grid(), series, measured);  // filled as far as it gets
    const std::int64_t referenceVoxels =
        static_cast<std::int64_t>(measured.refRows) * measured.refColumns * measured.refSliceCount;
    ResampledView resampled(ramp);
    const bool resample = referenceVoxels > 0 && referenceVoxels <= kMaxResampledVoxels &&
        resampled.open(measured.refColumns, measured.refRows, measured.refSliceCount).ok();
    SliceWords volume(resample ? static_cast<SliceSource&>(resampled) : ramp);
    requireThat(volume.prepare().ok(), "the words of a small volume can be read");
    const SeriesOutput output = outputFor(outputRoot);
    for (std::int32_t s = 0; s < series.count(); ++s) {
        SliceAttempt attempt{series[s].path, {}, std::string()};
        if (!writeSameGeometrySlice(s, *series.file(s), volume, output, attempt).ok())
            return;
        saved.push_back(attempt.outputPath);
    }
}

// A slice the writers call saved must be a whole file that the toolkit reads,
// with pixel data of exactly its rows and columns.
void checkSaved(const std::vector<std::string>& saved)
{
    for (const std::string& path : saved) {
        DcmFileFormat file;
        requireThat(file.loadFile(path.c_str()).good(), "a saved slice loads");
        requireThat(file.loadAllDataIntoMemory().good(), "a saved slice holds all its values");
        DcmDataset* dataset = file.getDataset();
        Uint16 rows = 0;
        Uint16 columns = 0;
        dataset->findAndGetUint16(DCM_Rows, rows);
        dataset->findAndGetUint16(DCM_Columns, columns);
        const Uint16* words = nullptr;
        unsigned long count = 0;
        requireThat(dataset->findAndGetUint16Array(DCM_PixelData, words, &count).good() &&
                        count == static_cast<unsigned long>(rows) * columns,
                    "a saved slice holds one pixel word for each of its rows and columns");
    }
}

// Decoded pixels, when the file gives them, are one word for each of its rows
// and columns.
void checkDecodedPixels(const ReferenceFile& reference)
{
    std::vector<std::uint16_t> pixels;
    if (!readReferencePixels(reference, pixels).ok())
        return;
    Uint16 rows = 0;
    Uint16 columns = 0;
    reference.file->getDataset()->findAndGetUint16(DCM_Rows, rows);
    reference.file->getDataset()->findAndGetUint16(DCM_Columns, columns);
    requireThat(pixels.size() == static_cast<std::size_t>(rows) * columns,
                "decoded pixels are one word for each of the rows and columns");
}

}  // namespace

int fuzzSeriesWriters(const std::uint8_t* data, std::size_t size)
{
    silenceToolkitLog();
    readUnknownVrAsDictionaryVr();  // as the program reads its reference files
    const std::string folder = scratchFolder() + "/reference";
    const std::string outputRoot = scratchFolder() + "/output";
    emptyFolder(folder);
    emptyFolder(outputRoot);
    if (!writeWholeFile(folder + "/input.dcm", data, size))
        return 0;

    std::vector<std::string> names;
    requireThat(listReferenceFolder(folder, false, names).ok() && names.size() == 1, "the folder lists its one file");
    ReferenceSeries series;
    SeriesRequest request;
    request.folder = folder;
    loadReferenceSeries(request, names, series);
    requireThat(series.count() <= 1, "one file loads at most once");
    if (series.empty())
        return 0;
    // What a run refuses before writing, and the decoded pixels that a look at
    // a reference slice takes: hostile compressed data meet the decoders here.
    static const PixelDataDecoders decoders;
    if (!admitReferenceSeries(series))
        return 0;
    checkDecodedPixels(series[0]);
    orderReferenceSeries(series);

    std::vector<std::string> saved;
    writeResliced(series, outputRoot, saved);
    writeSameGeometry(series, outputRoot, saved);
    checkSaved(saved);
    return 0;
}

}  // namespace slicegraft
