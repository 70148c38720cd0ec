#ifndef SLICEGRAFT_GEOMETRY_PLACEMENT_PLAN_H
#define SLICEGRAFT_GEOMETRY_PLACEMENT_PLAN_H

#include <cstdint>
#include <string>

#include "common/conversion_settings.h"
#include "geometry/centred_placement.h"
#include "geometry/own_grid_placement.h"
#include "geometry/world_resampling.h"
#include "volume/reordered_view.h"

namespace slicegraft {

// How the volume is placed once its file is open.
enum class PlacementRule {
    Centre,          // centred on the reference, the voxel size from -x, -y, -z
    CentreByPixdim,  // header placement of a file without sform or qform: centred, its pixdim the voxel size
    Header,          // by the header's affine
};

// The rule for the run's --placement and a file whose header holds an sform
// or a qform (headerHasAffine; an Analyze header never does).
PlacementRule placementRuleFor(Placement placement, bool headerHasAffine);

// The five ways a run writes its series.
enum class PlacementMode {
    SameGeometry,    // centred family: the volume is the reference's size, each file gets its slice
    Centred,         // centred family: the volume centred on the reference, resliced from its first file
    SameGrid,        // by the header: on the reference's grid, each file gets its slice (reordered)
    OwnGrid,         // by the header: on the volume's own grid, resliced (reordered, not resampled)
    WorldResampled,  // by the header with -r: resampled by world position, each file gets its slice
};

// Whether the mode makes new slices from the reference's first file (a
// resliced series) rather than one slice in each reference file.
bool writesNewSlices(PlacementMode mode);

// The reference's size as the writers see it: its file count and the middle
// file's rows and columns (0 where the series does not give them).
struct ReferenceSize {
    std::int32_t files = 0;
    std::int32_t rows = 0;
    std::int32_t columns = 0;
};

// What the mode is decided from, plain values.
struct PlacementFacts {
    PlacementRule rule = PlacementRule::Centre;
    bool resample = false;                   // -r
    std::int32_t volumeDims[3] = {0, 0, 0};  // the file's
    ReferenceSize reference;
    bool onReferenceGrid = false;  // Header without -r: the volume lies on the reference's grid
};

// The centred family's volume, as -r leaves it: resampled to the
// reference's columns, rows and files where the reference gives all three,
// else as the file has it.
bool resamplesToReference(const PlacementFacts& facts);
void writtenDimsOf(const PlacementFacts& facts, std::int32_t (&dims)[3]);

// The mode for those facts.
PlacementMode placementModeFor(const PlacementFacts& facts);

// The mode and what it needs, decided once the reference is loaded and
// ordered: every field but the mode's own stays as it starts.
struct PlacementPlan {
    PlacementMode mode = PlacementMode::SameGeometry;
    std::int32_t sliceCount = 0;  // the output's slices
    // SameGeometry, Centred: with -r, the reference's size the volume is
    // resampled to; resampled is false when it stays as the file has it.
    bool resampled = false;
    ReferenceSize resampledTo;
    CentredPlacement centred;    // Centred
    AxisOrder order;             // SameGrid, OwnGrid: the volume reordered into the written axes
    OwnGridPlacement ownGrid;    // OwnGrid
    WorldResampling resampling;  // WorldResampled
    // Every word written is that of one of the file's voxels, each once, so
    // that the first pass's range is the words'.
    bool fileVoxels = true;
    std::string note;  // the information line that says how the volume is placed; empty for none
};

}  // namespace slicegraft

#endif
