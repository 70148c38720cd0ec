// A Siemens MOSAIC reference: resliced slices are single images, so the
// output no longer declares a mosaic (ImageType without MOSAIC, the elements
// from which readers de-mosaic gone, every other private element kept) and
// dcm2niix reads it as a 3-D series; same-geometry slices are the
// reference's own mosaics and keep all of it.

#include <filesystem>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/peer_tools.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// These tags must be gone from resliced output, yet must equal the reference's when the geometry
// is kept. The two tests below check these opposite outcomes against the same list, so a tag added
// here changes both.
const DcmTagKey kMosaicDeclarations[] = {{0x0019, 0x100A}, {0x0019, 0x1029}, {0x0029, 0x1010}};
// In each group the element (gggg,0010) is the private creator that reserves the block (gggg,1000)
// to (gggg,10FF). It has to outlive the removed neighbours, or the remaining (0019,100B) and
// (0029,1020) would lose their owner.
const DcmTagKey kOtherPrivateElements[] = {{0x0019, 0x0010}, {0x0019, 0x100B}, {0x0029, 0x0010}, {0x0029, 0x1020}};

// The element's value bytes, or "<absent>".
std::string valueBytes(DcmItem* item, const DcmTagKey& tag)
{
    // Byte-valued elements are taken raw, and anything that does not give bytes falls back to its
    // text form, so one comparison serves every VR in the two lists.
    DcmElement* element = nullptr;
    if (item->findAndGetElement(tag, element).bad() || element == nullptr)
        return "<absent>";
    Uint8* bytes = nullptr;
    // The length is passed explicitly because binary values may hold zero bytes, at which a C
    // string would end early.
    if (element->getUint8Array(bytes).good() && bytes != nullptr)
        return std::string(reinterpret_cast<const char*>(bytes), element->getLength());
    // An element that is present but empty ends up here and should give an empty string, which
    // stays distinct from "<absent>".
    OFString text;
    element->getOFStringArray(text);
    return text.c_str();
}

// Each test starts from a freshly written mosaic series in the folder ref, converts a volume
// against it into out, and compares the results with the files named in reference_.
class MosaicTemplate : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        fixtures::SeriesOptions mosaic;
        mosaic.sliceCount = 4;
        mosaic.echoTime = 30.0;
        mosaic.mosaic = true;
        // The writer fills reference_ with the paths of the files it made, which the tests index
        // directly. A fatal failure here keeps the test body from running, so reference_[0] is not
        // reached after a failed write.
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), mosaic, &reference_));
    }

    // The file list is returned even when the program failed, because a function with a result
    // cannot use ASSERT. Callers therefore assert the number of files before they index the list.
    std::vector<std::string> convert(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments{"-R", "ref", "-o", "out"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        return filesIn(path("out"));
    }

    // dcm2niix's volume of folder has the shape ("6x5x3").
    void expectConverterShape(const std::string& folder, const std::string& shape)
    {
        // GTEST_SKIP returns from this helper alone and the calling test runs on. Failures
        // recorded earlier still count, so call this after the checks that need no external tool.
        if (!haveTool("dcm2niix") || !fs::exists("/usr/bin/python3"))
            GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
        const std::string nii = path(folder + "_nii");
        fs::create_directories(nii);
        // "-z n" leaves the volume uncompressed and "-f volume" fixes its name, which is why
        // volume.nii can be opened below without searching the folder.
        ASSERT_EQ(runShell("dcm2niix -b n -z n -f volume -o " + quoted(nii) + " " + quoted(path(folder)) + " >" +
                           quoted(path(folder + ".log")) + " 2>&1"),
                  0)
            << readTextFile(path(folder + ".log"));
        const std::string volume = quoted(nii + "/volume.nii");
        // The volume fills both operands, with the wanted shape after them. The converter's log is
        // printed beside the report, to tell a bad conversion from a wrong shape.
        EXPECT_EQ(runShell(std::string("/usr/bin/python3 ") + SLICEGRAFT_SAME_VOLUME + " " + volume + " " + volume +
                           " " + shape + " >" + quoted(path(folder + ".shape")) + " 2>&1"),
                  0)
            << readTextFile(path(folder + ".shape")) << readTextFile(path(folder + ".log"));
    }

    std::vector<std::string> reference_;
};

TEST_F(MosaicTemplate, ResliceOutputIsNoMosaic)
{
    // The reference has 8 x 8 pixels in 4 files, so 6 x 5 x 3 cannot share its grid and is
    // resliced; three slices give three files.
    const std::string volume = writeIndexVolume("vol", 6, 5, 3);
    const std::vector<std::string> outputs = convert({"-S", volume, "-z2"});
    ASSERT_EQ(outputs.size(), 3u);
    std::unique_ptr<DcmFileFormat> referenceFile = load(reference_[0]);
    ASSERT_NE(referenceFile, nullptr);
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        std::unique_ptr<DcmFileFormat> file = load(output);
        ASSERT_NE(file, nullptr);
        DcmDataset* dataset = file->getDataset();
        // The first four values must survive in order; the other test shows the same attribute
        // still ending in MOSAIC.
        EXPECT_EQ(text(dataset, DCM_ImageType), "ORIGINAL\\PRIMARY\\M\\ND");
        for (const DcmTagKey& tag : kMosaicDeclarations)
            EXPECT_EQ(valueBytes(dataset, tag), "<absent>") << tag.toString();
        for (const DcmTagKey& tag : kOtherPrivateElements)
            EXPECT_EQ(valueBytes(dataset, tag), valueBytes(referenceFile->getDataset(), tag)) << tag.toString();
    }
    // An if block rather than a skip, so the converter checks below still run without the
    // validator. Errors that the reference itself has are accepted.
    if (haveTool("dciodvfy")) {
        const std::set<std::string> known = validatorErrors(reference_[0], path("ref.report"), "MRImage");
        for (const std::string& error : validatorErrors(outputs[0], path("out.report"), "MRImage"))
            EXPECT_TRUE(known.count(error)) << error;
    }
    // dcm2niix de-mosaics the reference itself: 2 x 2 tiles of 4 x 4, four
    // images in each of its four files.
    expectConverterShape("ref", "4x4x4x4");
    // The reference's result just above is the control: it shows that the converter does split
    // these mosaics, so a plain 3-D shape here means that the declaration is really gone.
    expectConverterShape("out", "6x5x3");
}

TEST_F(MosaicTemplate, SameGeometryOutputKeepsTheReferencesMosaics)
{
    // 2 x 2 tiles of 4 x 4 make 8 x 8 pixels, and with 4 slices the volume has exactly the
    // reference's grid, so no spacing option is needed.
    const std::string volume = writeIndexVolume("vol", 8, 8, 4);
    const std::vector<std::string> outputs = convert({"-S", volume});
    ASSERT_EQ(outputs.size(), 4u);
    std::unique_ptr<DcmFileFormat> file = load(outputs[0]);
    std::unique_ptr<DcmFileFormat> referenceFile = load(reference_[0]);
    ASSERT_TRUE(file && referenceFile);
    EXPECT_EQ(text(file->getDataset(), DCM_ImageType), "ORIGINAL\\PRIMARY\\M\\ND\\MOSAIC");
    for (const DcmTagKey& tag : kMosaicDeclarations)
        EXPECT_EQ(valueBytes(file->getDataset(), tag), valueBytes(referenceFile->getDataset(), tag)) << tag.toString();
}

}  // namespace

}  // namespace slicegraft
