#ifndef SLICEGRAFT_APP_PLACEMENT_CHOICE_H
#define SLICEGRAFT_APP_PLACEMENT_CHOICE_H

#include <string>

#include "app/source_file.h"
#include "common/conversion_settings.h"
#include "geometry/own_grid_placement.h"
#include "geometry/placement_grids.h"
#include "geometry/placement_status.h"
#include "geometry/world_resampling.h"
#include "reference/reference_series.h"
#include "volume/nifti/nifti_geometry.h"
#include "volume/reordered_view.h"

namespace slicegraft {

// The refusal of a command line that gives -x, -y or -z (voxelSizeGiven)
// with header placement, which takes the voxel size from the volume's
// header: the line that names the first of them; empty when there is
// nothing to refuse.
std::string voxelSizeRefusal(const bool (&voxelSizeGiven)[3], Placement placement);

// How the volume is placed once its file is open.
enum class PlacementRule {
    Centre,          // centred on the reference, the voxel size from -x, -y, -z
    CentreByPixdim,  // header placement of a file without sform or qform: centred, its pixdim the voxel size
    Header,          // by the header's affine
};

struct PlacementChoice {
    PlacementRule rule = PlacementRule::Centre;
    double voxelSize[3] = {1.0, 1.0, 1.0};  // the volume's voxel size, for every rule
    VolumeWorldGrid world;                  // Header: the volume's sizes and LPS affine
    std::string note;                       // the information line of a rule other than Centre
};

// The rule for the run's placement and file; voxelSize is the command
// line's, which centre placement takes. Fails, with the header's own check
// of its affine, for an affine that cannot place a volume (kNonFinite,
// kSingular, kSheared).
NiftiAffineCheck choosePlacement(Placement placement, const SourceFile& file, const double (&voxelSize)[3],
                                 PlacementChoice& choice);

// What header placement makes of the volume against the loaded reference.
enum class HeaderMode {
    SameGrid,   // the reference's grid: each file gets its slice (order reorders the volume into it)
    OwnGrid,    // another grid: resliced on the volume's own (order reorders it into ownGrid's axes)
    Resampled,  // -r: resampled onto the reference's grid by world position, then each file its slice
};

struct HeaderPlan {
    HeaderMode mode = HeaderMode::SameGrid;
    AxisOrder order;
    OwnGridPlacement ownGrid;
    WorldResampling resampling;
    std::string note;  // the information line that says which
};

// The plan for the volume and the ordered series (resample: -r). Fails when
// the reference gives no grid (kReferenceDegenerate, the reading's reason) or
// the placement refuses the volume's (its own status).
PlacementStatus planHeaderPlacement(const VolumeWorldGrid& volume, const ReferenceSeries& series, bool resample,
                                    HeaderPlan& plan);

}  // namespace slicegraft

#endif
