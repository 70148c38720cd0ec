#ifndef SLICEGRAFT_REFERENCE_FILE_NAME_LIST_H
#define SLICEGRAFT_REFERENCE_FILE_NAME_LIST_H

#include <cstdint>
#include <memory>

#include "reference/vorn_array.h"

// The bare names of the reference folder's plain files, in listing order, with
// a read cursor. Owns its name strings.
class FileNameList {
public:
    std::int32_t count = 0;
    std::int32_t cursor = 0;
    VornArray<char*> names;

    FileNameList() = default;
    FileNameList(const FileNameList&) = delete;
    FileNameList& operator=(const FileNameList&) = delete;
    ~FileNameList() { release(); }

    // Takes ownership of name; false (name freed) when it cannot be stored.
    bool append(std::unique_ptr<char[]> name);
    const char* first();
    const char* next();
    // Frees every name and the slot storage; the list is empty afterwards.
    void release();
};

#endif
