#include "output/instance_saving.h"

#include <cstdio>
#include <filesystem>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/path_join.h"

namespace {

// dcmGenerateUniqueIdentifier writes at most 64 characters and a terminator.
constexpr std::size_t kUidBufferSize = 65;

std::string decimalText(const char* format, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return std::string(text);
}

// The toolkit's save does not report a failure of its last write, made when it
// closes the file: on a full disk it calls a cut file saved. A saved file must
// be as long as the toolkit computes it; only a deflated one's length is not
// known ahead, and its save is taken at its word.
bool isWholeOnDisk(DcmFileFormat& file, const std::string& path)
{
    const E_TransferSyntax written = file.getDataset()->getCurrentXfer();
    if (DcmXfer(written).getStreamCompression() != ESC_none)
        return true;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size == file.calcElementLength(written, EET_UndefinedLength);
}

}  // namespace

std::string outputFileName(std::int32_t index, const std::string& sopInstanceUid)
{
    return decimalText("%03d", index) + "_" + sopInstanceUid + ".dcm";
}

bool saveOutputInstance(std::int32_t index, const std::string& seriesUid, DcmFileFormat& file,
                        const std::string& outputRoot, std::string& outputPath)
{
    outputPath.clear();
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return false;
    if (dataset->putAndInsertString(DCM_SeriesInstanceUID, seriesUid.c_str(), OFTrue).bad())
        return false;

    char uid[kUidBufferSize] = {};
    dcmGenerateUniqueIdentifier(uid);
    if (dataset->putAndInsertString(DCM_SOPInstanceUID, uid, OFTrue).bad())
        return false;

    outputPath = joinPath(outputRoot, outputFileName(index, uid));

    const std::string instanceNumber = decimalText("%d", index + 1);
    if (dataset->putAndInsertString(DCM_InstanceNumber, instanceNumber.c_str(), OFTrue).bad())
        return false;

    // The toolkit's default options: the dataset's own transfer syntax and a
    // file meta header made anew, so its Media Storage SOP Instance UID is the new one.
    const bool saved = file.saveFile(outputPath.c_str()).good() && isWholeOnDisk(file, outputPath);
    // A failed save can leave the start of the file behind, which a reader
    // would take for a slice.
    if (!saved)
        std::remove(outputPath.c_str());
    return saved;
}
