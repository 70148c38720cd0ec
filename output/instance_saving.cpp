#include "output/instance_saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcwcache.h>

#include "common/open_descriptor.h"
#include "common/path_join.h"
#include "output/checked_file_stream.h"
#include "output/interruption_cleanup.h"
#include "output/preview_recorder.h"

namespace slicegraft {

namespace {

constexpr const char* kTemporaryPrefix = ".";
constexpr const char* kTemporarySuffix = ".part";
// Read and write for everyone, less the umask, as the toolkit's own save.
constexpr mode_t kOutputFileMode = 0666;

std::string decimalText(const char* format, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return std::string(text);
}

OutputStatus systemFailure(int error)
{
    return OutputStatus::failed(OutputFailure::SaveFailed, std::strerror(error));
}

// Writes the file into the open descriptor as the toolkit's saveFile with its
// default options would (the dataset's own transfer syntax, a file meta
// header made anew, so that its Media Storage SOP Instance UID is the new
// one), but through a stream that proves every byte reached the file.
OutputStatus writeWholeFile(DcmFileFormat& file, OpenDescriptor& descriptor)
{
    DcmWriteCache cache;
    CheckedFileStream stream(descriptor.get());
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
    if (!descriptor.close())
        return systemFailure(errno);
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
    OutputStatus status = writeWholeFile(file, descriptor);
    if (status.ok() && std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0)
        status = systemFailure(errno);
    if (!status.ok())
        ::unlink(temporaryPath.c_str());
    return status;
}

}  // namespace

std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid)
{
    return decimalText("%03d", index) + "_" + sopInstanceUid + ".dcm";
}

std::string temporaryFileName(const std::string& outputName)
{
    return kTemporaryPrefix + outputName + kTemporarySuffix;
}

OutputStatus saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                                const std::string& outputRoot, std::string& outputPath, const SeriesAttributes& series,
                                const SourceInstance& source, PreviewRecorder* preview)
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

    recordPreviewSlice(preview, index, file);
    return saveThenRename(file, joinPath(outputRoot, temporaryFileName(name)), outputPath);
}

}  // namespace slicegraft
