#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>

namespace fs = std::filesystem;

void EndToEnd::SetUp()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps concurrent runs of the suite (two builds) apart.
    work_ = (fs::temp_directory_path() /
             ("slicegraft_e2e_" + std::to_string(getpid()) + "_" + name)).string();
    std::error_code ignored;
    fs::permissions(work_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(work_, ignored);
    fs::create_directories(work_);
}

void EndToEnd::TearDown()
{
    if (!HasFailure()) {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }
}

double indexVolumeValue(int index, int count)
{
    return index == count - 1 ? 2048.0 : static_cast<double>(index);
}

std::string EndToEnd::writeIndexVolume(const std::string& name, int nx, int ny, int nz, std::int16_t datatype)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = static_cast<std::int16_t>(nx);
    options.dims[1] = static_cast<std::int16_t>(ny);
    options.dims[2] = static_cast<std::int16_t>(nz);
    options.datatype = datatype;
    const int count = nx * ny * nz;
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i)
        values[i] = indexVolumeValue(i, count);
    const std::string base = path(name);
    EXPECT_TRUE(fixtures::writeAnalyzePair(base, options, values));
    return base + ".img";
}

ProgramRun EndToEnd::run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv{SLICEGRAFT_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv, work_);
}

std::vector<std::string> EndToEnd::filesIn(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<DcmFileFormat> EndToEnd::load(const std::string& file)
{
    auto format = std::make_unique<DcmFileFormat>();
    if (format->loadFile(file.c_str()).bad())
        return nullptr;
    return format;
}

std::string EndToEnd::text(DcmItem* item, const DcmTagKey& tag)
{
    OFString value;
    if (item->findAndGetOFStringArray(tag, value).bad())
        return "<absent>";
    return value.c_str();
}

std::vector<Uint16> EndToEnd::pixels(DcmItem* item)
{
    const Uint16* words = nullptr;
    unsigned long count = 0;
    if (item->findAndGetUint16Array(DCM_PixelData, words, &count).bad() || words == nullptr)
        return {};
    return std::vector<Uint16>(words, words + count);
}
