#include "writing/slice_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcwcache.h>

#include "common/files.h"
#include "common/interruption_cleanup.h"
#include "writing/checked_file_stream.h"

namespace slicegraft {

const std::string& failedFileOf(const SliceAttempt& attempt)
{
    return attempt.outputPath.empty() ? attempt.referenceName : attempt.outputPath;
}

namespace {

constexpr const char* kTemporaryPrefix = ".";
constexpr const char* kTemporarySuffix = ".part";
// Read and write for everyone, less the umask, as the toolkit's own save.
constexpr mode_t kOutputFileMode = 0666;
// Where any process finds a link to each of its open files, which linkat
// follows to give an unnamed file a name without privilege.
constexpr const char* kOwnDescriptors = "/proc/self/fd/";

OutputStatus systemFailure(int error)
{
    return OutputStatus::failed(OutputFailure::SaveFailed, std::strerror(error));
}

// Writes the file into the open descriptor, which stays open.
OutputStatus writeWholeFile(DcmFileFormat& file, int descriptor)
{
    DcmWriteCache cache;
    CheckedFileStream stream(descriptor);
    file.transferInit();
    const OFCondition written = file.write(stream, EXS_Unknown, EET_UndefinedLength, &cache, EGL_recalcGL, EPD_noChange,
                                           0, 0, 0, EWM_createNewMeta);
    file.transferEnd();
    const bool finished = written.good() && stream.finish();
    if (stream.writeError() != 0)
        return systemFailure(stream.writeError());
    if (written.bad())
        return OutputStatus::failed(OutputFailure::SaveFailed, written.text());
    if (!finished)
        return OutputStatus::failed(OutputFailure::SaveFailed, "the toolkit did not write the whole file");
    return OutputStatus::done();
}

// Saves the file under temporaryPath, then renames it to finalPath.
OutputStatus saveThenRename(DcmFileFormat& file, const std::string& temporaryPath, const std::string& finalPath)
{
    // Published before the file exists, so that no moment leaves it behind.
    const PendingOutputFile pending(temporaryPath);
    // A name of a fresh UID does not exist yet; O_EXCL keeps it that way
    // rather than writing through a link someone put there.
    OpenDescriptor descriptor(::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOutputFileMode));
    if (descriptor.get() < 0)
        return systemFailure(errno);
    OutputStatus status = writeWholeFile(file, descriptor.get());
    if (status.ok() && !descriptor.close())
        status = systemFailure(errno);
    if (status.ok() && std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0)
        status = systemFailure(errno);
    if (!status.ok())
        ::unlink(temporaryPath.c_str());
    return status;
}

std::string ownLinkTo(int descriptor)
{
    return kOwnDescriptors + std::to_string(descriptor);
}

// An unnamed file in folder that can be given a name: its link in /proc
// leads to it. -1 where the kernel or the file system has no unnamed files
// (EOPNOTSUPP, EISDIR, EINVAL) or /proc is not mounted; the named way then
// meets, and reports, any fault of the folder itself.
int openLinkableUnnamedFile(const std::string& folder)
{
    OpenDescriptor descriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kOutputFileMode));
    if (descriptor.get() < 0)
        return -1;
    struct stat opened { };
    struct stat linked { };
    if (::fstat(descriptor.get(), &opened) != 0 || ::stat(ownLinkTo(descriptor.get()).c_str(), &linked) != 0 ||
        opened.st_dev != linked.st_dev || opened.st_ino != linked.st_ino)
        return -1;
    return descriptor.release();
}

// Gives the whole unnamed file its name; 0, or the system's error.
int linkUnnamedFile(int descriptor, const std::string& path)
{
    return ::linkat(AT_FDCWD, ownLinkTo(descriptor).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                                             : errno;
}

// Saves the file into the unnamed file, then links it to finalPath. An
// existing file of that name is replaced as a rename replaces it: the whole
// file gets the temporary name first, which is renamed over it.
OutputStatus saveThenLink(DcmFileFormat& file, OpenDescriptor& descriptor, const std::string& temporaryPath,
                          const std::string& finalPath)
{
    const OutputStatus written = writeWholeFile(file, descriptor.get());
    if (!written.ok())
        return written;
    int error = linkUnnamedFile(descriptor.get(), finalPath);
    if (error == EEXIST) {
        const PendingOutputFile pending(temporaryPath);
        error = linkUnnamedFile(descriptor.get(), temporaryPath);
        if (error == 0 && std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
            error = errno;
            ::unlink(temporaryPath.c_str());
        }
    }
    if (error != 0)
        return systemFailure(error);
    // The file systems that have unnamed files report no write at close; one
    // that did would see its file taken away again.
    if (!descriptor.close()) {
        error = errno;
        ::unlink(finalPath.c_str());
        return systemFailure(error);
    }
    return OutputStatus::done();
}

}  // namespace

OutputStatus saveWholeFile(DcmFileFormat& file, const std::string& folder, const std::string& name,
                           TemporaryFile temporary)
{
    const std::string finalPath = joinPath(folder, name);
    const std::string temporaryPath = joinPath(folder, temporaryFileName(name));
    if (temporary == TemporaryFile::UnnamedWhereSupported) {
        OpenDescriptor unnamed(openLinkableUnnamedFile(folder));
        if (unnamed.get() >= 0)
            return saveThenLink(file, unnamed, temporaryPath, finalPath);
    }
    return saveThenRename(file, temporaryPath, finalPath);
}

std::string temporaryFileName(const std::string& outputName)
{
    return kTemporaryPrefix + outputName + kTemporarySuffix;
}

namespace {

std::string decimalText(const char* format, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return std::string(text);
}

}  // namespace

std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid)
{
    return decimalText("%03d", index) + "_" + sopInstanceUid + ".dcm";
}

OutputStatus saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                                const std::string& outputRoot, std::string& outputPath, const SeriesAttributes& series,
                                const SourceInstance& source, const SliceAboutToBeSaved& beforeSave)
{
    outputPath.clear();
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return OutputStatus::failed(OutputFailure::NoDataSet, "the file holds no data set");
    std::string reason;
    if (!applySeriesAttributes(dataset, series, source, reason))
        return OutputStatus::failed(OutputFailure::AttributeRefused, reason);
    OFCondition put = dataset->putAndInsertString(DCM_SeriesInstanceUID, seriesUid.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    const std::string uid = series.instanceUids.instanceUid(index);
    put = dataset->putAndInsertString(DCM_SOPInstanceUID, uid.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    const std::string name = outputFileName(index, uid);
    outputPath = joinPath(outputRoot, name);

    const std::string instanceNumber = decimalText("%d", index + 1);
    put = dataset->putAndInsertString(DCM_InstanceNumber, instanceNumber.c_str(), OFTrue);
    if (put.bad())
        return OutputStatus::failed(OutputFailure::AttributeRefused, put.text());

    if (beforeSave)
        beforeSave(index, file);
    return saveWholeFile(file, outputRoot, name);
}

}  // namespace slicegraft
