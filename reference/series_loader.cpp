#include "reference/series_loader.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "common/path_join.h"
#include "reference/attribute_readers.h"
#include "reference/reference_file.h"
#include "reference/folder_listing.h"
#include "reference/nesting_depth_scan.h"

namespace {

// Loads one candidate with the toolkit's default options: values longer than
// DCM_MaxReadLength (the pixel data) stay on disk until first used, so the
// reference files must stay in place for the whole run. A file whose
// sequences nest deeper than the toolkit's recursive parser can take is
// skipped before it parses.
std::unique_ptr<DcmFileFormat> loadCandidate(const std::string& path)
{
    if (!fitsTextLimit(path) || !isDicomPart10File(path.c_str()))
        return nullptr;
    if (scanFileNestingDepth(path, kMaxSequenceNesting).verdict != NestingVerdict::WithinLimit)
        return nullptr;
    std::unique_ptr<DcmFileFormat> file(new (std::nothrow) ReferenceFile(path));
    if (!file)
        return nullptr;
    const OFCondition status =
        file->loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect);
    if (status.bad())
        return nullptr;
    return file;
}

// The file's Series Instance UID; empty when it has none (the lookup's status
// is deliberately ignored: a missing UID is a UID of its own).
OFString seriesUidOf(DcmFileFormat& file)
{
    OFString uid;
    if (DcmDataset* dataset = file.getDataset())
        dataset->findAndGetOFString(DCM_SeriesInstanceUID, uid, 0, OFFalse);
    return uid;
}

double echoTimeOf(DcmFileFormat& file)
{
    return readDecimal(file.getDataset(), DCM_EchoTime);
}

// Byte for byte and in full: no trimming, case-sensitive.
bool isSameUid(const std::string& wanted, const OFString& uid)
{
    return wanted.compare(0, std::string::npos, uid.c_str(), uid.length()) == 0;
}

// Compares every position p with every later position j and exchanges the two
// when compare(p, j) > 0. Not stable: its exact exchange order decides where
// equal and incomparable items end.
template <typename Compare, typename Exchange>
void exchangeSort(std::int32_t n, Compare compare, Exchange exchange)
{
    for (std::int32_t p = 0; p + 1 < n; ++p)
        for (std::int32_t j = p + 1; j < n; ++j)
            if (compare(p, j) > 0)
                exchange(p, j);
}

}  // namespace

void loadReferenceSeries(ConversionSettings& settings, FileNameList& list, ReferenceSeries& series)
{
    printRaw("\nReading DICOM dir...\n");

    double referenceEchoTime = 0.0;
    int fileNumber = 0;
    for (const char* name = list.first(); name != nullptr; name = list.next()) {
        ++fileNumber;
        printProgress("Reading", fileNumber, list.count);

        std::unique_ptr<DcmFileFormat> file =
            loadCandidate(joinPath(settings.referenceFolder, name));
        if (!file)
            continue;

        const OFString uid = seriesUidOf(*file);
        if (uid.length() > kMaxTextLength)
            continue;

        // The first accepted file decides the series when none was given, and
        // the echo time always; every later file must match both.
        if (series.count == 0 && settings.seriesUid.empty()) {
            settings.seriesUid.assign(uid.c_str(), uid.length());
        } else {
            if (!isSameUid(settings.seriesUid, uid))
                continue;
            if (series.count > 0 && echoTimeOf(*file) != referenceEchoTime)
                continue;
        }

        if (series.insert(series.count, file.get()) < 0)
            continue;
        DcmFileFormat* accepted = file.release();
        if (series.count == 1)
            referenceEchoTime = echoTimeOf(*accepted);
    }
}

void sortBySliceLocation(ReferenceSeries& series)
{
    const std::int32_t n = series.count;
    if (n <= 1)
        return;
    DcmFileFormat** files = series.items.get();

    // Each Slice Location is read once; the keys move with their files, so the
    // exchanges are exactly those that comparing the files themselves would
    // make, and ties and unreadable locations end where they always have.
    std::unique_ptr<SliceLocationKey[]> keys(new (std::nothrow) SliceLocationKey[n]);
    if (!keys) {
        exchangeSort(
            n, [&](std::int32_t p, std::int32_t j) { return compareSliceLocation(files[p], files[j]); },
            [&](std::int32_t p, std::int32_t j) { std::swap(files[p], files[j]); });
        return;
    }
    for (std::int32_t i = 0; i < n; ++i)
        keys[i] = readSliceLocationKey(files[i]);
    exchangeSort(
        n, [&](std::int32_t p, std::int32_t j) { return compareSliceLocationKeys(keys[p], keys[j]); },
        [&](std::int32_t p, std::int32_t j) {
            std::swap(files[p], files[j]);
            std::swap(keys[p], keys[j]);
        });
}
