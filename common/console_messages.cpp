/*
 * Formats the program's messages and writes them to standard error. The format functions only
 * build strings, while the print functions do the output. Errors and information begin with a
 * newline instead of ending with one, so they start below a progress line that was left open.
 */
#include "common/console_messages.h"

#include <cstdarg>
#include <cstdio>

namespace slicegraft {

std::string formatMessage(const char* format, ...)
{
    char text[kMessageTextSize];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A negative result is an encoding or format error, after which the buffer's content can't be
    // relied on. Truncation returns a positive length and keeps the shortened text.
    if (written < 0)
        return std::string();
    return std::string(text);
}

namespace {

// "1 file", "2 files".
std::string countOf(int count, const char* noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string skippedHeadline(int files, int folders)
{
    std::string line;
    if (files > 0)
        line = countOf(files, "file") + " skipped";
    if (folders > 0)
        line += (line.empty() ? "" : ", ") + countOf(folders, "folder") + " not read";
    return line + ":";
}

std::string skippedReasonLine(int count, const char* noun, const std::string& reason,
                              const std::vector<std::string>& firstPaths)
{
    std::string line = "  " + countOf(count, noun) + " " + reason;
    for (std::size_t i = 0; i < firstPaths.size(); ++i)
        line += (i == 0 ? ": " : ", ") + firstPaths[i];
    // With a count of 5 and 3 paths, the line ends in "and 2 more"; without paths it stops after
    // the reason.
    const int unnamed = count - static_cast<int>(firstPaths.size());
    if (unnamed > 0 && !firstPaths.empty())
        line += " and " + std::to_string(unnamed) + " more";
    return line;
}

void printError(const std::string& message)
{
    std::fprintf(stderr, "\nError: %s", message.c_str());
}

void printError(const char* message)
{
    std::fprintf(stderr, "\nError: %s", message);
}

void printInformation(const std::string& message)
{
    std::fprintf(stderr, "\n%s", message.c_str());
}

// The carriage return redraws the same terminal line on each call.
void printProgress(const char* verb, int current, int total)
{
    std::fprintf(stderr, "\r%s file %d out of %d", verb, current, total);
}

void printRaw(const char* text)
{
    std::fputs(text, stderr);
}

}  // namespace slicegraft
