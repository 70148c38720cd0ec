#ifndef SLICEGRAFT_APP_MAN_PAGE_H
#define SLICEGRAFT_APP_MAN_PAGE_H

#include <string>

namespace slicegraft {

// The manual page slicegraft.1 (man macros): the manual's own prose
// (man_page.cpp) around the usage text's tables, its usage line, the
// single-letter and the long options. version is the program's, shown in the
// page's footer.
std::string manPage(const std::string& version);

}  // namespace slicegraft

#endif
