#ifndef SLICEGRAFT_VOLUME_NIFTI_NIFTI_HEADER_H
#define SLICEGRAFT_VOLUME_NIFTI_NIFTI_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "volume/nifti/nifti_status.h"
#include "volume/nifti/nifti_volume_info.h"

namespace slicegraft {

// The header of a NIfTI single file, checked and decoded through the NIfTI
// library (nifti2_io), whose messages are turned off. This interface, like
// every NIfTI header of this program, leaves the library's own headers out:
// they define DT_* macros that clash with the Analyze datatype names.

constexpr std::size_t kNifti1HeaderBytes = 348;
constexpr std::size_t kNifti2HeaderBytes = 540;

// 348 or 540 when the first four of count bytes hold that sizeof_hdr in
// either byte order; 0 otherwise.
std::size_t niftiHeaderSize(const unsigned char* bytes, std::size_t count);

// A single file (magic "n+1", "n+2": the image follows the header), or the
// header of a .hdr/.img pair ("ni1", "ni2": the image is the .img file).
enum class NiftiLayout { kSingleFile, kPair };

// Checks the first count bytes of a file as a NIfTI-1 or NIfTI-2 header of
// the layout, and fills info (all but compressed) when they are one, the
// first volume chosen:
// sizeof_hdr and magic; dim[0] in 1..7 and every size up to dim[0] at least
// 1; the first volume's voxel count within a signed 32-bit integer (every
// product in 64 bits, without overflow); an element type the program takes;
// scl_inter finite where scl_slope applies; vox_offset a whole number not
// below the header (a pair's: not below 0). Whether the file holds the data
// is the caller's check. Allocates nothing beyond the library's small image
// record.
NiftiStatus parseNiftiHeader(const unsigned char* bytes, std::size_t count, NiftiVolumeInfo& info,
                             NiftiLayout layout = NiftiLayout::kSingleFile);

// Chooses the 3-D volume to read, from 0 (parseNiftiHeader chooses the
// first): kNoSuchVolume beyond info.volumeCount, kBadOffset for a volume
// that would start beyond any file. Whether the file holds it is the
// caller's check.
NiftiStatus chooseNiftiVolume(NiftiVolumeInfo& info, std::int64_t volumeIndex);

// "the first volume", or "volume N" (from 1) for the one info reads.
std::string describeNiftiVolume(const NiftiVolumeInfo& info);

}  // namespace slicegraft

#endif
