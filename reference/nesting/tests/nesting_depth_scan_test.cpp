#include "reference/nesting/nesting_depth_scan.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcobject.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "tests/fixtures/fixture_nesting.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace {

using fixtures::Bytes;
using fixtures::DatasetBytes;
using fixtures::kUndefinedLength;

constexpr std::uint32_t kLimit = kMaxSequenceNesting;
constexpr int kFarTooDeep = 10000;

// A file of the fixture generator, as bytes.
Bytes generatedFile(const std::function<void(fixtures::SeriesOptions&)>& shape)
{
    ScratchFolder folder;
    fixtures::SeriesOptions options;
    options.rows = 4;
    options.columns = 4;
    options.sliceCount = 1;
    shape(options);
    const std::string path = folder.file("generated.dcm");
    if (!fixtures::writeReferenceFile(path, options, 0))
        return {};
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes realistic(E_TransferSyntax syntax, int contentTreeDepth = 0)
{
    return generatedFile([=](fixtures::SeriesOptions& o) {
        o.modality = fixtures::Modality::CT;
        o.realisticExtras = true;
        o.transferSyntax = syntax;
        o.contentTreeDepth = contentTreeDepth;
    });
}

// The identifying elements of a small image, then more.
DatasetBytes image(E_TransferSyntax syntax)
{
    DatasetBytes data(syntax);
    data.element(0x0008, 0x0016, "UI", UID_MRImageStorage);
    data.element(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.2.1143.77.1");
    return data;
}

// A data set of the uncompressed syntax in which the deflated one stores it.
E_TransferSyntax datasetSyntaxOf(E_TransferSyntax syntax)
{
    return syntax == EXS_DeflatedLittleEndianExplicit ? EXS_LittleEndianExplicit : syntax;
}

Bytes nested(E_TransferSyntax syntax, int depth, bool definedLengths)
{
    return fixtures::part10Bytes(syntax, image(datasetSyntaxOf(syntax)).nestedSequence(depth, definedLengths).bytes());
}

Bytes cut(Bytes bytes, std::size_t dropped)
{
    bytes.resize(bytes.size() - std::min(dropped, bytes.size()));
    return bytes;
}

// Encapsulated pixel data whose fragments hold what looks like a sequence
// nested far too deep: fragments do not nest.
Bytes encapsulated(bool insideAnItem)
{
    const Bytes lookalike = DatasetBytes(EXS_LittleEndianExplicit).nestedSequence(kFarTooDeep, false).bytes();
    DatasetBytes pixels(EXS_LittleEndianExplicit);
    pixels.header(0x7FE0, 0x0010, "OB", kUndefinedLength).item(0).item(static_cast<std::uint32_t>(lookalike.size()));
    pixels.raw(lookalike).sequenceEnd();
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    if (insideAnItem)
        data.header(0x0088, 0x0200, "SQ", kUndefinedLength).item().raw(pixels.bytes()).itemEnd().sequenceEnd();
    else
        data.raw(pixels.bytes());
    return fixtures::part10Bytes(EXS_JPEGProcess14SV1, data.bytes());
}

// A data set nested 3 deep, stored as a deflate stream that stops after whole
// blocks, or as one that breaks at its first block.
Bytes deflatedThat(bool breaks)
{
    const Bytes data = image(EXS_LittleEndianExplicit).nestedSequence(3, false).bytes();
    // A final block of the reserved type: the inflater refuses it at once.
    const Bytes deflated = breaks ? Bytes{0x07, 0x00} : fixtures::rawDeflate(data, true);
    Bytes bytes = fixtures::part10Header(EXS_DeflatedLittleEndianExplicit);
    bytes.insert(bytes.end(), deflated.begin(), deflated.end());
    return bytes;
}

// The meta information's elements as given, after the preamble.
Bytes withMeta(const DatasetBytes& meta, const Bytes& dataset)
{
    Bytes bytes = fixtures::preambleBytes();
    bytes.insert(bytes.end(), meta.bytes().begin(), meta.bytes().end());
    bytes.insert(bytes.end(), dataset.begin(), dataset.end());
    return bytes;
}

Bytes metaWithASequence()
{
    DatasetBytes meta(EXS_LittleEndianExplicit);
    meta.element(0x0002, 0x0010, "UI", UID_LittleEndianExplicitTransferSyntax);
    meta.header(0x0002, 0x0020, "SQ", kUndefinedLength).item().itemEnd().sequenceEnd();
    return withMeta(meta, image(EXS_LittleEndianExplicit).bytes());
}

// No group length: the meta runs while tags of group 0002 follow.
Bytes metaWithoutGroupLength()
{
    DatasetBytes meta(EXS_LittleEndianExplicit);
    meta.element(0x0002, 0x0010, "UI", UID_LittleEndianImplicitTransferSyntax);
    return withMeta(meta, image(EXS_LittleEndianImplicit).nestedSequence(2, true).bytes());
}

// A private sequence that only its private creator makes one in implicit VR:
// without the creator, the same bytes are a value of unknown VR.
Bytes privateSequence(bool withCreator)
{
    const Bytes inner = DatasetBytes(EXS_LittleEndianImplicit).nestedSequence(2, true).bytes();
    DatasetBytes item(EXS_LittleEndianImplicit);
    item.item(static_cast<std::uint32_t>(inner.size())).raw(inner);
    DatasetBytes data = image(EXS_LittleEndianImplicit);
    if (withCreator)
        data.element(0x0009, 0x0010, "LO", "DCMTK_ANONYMIZER");
    data.header(0x0009, 0x1000, "SQ", static_cast<std::uint32_t>(item.bytes().size())).raw(item.bytes());
    return fixtures::part10Bytes(EXS_LittleEndianImplicit, data.bytes());
}

// UN of undefined length, as an archive forwards an unknown sequence: its
// items are implicit VR little endian, whatever the file's syntax.
Bytes unknownSequence()
{
    const Bytes inner = DatasetBytes(EXS_LittleEndianImplicit).nestedSequence(3, false).bytes();
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.header(0x0011, 0x1010, "UN", kUndefinedLength).item().raw(inner).itemEnd().sequenceEnd();
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

// A Content Sequence stored as UN of defined length: a sequence only when the
// toolkit gives UN its dictionary's VR.
Bytes contentSequenceAsUN()
{
    const Bytes inner = DatasetBytes(EXS_LittleEndianImplicit).nestedSequence(2, true).bytes();
    DatasetBytes item(EXS_LittleEndianImplicit);
    item.item(static_cast<std::uint32_t>(inner.size())).raw(inner);
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.header(0x0040, 0xA730, "UN", static_cast<std::uint32_t>(item.bytes().size())).raw(item.bytes());
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

Bytes itemDelimiterThenDeepSequence()
{
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.itemEnd().nestedSequence(kFarTooDeep, false);
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

Bytes valuePastTheEnd()
{
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.header(0x0010, 0x0010, "PN", 1000).raw({'D', 'o', 'e'});
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

// An item of defined length whose element claims more than the item holds.
Bytes elementLongerThanItsItem()
{
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.header(0x0008, 0x1140, "SQ", kUndefinedLength).item(12).header(0x0008, 0x1150, "UI", 40);
    data.raw(Bytes(40, '1')).sequenceEnd();
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

Bytes trailingBytes()
{
    Bytes bytes = fixtures::part10Bytes(EXS_LittleEndianExplicit, image(EXS_LittleEndianExplicit).bytes());
    bytes.insert(bytes.end(), {0x08, 0x00, 0x20});
    return bytes;
}

Bytes metaCutShort()
{
    const Bytes bytes = fixtures::part10Bytes(EXS_LittleEndianExplicit, image(EXS_LittleEndianExplicit).bytes());
    return Bytes(bytes.begin(), bytes.begin() + 150);
}

Bytes noPrefix()
{
    Bytes bytes = realistic(EXS_LittleEndianExplicit);
    bytes[128] = 'X';
    return bytes;
}

// The CT files of some de-identified series: empty private elements, an
// empty private creator among them, after the last private block.
Bytes emptyPrivateElements(E_TransferSyntax syntax)
{
    return generatedFile([=](fixtures::SeriesOptions& o) {
        o.modality = fixtures::Modality::CT;
        o.realisticExtras = true;
        o.emptyPrivateElements = true;
        o.transferSyntax = syntax;
    });
}

// An item of undefined length holding values of length 0: an empty private
// creator (which reserves nothing, so the block's element that follows is a
// value of unknown VR in implicit VR, not the sequence its bytes hold), an
// empty sequence and a sequence holding one empty item.
Bytes emptyValuesInAnItem(E_TransferSyntax syntax)
{
    const Bytes inner = DatasetBytes(EXS_LittleEndianImplicit).nestedSequence(2, true).bytes();
    DatasetBytes privateItem(EXS_LittleEndianImplicit);
    privateItem.item(static_cast<std::uint32_t>(inner.size())).raw(inner);
    DatasetBytes data = image(syntax);
    data.header(0x0008, 0x1140, "SQ", kUndefinedLength).item();
    data.header(0x0008, 0x1150, "UI", 0).header(0x0009, 0x0010, "LO", 0);
    data.header(0x0009, 0x1000, "UN", static_cast<std::uint32_t>(privateItem.bytes().size())).raw(privateItem.bytes());
    data.header(0x0018, 0x1012, "DA", 0).header(0x0040, 0x0260, "SQ", 0);
    data.header(0x0040, 0x0275, "SQ", kUndefinedLength).item(0).sequenceEnd();
    data.itemEnd().sequenceEnd();
    return fixtures::part10Bytes(syntax, data.bytes());
}

// The file ends right after the header of an empty private creator.
Bytes emptyCreatorEndsTheFile()
{
    DatasetBytes data = image(EXS_LittleEndianExplicit);
    data.header(0x0009, 0x0010, "LO", 0);
    return fixtures::part10Bytes(EXS_LittleEndianExplicit, data.bytes());
}

// The meta names no transfer syntax (an empty UID): the data set's is guessed.
Bytes emptyTransferSyntaxInTheMeta()
{
    DatasetBytes meta(EXS_LittleEndianExplicit);
    meta.header(0x0002, 0x0010, "UI", 0);
    return withMeta(meta, image(EXS_LittleEndianImplicit).nestedSequence(2, false).bytes());
}

// Sequences of undefined length open depth deep, then a private creator
// longer than the scan reads (70,000 bytes, UN in explicit VR) of which only
// padding bytes are left: the file ends inside its value.
constexpr std::uint32_t kOverlongCreatorBytes = 70000;
Bytes cutInsideAnOverlongCreator(E_TransferSyntax syntax, int depth, std::size_t padding)
{
    DatasetBytes data = image(datasetSyntaxOf(syntax));
    for (int level = 0; level < depth; ++level)
        data.header(0xFFFA, 0xFFFA, "SQ", kUndefinedLength).item();
    data.header(0x0009, 0x0010, "UN", kOverlongCreatorBytes).raw(Bytes(padding, 'A'));
    return fixtures::part10Bytes(syntax, data.bytes());
}

struct ScanCase {
    const char* name;
    std::function<Bytes()> bytes;
    std::uint32_t limit;
    NestingVerdict verdict;
    std::uint32_t deepest;
    ToolkitParseEnd parseEnd;
    // Set when the scan does not follow the file to its end: the deepest
    // nesting the toolkit's parse can reach from the bytes left. Otherwise the
    // scan follows the file, and the toolkit reaches no deeper than seen.
    std::optional<std::uint32_t> reachable = std::nullopt;
};

void PrintTo(const ScanCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr auto kWithin = NestingVerdict::WithinLimit;
constexpr auto kTooDeep = NestingVerdict::TooDeep;
constexpr auto kUnreadable = NestingVerdict::Unreadable;
constexpr auto kLoads = ToolkitParseEnd::Loads;
constexpr auto kRefuses = ToolkitParseEnd::Refuses;
constexpr auto kUndetermined = ToolkitParseEnd::Undetermined;

const ScanCase kCases[] = {
    // Files as the toolkit writes them, sequences one level deep.
    {"explicit_little_endian", [] { return realistic(EXS_LittleEndianExplicit); }, kLimit, kWithin, 1, kLoads},
    {"implicit_little_endian", [] { return realistic(EXS_LittleEndianImplicit); }, kLimit, kWithin, 1, kLoads},
    {"explicit_big_endian", [] { return realistic(EXS_BigEndianExplicit); }, kLimit, kWithin, 1, kLoads},
    {"deflated", [] { return realistic(EXS_DeflatedLittleEndianExplicit); }, kLimit, kWithin, 1, kLoads},
    {"no_sequence", [] { return generatedFile([](fixtures::SeriesOptions&) {}); }, kLimit, kWithin, 0, kLoads},

    // Exactly at the limit and one past it, undefined lengths (the toolkit's
    // writer) and defined lengths (written byte by byte).
    {"explicit_at_the_limit", [] { return realistic(EXS_LittleEndianExplicit, kLimit); }, kLimit, kWithin, kLimit,
     kLoads},
    {"explicit_past_the_limit", [] { return realistic(EXS_LittleEndianExplicit, kLimit + 1); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"implicit_at_the_limit", [] { return realistic(EXS_LittleEndianImplicit, kLimit); }, kLimit, kWithin, kLimit,
     kLoads},
    {"implicit_past_the_limit", [] { return realistic(EXS_LittleEndianImplicit, kLimit + 1); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"big_endian_at_the_limit", [] { return realistic(EXS_BigEndianExplicit, kLimit); }, kLimit, kWithin, kLimit,
     kLoads},
    {"big_endian_past_the_limit", [] { return realistic(EXS_BigEndianExplicit, kLimit + 1); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"deflated_at_the_limit", [] { return realistic(EXS_DeflatedLittleEndianExplicit, kLimit); }, kLimit, kWithin,
     kLimit, kLoads},
    {"deflated_past_the_limit", [] { return realistic(EXS_DeflatedLittleEndianExplicit, kLimit + 1); }, kLimit,
     kTooDeep, kLimit + 1, kUndetermined},
    {"defined_lengths_explicit_at_the_limit", [] { return nested(EXS_LittleEndianExplicit, kLimit, true); }, kLimit,
     kWithin, kLimit, kLoads},
    {"defined_lengths_explicit_past_the_limit", [] { return nested(EXS_LittleEndianExplicit, kLimit + 1, true); },
     kLimit, kTooDeep, kLimit + 1, kUndetermined},
    {"defined_lengths_implicit_at_the_limit", [] { return nested(EXS_LittleEndianImplicit, kLimit, true); }, kLimit,
     kWithin, kLimit, kLoads},
    {"defined_lengths_big_endian_past_the_limit", [] { return nested(EXS_BigEndianExplicit, kLimit + 1, true); },
     kLimit, kTooDeep, kLimit + 1, kUndetermined},
    {"defined_lengths_deflated_at_the_limit", [] { return nested(EXS_DeflatedLittleEndianExplicit, kLimit, true); },
     kLimit, kWithin, kLimit, kLoads},
    // The limit itself: a file nested 500 deep is read, one nested 501 deep
    // is skipped.
    {"nested_500_deep_is_read", [] { return realistic(EXS_LittleEndianExplicit, 500); }, kMaxSequenceNesting, kWithin,
     500, kLoads},
    {"nested_501_deep_is_skipped", [] { return realistic(EXS_LittleEndianExplicit, 501); }, kMaxSequenceNesting,
     kTooDeep, 501, kUndetermined},
    {"small_limit_at", [] { return nested(EXS_LittleEndianExplicit, 3, false); }, 3, kWithin, 3, kLoads},
    {"small_limit_past", [] { return nested(EXS_LittleEndianExplicit, 4, false); }, 3, kTooDeep, 4, kUndetermined},

    // Nested 10,000 deep: the toolkit's parser would overflow its stack.
    {"far_too_deep_explicit", [] { return nested(EXS_LittleEndianExplicit, kFarTooDeep, false); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"far_too_deep_implicit", [] { return nested(EXS_LittleEndianImplicit, kFarTooDeep, false); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"far_too_deep_big_endian", [] { return nested(EXS_BigEndianExplicit, kFarTooDeep, false); }, kLimit, kTooDeep,
     kLimit + 1, kUndetermined},
    {"far_too_deep_deflated", [] { return nested(EXS_DeflatedLittleEndianExplicit, kFarTooDeep, false); }, kLimit,
     kTooDeep, kLimit + 1, kUndetermined},
    {"far_too_deep_defined_lengths", [] { return nested(EXS_LittleEndianExplicit, kFarTooDeep, true); }, kLimit,
     kTooDeep, kLimit + 1, kUndetermined},

    // Encapsulated pixel data: fragments are values, whatever they hold.
    {"encapsulated_pixel_data", [] { return encapsulated(false); }, kLimit, kWithin, 0, kLoads},
    {"encapsulated_pixel_data_in_an_item", [] { return encapsulated(true); }, kLimit, kWithin, 1, kLoads},

    // Cut short and lengths past the end: followed to where the toolkit
    // stops, and no deeper.
    {"cut_inside_the_nesting", [] { return cut(nested(EXS_LittleEndianExplicit, 50, false), 50 * 16 + 6); }, kLimit,
     kWithin, 50, kRefuses},
    {"cut_inside_the_nesting_defined_lengths", [] { return cut(nested(EXS_LittleEndianExplicit, 50, true), 700); },
     kLimit, kWithin, 16, kRefuses},
    {"cut_inside_the_pixel_data", [] { return cut(realistic(EXS_LittleEndianExplicit), 8); }, kLimit, kWithin, 1,
     kRefuses},
    {"cut_inside_the_meta", metaCutShort, kLimit, kWithin, 0, kRefuses},
    {"value_past_the_end", valuePastTheEnd, kLimit, kWithin, 0, kRefuses},
    {"element_longer_than_its_item", elementLongerThanItsItem, kLimit, kWithin, 1, kRefuses},
    {"trailing_bytes", trailingBytes, kLimit, kWithin, 0, kRefuses},
    {"deflate_data_cut_short", [] { return deflatedThat(false); }, kLimit, kWithin, 3, kRefuses},
    {"deflate_data_broken", [] { return deflatedThat(true); }, kLimit, kWithin, 0, kUndetermined},

    // How the toolkit decides what is a sequence.
    {"private_sequence_by_its_creator", [] { return privateSequence(true); }, kLimit, kWithin, 3, kLoads},
    {"private_value_without_a_creator", [] { return privateSequence(false); }, kLimit, kWithin, 0, kLoads},
    {"unknown_vr_of_undefined_length", unknownSequence, kLimit, kWithin, 4, kLoads},
    {"content_sequence_stored_as_un", contentSequenceAsUN, kLimit, kWithin, 0, kLoads},
    {"item_delimiter_ends_the_data_set", itemDelimiterThenDeepSequence, kLimit, kWithin, 0, kLoads},
    {"meta_without_group_length", metaWithoutGroupLength, kLimit, kWithin, 2, kLoads},

    // Values of length 0: the toolkit reads none of their bytes.
    {"empty_private_creator_explicit", [] { return emptyPrivateElements(EXS_LittleEndianExplicit); }, kLimit, kWithin,
     1, kLoads},
    {"empty_private_creator_implicit", [] { return emptyPrivateElements(EXS_LittleEndianImplicit); }, kLimit, kWithin,
     1, kLoads},
    {"empty_private_creator_big_endian", [] { return emptyPrivateElements(EXS_BigEndianExplicit); }, kLimit, kWithin, 1,
     kLoads},
    {"empty_private_creator_deflated", [] { return emptyPrivateElements(EXS_DeflatedLittleEndianExplicit); }, kLimit,
     kWithin, 1, kLoads},
    {"empty_values_in_an_item_explicit", [] { return emptyValuesInAnItem(EXS_LittleEndianExplicit); }, kLimit, kWithin,
     2, kLoads},
    {"empty_values_in_an_item_implicit", [] { return emptyValuesInAnItem(EXS_LittleEndianImplicit); }, kLimit, kWithin,
     2, kLoads},
    {"empty_private_creator_ends_the_file", emptyCreatorEndsTheFile, kLimit, kWithin, 0, kLoads},
    {"empty_transfer_syntax_in_the_meta", emptyTransferSyntaxInTheMeta, kLimit, kWithin, 2, kLoads},

    // Not followed: read by the toolkit unless the levels open where the scan
    // stopped plus one per 8 bytes left from there pass the limit.
    {"no_dicm_prefix", noPrefix, 3, kUnreadable, 0, kUndetermined, 4},
    {"no_dicm_prefix_too_short_to_pass_the_limit", noPrefix, kLimit, kWithin, 0, kUndetermined,
     static_cast<std::uint32_t>(noPrefix().size() / 8)},
    {"sequence_in_the_meta", metaWithASequence, 3, kUnreadable, 0, kUndetermined, 4},
    {"sequence_in_the_meta_too_short_to_pass_the_limit", metaWithASequence, kLimit, kWithin, 0, kUndetermined,
     static_cast<std::uint32_t>((metaWithASequence().size() - (128 + 4 + 28)) / 8)},
    // Open 490 deep, cut inside a private creator the scan does not read:
    // from its 8-byte header (implicit VR) or 12-byte one (UN, explicit VR),
    // 80 bytes left hold 10 more levels (500: read), 88 bytes 11 (501).
    {"cut_creator_implicit_cannot_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_LittleEndianImplicit, 490, 80 - 8); }, kLimit, kWithin, 490,
     kUndetermined, 500},
    {"cut_creator_implicit_could_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_LittleEndianImplicit, 490, 88 - 8); }, kLimit, kUnreadable, 490,
     kUndetermined, 501},
    {"cut_creator_explicit_cannot_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_LittleEndianExplicit, 490, 80 - 12); }, kLimit, kWithin, 490,
     kUndetermined, 500},
    {"cut_creator_explicit_could_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_LittleEndianExplicit, 490, 88 - 12); }, kLimit, kUnreadable, 490,
     kUndetermined, 501},
    // The inflated bytes left are counted.
    {"cut_creator_deflated_cannot_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_DeflatedLittleEndianExplicit, 490, 80 - 12); }, kLimit, kWithin, 490,
     kUndetermined, 500},
    {"cut_creator_deflated_could_pass_the_limit",
     [] { return cutInsideAnOverlongCreator(EXS_DeflatedLittleEndianExplicit, 490, 88 - 12); }, kLimit, kUnreadable,
     490, kUndetermined, 501},
};

class NestingScanTable : public testing::TestWithParam<ScanCase> {
protected:
    static void SetUpTestSuite() { OFLog::configure(OFLogger::OFF_LOG_LEVEL); }
};

// The toolkit's own parse of the bytes, as the loader runs it.
struct ToolkitParse {
    bool loaded = false;
    std::uint32_t depth = 0;
};

ToolkitParse parseWithToolkit(const std::string& path)
{
    DcmFileFormat file;
    ToolkitParse parse;
    parse.loaded = file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect).good();
    parse.depth = fixtures::parsedNestingDepth(file);
    return parse;
}

TEST_P(NestingScanTable, FindsTheToolkitsDepth)
{
    const ScanCase& c = GetParam();
    const Bytes bytes = c.bytes();
    ASSERT_FALSE(bytes.empty());

    const NestingScan scan = scanNestingDepth(MemoryByteSource(bytes.data(), bytes.size()), c.limit);
    EXPECT_EQ(scan.verdict, c.verdict) << scan.reason;
    EXPECT_EQ(scan.deepest, c.deepest) << scan.reason;
    EXPECT_EQ(scan.parseEnd, c.parseEnd) << scan.reason;
    EXPECT_EQ(scan.followed, !c.reachable) << scan.reason;
    EXPECT_EQ(scan.reachable, c.reachable.value_or(c.deepest)) << scan.reason;

    // The file gives what its bytes give.
    ScratchFolder folder;
    const std::string path = folder.file("case.dcm");
    ASSERT_TRUE(writeTextFile(path, std::string(bytes.begin(), bytes.end())));
    const NestingScan fromFile = scanFileNestingDepth(path, c.limit);
    EXPECT_EQ(fromFile.verdict, scan.verdict);
    EXPECT_EQ(fromFile.deepest, scan.deepest);
    EXPECT_EQ(fromFile.parseEnd, scan.parseEnd);
    EXPECT_EQ(fromFile.reachable, scan.reachable);

    // The toolkit agrees: it loads what the scan says it loads, and nests no
    // deeper than the scan found (or, where the scan stopped following, than
    // the bytes left allow).
    if (scan.verdict == NestingVerdict::WithinLimit) {
        const ToolkitParse parse = parseWithToolkit(path);
        EXPECT_LE(parse.depth, scan.reachable);
        if (scan.parseEnd != ToolkitParseEnd::Undetermined) {
            EXPECT_EQ(parse.loaded, scan.parseEnd == ToolkitParseEnd::Loads);
        }
        if (parse.loaded && scan.followed) {
            EXPECT_EQ(parse.depth, scan.deepest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NestingScanTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Sets a toolkit option for the life of the object.
class ToolkitOption {
public:
    ToolkitOption(OFGlobal<OFBool>& option, bool value) : option_(option), saved_(option.get()) { option_.set(value); }
    ~ToolkitOption() { option_.set(saved_); }

private:
    OFGlobal<OFBool>& option_;
    OFBool saved_;
};

TEST(NestingScan, FollowsTheConversionOfUnknownVRs)
{
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    const Bytes bytes = contentSequenceAsUN();
    const ToolkitOption converting(dcmEnableUnknownVRConversion, true);
    const NestingScan scan = scanNestingDepth(MemoryByteSource(bytes.data(), bytes.size()), kLimit);
    EXPECT_EQ(scan.verdict, NestingVerdict::WithinLimit);
    EXPECT_EQ(scan.deepest, 3u);
    EXPECT_EQ(scan.parseEnd, ToolkitParseEnd::Loads);

    ScratchFolder folder;
    const std::string path = folder.file("un.dcm");
    ASSERT_TRUE(writeTextFile(path, std::string(bytes.begin(), bytes.end())));
    const ToolkitParse parse = parseWithToolkit(path);
    EXPECT_TRUE(parse.loaded);
    EXPECT_EQ(parse.depth, 3u);
}

// The whole file is left to the toolkit's other reading: skipped when its
// bytes could nest past the limit, read otherwise.
TEST(NestingScan, DoesNotFollowOtherReadingOptions)
{
    const Bytes bytes = realistic(EXS_LittleEndianExplicit);
    const ToolkitOption lenient(dcmIgnoreParsingErrors, true);
    const MemoryByteSource source(bytes.data(), bytes.size());
    const auto levelsInTheFile = static_cast<std::uint32_t>(bytes.size() / 8);

    const NestingScan small = scanNestingDepth(source, levelsInTheFile - 1);
    EXPECT_EQ(small.verdict, NestingVerdict::Unreadable);
    EXPECT_FALSE(small.followed);
    EXPECT_EQ(small.reachable, levelsInTheFile);

    const NestingScan enough = scanNestingDepth(source, levelsInTheFile);
    EXPECT_EQ(enough.verdict, NestingVerdict::WithinLimit);
    EXPECT_FALSE(enough.followed);
    EXPECT_EQ(enough.reachable, levelsInTheFile);
    EXPECT_EQ(enough.parseEnd, ToolkitParseEnd::Undetermined);
}

TEST(NestingScan, OnlyRegularFilesAreRead)
{
    ScratchFolder folder;
    const std::string fifo = folder.file("fifo.dcm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(scanFileNestingDepth(fifo, kLimit).verdict, NestingVerdict::Unreadable);
    EXPECT_EQ(scanFileNestingDepth(folder.path(), kLimit).verdict, NestingVerdict::Unreadable);
    EXPECT_EQ(scanFileNestingDepth(folder.file("missing.dcm"), kLimit).verdict, NestingVerdict::Unreadable);
}

}  // namespace

}  // namespace slicegraft
