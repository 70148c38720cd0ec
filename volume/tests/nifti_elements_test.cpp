/*
 * Checks the conversion of raw NIfTI elements to float voxels, and the byte swap for files of the
 * other byte order. A table pairs raw bytes and a scaling with voxels computed by hand, and the
 * results are compared bit by bit. A long run is then checked against the same elements converted
 * one at a time, so that block-wise and single conversion cannot drift apart.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "volume/nifti_elements.h"

namespace slicegraft {

namespace {

using Raw = std::vector<unsigned char>;

// The bytes come out in the order of the machine that runs the test, which is what the conversion
// expects; swapping is tested separately.
template <typename Element> Raw rawOf(std::initializer_list<Element> values)
{
    Raw raw(values.size() * sizeof(Element));
    std::size_t at = 0;
    for (Element value : values) {
        std::memcpy(raw.data() + at, &value, sizeof(Element));
        at += sizeof(Element);
    }
    return raw;
}

// Sets applied along with the factors, so even a slope of 1 with an intercept of 0.5 goes through
// the scaling.
NiftiScaling scaling(double slope, double intercept)
{
    NiftiScaling result;
    result.applied = true;
    result.slope = slope;
    result.intercept = intercept;
    return result;
}

// Has to stand before kConversions, whose rows copy it: objects in one source file are initialised
// in the order of their definition.
const NiftiScaling kUnscaled;

// The length of expected is also the number of elements converted, so raw must hold that many
// elements of type.
struct Conversion {
    const char* what;
    NiftiElementType type;
    Raw raw;
    NiftiScaling scaling;
    std::vector<float> expected;
};

// Every value worked out by hand.
// Laid out by hand, so that each case reads at a glance.
// clang-format off
const Conversion kConversions[] = {
    {"uint8 extremes", NiftiElementType::kUint8, rawOf<std::uint8_t>({0, 255}), kUnscaled, {0.0f, 255.0f}},
    {"int8 times 2 plus 1", NiftiElementType::kInt8, rawOf<std::int8_t>({-128, 127}), scaling(2.0, 1.0),
     {-255.0f, 255.0f}},
    {"int16 halved less 1024.25", NiftiElementType::kInt16, rawOf<std::int16_t>({-32768, 32767}),
     scaling(0.5, -1024.25), {-17408.25f, 15359.25f}},
    {"uint16 negated", NiftiElementType::kUint16, rawOf<std::uint16_t>({65535}), scaling(-1.0, 0.0), {-65535.0f}},
    // 16777217 lies half way between the floats 16777216 and 16777218: to even.
    {"int32 tie", NiftiElementType::kInt32, rawOf<std::int32_t>({16777217, -16777217}), kUnscaled,
     {16777216.0f, -16777216.0f}},
    // Plus 0.5 in double: 16777217.5, nearer 16777218 (float: 16777216 + 0.5).
    {"int32 plus a half", NiftiElementType::kInt32, rawOf<std::int32_t>({16777217}), scaling(1.0, 0.5),
     {16777218.0f}},
    {"uint32 largest", NiftiElementType::kUint32, rawOf<std::uint32_t>({4294967295u}), kUnscaled, {4294967296.0f}},
    {"float32 as it is", NiftiElementType::kFloat32, rawOf<float>({-0.0f, INFINITY, 1e-45f}), kUnscaled,
     {-0.0f, INFINITY, 1e-45f}},
    {"float32 times 2 plus 1", NiftiElementType::kFloat32, rawOf<float>({1.5f}), scaling(2.0, 1.0), {4.0f}},
    {"float64 rounded", NiftiElementType::kFloat64, rawOf<double>({0.1, 1e39, -1e39}), kUnscaled,
     {0.1f, INFINITY, -INFINITY}},
    // 0.1 * 3 is 0.30000000000000004 in double; rounded once, 0.3f.
    {"float64 tripled", NiftiElementType::kFloat64, rawOf<double>({0.1}), scaling(3.0, 0.0), {0.3f}},
};
// clang-format on

bool sameBits(float a, float b)
{
    // Bits and not ==, because -0.0f == 0.0f is true and a lost sign would go unnoticed.
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

}  // namespace

TEST(NiftiElements, ConversionsGiveTheHandComputedVoxels)
{
    for (const Conversion& conversion : kConversions) {
        SCOPED_TRACE(conversion.what);
        // One byte in, so that no element is aligned.
        Raw shifted(1, 0);
        shifted.insert(shifted.end(), conversion.raw.begin(), conversion.raw.end());
        std::vector<float> voxels(conversion.expected.size());
        // Starts at the second byte, past the padding; the conversion therefore cannot read the
        // elements through an aligned pointer.
        convertNiftiElements(conversion.type, shifted.data() + 1, voxels.size(), conversion.scaling, voxels.data());
        for (std::size_t i = 0; i < voxels.size(); ++i)
            EXPECT_TRUE(sameBits(voxels[i], conversion.expected[i]))
                << "voxel " << i << ": " << voxels[i] << " for " << conversion.expected[i];
    }
}

TEST(NiftiElements, LongRunsConvertAsSingleElementsDo)
{
    // Past one block of the vectorised pass and a remainder.
    std::vector<std::int16_t> elements(2500);
    // The cast wraps modulo 65536: element 64 is 32528 and element 65 is -32031. As 977 is odd,
    // the 2500 values are all different and cover both signs.
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i] = static_cast<std::int16_t>(i * 977 - 30000);
    const NiftiScaling scaled = scaling(0.37, -12.5);
    std::vector<float> run(elements.size());
    convertNiftiElements(NiftiElementType::kInt16, elements.data(), elements.size(), scaled, run.data());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        float single = 0.0f;
        convertNiftiElements(NiftiElementType::kInt16, &elements[i], 1, scaled, &single);
        ASSERT_TRUE(sameBits(run[i], single)) << "element " << i;
        // A second check, independent of the converter: the arithmetic is done in double and
        // rounded to float once. Without it, a mistake common to long and single conversion would
        // pass.
        ASSERT_EQ(run[i], static_cast<float>(elements[i] * 0.37 + -12.5)) << "element " << i;
    }
}

TEST(NiftiElements, SwappingReversesTheBytesOfEachElement)
{
    Raw shorts = {0x01, 0x02, 0x03, 0x04};
    // The count is in elements, not bytes: two of 2 bytes each cover the four bytes, and each pair
    // is reversed within itself.
    swapNiftiElements(NiftiElementType::kUint16, shorts.data(), 2);
    EXPECT_EQ(shorts, (Raw{0x02, 0x01, 0x04, 0x03}));
    Raw doubles = {1, 2, 3, 4, 5, 6, 7, 8};
    swapNiftiElements(NiftiElementType::kFloat64, doubles.data(), 1);
    EXPECT_EQ(doubles, (Raw{8, 7, 6, 5, 4, 3, 2, 1}));
    // Elements of one byte have nothing to reverse, so the call must leave them as they are.
    Raw bytes = {1, 2};
    swapNiftiElements(NiftiElementType::kInt8, bytes.data(), 2);
    EXPECT_EQ(bytes, (Raw{1, 2}));
}

}  // namespace slicegraft
