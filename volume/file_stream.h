#ifndef SLICEGRAFT_VOLUME_FILE_STREAM_H
#define SLICEGRAFT_VOLUME_FILE_STREAM_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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

#endif
