#include "reference/series_loader.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/console_messages.h"
#include "common/path_join.h"
#include "reference/attribute_readers.h"
#include "reference/folder_listing.h"
#include "reference/loaded_header.h"
#include "reference/nesting_byte_source.h"
#include "reference/nesting_depth_scan.h"
#include "reference/reference_file.h"
#include "reference/regular_file.h"

namespace {

// Loads one candidate with the toolkit's default options, then reads in every
// value it left on disk but the pixel data. The file is looked at first
// through a descriptor opened without blocking, which refuses anything but a
// regular file (a check that reads the file ahead of the toolkit reads it
// through that descriptor); the toolkit then opens it again by its path, and the path
// must still name that same, unchanged file once all is read, or the file is
// skipped. What remains: a path swapped for a pipe in the instant between the
// look and the toolkit's own open (or one of its later opens of a long value)
// blocks that open, and a path swapped away and back during the load goes
// unseen. The pixel data stay on disk: the file is checked again
// (isUnchangedOnDisk) before each slice made from it. A file whose sequences
// nest deeper than the toolkit's recursive parser can take is skipped before
// it parses; the walk reads the same descriptor.
std::unique_ptr<DcmFileFormat> loadCandidate(const std::string& path)
{
    RegularFile candidate;
    if (!candidate.open(path) || !hasPart10Marker(candidate))
        return nullptr;
    const FileIdentity identity = candidate.identity();
    const FileByteSource bytes(candidate.descriptor(), static_cast<std::uint64_t>(identity.size));
    if (scanNestingDepth(bytes, kMaxSequenceNesting).verdict != NestingVerdict::WithinLimit)
        return nullptr;
    std::unique_ptr<DcmFileFormat> file(new (std::nothrow) ReferenceFile(path, identity));
    if (!file)
        return nullptr;
    const OFCondition status =
        file->loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect);
    if (status.bad() || !loadValuesButPixelData(*file))
        return nullptr;
    FileIdentity afterLoad;
    if (!identifyRegularFile(path, afterLoad) || afterLoad != identity)
        return nullptr;
    adoptMetaSopClass(*file);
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
