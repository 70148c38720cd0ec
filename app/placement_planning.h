#ifndef SLICEGRAFT_APP_PLACEMENT_PLANNING_H
#define SLICEGRAFT_APP_PLACEMENT_PLANNING_H

#include <string>

#include "app/source_file.h"
#include "common/conversion_settings.h"
#include "geometry/placement_grids.h"
#include "geometry/placement_plan.h"
#include "reference/reference_series.h"
#include "volume/nifti/nifti_geometry.h"
#include "volume/volume_grid.h"

namespace slicegraft {

// The refusal of a command line that gives -x, -y or -z (voxelSizeGiven)
// with header placement, which takes the voxel size from the volume's
// header: the line that names the first of them; empty when there is
// nothing to refuse.
std::string voxelSizeRefusal(const bool (&voxelSizeGiven)[3], Placement placement);

// How the open file is placed: its rule, and for Header the volume's sizes
// and LPS affine.
struct SourcePlacement {
    PlacementRule rule = PlacementRule::Centre;
    VolumeWorldGrid world;  // Header
    std::string note;       // CentreByPixdim: the information line that says so
};

// The placement of the run's file. Fails, with the header's own check of its
// affine, for an affine that cannot place a volume (kNonFinite, kSingular,
// kSheared).
NiftiAffineCheck choosePlacement(Placement placement, const SourceFile& file, SourcePlacement& chosen);

// The volume's voxel size under the rule: the command line's (commandLine,
// -x -y -z) for Centre, the header's pixdim for the others.
void placementVoxelSize(PlacementRule rule, const double (&commandLine)[3], const NiftiGeometry& header,
                        double (&voxelSize)[3]);

// The reference's size as the writers see it (ReferenceSize), read from the
// ordered series' middle file.
ReferenceSize referenceSizeOf(const ReferenceSeries& series);

// What the run asks of the placement once the reference is loaded and ordered.
struct PlacementRequest {
    SourcePlacement source;
    VolumeGrid volume;      // the file's, its voxel size set
    bool resample = false;  // -r
};

// Why a plan cannot be made, each with its own error line.
enum class PlanFailure {
    None,
    HeaderPlacement,    // the header's affine does not place the volume on this reference (its status' reason)
    Unusable,           // Centred: the reference gives no position or orientation (no reason)
    MixedOrientations,  // Centred: the reference's files lie in more than one orientation (the reason)
    VoxelSize,          // Centred: a voxel size that is not positive (the line)
    SliceTooLarge,      // Centred: slices more than DICOM's rows and columns (the line)
};
using PlanStatus = Status<PlanFailure>;

// The plan for the request and the ordered series: the mode decided from
// values (placementModeFor), then what the mode needs.
PlanStatus planPlacement(const PlacementRequest& request, const ReferenceSeries& series, PlacementPlan& plan);

}  // namespace slicegraft

#endif
