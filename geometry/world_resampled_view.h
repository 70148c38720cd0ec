#ifndef SLICEGRAFT_GEOMETRY_WORLD_RESAMPLED_VIEW_H
#define SLICEGRAFT_GEOMETRY_WORLD_RESAMPLED_VIEW_H

#include "geometry/world_resampling.h"
#include "volume/held_voxels.h"
#include "volume/slice_source.h"

namespace slicegraft {

// A source resampled onto the reference's grid by world position, as a plan
// of planWorldResampling says: slice s of the view is reference file s, its
// pixel (row i, column j) the source voxel resampledVoxel gives, or
// outsideValue where the pixel's centre lies outside the volume. A voxel is
// copied, never computed. The source and the plan must outlive the view.
//
// What it holds: when the plan draws each file from one source slice (the
// volume's axes parallel to the reference's, its third axis along the
// files), that slice, read when a file needs another; otherwise the whole
// source (see HeldVoxels). The view has no table of elements: an outside
// pixel has no element.
class WorldResampledView : public SliceSource {
public:
    WorldResampledView(SliceSource& source, const WorldResampling& plan, float outsideValue)
        : source_(source), plan_(plan), outside_(outsideValue), held_(source)
    {
    }

    // The view's grid (the reference's columns, rows and files) and its
    // store. Fails for a refused plan (BadRequest) and where the store cannot
    // be had.
    VolumeStatus open();

    bool holdsWholeSource() const { return wholeSource_; }

    const VolumeGrid& grid() const override { return grid_; }
    NiftiElementType elementType() const override { return source_.elementType(); }
    VolumeStatus readRows(const RowSpan& rows, float* voxels, std::size_t capacity) override;

private:
    SliceSource& source_;
    const WorldResampling& plan_;
    float outside_;
    HeldVoxels held_;
    VolumeGrid grid_;
    bool wholeSource_ = false;
};

}  // namespace slicegraft

#endif
