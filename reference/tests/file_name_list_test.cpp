/*
 * Checks that appendFileName adds names at the end of a string list, in call order and without
 * sorting or dropping any. The helper append measures terminated text with strlen, while one test
 * passes the length itself.
 */
#include "reference/folder_listing.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

bool append(std::vector<std::string>& list, const char* name)
{
    return appendFileName(list, name, std::strlen(name));
}

TEST(AppendFileName, KeepsTheListingOrderAndReadsAgain)
{
    std::vector<std::string> list;
    for (const char* text : {"b.dcm", ".hidden", "a.dcm"})
        ASSERT_TRUE(append(list, text));
    EXPECT_EQ(list, (std::vector<std::string>{"b.dcm", ".hidden", "a.dcm"}));
}

TEST(AppendFileName, TakesExactlyTheGivenBytes)
{
    std::vector<std::string> list;
    // Nine bytes cover "sub/a.dcm" (3 + 1 + 5); the text after them must not be taken, although no
    // terminator stands there.
    ASSERT_TRUE(appendFileName(list, "sub/a.dcm-and-more", 9));
    ASSERT_TRUE(appendFileName(list, "", 0));
    EXPECT_EQ(list, (std::vector<std::string>{"sub/a.dcm", ""}));
}

TEST(AppendFileName, HoldsManyNames)
{
    std::vector<std::string> list;
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(append(list, ("name" + std::to_string(i)).c_str()));
    ASSERT_EQ(list.size(), 2000u);
    EXPECT_EQ(list[0], "name0");
    EXPECT_EQ(list[1999], "name1999");
}

}  // namespace

}  // namespace slicegraft
