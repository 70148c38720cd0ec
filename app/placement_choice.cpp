/*
 * Settles how a volume is placed, in two steps. choosePlacement looks only at the setting, the
 * given voxel size and the file's header, and fills the choice's world grid for the Header rule
 * alone. planHeaderPlacement takes such a world grid with the reference series and ends in one of
 * three modes, filling the axis order, own grid or resampling which that mode needs. Both reset
 * their output first and report a refusal through the returned status, so test that before reading
 * the result.
 */
#include "app/placement_choice.h"

#include "common/console_messages.h"
#include "geometry/grid_match.h"
#include "reference/image_plane_reading.h"

namespace slicegraft {

namespace {

constexpr char kVoxelSizeLetters[3] = {'x', 'y', 'z'};
constexpr const char* kAxisNames[3] = {"i", "j", "k"};

std::string axisText(const AxisMap& map)
{
    return std::string(kAxisNames[map.volumeAxis]) + (map.reversed ? " reversed" : "");
}

// "columns i, rows j reversed, slices k": where the volume's axes went.
std::string axesText(const SliceAxes& axes, const char* slices)
{
    // The word for the third axis is the caller's: "files" where each slice goes to a reference
    // file, "slices" on the volume's own grid.
    return "columns " + axisText(axes.column) + ", rows " + axisText(axes.row) + ", " + slices + " " +
        axisText(axes.slice);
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

NiftiAffineCheck choosePlacement(Placement placement, const SourceFile& file, const double (&voxelSize)[3],
                                 PlacementChoice& choice)
{
    choice = PlacementChoice();
    const NiftiGeometry& geometry = file.geometry();
    if (placement != Placement::Header) {
        for (int k = 0; k < 3; ++k)
            choice.voxelSize[k] = voxelSize[k];
        return NiftiAffineCheck();
    }
    // Tested before the header's affine check, so a file with no transform is centred by its
    // pixdim instead of being refused for its affine.
    if (geometry.transform == NiftiTransform::kNone) {
        choice.rule = PlacementRule::CentreByPixdim;
        for (int k = 0; k < 3; ++k)
            choice.voxelSize[k] = geometry.voxelSize[k];
        choice.note = formatMessage("Header placement: the volume's header has no sform or qform; centred on the "
                                    "reference with its pixdim as voxel size (%g x %g x %g mm)",
                                    choice.voxelSize[0], choice.voxelSize[1], choice.voxelSize[2]);
        return NiftiAffineCheck();
    }
    // Returns before the rule becomes Header, so a refused file leaves the choice as reset: rule
    // Centre, world unfilled.
    if (!geometry.check.ok())
        return geometry.check;
    choice.rule = PlacementRule::Header;
    for (int k = 0; k < 3; ++k) {
        choice.voxelSize[k] = geometry.voxelSize[k];
        choice.world.dims[k] = file.grid().dims[k];
    }
    // RAS and LPS differ in the sign of x and y: the point (10, 20, 30) in RAS is (-10, -20, 30)
    // in LPS, the axes DICOM positions use.
    choice.world.lps = rasToLps(geometry.rasAffine);
    return NiftiAffineCheck();
}

PlacementStatus planHeaderPlacement(const VolumeWorldGrid& volume, const ReferenceSeries& series, bool resample,
                                    HeaderPlan& plan)
{
    plan = HeaderPlan();
    ReferenceGrid reference;
    std::string problem;
    if (!readReferenceGrid(series, reference, problem))
        return PlacementStatus::failed(PlacementProblem::kReferenceDegenerate, problem);

    // Settled before any matching, so with -r even a volume that already lies on the reference's
    // grid is resampled.
    if (resample) {
        plan.mode = HeaderMode::Resampled;
        plan.resampling = planWorldResampling(volume, reference);
        plan.note = "Header placement: the volume resampled onto the reference's grid by world position (-r); each "
                    "reference file gets its slice";
        return plan.resampling.status;
    }

    const GridMatch match = matchReferenceGrid(volume, reference);
    if (!match.status.ok())
        return match.status;
    // A different grid is no failure: it leads to the volume's own grid below, and
    // match.difference tells the user why.
    if (match.sameGrid()) {
        plan.mode = HeaderMode::SameGrid;
        plan.order = viewOrderOf(match.axes);
        plan.note = "Header placement: the volume lies on the reference's grid (" + axesText(match.axes, "files") +
            "); each reference file gets its slice";
        return PlacementStatus();
    }

    plan.mode = HeaderMode::OwnGrid;
    plan.ownGrid = placeOnOwnGrid(volume, reference);
    if (!plan.ownGrid.status.ok())
        return plan.ownGrid.status;
    plan.order = viewOrderOf(plan.ownGrid.axes);
    plan.note = formatMessage("Header placement: the volume is not on the reference's grid (%s); %d slices of %d "
                              "rows and %d columns on its own grid (%s), not resampled",
                              match.difference.c_str(), plan.ownGrid.sliceCount, plan.ownGrid.rows,
                              plan.ownGrid.columns, axesText(plan.ownGrid.axes, "slices").c_str());
    return PlacementStatus();
}

}  // namespace slicegraft
