#ifndef SLICEGRAFT_TESTS_E2E_E2E_FIXTURE_H
#define SLICEGRAFT_TESTS_E2E_E2E_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <gtest/gtest.h>

#include "tests/fixtures/fixture_analyze.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

// A scratch folder per test, and ways to run the program in it and read what
// it wrote.
class EndToEnd : public testing::Test {
public:
    // The regular files of folder, sorted by name.
    static std::vector<std::string> filesIn(const std::string& folder);
    static std::unique_ptr<DcmFileFormat> load(const std::string& file);
    static std::string text(DcmItem* item, const DcmTagKey& tag);
    static std::vector<Uint16> pixels(DcmItem* item);

protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return work_ + "/" + name; }

    // A volume of nx*ny*nz voxels whose values are their indices, except the
    // last, which is 2048: the rescale to 0..2048 leaves such values unchanged,
    // and each pixel tells which voxel it came from.
    std::string writeIndexVolume(const std::string& name, int nx, int ny, int nz, std::int16_t datatype = 16);

    ProgramRun run(const std::vector<std::string>& arguments) const;

    std::unique_ptr<ScratchFolder> folder_;
    std::string work_;
};

// The value the index volume holds at index i of a volume of count voxels.
double indexVolumeValue(int index, int count);

// A CT series of 12 x 10 pixels and 6 files with a scanner's header: a
// rescale intercept of -1024, a window, pixel value attributes and the file
// count.
fixtures::SeriesOptions scannerCtSeries();

}  // namespace slicegraft

#endif
