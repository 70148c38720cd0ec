/*
 * Tests the decimal and Slice Location readers on datasets built in memory. Tables of cases drive
 * the parameterized tests: a case's text is inserted under a tag, read back and compared with the
 * expected result, and its name labels the test. Absent, empty and non-numeric values are separate
 * cases throughout: readDecimal turns them into 0, readDecimals reports failure, and the
 * comparison calls them level.
 */
#include "dicom/attribute_readers.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

namespace slicegraft {

namespace {

// A decimal text that is longer than any value the readers convert.
const std::string kSixtyCharacterValue = "1." + std::string(58, '0');
// The longest value that is still converted, and one character more.
const std::string kLongestValue = "0.5" + std::string(kMaxDecimalValueLength - 3, '0');
// 52 characters against a limit of 51. Its start would convert to 0.5, so only its length can get
// it refused.
const std::string kTooLongValue = kLongestValue + "5";

using Text = std::optional<std::string>;  // nullopt: the attribute is absent

// One text and the number readDecimal must give for it. The name becomes part of the test's name,
// so it must be unique within its suite and hold only letters, digits and underscores.
struct DecimalCase {
    const char* name;
    Text text;
    double value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failure would show the struct's bytes.
void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadDecimalTest : public testing::TestWithParam<DecimalCase> { };

TEST_P(ReadDecimalTest, ConvertsTheFirstValue)
{
    const DecimalCase& c = GetParam();
    DcmDataset dataset;
    // nullopt leaves the element out of the dataset, whereas an empty text inserts one without a
    // value.
    if (c.text) {
        ASSERT_TRUE(dataset.putAndInsertString(DCM_PixelSpacing, c.text->c_str()).good());
    }
    // The numbers expected in this table all have an exact binary form, so comparing without a
    // tolerance is sound.
    EXPECT_EQ(readDecimal(&dataset, DCM_PixelSpacing), c.value);
}

// A doubled backslash in these literals is one separator in the value. "7e" has no digit after its
// marker, so the prefix ends at 7. "0x1p3" ends at the x and gives the number 0, where strtod on
// the whole text would give 8. "1e999" has a numeric prefix but converts to infinity, which is
// refused and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimalTest,
    testing::Values(
        DecimalCase{"Absent", std::nullopt, 0.0}, DecimalCase{"Empty", "", 0.0}, DecimalCase{"Zero", "0", 0.0},
        DecimalCase{"FirstOfTwo", "0.5\\0.7", 0.5}, DecimalCase{"Negative", "-20", -20.0},
        DecimalCase{"ExplicitPlus", "+3.25", 3.25}, DecimalCase{"Exponent", "1.5e2", 150.0},
        DecimalCase{"ExponentWithoutDigitsEndsBeforeIt", "7e", 7.0},
        DecimalCase{"TrailingCharactersIgnored", "12.5mm", 12.5}, DecimalCase{"LeadingPointOnly", ".5", 0.5},
        DecimalCase{"NotANumber", "abc", 0.0}, DecimalCase{"InfinityWordIsNoNumber", "inf", 0.0},
        DecimalCase{"NanWordIsNoNumber", "nan", 0.0}, DecimalCase{"HexadecimalStopsAtTheX", "0x1p3", 0.0},
        DecimalCase{"OverflowIsNoNumber", "1e999", 0.0}, DecimalCase{"SixtyCharacters", kSixtyCharacterValue, 0.0}),
    [](const testing::TestParamInfo<DecimalCase>& info) { return info.param.name; });

TEST(ReadDecimal, NullDatasetGivesZero)
{
    EXPECT_EQ(readDecimal(nullptr, DCM_EchoTime), 0.0);
}

// When ok is false, values lists only what must have been stored before the refused value; slots
// beyond the list are not checked.
struct DecimalsCase {
    const char* name;
    Text text;
    int count;
    bool ok;
    std::vector<double> values;  // the leading values expected (all count of them when ok)
};

void PrintTo(const DecimalsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadDecimalsTest : public testing::TestWithParam<DecimalsCase> { };

TEST_P(ReadDecimalsTest, ReadsTheFirstCountValues)
{
    const DecimalsCase& c = GetParam();
    DcmDataset dataset;
    if (c.text) {
        ASSERT_TRUE(dataset.putAndInsertString(DCM_ImageOrientationPatient, c.text->c_str()).good());
    }

    // A number that none of the texts holds, so a slot that still has it was never written. The
    // Absent case expects it in all three slots, because the lookup fails before any conversion.
    constexpr double kUntouched = -999.0;
    std::vector<double> values(static_cast<std::size_t>(c.count), kUntouched);
    EXPECT_EQ(readDecimals(&dataset, DCM_ImageOrientationPatient, values.data(), c.count), c.ok);
    // Ends the test before the loop could read past the buffer if a case listed more numbers than
    // its count.
    ASSERT_LE(c.values.size(), values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(values[i], c.values[i]) << "value " << i;
}

// With count 3, "0.8\0.6" stores 0.8, then fails because no separator follows the second value,
// which is therefore never converted. "1\2\" passes with count 2, as the last value ends at the
// trailing separator, while "1\" leaves an empty second value. A refused value may still overwrite
// its own slot (0 for a word, infinity for "1e999"), so the lists of the failing cases stop before
// it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimalsTest,
    testing::Values(
        DecimalsCase{"PixelSpacing", "0.9765625\\0.9765625", 2, true, {0.9765625, 0.9765625}},
        DecimalsCase{"DifferentLengths", "125.5\\98.25\\30", 3, true, {125.5, 98.25, 30.0}},
        DecimalsCase{"NegativeValues", "-120.5\\-0.25\\-3", 3, true, {-120.5, -0.25, -3.0}},
        DecimalsCase{"ExtraValuesIgnored", "1\\2\\3\\4", 3, true, {1.0, 2.0, 3.0}},
        DecimalsCase{"TrailingSeparatorIgnored", "1\\2\\", 2, true, {1.0, 2.0}},
        DecimalsCase{"AxialOrientationHasZeros", "1\\0\\0\\0\\1\\0", 6, true, {1, 0, 0, 0, 1, 0}},
        DecimalsCase{"PositionAtOrigin", "0\\0\\0", 3, true, {0.0, 0.0, 0.0}},
        DecimalsCase{"SixValues", "0.5\\0.25\\0.125\\0.75\\1.5\\2", 6, true, {0.5, 0.25, 0.125, 0.75, 1.5, 2.0}},
        DecimalsCase{"SpacesAroundValues", " 1.5 \\ 2.5", 2, true, {1.5, 2.5}},
        DecimalsCase{"PrefixOfEachValue", "1.5mm\\2e1x", 2, true, {1.5, 20.0}},
        DecimalsCase{"LongestValueConverted", kLongestValue + "\\1", 2, true, {0.5, 1.0}},
        DecimalsCase{"Absent", std::nullopt, 3, false, {-999.0, -999.0, -999.0}},
        DecimalsCase{"Empty", "", 2, false, {}}, DecimalsCase{"NotANumber", "abc", 2, false, {}},
        DecimalsCase{"OneValueWhereTwoAreWanted", "1", 2, false, {}},
        DecimalsCase{"OneValueWhereThreeAreWanted", "0.8", 3, false, {}},
        DecimalsCase{"TwoValuesWhereThreeAreWanted", "0.8\\0.6", 3, false, {0.8}},
        DecimalsCase{"EmptyLastValue", "1\\", 2, false, {1.0}}, DecimalsCase{"EmptyFirstValue", "\\1", 2, false, {}},
        DecimalsCase{"EmptyMiddleValue", "1\\\\3", 3, false, {1.0}},
        DecimalsCase{"BlankValue", "1\\ \\3", 3, false, {1.0}},
        DecimalsCase{"WordInTheMiddle", "1\\abc\\3", 3, false, {1.0}},
        DecimalsCase{"OverflowingValue", "1e999\\1", 2, false, {}},
        DecimalsCase{"OverflowingLastValue", "1\\-1e999", 2, false, {1.0}},
        DecimalsCase{"InfinityWord", "1\\inf", 2, false, {1.0}}, DecimalsCase{"NanWord", "nan\\1", 2, false, {}},
        DecimalsCase{"SixtyCharacterValue", kSixtyCharacterValue + "\\1", 2, false, {}},
        DecimalsCase{"ValueOneCharacterTooLong", "1\\" + kTooLongValue, 2, false, {1.0}}),
    [](const testing::TestParamInfo<DecimalsCase>& info) { return info.param.name; });

TEST(ReadDecimals, RejectsMissingStorageAndCounts)
{
    DcmDataset dataset;
    // Two good values, so each refusal below can come only from the one argument that is wrong.
    ASSERT_TRUE(dataset.putAndInsertString(DCM_PixelSpacing, "1\\2").good());
    double values[2] = {0.0, 0.0};
    EXPECT_FALSE(readDecimals(nullptr, DCM_PixelSpacing, values, 2));
    EXPECT_FALSE(readDecimals(&dataset, DCM_PixelSpacing, nullptr, 2));
    EXPECT_FALSE(readDecimals(&dataset, DCM_PixelSpacing, values, 0));
}

// A loaded file with the given Slice Location text, or none.
std::unique_ptr<DcmFileFormat> fileAt(const char* sliceLocation)
{
    auto file = std::make_unique<DcmFileFormat>();
    // Null leaves the element out, while "" asks for one without a value; the comparison cases use
    // both.
    if (sliceLocation != nullptr)
        file->getDataset()->putAndInsertString(DCM_SliceLocation, sliceLocation);
    return file;
}

// The result is -1 when a lies before b and 1 when it lies after; 0 stands both for equal
// locations and for a pair that cannot be compared.
struct CompareCase {
    const char* name;
    const char* a;  // null: no Slice Location
    const char* b;
    int result;
};

void PrintTo(const CompareCase& c, std::ostream* os)
{
    *os << c.name;
}

class CompareSliceLocationTest : public testing::TestWithParam<CompareCase> { };

TEST_P(CompareSliceLocationTest, OrdersByLocation)
{
    const CompareCase& c = GetParam();
    auto a = fileAt(c.a);
    auto b = fileAt(c.b);
    EXPECT_EQ(compareSliceLocation(a.get(), b.get()), c.result);
    // The same pair goes through keys read beforehand, which must order it exactly as the direct
    // comparison does.
    EXPECT_EQ(compareSliceLocationKeys(readSliceLocationKey(a.get()), readSliceLocationKey(b.get())), c.result);
}

// Where just one side is unreadable, the other is not 0, so taking the unreadable one for location
// 0 would show: "abc" against "-3" would then give 1, and "1e999" against "1" would give -1.
INSTANTIATE_TEST_SUITE_P(
    Locations, CompareSliceLocationTest,
    testing::Values(CompareCase{"EqualWrittenDifferently", "10.5", "10.50", 0}, CompareCase{"Smaller", "-20", "5", -1},
                    CompareCase{"Larger", "5", "-20", 1}, CompareCase{"MissingFirst", nullptr, "5", 0},
                    CompareCase{"MissingSecond", "-5", nullptr, 0}, CompareCase{"BothMissing", nullptr, nullptr, 0},
                    CompareCase{"ZeroIsALocation", "0", "3", -1},
                    // A present value without a number is no location, never 0.
                    CompareCase{"WordComparesLevel", "abc", "-3", 0},
                    CompareCase{"OverflowComparesLevel", "1e999", "1", 0},
                    CompareCase{"EmptyComparesLevel", "", "1", 0}, CompareCase{"NanComparesLevel", "NaN", "1", 0},
                    CompareCase{"MinusInfinityComparesLevel", "1", "-inf", 0}),
    [](const testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

TEST(CompareSliceLocation, NullFileComparesLevel)
{
    // At 4 rather than 0, so a null file taken for location 0 would give -1 or 1 below instead of
    // 0.
    auto file = fileAt("4");
    EXPECT_EQ(compareSliceLocation(nullptr, file.get()), 0);
    EXPECT_EQ(compareSliceLocation(file.get(), nullptr), 0);
    EXPECT_FALSE(readSliceLocationKey(nullptr).readable);
}

}  // namespace

}  // namespace slicegraft
