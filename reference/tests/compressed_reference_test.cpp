// Compressed reference files: which are admitted (a registered decoder reads
// their syntax, one frame each), and their pixels decoded only on request,
// equal to those of the uncompressed file they were made from.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "reference/candidate_loading.h"
#include "reference/reference_pixels.h"
#include "reference/series_admission.h"
#include "tests/fixtures/fixture_compression.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

using fixtures::Compression;

// 12 x 10 pixels of 12 bits, a different value at every pixel.
fixtures::SeriesOptions smallImage()
{
    // The rest of the options stay at their defaults, so the tests copy this object and change
    // only the field under test.
    fixtures::SeriesOptions options;
    options.rows = 10;
    options.columns = 12;
    options.sliceCount = 1;
    // The largest value is 37 * 9 + 301 * 11 = 3644, below 4096, so each one fits in 12 bits. No
    // two pixels share a value: 37 and 301 have no common factor, so two equal values would have
    // to lie 301 rows apart. A swapped row and column, or a shifted line, therefore shows up in a
    // comparison.
    options.pixelValue = [](int, int row, int column) { return static_cast<std::uint16_t>(37 * row + 301 * column); };
    return options;
}

// Builds the reference result in the order of the stored pixels, row by row with the column
// running fastest, for slice 0. The mask keeps the low 12 bits, which changes nothing for
// smallImage() but would matter for a pixelValue that goes above 4095.
std::vector<std::uint16_t> expectedPixels(const fixtures::SeriesOptions& options)
{
    std::vector<std::uint16_t> pixels;
    for (int row = 0; row < options.rows; ++row)
        for (int column = 0; column < options.columns; ++column)
            pixels.push_back(static_cast<std::uint16_t>(options.pixelValue(0, row, column) & 0x0FFF));
    return pixels;
}

// Gives each test a scratch folder of its own holding the uncompressed plain.dcm, from which
// compressed() makes the variant a test asks for. Both come from the same options, so
// expectedPixels(options) is the yardstick for either file.
class CompressedReference : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take plain.dcm for
    // granted.
    void SetUp() override
    {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("plain.dcm"), options, 0));
    }

    // The output name is fixed, so a second call within one test replaces the first file. A
    // failure is recorded with EXPECT because ASSERT macros cannot be used in a function that
    // returns a value; the path comes back either way, and the loadCandidate check in the test
    // then stops it.
    std::string compressed(Compression compression)
    {
        const std::string path = folder.file("compressed.dcm");
        EXPECT_TRUE(fixtures::recompressFile(folder.file("plain.dcm"), path, compression));
        return path;
    }

    ScratchFolder folder;
    // Const, so a test that needs other settings takes a copy and plain.dcm keeps matching
    // expectedPixels(options).
    const fixtures::SeriesOptions options = smallImage();
};

// The name becomes the last part of the test's name, so it must be unique in the list and hold
// only letters, digits and underscores.
struct LosslessCase {
    const char* name;
    Compression compression;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; without
// it a failing case is printed as raw bytes.
void PrintTo(const LosslessCase& c, std::ostream* os)
{
    *os << c.name;
}

// CompressedReference is a plain fixture that the TEST_F tests use too, so the parameter comes in
// through WithParamInterface and not through TestWithParam.
class LosslessReference : public CompressedReference, public testing::WithParamInterface<LosslessCase> { };

TEST_P(LosslessReference, IsAdmittedAndDecodesToTheOriginalPixels)
{
    // Has to exist before the admission and the reading.
    // WithoutTheDecodersACompressedFileIsRefused takes the same steps without it and expects a
    // refusal, so in a shared process it also relies on the decoders going away with this object.
    const PixelDataDecoders decoders;
    std::optional<ReferenceFile> file = loadCandidate(compressed(GetParam().compression));
    ASSERT_TRUE(file.has_value());
    // Proves that the fixture really is compressed; on an uncompressed file the pixel comparison
    // below would pass without using a decoder.
    EXPECT_EQ(file->file->getDataset()->getOriginalXfer(), fixtures::compressionSyntax(GetParam().compression));
    const ReferenceStatus admitted = admitReferenceFile(*file);
    EXPECT_TRUE(admitted.ok()) << admitted.reason();

    std::vector<std::uint16_t> pixels;
    const ReferenceStatus read = readReferencePixels(*file, pixels);
    ASSERT_TRUE(read.ok()) << read.reason();
    EXPECT_EQ(pixels, expectedPixels(options));
    // The loaded file itself is as it was: compressed, its pixel data unread.
    EXPECT_EQ(file->file->getDataset()->getOriginalXfer(), fixtures::compressionSyntax(GetParam().compression));
    // A second read must give the same result, which it could not if the first had used up or
    // altered the loaded file.
    std::vector<std::uint16_t> again;
    EXPECT_TRUE(readReferencePixels(*file, again).ok());
    EXPECT_EQ(again, pixels);
}

INSTANTIATE_TEST_SUITE_P(Syntaxes, LosslessReference,
                         testing::Values(LosslessCase{"JpegLossless", Compression::JpegLossless},
                                         LosslessCase{"JpegLsLossless", Compression::JpegLsLossless},
                                         LosslessCase{"Rle", Compression::Rle},
                                         LosslessCase{"Deflated", Compression::Deflated}),
                         [](const testing::TestParamInfo<LosslessCase>& info) { return info.param.name; });

// Neither decoders nor an admission step come first, so reading uncompressed pixels depends on
// neither.
TEST_F(CompressedReference, UncompressedPixelsAreReadAsTheyStand)
{
    std::optional<ReferenceFile> file = loadCandidate(folder.file("plain.dcm"));
    ASSERT_TRUE(file.has_value());
    std::vector<std::uint16_t> pixels;
    ASSERT_TRUE(readReferencePixels(*file, pixels).ok());
    EXPECT_EQ(pixels, expectedPixels(options));
}

TEST_F(CompressedReference, LossyPixelsDecodeNearTheOriginal)
{
    // JPEG-LS near-lossless keeps every sample within its deviation of 2.
    const PixelDataDecoders decoders;
    std::optional<ReferenceFile> file = loadCandidate(compressed(Compression::JpegLsNearLossless));
    ASSERT_TRUE(file.has_value());
    std::vector<std::uint16_t> pixels;
    ASSERT_TRUE(readReferencePixels(*file, pixels).ok());
    const std::vector<std::uint16_t> expected = expectedPixels(options);
    // Must stop the test on a mismatch, since the loop indexes both vectors with one counter.
    ASSERT_EQ(pixels.size(), expected.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
        EXPECT_LE(std::abs(int(pixels[i]) - int(expected[i])), 2) << i;
}

TEST_F(CompressedReference, WithoutTheDecodersACompressedFileIsRefused)
{
    // Loading succeeds without decoders; the refusal comes at admission, and again from the read
    // if admission is passed over.
    std::optional<ReferenceFile> file = loadCandidate(compressed(Compression::JpegLossless));
    ASSERT_TRUE(file.has_value());
    const std::string path = folder.file("compressed.dcm");
    const ReferenceStatus admitted = admitReferenceFile(*file);
    EXPECT_EQ(admitted.kind(), ReferenceProblem::UndecodableSyntax);
    EXPECT_EQ(admitted.reason(),
              "Reference file " + path +
                  " holds pixel data compressed as JPEG Lossless, Non-hierarchical, 1st Order "
                  "Prediction (1.2.840.10008.1.2.4.70), which this program cannot decode");
    std::vector<std::uint16_t> pixels;
    EXPECT_FALSE(readReferencePixels(*file, pixels).ok());
    // A refused read leaves no partial pixels behind in the caller's vector.
    EXPECT_TRUE(pixels.empty());
}

TEST_F(CompressedReference, Jpeg2000IsRefusedByName)
{
    // The decoders are present here, so the refusal is due to the syntax itself and not to a
    // missing registration.
    const PixelDataDecoders decoders;
    fixtures::SeriesOptions marked = options;
    marked.markedJpeg2000 = true;
    ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("j2k.dcm"), marked, 0));
    std::optional<ReferenceFile> file = loadCandidate(folder.file("j2k.dcm"));
    ASSERT_TRUE(file.has_value());
    const ReferenceStatus admitted = admitReferenceFile(*file);
    EXPECT_EQ(admitted.kind(), ReferenceProblem::UndecodableSyntax);
    EXPECT_EQ(admitted.reason(),
              "Reference file " + folder.file("j2k.dcm") +
                  " holds pixel data compressed as JPEG 2000 (Lossless only) "
                  "(1.2.840.10008.1.2.4.90), which this program cannot decode");
    std::vector<std::uint16_t> pixels;
    // Reading gives the same text as admission, so the user sees one message whichever step meets
    // the file first.
    EXPECT_EQ(readReferencePixels(*file, pixels).reason(), admitted.reason());
}

// A frame count of 0 or 1 is admitted, and 2 is the smallest count refused. The message carries
// the count, which the case with 30 frames confirms.
TEST_F(CompressedReference, MultiFrameFilesAreRefused)
{
    const struct {
        int frames;
        bool admitted;
    } cases[] = {{0, true}, {1, true}, {2, false}, {30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        fixtures::SeriesOptions frames = options;
        frames.numberOfFrames = c.frames;
        // Each round overwrites the same file, so it has to be written before loadCandidate reads
        // it.
        ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("frames.dcm"), frames, 0));
        std::optional<ReferenceFile> file = loadCandidate(folder.file("frames.dcm"));
        ASSERT_TRUE(file.has_value());
        const ReferenceStatus admitted = admitReferenceFile(*file);
        EXPECT_EQ(admitted.kind(), c.admitted ? ReferenceProblem::None : ReferenceProblem::MultiFrame);
        if (!c.admitted) {
            EXPECT_EQ(admitted.reason(),
                      "Reference file " + folder.file("frames.dcm") + " is a multi-frame image (" +
                          std::to_string(c.frames) + " frames); reference files must hold one slice each");
        }
    }
}

TEST_F(CompressedReference, PixelsOfAFileChangedSinceLoadingAreRefused)
{
    const PixelDataDecoders decoders;
    std::optional<ReferenceFile> file = loadCandidate(compressed(Compression::Rle));
    ASSERT_TRUE(file.has_value());
    // Replaces the file after loading. Since pixels are read only on request, the read has to
    // compare the file on disk with the loaded one first, or it would take data from unrelated
    // contents.
    ASSERT_TRUE(writeTextFile(folder.file("compressed.dcm"), "rewritten"));
    std::vector<std::uint16_t> pixels;
    const ReferenceStatus read = readReferencePixels(*file, pixels);
    EXPECT_EQ(read.kind(), ReferenceProblem::Changed);
    EXPECT_EQ(read.reason(), "Reference file " + folder.file("compressed.dcm") + " changed during the run");
}

TEST_F(CompressedReference, OnlySingleSample16BitPixelsAreRead)
{
    fixtures::SeriesOptions bytes = options;
    bytes.bitsAllocated = 8;
    bytes.bitsStored = 8;
    // The high bit is counted from 0, so 8 stored bits end at bit 7.
    bytes.highBit = 7;
    ASSERT_TRUE(fixtures::writeReferenceFile(folder.file("bytes.dcm"), bytes, 0));
    // An 8-bit file loads without complaint; it is the read into 16-bit values that turns it down.
    std::optional<ReferenceFile> file = loadCandidate(folder.file("bytes.dcm"));
    ASSERT_TRUE(file.has_value());
    std::vector<std::uint16_t> pixels;
    const ReferenceStatus read = readReferencePixels(*file, pixels);
    EXPECT_EQ(read.kind(), ReferenceProblem::NotSingleSample16Bit);
    EXPECT_EQ(read.reason(), "Reference file " + folder.file("bytes.dcm") + ": has no single-sample 16-bit pixels");
}

}  // namespace

}  // namespace slicegraft
