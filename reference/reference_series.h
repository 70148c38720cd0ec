#ifndef SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H
#define SLICEGRAFT_REFERENCE_REFERENCE_SERIES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/status.h"
#include "reference/regular_file.h"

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

// A loaded reference file with where it came from, so that messages can name
// it, and what that file was when it was loaded, so that a change on disk is
// seen before its pixel data (the one value left there) are used.
struct ReferenceFile {
    std::string path;
    FileIdentity identity;
    std::unique_ptr<DcmFileFormat> file;  // null once freed after use
};

// False when path no longer names the regular file of the size and
// modification time it had when loaded (rewritten, replaced or removed
// since); true otherwise, and for a file made in memory (no path).
bool isUnchangedOnDisk(const ReferenceFile& reference);

// Fine when isUnchangedOnDisk; refused (Changed) with the line that names the
// file otherwise.
ReferenceStatus checkUnchangedOnDisk(const ReferenceFile& reference);

// The refusal of a reference file that changed on disk during the run.
ReferenceStatus referenceChanged(const std::string& path);

// The loaded files of the selected series and echo time, in acceptance order
// until ordered (orderReferenceSeries). Owns the files; a file can be freed
// early (its path stays) once it is no longer needed.
class ReferenceSeries {
public:
    std::int32_t count() const;
    bool empty() const;

    // Appends reference; false, with the series as it was, when there is no
    // memory for one more.
    bool add(ReferenceFile reference);

    ReferenceFile& operator[](std::int32_t index);
    const ReferenceFile& operator[](std::int32_t index) const;
    // The loaded file at index; null once freed.
    DcmFileFormat* file(std::int32_t index) const;

private:
    std::vector<ReferenceFile> files_;
};

}  // namespace slicegraft

#endif
