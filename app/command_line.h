#ifndef SLICEGRAFT_APP_COMMAND_LINE_H
#define SLICEGRAFT_APP_COMMAND_LINE_H

#include <string>

#include "common/conversion_settings.h"

// Fills settings and programName from the process's arguments. True when the
// command line names exactly two of the reference folder and source volume
// values, or with --list-series when it names the reference folder; false for
// a shorter or fuller one, for any argument (or program
// name) longer than kMaxTextLength characters, for a voxel size beyond the
// single-precision range, and for a long option that is unknown or has no
// acceptable value (its reason then in problem; empty otherwise).
bool parseCommandLine(int argc, const char* const* argv, ConversionSettings& settings,
                      std::string& programName, std::string& problem);

// argv[0] less everything up to and including its last '/'.
std::string programNameOf(const char* argument0);

// The usage text: the single-letter options, then the long options.
void printUsage(const std::string& programName);

// The path less its trailing known image-file extensions (".rec", ".img",
// ".ifh", ".hdr", ".4dfp", ".4dint", case-sensitive, repeatedly).
std::string stripKnownExtensions(const std::string& path);

#endif
