#include "reference/file_name_list.h"

bool FileNameList::append(std::unique_ptr<char[]> name)
{
    // A null name would end every reading of the list early.
    if (!name)
        return false;
    if (names.insert(names.count, name.get()) < 0)
        return false;
    name.release();
    ++count;
    return true;
}

const char* FileNameList::first()
{
    if (count < 1)
        return nullptr;
    cursor = 1;
    return names.items[0];
}

const char* FileNameList::next()
{
    if (cursor >= count)
        return nullptr;
    return names.items[cursor++];
}

void FileNameList::release()
{
    for (std::int32_t i = 0; i < count; ++i)
        delete[] names.items[i];
    names.releaseStorage();
    count = 0;
    cursor = 0;
}
