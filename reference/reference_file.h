#ifndef SLICEGRAFT_REFERENCE_REFERENCE_FILE_H
#define SLICEGRAFT_REFERENCE_REFERENCE_FILE_H

#include <memory>
#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "reference/reference_status.h"
#include "reference/regular_file.h"

namespace slicegraft {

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

}  // namespace slicegraft

#endif
