#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/file_contents.h"
#include "volume/nifti/gzip_cursor.h"
#include "volume/nifti/gzip_members.h"
#include "volume/nifti/nifti_reader.h"
#include "volume/tests/nifti_fixture_set.h"

namespace slicegraft {

namespace {

// Restart points as close as the cursor allows (deflate's 32 KiB window),
// so that the 2 MiB streams of the table hold several.
constexpr std::int64_t kCloseSpacing = std::int64_t{32} << 10;
// The bytes of a "slice" here: no divisor of anything in the streams.
constexpr std::size_t kSliceBytes = 50000;
// The bytes zlib is asked for at a time when it reads a file whole.
constexpr std::size_t kZlibBlockBytes = std::size_t{64} << 10;

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) { }
    ~OpenFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Everything a first pass gets from a gzip file: the bytes that arrived and
// how the data ended.
struct WholeRead {
    GzipOutcome outcome = GzipOutcome::kComplete;
    std::string message;
    Bytes bytes;
};

// zlib's reading of the whole file (GzipMembers): what the reader did
// before the cursor, and what it is to do still.
WholeRead readWithZlib(int fd)
{
    WholeRead whole;
    GzipMembers members;
    if (!members.start(fd))
        return whole;
    GzipRead read;
    do {
        const std::size_t before = whole.bytes.size();
        whole.bytes.resize(before + kZlibBlockBytes);
        read = members.read(whole.bytes.data() + before, kZlibBlockBytes);
        whole.bytes.resize(before + read.got);
    } while (read.outcome == GzipOutcome::kComplete);
    whole.outcome = read.outcome;
    whole.message = read.message;
    return whole;
}

// The cursor's first pass, a slice at a time in order, as the intensity pass
// reads.
WholeRead readForwards(GzipCursor& cursor)
{
    WholeRead whole;
    GzipRead read;
    do {
        const std::size_t before = whole.bytes.size();
        whole.bytes.resize(before + kSliceBytes);
        read = cursor.read(static_cast<std::int64_t>(before), whole.bytes.data() + before, kSliceBytes);
        whole.bytes.resize(before + read.got);
    } while (read.outcome == GzipOutcome::kComplete);
    whole.outcome = read.outcome;
    whole.message = read.message;
    return whole;
}

std::string streamPath(const std::string& name)
{
    return niftiFixturePath("gz_" + name + ".gz");
}

// The bytes of the stream at offset as the cursor reads them now.
Bytes readAt(GzipCursor& cursor, std::int64_t offset, std::size_t bytes)
{
    Bytes got(bytes);
    const GzipRead read = cursor.read(offset, got.data(), bytes);
    EXPECT_EQ(read.outcome, GzipOutcome::kComplete) << "at " << offset << ": " << read.message;
    got.resize(read.got);
    return got;
}

bool sameBytes(const Bytes& got, const Bytes& whole, std::int64_t offset)
{
    return offset + static_cast<std::int64_t>(got.size()) <= static_cast<std::int64_t>(whole.size()) &&
        std::equal(got.begin(), got.end(), whole.begin() + offset);
}

// Every slice of plain read through cursor, backwards, then out of order (a
// stride prime to the count, back and forth), each the bytes it holds there.
void readsEverySliceBackwardsAndOutOfOrder(GzipCursor& cursor, const Bytes& plain)
{
    const auto slices = static_cast<std::int64_t>(plain.size() / kSliceBytes);
    std::vector<std::int64_t> order;
    for (std::int64_t z = slices - 1; z >= 0; --z)
        order.push_back(z);
    for (std::int64_t i = 0; i < slices; ++i)
        order.push_back(i * 7 % slices);
    for (std::int64_t z : order) {
        const std::int64_t offset = z * static_cast<std::int64_t>(kSliceBytes);
        ASSERT_TRUE(sameBytes(readAt(cursor, offset, kSliceBytes), plain, offset)) << "slice " << z;
    }
}

struct StreamCase {
    const char* name;
    GzipOutcome outcome;  // of the first pass, zlib's as the cursor's
    const char* message;  // a part of zlib's message
};

// tests/fixtures/nifti_fixtures.py (gzip_streams) writes them.
const StreamCase kStreams[] = {
    // Whole: one member; five of every kind (levels 1, 0, 9, an empty one,
    // one with every optional header field), each a stream of its own; bytes
    // after the last member that are no member, which gzip readers ignore.
    {"one_member", GzipOutcome::kEnded, ""},
    {"several_members", GzipOutcome::kEnded, ""},
    {"then_zeros", GzipOutcome::kEnded, ""},
    {"then_text", GzipOutcome::kEnded, ""},
    // Cut short: in the data, in the trailer, in a second member.
    {"cut_in_data", GzipOutcome::kCut, ""},
    {"cut_in_trailer", GzipOutcome::kCut, ""},
    {"cut_in_second_header", GzipOutcome::kCut, ""},
    {"cut_in_second_data", GzipOutcome::kCut, ""},
    // Damaged: the check sums (ISIZE wrong with the CRC-32 right, in the
    // last member and in the first of two), the next member's header, the
    // data, garbage after the end that starts as a member would.
    {"bad_crc", GzipOutcome::kDamaged, "incorrect data check"},
    {"bad_isize", GzipOutcome::kDamaged, "incorrect length check"},
    {"bad_crc_first_member", GzipOutcome::kDamaged, "incorrect data check"},
    {"bad_isize_first_member", GzipOutcome::kDamaged, "incorrect length check"},
    {"bad_header_crc_second", GzipOutcome::kDamaged, "header crc mismatch"},
    {"reserved_flag_second", GzipOutcome::kDamaged, "unknown header flags set"},
    {"unknown_method_second", GzipOutcome::kDamaged, "unknown compression method"},
    {"corrupt_data", GzipOutcome::kDamaged, "invalid"},
    {"then_magic_and_junk", GzipOutcome::kDamaged, ""},
};

bool whole(const StreamCase& c)
{
    return c.outcome == GzipOutcome::kEnded;
}

// The second pass of the reader under a ceiling on what its decompression
// holds.
void readsTheVolumeZlibDecompresses(const std::string& path, std::int64_t ceiling)
{
    SCOPED_TRACE("ceiling " + std::to_string(ceiling));
    NiftiReader reader;
    ASSERT_TRUE(reader.open(path, 0, ceiling).ok());
    const NiftiVolumeInfo& info = reader.info();
    const auto sliceBytes = static_cast<std::size_t>(info.sliceBytes());
    const OpenFile file(path);
    const WholeRead zlib = readWithZlib(file.fd());
    ASSERT_EQ(zlib.outcome, GzipOutcome::kEnded);
    ASSERT_GE(static_cast<std::int64_t>(zlib.bytes.size()), info.volumeStart() + info.volumeBytes());

    Bytes slice(sliceBytes);
    for (std::int32_t z = 0; z < info.dims[2]; ++z)
        ASSERT_TRUE(reader.readRawSlice(z, slice.data(), slice.size()).ok()) << "slice " << z;
    std::vector<std::int32_t> order;
    for (std::int32_t z = info.dims[2] - 1; z >= 0; --z)
        order.push_back(z);
    for (std::int32_t i = 0; i < info.dims[2]; ++i)
        order.push_back(i * 37 % info.dims[2]);
    for (std::int32_t z : order) {
        ASSERT_TRUE(reader.readRawSlice(z, slice.data(), slice.size()).ok()) << "slice " << z;
        ASSERT_TRUE(sameBytes(slice, zlib.bytes, info.volumeStart() + info.sliceBytes() * z)) << "slice " << z;
    }
    EXPECT_LE(reader.heldBytes(), static_cast<std::size_t>(std::max(ceiling, 3 * GzipCursor::kDefaultSpacing)));
}

}  // namespace

// ISA-L streams the first pass; where it stops, zlib has the last word: the
// outcome, the message and the count of bytes that arrived are those the
// reader gave when zlib read everything.
TEST(GzipCursorStreams, TheFirstPassEndsAsZlibEndsIt)
{
    for (const StreamCase& c : kStreams) {
        SCOPED_TRACE(c.name);
        const OpenFile file(streamPath(c.name));
        ASSERT_GE(file.fd(), 0);
        const WholeRead zlib = readWithZlib(file.fd());
        EXPECT_EQ(zlib.outcome, c.outcome) << zlib.message;
        EXPECT_NE(zlib.message.find(c.message), std::string::npos) << zlib.message;

        GzipCursor cursor;
        ASSERT_TRUE(cursor.start(file.fd(), kCloseSpacing));
        const WholeRead streamed = readForwards(cursor);
        EXPECT_EQ(streamed.outcome, zlib.outcome) << streamed.message;
        EXPECT_EQ(streamed.message, zlib.message);
        EXPECT_EQ(streamed.bytes.size(), zlib.bytes.size());
        if (whole(c)) {
            EXPECT_TRUE(streamed.bytes == readFileBytes(niftiFixturePath(std::string("gz_") + c.name + ".plain")));
            EXPECT_EQ(cursor.finish().outcome, GzipOutcome::kEnded);
        }
    }
}

// The second pass asks for slices backwards or out of order: each restarts
// from the nearest point before it and reads what the first pass read, in
// memory that is the window and the points, whatever the order.
TEST(GzipCursorStreams, SlicesReadBackwardsAndOutOfOrderAreTheSlicesReadForwards)
{
    for (const StreamCase& c : kStreams) {
        if (!whole(c))
            continue;
        SCOPED_TRACE(c.name);
        const Bytes plain = readFileBytes(niftiFixturePath(std::string("gz_") + c.name + ".plain"));
        const OpenFile file(streamPath(c.name));
        GzipCursor cursor;
        ASSERT_TRUE(cursor.start(file.fd(), kCloseSpacing));
        ASSERT_EQ(readForwards(cursor).outcome, GzipOutcome::kEnded);
        EXPECT_GE(cursor.restartPointCount(), 4u) << "the stream is to hold points to restart from";
        const std::size_t heldAfterFirstPass = cursor.heldBytes();

        ASSERT_NO_FATAL_FAILURE(readsEverySliceBackwardsAndOutOfOrder(cursor, plain));
        EXPECT_EQ(cursor.heldBytes(), heldAfterFirstPass);
    }
}

// A read that starts exactly where a point resumes restarts there, and one
// that ends exactly there restarts from the point before: both with the
// 32 KiB of history that the deflate data refer back into. The slices are
// cut so that the first point falls on a slice boundary, then every point is
// met from behind.
TEST(GzipCursorStreams, ARestartPointOnASliceBoundaryReadsBothSlices)
{
    for (const char* name : {"one_member", "several_members"}) {
        SCOPED_TRACE(name);
        const Bytes plain = readFileBytes(niftiFixturePath(std::string("gz_") + name + ".plain"));
        const OpenFile file(streamPath(name));
        GzipCursor cursor;
        ASSERT_TRUE(cursor.start(file.fd(), kCloseSpacing));
        ASSERT_EQ(readForwards(cursor).outcome, GzipOutcome::kEnded);
        const std::vector<std::int64_t> points = cursor.restartPointOffsets();
        ASSERT_GE(points.size(), 2u);

        const auto sliceBytes = static_cast<std::size_t>(points[0]);
        for (std::int64_t z = static_cast<std::int64_t>(plain.size() / sliceBytes) - 1; z >= 0; --z) {
            const std::int64_t offset = z * static_cast<std::int64_t>(sliceBytes);
            ASSERT_TRUE(sameBytes(readAt(cursor, offset, sliceBytes), plain, offset)) << "slice " << z;
        }
        for (auto point = points.rbegin(); point != points.rend(); ++point) {
            const std::size_t bytes =
                std::min({kSliceBytes, static_cast<std::size_t>(*point),
                          static_cast<std::size_t>(plain.size()) - static_cast<std::size_t>(*point)});
            EXPECT_TRUE(sameBytes(readAt(cursor, *point, bytes), plain, *point)) << "from " << *point;
            EXPECT_TRUE(sameBytes(readAt(cursor, *point - static_cast<std::int64_t>(bytes), bytes), plain,
                                  *point - static_cast<std::int64_t>(bytes)))
                << "up to " << *point;
        }
    }
}

// A kept range (the last slices, the middle, all of it, one that runs past
// the end) is read from memory once the first pass has ended the stream
// whole: the slices within it cost no inflate, those outside restart from
// the points as before, and every slice, whatever the order, is the one the
// first pass read. The memory is the window, the points and the range.
TEST(GzipCursorStreams, AKeptRangeIsReadFromMemoryAfterTheFirstPass)
{
    struct KeptCase {
        const char* stream;
        std::size_t fromSlice;  // the range, in slices of kSliceBytes
        std::size_t slices;
    };
    const KeptCase cases[] = {
        {"one_member", 30, 12},  // the last slices (with the part slice at the end)
        {"one_member", 10, 5},
        {"several_members", 0, 1000},  // all, and past the end
        {"then_text", 20, 3},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(std::string(c.stream) + " from slice " + std::to_string(c.fromSlice));
        const Bytes plain = readFileBytes(niftiFixturePath(std::string("gz_") + c.stream + ".plain"));
        const OpenFile file(streamPath(c.stream));
        GzipCursor cursor;
        ASSERT_TRUE(cursor.start(file.fd(), kCloseSpacing));
        const auto from = static_cast<std::int64_t>(c.fromSlice * kSliceBytes);
        const auto bytes = static_cast<std::int64_t>(c.slices * kSliceBytes);
        cursor.keep(from, bytes);
        ASSERT_EQ(readForwards(cursor).outcome, GzipOutcome::kEnded);
        const auto size = static_cast<std::int64_t>(plain.size());
        ASSERT_LT(from, size) << "the range is to start within the stream";
        EXPECT_LE(cursor.heldBytes(),
                  GzipCursor::heldBytesAtMost(size, kCloseSpacing) + static_cast<std::size_t>(bytes));

        // Within the range, backwards: from memory.
        const std::int64_t inflatedByTheFirstPass = cursor.inflatedBytes();
        const std::int64_t keptEnd = std::min(from + bytes, size);
        for (std::int64_t at = keptEnd; at > from;) {
            const std::int64_t start = std::max(from, at - static_cast<std::int64_t>(kSliceBytes));
            ASSERT_TRUE(sameBytes(readAt(cursor, start, static_cast<std::size_t>(at - start)), plain, start))
                << "at " << start;
            at = start;
        }
        EXPECT_EQ(cursor.inflatedBytes(), inflatedByTheFirstPass);

        // Every slice, backwards then out of order, across the range's ends.
        ASSERT_NO_FATAL_FAILURE(readsEverySliceBackwardsAndOutOfOrder(cursor, plain));
        // A forward pass inflates what lies before the range once, and stops there.
        const std::int64_t beforeForwards = cursor.inflatedBytes();
        for (std::int64_t offset = 0; offset < keptEnd; offset += static_cast<std::int64_t>(kSliceBytes))
            readAt(cursor, offset, static_cast<std::size_t>(std::min<std::int64_t>(kSliceBytes, keptEnd - offset)));
        EXPECT_LE(cursor.inflatedBytes() - beforeForwards, from + 2 * kCloseSpacing + (std::int64_t{1} << 20));
    }
}

// A stream that did not end whole, its range kept: a read across its fault
// ends as the first pass ended, with the bytes zlib delivers before it.
TEST(GzipCursorStreams, AStreamThatEndsBadlyIsNotReadFromTheKeptBytes)
{
    for (const StreamCase& c : kStreams) {
        if (whole(c))
            continue;
        SCOPED_TRACE(c.name);
        const OpenFile file(streamPath(c.name));
        GzipCursor cursor;
        ASSERT_TRUE(cursor.start(file.fd(), kCloseSpacing));
        cursor.keep(0, std::int64_t{64} << 20);
        const WholeRead first = readForwards(cursor);
        ASSERT_NE(first.outcome, GzipOutcome::kEnded);
        const GzipRead again = cursor.read(0, nullptr, first.bytes.size() + kSliceBytes);
        EXPECT_EQ(again.outcome, first.outcome);
        EXPECT_EQ(again.message, first.message);
        EXPECT_EQ(again.got, first.bytes.size());
    }
}

// The reader's own spacing (4 MiB) on a 20 MiB volume: the slices of the
// second pass, backwards and out of order, are the bytes that zlib
// decompresses where the volume starts, read through the restart points
// alone (a ceiling below the window's), through points and 6 MiB of the last
// slices kept, and with the whole volume kept (the reader's own ceiling).
TEST(GzipCursorStreams, AVolumeReadBackwardsIsTheVolumeZlibDecompresses)
{
    const std::string path = niftiFixturePath("stream_restarts.nii.gz");
    NiftiReader probe;
    ASSERT_TRUE(probe.open(path, 0, 0).ok());
    const std::int64_t volumeEnd = probe.info().volumeStart() + probe.info().volumeBytes();
    const auto withoutKept =
        static_cast<std::int64_t>(GzipCursor::heldBytesAtMost(volumeEnd, GzipCursor::kDefaultSpacing));
    for (const std::int64_t ceiling :
         {std::int64_t{0}, withoutKept + (std::int64_t{6} << 20), NiftiReader::kGzipHeldCeiling})
        readsTheVolumeZlibDecompresses(path, ceiling);
}

}  // namespace slicegraft
