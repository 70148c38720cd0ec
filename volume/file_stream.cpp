#include "volume/file_stream.h"

#include <sys/stat.h>

FileStream openFile(const std::string& name, const char* mode)
{
    return FileStream(std::fopen(name.c_str(), mode));
}

bool closeFile(FileStream& stream)
{
    return std::fclose(stream.release()) == 0;
}

bool fileHoldsBytes(std::FILE* stream, std::int64_t byteCount)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0) return false;
    return static_cast<std::int64_t>(status.st_size) >= byteCount;
}
