#include "app/segmentation_run.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "common/interruption_cleanup.h"
#include "dicom/attribute_readers.h"
#include "geometry/world_resampled_view.h"
#include "reference/reference_grid_reading.h"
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

SegmentationStatus unplaced(const std::string& why)
{
    return SegmentationStatus::failed(SegmentationFailure::Unplaced, why);
}

SegmentationStatus sourceFailure(const VolumeStatus& status)
{
    return SegmentationStatus::failed(SegmentationFailure::SourceFailed,
                                      "Error reading source volume: " + status.reason());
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

// The label source on its planes, and the views it needs.
struct PlacedLabels {
    HeaderPlan plan;
    std::unique_ptr<ReorderedView> reordered;
    std::unique_ptr<WorldResampledView> world;
    std::unique_ptr<ResampledView> resampled;
    SliceSource* labels = nullptr;
    FramePlanes planes;
};

SegmentationStatus placeByHeader(const ConversionSettings& settings, const PlacementChoice& choice,
                                 const ReferenceSeries& series, const ReferenceGrid& grid, SliceSource& source,
                                 PlacedLabels& placed, std::vector<std::string>& notes)
{
    const PlacementStatus planned = planHeaderPlacement(choice.world, series, settings.rescale, placed.plan);
    if (!planned)
        return unplaced("Error placing the source volume by its header: " + planned.reason());
    notes.push_back(placed.plan.note);
    placed.labels = &source;
    VolumeStatus opened;
    if (placed.plan.mode == HeaderMode::Resampled) {
        placed.world = std::make_unique<WorldResampledView>(source, placed.plan.resampling, kBackground);
        placed.labels = placed.world.get();
        opened = placed.world->open();
    } else if (!placed.plan.order.isIdentity()) {
        placed.reordered = std::make_unique<ReorderedView>(source, placed.plan.order);
        placed.labels = placed.reordered.get();
        opened = placed.reordered->open();
    }
    if (!opened)
        return sourceFailure(opened);
    placed.planes =
        placed.plan.mode == HeaderMode::OwnGrid ? ownGridPlanes(placed.plan.ownGrid) : referencePlanes(series, grid);
    return SegmentationStatus::done();
}

SegmentationStatus placeCentred(const ConversionSettings& settings, const ReferenceSeries& series,
                                const ReferenceGrid& grid, SliceSource& source, PlacedLabels& placed)
{
    placed.labels = &source;
    if (settings.rescale) {
        placed.resampled = std::make_unique<ResampledView>(source);
        const VolumeStatus opened = placed.resampled->open(grid.columns, grid.rows, series.count());
        if (!opened)
            return SegmentationStatus::failed(SegmentationFailure::SourceFailed,
                                              "Error resampling the source volume (-r): " + opened.reason());
        placed.labels = placed.resampled.get();
    }
    const VolumeGrid& volume = placed.labels->grid();
    if (volume.dims[0] != grid.columns || volume.dims[1] != grid.rows || volume.dims[2] != series.count())
        return unplaced("--segmentation with centred placement needs the volume on the reference's grid: " +
                        std::to_string(volume.dims[0]) + " x " + std::to_string(volume.dims[1]) + " x " +
                        std::to_string(volume.dims[2]) + " voxels against " + std::to_string(grid.columns) +
                        " columns, " + std::to_string(grid.rows) + " rows and " + std::to_string(series.count()) +
                        " files (-r resamples it onto them)");
    placed.planes = referencePlanes(series, grid);
    return SegmentationStatus::done();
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

SegmentationStatus runSegmentation(const ConversionSettings& settings, const PlacementChoice& choice,
                                   const ReferenceSeries& series, SliceSource& source, std::vector<std::string>& notes)
{
    LabelTable table;
    if (!settings.segmentLabelsPath.empty())
        if (const SegmentationStatus read = readLabelTable(settings.segmentLabelsPath, table); !read)
            return read;
    std::vector<std::uint32_t> labels;
    if (const SegmentationStatus scanned = scanLabels(source, labels); !scanned)
        return scanned;
    std::vector<SegmentEntry> segments;
    if (const SegmentationStatus listed = listSegments(labels, table, kProgramName, segments, notes); !listed)
        return listed;

    ReferenceGrid grid;
    std::string problem;
    if (!readReferenceGrid(series, grid, problem))
        return unplaced("The reference series gives no grid for the segmentation's frames: " + problem);
    PlacedLabels placed;
    const SegmentationStatus placement = choice.rule == PlacementRule::Header
        ? placeByHeader(settings, choice, series, grid, source, placed, notes)
        : placeCentred(settings, series, grid, source, placed);
    if (!placement)
        return placement;
    if (!choice.note.empty())
        notes.push_back(choice.note);

    std::error_code ignored;
    std::filesystem::create_directories(settings.outputRoot, ignored);
    // From here on, SIGINT and SIGTERM remove the file being written.
    installInterruptionCleanup();
    SegmentationOutcome outcome;
    const SegmentationStatus written = writeSegmentation(*placed.labels, placed.planes, segments, series,
                                                         requestOf(settings), settings.outputRoot, outcome);
    if (!written)
        return written;
    for (const std::uint32_t label : outcome.labelsWithoutFrames)
        notes.push_back("Segment of label " + std::to_string(label) +
                        " has no frame: none of its voxels lies on the frames' planes");
    notes.push_back("Segmentation of " + std::to_string(segments.size()) + " segments in " +
                    std::to_string(outcome.frameCount) + " frames written to " + outcome.fileName);
    return SegmentationStatus::done();
}

}  // namespace slicegraft
