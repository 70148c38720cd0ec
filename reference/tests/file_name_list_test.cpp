#include "reference/folder_listing.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace slicegraft {

namespace {

std::vector<std::string> readAll(const FileNameList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

bool append(FileNameList& list, const char* name)
{
    return list.append(name, std::strlen(name));
}

TEST(FileNameList, EmptyListHandsOutNothing)
{
    const FileNameList list;
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(readAll(list).empty());
}

TEST(FileNameList, KeepsTheListingOrderAndReadsAgain)
{
    FileNameList list;
    for (const char* text : {"b.dcm", ".hidden", "a.dcm"})
        ASSERT_TRUE(append(list, text));
    EXPECT_EQ(list.count(), 3);

    const std::vector<std::string> expected = {"b.dcm", ".hidden", "a.dcm"};
    EXPECT_EQ(readAll(list), expected);
    EXPECT_EQ(readAll(list), expected);  // a second reading sees the same names
    EXPECT_EQ(list[1], ".hidden");
}

TEST(FileNameList, TakesExactlyTheGivenBytes)
{
    FileNameList list;
    ASSERT_TRUE(list.append("sub/a.dcm-and-more", 9));
    ASSERT_TRUE(list.append("", 0));
    EXPECT_EQ(readAll(list), (std::vector<std::string>{"sub/a.dcm", ""}));
}

TEST(FileNameList, HoldsManyNames)
{
    FileNameList list;
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(append(list, ("name" + std::to_string(i)).c_str()));
    ASSERT_EQ(list.count(), 2000);
    EXPECT_EQ(list[0], "name0");
    EXPECT_EQ(list[1999], "name1999");
}

}  // namespace

}  // namespace slicegraft
