#include "reference/file_name_list.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<char[]> heapName(const std::string& text)
{
    std::unique_ptr<char[]> name(new char[text.size() + 1]);
    std::memcpy(name.get(), text.c_str(), text.size() + 1);
    return name;
}

std::vector<std::string> readAll(FileNameList& list)
{
    std::vector<std::string> names;
    for (const char* name = list.first(); name != nullptr; name = list.next())
        names.push_back(name);
    return names;
}

TEST(FileNameList, EmptyListHandsOutNothing)
{
    FileNameList list;
    list.cursor = 5;
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.cursor, 5);  // first() leaves the cursor alone when empty
    list.cursor = 0;
    EXPECT_EQ(list.next(), nullptr);
}

TEST(FileNameList, ReadsFrontToBackAndRestartsWithFirst)
{
    FileNameList list;
    for (const char* text : {"b.dcm", ".hidden", "a.dcm"})
        ASSERT_TRUE(list.append(heapName(text)));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.names.count, 3);

    const std::vector<std::string> expected = {"b.dcm", ".hidden", "a.dcm"};
    EXPECT_EQ(readAll(list), expected);
    EXPECT_EQ(list.next(), nullptr);  // still nothing after the last name
    EXPECT_EQ(readAll(list), expected);
}

TEST(FileNameList, RefusesANullName)
{
    FileNameList list;
    ASSERT_TRUE(list.append(heapName("a")));
    EXPECT_FALSE(list.append(nullptr));
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.names.count, 1);
}

TEST(FileNameList, ReleaseFreesNamesAndStorage)
{
    FileNameList list;
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(list.append(heapName("name" + std::to_string(i))));
    EXPECT_EQ(list.names.capacity, 128);
    list.first();

    list.release();  // the leak checker sees any name left behind
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.cursor, 0);
    EXPECT_EQ(list.names.count, 0);
    EXPECT_EQ(list.names.capacity, 0);
    EXPECT_EQ(list.names.items, nullptr);
    EXPECT_EQ(list.first(), nullptr);

    // The list can be filled again after a release.
    ASSERT_TRUE(list.append(heapName("again")));
    EXPECT_STREQ(list.first(), "again");
}

}  // namespace
