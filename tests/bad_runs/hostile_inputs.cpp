/*
 * Writes and damages the input files that the rows feed to the program: Analyze pairs, DICOM
 * series files, FIFOs and deep folder chains. Most helpers report failure through their return
 * value and leave the assertion to the caller. The volume writers take a base path and add .hdr
 * and .img themselves. Changes to a DICOM file go either through DCMTK, which keeps the file well
 * formed, or straight to its bytes, where the damage is meant to break the encoding.
 */
#include "tests/bad_runs/hostile_inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "tests/fixtures/fixture_analyze.h"

namespace slicegraft {

namespace {

// These are datatype codes of the Analyze header, not widths: code 2 has voxels of 1 byte, code 4
// of 2 bytes.
constexpr std::int16_t kUnsignedByte = 2;
constexpr std::int16_t kSignedShort = 4;

}  // namespace

// Voxels count up from 0 and start again after 999, so 8 x 8 x 4 gives the values 0 to 255.
bool writeVolume(const std::string& base, int nx, int ny, int nz, std::int16_t datatype)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = static_cast<std::int16_t>(nx);
    options.dims[1] = static_cast<std::int16_t>(ny);
    options.dims[2] = static_cast<std::int16_t>(nz);
    options.datatype = datatype;
    std::vector<double> values(static_cast<std::size_t>(nx) * ny * nz);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 1000);
    return fixtures::writeAnalyzePair(base, options, values);
}

// The header promises nx x ny x nz signed shorts whatever imageBytes is. For 8 x 8 x 4 that is 512
// bytes, so an image of 100 bytes falls 412 short.
bool writeLyingVolume(const std::string& base, int nx, int ny, int nz, std::size_t imageBytes)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = static_cast<std::int16_t>(nx);
    options.dims[1] = static_cast<std::int16_t>(ny);
    options.dims[2] = static_cast<std::int16_t>(nz);
    options.datatype = kSignedShort;
    const std::vector<unsigned char> header = fixtures::analyzeHeaderBytes(options);
    // Equal bytes read as the same short, 0x1111 or 4369, in either byte order.
    const std::vector<unsigned char> image(imageBytes, 0x11);
    std::FILE* headerFile = std::fopen((base + ".hdr").c_str(), "wb");
    std::FILE* imageFile = std::fopen((base + ".img").c_str(), "wb");
    bool written = headerFile != nullptr && imageFile != nullptr &&
        std::fwrite(header.data(), 1, header.size(), headerFile) == header.size() &&
        std::fwrite(image.data(), 1, image.size(), imageFile) == image.size();
    // Each file that was opened is closed, even if the other could not be. fclose stands before
    // written so that it runs after a failure too, and its result counts because buffered bytes
    // may not reach the disk until then.
    if (headerFile != nullptr)
        written = std::fclose(headerFile) == 0 && written;
    if (imageFile != nullptr)
        written = std::fclose(imageFile) == 0 && written;
    return written;
}

// The image is created empty and then extended, which fills it with zeros without passing any
// voxels through memory. That makes very large volumes cheap to prepare.
bool writeZeroVolume(const std::string& base, int nx, int ny, int nz, std::int16_t datatype)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = static_cast<std::int16_t>(nx);
    options.dims[1] = static_cast<std::int16_t>(ny);
    options.dims[2] = static_cast<std::int16_t>(nz);
    options.datatype = datatype;
    const std::vector<unsigned char> header = fixtures::analyzeHeaderBytes(options);
    const int width = datatype == kUnsignedByte ? 1 : datatype == kSignedShort ? 2 : 4;
    std::FILE* headerFile = std::fopen((base + ".hdr").c_str(), "wb");
    bool written = headerFile != nullptr && std::fwrite(header.data(), 1, header.size(), headerFile) == header.size();
    if (headerFile != nullptr)
        written = std::fclose(headerFile) == 0 && written;
    std::FILE* imageFile = std::fopen((base + ".img").c_str(), "wb");
    written = imageFile != nullptr && std::fclose(imageFile) == 0 && written;
    std::error_code error;
    // The cast comes first so that the whole product is computed in 64 bits: 2000 x 2000 x 1000
    // voxels of 2 bytes are 8,000,000,000 bytes, too many for an int.
    std::filesystem::resize_file(base + ".img", static_cast<std::uintmax_t>(nx) * ny * nz * width, error);
    return written && !error;
}

// The values repeat until the volume is full: 1, 2, 3 gives 1, 2, 3, 1 and so on. The list must
// not be empty, as its size is the divisor.
bool writeVolumeOf(const std::string& base, int nx, int ny, int nz, std::int16_t datatype,
                   const std::vector<double>& values)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = static_cast<std::int16_t>(nx);
    options.dims[1] = static_cast<std::int16_t>(ny);
    options.dims[2] = static_cast<std::int16_t>(nz);
    options.datatype = datatype;
    std::vector<double> voxels(static_cast<std::size_t>(nx) * ny * nz);
    for (std::size_t i = 0; i < voxels.size(); ++i)
        voxels[i] = values[i % values.size()];
    return fixtures::writeAnalyzePair(base, options, voxels);
}

// Removing a path that does not exist is no error, so this also creates a FIFO where there was no
// file.
bool replaceByFifo(const std::string& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    return !error && mkfifo(path.c_str(), 0600) == 0;
}

bool cutFile(const std::string& path, std::uintmax_t keptBytes)
{
    std::error_code error;
    std::filesystem::resize_file(path, keptBytes, error);
    return !error;
}

// Returns the chain relative to base, or an empty string on failure, so depth must be at least 1.
// Each step works from an open folder and a single name, because the full path may grow longer
// than a system call accepts.
std::string moveIntoDeepFolder(const std::string& base, int depth, const std::vector<std::string>& files,
                               const std::vector<std::string>& names)
{
    const std::string name(kDeepFolderNameLength, 'd');
    std::string chain;
    int folder = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; folder >= 0 && level < depth; ++level) {
        // An existing folder is accepted, so a second call can put more files into the same chain.
        if (mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) {
            close(folder);
            return std::string();
        }
        const int next = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(folder);
        folder = next;
        chain += (chain.empty() ? "" : "/") + name;
    }
    if (folder < 0)
        return std::string();
    // Lists of different lengths move nothing. If a move fails, the files moved before it stay in
    // the deep folder.
    bool moved = files.size() == names.size();
    for (std::size_t i = 0; moved && i < files.size(); ++i)
        moved = renameat(AT_FDCWD, files[i].c_str(), folder, names[i].c_str()) == 0;
    close(folder);
    return moved ? chain : std::string();
}

// Overwrites four bytes, counted from the start of the first fragment's item: offset 4 hits its
// length field and offset 8 its first data byte.
bool damageFirstFragment(const std::string& path, std::size_t offset, std::uint32_t value)
{
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Pixel Data (7FE0,0010) of undefined length, then the offset table's item.
    const char pixelData[] = {'\xe0', '\x7f', '\x10', '\x00'};
    const char item[] = {'\xfe', '\xff', '\x00', '\xe0'};
    // The last match is taken, since the same tag may occur earlier, for instance in an icon image
    // nested in a sequence.
    const auto at = std::find_end(bytes.begin(), bytes.end(), pixelData, pixelData + 4);
    if (at == bytes.end())
        return false;
    const auto table = std::search(at, bytes.end(), item, item + 4);
    if (bytes.end() - table < 8)
        return false;
    std::uint32_t tableLength;
    std::memcpy(&tableLength, &*(table + 4), sizeof tableLength);
    // The offset table's item has a header of 8 bytes, tag and length, before its content. An
    // empty table puts the first fragment 8 bytes on, a table of 16 bytes 24 bytes on.
    const auto fragment = table + 8 + tableLength;
    if (static_cast<std::size_t>(bytes.end() - fragment) < offset + sizeof value)
        return false;
    std::memcpy(&*(fragment + offset), &value, sizeof value);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

// Loads the whole file, lets change alter its dataset, and saves it in place.
template <typename Change> bool rewriteReferenceFile(const std::string& path, Change change)
{
    DcmFileFormat file;
    // DCMTK may leave large values in the file until they are asked for, so they are all loaded
    // before the file is replaced.
    if (file.loadFile(path.c_str()).bad() || file.loadAllDataIntoMemory().bad())
        return false;
    DcmDataset* dataset = file.getDataset();
    if (!change(*dataset))
        return false;
    // Saved beside it first: the loaded file is the one being replaced.
    const std::string changed = path + ".changed";
    // Keeping the original transfer syntax means the pixel data need not be encoded anew.
    if (file.saveFile(changed.c_str(), dataset->getOriginalXfer()).bad())
        return false;
    std::error_code error;
    std::filesystem::rename(changed, path, error);
    return !error;
}

}  // namespace

// The pixel data stays as it was, so the header can claim more or fewer pixels than the file
// holds.
bool setRowsAndColumns(const std::string& path, std::uint16_t rows, std::uint16_t columns)
{
    return rewriteReferenceFile(path, [&](DcmDataset& dataset) {
        return dataset.putAndInsertUint16(DCM_Rows, rows).good() &&
            dataset.putAndInsertUint16(DCM_Columns, columns).good();
    });
}

// A backslash in the text separates the values of an attribute that holds several.
bool setAttributeText(const std::string& path, const DcmTagKey& tag, const std::string& text)
{
    return rewriteReferenceFile(
        path, [&](DcmDataset& dataset) { return dataset.putAndInsertOFStringArray(tag, text.c_str()).good(); });
}

// Sizes are cut to 16 bits, so rows and columns must lie between 0 and 65535.
fixtures::SeriesOptions seriesOf(int rows, int columns, int sliceCount)
{
    fixtures::SeriesOptions options;
    options.rows = static_cast<std::uint16_t>(rows);
    options.columns = static_cast<std::uint16_t>(columns);
    options.sliceCount = sliceCount;
    return options;
}

bool writeDirectoryFile(const std::string& path)
{
    DcmDicomDir directory(path.c_str(), "FIXTURE");
    return directory.write().good() && std::filesystem::is_regular_file(path);
}

}  // namespace slicegraft
