#include "app/conversion_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "app/command_line.h"
#include "app/placement_choice.h"
#include "app/segmentation_run.h"
#include "app/series_attributes_setup.h"
#include "app/series_listing.h"
#include "app/source_file.h"
#include "app/source_opening.h"
#include "common/console_messages.h"
#include "common/conversion_settings.h"
#include "common/interruption_cleanup.h"
#include "dicom/attribute_readers.h"
#include "dicom/unknown_vr.h"
#include "geometry/centred_layout.h"
#include "geometry/centred_placement.h"
#include "geometry/own_grid_layout.h"
#include "geometry/world_resampled_view.h"
#include "pixels/default_range.h"
#include "pixels/intensity_map_view.h"
#include "pixels/kept_values.h"
#include "pixels/slice_words.h"
#include "preview/preview_capture.h"
#include "preview/preview_recorder.h"
#include "reference/file_name_list.h"
#include "reference/folder_listing.h"
#include "reference/pixel_decoders.h"
#include "reference/reference_file.h"
#include "reference/reference_series.h"
#include "reference/series_admission.h"
#include "reference/series_loader.h"
#include "reference/series_order.h"
#include "volume/analyze/analyze_copy.h"
#include "volume/reordered_view.h"
#include "volume/resampled_view.h"
#include "volume/row_bands.h"
#include "volume/slice_buffer.h"
#include "writing/recycled_pixel_data.h"
#include "writing/resliced_slice_writer.h"
#include "writing/same_geometry_slice_writer.h"
#include "writing/writing_status.h"

namespace slicegraft {

namespace {

constexpr const char* kDiagnosticCopyRoot = "D://test/mat_norm";

enum class WriteMode { SameGeometry, Resliced };

constexpr const char* kSourceReadError = "Error reading source volume";
constexpr const char* kResampleError = "Error resampling the source volume (-r)";
constexpr const char* kHeaderPlacementError = "Error placing the source volume by its header";
constexpr char kVoxelSizeLetters[3] = {'x', 'y', 'z'};
constexpr std::int32_t kLargestSliceSide = 65535;

// What the run is doing: a run that an exception ends says so in its one
// error line ("Out of memory while ...").
struct RunStep {
    const char* doing = "starting";
};

// The volume's failure as one error line: the words of what failed first
// (scripts match them), then the reason, when there is one, after a colon.
void printVolumeFailure(const char* what, const std::string& reason)
{
    if (reason.empty())
        printError(what);
    else
        printError(formatMessage("%s: %s", what, reason.c_str()));
}

// The source file opened, its placement chosen, and the first pass: the file
// read once for its intensity range, of which the map of its voxels onto the
// output's values is made; voxels is left able to hold one band of rows of
// the file. False, with the error line printed, when the file cannot be read,
// holds no finite voxel, or has a header affine that cannot place it. The
// file's notes (which file, which volume) are printed once it is open.
bool openSourceVolume(const ConversionSettings& settings, SourceFormat format, Placement placement, SourceFile& file,
                      PlacementChoice& choice, SliceBuffer& voxels, IntensityRange& range)
{
    VolumeStatus status = file.open(settings.sourcePath, format, placement, settings.volume - 1);
    if (!status) {
        printVolumeFailure(kSourceReadError, status.reason());
        return false;
    }
    for (const std::string& note : file.notes())
        printInformation(note);
    const NiftiAffineCheck placed = choosePlacement(placement, file, settings.voxelSize, choice);
    if (!placed.ok()) {
        printVolumeFailure(kHeaderPlacementError, placed.reason());
        return false;
    }
    SliceSource& source = file.source();
    status = allocateBand(source.grid(), voxels);
    // Whether every voxel is a whole number matters to kept values only.
    if (status)
        status = findIntensityRange(source, voxels, range, settings.keepValues);
    if (!status)
        printVolumeFailure(kSourceReadError, status.reason());
    return status.ok();
}

// With -r: the view of the volume resampled to the reference's columns and
// rows (those of the middle file, as the geometry measures them) and its file
// count. A series without them gives nothing to resample to, and the volume
// stays as it is (pixels unchanged). False, with the error line printed, when
// the resample cannot be prepared.
bool resampleToReference(const ReferenceSeries& series, ResampledView& resampled, SliceSource*& pixels)
{
    if (series.empty() || series.file(0) == nullptr)
        return true;
    DcmFileFormat* middleFile = series.file(middleFileIndex(series.count()));
    DcmItem* middle = middleFile != nullptr ? middleFile->getDataset() : nullptr;
    if (middle == nullptr || series.file(0)->getDataset() == nullptr)
        return true;
    const unsigned short rows = readUint16(middle, DCM_Rows);
    const unsigned short columns = readUint16(middle, DCM_Columns);
    if (rows == 0 || columns == 0)
        return true;
    const VolumeStatus status = resampled.open(columns, rows, series.count());
    if (!status) {
        printVolumeFailure(kResampleError, status.reason());
        return false;
    }
    pixels = &resampled;
    return true;
}

// A resliced series is laid out with the volume's voxel size; one that is not
// a positive number (such as the 0 that "-z 2.5" gives) would stack every
// slice at one position. False, with the error line printed, for the first
// such size.
bool voxelSizesArePositive(const VolumeGrid& volume)
{
    for (int k = 0; k < 3; ++k) {
        const double size = volume.voxelSize[k];
        if (std::isfinite(size) && size > 0.0)
            continue;
        printError(
            formatMessage("Voxel size -%c is %g; it must be a positive number attached to its option, as in -%c2.5",
                          kVoxelSizeLetters[k], size, kVoxelSizeLetters[k]));
        return false;
    }
    return true;
}

// A resliced slice has the volume's x and y sizes as its Columns and Rows,
// 16-bit attributes: an Analyze header cannot hold more, a NIfTI-2 header
// can. False, with the error line printed, for a slice that DICOM cannot
// describe.
bool sliceFitsDicom(const VolumeGrid& volume)
{
    if (volume.dims[0] <= kLargestSliceSide && volume.dims[1] <= kLargestSliceSide)
        return true;
    printError(formatMessage("The volume's slices of %d x %d voxels are more than the %d rows and columns a DICOM "
                             "file holds",
                             volume.dims[0], volume.dims[1], kLargestSliceSide));
    return false;
}

// A reference file must be as it was loaded when a slice is made from it: its
// pixel data are still on disk. The refusal names it, and so does the error
// line that follows.
OutputStatus checkUnchangedReferenceFile(const ReferenceFile& reference)
{
    const ReferenceStatus unchanged = checkUnchangedOnDisk(reference);
    if (unchanged)
        return OutputStatus::done();
    return OutputStatus::failed(OutputFailure::ReferenceChanged, unchanged.reason());
}

OutputStatus writeSameGeometrySeries(ReferenceSeries& series, std::int32_t fileCount, SliceWords& volume,
                                     SeriesOutput& output, SliceAttempt& attempt)
{
    RecycledPixelData recycled;
    for (std::int32_t s = 0; s < fileCount; ++s) {
        printProgress("Writing", s + 1, fileCount);
        ReferenceFile& reference = series[s];
        attempt = SliceAttempt{reference.path, sourceInstanceOf(reference.file->getDataset()), std::string()};
        if (output.preview != nullptr)
            output.preview->recordWrittenOver(s, reference.path, reference.identity);
        OutputStatus written = checkUnchangedReferenceFile(reference);
        if (written)
            written = writeSameGeometrySlice(s, *reference.file, volume, output, attempt, &recycled);
        if (!written)
            return written;
        // Saved: its pixel data go on into the next file, the rest is no
        // longer needed, so the series' memory stays flat however long it is.
        if (DcmDataset* saved = reference.file->getDataset())
            recycled.keepFrom(*saved);
        reference.file.reset();
    }
    return OutputStatus::done();
}

OutputStatus writeReslicedSeries(const ReferenceSeries& series, const ReslicedLayout& layout, std::int32_t sliceCount,
                                 SliceWords& volume, SeriesOutput& output, SliceAttempt& attempt)
{
    std::unique_ptr<DcmFileFormat> templateFile(new DcmFileFormat(*series.file(0)));
    std::vector<std::uint16_t> sliceBuffer;
    // Every slice is made from the template, the first file.
    const SliceAttempt fromTemplate{series[0].path, sourceInstanceOf(series.file(0)->getDataset()), std::string()};
    for (std::int32_t b = 0; b < sliceCount; ++b) {
        printProgress("Writing", b + 1, sliceCount);
        attempt = fromTemplate;
        OutputStatus written = checkUnchangedReferenceFile(series[0]);
        if (written)
            written = writeReslicedSlice(*templateFile, volume, b, layout, output, attempt, sliceBuffer);
        if (!written)
            return written;
    }
    return OutputStatus::done();
}

// What the command line asks of the series' attributes.
SeriesAttributeRequest seriesRequestOf(const ConversionSettings& settings)
{
    SeriesAttributeRequest request;
    request.description = settings.seriesDescription;
    request.number = settings.seriesNumber;
    request.derived = settings.derived;
    request.sourcePath = settings.sourcePath;
    request.resampled = settings.rescale;
    request.uidRoot = settings.uidRoot;
    return request;
}

// The run's series attributes in output (description, number, derivation,
// UIDs, pixel values), for the mode and the words it writes. False, with the
// error line printed, when they cannot be had.
bool prepareSeriesAttributes(const ConversionSettings& settings, bool resliced, const ReferenceSeries& series,
                             const WrittenPixels& pixels, SeriesOutput& output)
{
    const OutputStatus prepared =
        setUpSeriesAttributes(seriesRequestOf(settings), resliced, series, pixels, output.series);
    if (prepared)
        return true;
    if (prepared.kind() == OutputFailure::SourceFailed)
        printVolumeFailure(kSourceReadError, prepared.reason());
    else
        printError(prepared.reason());
    return false;
}

// The writing step, whichever the mode: the output folder, the slices that
// writeSlices writes (sliceCount of them) as output describes them, the line
// that says why when it fails, and the preview after a complete series.
template <typename WriteSlices>
int writeOutputSeries(const ConversionSettings& settings, const ReferenceSeries& series, SeriesOutput& output,
                      std::int32_t sliceCount, RunStep& step, WriteSlices writeSlices)
{
    step.doing = "writing the output series";
    printInformation("Writing DICOM...");
    std::error_code ignored;
    std::filesystem::create_directories(settings.outputRoot, ignored);
    printRaw("\n");

    output.outputRoot = settings.outputRoot;
    output.seriesUid = output.series.instanceUids.seriesUid();
    const PreviewCapture preview(settings.previewPath, sliceCount);
    output.preview = preview.recorder();
    // From here on, SIGINT and SIGTERM remove the file being written.
    installInterruptionCleanup();
    SliceAttempt attempt;
    const OutputStatus written = writeSlices(output, attempt);
    if (written.kind() == OutputFailure::SourceFailed) {
        printVolumeFailure(kSourceReadError, written.reason());
        return kExitFailure;
    }
    if (!written) {
        printError(written.reason());
        printError(formatMessage("Error writing %s", failedFileOf(attempt).c_str()));
        return kExitFailure;
    }

    step.doing = "writing the preview";
    if (!preview.writeAfterCompleteRun(series))
        return kExitFailure;

    printRaw("\n");
    return kExitSuccess;
}

// The slices of header placement: the volume reordered into the reference's
// grid or its own, or resampled onto the reference's, as the plan says.
struct HeaderViews {
    std::unique_ptr<ReorderedView> reordered;
    std::unique_ptr<WorldResampledView> resampled;
};

VolumeStatus openHeaderViews(const HeaderPlan& plan, SliceSource& mapped, HeaderViews& views, SliceSource*& pixels)
{
    pixels = &mapped;
    if (plan.mode == HeaderMode::Resampled) {
        views.resampled = std::make_unique<WorldResampledView>(mapped, plan.resampling, static_cast<float>(kOutputLow));
        pixels = views.resampled.get();
        return views.resampled->open();
    }
    // The file's own order streams as it stands.
    if (plan.order.isIdentity())
        return VolumeStatus();
    views.reordered = std::make_unique<ReorderedView>(mapped, plan.order);
    pixels = views.reordered.get();
    return views.reordered->open();
}

// --segmentation, in place of the image series: its lines, and the exit status.
int writeSegmentationObject(const ConversionSettings& settings, const PlacementChoice& choice,
                            const ReferenceSeries& series, SliceSource& source, RunStep& step)
{
    step.doing = "writing the segmentation";
    std::vector<std::string> notes;
    const SegmentationStatus written = runSegmentation(settings, choice, series, source, notes);
    for (const std::string& note : notes)
        printInformation(note);
    if (!written) {
        printError(written.reason());
        return kExitFailure;
    }
    printRaw("\n");
    return kExitSuccess;
}

// Header placement once the reference is loaded and ordered.
int writeByHeader(const ConversionSettings& settings, const PlacementChoice& choice, ReferenceSeries& series,
                  SliceSource& mapped, WrittenPixels pixelWords, RunStep& step)
{
    step.doing = "placing the volume by its header";
    HeaderPlan plan;
    const PlacementStatus planned = planHeaderPlacement(choice.world, series, settings.rescale, plan);
    if (!planned.ok()) {
        printVolumeFailure(kHeaderPlacementError, planned.reason());
        return kExitFailure;
    }
    HeaderViews views;
    SliceSource* pixels = nullptr;
    VolumeStatus status = openHeaderViews(plan, mapped, views, pixels);
    SliceWords words(*pixels);
    if (status)
        status = words.prepare();
    if (!status) {
        printVolumeFailure(kSourceReadError, status.reason());
        return kExitFailure;
    }
    printInformation(plan.note);

    step.doing = "preparing the output series";
    SeriesOutput output;
    const bool ownGrid = plan.mode == HeaderMode::OwnGrid;
    // Resampled by world position, voxels can repeat or fall outside.
    pixelWords.words = &words;
    pixelWords.fileVoxels = plan.mode != HeaderMode::Resampled;
    if (!prepareSeriesAttributes(settings, ownGrid, series, pixelWords, output))
        return kExitFailure;
    if (ownGrid) {
        const OwnGridLayout layout(plan.ownGrid);
        return writeOutputSeries(
            settings, series, output, plan.ownGrid.sliceCount, step, [&](SeriesOutput& out, SliceAttempt& attempt) {
                return writeReslicedSeries(series, layout, plan.ownGrid.sliceCount, words, out, attempt);
            });
    }
    return writeOutputSeries(settings, series, output, series.count(), step,
                             [&](SeriesOutput& out, SliceAttempt& attempt) {
                                 return writeSameGeometrySeries(series, series.count(), words, out, attempt);
                             });
}

int convert(int argc, const char* const* argv, RunStep& step)
{
    // The toolkit's own warnings would interleave with the program's lines.
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);

    readUnknownVrAsDictionaryVr();
    // Registered once, for every reference file of the run.
    const PixelDataDecoders decoders;
    ConversionSettings settings;
    std::string programName;
    const CommandLineStatus parsed = parseCommandLine(argc, argv, settings, programName);
    if (!parsed.ok()) {
        printUsage(programName);
        if (!parsed.reason().empty())
            printError(parsed.reason());
        return kExitUsage;
    }
    if (settings.listSeries) {
        step.doing = "listing the series of the reference folder";
        return listReferenceSeries(settings);
    }

    const SourceFormat format = sourceFormatOf(settings.sourcePath);
    const Placement placement = placementFor(settings.placement, format);
    const std::string voxelSizes = voxelSizeRefusal(settings.voxelSizeGiven, placement);
    if (!voxelSizes.empty()) {
        printUsage(programName);
        printError(voxelSizes);
        return kExitUsage;
    }

    if (settings.outputRoot.empty()) {
        settings.outputRoot = defaultOutputRoot(settings.sourcePath, format);
        if (!fitsTextLimit(settings.outputRoot)) {
            printError("Default output root is longer than 255 characters; name one with -o");
            return kExitFailure;
        }
    }

    // The volume is never held whole: it is read once here for its range,
    // then slice by slice again as the slices are written.
    step.doing = "reading the source volume";
    SourceFile file;
    PlacementChoice choice;
    SliceBuffer voxels;
    IntensityRange range;
    if (!openSourceVolume(settings, format, placement, file, choice, voxels, range))
        return kExitFailure;
    std::optional<KeptValues> kept;
    if (settings.keepValues)
        kept = keptValuesFor(range);
    const IntensityMap map = kept ? keptValuesMap(*kept) : IntensityMap::forRange(range, kOutputLow, kOutputHigh);
    file.setVoxelSize(static_cast<float>(choice.voxelSize[0]), static_cast<float>(choice.voxelSize[1]),
                      static_cast<float>(choice.voxelSize[2]));
    IntensityMapView mapped(file.source(), map);
    step.doing = "writing the diagnostic copy of the volume";
    writeAnalyzeCopy(mapped, voxels, kDiagnosticCopyRoot);  // a diagnostic copy; its outcome does not matter

    // Loaded now rather than by the first reference file, so that a run that
    // cannot hold it says so.
    step.doing = "loading the DICOM data dictionary";
    dcmDataDict.isDictionaryLoaded();

    step.doing = "listing the reference folder";
    FileNameList names;
    SkippedFiles skipped;
    if (const ReferenceStatus listed =
            listReferenceFolder(settings.referenceFolder, settings.recursive, names, skipped);
        !listed) {
        printSkippedFiles(skipped);
        printError(listed.reason());
        return kExitFailure;
    }

    step.doing = "loading the reference series";
    ReferenceSeries series;
    const bool seriesChosen = !settings.seriesUid.empty();
    printRaw("\nReading DICOM dir...\n");
    const SeriesLoadSummary loaded = loadReferenceSeries(
        SeriesRequest{settings.referenceFolder, settings.seriesUid, settings.recursive}, names, series,
        [](std::int32_t fileNumber, std::int32_t count) { printProgress("Reading", fileNumber, count); });
    printInformation(formatMessage("%d files found for series %s", series.count(), loaded.seriesUid.c_str()));
    if (!seriesChosen && loaded.otherSeries > 0)
        printInformation(formatMessage(
            "%d other series in the folder skipped; --list-series lists them, -u chooses one", loaded.otherSeries));
    skipped.addAll(loaded.skipped);
    printSkippedFiles(skipped);
    if (!loaded.status)
        printError(loaded.status.reason());
    if (const ReferenceStatus admitted = admitReferenceSeries(series); !admitted) {
        printError(admitted.reason());
        return kExitFailure;
    }
    orderReferenceSeries(series);
    if (settings.segmentation)
        return writeSegmentationObject(settings, choice, series, file.source(), step);

    const WrittenPixels filePixels{range, kOutputLow, kOutputHigh, kept, &map, nullptr, true};
    if (choice.rule == PlacementRule::Header)
        return writeByHeader(settings, choice, series, mapped, filePixels, step);

    // The slices to write: the mapped file's, or with -r those of its
    // resampled view.
    step.doing = "resampling the source volume";
    SliceSource* pixels = &mapped;
    ResampledView resampled(mapped);
    if (settings.rescale && !resampleToReference(series, resampled, pixels))
        return kExitFailure;
    SliceWords words(*pixels);
    const VolumeStatus prepared = words.prepare();
    if (!prepared) {
        printVolumeFailure(pixels == &resampled ? kResampleError : kSourceReadError, prepared.reason());
        return kExitFailure;
    }

    step.doing = "placing the volume in the reference geometry";
    ReferenceGeometry geometry;
    const GeometryStatus derived = deriveGeometry(pixels->grid(), series, geometry);

    // An empty series measures nothing and matches nothing.
    WriteMode mode;
    if (isSameGeometry(geometry)) {
        mode = WriteMode::SameGeometry;
    } else if (derived) {
        mode = WriteMode::Resliced;
    } else if (derived.kind() == GeometryFailure::MixedOrientations) {
        printError(derived.reason());
        return kExitFailure;
    } else {
        printError(formatMessage(
            "Error: some position/orientation information is missing and volume dimensions don't match, cannot continue"));
        return kExitFailure;
    }
    if (mode == WriteMode::Resliced && (!voxelSizesArePositive(pixels->grid()) || !sliceFitsDicom(pixels->grid())))
        return kExitFailure;
    if (!choice.note.empty())
        printInformation(choice.note);

    step.doing = "preparing the output series";
    SeriesOutput output;
    // A resample to the file's own dimensions gives the file's voxels.
    WrittenPixels pixelWords = filePixels;
    pixelWords.words = &words;
    pixelWords.fileVoxels = std::equal(std::begin(pixels->grid().dims), std::end(pixels->grid().dims),
                                       std::begin(file.source().grid().dims));
    if (!prepareSeriesAttributes(settings, mode == WriteMode::Resliced, series, pixelWords, output))
        return kExitFailure;
    if (mode == WriteMode::SameGeometry)
        return writeOutputSeries(
            settings, series, output, geometry.refSliceCount, step, [&](SeriesOutput& out, SliceAttempt& attempt) {
                return writeSameGeometrySeries(series, geometry.refSliceCount, words, out, attempt);
            });
    const CentredLayout layout(geometry);
    return writeOutputSeries(
        settings, series, output, geometry.volumeDims[2], step, [&](SeriesOutput& out, SliceAttempt& attempt) {
            return writeReslicedSeries(series, layout, geometry.volumeDims[2], words, out, attempt);
        });
}

}  // namespace

void printSkippedFiles(const SkippedFiles& skipped)
{
    if (skipped.empty())
        return;
    printInformation(skippedHeadline(skipped.files(), skipped.folders()));
    for (std::size_t r = 0; r < kSkipReasonCount; ++r) {
        const SkipReason reason = static_cast<SkipReason>(r);
        const SkippedFiles::Entry& entry = skipped[reason];
        if (entry.count > 0)
            printInformation(skippedReasonLine(entry.count, isFolderReason(reason) ? "folder" : "file",
                                               skipReasonText(reason), entry.firstPaths));
    }
}

int runConversion(int argc, const char* const* argv) noexcept
{
    // Every exception ends here, with one error line and the failure status;
    // unwinding has freed what the run held. The lines are formatted in a
    // buffer of their own: there may be no memory to build a string.
    RunStep step;
    char line[kMessageTextSize];
    try {
        return convert(argc, argv, step);
    } catch (const std::bad_alloc&) {
        std::snprintf(line, sizeof line, "Out of memory while %s", step.doing);
    } catch (const std::exception& exception) {
        std::snprintf(line, sizeof line, "Unexpected error while %s: %s", step.doing, exception.what());
    } catch (...) {
        std::snprintf(line, sizeof line, "Unexpected error while %s", step.doing);
    }
    printError(line);
    return kExitFailure;
}

}  // namespace slicegraft
