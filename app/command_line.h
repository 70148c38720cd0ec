#ifndef SLICEGRAFT_APP_COMMAND_LINE_H
#define SLICEGRAFT_APP_COMMAND_LINE_H

#include <string>
#include <vector>

#include "common/conversion_settings.h"

#include "common/status.h"

namespace slicegraft {

// Why a command line is refused. Each refusal prints the usage text; the
// long options' refusals print their reason after it, the others none.
enum class CommandLineProblem {
    kNone,
    kIncomplete,         // not exactly two of the reference folder and source values (with --list-series: no reference)
    kTextTooLong,        // an argument or the program name longer than kMaxTextLength characters
    kVoxelSizeTooLarge,  // a voxel size beyond the single-precision range
    kUnknownOption,      // a long option the program does not know, or a long option's name after one dash
    kFlagWithValue,      // a long option that takes no value, given one
    kValueMissing,       // a long option's value missing at the end of the line
    kValueRefused,       // a long option's value that it does not accept
    kOptionsConflict,    // options that have no meaning together (--segmentation with --keep-values, ...)
};

// The outcome of the parse: the problem and the line printed after the usage
// text (empty for the refusals that print none).
using CommandLineStatus = Status<CommandLineProblem>;

// Fills settings and programName from the process's arguments. Accepted when
// the command line names exactly two of the reference folder and source
// volume values, or with --list-series when it names the reference folder;
// refused as CommandLineProblem says otherwise.
CommandLineStatus parseCommandLine(int argc, const char* const* argv, ConversionSettings& settings,
                                   std::string& programName);

// argv[0] less everything up to and including its last '/'.
std::string programNameOf(const char* argument0);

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

// Prints usageText(programName) to standard error.
void printUsage(const std::string& programName);

}  // namespace slicegraft

#endif
