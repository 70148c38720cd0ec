#ifndef SLICEGRAFT_VOLUME_FILE_STREAM_H
#define SLICEGRAFT_VOLUME_FILE_STREAM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace slicegraft {

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// An open stdio stream, closed whichever way its owner's scope is left.
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

// Null when the file cannot be opened with this fopen mode.
FileStream openFile(const std::string& name, const char* mode);

// Why openRegularFile gave no stream.
enum class OpenFailure { None, CannotOpen, NotRegularFile };

// The file opened for binary reading, when it is a regular file. It is opened
// without blocking (a FIFO would otherwise wait for a writer), then checked
// with fstat; anything else (a FIFO, a device, a folder) is closed again.
// failure, when given, says why the stream is null.
FileStream openRegularFile(const std::string& name, OpenFailure* failure = nullptr);

// Closes the stream now; true when everything buffered for it reached the file.
bool closeFile(FileStream& stream);

// True when the file behind stream holds at least byteCount bytes from its
// start. Lets a reader refuse a file that is too short before it allocates a
// buffer for what the file's header announces.
bool fileHoldsBytes(std::FILE* stream, std::int64_t byteCount);

// Up to bytes from offset of the file behind descriptor into buffer, by pread
// (the file position stays), resumed after an interruption or a short read;
// got says how many arrived before the end of the file. False when the
// system refuses a read.
bool readFileAt(int descriptor, void* buffer, std::size_t bytes, std::int64_t offset, std::size_t& got);

// The identity of a file's contents as a reader can check it cheaply: its
// size and its modification time.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds &&
            modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file behind descriptor now; false when fstat fails.
bool stampOf(int descriptor, FileStamp& stamp);

}  // namespace slicegraft

#endif
