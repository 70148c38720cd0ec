#ifndef SLICEGRAFT_REFERENCE_REFERENCE_FILE_H
#define SLICEGRAFT_REFERENCE_REFERENCE_FILE_H

#include <string>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

// A loaded reference file that remembers where it came from, so that messages
// can name it.
class ReferenceFile : public DcmFileFormat {
public:
    explicit ReferenceFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The path a reference file was loaded from; empty for any other file.
inline std::string referenceFilePath(const DcmFileFormat* file)
{
    const ReferenceFile* reference = dynamic_cast<const ReferenceFile*>(file);
    return reference ? reference->path() : std::string();
}

#endif
