/*
 * Writes straight to standard error and keeps no state. Error and information messages begin with
 * a newline rather than end in one, so they start below a progress line that the carriage return
 * keeps rewriting in place.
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
    // Negative means a formatting error; 1024 or more only means the text was cut, still
    // null-terminated.
    if (written < 0)
        return std::string();
    return std::string(text);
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

void printProgress(const char* verb, int current, int total)
{
    std::fprintf(stderr, "\r%s file %d out of %d", verb, current, total);
}

void printRaw(const char* text)
{
    std::fputs(text, stderr);
}

}  // namespace slicegraft
