// The count of skipped files by reason, and the line that reports a reason.

#include "reference/skipped_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console_messages.h"

namespace slicegraft {

namespace {

// The count goes on after the list of paths is full: five paths are added, but only a, b and c are
// kept.
TEST(SkippedFiles, CountsEveryPathAndKeepsTheFirstThree)
{
    SkippedFiles skipped;
    for (const char* path : {"a", "b", "c", "d", "e"})
        skipped.add(SkipReason::DoesNotLoad, path);
    skipped.add(SkipReason::FolderCannotOpen, "sub");
    EXPECT_EQ(skipped[SkipReason::DoesNotLoad].count, 5);
    EXPECT_EQ(skipped[SkipReason::DoesNotLoad].firstPaths, (std::vector<std::string>{"a", "b", "c"}));
    // The unopened folder "sub" is left out of the file total and appears only in folders().
    EXPECT_EQ(skipped.files(), 5);
    EXPECT_EQ(skipped.folders(), 1);
    EXPECT_FALSE(skipped.empty());
}

TEST(SkippedFiles, AddsAnotherCountAfterItsOwn)
{
    // 2 of the listing, then 3 of the load: 5, named in the order skipped.
    SkippedFiles listing;
    listing.add(SkipReason::CannotOpen, "a");
    listing.add(SkipReason::CannotOpen, "b");
    SkippedFiles load;
    for (const char* path : {"c", "d", "e"})
        load.add(SkipReason::CannotOpen, path);
    // The listing already names a and b, so one place is left: c takes it, while d and e only
    // raise the count from 2 to 5.
    listing.addAll(load);
    EXPECT_EQ(listing[SkipReason::CannotOpen].count, 5);
    EXPECT_EQ(listing[SkipReason::CannotOpen].firstPaths, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(SkippedFiles().empty());
}

// The count may exceed the number of paths, and the line must account for the difference: 7 files
// with 3 paths end in "and 4 more".
struct LineCase {
    const char* name;
    int count;
    std::vector<std::string> paths;
    const char* line;
};

class SkippedReasonLine : public testing::TestWithParam<LineCase> { };

TEST_P(SkippedReasonLine, NamesTheFirstPathsAndCountsTheRest)
{
    const LineCase& row = GetParam();
    EXPECT_EQ(skippedReasonLine(row.count, "file", "of a reason", row.paths), row.line);
}

// With no paths at all, the line drops both the colon and the "more" part, even though two files
// are counted.
INSTANTIATE_TEST_SUITE_P(Lines, SkippedReasonLine,
                         testing::Values(LineCase{"one", 1, {"a"}, "  1 file of a reason: a"},
                                         LineCase{"three", 3, {"a", "b", "c"}, "  3 files of a reason: a, b, c"},
                                         LineCase{
                                             "seven", 7, {"a", "b", "c"}, "  7 files of a reason: a, b, c and 4 more"},
                                         LineCase{"none_named", 2, {}, "  2 files of a reason"}),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A part whose count is zero is left out, and each noun follows its own count, so 2 and 1 give
// "files" but "folder".
TEST(SkippedHeadline, CountsFilesAndFolders)
{
    EXPECT_EQ(skippedHeadline(1, 0), "1 file skipped:");
    EXPECT_EQ(skippedHeadline(2, 1), "2 files skipped, 1 folder not read:");
    EXPECT_EQ(skippedHeadline(0, 3), "3 folders not read:");
}

}  // namespace

}  // namespace slicegraft
