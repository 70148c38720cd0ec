#ifndef SLICEGRAFT_WRITING_WHOLE_FILE_SAVING_H
#define SLICEGRAFT_WRITING_WHOLE_FILE_SAVING_H

#include <string>

#include "writing/writing_status.h"

class DcmFileFormat;

namespace slicegraft {

// Where a file is written before it takes its own name.
enum class TemporaryFile {
    // An unnamed file in the folder (O_TMPFILE), which a kill leaves nowhere
    // and which is linked to its name once whole; where the kernel, the file
    // system or a missing /proc refuses one, Named.
    UnnamedWhereSupported,
    // The hidden temporary name (temporaryFileName) in the folder, renamed to
    // its own name once whole; a kill while it is written leaves it.
    Named,
};

// Saves file as folder/name, as the toolkit's saveFile with its default
// options would write it (the dataset's own transfer syntax, a file meta
// header made anew), through a stream that proves that every byte reached the
// file. The name only ever holds the whole file: it appears when the file is
// complete, replacing a file of that name as a rename does, or not at all. A
// failed save leaves nothing it wrote; an interruption (SIGINT, SIGTERM)
// neither (interruption_cleanup.h). The failure's reason is the system's.
OutputStatus saveWholeFile(DcmFileFormat& file, const std::string& folder, const std::string& name,
                           TemporaryFile temporary = TemporaryFile::UnnamedWhereSupported);

// The name an output file has while it is written where it has a name:
// hidden, and with an ending that no reader takes for DICOM
// (".NNN_<UID>.dcm.part").
std::string temporaryFileName(const std::string& outputName);

}  // namespace slicegraft

#endif
