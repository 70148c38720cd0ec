#include "reference/candidate_loading.h"

#include <memory>
#include <new>
#include <utility>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include "reference/folder_listing.h"
#include "reference/nesting/nesting_depth_scan.h"
#include "reference/nesting/nesting_input.h"
#include "reference/regular_file.h"

namespace slicegraft {

namespace {

SkipReason skipReasonOf(FileOpenFailure failure)
{
    switch (failure) {
    case FileOpenFailure::PathTooLong: return SkipReason::PathTooLong;
    case FileOpenFailure::NotRegular: return SkipReason::NotRegularFile;
    case FileOpenFailure::None:
    case FileOpenFailure::Refused: break;
    }
    return SkipReason::CannotOpen;
}

}  // namespace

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
// it parses; the walk reads the same descriptor. Each way out names its
// reason for the report of skipped files.
std::optional<ReferenceFile> loadCandidate(const std::string& path, SkipReason& skipped)
{
    RegularFile candidate;
    if (!candidate.open(path)) {
        skipped = skipReasonOf(candidate.failure());
        return std::nullopt;
    }
    if (!hasPart10Marker(candidate)) {
        skipped = SkipReason::NotPart10;
        return std::nullopt;
    }
    const FileIdentity identity = candidate.identity();
    const FileByteSource bytes(candidate.descriptor(), static_cast<std::uint64_t>(identity.size));
    const NestingVerdict nesting = scanNestingDepth(bytes, kMaxSequenceNesting).verdict;
    if (nesting != NestingVerdict::WithinLimit) {
        skipped = nesting == NestingVerdict::TooDeep ? SkipReason::NestedTooDeep : SkipReason::NestingNotFollowed;
        return std::nullopt;
    }
    std::unique_ptr<DcmFileFormat> file(new (std::nothrow) DcmFileFormat());
    if (!file) {
        skipped = SkipReason::OutOfMemory;
        return std::nullopt;
    }
    const OFCondition status =
        file->loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect);
    if (status.bad()) {
        skipped = SkipReason::DoesNotLoad;
        return std::nullopt;
    }
    if (!loadValuesButPixelData(*file)) {
        skipped = SkipReason::ValueUnreadable;
        return std::nullopt;
    }
    FileIdentity afterLoad;
    if (!identifyRegularFile(path, afterLoad) || afterLoad != identity) {
        skipped = SkipReason::ChangedWhileLoading;
        return std::nullopt;
    }
    adoptMetaSopClass(*file);
    return ReferenceFile{path, identity, std::move(file)};
}

std::optional<ReferenceFile> loadCandidate(const std::string& path)
{
    SkipReason ignored;
    return loadCandidate(path, ignored);
}

// The lookup's status is deliberately ignored: a missing UID is a UID of its own.
OFString seriesUidOf(DcmFileFormat& file)
{
    OFString uid;
    if (DcmDataset* dataset = file.getDataset())
        dataset->findAndGetOFString(DCM_SeriesInstanceUID, uid, 0, OFFalse);
    return uid;
}

bool loadValuesButPixelData(DcmFileFormat& file)
{
    DcmMetaInfo* meta = file.getMetaInfo();
    if (meta != nullptr && meta->loadAllDataIntoMemory().bad())
        return false;
    DcmDataset* dataset = file.getDataset();
    if (dataset == nullptr)
        return true;
    // A sequence loads its items, and so every nested value, in one call.
    for (DcmObject* element = dataset->nextInContainer(nullptr); element != nullptr;
         element = dataset->nextInContainer(element)) {
        if (element->getTag() == DCM_PixelData)
            continue;
        if (element->loadAllDataIntoMemory().bad())
            return false;
    }
    return true;
}

void adoptMetaSopClass(DcmFileFormat& file)
{
    DcmDataset* dataset = file.getDataset();
    DcmMetaInfo* meta = file.getMetaInfo();
    if (dataset == nullptr || meta == nullptr)
        return;
    OFString sopClass;
    if (dataset->findAndGetOFString(DCM_SOPClassUID, sopClass).good() && !sopClass.empty())
        return;
    OFString metaClass;
    if (meta->findAndGetOFString(DCM_MediaStorageSOPClassUID, metaClass).bad() || metaClass.empty())
        return;
    dataset->putAndInsertOFStringArray(DCM_SOPClassUID, metaClass);
}

}  // namespace slicegraft
