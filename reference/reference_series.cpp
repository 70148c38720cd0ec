/*
 * Keeps the loaded files in a vector in the order they were added; callers address them by a
 * signed 32-bit index, which must lie from 0 to count() - 1 because no accessor checks it.
 */
#include "reference/reference_series.h"

#include <cstddef>
#include <new>
#include <utility>

namespace slicegraft {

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
        files_.push_back(std::move(reference));
    } catch (const std::bad_alloc&) {
        // The file was passed by value, so a rejected one is released with the parameter.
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
