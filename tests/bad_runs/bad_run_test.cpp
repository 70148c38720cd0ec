// The built program on hostile input, end to end: for every row, the exact
// error lines, the exit status, no write outside the output folder (but the
// documented diagnostic copy), and no output file left that a reader would
// take for a good one.

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/bad_run.h"
#include "tests/bad_runs/output_checks.h"
#include "tests/support/program_run.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

using namespace badruns;

// The diagnostic copy lands in D:/test when that folder exists: every work
// folder has one, so that the copy is the one write outside the output folder
// that a row may make.
const char* const kDiagnosticFolder = "D:/test";
const std::vector<std::string> kDiagnosticCopy = {"D:/test/mat_norm.hdr", "D:/test/mat_norm.img"};

std::vector<BadRun> allRows()
{
    std::vector<BadRun> rows;
    for (auto area : {commandLineRows, sourceVolumeRows, niftiSourceRows, referenceFolderRows, referenceFileRows,
                      outputRows, previewRows}) {
        std::vector<BadRun> more = area();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// The expected text as a pattern: literal but for its placeholders.
std::regex expectedPattern(const std::string& expected)
{
    static const std::regex kSpecial(R"([.^$|()\[\]{}*+?\\])");
    std::string pattern = std::regex_replace(expected, kSpecial, R"(\$&)");
    pattern = std::regex_replace(pattern, std::regex("<UID>"), "[0-9.]+");
    pattern = std::regex_replace(pattern, std::regex("<NNN>"), "[0-9]{3,}");
    return std::regex(pattern);
}

// The program's standard error from its first error line on.
std::string errorLines(const std::string& standardError)
{
    const std::size_t first = standardError.find("\nError: ");
    return first == std::string::npos ? std::string() : standardError.substr(first);
}

// The path that an "Error writing" line names, if any.
std::string pathOfFailedWrite(const std::string& lines)
{
    static const std::string kMark = "\nError: Error writing ";
    const std::size_t at = lines.rfind(kMark);
    return at == std::string::npos ? std::string() : lines.substr(at + kMark.size());
}

class BadRunTable : public testing::TestWithParam<BadRun> { };

TEST_P(BadRunTable, EndsCleanly)
{
    const BadRun& row = GetParam();
    WorkFolder work(row.name);
    RowSetup setup{work, nullptr, std::string(), 0, {}, {}, {}};
    fs::create_directories(work.path(kDiagnosticFolder));
    Arguments arguments = row.prepare(setup);
    if (HasFatalFailure())
        return;
    if (!setup.skipReason.empty())
        GTEST_SKIP() << setup.skipReason;

    std::vector<std::string> exempt = kDiagnosticCopy;
    exempt.insert(exempt.end(), setup.changedOnPurpose.begin(), setup.changedOnPurpose.end());
    const FolderListing before = work.listing(row.outputFolder, exempt);
    arguments.insert(arguments.begin(), SLICEGRAFT_PROGRAM);
    arguments.insert(arguments.begin(), setup.runPrefix.begin(), setup.runPrefix.end());
    if (setup.mount)
        arguments = setup.mount->around(arguments);
    const ProgramRun run = runProgram(arguments, work.root(), setup.environment, setup.addressSpaceLimit);
    if (setup.mount) {
        EXPECT_TRUE(setup.mount->bringBack()) << "what the run left on its tmpfs did not come back";
    }

    EXPECT_EQ(run.exitStatus, row.exitStatus) << run.standardError;
    EXPECT_EQ(run.standardOutput, "");
    const std::string lines = row.exitStatus == 2 ? run.standardError : errorLines(run.standardError);
    EXPECT_TRUE(std::regex_match(lines, expectedPattern(row.errorText))) << "error lines:\n"
                                                                         << lines << "\nexpected:\n"
                                                                         << row.errorText;

    for (const std::string& change : listingChanges(before, work.listing(row.outputFolder, exempt)))
        ADD_FAILURE() << "written outside the output folder: " << change;

    const std::string outputFolder = work.path(row.outputFolder);
    const std::vector<std::string> outputs = filesIn(outputFolder);
    if (row.outputs == kNoOutputFolder) {
        EXPECT_FALSE(fs::exists(outputFolder));
    } else if (row.outputs == kSomeOutputs) {
        EXPECT_TRUE(!outputs.empty() && outputs.size() < static_cast<std::size_t>(kFullDiskSlices)) << outputs.size();
    } else {
        EXPECT_EQ(outputs.size(), static_cast<std::size_t>(row.outputs));
    }
    for (const std::string& file : outputs) {
        const std::string problem = misleadingOutput(file);
        EXPECT_EQ(problem, "") << file;
    }
    if (row.outputCheck) {
        const std::string wrong = row.outputCheck(RunResult{outputs, run.standardError});
        EXPECT_EQ(wrong, "") << run.standardError;
    }
    const std::string failedWrite = pathOfFailedWrite(lines);
    if (!failedWrite.empty() && failedWrite.rfind(std::string(row.outputFolder) + "/", 0) == 0) {
        EXPECT_FALSE(fs::exists(work.path(failedWrite))) << "the failed save left " << failedWrite;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadRunTable, testing::ValuesIn(allRows()),
                         [](const testing::TestParamInfo<BadRun>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace slicegraft
