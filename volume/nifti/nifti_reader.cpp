/*
 * Opens a NIfTI image, checks that the bytes of the chosen volume are there, and then serves rows
 * of raw elements on request. Opening fills a State with the descriptor, the parsed header and,
 * for gzip input, a cursor; the reader takes it over only once the checks have passed, so a failed
 * open leaves the reader closed. Row requests are tested against the dimensions and the buffer
 * size, then go either to a direct read by file offset or through the cursor. The size and
 * modification time seen at opening are the reference for noticing a changed file.
 */
#include "volume/nifti/nifti_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "common/console_messages.h"
#include "common/files.h"
#include "volume/file_stream.h"
#include "volume/nifti/nifti_gzip_source.h"
#include "volume/nifti/nifti_header.h"

namespace slicegraft {

namespace {

constexpr unsigned char kGzipMagic[] = {0x1f, 0x8b};

std::string systemReason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

const char* fileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "something other than a regular file";
}

// Reads up to bytes at offset; got says how many arrived before the end.
NiftiStatus readAt(int fd, void* buffer, std::size_t bytes, std::int64_t offset, std::size_t& got)
{
    // Reaching the end of the file is a success with got below bytes, so callers have to compare
    // the two themselves.
    if (!readFileAt(fd, buffer, bytes, offset, got))
        return NiftiStatus::failed(NiftiError::kReadFailed, systemReason("cannot read the file"));
    return NiftiStatus::done();
}

bool startsLikeGzip(int fd)
{
    unsigned char first[sizeof(kGzipMagic)];
    std::size_t got = 0;
    // A failed read or a file of fewer than two bytes counts as not gzip; open then takes the
    // plain route, whose own header read reports the trouble.
    return readAt(fd, first, sizeof(first), 0, got).ok() && got == sizeof(first) &&
        std::memcmp(first, kGzipMagic, sizeof(first)) == 0;
}

// The header at the start of a file, as the layout has it, and the volume
// chosen.
NiftiStatus readHeaderAt(int fd, NiftiLayout layout, std::int64_t volumeIndex, NiftiVolumeInfo& info)
{
    unsigned char header[kNifti2HeaderBytes];
    std::size_t got = 0;
    NiftiStatus status = readAt(fd, header, sizeof(header), 0, got);
    if (status.ok())
        status = parseNiftiHeader(header, got, info, layout);
    return status.ok() ? chooseNiftiVolume(info, volumeIndex) : status;
}

// The size of the file that holds the image against the header.
NiftiStatus checkImageBytes(const NiftiVolumeInfo& info, std::int64_t fileBytes)
{
    // Tested first so that a start beyond the end is reported as a bad offset; the length test
    // below would see a negative count of image bytes.
    if (info.dataOffset > fileBytes)
        return NiftiStatus::failed(NiftiError::kBadOffset,
                                   formatMessage("vox_offset is %lld, beyond the end of the %lld-byte %s",
                                                 static_cast<long long>(info.dataOffset),
                                                 static_cast<long long>(fileBytes), info.pair ? "image file" : "file"));
    // Works out to (volumeIndex + 1) * volumeBytes(), as the earlier volumes lie between
    // vox_offset and the one read. With 64-byte volumes, index 2 and vox_offset 352 this is 352 +
    // 128 + 64 - 352 = 192, so the file needs at least 544 bytes.
    const std::int64_t wanted = info.volumeStart() + info.volumeBytes() - info.dataOffset;
    if (fileBytes - info.dataOffset < wanted)
        return NiftiStatus::failed(
            NiftiError::kDataTooShort,
            formatMessage("the %s holds %lld image bytes after vox_offset %lld, fewer than the "
                          "%lld %s %s",
                          info.pair ? "image file" : "file", static_cast<long long>(fileBytes - info.dataOffset),
                          static_cast<long long>(info.dataOffset), static_cast<long long>(wanted),
                          info.volumeIndex == 0 ? "of" : "up to the end of", describeNiftiVolume(info).c_str()));
    return NiftiStatus::done();
}

// Opens path without blocking and checks that it is a regular file; fd and
// opened are filled either way (fd is -1 when it did not open).
NiftiStatus openRegular(const std::string& path, int& fd, struct stat& opened)
{
    // The kind of file is known only after opening, and without O_NONBLOCK a pipe with no writer
    // would hang here. A failure further down leaves the descriptor open, so the caller has to
    // close it in that case too.
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return NiftiStatus::failed(NiftiError::kCannotOpen, systemReason("cannot open the file"));
    if (fstat(fd, &opened) != 0)
        return NiftiStatus::failed(NiftiError::kReadFailed, systemReason("cannot read the file"));
    if (!S_ISREG(opened.st_mode))
        return NiftiStatus::failed(NiftiError::kNotRegularFile,
                                   formatMessage("the path names %s, not a file", fileKind(opened.st_mode)));
    return NiftiStatus::done();
}

// What info() returns while no file is open: default values, with dimensions of 0.
const NiftiVolumeInfo kClosedInfo;

}  // namespace

// Everything that belongs to one open file. The reader is open exactly when it has a State, and a
// null gzip marks an uncompressed image.
struct NiftiReader::State {
    NiftiVolumeInfo info;
    // The file stays open for the slice reads.
    int fd = -1;
    // For a pair this describes the image file; checkUnchanged does not look at the header file.
    struct stat opened = {};
    // A gzip file's decompression, and whether its stream was checked to its end.
    std::unique_ptr<GzipCursor> gzip;
    bool streamChecked = false;

    // Also covers the early returns of open and openPair, which store the image descriptor in a
    // State from the start.
    ~State()
    {
        if (fd >= 0)
            close(fd);
    }

    NiftiStatus checkSlice(std::int32_t z) const
    {
        if (z < 0 || z >= info.dims[2])
            return NiftiStatus::failed(NiftiError::kSliceOutOfRange,
                                       formatMessage("slice %d is outside 0..%d", z, info.dims[2] - 1));
        return NiftiStatus::done();
    }

    NiftiStatus checkRows(std::int32_t z, std::int32_t firstRow, std::int32_t rowCount) const
    {
        NiftiStatus status = checkSlice(z);
        // Subtracting firstRow, known by then not to be negative, avoids the overflow that
        // firstRow + rowCount could have. With 10 rows, 2 rows from row 8 pass, as 2 > 10 - 8 is
        // false; 3 rows from row 8 fail.
        if (status.ok() && (firstRow < 0 || rowCount < 1 || rowCount > info.dims[1] - firstRow))
            status = NiftiStatus::failed(NiftiError::kSliceOutOfRange,
                                         formatMessage("%d rows from row %d are not within the %d rows of a slice",
                                                       rowCount, firstRow, info.dims[1]));
        return status;
    }

    // The rows of slice z of an uncompressed file, in host byte order: one
    // run of bytes, as element x + nx*(y + ny*z) is voxel (x, y, z).
    NiftiStatus readPlainRows(std::int32_t z, std::int32_t firstRow, std::int32_t rowCount, void* buffer) const
    {
        const std::int64_t rowBytes = static_cast<std::int64_t>(info.dims[0]) * niftiElementWidth(info.elementType);
        const auto bytes = static_cast<std::size_t>(rowBytes * rowCount);
        // For 4 x 3 slices of int16 a row takes 8 bytes and a slice 24, so slice 2 from row 1
        // starts at volumeStart() + 48 + 8.
        const std::int64_t offset = info.volumeStart() + info.sliceBytes() * z + rowBytes * firstRow;
        std::size_t got = 0;
        const NiftiStatus status = readAt(fd, buffer, bytes, offset, got);
        if (!status.ok())
            return status;
        // The whole volume was inside the file at opening, so a short read means that the file has
        // shrunk since.
        if (got < bytes)
            return NiftiStatus::failed(
                NiftiError::kFileChanged,
                formatMessage("the file ends within slice %d: it changed after it was opened", z));
        if (info.byteSwapped)
            swapNiftiElements(info.elementType, buffer, static_cast<std::size_t>(info.dims[0]) * rowCount);
        return NiftiStatus::done();
    }
};

// Defined here, where State is complete, because the unique_ptr needs the full type to destroy it.
// A reader that was moved from has no State and counts as closed.
NiftiReader::NiftiReader() = default;
NiftiReader::~NiftiReader() = default;
NiftiReader::NiftiReader(NiftiReader&& other) noexcept = default;
NiftiReader& NiftiReader::operator=(NiftiReader&& other) noexcept = default;

NiftiStatus NiftiReader::open(const std::string& path, std::int64_t volumeIndex, std::int64_t gzipHeldCeiling)
{
    // Released before anything can fail, so that even a lack of memory leaves the reader closed
    // and not on the previous file.
    state_.reset();
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state)
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to open the file");

    NiftiStatus status = openRegular(path, state->fd, state->opened);
    if (!status.ok())
        return status;

    const std::int64_t fileBytes = state->opened.st_size;
    if (startsLikeGzip(state->fd)) {
        state->gzip.reset(new (std::nothrow) GzipCursor);
        if (!state->gzip)
            return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to start the decompression");
        status = openGzipNifti(state->fd, fileBytes, volumeIndex, gzipHeldCeiling, state->info, *state->gzip);
        if (!status.ok())
            return status;
    } else {
        // Only this branch uses checkImageBytes: the size of a gzip file does not give the length
        // of its decompressed data.
        status = readHeaderAt(state->fd, NiftiLayout::kSingleFile, volumeIndex, state->info);
        if (status.ok())
            status = checkImageBytes(state->info, fileBytes);
        if (!status.ok())
            return status;
    }
    state_ = std::move(state);
    return NiftiStatus::done();
}

NiftiStatus NiftiReader::openPair(const std::string& headerPath, const std::string& imagePath, std::int64_t volumeIndex)
{
    state_.reset();
    std::unique_ptr<State> state(new (std::nothrow) State);
    if (!state)
        return NiftiStatus::failed(NiftiError::kOutOfMemory, "no memory to open the file");

    int headerFd = -1;
    struct stat headerStat = {};
    NiftiStatus status = openRegular(headerPath, headerFd, headerStat);
    // Wrapped before the status is looked at, because openRegular can fail with the descriptor
    // already open, as it does for a folder.
    const OpenDescriptor header(headerFd);
    if (status.ok())
        status = readHeaderAt(header.get(), NiftiLayout::kPair, volumeIndex, state->info);
    if (!status.ok())
        return status;

    // No gzip test is made for the image: state->gzip stays null, so readRawRows takes its bytes
    // as they are.
    status = openRegular(imagePath, state->fd, state->opened);
    // The kind is kept and only the reason gains a prefix, which tells it from a failure of the
    // header file; checkImageBytes names the image file itself through info.pair.
    if (!status.ok())
        return NiftiStatus::failed(status.kind(), "the image file: " + status.reason());
    status = checkImageBytes(state->info, state->opened.st_size);
    if (!status.ok())
        return status;
    state_ = std::move(state);
    return NiftiStatus::done();
}

bool NiftiReader::isOpen() const
{
    return state_ != nullptr;
}

const NiftiVolumeInfo& NiftiReader::info() const
{
    return state_ ? state_->info : kClosedInfo;
}

NiftiStatus NiftiReader::readRawSlice(std::int32_t z, void* buffer, std::size_t bufferBytes)
{
    // With no file open this asks for 0 rows, but readRawRows tests for a State first and returns
    // kNotOpen.
    return readRawRows(z, 0, info().dims[1], buffer, bufferBytes);
}

NiftiStatus NiftiReader::readRawRows(std::int32_t z, std::int32_t firstRow, std::int32_t rowCount, void* buffer,
                                     std::size_t bufferBytes)
{
    if (!state_)
        return NiftiStatus::failed(NiftiError::kNotOpen, "no NIfTI file is open");
    const NiftiStatus status = state_->checkRows(z, firstRow, rowCount);
    if (!status.ok())
        return status;
    const NiftiVolumeInfo& info = state_->info;
    const std::size_t rowBytes = static_cast<std::size_t>(info.dims[0]) * niftiElementWidth(info.elementType);
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(rowCount);
    if (buffer == nullptr || bufferBytes < bytes)
        return NiftiStatus::failed(NiftiError::kBufferTooSmall,
                                   formatMessage("%d rows take %zu bytes; the buffer has %zu", rowCount, bytes,
                                                 buffer == nullptr ? std::size_t{0} : bufferBytes));
    if (!state_->gzip)
        return state_->readPlainRows(z, firstRow, rowCount, buffer);
    // Counted from the start of the chosen volume, unlike the offset in readPlainRows, which
    // includes volumeStart().
    const std::int64_t offset = info.sliceBytes() * z + static_cast<std::int64_t>(rowBytes) * firstRow;
    const NiftiStatus read = readGzipRows(*state_->gzip, info, offset, buffer, bytes, state_->streamChecked);
    // Data that fail to decompress the second time are those of a file that changed.
    if (!read.ok() && checkUnchanged().kind() == NiftiError::kFileChanged)
        return checkUnchanged();
    return read;
}

NiftiStatus NiftiReader::checkUnchanged() const
{
    if (!state_)
        return NiftiStatus::failed(NiftiError::kNotOpen, "no NIfTI file is open");
    struct stat now;
    // Asks the open descriptor and not the path: if another file is renamed over the path, reads
    // and this comparison both stay with the one that was opened.
    if (fstat(state_->fd, &now) != 0)
        return NiftiStatus::failed(NiftiError::kReadFailed, systemReason("cannot read the file"));
    const struct stat& then = state_->opened;
    if (now.st_size != then.st_size || now.st_mtim.tv_sec != then.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != then.st_mtim.tv_nsec)
        return NiftiStatus::failed(NiftiError::kFileChanged,
                                   "the file changed after it was opened (size or modification time)");
    return NiftiStatus::done();
}

std::size_t NiftiReader::heldBytes() const
{
    if (!state_)
        return 0;
    return state_->gzip ? state_->gzip->heldBytes() : 0;
}

}  // namespace slicegraft
