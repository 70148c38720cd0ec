/*
 * Lists the files a run left behind and judges whether one of them is a whole output slice.
 * misleadingOutput goes from the cheapest test to the dearest: the name, then loading, then
 * identity, then the pixel data. It returns the first complaint as text, so an empty string means
 * that every test passed.
 */
#include "tests/bad_runs/output_checks.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include "tests/support/dicom_values.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

}  // namespace

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // With an error code a missing folder yields an empty range instead of an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // Directory order is unspecified; sorting puts zero-padded names in slice order, 000 before
    // 001.
    std::sort(files.begin(), files.end());
    return files;
}

std::string misleadingOutput(const std::string& file)
{
    // The captured part is the UID: 003_1.2.dcm gives 1.2, which is compared with the dataset
    // below.
    static const std::regex kOutputName("[0-9]{3,}_([0-9.]+)\\.dcm");
    const std::string name = fs::path(file).filename().string();
    std::smatch parts;
    if (!std::regex_match(name, parts, kOutputName))
        return "not an output file name";

    DcmFileFormat format;
    if (format.loadFile(file.c_str()).bad())
        return "does not load";
    // The toolkit may leave long values in the file until they are asked for, so a file cut off in
    // its pixel data can pass loadFile.
    if (format.loadAllDataIntoMemory().bad())
        return "does not hold all its values";
    DcmDataset* dataset = format.getDataset();
    const std::string uid = valueText(dataset, DCM_SOPInstanceUID);
    if (uid != parts[1].str())
        return "SOP Instance UID " + uid + " is not the one of its name";
    if (valueText(format.getMetaInfo(), DCM_MediaStorageSOPInstanceUID) != uid)
        return "its meta header names another instance";

    // These stay 0 when the element cannot be read, and any pixel words then fail the count at the
    // end.
    Uint16 rows = 0;
    Uint16 columns = 0;
    dataset->findAndGetUint16(DCM_Rows, rows);
    dataset->findAndGetUint16(DCM_Columns, columns);
    DcmElement* pixelData = nullptr;
    if (dataset->findAndGetElement(DCM_PixelData, pixelData).bad() || pixelData->getVR() != EVR_OW)
        return "has no pixel data of VR OW";
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (dataset->findAndGetUint16Array(DCM_PixelData, words, &count).bad() || words == nullptr)
        return "has no 16-bit pixel data";
    // The cast widens before multiplying: 65535 x 65535 would overflow an int.
    if (count != static_cast<unsigned long>(rows) * columns)
        return "holds " + std::to_string(count) + " pixel words for " + std::to_string(rows) + " rows of " +
            std::to_string(columns);
    return std::string();
}

}  // namespace slicegraft
