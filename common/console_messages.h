#ifndef SLICEGRAFT_COMMON_CONSOLE_MESSAGES_H
#define SLICEGRAFT_COMMON_CONSOLE_MESSAGES_H

#include <string>
#include <vector>

namespace slicegraft {

// Every line the program prints goes to standard error in one of these forms;
// standard output stays empty.

// Size of the message text into which messages that carry values are formatted.
constexpr int kMessageTextSize = 1024;

// printf-style formatting into a message text of kMessageTextSize characters
// (at most kMessageTextSize - 1 of them kept, like a bounded snprintf).
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The lines that report skipped reference files: a headline, "<N> file(s)
// skipped:" (", <M> folder(s) not read" added when subfolders were not
// read), then a line per reason, "  <count> file(s) <reason>: <path>, <path>,
// <path> and <K> more", naming the first paths of that reason. Built without
// formatMessage's bound: a path may be as long as the system allows.
std::string skippedHeadline(int files, int folders);
std::string skippedReasonLine(int count, const char* noun, const std::string& reason,
                              const std::vector<std::string>& firstPaths);

void printError(const std::string& message);  // "\nError: %s"
// The same without building a string, for a run that has run out of memory.
void printError(const char* message);
void printInformation(const std::string& message);             // "\n%s"
void printProgress(const char* verb, int current, int total);  // "\r%s file %d out of %d"
void printRaw(const char* text);                               // as it stands

}  // namespace slicegraft

#endif
