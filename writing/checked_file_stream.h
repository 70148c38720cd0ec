#ifndef SLICEGRAFT_WRITING_CHECKED_FILE_STREAM_H
#define SLICEGRAFT_WRITING_CHECKED_FILE_STREAM_H

#include <cstddef>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcostrma.h>

namespace slicegraft {

// The end of a toolkit output stream: buffers bytes and writes them to an open
// file descriptor, resuming short writes, and keeps the errno of the first
// failed write. After a failure it takes no more bytes.
class DescriptorConsumer : public DcmConsumer {
public:
    explicit DescriptorConsumer(int descriptor);

    OFBool good() const override;
    OFCondition status() const override;
    OFBool isFlushed() const override;
    offile_off_t avail() const override;
    offile_off_t write(const void* buf, offile_off_t buflen) override;
    void flush() override;

    int error() const { return error_; }

private:
    bool writeAll(const unsigned char* bytes, std::size_t length);
    bool drain();

    int descriptor_;
    std::vector<unsigned char> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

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
