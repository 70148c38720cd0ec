/*
 * Gives each end-to-end test its own folder, runs the program there and reads back what it wrote.
 * SetUp creates the folder and sets work_, which path, writeIndexVolume and run depend on, so a
 * derived fixture must call it before using them. The static readers need no folder and pass DICOM
 * work on to the support helpers.
 */
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/support/dicom_values.h"

namespace slicegraft {

namespace fs = std::filesystem;

void EndToEnd::SetUp()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised tests have slashes in their names, which would act as path separators.
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::make_unique<ScratchFolder>("e2e_" + name);
    work_ = folder_->path();
}

void EndToEnd::TearDown()
{
    // The folder must be told to stay before reset destroys its owner.
    if (HasFailure()) {
        folder_->keep();
        std::fprintf(stderr, "the failed test's files are in %s\n", work_.c_str());
    }
    folder_.reset();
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
    // An ASSERT would not compile in a function that returns a value, so after a failed write the
    // test carries on.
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
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    // Directory order is unspecified; tests index this list by slice.
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<DcmFileFormat> EndToEnd::load(const std::string& file)
{
    return loadDicomFile(file);
}

std::string EndToEnd::text(DcmItem* item, const DcmTagKey& tag)
{
    // The fallback text keeps a missing tag from passing as an empty value.
    return valueText(item, tag, "<absent>");
}

std::vector<Uint16> EndToEnd::pixels(DcmItem* item)
{
    return pixelWords(item);
}

fixtures::SeriesOptions scannerCtSeries()
{
    fixtures::SeriesOptions series;
    series.modality = fixtures::Modality::CT;
    series.rows = 10;
    series.columns = 12;
    series.sliceCount = 6;
    series.sliceThickness = 1.5;
    series.sliceSpacing = 1.5;
    series.realisticExtras = true;
    series.pixelValueAttributes = true;
    series.imagesInAcquisition = true;
    return series;
}

}  // namespace slicegraft
