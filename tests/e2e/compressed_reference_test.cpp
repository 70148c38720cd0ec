// Reference series re-encoded by the toolkit's own tools (dcmcjpeg, dcmcjpls,
// dcmcrle, dcmconv +td) give in both modes the output of the uncompressed
// series: the same pixel data and attributes, where the tool left the
// reference's attributes alone, and the compressed reference's own values
// where it changed them (a lossy ratio, a new SOP Instance UID); the transfer
// syntax is explicit VR little endian, the deflated reference's included.
// dciodvfy and dcm2niix take the outputs as they take the
// uncompressed ones.

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/peer_tools.h"
#include "tests/support/dicom_values.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

struct CompressionCase {
    const char* name;
    const char* tool;             // the command line less its two files
    const char* referenceSyntax;  // what the tool writes
    const char* outputSyntax;     // what the program writes from it
    // The tool gave each file a Rescale Intercept of its own (dcmcjpeg's
    // lossy 12-bit process rescales the samples), so that dcm2niix scales
    // the series' slices apart; it must still read them.
    bool interceptPerFile = false;
};

void PrintTo(const CompressionCase& c, std::ostream* os)
{
    *os << c.name;
}

const CompressionCase kCompressions[] = {
    {"JpegLossless", "dcmcjpeg", UID_JPEGProcess14SV1TransferSyntax, UID_LittleEndianExplicitTransferSyntax},
    {"JpegExtendedLossy", "dcmcjpeg +ee", UID_JPEGProcess2_4TransferSyntax, UID_LittleEndianExplicitTransferSyntax,
     true},
    {"JpegLsLossless", "dcmcjpls", UID_JPEGLSLosslessTransferSyntax, UID_LittleEndianExplicitTransferSyntax},
    {"JpegLsNearLossless", "dcmcjpls +en", UID_JPEGLSLossyTransferSyntax, UID_LittleEndianExplicitTransferSyntax},
    {"Rle", "dcmcrle", UID_RLELosslessTransferSyntax, UID_LittleEndianExplicitTransferSyntax},
    {"Deflated", "dcmconv +td", UID_DeflatedExplicitVRLittleEndianTransferSyntax,
     UID_LittleEndianExplicitTransferSyntax},
};

// An element as the toolkit prints it, less what tells how its lengths were
// encoded (the tools write sequences of explicit length, the program of
// undefined length): the comments after '#', the kind of length and the
// delimitation items.
std::string printedValue(DcmElement* element)
{
    std::ostringstream printed;
    element->print(printed);
    static const std::regex kLengthKind("(Sequence|Item) with (explicit|undefined) length");
    std::istringstream lines(printed.str());
    std::string line, text;
    while (std::getline(lines, line)) {
        if (line.find("DelimitationItem") != std::string::npos)
            continue;
        text += std::regex_replace(line.substr(0, line.find('#')), kLengthKind, "$1") + "\n";
    }
    return text;
}

// Top-level elements as printedValue gives them, but for the pixel data and the
// UIDs that are new every run.
std::map<DcmTagKey, std::string> elementTexts(DcmItem* item)
{
    std::map<DcmTagKey, std::string> texts;
    for (unsigned long i = 0; i < item->card(); ++i) {
        DcmElement* element = item->getElement(i);
        const DcmTagKey tag = element->getTag();
        if (tag == DCM_PixelData || tag == DCM_SOPInstanceUID || tag == DCM_SeriesInstanceUID)
            continue;
        texts[tag] = printedValue(element);
    }
    return texts;
}

std::string textOrAbsent(const std::map<DcmTagKey, std::string>& texts, const DcmTagKey& tag)
{
    const auto found = texts.find(tag);
    return found == texts.end() ? "<absent>" : found->second;
}

class CompressedReferences : public EndToEnd, public testing::WithParamInterface<CompressionCase> {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        const std::string tool = std::string(GetParam().tool).substr(0, std::string(GetParam().tool).find(' '));
        if (!haveTool(tool.c_str()))
            GTEST_SKIP() << tool << " is not installed";
        fixtures::SeriesOptions series;
        series.modality = fixtures::Modality::CT;
        series.rows = 10;
        series.columns = 12;
        series.sliceCount = 6;
        series.realisticExtras = true;
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("plain"), series, &plainFiles_));
        fs::create_directories(path("packed"));
        for (const std::string& file : plainFiles_) {
            const std::string packed = path("packed/" + fs::path(file).filename().string());
            ASSERT_EQ(runShell(std::string(GetParam().tool) + " " + quoted(file) + " " + quoted(packed)), 0) << file;
            packedFiles_.push_back(packed);
        }
        std::unique_ptr<DcmFileFormat> first = load(packedFiles_[0]);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(valueText(first->getMetaInfo(), DCM_TransferSyntaxUID), GetParam().referenceSyntax);
    }

    std::vector<std::string> convert(const std::string& reference, const std::string& out,
                                     const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments{"-R", reference, "-o", out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        return filesIn(path(out));
    }

    // Output i of each run, made from reference file reference[i] (same
    // geometry) or reference[0] (resliced).
    void expectSameOutputs(const std::vector<std::string>& plain, const std::vector<std::string>& packed, bool resliced)
    {
        ASSERT_EQ(plain.size(), packed.size());
        ASSERT_FALSE(plain.empty());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            SCOPED_TRACE(packed[i]);
            const std::size_t r = resliced ? 0 : i;
            std::unique_ptr<DcmFileFormat> plainOut = load(plain[i]), packedOut = load(packed[i]);
            std::unique_ptr<DcmFileFormat> plainRef = load(plainFiles_[r]), packedRef = load(packedFiles_[r]);
            ASSERT_TRUE(plainOut && packedOut && plainRef && packedRef);
            EXPECT_EQ(valueText(packedOut->getMetaInfo(), DCM_TransferSyntaxUID), GetParam().outputSyntax);
            EXPECT_EQ(pixels(packedOut->getDataset()), pixels(plainOut->getDataset()));
            EXPECT_FALSE(pixels(packedOut->getDataset()).empty());

            const auto a = elementTexts(plainOut->getDataset()), b = elementTexts(packedOut->getDataset());
            const auto ra = elementTexts(plainRef->getDataset()), rb = elementTexts(packedRef->getDataset());
            std::set<DcmTagKey> tags;
            for (const auto* texts : {&a, &b})
                for (const auto& entry : *texts)
                    tags.insert(entry.first);
            for (const DcmTagKey& tag : tags) {
                const bool changedByTheTool = textOrAbsent(ra, tag) != textOrAbsent(rb, tag);
                const std::string expected = changedByTheTool ? textOrAbsent(rb, tag) : textOrAbsent(a, tag);
                EXPECT_EQ(textOrAbsent(b, tag), expected) << tag.toString();
            }
        }
    }

    // What the peers read: the files as they are, or, for the deflated
    // reference, inflated by dcmconv +te: neither dciodvfy nor dcm2niix reads
    // deflated files.
    std::string readable(const std::string& folder)
    {
        if (std::string(GetParam().referenceSyntax) != UID_DeflatedExplicitVRLittleEndianTransferSyntax)
            return folder;
        const std::string inflated = folder + "_inflated";
        fs::create_directories(path(inflated));
        for (const std::string& file : filesIn(path(folder)))
            EXPECT_EQ(runShell("dcmconv +te " + quoted(file) + " " +
                               quoted(path(inflated + "/" + fs::path(file).filename().string()))),
                      0)
                << file;
        return inflated;
    }

    void expectPeersAgree(const std::string& plain, const std::string& packedOutput)
    {
        const std::string& packed = packedOutput;
        if (haveTool("dciodvfy")) {
            std::set<std::string> known = validatorErrors(filesIn(path(plain))[0], path("plain.report"));
            const std::set<std::string> reference =
                validatorErrors(filesIn(path(readable("packed")))[0], path("reference.report"));
            known.insert(reference.begin(), reference.end());
            for (const std::string& error : validatorErrors(filesIn(path(packed))[0], path("packed.report")))
                EXPECT_TRUE(known.count(error)) << packed << ": " << error;
        }
        if (!haveTool("dcm2niix") || !fs::exists("/usr/bin/python3"))
            return;
        for (const std::string& folder : {plain, packed}) {
            fs::create_directories(path(folder + "_nii"));
            EXPECT_EQ(runShell("dcm2niix -b n -z n -f volume -o " + quoted(path(folder + "_nii")) + " " +
                               quoted(path(folder)) + " >" + quoted(path(folder + ".log")) + " 2>&1"),
                      0)
                << readTextFile(path(folder + ".log"));
        }
        if (GetParam().interceptPerFile) {
            EXPECT_TRUE(fs::exists(path(packed + "_nii/volume.nii"))) << readTextFile(path(packed + ".log"));
            return;
        }
        const std::string report = path(packed + ".compare");
        EXPECT_EQ(runShell(std::string("/usr/bin/python3 ") + SLICEGRAFT_SAME_VOLUME + " " +
                           quoted(path(plain + "_nii/volume.nii")) + " " + quoted(path(packed + "_nii/volume.nii")) +
                           " >" + quoted(report) + " 2>&1"),
                  0)
            << readTextFile(report);
    }

    std::vector<std::string> plainFiles_;
    std::vector<std::string> packedFiles_;
};

TEST_P(CompressedReferences, SameGeometryGivesTheUncompressedOutput)
{
    const std::string volume = writeIndexVolume("same", 12, 10, 6);
    const std::vector<std::string> plain = convert("plain", "plain_out", {"-S", volume});
    const std::vector<std::string> packed = convert("packed", "packed_out", {"-S", volume});
    ASSERT_EQ(packed.size(), 6u);
    expectSameOutputs(plain, packed, false);
    expectPeersAgree("plain_out", "packed_out");
}

TEST_P(CompressedReferences, ReslicedGivesTheUncompressedOutput)
{
    const std::string volume = writeIndexVolume("other", 7, 5, 4);
    const std::vector<std::string> plain = convert("plain", "plain_out", {"-S", volume, "-x0.5", "-z2"});
    const std::vector<std::string> packed = convert("packed", "packed_out", {"-S", volume, "-x0.5", "-z2"});
    ASSERT_EQ(packed.size(), 4u);
    expectSameOutputs(plain, packed, true);
    expectPeersAgree("plain_out", "packed_out");
}

INSTANTIATE_TEST_SUITE_P(Tools, CompressedReferences, testing::ValuesIn(kCompressions),
                         [](const testing::TestParamInfo<CompressionCase>& info) { return info.param.name; });

}  // namespace

}  // namespace slicegraft
