/*
 * Keeps loaded reference files in a vector and checks them against the disk through their stored
 * identity. Freeing a file empties only its pointer, so its entry, its path and the count remain.
 * Element access does no range check: callers must keep the index between 0 and count() - 1.
 */
#include "reference/reference_series.h"

#include <cstddef>
#include <new>
#include <utility>

#include "common/console_messages.h"

namespace slicegraft {

bool isUnchangedOnDisk(const ReferenceFile& reference)
{
    if (reference.path.empty())
        return true;
    FileIdentity now;
    // A path that no longer names a regular file counts as changed, without a comparison.
    return identifyRegularFile(reference.path, now) && now == reference.identity;
}

ReferenceStatus checkUnchangedOnDisk(const ReferenceFile& reference)
{
    if (isUnchangedOnDisk(reference))
        return ReferenceStatus::done();
    return referenceChanged(reference.path);
}

ReferenceStatus referenceChanged(const std::string& path)
{
    return ReferenceStatus::failed(ReferenceProblem::Changed,
                                   formatMessage("Reference file %s changed during the run", path.c_str()));
}

std::int32_t ReferenceSeries::count() const
{
    return static_cast<std::int32_t>(files_.size());
}

bool ReferenceSeries::empty() const
{
    return files_.empty();
}

bool ReferenceSeries::add(ReferenceFile reference)
{
    // A file that finds no room is skipped like one that does not load.
    try {
        // If growing the vector throws, the vector is unchanged, but reference was taken by value
        // and is destroyed on return together with the loaded file it owns.
        files_.push_back(std::move(reference));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

ReferenceFile& ReferenceSeries::operator[](std::int32_t index)
{
    return files_[static_cast<std::size_t>(index)];
}

const ReferenceFile& ReferenceSeries::operator[](std::int32_t index) const
{
    return files_[static_cast<std::size_t>(index)];
}

DcmFileFormat* ReferenceSeries::file(std::int32_t index) const
{
    return files_[static_cast<std::size_t>(index)].file.get();
}

}  // namespace slicegraft
