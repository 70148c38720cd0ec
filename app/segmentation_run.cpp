#include "app/segmentation_run.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "common/interruption_cleanup.h"
#include "dicom/attribute_readers.h"
#include "geometry/world_resampled_view.h"
#include "preview/png_image.h"
#include "preview/preview_capture.h"
#include "preview/preview_picture.h"
#include "preview/preview_status.h"
#include "reference/image_plane_reading.h"
#include "segmentation/frame_planes.h"
#include "segmentation/label_scan.h"
#include "segmentation/label_table.h"
#include "segmentation/segment_list.h"
#include "segmentation/segmentation_writer.h"
#include "volume/reordered_view.h"
#include "volume/resampled_view.h"

namespace slicegraft {

namespace {

constexpr const char* kProgramName = "slicegraft";
constexpr const char* kProgramVersion = "0.1";
// An outside pixel of a resample is background.
constexpr float kBackground = 0.0f;

SegmentationRunStatus refused(const std::string& line)
{
    return SegmentationRunStatus::failed(SegmentationRunFailure::Refused, line);
}

SegmentationRunStatus refused(const SegmentationStatus& status)
{
    return refused(status.reason());
}

// The reference's Slice Thickness, or the step between its first two files.
double referenceThickness(const ReferenceSeries& series, const ReferenceGrid& grid)
{
    DcmFileFormat* middle = series.file(series.count() / 2);
    OFString text;
    if (middle != nullptr && middle->getDataset()->findAndGetOFString(DCM_SliceThickness, text).good()) {
        const double thickness = std::atof(text.c_str());
        if (std::isfinite(thickness) && thickness > 0.0)
            return thickness;
    }
    if (grid.positions.size() >= 2)
        return length(grid.positions[1] - grid.positions[0]);
    return 0.0;
}

FramePlanes referencePlanes(const ReferenceSeries& series, const ReferenceGrid& grid)
{
    FramePlanes planes;
    planes.rows = grid.rows;
    planes.columns = grid.columns;
    planes.pixelSpacing[0] = grid.pixelSpacing[0];
    planes.pixelSpacing[1] = grid.pixelSpacing[1];
    planes.sliceThickness = referenceThickness(series, grid);
    planes.rowCosines = grid.rowCosines;
    planes.columnCosines = grid.columnCosines;
    planes.positions = grid.positions;
    for (std::size_t s = 0; s < grid.positions.size(); ++s)
        planes.referenceFiles.push_back(static_cast<std::int32_t>(s));
    return planes;
}

FramePlanes ownGridPlanes(const OwnGridPlacement& placement)
{
    FramePlanes planes;
    planes.rows = placement.rows;
    planes.columns = placement.columns;
    planes.pixelSpacing[0] = placement.pixelSpacing[0];
    planes.pixelSpacing[1] = placement.pixelSpacing[1];
    planes.sliceThickness = placement.sliceStep;
    planes.rowCosines = placement.rowCosines;
    planes.columnCosines = placement.columnCosines;
    for (std::int32_t s = 0; s < placement.sliceCount; ++s)
        planes.positions.push_back(ownGridSlice(placement, s).imagePosition);
    return planes;
}

// The label source on its planes, and the view it needs.
struct PlacedLabels {
    std::unique_ptr<SliceSource> view;
    SliceSource* labels = nullptr;
    FramePlanes planes;
};

// The label source as the plan writes its slices; background outside a
// world resample.
SegmentationRunStatus openLabelView(const PlacementPlan& plan, SliceSource& source, PlacedLabels& placed)
{
    placed.labels = &source;
    VolumeStatus opened;
    SegmentationRunFailure failure = SegmentationRunFailure::SourceRead;
    if (plan.resampled) {
        auto resampled = std::make_unique<ResampledView>(source);
        opened = resampled->open(plan.resampledTo.columns, plan.resampledTo.rows, plan.resampledTo.files);
        placed.view = std::move(resampled);
        failure = SegmentationRunFailure::Resample;
    } else if (plan.mode == PlacementMode::WorldResampled) {
        auto world = std::make_unique<WorldResampledView>(source, plan.resampling, kBackground);
        opened = world->open();
        placed.view = std::move(world);
    } else if ((plan.mode == PlacementMode::SameGrid || plan.mode == PlacementMode::OwnGrid) &&
               !plan.order.isIdentity()) {
        auto reordered = std::make_unique<ReorderedView>(source, plan.order);
        opened = reordered->open();
        placed.view = std::move(reordered);
    }
    if (placed.view)
        placed.labels = placed.view.get();
    if (!opened)
        return SegmentationRunStatus::failed(failure, opened.reason());
    return SegmentationRunStatus::done();
}

// Where the plan puts the frames: a volume centred on a reference of another
// size has no planes of its own, and is refused.
SegmentationRunStatus placeLabels(const PlacementPlan& plan, const ReferenceSeries& series, const ReferenceGrid& grid,
                                  SliceSource& source, PlacedLabels& placed, std::vector<std::string>& notes)
{
    if (plan.mode == PlacementMode::Centred) {
        const VolumeGrid& volume = source.grid();
        return refused("--segmentation with centred placement needs the volume on the reference's grid: " +
                       std::to_string(volume.dims[0]) + " x " + std::to_string(volume.dims[1]) + " x " +
                       std::to_string(volume.dims[2]) + " voxels against " + std::to_string(grid.columns) +
                       " columns, " + std::to_string(grid.rows) + " rows and " + std::to_string(series.count()) +
                       " files (-r resamples it onto them)");
    }
    // How the header places the volume is said before its view opens; the
    // centred family's note once its labels are on their planes.
    const bool byHeader = plan.mode != PlacementMode::SameGeometry;
    if (byHeader && !plan.note.empty())
        notes.push_back(plan.note);
    if (SegmentationRunStatus opened = openLabelView(plan, source, placed); !opened)
        return opened;
    if (!byHeader && !plan.note.empty())
        notes.push_back(plan.note);
    placed.planes = plan.mode == PlacementMode::OwnGrid ? ownGridPlanes(plan.ownGrid) : referencePlanes(series, grid);
    return SegmentationRunStatus::done();
}

// The colours of segments without one in the label table: segment n takes
// kSegmentPalette[(n - 1) % kSegmentPaletteSize].
constexpr int kSegmentPaletteSize = 8;
constexpr Rgb kSegmentPalette[kSegmentPaletteSize] = {
    {230, 25, 75},  {60, 180, 75},  {255, 225, 25}, {0, 130, 200},
    {245, 130, 48}, {145, 30, 180}, {70, 240, 240}, {240, 50, 230},
};

// Where plane s of planes lies, as the preview reads a slice's attributes.
SlicePlane slicePlaneOf(const FramePlanes& planes, std::int32_t s)
{
    SlicePlane plane;
    plane.rows = static_cast<std::uint16_t>(planes.rows);
    plane.columns = static_cast<std::uint16_t>(planes.columns);
    plane.position = planes.positions[static_cast<std::size_t>(s)];
    plane.rowDirection = planes.rowCosines;
    plane.columnDirection = planes.columnCosines;
    plane.spacingBetweenRows = planes.pixelSpacing[0];
    plane.spacingBetweenColumns = planes.pixelSpacing[1];
    return plane;
}

// Slice s of the labels as segment numbers, 0 where no segment's label is.
PreviewStatus segmentWordsOf(SliceSource& labels, std::int32_t s, const std::map<float, std::uint16_t>& numberOf,
                             std::vector<std::uint16_t>& words)
{
    const VolumeGrid& grid = labels.grid();
    const std::size_t count = static_cast<std::size_t>(grid.dims[0]) * grid.dims[1];
    std::vector<float> voxels(count);
    const VolumeStatus read = labels.readSlice(s, voxels.data(), voxels.size());
    if (!read)
        return PreviewStatus::failed(PreviewFailure::SliceNotWritten, read.reason());
    words.assign(count, 0);
    for (std::size_t k = 0; k < count; ++k)
        if (const auto found = numberOf.find(voxels[k]); found != numberOf.end())
            words[k] = found->second;
    return PreviewStatus::done();
}

// The colour the preview draws each segment in, in segment order: the label
// table's, or the palette's.
std::vector<Rgb> segmentColoursOf(const std::vector<SegmentEntry>& segments)
{
    std::vector<Rgb> colours;
    for (const SegmentEntry& segment : segments)
        colours.push_back(segment.hasColour ? Rgb{segment.rgb[0], segment.rgb[1], segment.rgb[2]}
                                            : kSegmentPalette[(segment.number - 1) % kSegmentPaletteSize]);
    return colours;
}

// --preview with --segmentation, once the object is written: the first,
// middle and last plane of the frames, each labelled voxel of the placed
// labels (slice s on plane s) drawn in its segment's colour over the
// reference slice nearest to the plane (previewRowsOf, writePreviewPicture).
PreviewStatus writeSegmentationPreview(const std::string& path, SliceSource& labels, const FramePlanes& planes,
                                       const std::vector<SegmentEntry>& segments, const ReferenceSeries& series)
{
    // The labels as the label source delivers them (single precision).
    std::map<float, std::uint16_t> numberOf;
    for (const SegmentEntry& segment : segments)
        numberOf[static_cast<float>(segment.label)] = segment.number;
    std::vector<RecordedSlice> slices;
    for (const std::int32_t s : previewSliceIndices(static_cast<std::int32_t>(planes.positions.size()))) {
        RecordedSlice slice;
        slice.index = s;
        slice.written = true;
        slice.image.plane = slicePlaneOf(planes, s);
        if (PreviewStatus read = segmentWordsOf(labels, s, numberOf, slice.image.words); !read)
            return read;
        slices.push_back(std::move(slice));
    }
    std::vector<PreviewRow> rows;
    if (PreviewStatus found = previewRowsOf(slices, series, rows); !found)
        return found;
    const std::vector<Rgb> colours = segmentColoursOf(segments);
    for (PreviewRow& row : rows)
        row.segmentColours = colours;
    return writePreviewPicture(path, rows);
}

SegmentationRequest requestOf(const ConversionSettings& settings)
{
    SegmentationRequest request;
    request.seriesDescription = settings.seriesDescription;
    request.seriesNumber = settings.seriesNumber;
    request.uidRoot = settings.uidRoot;
    request.contentLabel = settings.contentLabel.empty() ? kDefaultContentLabel : settings.contentLabel;
    request.contentCreator = settings.contentCreator.empty() ? kDefaultContentCreator : settings.contentCreator;
    request.programName = kProgramName;
    request.programVersion = kProgramVersion;
    return request;
}

}  // namespace

SegmentationRunStatus runSegmentation(const ConversionSettings& settings, const PlacementPlan& plan,
                                      const ReferenceSeries& series, SliceSource& source,
                                      std::vector<std::string>& notes)
{
    LabelTable table;
    if (!settings.segmentLabelsPath.empty())
        if (const SegmentationStatus read = readLabelTable(settings.segmentLabelsPath, table); !read)
            return refused(read);
    std::vector<std::uint32_t> labels;
    if (const SegmentationStatus scanned = scanLabels(source, labels); !scanned)
        return refused(scanned);
    std::vector<SegmentEntry> segments;
    if (const SegmentationStatus listed = listSegments(labels, table, kProgramName, segments, notes); !listed)
        return refused(listed);

    ReferenceGrid grid;
    std::string problem;
    if (!readReferenceGrid(series, grid, problem))
        return refused("The reference series gives no grid for the segmentation's frames: " + problem);
    PlacedLabels placed;
    if (SegmentationRunStatus placement = placeLabels(plan, series, grid, source, placed, notes); !placement)
        return placement;

    std::error_code ignored;
    std::filesystem::create_directories(settings.outputRoot, ignored);
    // From here on, SIGINT and SIGTERM remove the file being written.
    installInterruptionCleanup();
    SegmentationOutcome outcome;
    const SegmentationStatus written = writeSegmentation(*placed.labels, placed.planes, segments, series,
                                                         requestOf(settings), settings.outputRoot, outcome);
    if (!written)
        return refused(written);
    for (const std::uint32_t label : outcome.labelsWithoutFrames)
        notes.push_back("Segment of label " + std::to_string(label) +
                        " has no frame: none of its voxels lies on the frames' planes");
    notes.push_back("Segmentation of " + std::to_string(segments.size()) + " segments in " +
                    std::to_string(outcome.frameCount) + " frames written to " + outcome.fileName);
    if (settings.previewPath.empty())
        return SegmentationRunStatus::done();
    const PreviewStatus pictured =
        writeSegmentationPreview(settings.previewPath, *placed.labels, placed.planes, segments, series);
    if (!pictured)
        // The object is whole and stays; the run fails, since what was asked for is missing.
        return refused("The segmentation is complete, but the preview " + settings.previewPath +
                       " was not written: " + pictured.reason());
    return SegmentationRunStatus::done();
}

}  // namespace slicegraft
