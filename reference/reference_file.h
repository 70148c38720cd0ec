#ifndef SLICEGRAFT_REFERENCE_REFERENCE_FILE_H
#define SLICEGRAFT_REFERENCE_REFERENCE_FILE_H

#include <string>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "reference/regular_file.h"

// A loaded reference file that remembers where it came from, so that messages
// can name it, and what that file was when it was loaded, so that a change on
// disk is seen before its pixel data (the one value left there) are used.
class ReferenceFile : public DcmFileFormat {
public:
    ReferenceFile(std::string path, const FileIdentity& identity) : path_(std::move(path)), identity_(identity) {}
    const std::string& path() const { return path_; }
    const FileIdentity& identity() const { return identity_; }

private:
    std::string path_;
    FileIdentity identity_;
};

// The path a reference file was loaded from; empty for any other file.
inline std::string referenceFilePath(const DcmFileFormat* file)
{
    const ReferenceFile* reference = dynamic_cast<const ReferenceFile*>(file);
    return reference ? reference->path() : std::string();
}

// False when file is a reference file whose path no longer names the regular
// file of the size and modification time it had when loaded (rewritten,
// replaced or removed since); true otherwise, and for any other file.
bool isUnchangedOnDisk(const DcmFileFormat* file);

#endif
