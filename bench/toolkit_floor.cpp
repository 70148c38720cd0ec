// slicegraft_toolkit_floor: what the toolkit alone costs a conversion, the
// benchmark's second floor.
//
//   slicegraft_toolkit_floor REF_FOLDER OUT_FOLDER [COUNT ROWS COLUMNS]
//
// Loads the toolkit's data dictionary, then every file of REF_FOLDER as the
// program loads its references (the pixel data left on disk), then saves
// into OUT_FOLDER, in each file's own transfer syntax, every file with new
// pixel data of its own size (a same-geometry run), or with COUNT, the
// first file COUNT times with pixel data of ROWS x COLUMNS (a resliced run).
// No volume is read and no attribute changed: a conversion costs at least
// this, whatever it does with the volume.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>

namespace {

std::vector<std::string> fileNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing))
            if (entry->d_name[0] != '.')
                names.push_back(folder + "/" + entry->d_name);
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// New pixel data of rows x columns words in place of the file's own, then
// the save.
bool saveWithNewPixels(DcmFileFormat& file, Uint16 rows, Uint16 columns, const std::string& path)
{
    DcmDataset* dataset = file.getDataset();
    DcmElement* pixels = nullptr;
    Uint16* words = nullptr;
    if (dataset == nullptr || dataset->putAndInsertUint16(DCM_Rows, rows).bad() ||
        dataset->putAndInsertUint16(DCM_Columns, columns).bad() ||
        dataset->findAndGetElement(DCM_PixelData, pixels).bad() ||
        pixels->createUint16Array(static_cast<Uint32>(rows) * columns, words).bad())
        return false;
    return file.saveFile(path.c_str(), dataset->getOriginalXfer()).good();
}

std::string outputName(const std::string& folder, std::size_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "/%03zu.dcm", index);
    return folder + name;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 6) {
        std::fputs("Usage: slicegraft_toolkit_floor REF_FOLDER OUT_FOLDER [COUNT ROWS COLUMNS]\n", stderr);
        return 2;
    }
    const std::string out = argv[2];
    if (!dcmDataDict.isDictionaryLoaded() || mkdir(out.c_str(), 0755) != 0)
        return 1;
    std::vector<std::unique_ptr<DcmFileFormat>> files;
    for (const std::string& name : fileNames(argv[1])) {
        files.push_back(std::make_unique<DcmFileFormat>());
        if (files.back()->loadFile(name.c_str()).bad())
            return 1;
    }
    if (files.empty())
        return 1;
    if (argc == 6) {
        const long count = std::atol(argv[3]);
        const auto rows = static_cast<Uint16>(std::atoi(argv[4]));
        const auto columns = static_cast<Uint16>(std::atoi(argv[5]));
        for (long b = 0; b < count; ++b)
            if (!saveWithNewPixels(*files.front(), rows, columns, outputName(out, b)))
                return 1;
        return 0;
    }
    for (std::size_t s = 0; s < files.size(); ++s) {
        Uint16 rows = 0;
        Uint16 columns = 0;
        DcmDataset* dataset = files[s]->getDataset();
        if (dataset->findAndGetUint16(DCM_Rows, rows).bad() || dataset->findAndGetUint16(DCM_Columns, columns).bad() ||
            !saveWithNewPixels(*files[s], rows, columns, outputName(out, s)))
            return 1;
        files[s].reset();
    }
    return 0;
}
