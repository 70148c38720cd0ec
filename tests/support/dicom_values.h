#ifndef SLICEGRAFT_TESTS_SUPPORT_DICOM_VALUES_H
#define SLICEGRAFT_TESTS_SUPPORT_DICOM_VALUES_H

// Reading back what a DICOM file holds, through the toolkit.

#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace slicegraft {

// The file at path, or null when the toolkit cannot read it.
std::unique_ptr<DcmFileFormat> loadDicomFile(const std::string& path);

// The element's whole value as text (several values joined by '\'), or
// absent when item is null or has no such element.
std::string valueText(DcmItem* item, const DcmTagKey& tag, const std::string& absent = std::string());

// The 16-bit words of the item's Pixel Data; empty when it has none.
std::vector<Uint16> pixelWords(DcmItem* item);

}  // namespace slicegraft

#endif
