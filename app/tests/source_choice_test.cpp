// The choice of the source's reader, its default output root and its
// placement, from the command line and the files beside the source.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/placement_planning.h"
#include "app/source_file.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// Each test runs on a fresh fixture object, so a file touched in one test is not carried by the
// fixture into the next. A name given to path() alone is never written by the fixture; touch()
// writes it.
class SourceChoice : public testing::Test {
protected:
    std::string touch(const std::string& name)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed back.
        std::ofstream(path(name)) << "x";
        return path(name);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    ScratchFolder folder_{"source_choice"};
};

}  // namespace

TEST_F(SourceChoice, NiftiNamesChooseTheNiftiReaderUnlessTheirAnalyzePairIsThere)
{
    // Nothing has been touched yet, so these six answers come from the name alone.
    EXPECT_EQ(sourceFormatOf(path("vol.nii")), SourceFormat::NiftiFile);
    EXPECT_EQ(sourceFormatOf(path("vol.nii.gz")), SourceFormat::NiftiFile);
    EXPECT_EQ(sourceFormatOf(path("vol.img")), SourceFormat::AnalyzePair);
    EXPECT_EQ(sourceFormatOf(path("vol.hdr")), SourceFormat::AnalyzePair);
    EXPECT_EQ(sourceFormatOf(path("vol")), SourceFormat::AnalyzePair);
    // A bare .gz is not enough, and the next case shows that the match is case-sensitive.
    EXPECT_EQ(sourceFormatOf(path("vol.gz")), SourceFormat::AnalyzePair);
    EXPECT_EQ(sourceFormatOf(path("vol.NII")), SourceFormat::AnalyzePair);
    // -S scan.nii has always read scan.nii.hdr and scan.nii.img.
    touch("scan.nii");
    // The header alone tips the choice to the pair: scan.nii exists too, and no scan.nii.img is
    // written.
    touch("scan.nii.hdr");
    EXPECT_EQ(sourceFormatOf(path("scan.nii")), SourceFormat::AnalyzePair);
}

TEST_F(SourceChoice, TheDefaultOutputRootLosesTheFormatsExtensions)
{
    // The format decides what is cut: scan.nii read as a pair keeps .nii as part of its name,
    // while vol.img.nii loses .nii but keeps .img.
    const struct {
        const char* path;
        SourceFormat format;
        const char* root;
    } cases[] = {
        {"data/vol.nii", SourceFormat::NiftiFile, "data/vol.dcm"},
        {"data/vol.nii.gz", SourceFormat::NiftiFile, "data/vol.dcm"},
        {"data/vol.img.nii", SourceFormat::NiftiFile, "data/vol.img.dcm"},
        {"data/vol.img", SourceFormat::AnalyzePair, "data/vol.dcm"},
        {"data/scan.nii", SourceFormat::AnalyzePair, "data/scan.nii.dcm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultOutputRoot(c.path, c.format), c.root) << c.path;
}

TEST_F(SourceChoice, ThePlacementIsTheCommandLinesOrTheFormatsOwn)
{
    EXPECT_EQ(placementFor(Placement::FromSource, SourceFormat::NiftiFile), Placement::Header);
    EXPECT_EQ(placementFor(Placement::FromSource, SourceFormat::AnalyzePair), Placement::Centre);
    // An explicit placement wins over the format's own, even header placement for an Analyze pair.
    EXPECT_EQ(placementFor(Placement::Centre, SourceFormat::NiftiFile), Placement::Centre);
    EXPECT_EQ(placementFor(Placement::Header, SourceFormat::AnalyzePair), Placement::Header);
}

TEST_F(SourceChoice, VoxelSizesAreRefusedWithHeaderPlacementOnly)
{
    // The flags stand for -x, -y and -z in that order; an empty result means no refusal.
    bool given[3] = {false, false, false};
    EXPECT_EQ(voxelSizeRefusal(given, Placement::Header), "");
    given[1] = true;
    given[2] = true;
    // With both -y and -z given, the message opens with the first one only.
    EXPECT_EQ(voxelSizeRefusal(given, Placement::Header),
              "-y sets the voxel size, which header placement takes from the volume's header; -x, -y and -z go "
              "with --placement centre");
    EXPECT_EQ(voxelSizeRefusal(given, Placement::Centre), "");
}

}  // namespace slicegraft
