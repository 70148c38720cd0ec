#ifndef SLICEGRAFT_VOLUME_TESTS_ANALYZE_WHOLE_PAIR_H
#define SLICEGRAFT_VOLUME_TESTS_ANALYZE_WHOLE_PAIR_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "volume/analyze/analyze_header.h"

namespace slicegraft {

// The first volume of an Analyze pair read whole, and a pair written whole:
// the oracle that the tests and the fuzz targets hold the program's
// slice-by-slice reads (AnalyzeSliceSource) and its diagnostic copy
// (writeAnalyzeCopy) against. The program itself never holds a whole image.

// Owned buffer of raw image elements as read from an image file.
using AnalyzeElements = std::unique_ptr<unsigned char[]>;

// Width in bytes of one element of datatype for writing (2, 4, 16, 64); 0
// for any other code.
int writableElementWidth(std::int16_t datatype);

// The first imageElementCount() elements of the image in host order; null
// when the header or the file does not allow that read or memory runs out.
AnalyzeElements readWholeImage(const AnalyzeHeader& header, const std::string& imageName);
// count elements of width 1, 2 or 4 into buffer, reversed when the header
// was swapped.
bool readImageElements(const AnalyzeHeader& header, std::FILE* stream, void* buffer, std::int32_t count, int width);
// The header of the pair named by path read into header, then readWholeImage.
AnalyzeElements readWholePair(AnalyzeHeader& header, const std::string& path);

// Writes dim[1]*dim[2]*dim[3]*dim[4] elements of data as they lie in memory.
// False, creating no file, when a size is below 1, the count does not fit 32
// bits or the datatype is not writable.
bool writeWholeImage(const AnalyzeHeader& header, const std::string& imageName, const void* data);
// The header (byte-reversed when swapBytes) and then the image of the pair
// named by path.
bool writeWholePair(const AnalyzeHeader& header, const std::string& path, const void* data, bool swapBytes);

// count float elements, already in host order, as voxels.
void copyFloats(const void* raw, std::size_t count, float* voxels);

}  // namespace slicegraft

#endif
