/*
 * Checks how the pointer array places items and when it replaces its slot storage. The fixture
 * lends addresses of its own integers as items, so a test can compare both the order of the items
 * and the address of the storage before and after a call. Two tables drive insert and setSize
 * through their boundary values, and a last test covers who frees what the items point to.
 */
#include "reference/vorn_array.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Distinct, stable pointers to stand for the items.
class VornArrayTest : public testing::Test {
protected:
    // Never resized after construction, since that could move the integers and invalidate the
    // pointers already handed out.
    std::vector<int> targets = std::vector<int>(300);
    int* item(int i) { return &targets[static_cast<std::size_t>(i)]; }

    void fill(VornArray<int*>& array, int n)
    {
        // Inserting at count appends, so the returned index must equal i. A failed assertion
        // leaves only this helper, not the test that called it.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(array.insert(array.count, item(i)), i);
    }

    static std::vector<int*> itemsOf(const VornArray<int*>& array)
    {
        return std::vector<int*>(array.items.get(), array.items.get() + array.count);
    }
};

TEST_F(VornArrayTest, NewArrayHasNoStorageAndFirstInsertAllocatesOneStep)
{
    VornArray<int*> array;
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.growthStep, 64);
    EXPECT_EQ(array.items, nullptr);

    // A count of 1 exceeds the capacity of 0, so setSize rounds up to one step: (1 + 63) / 64 * 64
    // = 64.
    EXPECT_EQ(array.insert(0, item(0)), 0);
    EXPECT_EQ(array.count, 1);
    EXPECT_EQ(array.capacity, 64);
    EXPECT_EQ(array.items[0], item(0));
}

TEST_F(VornArrayTest, GrowsByWholeStepsAndReallocatesOnlyWhenFull)
{
    VornArray<int*> array;
    fill(array, 64);
    EXPECT_EQ(array.capacity, 64);
    int** full = array.items.get();

    ASSERT_EQ(array.insert(array.count, item(64)), 64);  // the 65th append
    EXPECT_EQ(array.capacity, 128);
    // The addresses must differ because the new block is allocated while the old one is still
    // held, and the old one is released only after the copy.
    EXPECT_NE(array.items.get(), full);
    int** grown = array.items.get();

    ASSERT_EQ(array.insert(array.count, item(65)), 65);  // the 66th append
    EXPECT_EQ(array.capacity, 128);
    EXPECT_EQ(array.items.get(), grown);

    for (int i = 66; i < 129; ++i)
        ASSERT_EQ(array.insert(array.count, item(i)), i);
    // The 129th item finds 128 slots full and adds one step of 64; doubling would have given 256.
    EXPECT_EQ(array.capacity, 192);  // linear growth, not doubling

    std::vector<int*> expected;
    for (int i = 0; i < 129; ++i)
        expected.push_back(item(i));
    EXPECT_EQ(itemsOf(array), expected);
}

struct InsertCase {
    const char* name;
    std::int32_t index;
    std::int32_t result;
    std::vector<int> order;  // indices of the targets after the insert; 9 stands for x
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }


class VornArrayInsertTest : public VornArrayTest, public testing::WithParamInterface<InsertCase> {};

TEST_P(VornArrayInsertTest, InsertsIntoPQR)
{
    const InsertCase& c = GetParam();
    VornArray<int*> array;
    fill(array, 3);  // p, q, r
    // Three items leave 61 free slots, so neither an accepted nor a refused insert has reason to
    // move the storage.
    int** storage = array.items.get();

    EXPECT_EQ(array.insert(c.index, item(9)), c.result);
    std::vector<int*> expected;
    for (int i : c.order)
        expected.push_back(item(i));
    EXPECT_EQ(itemsOf(array), expected);
    EXPECT_EQ(array.capacity, 64);
    EXPECT_EQ(array.items.get(), storage);
}

// With a count of 3, index 3 is the last one accepted. Indices 4 and below 0 are turned away
// before setSize runs, so count and order stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Indices, VornArrayInsertTest,
    testing::Values(InsertCase{"Front", 0, 0, {9, 0, 1, 2}},
                    InsertCase{"Middle", 1, 1, {0, 9, 1, 2}},
                    InsertCase{"BeforeLast", 2, 2, {0, 1, 9, 2}},
                    InsertCase{"AtCountAppends", 3, 3, {0, 1, 2, 9}},
                    InsertCase{"PastCount", 4, -1, {0, 1, 2}},
                    InsertCase{"Negative", -1, -1, {0, 1, 2}},
                    InsertCase{"FarNegative", std::numeric_limits<std::int32_t>::min(), -1, {0, 1, 2}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

struct SetSizeCase {
    const char* name;
    int items;
    std::int32_t newCount;
    std::int32_t step;
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t growthStep;
    // False covers both a new block and storage freed to null.
    bool sameStorage;
};

void PrintTo(const SetSizeCase& c, std::ostream* os) { *os << c.name; }


class VornArraySetSizeTest : public VornArrayTest, public testing::WithParamInterface<SetSizeCase> {};

TEST_P(VornArraySetSizeTest, FitsStorageAsTheStepsSay)
{
    const SetSizeCase& c = GetParam();
    VornArray<int*> array;
    fill(array, c.items);
    // Copied out beforehand, because setSize may free the block these pointers are read from.
    const std::vector<int*> before = itemsOf(array);
    int** storage = array.items.get();

    array.setSize(c.newCount, c.step);

    EXPECT_EQ(array.count, c.count);
    EXPECT_EQ(array.capacity, c.capacity);
    EXPECT_EQ(array.growthStep, c.growthStep);
    EXPECT_EQ(array.items.get() == storage, c.sameStorage);
    // The kept items stay in order.
    const std::int32_t kept = std::min<std::int32_t>(array.count, static_cast<std::int32_t>(before.size()));
    for (std::int32_t i = 0; i < kept; ++i)
        EXPECT_EQ(array.items[i], before[static_cast<std::size_t>(i)]) << i;
}

constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

// Storage stays when newCount > count - step and newCount fits the capacity. From 100 items in 128
// slots, 37 > 36 keeps the block, while 36 does not and shrinks it to 64. From 130 items, 66 > 66
// fails, so the 192 slots become 128. A step of 100 rounds 65 up to 100 slots.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VornArraySetSizeTest,
    testing::Values(
        SetSizeCase{"EmptyTenInSixtyFourKeepsStorage", 10, 0, 64, 0, 64, 64, true},
        SetSizeCase{"EmptyHundredInOneTwentyEightFreesStorage", 100, 0, 64, 0, 0, 64, false},
        SetSizeCase{"WholeStepShrinkGoesTight", 130, 66, 64, 66, 128, 64, false},
        SetSizeCase{"ShrinkByLessThanAStepKeepsStorage", 100, 37, 64, 37, 128, 64, true},
        SetSizeCase{"ShrinkByExactlyAStepReallocates", 100, 36, 64, 36, 64, 64, false},
        SetSizeCase{"GrowthWithinCapacityKeepsStorage", 10, 64, 64, 64, 64, 64, true},
        SetSizeCase{"GrowthPastCapacityAddsSteps", 10, 200, 64, 200, 256, 64, false},
        SetSizeCase{"OtherStepIsAdopted", 10, 65, 100, 65, 100, 100, false},
        SetSizeCase{"NegativeCountDoesNothing", 10, -1, 64, 10, 64, 64, true},
        SetSizeCase{"ZeroStepDoesNothing", 10, 5, 0, 10, 64, 64, true},
        SetSizeCase{"NegativeStepDoesNothing", 10, 5, -64, 10, 64, 64, true},
        // Its capacity would not fit the 32-bit count, so nothing is allocated.
        SetSizeCase{"UnrepresentableCapacityDoesNothing", 10, kMaxCount, 64, 10, 64, 64, true}),
    [](const testing::TestParamInfo<SetSizeCase>& info) { return info.param.name; });

TEST(VornArrayOwnership, DestructionLeavesTheItemsAlone)
{
    std::vector<char*> strings;
    {
        // The inner scope ends the array's life before the strings are read and freed below.
        VornArray<char*> array;
        for (int i = 0; i < 3; ++i) {
            strings.push_back(new char[4]{'a', 'b', 'c', '\0'});
            array.insert(array.count, strings.back());
        }
    }
    // Freeing them here is a double free under the sanitizers if the array
    // had freed them.
    for (char* s : strings) {
        EXPECT_EQ(s[0], 'a');
        delete[] s;
    }
}

}  // namespace
