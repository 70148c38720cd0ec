#include "dicom/attribute_readers.h"

#include <algorithm>
#include <cmath>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcvr.h>

#include "common/decimal_prefix.h"

namespace slicegraft {

namespace {

constexpr char kValueSeparator = '\\';

// One value's number; false when the value is too long, has no numeric prefix
// or overflows the double range.
bool convertValue(const char* text, std::size_t length, double& value)
{
    if (length > kMaxDecimalValueLength)
        return false;
    bool found = false;
    value = parseDecimalPrefix(text, length, &found);
    return found && std::isfinite(value);
}

// The first value of the attribute, converted (0 without a number); false only
// when the lookup itself fails.
bool lookUpFirstDecimal(DcmItem* dataset, const DcmTagKey& tag, double& value)
{
    if (dataset == nullptr)
        return false;
    OFString text;
    if (dataset->findAndGetOFString(tag, text, 0, OFFalse).bad())
        return false;
    if (!convertValue(text.c_str(), text.length(), value))
        value = 0.0;
    return true;
}

}  // namespace

unsigned short readUint16(DcmItem* dataset, const DcmTagKey& tag)
{
    Uint16 value = 0;
    if (dataset != nullptr)
        dataset->findAndGetUint16(tag, value, 0, OFFalse);
    return value;
}

double readDecimal(DcmItem* dataset, const DcmTagKey& tag)
{
    double value = 0.0;
    if (!lookUpFirstDecimal(dataset, tag, value))
        return 0.0;
    return value;
}

bool readDecimals(DcmItem* dataset, const DcmTagKey& tag, double* values, int count)
{
    if (dataset == nullptr || values == nullptr || count < 1)
        return false;
    OFString text;
    if (dataset->findAndGetOFStringArray(tag, text, OFFalse).bad())
        return false;

    const char* start = text.c_str();
    const char* const end = start + text.length();
    for (int i = 0; i < count; ++i) {
        // Every value but the last must be followed by a separator; the last
        // one ends at the next separator, so later values are ignored.
        const char* separator = std::find(start, end, kValueSeparator);
        const bool isLast = i == count - 1;
        if (!isLast && separator == end)
            return false;
        if (!convertValue(start, static_cast<std::size_t>(separator - start), values[i]))
            return false;
        if (!isLast)
            start = separator + 1;
    }
    return true;
}

SliceLocationKey readSliceLocationKey(DcmFileFormat* file)
{
    SliceLocationKey key;
    if (file == nullptr)
        return key;
    DcmDataset* dataset = file->getDataset();
    OFString text;
    if (dataset == nullptr || dataset->findAndGetOFString(DCM_SliceLocation, text, 0, OFFalse).bad())
        return key;
    key.readable = convertValue(text.c_str(), text.length(), key.location);
    if (!key.readable)
        key.location = 0.0;
    return key;
}

int compareSliceLocationKeys(const SliceLocationKey& a, const SliceLocationKey& b)
{
    if (!a.readable || !b.readable)
        return 0;
    if (a.location < b.location)
        return -1;
    if (a.location == b.location)
        return 0;
    return 1;
}

int compareSliceLocation(DcmFileFormat* a, DcmFileFormat* b)
{
    return compareSliceLocationKeys(readSliceLocationKey(a), readSliceLocationKey(b));
}

void readUnknownVrAsDictionaryVr()
{
    dcmEnableUnknownVRConversion.set(OFTrue);
}

}  // namespace slicegraft
