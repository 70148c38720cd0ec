#ifndef SLICEGRAFT_PREVIEW_PREVIEW_STATUS_H
#define SLICEGRAFT_PREVIEW_PREVIEW_STATUS_H

#include <string>
#include <utility>

#include "common/status.h"

namespace slicegraft {

// Why a preview step failed.
enum class PreviewFailure {
    None,
    PathRefused,          // the path names no file, a folder, or a file that is not a PNG file
    NoLibrary,            // libpng cannot be loaded
    WriteFailed,          // the picture cannot be written, or renamed to its path
    SliceNotWritten,      // an output slice of the run was not written
    ReferenceChanged,     // a reference file changed during the run
    ReferenceUnreadable,  // a reference file's pixels cannot be read again
    UnusablePlane,        // a slice without pixels, position, spacing or orientation; no usable reference slice
    UnusableWindow,       // a reference window or rescale that shows nothing
    Inconsistent,         // parts of the picture that do not fit together (no slices, too few words, ...)
};

// The outcome of a preview step: success, or the failure with its reason
// (a phrase for the driver's error line, without the "Error:" prefix).
using PreviewStatus = Status<PreviewFailure>;

}  // namespace slicegraft

#endif
