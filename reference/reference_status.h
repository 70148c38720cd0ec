#ifndef SLICEGRAFT_REFERENCE_REFERENCE_STATUS_H
#define SLICEGRAFT_REFERENCE_REFERENCE_STATUS_H

#include <string>

#include "common/status.h"

namespace slicegraft {

// Why a check or read of reference files failed.
enum class ReferenceProblem {
    None,
    NoFiles,               // the folder lists no plain file
    NoSeriesFile,          // no file of the series loaded
    MultiFrame,            // a file holds more than one frame
    UndecodableSyntax,     // pixel data compressed in a syntax no registered decoder reads
    NoDataSet,             // a loaded file holds no data set
    Changed,               // a file is not what it was when it was loaded
    NotSingleSample16Bit,  // a file's pixels are not single-sample 16-bit words
    OutOfMemory,           // a copy could not be allocated
    UndecodedPixelData,    // compressed pixel data that do not decode
    PixelDataSize,         // pixel data not of exactly 2 x Rows x Columns bytes
    UnreadablePixelData,   // pixel data that cannot be read
};

// The outcome of a check or read of reference files: fine, or the problem
// and its reason in one line for the driver to print.
using ReferenceStatus = Status<ReferenceProblem>;

}  // namespace slicegraft

#endif
