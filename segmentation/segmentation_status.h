#ifndef SLICEGRAFT_SEGMENTATION_SEGMENTATION_STATUS_H
#define SLICEGRAFT_SEGMENTATION_SEGMENTATION_STATUS_H

#include "common/status.h"

namespace slicegraft {

// Why a segmentation could not be made.
enum class SegmentationFailure {
    None,
    TableUnreadable,   // the label table file could not be read
    TableMalformed,    // a line of the label table (the reason names it and why)
    NotLabels,         // a voxel that is not a whole number >= 0, or not finite
    NoLabels,          // no voxel other than 0
    TooManySegments,   // more labels than a Segmentation object holds
    SourceFailed,      // the volume could not deliver its voxels
    ReferenceChanged,  // a reference file changed during the run
    ToolkitRefused,    // the toolkit refused a value or the object
    NoRunNumber,       // no random number for the UIDs
    SaveFailed,        // the file could not be written
    Unplaced,          // the volume cannot be placed on frames
};

using SegmentationStatus = Status<SegmentationFailure>;

}  // namespace slicegraft

#endif
