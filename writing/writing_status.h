#ifndef SLICEGRAFT_WRITING_WRITING_STATUS_H
#define SLICEGRAFT_WRITING_WRITING_STATUS_H

#include <string>
#include <utility>

#include "common/status.h"

namespace slicegraft {

// Why an output step failed.
enum class OutputFailure {
    None,
    SourceFailed,            // the volume could not deliver the slice's voxels; nothing saved
    NoDataSet,               // the reference file holds no data set
    UnsupportedPixelFormat,  // not single-sample 16-bit
    CompressedPixelData,     // the pixel data are still encapsulated
    PixelDataMismatch,       // no uncompressed 16-bit pixel data of the slice's size
    SliceOutOfRange,         // a slice index outside the volume
    SliceTooLarge,           // a slice too large for one pixel data value
    ReferenceChanged,        // the reference file changed during the run
    NoRunNumber,             // no random number for the run's UIDs
    AttributeRefused,        // the toolkit refused an attribute's value
    SaveFailed,              // the file could not be written or renamed
};

// The outcome of an output step: done, or the failure with its reason in one
// line for the driver to print. The output code itself prints nothing.
using OutputStatus = Status<OutputFailure>;

// The volume's failure (its reason) for a slice it could not deliver.
inline OutputStatus sourceFailure(std::string why)
{
    return OutputStatus::failed(OutputFailure::SourceFailed, std::move(why));
}

}  // namespace slicegraft

#endif
