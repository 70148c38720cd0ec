/*
 * Builds the starting inputs of the fuzz targets, which callers fetch by target name through
 * seedInputs. A maker joins short texts with zero bytes, assembles DICOM elements in memory, or
 * has a fixture write a file under scratchFolder() and reads it back. Those files have fixed names
 * that successive seeds overwrite, so the bytes must be taken before the next write, and calls
 * that use the same file must not overlap. A seed whose fixture reports failure is left out
 * without a message, so a list can come back shorter than its table.
 */
#include "fuzz/seed_inputs.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>

#include "fuzz/fuzz_support.h"
#include <dcmtk/dcmdata/dcuid.h>

#include "fuzz/nifti_seed_inputs.h"
#include "reference/nesting/nesting_depth_scan.h"
#include "tests/fixtures/fixture_analyze.h"
#include "tests/fixtures/fixture_compression.h"
#include "tests/fixtures/fixture_nesting.h"
#include "tests/fixtures/fixture_series.h"

namespace slicegraft {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty result, the same as an empty file, so callers check
// that the write succeeded before they read.
Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Texts joined by zero bytes, as the command-line and decimal targets split them.
Bytes joinedTexts(const std::vector<std::string>& texts)
{
    Bytes bytes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The zero goes between texts and not after the last: {"-R", "ref"} becomes 2 + 1 + 3 = 6
        // bytes. An empty text in the middle survives as two zeros in a row, but an empty last
        // text leaves just a trailing separator, which splitInput does not count as a further
        // piece.
        if (i > 0)
            bytes.push_back(0);
        bytes.insert(bytes.end(), texts[i].begin(), texts[i].end());
    }
    return bytes;
}

// One row of the Analyze table: the shape and encoding handed to the fixture, and how much of the
// image is then removed.
struct PairSeed {
    const char* name;
    std::int16_t dims[3];
    std::int16_t volumes;
    std::int16_t datatype;
    bool bigEndian;
    // Bytes cut from the end of the image file.
    std::size_t cut;
};

// The cut row has 4 * 4 * 2 voxels of two bytes, 64 bytes in slices of 32. Removing 6 leaves 58,
// so the first slice is whole and the second stops after 26 of its bytes. A new row needs a name
// of its own to stay distinguishable among the seeds.
const PairSeed kPairSeeds[] = {
    {"float_4x4x4", {4, 4, 4}, 1, 16, false, 0},
    {"float_4x4x4_big_endian", {4, 4, 4}, 1, 16, true, 0},
    {"int16_3x5x2", {3, 5, 2}, 1, 4, false, 0},
    {"int16_3x5x2_big_endian", {3, 5, 2}, 1, 4, true, 0},
    {"uint8_5x3x4", {5, 3, 4}, 1, 2, false, 0},
    {"uint8_1x1x1", {1, 1, 1}, 1, 2, false, 0},
    {"float_2x2x2_two_volumes", {2, 2, 2}, 2, 16, false, 0},
    {"int16_4x4x2_cut_mid_slice", {4, 4, 2}, 1, 4, false, 6},
    {"double_2x2x2", {2, 2, 2}, 1, 64, false, 0},
};

std::vector<SeedInput> analyzePairSeeds()
{
    std::vector<SeedInput> seeds;
    const std::string base = scratchFolder() + "/seed_pair";
    for (const PairSeed& seed : kPairSeeds) {
        fixtures::AnalyzeOptions options;
        std::copy(seed.dims, seed.dims + 3, options.dims);
        options.volumes = seed.volumes;
        options.datatype = seed.datatype;
        options.bigEndian = seed.bigEndian;
        // The fixture gets values for all volumes, not just the first: 2 * 2 * 2 voxels in 2
        // volumes need 16.
        const int count = seed.dims[0] * seed.dims[1] * seed.dims[2] * seed.volumes;
        std::vector<double> values(count);
        // The pattern mixes signs, fractions and zeros and is the same on each run: i = 0 to 4
        // give 0, -1.5, -3, 3 and 1.5. It stays between -5 and 6 and repeats after 21 voxels.
        for (int i = 0; i < count; ++i)
            values[i] = i % 7 - 2.5 * (i % 3);
        if (!fixtures::writeAnalyzePair(base, options, values))
            continue;
        Bytes bytes = fileBytes(base + ".hdr");
        Bytes image = fileBytes(base + ".img");
        // The sizes are unsigned, so the cut is limited to the image's size; a larger one would
        // wrap around and ask for a huge vector instead of an empty image.
        image.resize(image.size() - std::min(seed.cut, image.size()));
        // The header must come first, since the target splits its input at a fixed byte count and
        // takes the rest as the image.
        bytes.insert(bytes.end(), image.begin(), image.end());
        seeds.push_back({seed.name, bytes});
    }
    // Floats that are not numbers or not finite.
    fixtures::AnalyzeOptions options;
    // These sizes must agree with the four values written below, 2 * 2 * 1. The same options also
    // describe the header-only seed at the end.
    options.dims[0] = 2;
    options.dims[1] = 2;
    options.dims[2] = 1;
    const double inf = std::numeric_limits<double>::infinity();
    if (fixtures::writeAnalyzePair(base, options, {std::nan(""), inf, -inf, 1.0})) {
        Bytes bytes = fileBytes(base + ".hdr");
        Bytes image = fileBytes(base + ".img");
        bytes.insert(bytes.end(), image.begin(), image.end());
        seeds.push_back({"float_2x2x1_not_finite", bytes});
    }
    // Built in memory and added whether or not the write above succeeded; with no image bytes
    // behind it, the target's image file is empty.
    seeds.push_back({"header_only", fixtures::analyzeHeaderBytes(options)});
    return seeds;
}

std::vector<SeedInput> commandLineSeeds()
{
    const std::string longText(300, 'a');
    // The first text of each row stands for argument 0. The row without texts becomes an input of
    // zero bytes, whereas the program-only row still has one argument.
    const std::vector<std::pair<const char*, std::vector<std::string>>> lines = {
        {"minimal", {"slicegraft", "-R", "ref", "-S", "vol.img"}},
        {"every_option",
         {"/usr/bin/slicegraft", "-r", "-x0.5", "-y0.75", "-z2.5e0", "-o", "out", "-u", "1.2.3", "-R", "ref", "-S",
          "vol.hdr.img"}},
        {"marks_then_values", {"slicegraft", "-R", "-S", "-o", "a", "b", "c", "-N", "d"}},
        {"letters_inside", {"slicegraft", "--Resample", "x", "-gS", "y"}},
        {"long_argument", {"slicegraft", "-R", longText, "-S", "vol"}},
        {"no_program_name", {}},
        {"program_only", {"slicegraft"}},
    };
    std::vector<SeedInput> seeds;
    for (const auto& line : lines)
        seeds.push_back({line.first, joinedTexts(line.second)});
    return seeds;
}

std::vector<SeedInput> decimalReaderSeeds()
{
    // A doubled backslash is one character in the input, the separator between the values of a
    // DICOM attribute: "1\\2" is the three characters of a two-valued text. The long values have
    // 60, 50 and 21 characters, all beyond the 16 that a decimal string may have.
    const std::vector<std::pair<const char*, std::vector<std::string>>> lists = {
        {"locations", {"10.5", "-3.25e2", "+.5", "5.", "0", "-0", "1e999", "-1e-999"}},
        {"multi_valued", {"1\\2", "1\\0\\0\\0\\1\\0", "-120.5\\-110\\10", "0.9766\\0.9766", "\\\\", "1\\"}},
        {"not_numbers", {"nan", "inf", "0x1A", "", " ", "e5", ".e3", "1e", "1e+", "--1"}},
        {"long_values", {std::string(60, '9'), "0." + std::string(48, '1'), std::string(20, ' ') + "7"}},
    };
    std::vector<SeedInput> seeds;
    for (const auto& list : lists)
        seeds.push_back({list.first, joinedTexts(list.second)});
    return seeds;
}

// One row of the reference table: shape changes the base options in place, and a compression, when
// given, is applied to the finished file.
struct ReferenceSeed {
    const char* name;
    std::function<void(fixtures::SeriesOptions&)> shape;
    // Re-encoded by the toolkit's encoders after it is written.
    std::optional<fixtures::Compression> compression = std::nullopt;
};

std::vector<SeedInput> seriesWriterSeeds()
{
    // The compressed rows have an empty shape, so they differ from the explicit row by the
    // re-encoding alone.
    const std::vector<ReferenceSeed> references = {
        {"mr_explicit", [](fixtures::SeriesOptions&) {}},
        {"mr_implicit", [](fixtures::SeriesOptions& o) { o.transferSyntax = EXS_LittleEndianImplicit; }},
        {"mr_big_endian", [](fixtures::SeriesOptions& o) { o.transferSyntax = EXS_BigEndianExplicit; }},
        {"ct_realistic",
         [](fixtures::SeriesOptions& o) {
             o.modality = fixtures::Modality::CT;
             o.realisticExtras = true;
         }},
        {"mr_echo_time", [](fixtures::SeriesOptions& o) { o.echoTime = 12.5; }},
        {"mr_8_bit",
         [](fixtures::SeriesOptions& o) {
             o.bitsAllocated = 8;
             o.bitsStored = 8;
             // The high bit is counted from 0, so 8 stored bits end at bit 7; the two fields have
             // to change together.
             o.highBit = 7;
         }},
        {"mr_8_bits_stored",
         [](fixtures::SeriesOptions& o) {
             // Unlike the row before, this one leaves bitsAllocated at the fixture's default and
             // narrows just the stored bits.
             o.bitsStored = 8;
             o.highBit = 7;
         }},
        {"mr_signed", [](fixtures::SeriesOptions& o) { o.pixelRepresentation = 1; }},
        {"mr_three_samples", [](fixtures::SeriesOptions& o) { o.samplesPerPixel = 3; }},
        {"mr_no_pixel_data", [](fixtures::SeriesOptions& o) { o.omitPixelData = true; }},
        {"mr_no_geometry",
         [](fixtures::SeriesOptions& o) {
             o.omitPosition = true;
             o.omitOrientation = true;
         }},
        {"mr_3x5_oblique",
         [](fixtures::SeriesOptions& o) {
             o.rows = 3;
             o.columns = 5;
             // The row and column directions stay of length 1 (0.64 + 0.36) and perpendicular
             // (their dot product is 0), so this is a valid orientation that is not aligned with
             // the axes.
             const double oblique[6] = {0.8, 0.6, 0.0, 0.0, 0.0, -1.0};
             std::copy(oblique, oblique + 6, o.orientation);
         }},
        {"mr_jpeg_lossless", [](fixtures::SeriesOptions&) {}, fixtures::Compression::JpegLossless},
        {"mr_jpeg_extended", [](fixtures::SeriesOptions&) {}, fixtures::Compression::JpegExtended},
        {"mr_jpeg_ls", [](fixtures::SeriesOptions&) {}, fixtures::Compression::JpegLsNearLossless},
        {"mr_rle", [](fixtures::SeriesOptions&) {}, fixtures::Compression::Rle},
        {"mr_marked_jpeg_2000", [](fixtures::SeriesOptions& o) { o.markedJpeg2000 = true; }},
        {"mr_two_frames", [](fixtures::SeriesOptions& o) { o.numberOfFrames = 2; }},
        {"mr_mosaic", [](fixtures::SeriesOptions& o) { o.mosaic = true; }},
    };
    std::vector<SeedInput> seeds;
    const std::string path = scratchFolder() + "/seed_reference.dcm";
    for (const ReferenceSeed& reference : references) {
        fixtures::SeriesOptions options;
        options.rows = 4;
        options.columns = 4;
        options.sliceCount = 1;
        // Runs after the base sizes are set, so that a row can override them: the oblique seed
        // ends up as 3x5 and not 4x4.
        reference.shape(options);
        if (!fixtures::writeReferenceFile(path, options, 0))
            continue;
        // The re-encoded copy has its own path, so the encoder does not write over the file it
        // reads.
        const std::string compressed = path + ".compressed";
        if (!reference.compression)
            seeds.push_back({reference.name, fileBytes(path)});
        else if (fixtures::recompressFile(path, compressed, *reference.compression))
            seeds.push_back({reference.name, fileBytes(compressed)});
    }
    return seeds;
}

// Files with sequences nested a few levels deep, in every syntax and every
// way the toolkit reads a sequence.
std::vector<SeedInput> nestingScanSeeds()
{
    using fixtures::DatasetBytes;
    using fixtures::kUndefinedLength;
    constexpr int kDepth = 5;
    std::vector<SeedInput> seeds;
    const std::string path = scratchFolder() + "/seed_nesting.dcm";
    const std::pair<const char*, E_TransferSyntax> syntaxes[] = {
        {"explicit", EXS_LittleEndianExplicit},
        {"implicit", EXS_LittleEndianImplicit},
        {"big_endian", EXS_BigEndianExplicit},
        {"deflated", EXS_DeflatedLittleEndianExplicit},
    };
    // Each syntax gives up to five seeds: two whole CT files, two bare nested datasets and one
    // nested too deeply.
    for (const auto& [name, syntax] : syntaxes) {
        fixtures::SeriesOptions options;
        options.modality = fixtures::Modality::CT;
        options.rows = 4;
        options.columns = 4;
        options.sliceCount = 1;
        options.realisticExtras = true;
        options.transferSyntax = syntax;
        options.contentTreeDepth = kDepth;
        if (fixtures::writeReferenceFile(path, options, 0))
            seeds.push_back({std::string("ct_content_tree_") + name, fileBytes(path)});
        // The options are reused, so the content tree is switched off here; otherwise the second
        // file would carry both features.
        options.contentTreeDepth = 0;
        options.emptyPrivateElements = true;
        if (fixtures::writeReferenceFile(path, options, 0))
            seeds.push_back({std::string("ct_empty_private_elements_") + name, fileBytes(path)});
        // A deflated dataset consists of explicit little endian elements before it is deflated, so
        // the elements are built in that syntax while part10Bytes is still told the deflated one.
        const E_TransferSyntax datasetSyntax =
            syntax == EXS_DeflatedLittleEndianExplicit ? EXS_LittleEndianExplicit : syntax;
        // Sequences with a stated length end by byte count, the others by a delimiter, so a reader
        // finds their ends in two different ways.
        for (const bool defined : {false, true}) {
            const Bytes dataset = DatasetBytes(datasetSyntax).nestedSequence(kDepth, defined).bytes();
            seeds.push_back({std::string("nested_") + (defined ? "defined_" : "undefined_") + name,
                             fixtures::part10Bytes(syntax, dataset)});
        }
        // One level past the limit, skipped.
        const Bytes tooDeep =
            DatasetBytes(datasetSyntax).nestedSequence(static_cast<int>(kMaxSequenceNesting) + 1, false).bytes();
        seeds.push_back({std::string("nested_past_the_limit_") + name, fixtures::part10Bytes(syntax, tooDeep)});
    }

    DatasetBytes fragments(EXS_LittleEndianExplicit);
    // In encapsulated pixel data the first item is the offset table, empty here, and the items
    // after it are fragments. The length given to the second item must match the four raw bytes
    // that follow.
    fragments.header(0x7FE0, 0x0010, "OB", kUndefinedLength).item(0).item(4).raw({0xFE, 0xFF, 0x00, 0xE0});
    fragments.sequenceEnd();
    seeds.push_back({"encapsulated_pixel_data", fixtures::part10Bytes(EXS_JPEGProcess14SV1, fragments.bytes())});

    // Two nested levels in implicit syntax, reused as the contents of several seeds below.
    const Bytes inner = DatasetBytes(EXS_LittleEndianImplicit).nestedSequence(2, false).bytes();
    DatasetBytes privateSequence(EXS_LittleEndianImplicit);
    // The creator element reserves block 10 of the group, which is what ties element 1000 to that
    // creator; it must therefore come before the sequence.
    privateSequence.element(0x0009, 0x0010, "LO", "DCMTK_ANONYMIZER").header(0x0009, 0x1000, "SQ", kUndefinedLength);
    privateSequence.item().raw(inner).itemEnd().sequenceEnd();
    seeds.push_back({"private_sequence", fixtures::part10Bytes(EXS_LittleEndianImplicit, privateSequence.bytes())});

    DatasetBytes unknown(EXS_LittleEndianExplicit);
    // An unknown element of undefined length holds a sequence in implicit little endian even
    // inside an explicit file, so the implicit inner bytes belong here.
    unknown.header(0x0011, 0x1010, "UN", kUndefinedLength).item().raw(inner).itemEnd().sequenceEnd();
    seeds.push_back({"unknown_vr_sequence", fixtures::part10Bytes(EXS_LittleEndianExplicit, unknown.bytes())});

    DatasetBytes item(EXS_LittleEndianImplicit);
    // The item is built first because its complete size, 8 bytes of item header plus the inner
    // bytes, becomes the length of the element that wraps it.
    item.item(static_cast<std::uint32_t>(inner.size())).raw(inner);
    DatasetBytes asUN(EXS_LittleEndianExplicit);
    asUN.header(0x0040, 0xA730, "UN", static_cast<std::uint32_t>(item.bytes().size())).raw(item.bytes());
    seeds.push_back({"content_sequence_as_un", fixtures::part10Bytes(EXS_LittleEndianExplicit, asUN.bytes())});

    // Items that overrun their sequence, a reservation made twice, directory
    // records (whose items the toolkit reads without checking lengths).
    DatasetBytes overrun(EXS_LittleEndianExplicit);
    // The sequence claims 8 bytes, which the item's own header uses up, so the 12 bytes that the
    // item claims lie wholly outside it.
    overrun.header(0x0008, 0x1140, "SQ", 8).item(12).element(0x0008, 0x1150, "UI", "1.2.3.4");
    overrun.element(0x0009, 0x0010, "LO", "DCMTK_ANONYMIZER").element(0x0009, 0x0010, "LO", "OTHER");
    // The item claims 4 bytes, but the element that follows takes 12: 8 of header and 4 of value.
    overrun.header(0x0004, 0x1220, "SQ", kUndefinedLength).item(4);
    overrun.element(0x0004, 0x1400, "UL", std::string(4, '\0'));
    overrun.sequenceEnd();
    seeds.push_back({"overruns_and_reservations", fixtures::part10Bytes(EXS_LittleEndianExplicit, overrun.bytes())});

    // Open a few levels deep, then a private creator longer than the scan
    // reads, cut short: not followed, and read by the toolkit.
    DatasetBytes overlong(EXS_LittleEndianImplicit);
    // These levels are never closed, so the input ends while all five are still open.
    for (int level = 0; level < kDepth; ++level)
        overlong.header(0xFFFA, 0xFFFA, "SQ", kUndefinedLength).item();
    // The header announces 70000 bytes and 64 follow. Implicit syntax has a 32-bit length here;
    // the 16-bit length of an explicit LO could not hold this number.
    overlong.header(0x0009, 0x0010, "LO", 70000).raw(Bytes(64, 'A'));
    seeds.push_back({"overlong_private_creator", fixtures::part10Bytes(EXS_LittleEndianImplicit, overlong.bytes())});

    DatasetBytes meta(EXS_LittleEndianExplicit);
    // File meta information is explicit little endian whatever the dataset uses, so this element
    // is explicit while the inner bytes appended after it are implicit, as its value declares.
    meta.element(0x0002, 0x0010, "UI", UID_LittleEndianImplicitTransferSyntax);
    Bytes noGroupLength = fixtures::preambleBytes();
    noGroupLength.insert(noGroupLength.end(), meta.bytes().begin(), meta.bytes().end());
    noGroupLength.insert(noGroupLength.end(), inner.begin(), inner.end());
    seeds.push_back({"meta_without_group_length", noGroupLength});
    return seeds;
}

}  // namespace

// A name without a maker gives an empty list and no error. The names have to match those in
// kFuzzTargets, so a new target needs an entry in both tables.
std::vector<SeedInput> seedInputs(const std::string& target)
{
    // The table is built once, but the chosen maker runs on each call and writes its scratch files
    // again.
    static const std::map<std::string, std::function<std::vector<SeedInput>()>> kMakers = {
        {"analyze_pair", analyzePairSeeds},      {"command_line", commandLineSeeds},
        {"decimal_readers", decimalReaderSeeds}, {"series_writers", seriesWriterSeeds},
        {"nifti_reader", niftiReaderSeeds},      {"nesting_scan", nestingScanSeeds},
    };
    const auto maker = kMakers.find(target);
    return maker == kMakers.end() ? std::vector<SeedInput>() : maker->second();
}

}  // namespace slicegraft
