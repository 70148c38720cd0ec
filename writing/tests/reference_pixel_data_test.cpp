// Reference pixel data as files hold them (OW or OB, on disk or loaded, in
// every uncompressed transfer syntax) become OW words of the slice, and pixel
// data one byte off the slice's length are refused.

#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include "pixels/pixel_conversion.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/in_memory_reference.h"
#include "writing/slice_writers.h"

namespace slicegraft {

namespace {

// 64 x 64 words are 8192 bytes, past the length that loading reads at once.
constexpr unsigned short kSide = 64;

// Values run from 0 to about 2099.3 and start again at voxel 3000. Most have a fraction, so the
// expected words need the rounding of voxelToPixel.
float wideValue(int index)
{
    return static_cast<float>(index % 3000) * 0.7f;
}

// One way in which a reference can hold its pixel data, used by both tests.
struct ReferenceCase {
    const char* name;
    E_TransferSyntax syntax;
    // The VR matters for byte order: OB is a string of bytes without one, while OW values are
    // swapped as 16-bit words. Words stored as OB in a big endian file are therefore a case of
    // their own.
    bool wordsAsOB;
    // True has loadReference read every value into memory after loading; false leaves large ones
    // to be read on demand.
    bool loaded;
};

const ReferenceCase kCases[] = {
    {"OW explicit on disk", EXS_LittleEndianExplicit, false, false},
    {"OB explicit on disk", EXS_LittleEndianExplicit, true, false},
    {"OB explicit loaded", EXS_LittleEndianExplicit, true, true},
    {"OB big endian on disk", EXS_BigEndianExplicit, true, false},
    {"OB big endian loaded", EXS_BigEndianExplicit, true, true},
    {"OB implicit on disk", EXS_LittleEndianImplicit, true, false},
    {"OB deflated", EXS_DeflatedLittleEndianExplicit, true, true},
};

// A series of one slice, so that index 0 is its only file. The odd-length test takes these options
// and changes just the pixel data's length.
fixtures::SeriesOptions referenceOptions(const ReferenceCase& c)
{
    fixtures::SeriesOptions options;
    options.rows = kSide;
    options.columns = kSide;
    options.sliceCount = 1;
    options.transferSyntax = c.syntax;
    options.wordsAsOB = c.wordsAsOB;
    return options;
}

// The reference file as the series loader leaves it, or with every value read.
bool loadReference(const std::string& path, bool loaded, DcmFileFormat& file)
{
    return file.loadFile(path.c_str()).good() && (!loaded || file.loadAllDataIntoMemory().good());
}

// Writes slice 0 over each kind of reference and loads the result again, so the checks see what is
// in the file and not the state of the object in memory.
TEST(ReferencePixelData, BecomeWordsOfTheSlice)
{
    TestVolume volume(kSide, kSide, 1, wideValue);
    for (const ReferenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = freshFolder("pixel_data");
        const std::string referencePath = folder + "/reference.dcm";
        ASSERT_TRUE(fixtures::writeReferenceFile(referencePath, referenceOptions(c), 0));
        DcmFileFormat reference;
        ASSERT_TRUE(loadReference(referencePath, c.loaded, reference));

        SeriesOutput output;

        SliceAttempt attempt{"ref-0", {}, ""};
        output.outputRoot = folder;
        output.seriesUid = "1.2.826.0.1.7";
        const OutputStatus written = writeSameGeometrySlice(0, reference, volume.words, output, attempt);
        ASSERT_TRUE(written.ok()) << written.reason();

        DcmFileFormat saved;
        ASSERT_TRUE(saved.loadFile(attempt.outputPath.c_str()).good());
        // A deflated reference's output is written in explicit VR little endian.
        const E_TransferSyntax expected =
            c.syntax == EXS_DeflatedLittleEndianExplicit ? EXS_LittleEndianExplicit : c.syntax;
        EXPECT_EQ(saved.getDataset()->getOriginalXfer(), expected);
        DcmElement* element = nullptr;
        ASSERT_TRUE(saved.getDataset()->findAndGetElement(DCM_PixelData, element).good());
        EXPECT_EQ(element->getVR(), EVR_OW);
        Uint16* words = nullptr;
        ASSERT_TRUE(element->getUint16Array(words).good());
        // The length is in bytes, 2 * 64 * 64 = 8192. It is asserted first because the loop below
        // indexes the words without a bound of its own.
        ASSERT_EQ(element->getLength(), 2u * kSide * kSide);
        // Samples 13 words, from 0 to 3972.
        for (std::size_t i = 0; i < std::size_t(kSide) * kSide; i += 331)
            EXPECT_EQ(words[i], voxelToPixel(volume.voxel(static_cast<int>(i)))) << i;
    }
}

TEST(ReferencePixelData, OfOddLengthAreRefused)
{
    TestVolume volume(kSide, kSide, 1, wideValue);
    for (const ReferenceCase& c : kCases) {
        // Skips one of the seven cases, the deflated one, before any file is written.
        if (DcmXfer(c.syntax).getStreamCompression() != ESC_none)
            continue;  // the generator cannot cut a deflated file
        SCOPED_TRACE(c.name);
        const std::string folder = freshFolder("odd_pixel_data");
        const std::string referencePath = folder + "/reference.dcm";
        fixtures::SeriesOptions options = referenceOptions(c);
        // Makes the pixel data 8193 bytes where the slice needs 8192. One byte is enough for a
        // refusal; the value is neither cut nor padded to fit.
        options.pixelDataExtraBytes = 1;
        ASSERT_TRUE(fixtures::writeReferenceFile(referencePath, options, 0));
        DcmFileFormat reference;
        ASSERT_TRUE(loadReference(referencePath, c.loaded, reference));

        SeriesOutput output;

        // The first member names the reference file. It comes back in the reason and from
        // failedFileOf below, instead of the path on disk.
        SliceAttempt attempt{"ref-0", {}, ""};
        output.outputRoot = folder + "/out";
        output.seriesUid = "1.2.826.0.1.7";
        const OutputStatus written = writeSameGeometrySlice(0, reference, volume.words, output, attempt);
        // The kind is what calling code can branch on, the reason is the text for the user; both
        // are fixed here, for loaded data as for data on disk.
        EXPECT_EQ(written.kind(), OutputFailure::PixelDataMismatch);
        EXPECT_EQ(written.reason(),
                  "Reference file ref-0 has no uncompressed 16-bit pixel data of 64 columns by 64 rows");
        EXPECT_EQ(failedFileOf(attempt), "ref-0");
    }
}

}  // namespace

}  // namespace slicegraft
