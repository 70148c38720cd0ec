#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_ELEMENTS_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_ELEMENTS_H

#include <cstddef>
#include <cstdint>

namespace slicegraft {

// The element types the NIfTI reader takes (NIfTI datatype codes in brackets).
enum class NiftiElementType {
    kUint8,    // 2
    kInt8,     // 256
    kInt16,    // 4
    kUint16,   // 512
    kInt32,    // 8
    kUint32,   // 768
    kFloat32,  // 16
    kFloat64,  // 64
};

// The NIfTI datatype code and the width in bytes.
int niftiTypeCode(NiftiElementType type);
int niftiElementWidth(NiftiElementType type);
// The type of a datatype code; false for any code the reader does not take.
bool niftiTypeFromCode(int code, NiftiElementType& type);

// Reverses the byte order of each of count elements in place (the NIfTI
// library's swap); nothing happens for one-byte types.
void swapNiftiElements(NiftiElementType type, void* elements, std::size_t count);

// scl_slope and scl_inter as the reader applies them: only when the slope
// is finite and not zero; otherwise the elements are taken as they are.
struct NiftiScaling {
    bool applied = false;
    double slope = 1.0;
    double intercept = 0.0;
};

// Converts count elements of type, in host byte order and not necessarily
// aligned, into single-precision voxels:
// - unscaled: the element rounded to the nearest float (exact for the 8- and
//   16-bit types; float32 elements are copied, NaN and infinities included;
//   int32, uint32 and float64 values round to nearest, ties to even, and
//   float64 values beyond the float range become infinities);
// - scaled: (float)((double)element * slope + intercept), a product and a sum
//   in double precision (never fused: the build forbids contraction), rounded
//   once to float. Every element type is exact in double, so a voxel depends
//   only on its element, the slope and the intercept: the same bits whichever
//   slice, buffer or order it is read in.
// raw and voxels must not overlap.
void convertNiftiElements(NiftiElementType type, const void* raw, std::size_t count, const NiftiScaling& scaling,
                          float* voxels);

}  // namespace slicegraft

#endif
