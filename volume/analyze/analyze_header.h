#ifndef SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_HEADER_H
#define SLICEGRAFT_VOLUME_ANALYZE_ANALYZE_HEADER_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "volume/file_stream.h"
#include "volume/volume_status.h"

namespace slicegraft {

// Element type codes of the Analyze 7.5 format.
enum AnalyzeDatatype : std::int16_t {
    DT_UNSIGNED_CHAR = 2,
    DT_SIGNED_SHORT = 4,
    DT_SIGNED_INT = 8,
    DT_FLOAT = 16,
    DT_DOUBLE = 64,
};

constexpr int kAnalyzeHeaderSize = 348;

// The 348-byte Analyze 7.5 header record exactly as it lies in the file
// (header_key, image_dimension, data_history; no padding anywhere).
struct AnalyzeHeaderRecord {
    // header_key
    std::int32_t sizeof_hdr;
    char data_type[10];
    char db_name[18];
    std::int32_t extents;
    std::int16_t session_error;
    char regular;
    char hkey_un0;
    // image_dimension
    std::int16_t dim[8];
    char vox_units[4];
    char cal_units[8];
    std::int16_t unused1;
    std::int16_t datatype;
    std::int16_t bitpix;
    std::int16_t dim_un0;
    float pixdim[8];
    float vox_offset;
    float funused1;
    float funused2;
    float funused3;
    float cal_max;
    float cal_min;
    float compressed;
    float verified;
    std::int32_t glmax;
    std::int32_t glmin;
    // data_history
    char descrip[80];
    char aux_file[24];
    char orient;
    char originator[10];
    char generated[10];
    char scannum[10];
    char patient_id[10];
    char exp_date[10];
    char exp_time[10];
    char hist_un0[3];
    std::int32_t views;
    std::int32_t vols_added;
    std::int32_t start_field;
    std::int32_t field_skip;
    std::int32_t omax;
    std::int32_t omin;
    std::int32_t smax;
    std::int32_t smin;
};

// One Analyze header in host byte order, the byte order its file was found in,
// and the operations on a header/image file pair. Nothing here prints; a
// failure is a status with its reason, a false result or a null buffer.
class AnalyzeHeader {
public:
    AnalyzeHeader();

    AnalyzeHeaderRecord record;
    // True when the header just read came from the opposite byte order, so the
    // image elements must be reversed as they are read.
    bool swapped = false;

    void setDefaults();

    // Header and image file names of the pair named by path (".img"/".hdr" cut,
    // then both suffixes appended). False, with both names empty, for a path
    // longer than kMaxAnalyzePathLength.
    static bool analyzeFileNames(const std::string& path, std::string& headerName, std::string& imageName);

    // Reads 348 bytes and takes the file's byte order from dim[0] (outside
    // 0..15 means reversed). False, record unchanged, when fewer arrive.
    bool readHeader(std::FILE* stream);
    // readHeader of the named file, which must be a regular file (see
    // openRegularFile). Fails PairFileMissing, NotRegularFile (naming the
    // file) or HeaderTooShort.
    VolumeStatus readHeaderFile(const std::string& headerName);
    void swapHeader();

    // Number of elements a read takes: dim[1]*dim[2]*dim[3], or -1 when one of
    // the three sizes is below 1 or the product does not fit a signed 32-bit
    // integer.
    std::int64_t imageElementCount() const;
    // The 3-D volumes of the image: dim[4] (its time points) when dim[0]
    // gives four dimensions or more and dim[4] is above 1; 1 otherwise.
    // dim[5..7] are not read.
    std::int64_t volumeCount() const;
    // Width in bytes of one element of datatype for reading (2, 4, 16); 0 for
    // any other code.
    static int readableElementWidth(std::int16_t datatype);

    // Whether the record allows a read of the first volume: fails
    // HeaderSizeBelowOne, HeaderCountTooLarge or UnreadableDatatype, in that
    // order.
    VolumeStatus checkImageRead() const;
    // The image file opened for a read of imageElementCount() elements of the
    // readable width of datatype, once checkImageRead allows it and the file
    // is long enough for it; null otherwise, status saying why (as
    // checkImageRead, then PairFileMissing, NotRegularFile naming the file, or
    // ImageTooShort). Lets a reader check the file before it allocates
    // anything for it. The image must be a regular file.
    FileStream openImageForRead(const std::string& imageName, VolumeStatus& status) const;
    // The header of the pair named by path read into this one and its image
    // opened, as above; imageName is the image's name. Fails PairNameTooLong
    // or as readHeaderFile and openImageForRead do.
    VolumeStatus openPair(const std::string& path, std::string& imageName, FileStream& image);

    // Writes the record, byte-reversed when swapBytes; the record itself stays
    // in host order.
    bool writeHeader(const std::string& headerName, bool swapBytes) const;
};

constexpr std::size_t kMaxAnalyzePathLength = 507;

// Reverses the byte order of the numeric fields that the Analyze byte-swapping
// routine reverses: all of header_key and image_dimension except funused3;
// text fields and the numbers of data_history keep their bytes.
void reverseHeaderFields(AnalyzeHeaderRecord& record);

}  // namespace slicegraft

#endif
