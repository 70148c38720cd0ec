// A loaded reference file holds every value but its pixel data, and knows
// when the file on disk is no longer the one it was loaded from.

#include "reference/reference_series.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/oflog/oflog.h>
#include <gtest/gtest.h>

#include "reference/series_loader.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// Private values longer than the toolkit reads at once (4096 bytes).
const DcmTagKey kPrivateCreator(0x0009, 0x0010);
// Element 0x1001 lies in the private block 0x10, which the creator element (0009,0010) reserves,
// so the two tags have to change together.
const DcmTagKey kLongPrivateValue(0x0009, 0x1001);
constexpr std::size_t kLongValueBytes = 10240;
constexpr std::size_t kNestedValueBytes = 6000;

// Byte i is seed + 7 * i, cut to 8 bits: with seed 1, byte 2 is 15 and byte 37 is 260 - 256 = 4.
// Neighbouring bytes differ, and the seed keeps the top-level value apart from the nested one.
std::vector<Uint8> pattern(std::size_t count, Uint8 seed)
{
    std::vector<Uint8> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<Uint8>(seed + i * 7);
    return bytes;
}

// The creator goes in first, and the long value follows only if that worked. The value
// representation is given outright because a private tag has none in the standard dictionary. The
// pattern is a temporary that lives until the end of the statement; the item keeps its own copy.
bool putLongValue(DcmItem& item, std::size_t count, Uint8 seed)
{
    return item.putAndInsertString(kPrivateCreator, "SLICEGRAFT TEST").good() &&
        item.putAndInsertUint8Array(DcmTag(kLongPrivateValue, EVR_OB), pattern(count, seed).data(), count).good();
}

// A 64 x 64 reference file (8 KiB of pixel data) with a long private value at
// the top level and another inside a sequence item.
bool writeFileWithLongValues(const std::string& path)
{
    fixtures::SeriesOptions options;
    // 64 * 64 * 2 = 8192 bytes of pixel data, more than the 4096 read at once, so it can stay
    // unread after loading.
    options.rows = 64;
    options.columns = 64;
    if (!fixtures::writeReferenceFile(path, options, 0))
        return false;
    DcmFileFormat file;
    // All values are brought into memory first, so the later save does not depend on reading the
    // source file.
    if (file.loadFile(path.c_str()).bad() || file.loadAllDataIntoMemory().bad())
        return false;
    // In the call below, -2 asks the toolkit to append a new item to the sequence.
    DcmDataset* dataset = file.getDataset();
    DcmItem* nested = nullptr;
    if (!putLongValue(*dataset, kLongValueBytes, 1) ||
        dataset->findOrCreateSequenceItem(DCM_ReferencedImageSequence, nested, -2).bad() || nested == nullptr ||
        !putLongValue(*nested, kNestedValueBytes, 2))
        return false;
    // Explicit syntax stores each value representation, so the private bytes come back as OB. The
    // file is written under another name and then renamed, so the source is never overwritten in
    // place.
    return file.saveFile((path + ".new").c_str(), EXS_LittleEndianExplicit).good() &&
        std::rename((path + ".new").c_str(), path.c_str()) == 0;
}

// Loads one file of folder through the series loader.
class LoadedReferenceTest : public testing::Test {
protected:
    ScratchFolder folder;
    ReferenceSeries series;

    void SetUp() override { OFLog::configure(OFLogger::OFF_LOG_LEVEL); }

    // Returns null unless exactly one file was loaded. The pointer leads into series, so it holds
    // only while the fixture lives and series is left alone.
    const ReferenceFile* load(const std::string& name)
    {
        SeriesRequest request;
        request.folder = folder.path();
        std::vector<std::string> list;
        if (!appendFileName(list, name.c_str(), name.size()))
            return nullptr;
        loadReferenceSeries(request, list, series);
        return series.count() == 1 ? &series[0] : nullptr;
    }
};

// Gives null for a missing item as well as a missing tag, so a test can check once. The element
// still belongs to the item.
DcmElement* elementOf(DcmItem* item, const DcmTagKey& tag)
{
    DcmElement* element = nullptr;
    if (item == nullptr || item->findAndGetElement(tag, element).bad())
        return nullptr;
    return element;
}

TEST_F(LoadedReferenceTest, EveryValueButThePixelDataIsReadAtLoad)
{
    ASSERT_TRUE(writeFileWithLongValues(folder.file("long.dcm")));
    const ReferenceFile* loaded = load("long.dcm");
    ASSERT_NE(loaded, nullptr);
    // Nothing may be read from the file after this.
    fs::remove(folder.file("long.dcm"));

    DcmDataset* dataset = loaded->file->getDataset();
    DcmElement* top = elementOf(dataset, kLongPrivateValue);
    ASSERT_NE(top, nullptr);
    // Has to be checked before getUint8Array, which would itself try to load a value not yet in
    // memory.
    EXPECT_TRUE(top->valueLoaded());
    DcmItem* item = nullptr;
    ASSERT_TRUE(dataset->findAndGetSequenceItem(DCM_ReferencedImageSequence, item, 0).good());
    DcmElement* nested = elementOf(item, kLongPrivateValue);
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->valueLoaded());
    Uint8* bytes = nullptr;
    ASSERT_TRUE(top->getUint8Array(bytes).good());
    EXPECT_EQ(std::vector<Uint8>(bytes, bytes + kLongValueBytes), pattern(kLongValueBytes, 1));

    DcmElement* pixels = elementOf(dataset, DCM_PixelData);
    ASSERT_NE(pixels, nullptr);
    EXPECT_FALSE(pixels->valueLoaded());
}

// change acts on the path after the file has been loaded; unchanged is the answer
// isUnchangedOnDisk must then give.
struct ChangeCase {
    const char* name;
    std::function<void(const std::string& path)> change;
    bool unchanged;
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

// A fixed time, far from any the test could meet by chance.
void setModified(const std::string& path, time_t seconds)
{
    // utimensat takes the access time first and the modification time second.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ChangedOnDiskTest : public LoadedReferenceTest, public testing::WithParamInterface<ChangeCase> { };

TEST_P(ChangedOnDiskTest, SeesWhetherTheFileIsAsLoaded)
{
    const std::string path = folder.file("a.dcm");
    ASSERT_TRUE(fixtures::writeReferenceFile(path, fixtures::SeriesOptions(), 0));
    // Comes before the load so that the loaded file records this time. The cases can then set it
    // again and leave a single difference to be noticed.
    setModified(path, 1000000000);
    const ReferenceFile* loaded = load("a.dcm");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->path, path);
    // Sets the baseline: a check that always reported a change would otherwise satisfy most of the
    // cases.
    EXPECT_TRUE(isUnchangedOnDisk(*loaded));
    GetParam().change(path);
    EXPECT_EQ(isUnchangedOnDisk(*loaded), GetParam().unchanged);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOnDiskTest,
    testing::Values(
        ChangeCase{"Untouched", [](const std::string&) {}, true},
        ChangeCase{"ReadAgain", [](const std::string& path) { DcmFileFormat().loadFile(path.c_str()); }, true},
        ChangeCase{"OneByteAppended",
                   [](const std::string& path) {
                       fs::resize_file(path, fs::file_size(path) + 1);
                       // Growing the file updates its time, so the old time is put back and only
                       // the size differs.
                       setModified(path, 1000000000);
                   },
                   false},
        ChangeCase{"ModificationTimeOnly", [](const std::string& path) { setModified(path, 1000000001); }, false},
        // The same bytes and time in another file put in its place.
        ChangeCase{"ReplacedByACopy",
                   [](const std::string& path) {
                       // The copy is made while the original still exists, so the two cannot share
                       // an inode number. Size, time and bytes are all equal, which leaves only
                       // the file's identity to tell them apart.
                       fs::copy_file(path, path + ".copy");
                       setModified(path + ".copy", 1000000000);
                       fs::rename(path + ".copy", path);
                   },
                   false},
        ChangeCase{"Removed", [](const std::string& path) { fs::remove(path); }, false},
        ChangeCase{"ReplacedByAPipe",
                   [](const std::string& path) {
                       // Opening a pipe for reading waits for a writer, so a check that opened the
                       // path first would hang here.
                       fs::remove(path);
                       ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                   },
                   false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST(ChangedOnDisk, AFileMadeInMemoryHasNothingToCompare)
{
    // With an empty path there is no file on disk to differ from, so the answer is unchanged; the
    // same goes for a value with no DICOM object at all.
    const ReferenceFile made{std::string(), FileIdentity(), std::make_unique<DcmFileFormat>()};
    EXPECT_TRUE(isUnchangedOnDisk(made));
    const ReferenceFile freed{};
    EXPECT_TRUE(isUnchangedOnDisk(freed));
}

}  // namespace

}  // namespace slicegraft
