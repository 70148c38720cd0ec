#include "app/conversion_driver.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "app/command_line.h"
#include "app/placement_planning.h"
#include "app/segmentation_run.h"
#include "app/series_attributes_setup.h"
#include "app/series_listing.h"
#include "app/source_file.h"
#include "common/console_messages.h"
#include "common/conversion_settings.h"
#include "common/interruption_cleanup.h"
#include "dicom/attribute_readers.h"
#include "geometry/placement_plan.h"
#include "geometry/world_resampled_view.h"
#include "pixels/intensity_map.h"
#include "pixels/intensity_map_view.h"
#include "pixels/pixel_words.h"
#include "preview/preview_capture.h"
#include "reference/folder_listing.h"
#include "reference/reference_pixels.h"
#include "reference/reference_series.h"
#include "reference/series_admission.h"
#include "reference/series_loader.h"
#include "reference/series_order.h"
#include "volume/analyze/analyze_copy.h"
#include "volume/reordered_view.h"
#include "volume/resampled_view.h"
#include "volume/slice_buffer.h"
#include "writing/pixel_module.h"
#include "writing/resliced_layouts.h"
#include "writing/slice_writers.h"
#include "writing/writing_status.h"

namespace slicegraft {

namespace {

constexpr const char* kDiagnosticCopyRoot = "D://test/mat_norm";

// What the run is doing: a run that an exception ends says so in its one
// error line ("Out of memory while ...").
struct RunStep {
    const char* doing = "starting";
};

// Why a run ends before its series is written whole; failureLines (next to
// runConversion) turns each into its lines and exit status.
enum class RunFailure {
    None,
    Usage,             // the command line refused: the usage, then the reason when there is one
    Refused,           // the reason is the error line
    SourceRead,        // the source volume cannot be read
    HeaderPlacement,   // the header's affine cannot place the volume
    Resample,          // -r cannot resample the volume
    GeometryUnusable,  // the reference gives no position or orientation, and the sizes differ
    SliceNotWritten,   // the reason, then the file that was being written
};
using RunStatus = Status<RunFailure>;

// Everything a conversion holds, step by step; the steps fill it in order.
struct Conversion {
    std::optional<PixelDataDecoders> decoders;  // registered once, for every reference file of the run
    ConversionSettings settings;
    std::string programName;
    SourceFormat format = SourceFormat::AnalyzePair;
    Placement placement = Placement::Centre;

    SourceFile file;
    SourcePlacement sourcePlacement;
    SliceBuffer voxels;  // one band of rows of the file
    IntensityRange range;

    ValueMap values;
    std::unique_ptr<IntensityMapView> mapped;

    ReferenceSeries series;
    PlacementPlan plan;

    // The slices as the plan writes them: the mapped file's, or those of one view of it.
    std::unique_ptr<ResampledView> resampled;
    std::unique_ptr<ReorderedView> reordered;
    std::unique_ptr<WorldResampledView> worldResampled;
    std::unique_ptr<SliceWords> words;

    SeriesOutput output;
    std::string failedFile;  // SliceNotWritten: the file its second line names
};

RunStatus refused(const std::string& line)
{
    return RunStatus::failed(RunFailure::Refused, line);
}

// The toolkit as the run needs it, before anything reads a file.
void setUpToolkit(Conversion& run)
{
    // The toolkit's own warnings would interleave with the program's lines.
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    readUnknownVrAsDictionaryVr();
    run.decoders.emplace();
}

// The command line, the source's format and placement, and the output root.
RunStatus readSettings(int argc, const char* const* argv, Conversion& run)
{
    const CommandLineStatus parsed = parseCommandLine(argc, argv, run.settings, run.programName);
    if (!parsed.ok())
        return RunStatus::failed(RunFailure::Usage, parsed.reason());
    if (run.settings.listSeries)
        return RunStatus::done();
    run.format = sourceFormatOf(run.settings.sourcePath);
    run.placement = placementFor(run.settings.placement, run.format);
    const std::string voxelSizes = voxelSizeRefusal(run.settings.voxelSizeGiven, run.placement);
    if (!voxelSizes.empty())
        return RunStatus::failed(RunFailure::Usage, voxelSizes);
    if (run.settings.outputRoot.empty()) {
        run.settings.outputRoot = defaultOutputRoot(run.settings.sourcePath, run.format);
        if (!fitsTextLimit(run.settings.outputRoot))
            return refused("Default output root is longer than 255 characters; name one with -o");
    }
    return RunStatus::done();
}

// The source file opened, its placement chosen, and the first pass: the file
// read once for its intensity range. The volume is never held whole: it is
// read again slice by slice as the slices are written. The file's notes
// (which file, which volume) are printed once it is open.
RunStatus openSource(Conversion& run, RunStep& step)
{
    step.doing = "reading the source volume";
    const ConversionSettings& settings = run.settings;
    VolumeStatus status = run.file.open(settings.sourcePath, run.format, run.placement, settings.volume - 1);
    if (!status)
        return RunStatus::failed(RunFailure::SourceRead, status.reason());
    for (const std::string& note : run.file.notes())
        printInformation(note);
    const NiftiAffineCheck placed = choosePlacement(run.placement, run.file, run.sourcePlacement);
    if (!placed.ok())
        return RunStatus::failed(RunFailure::HeaderPlacement, placed.reason());
    status = allocateBand(run.file.source().grid(), run.voxels);
    // Whether every voxel is a whole number matters to kept values only.
    if (status)
        status = findIntensityRange(run.file.source(), run.voxels, run.range, settings.keepValues);
    if (!status)
        return RunStatus::failed(RunFailure::SourceRead, status.reason());
    double voxelSize[3];
    placementVoxelSize(run.sourcePlacement.rule, settings.voxelSize, run.file.geometry(), voxelSize);
    run.file.setVoxelSize(static_cast<float>(voxelSize[0]), static_cast<float>(voxelSize[1]),
                          static_cast<float>(voxelSize[2]));
    return RunStatus::done();
}

// The map of the voxels onto the output's values, made of the first pass,
// and the diagnostic copy of the mapped volume.
void mapValues(Conversion& run, RunStep& step)
{
    run.values = valueMapOf(run.range, run.settings.keepValues);
    run.mapped = std::make_unique<IntensityMapView>(run.file.source(), run.values.map);
    step.doing = "writing the diagnostic copy of the volume";
    writeAnalyzeCopy(*run.mapped, run.voxels, kDiagnosticCopyRoot);  // its outcome does not matter
}

// The reference series listed, loaded, admitted and ordered, its skipped
// files counted.
RunStatus loadReference(Conversion& run, RunStep& step)
{
    const ConversionSettings& settings = run.settings;
    // Loaded now rather than by the first reference file, so that a run that
    // cannot hold it says so.
    step.doing = "loading the DICOM data dictionary";
    dcmDataDict.isDictionaryLoaded();

    step.doing = "listing the reference folder";
    std::vector<std::string> names;
    SkippedFiles skipped;
    if (const ReferenceStatus listed =
            listReferenceFolder(settings.referenceFolder, settings.recursive, names, skipped);
        !listed) {
        printSkippedFiles(skipped);
        return refused(listed.reason());
    }

    step.doing = "loading the reference series";
    const bool seriesChosen = !settings.seriesUid.empty();
    printRaw("\nReading DICOM dir...\n");
    const SeriesLoadSummary loaded = loadReferenceSeries(
        SeriesRequest{settings.referenceFolder, settings.seriesUid, settings.recursive}, names, run.series,
        [](std::int32_t fileNumber, std::int32_t count) { printProgress("Reading", fileNumber, count); });
    printInformation(formatMessage("%d files found for series %s", run.series.count(), loaded.seriesUid.c_str()));
    if (!seriesChosen && loaded.otherSeries > 0)
        printInformation(formatMessage(
            "%d other series in the folder skipped; --list-series lists them, -u chooses one", loaded.otherSeries));
    skipped.addAll(loaded.skipped);
    printSkippedFiles(skipped);
    if (!loaded.status)
        printError(loaded.status.reason());
    if (const ReferenceStatus admitted = admitReferenceSeries(run.series); !admitted)
        return refused(admitted.reason());
    orderReferenceSeries(run.series);
    return RunStatus::done();
}

bool placedByHeader(PlacementMode mode)
{
    return mode == PlacementMode::SameGrid || mode == PlacementMode::OwnGrid || mode == PlacementMode::WorldResampled;
}

// The plan for the five modes, the mode decided from values.
RunStatus planThePlacement(Conversion& run, RunStep& step)
{
    const bool byHeader = run.sourcePlacement.rule == PlacementRule::Header;
    step.doing = byHeader ? "placing the volume by its header" : "placing the volume in the reference geometry";
    const PlacementRequest request{run.sourcePlacement, run.file.source().grid(), run.settings.rescale};
    const PlanStatus planned = planPlacement(request, run.series, run.plan);
    // A segmentation is never centred on another grid: it refuses that with
    // its own line, whatever the centred placement would have refused.
    if (run.settings.segmentation && run.plan.mode == PlacementMode::Centred)
        return RunStatus::done();
    switch (planned.kind()) {
    case PlanFailure::None: return RunStatus::done();
    case PlanFailure::HeaderPlacement: return RunStatus::failed(RunFailure::HeaderPlacement, planned.reason());
    case PlanFailure::Unusable: return RunStatus::failed(RunFailure::GeometryUnusable, std::string());
    default: return refused(planned.reason());
    }
}

// --segmentation, in place of the image series: the labels of the raw
// source (never the intensity map's values) on the plan's planes, and the
// segmentation's notes.
RunStatus writeSegmentationObject(Conversion& run, RunStep& step)
{
    step.doing = "writing the segmentation";
    std::vector<std::string> notes;
    const SegmentationRunStatus written = runSegmentation(run.settings, run.plan, run.series, run.file.source(), notes);
    for (const std::string& note : notes)
        printInformation(note);
    switch (written.kind()) {
    case SegmentationRunFailure::None: printRaw("\n"); return RunStatus::done();
    case SegmentationRunFailure::SourceRead: return RunStatus::failed(RunFailure::SourceRead, written.reason());
    case SegmentationRunFailure::Resample: return RunStatus::failed(RunFailure::Resample, written.reason());
    default: return refused(written.reason());
    }
}

// The slices as the plan writes them, and their words ready.
RunStatus openSlices(Conversion& run, RunStep& step)
{
    const PlacementPlan& plan = run.plan;
    step.doing = placedByHeader(plan.mode) ? "placing the volume by its header" : "resampling the source volume";
    SliceSource* pixels = run.mapped.get();
    RunFailure failure = RunFailure::SourceRead;
    VolumeStatus status;
    if (plan.resampled) {
        run.resampled = std::make_unique<ResampledView>(*run.mapped);
        status = run.resampled->open(plan.resampledTo.columns, plan.resampledTo.rows, plan.resampledTo.files);
        pixels = run.resampled.get();
        failure = RunFailure::Resample;
    } else if (plan.mode == PlacementMode::WorldResampled) {
        run.worldResampled =
            std::make_unique<WorldResampledView>(*run.mapped, plan.resampling, static_cast<float>(kOutputLow));
        status = run.worldResampled->open();
        pixels = run.worldResampled.get();
    } else if (placedByHeader(plan.mode) && !plan.order.isIdentity()) {
        // The file's own order streams as it stands.
        run.reordered = std::make_unique<ReorderedView>(*run.mapped, plan.order);
        status = run.reordered->open();
        pixels = run.reordered.get();
    }
    if (!status)
        return RunStatus::failed(failure, status.reason());
    run.words = std::make_unique<SliceWords>(*pixels);
    status = run.words->prepare();
    if (!status)
        return RunStatus::failed(failure, status.reason());
    if (!plan.note.empty())
        printInformation(plan.note);
    return RunStatus::done();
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

// The run's series attributes (description, number, derivation, UIDs) and
// its pixel module, decided once for every file the writers write.
RunStatus describeTheSeries(Conversion& run, RunStep& step)
{
    step.doing = "preparing the output series";
    const OutputStatus attributes = setUpSeriesAttributes(seriesRequestOf(run.settings), writesNewSlices(run.plan.mode),
                                                          run.values, run.output.series);
    if (!attributes)
        return refused(attributes.reason());
    const OutputStatus decided = decidePixelModule(run.values.range, run.values.map, run.values.kept,
                                                   run.plan.fileVoxels, *run.words, run.series, run.output.pixels);
    if (!decided)
        return RunStatus::failed(RunFailure::SourceRead, decided.reason());
    return RunStatus::done();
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

// Each reference file gets its slice: SameGeometry, SameGrid, WorldResampled.
OutputStatus writeIntoReferenceFiles(ReferenceSeries& series, std::int32_t fileCount, SliceWords& volume,
                                     const SeriesOutput& output, PreviewRecorder* preview, SliceAttempt& attempt)
{
    RecycledPixelData recycled;
    for (std::int32_t s = 0; s < fileCount; ++s) {
        printProgress("Writing", s + 1, fileCount);
        ReferenceFile& reference = series[s];
        attempt = SliceAttempt{reference.path, sourceInstanceOf(reference.file->getDataset()), std::string()};
        if (preview != nullptr)
            preview->recordWrittenOver(s, reference.path, reference.identity);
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

// New slices from the first reference file: Centred, OwnGrid.
OutputStatus writeNewSlices(const ReferenceSeries& series, const ReslicedLayout& layout, std::int32_t sliceCount,
                            SliceWords& volume, const SeriesOutput& output, SliceAttempt& attempt)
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

// The layout of a mode that makes new slices.
std::unique_ptr<ReslicedLayout> layoutOf(const PlacementPlan& plan)
{
    if (plan.mode == PlacementMode::OwnGrid)
        return std::make_unique<OwnGridLayout>(plan.ownGrid);
    return std::make_unique<CentredLayout>(plan.centred);
}

// The output folder, the plan's slices as the output describes them, and the
// preview after a complete series.
RunStatus writeSeries(Conversion& run, RunStep& step)
{
    step.doing = "writing the output series";
    printInformation("Writing DICOM...");
    std::error_code ignored;
    std::filesystem::create_directories(run.settings.outputRoot, ignored);
    printRaw("\n");

    SeriesOutput& output = run.output;
    output.outputRoot = run.settings.outputRoot;
    output.seriesUid = output.series.instanceUids.seriesUid();
    const PreviewCapture preview(run.settings.previewPath, run.plan.sliceCount);
    if (PreviewRecorder* recorder = preview.recorder())
        output.beforeSave = [recorder](std::int32_t index, DcmFileFormat& file) { recorder->record(index, file); };
    // From here on, SIGINT and SIGTERM remove the file being written.
    installInterruptionCleanup();
    SliceAttempt attempt;
    const OutputStatus written = writesNewSlices(run.plan.mode)
        ? writeNewSlices(run.series, *layoutOf(run.plan), run.plan.sliceCount, *run.words, output, attempt)
        : writeIntoReferenceFiles(run.series, run.plan.sliceCount, *run.words, output, preview.recorder(), attempt);
    if (written.kind() == OutputFailure::SourceFailed)
        return RunStatus::failed(RunFailure::SourceRead, written.reason());
    if (!written) {
        run.failedFile = failedFileOf(attempt);
        return RunStatus::failed(RunFailure::SliceNotWritten, written.reason());
    }

    step.doing = "writing the preview";
    if (const PreviewStatus pictured = preview.writeAfterCompleteRun(run.series); !pictured)
        // The series is whole and stays: the line says so, so that nobody
        // converts again for it, and the run fails, since what was asked for is missing.
        return refused(formatMessage("The output series is complete, but the preview %s was not written: %s",
                                     preview.path().c_str(), pictured.reason().c_str()));
    printRaw("\n");
    return RunStatus::done();
}

// The steps of a conversion, in order; the first that fails ends it.
RunStatus convertSteps(int argc, const char* const* argv, Conversion& run, RunStep& step, int& listed)
{
    setUpToolkit(run);
    if (RunStatus status = readSettings(argc, argv, run); !status)
        return status;
    if (run.settings.listSeries) {
        step.doing = "listing the series of the reference folder";
        listed = listReferenceSeries(run.settings);
        return RunStatus::done();
    }
    if (RunStatus status = openSource(run, step); !status)
        return status;
    mapValues(run, step);
    if (RunStatus status = loadReference(run, step); !status)
        return status;
    if (RunStatus status = planThePlacement(run, step); !status)
        return status;
    if (run.settings.segmentation)
        return writeSegmentationObject(run, step);
    if (RunStatus status = openSlices(run, step); !status)
        return status;
    if (RunStatus status = describeTheSeries(run, step); !status)
        return status;
    return writeSeries(run, step);
}

// How each failure ends the run: its exit status, whether the usage comes
// first, the words its error line starts with (scripts match them; the
// reason follows after a colon when there is one; none: the reason is the
// line, left out when a refused command line gives none), and whether a
// second line names the file being written.
struct FailureLines {
    RunFailure kind;
    int exitStatus;
    bool usage;
    const char* headline;
    bool namesFile;
};

constexpr FailureLines kFailureLines[] = {
    {RunFailure::Usage, kExitUsage, true, nullptr, false},
    {RunFailure::Refused, kExitFailure, false, nullptr, false},
    {RunFailure::SourceRead, kExitFailure, false, "Error reading source volume", false},
    {RunFailure::HeaderPlacement, kExitFailure, false, "Error placing the source volume by its header", false},
    {RunFailure::Resample, kExitFailure, false, "Error resampling the source volume (-r)", false},
    {RunFailure::GeometryUnusable, kExitFailure, false,
     "Error: some position/orientation information is missing and volume dimensions don't match, cannot continue",
     false},
    {RunFailure::SliceNotWritten, kExitFailure, false, nullptr, true},
};

// The failure's lines, printed, and its exit status.
int endFailedRun(const RunStatus& status, const Conversion& run)
{
    const FailureLines* lines = &kFailureLines[0];
    for (const FailureLines& entry : kFailureLines)
        if (entry.kind == status.kind())
            lines = &entry;
    if (lines->usage)
        printUsage(run.programName);
    if (lines->headline != nullptr && !status.reason().empty())
        printError(formatMessage("%s: %s", lines->headline, status.reason().c_str()));
    else if (lines->headline != nullptr)
        printError(lines->headline);
    else if (!lines->usage || !status.reason().empty())
        printError(status.reason());
    if (lines->namesFile)
        printError(formatMessage("Error writing %s", run.failedFile.c_str()));
    return lines->exitStatus;
}

int convert(int argc, const char* const* argv, RunStep& step)
{
    Conversion run;
    int listed = kExitSuccess;
    const RunStatus status = convertSteps(argc, argv, run, step, listed);
    if (!status)
        return endFailedRun(status, run);
    return run.settings.listSeries ? listed : kExitSuccess;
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
