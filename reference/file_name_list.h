#ifndef SLICEGRAFT_REFERENCE_FILE_NAME_LIST_H
#define SLICEGRAFT_REFERENCE_FILE_NAME_LIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace slicegraft {

// The names (relative to the reference folder) of its plain files, in
// listing order.
class FileNameList {
public:
    // Appends the length bytes at name; false, with the list as it was, when
    // there is no memory for it.
    bool append(const char* name, std::size_t length);

    std::int32_t count() const;
    const std::string& operator[](std::int32_t index) const;
    std::vector<std::string>::const_iterator begin() const;
    std::vector<std::string>::const_iterator end() const;

private:
    std::vector<std::string> names_;
};

}  // namespace slicegraft

#endif
