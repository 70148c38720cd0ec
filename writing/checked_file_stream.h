#ifndef SLICEGRAFT_WRITING_CHECKED_FILE_STREAM_H
#define SLICEGRAFT_WRITING_CHECKED_FILE_STREAM_H

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcostrma.h>

#include "writing/descriptor_consumer.h"

namespace slicegraft {

// A toolkit output stream into an open file descriptor that can prove that
// every byte given to it reached the file. The toolkit's own file stream
// cannot: it writes its last bytes when it closes the file, and nobody hears
// of a failure there. The descriptor stays open; its owner closes it.
class CheckedFileStream : public DcmOutputStream {
public:
    explicit CheckedFileStream(int descriptor);

    // Pushes out what the stream's compression and buffer still hold. True
    // when every byte given to the stream has been written to the file.
    bool finish();

    // The errno of the first failed write, 0 when none failed.
    int writeError() const { return consumer_.error(); }

private:
    DescriptorConsumer consumer_;
};

}  // namespace slicegraft

#endif
