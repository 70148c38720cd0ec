#include "reference/file_name_list.h"

#include <new>

namespace slicegraft {

bool FileNameList::append(const char* name, std::size_t length)
{
    // A name that finds no room is skipped like a file that does not load.
    try {
        names_.emplace_back(name, length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::int32_t FileNameList::count() const
{
    return static_cast<std::int32_t>(names_.size());
}

const std::string& FileNameList::operator[](std::int32_t index) const
{
    return names_[static_cast<std::size_t>(index)];
}

std::vector<std::string>::const_iterator FileNameList::begin() const
{
    return names_.begin();
}

std::vector<std::string>::const_iterator FileNameList::end() const
{
    return names_.end();
}

}  // namespace slicegraft
