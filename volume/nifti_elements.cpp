/*
 * Turns raw NIfTI elements into float voxels and answers questions about element types. One table
 * ties a type to its datatype code and width, and the lookups in both directions read it. Data
 * pass in two steps: swapNiftiElements brings elements of the other byte order to host order in
 * place, then convertNiftiElements picks the C++ type once and runs a scaled or an unscaled loop
 * over the whole run. The conversion does no swapping itself, so the swap has to come first.
 */
#include "volume/nifti_elements.h"

#include <cstring>

#include <nifti2_io.h>

#include "volume/fixed_blocks.h"

namespace slicegraft {

namespace {

struct TypeEntry {
    NiftiElementType type;
    int code;
    int width;
};

// A new element type needs an entry here as well as a case in convertNiftiElements; without the
// case no voxel is written.
constexpr TypeEntry kTypes[] = {
    {NiftiElementType::kUint8, NIFTI_TYPE_UINT8, sizeof(std::uint8_t)},
    {NiftiElementType::kInt8, NIFTI_TYPE_INT8, sizeof(std::int8_t)},
    {NiftiElementType::kInt16, NIFTI_TYPE_INT16, sizeof(std::int16_t)},
    {NiftiElementType::kUint16, NIFTI_TYPE_UINT16, sizeof(std::uint16_t)},
    {NiftiElementType::kInt32, NIFTI_TYPE_INT32, sizeof(std::int32_t)},
    {NiftiElementType::kUint32, NIFTI_TYPE_UINT32, sizeof(std::uint32_t)},
    {NiftiElementType::kFloat32, NIFTI_TYPE_FLOAT32, sizeof(float)},
    {NiftiElementType::kFloat64, NIFTI_TYPE_FLOAT64, sizeof(double)},
};

const TypeEntry& entryOf(NiftiElementType type)
{
    for (const TypeEntry& entry : kTypes)
        if (entry.type == type)
            return entry;
    // Not reached for the declared enumerators, which all stand in the table.
    return kTypes[0];
}

template <typename Element> Element loadElement(const unsigned char* raw, std::size_t index)
{
    Element value;
    // Copies the bytes because raw need not be aligned for Element; reading through a cast pointer
    // would be undefined there.
    std::memcpy(&value, raw + index * sizeof(Element), sizeof(Element));
    return value;
}

template <typename Element>
SLICEGRAFT_WIDE_VECTOR_CLONES void convertUnscaled(const unsigned char* raw, std::size_t count, float* voxels)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        for (std::size_t i = 0; i < length; ++i)
            voxels[start + i] = static_cast<float>(loadElement<Element>(raw, start + i));
    });
}

template <typename Element>
SLICEGRAFT_WIDE_VECTOR_CLONES void convertScaled(const unsigned char* raw, std::size_t count, double slope,
                                                 double intercept, float* voxels)
{
    forEachFixedBlock(count, [&](std::size_t start, auto length) {
        for (std::size_t i = 0; i < length; ++i) {
            const double element = static_cast<double>(loadElement<Element>(raw, start + i));
            // An int16 element of 100 with slope 0.5 and intercept -10 gives 40.
            voxels[start + i] = static_cast<float>(element * slope + intercept);
        }
    });
}

template <typename Element>
void convert(const unsigned char* raw, std::size_t count, const NiftiScaling& scaling, float* voxels)
{
    // Tested once per call, so the voxel loops carry no branch on it.
    if (scaling.applied)
        convertScaled<Element>(raw, count, scaling.slope, scaling.intercept, voxels);
    else
        convertUnscaled<Element>(raw, count, voxels);
}

}  // namespace

int niftiTypeCode(NiftiElementType type)
{
    return entryOf(type).code;
}
int niftiElementWidth(NiftiElementType type)
{
    return entryOf(type).width;
}

bool niftiTypeFromCode(int code, NiftiElementType& type)
{
    for (const TypeEntry& entry : kTypes) {
        if (entry.code == code) {
            // Written only on a match: an unknown code leaves the caller's type as it was.
            type = entry.type;
            return true;
        }
    }
    return false;
}

void swapNiftiElements(NiftiElementType type, void* elements, std::size_t count)
{
    // The library wants a count of elements and their width, not a count of bytes.
    const int width = niftiElementWidth(type);
    if (width > 1)
        nifti_swap_Nbytes(static_cast<std::int64_t>(count), width, elements);
}

void convertNiftiElements(NiftiElementType type, const void* raw, std::size_t count, const NiftiScaling& scaling,
                          float* voxels)
{
    const auto* bytes = static_cast<const unsigned char*>(raw);
    switch (type) {
    case NiftiElementType::kUint8: convert<std::uint8_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kInt8: convert<std::int8_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kInt16: convert<std::int16_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kUint16: convert<std::uint16_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kInt32: convert<std::int32_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kUint32: convert<std::uint32_t>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kFloat32: convert<float>(bytes, count, scaling, voxels); break;
    case NiftiElementType::kFloat64: convert<double>(bytes, count, scaling, voxels); break;
    }
}

}  // namespace slicegraft
