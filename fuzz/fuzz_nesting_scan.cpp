#include <string>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvr.h>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "reference/nesting/nesting_depth_scan.h"
#include "reference/nesting/nesting_input.h"
#include "tests/fixtures/fixture_nesting.h"

namespace slicegraft {

namespace {

// The input's bytes, with a check that every read the scan asks for starts
// inside them (the copy it reads from stops at the input's end, which ASan
// watches too).
class CheckedSource : public NestingByteSource {
public:
    CheckedSource(const std::uint8_t* data, std::size_t size) : memory_(data, size), size_(size) { }

    std::uint64_t size() const override { return size_; }

    bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count, std::size_t& got) const override
    {
        requireThat(offset <= size_, "the scan reads only inside its input");
        const bool read = memory_.readAt(offset, out, count, got);
        requireThat(got <= count && offset + got <= size_, "a read stops at the input's end");
        return read;
    }

private:
    MemoryByteSource memory_;
    std::size_t size_;
};

bool sameScan(const NestingScan& a, const NestingScan& b)
{
    return a.verdict == b.verdict && a.deepest == b.deepest && a.parseEnd == b.parseEnd && a.followed == b.followed &&
        a.reachable == b.reachable;
}

// The toolkit's parse of the file at path: whether it loads, and how deep it
// nests.
bool toolkitLoads(const std::string& path, std::uint32_t& depth)
{
    DcmFileFormat file;
    const bool loaded =
        file.loadFile(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength, ERM_autoDetect).good();
    depth = fixtures::parsedNestingDepth(file);
    return loaded;
}

// A file the scan skips must be dangerous. Too deep: the toolkit's own parse
// of the file up to where the scan stopped (the header of the sequence one
// level past the limit) nests past the limit; its parse of the whole file
// takes the same steps up to there. Not followed: the bytes left from where
// the scan stopped could hold the levels that pass the limit. Where the scan
// stopped inside inflated bytes, the file's bytes do not show either.
void checkSkipIsDangerous(const std::uint8_t* data, std::size_t size, const NestingScan& scan)
{
    if (scan.verdict == NestingVerdict::Unreadable) {
        requireThat(!scan.followed, "only a file the scan does not follow is unreadable");
        if (!scan.inflated) {
            requireThat(scan.stoppedAt <= size, "the scan stops inside the file");
            const std::uint64_t levelsLeft = (size - scan.stoppedAt) / kMinNestingLevelBytes;
            requireThat(scan.deepest + levelsLeft > kMaxSequenceNesting,
                        "a file the scan does not follow is skipped only when its bytes left could pass the limit");
        }
        return;
    }
    requireThat(scan.followed, "a file is too deep only when the scan followed it there");
    if (scan.inflated)
        return;
    requireThat(scan.stoppedAt <= size, "the scan stops inside the file");
    const auto cut = static_cast<std::size_t>(scan.stoppedAt);
    // The cut file nests one level past the limit, which the toolkit takes.
    const NestingScan cutScan = scanNestingDepth(MemoryByteSource(data, cut), kMaxSequenceNesting + 1);
    requireThat(cutScan.verdict == NestingVerdict::WithinLimit && cutScan.deepest == kMaxSequenceNesting + 1,
                "the file cut where the scan stopped nests one level past the limit");
    const std::string path = scratchFolder() + "/nesting_cut.dcm";
    if (!writeWholeFile(path, data, cut))
        return;
    std::uint32_t depth = 0;
    toolkitLoads(path, depth);
    requireThat(depth > kMaxSequenceNesting, "the toolkit's parse of a file skipped as too deep nests past the limit");
}

// Sets the toolkit's conversion of UN to the dictionary's VR for the life of
// the object.
class UnknownVRConversion {
public:
    explicit UnknownVRConversion(bool on) : saved_(dcmEnableUnknownVRConversion.get())
    {
        dcmEnableUnknownVRConversion.set(on);
    }
    ~UnknownVRConversion() { dcmEnableUnknownVRConversion.set(saved_); }

private:
    OFBool saved_;
};

void checkScan(const std::uint8_t* data, std::size_t size)
{
    const CheckedSource source(data, size);
    const NestingScan scan = scanNestingDepth(source, kMaxSequenceNesting);
    requireThat((scan.verdict == NestingVerdict::TooDeep) == (scan.deepest > kMaxSequenceNesting),
                "a file is too deep exactly when its nesting passes the limit");
    requireThat(scan.deepest <= scan.reachable && scan.reachable <= kMaxSequenceNesting + 1,
                "the toolkit can reach what the scan saw, up to one level past the limit");
    requireThat((scan.verdict == NestingVerdict::WithinLimit) == (scan.reachable <= kMaxSequenceNesting),
                "a file is read exactly when the toolkit cannot nest past the limit");
    if (scan.verdict != NestingVerdict::WithinLimit) {
        checkSkipIsDangerous(data, size, scan);
        return;
    }
    if (scan.followed && scan.deepest > 0) {
        requireThat(sameScan(scanNestingDepth(source, scan.deepest), scan), "a limit at the deepest nesting admits it");
        requireThat(scanNestingDepth(source, scan.deepest - 1).verdict == NestingVerdict::TooDeep,
                    "a limit below the deepest nesting refuses it");
    }

    // The toolkit's own parse of what the scan lets through, as the loader
    // runs it: it must not crash, must nest no deeper than the scan found (or
    // than the bytes left allow where the scan stopped following), and must
    // load exactly when the scan foresees it.
    const std::string path = scratchFolder() + "/nesting.dcm";
    if (!writeWholeFile(path, data, size))
        return;
    requireThat(sameScan(scanFileNestingDepth(path, kMaxSequenceNesting), scan), "the file scans as its bytes do");
    std::uint32_t depth = 0;
    const bool loaded = toolkitLoads(path, depth);
    requireThat(depth <= scan.reachable, "the toolkit nests no deeper than the scan found it can");
    if (scan.parseEnd != ToolkitParseEnd::Undetermined)
        requireThat(loaded == (scan.parseEnd == ToolkitParseEnd::Loads),
                    "the toolkit loads exactly the files the scan foresees it loads");
}

}  // namespace

int fuzzNestingScan(const std::uint8_t* data, std::size_t size)
{
    silenceToolkitLog();
    // With and without the toolkit's conversion of UN elements, which makes
    // sequences of some values.
    for (const bool converting : {false, true}) {
        const UnknownVRConversion conversion(converting);
        checkScan(data, size);
    }
    return 0;
}

}  // namespace slicegraft
