/*
 * Turns the placement setting, the file's header and the loaded reference into one PlacementPlan.
 * choosePlacement first fixes the rule; placementVoxelSize then gives the voxel size under that
 * rule, which the request's volume must carry before planPlacement runs. planPlacement gathers
 * plain facts (rule, -r, volume dimensions, reference size) and hands them to planByHeader or
 * planCentred, which take the mode from placementModeFor and fill what that mode needs. A failure
 * can leave the plan partly filled, so test the status before using it.
 */
#include "app/placement_planning.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "dicom/attribute_readers.h"
#include "geometry/grid_match.h"
#include "reference/image_plane_reading.h"

namespace slicegraft {

namespace {

constexpr char kVoxelSizeLetters[3] = {'x', 'y', 'z'};
constexpr const char* kAxisNames[3] = {"i", "j", "k"};
// The largest value an unsigned 16-bit attribute holds, 2^16 - 1.
constexpr std::int32_t kLargestSliceSide = 65535;

// Volume axis 1, reversed, reads "j reversed". volumeAxis indexes the names unchecked, so it must
// be 0, 1 or 2.
std::string axisText(const AxisMap& map)
{
    return std::string(kAxisNames[map.volumeAxis]) + (map.reversed ? " reversed" : "");
}

// "columns i, rows j reversed, slices k": where the volume's axes went.
std::string axesText(const SliceAxes& axes, const char* slices)
{
    return "columns " + axisText(axes.column) + ", rows " + axisText(axes.row) + ", " + slices + " " +
        axisText(axes.slice);
}

// Keeps only the reason: whichever geometry step refused, the caller sees the one failure kind
// HeaderPlacement.
PlanStatus headerFailure(const PlacementStatus& status)
{
    return PlanStatus::failed(PlanFailure::HeaderPlacement, status.reason());
}

// By the header's affine: the reference's grid read, the volume matched to
// it (without -r), then the mode's own placement.
PlanStatus planByHeader(const PlacementRequest& request, const ReferenceSeries& series, PlacementFacts facts,
                        PlacementPlan& plan)
{
    const VolumeWorldGrid& volume = request.source.world;
    ReferenceGrid reference;
    std::string problem;
    if (!readReferenceGrid(series, reference, problem))
        return PlanStatus::failed(PlanFailure::HeaderPlacement, problem);
    GridMatch match;
    // facts is this function's own copy, so onReferenceGrid can be set here, and it must be set
    // before placementModeFor reads it. With -r no match is made and match keeps its defaults, so
    // the resampled branch must not use it.
    if (!facts.resample) {
        match = matchReferenceGrid(volume, reference);
        if (!match.status.ok())
            return headerFailure(match.status);
        facts.onReferenceGrid = match.sameGrid();
    }
    plan.mode = placementModeFor(facts);
    switch (plan.mode) {
    case PlacementMode::WorldResampled:
        plan.resampling = planWorldResampling(volume, reference);
        // Resampled by world position, voxels can repeat or fall outside.
        plan.fileVoxels = false;
        // The count is the reference's, not the volume's: a volume of 40 slices resampled onto 120
        // files is written as 120.
        plan.sliceCount = series.count();
        plan.note = "Header placement: the volume resampled onto the reference's grid by world position (-r); each "
                    "reference file gets its slice";
        return plan.resampling.status.ok() ? PlanStatus::done() : headerFailure(plan.resampling.status);
    case PlacementMode::SameGrid:
        plan.order = viewOrderOf(match.axes);
        plan.sliceCount = series.count();
        plan.note = "Header placement: the volume lies on the reference's grid (" + axesText(match.axes, "files") +
            "); each reference file gets its slice";
        return PlanStatus::done();
    // What is left is a volume on another grid without -r, placed on its own grid below.
    default: break;
    }
    plan.ownGrid = placeOnOwnGrid(volume, reference);
    // Tested before the axes and sizes are copied, so a refused placement gives the plan no order,
    // slice count or note.
    if (!plan.ownGrid.status.ok())
        return headerFailure(plan.ownGrid.status);
    plan.order = viewOrderOf(plan.ownGrid.axes);
    plan.sliceCount = plan.ownGrid.sliceCount;
    plan.note = formatMessage("Header placement: the volume is not on the reference's grid (%s); %d slices of %d "
                              "rows and %d columns on its own grid (%s), not resampled",
                              match.difference.c_str(), plan.ownGrid.sliceCount, plan.ownGrid.rows,
                              plan.ownGrid.columns, axesText(plan.ownGrid.axes, "slices").c_str());
    return PlanStatus::done();
}

// A resliced series is laid out with the volume's voxel size; one that is not
// a positive number (such as the 0 that "-z 2.5" gives) would stack every
// slice at one position.
PlanStatus checkVoxelSizes(const VolumeGrid& volume)
{
    for (int k = 0; k < 3; ++k) {
        const double size = volume.voxelSize[k];
        // isfinite turns away NaN and infinity, the comparison zero and negative sizes. The first
        // bad axis ends the loop: sizes 1, 0, -2 are reported as -y alone.
        if (std::isfinite(size) && size > 0.0)
            continue;
        return PlanStatus::failed(
            PlanFailure::VoxelSize,
            formatMessage("Voxel size -%c is %g; it must be a positive number attached to its option, as in -%c2.5",
                          kVoxelSizeLetters[k], size, kVoxelSizeLetters[k]));
    }
    return PlanStatus::done();
}

// A resliced slice has the volume's x and y sizes as its Columns and Rows,
// 16-bit attributes: an Analyze header cannot hold more, a NIfTI-2 header can.
PlanStatus checkSliceFitsDicom(const VolumeGrid& volume)
{
    // Each side is tested by itself: 65535 x 512 passes, 65536 x 512 is refused. dims[2] is left
    // out because it becomes neither Rows nor Columns.
    if (volume.dims[0] <= kLargestSliceSide && volume.dims[1] <= kLargestSliceSide)
        return PlanStatus::done();
    return PlanStatus::failed(PlanFailure::SliceTooLarge,
                              formatMessage("The volume's slices of %d x %d voxels are more than the %d rows and "
                                            "columns a DICOM file holds",
                                            volume.dims[0], volume.dims[1], kLargestSliceSide));
}

// Centred on the reference, the volume as -r leaves it.
PlanStatus planCentred(const PlacementRequest& request, const ReferenceSeries& series, const PlacementFacts& facts,
                       PlacementPlan& plan)
{
    plan.mode = placementModeFor(facts);
    plan.resampled = resamplesToReference(facts);
    if (plan.resampled)
        plan.resampledTo = facts.reference;
    // The volume as written: a resample keeps the voxel size.
    VolumeGrid written = request.volume;
    // Works on the copy, so request.volume keeps the file's dimensions for the comparison below,
    // while the geometry and the checks see the dimensions that are written.
    writtenDimsOf(facts, written.dims);
    // A resample to the file's own dimensions gives the file's voxels.
    plan.fileVoxels = std::equal(std::begin(written.dims), std::end(written.dims), std::begin(request.volume.dims));
    plan.note = request.source.note;
    // This mode needs no derived geometry, so it leaves before the voxel size and slice side
    // checks, which concern resliced series only.
    if (plan.mode == PlacementMode::SameGeometry) {
        plan.sliceCount = series.count();
        return PlanStatus::done();
    }
    const GeometryStatus derived = deriveGeometry(written, series, plan.centred);
    // Must come before the general test below, which drops the reason and would hide that the
    // files' orientations differ.
    if (derived.kind() == GeometryFailure::MixedOrientations)
        return PlanStatus::failed(PlanFailure::MixedOrientations, derived.reason());
    if (!derived)
        return PlanStatus::failed(PlanFailure::Unusable, std::string());
    plan.sliceCount = plan.centred.volumeDims[2];
    // Comes after deriveGeometry, so a reference that cannot be used is reported ahead of a bad
    // voxel size.
    if (PlanStatus checked = checkVoxelSizes(written); !checked)
        return checked;
    return checkSliceFitsDicom(written);
}

}  // namespace

std::string voxelSizeRefusal(const bool (&voxelSizeGiven)[3], Placement placement)
{
    if (placement != Placement::Header)
        return std::string();
    for (int k = 0; k < 3; ++k)
        if (voxelSizeGiven[k])
            return formatMessage("-%c sets the voxel size, which header placement takes from the volume's "
                                 "header; -x, -y and -z go with --placement centre",
                                 kVoxelSizeLetters[k]);
    return std::string();
}

NiftiAffineCheck choosePlacement(Placement placement, const SourceFile& file, SourcePlacement& chosen)
{
    chosen = SourcePlacement();
    const NiftiGeometry& geometry = file.geometry();
    chosen.rule = placementRuleFor(placement, geometry.transform != NiftiTransform::kNone);
    if (chosen.rule == PlacementRule::CentreByPixdim)
        chosen.note = formatMessage("Header placement: the volume's header has no sform or qform; centred on the "
                                    "reference with its pixdim as voxel size (%g x %g x %g mm)",
                                    geometry.voxelSize[0], geometry.voxelSize[1], geometry.voxelSize[2]);
    // Both centred rules leave here without looking at the affine's check, since they do not use
    // the affine.
    if (chosen.rule != PlacementRule::Header)
        return NiftiAffineCheck();
    if (!geometry.check.ok()) {
        // Taken back from Header, so a failed choice does not claim a world grid that was never
        // filled.
        chosen.rule = PlacementRule::Centre;
        return geometry.check;
    }
    for (int k = 0; k < 3; ++k)
        chosen.world.dims[k] = file.grid().dims[k];
    chosen.world.lps = rasToLps(geometry.rasAffine);
    return NiftiAffineCheck();
}

void placementVoxelSize(PlacementRule rule, const double (&commandLine)[3], const NiftiGeometry& header,
                        double (&voxelSize)[3])
{
    // With a pixdim of 0.9 and a command line value of 2, Centre gives 2 and both header rules
    // give 0.9.
    for (int k = 0; k < 3; ++k)
        voxelSize[k] = rule == PlacementRule::Centre ? commandLine[k] : header.voxelSize[k];
}

ReferenceSize referenceSizeOf(const ReferenceSeries& series)
{
    ReferenceSize size;
    size.files = series.count();
    // Leaves before a first or middle file is asked for: an empty series has neither. The file
    // count is already set, to 0.
    if (series.empty())
        return size;
    DcmFileFormat* first = series.file(0);
    DcmFileFormat* middle = series.file(middleFileIndex(series.count()));
    DcmItem* middleSet = middle != nullptr ? middle->getDataset() : nullptr;
    // Rows and columns keep their defaults if either file or its dataset is missing, though only
    // the middle one's values are read.
    if (first == nullptr || first->getDataset() == nullptr || middleSet == nullptr)
        return size;
    size.rows = readUint16(middleSet, DCM_Rows);
    size.columns = readUint16(middleSet, DCM_Columns);
    return size;
}

PlanStatus planPlacement(const PlacementRequest& request, const ReferenceSeries& series, PlacementPlan& plan)
{
    plan = PlacementPlan();
    PlacementFacts facts;
    facts.rule = request.source.rule;
    facts.resample = request.resample;
    std::copy(std::begin(request.volume.dims), std::end(request.volume.dims), std::begin(facts.volumeDims));
    facts.reference = referenceSizeOf(series);
    // CentreByPixdim goes with Centre: by now it differs only in its note and in the voxel size
    // already set in request.volume.
    if (facts.rule == PlacementRule::Header)
        return planByHeader(request, series, facts, plan);
    return planCentred(request, series, facts, plan);
}

}  // namespace slicegraft
