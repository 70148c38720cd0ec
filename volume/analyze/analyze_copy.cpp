/*
 * Checks the sizes and the names, writes the header, then streams the voxels through the caller's
 * buffer with z as the outer loop and bands of rows inside it. The image therefore holds x
 * fastest, then y, then z. A failure during the voxel loop returns false and leaves the header and
 * the part written so far on disk.
 */
#include "volume/analyze/analyze_copy.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "volume/analyze/analyze_header.h"
#include "volume/file_stream.h"
#include "volume/slice_buffer.h"

namespace slicegraft {

namespace {

constexpr std::int16_t kSavedDimCount = 4;
constexpr std::int16_t kSavedVolumeCount = 1;
constexpr std::int16_t kFloatBitsPerVoxel = 32;
// 32767, the largest size that the cast to a 16-bit dim in floatHeader keeps unchanged.
constexpr std::int32_t kMaxHeaderSize = std::numeric_limits<std::int16_t>::max();

AnalyzeHeader floatHeader(const VolumeGrid& grid)
{
    AnalyzeHeader header;
    AnalyzeHeaderRecord& record = header.record;
    record.dim[0] = kSavedDimCount;
    for (int k = 0; k < 3; ++k)
        record.dim[k + 1] = static_cast<std::int16_t>(grid.dims[k]);
    record.dim[4] = kSavedVolumeCount;
    record.datatype = DT_FLOAT;
    record.bitpix = kFloatBitsPerVoxel;
    // Without a voxel size, pixdim 1 to 3 stay at the zero the header starts with.
    if (grid.hasVoxelSize)
        for (int k = 0; k < 3; ++k)
            record.pixdim[k + 1] = static_cast<float>(grid.voxelSize[k]);
    return header;
}

}  // namespace

bool writeAnalyzeCopy(SliceSource& source, SliceBuffer& buffer, const std::string& path)
{
    const VolumeGrid& grid = source.grid();
    for (std::int32_t size : grid.dims)
        if (size < 1 || size > kMaxHeaderSize)
            return false;

    std::string headerName;
    std::string imageName;
    if (!AnalyzeHeader::analyzeFileNames(path, headerName, imageName))
        return false;
    AnalyzeHeader header = floatHeader(grid);
    if (!header.writeHeader(headerName, false))
        return false;

    FileStream image = openFile(imageName, "wb");
    if (!image)
        return false;
    const std::int32_t band = rowsPerBand(grid);
    for (std::int32_t z = 0; z < grid.dims[2]; ++z) {
        for (std::int32_t first = 0; first < grid.dims[1]; first += band) {
            // The last band is cut to the rows left: 10 rows in bands of 4 start at 0, 4 and 8 and
            // take 4, 4 and 2 rows.
            const RowSpan rows{z, first, std::min(band, grid.dims[1] - first)};
            const std::size_t count = static_cast<std::size_t>(rows.rowCount) * grid.dims[0];
            if (!source.readRows(rows, buffer.data(), buffer.size()) ||
                std::fwrite(buffer.data(), sizeof(float), count, image.get()) != count)
                return false;
        }
    }
    // Buffered elements may reach the file only at the close, so its result decides success.
    return closeFile(image);
}

}  // namespace slicegraft
