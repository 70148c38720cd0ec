/*
 * Loads DICOM files with DCMTK and copies values out of them, so that results outlive the data
 * set. Failures come back as null, the absent text or an empty vector.
 */
#include "tests/support/dicom_values.h"

#include <dcmtk/dcmdata/dcdeftag.h>

namespace slicegraft {

std::unique_ptr<DcmFileFormat> loadDicomFile(const std::string& path)
{
    auto file = std::make_unique<DcmFileFormat>();
    if (file->loadFile(path.c_str()).bad())
        return nullptr;
    return file;
}

std::string valueText(DcmItem* item, const DcmTagKey& tag, const std::string& absent)
{
    OFString value;
    if (item == nullptr || item->findAndGetOFStringArray(tag, value).bad())
        return absent;
    return value.c_str();
}

std::vector<Uint16> pixelWords(DcmItem* item)
{
    // The pointer refers to memory the element owns, hence the copy on return. An element without
    // a value can be found and still leave it null.
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (item == nullptr || item->findAndGetUint16Array(DCM_PixelData, words, &count).bad() || words == nullptr)
        return {};
    return std::vector<Uint16>(words, words + count);
}

}  // namespace slicegraft
