#ifndef SLICEGRAFT_APP_USAGE_TEXT_H
#define SLICEGRAFT_APP_USAGE_TEXT_H

#include <string>
#include <vector>

namespace slicegraft {

// What the program does and how it is called, as data: one source for the
// usage text, the README's check and the manual page.

// One single-letter option as the usage text lists it.
struct LetterOption {
    const char* syntax;       // "-o <out_root>"
    const char* description;  // one line of the usage text
    // The manual page's sentences after the description (man macros, one
    // sentence a line), or null.
    const char* details;
};

// The single-letter options in the order the usage text lists them.
const std::vector<LetterOption>& letterOptions();

// The arguments after the program's name on the usage line.
const char* usageSynopsis();

// The usage text for a program called programName: the summary, the usage
// line, the single-letter options, then the long options.
std::string usageText(const std::string& programName);

}  // namespace slicegraft

#endif
