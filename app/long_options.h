#ifndef SLICEGRAFT_APP_LONG_OPTIONS_H
#define SLICEGRAFT_APP_LONG_OPTIONS_H

#include <string>
#include <vector>

#include "common/conversion_settings.h"

namespace slicegraft {

// The long options: an argument that starts with "--" and a letter, written
// "--name value" or "--name=value" (a flag takes no value). One table drives
// the parse, the usage section, the README's list and the tests.
struct LongOption {
    const char* name;         // without the leading "--"
    const char* valueName;    // the value as the usage text shows it; null for a flag
    const char* description;  // one line of the usage text
    // Stores the value (empty for a flag) into settings; false, with the reason
    // in problem, when the value is not acceptable.
    bool (*apply)(const std::string& value, ConversionSettings& settings, std::string& problem);
};

const std::vector<LongOption>& longOptions();

// The option called name, or null.
const LongOption* findLongOption(const std::string& name);

// True for "--" followed by a letter; every other argument keeps the parse of
// the single-letter options.
bool isLongOptionArgument(const char* argument);

// The long option whose name follows a single dash, exactly ("-recursive",
// "-series-number"), or null. Such an argument is a long option mistyped:
// the single-letter parse would take it as a cluster of letters or a letter
// with a value attached, and drop what it asked for. Any other argument,
// "-name=value" and a mere prefix of a name among them, is left to that parse.
const LongOption* singleDashLongOption(const char* argument);

// The usage section that lists the long options, one "\t--name value\t description\n"
// line each, after a heading line.
std::string longOptionUsage();

}  // namespace slicegraft

#endif
