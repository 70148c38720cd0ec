#include "writing/checked_file_stream.h"

namespace slicegraft {

// The stream only keeps the pointer until it writes, as the toolkit's own file
// stream does with its consumer member.
CheckedFileStream::CheckedFileStream(int descriptor) : DcmOutputStream(&consumer_), consumer_(descriptor) { }

bool CheckedFileStream::finish()
{
    // A compression filter does not pass the flush on to the consumer.
    flush();
    consumer_.flush();
    return good() && isFlushed() && consumer_.good() && consumer_.isFlushed();
}

}  // namespace slicegraft
