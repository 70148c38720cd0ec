/*
 * Runs outside command-line tools through the shell and turns their answers into values a test can
 * compare. The validator's output goes through a report file, and both paths pass through quoted
 * first, so that the shell takes each as one word.
 */
#include "tests/e2e/peer_tools.h"

#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"

namespace slicegraft {

bool haveTool(const char* name)
{
    return runShell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

std::set<std::string> validatorErrors(const std::string& file, const std::string& report, const std::string& iod)
{
    runShell("dciodvfy " + quoted(file) + " >" + quoted(report) + " 2>&1");
    std::set<std::string> errors;
    const std::string whole = readTextFile(report);
    EXPECT_EQ(whole.rfind(iod + "\n", 0), 0u) << file << ":\n" << whole;
    std::istringstream lines(whole);
    std::string line;
    // Each match becomes "_", so "Error <1.2> in [3]" and "Error <9> in [4]" both give "Error _ in
    // _" and take one place in the set.
    const std::regex values("<[^>]*>|\\[[^\\]]*\\]|= *[^ ]*");
    while (std::getline(lines, line))
        if (line.rfind("Error", 0) == 0)
            errors.insert(std::regex_replace(line, values, "_"));
    return errors;
}

std::string quoted(const std::string& word)
{
    // A quote inside the word closes the text, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    std::string text = "'";
    for (char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace slicegraft
