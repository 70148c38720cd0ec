#include "app/segmentation_run.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>

#include "app/segmentation_preview.h"
#include "common/interruption_cleanup.h"
#include "dicom/attribute_readers.h"
#include "geometry/world_resampled_view.h"
#include "reference/image_plane_reading.h"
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
