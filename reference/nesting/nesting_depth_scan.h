#ifndef SLICEGRAFT_REFERENCE_NESTING_NESTING_DEPTH_SCAN_H
#define SLICEGRAFT_REFERENCE_NESTING_NESTING_DEPTH_SCAN_H

#include <cstdint>
#include <string>

#include "reference/nesting/nesting_input.h"

namespace slicegraft {

// The deepest nesting of sequences that the loader lets the toolkit parse.
// The toolkit's parser recurses once per nested sequence and item: DCMTK
// 3.6.7 overflows the default 8 MB stack at 5,631 levels in the normal build
// and at 5,630 under ASan and UBSan (its library is the same in both), after
// about 1.5 KB per level; copying, saving and freeing a parsed file recurse
// less deeply per level than parsing it. 500 levels use under 1 MB of stack,
// more than 11 times below the overflow, while real files nest sequences a
// few levels deep (structured reports a few dozen at most).
constexpr std::uint32_t kMaxSequenceNesting = 500;

// A nesting level takes at least this many bytes of the stream: the tag and
// length of a sequence (its item's header comes on top, but for the last).
constexpr std::uint32_t kMinNestingLevelBytes = 8;

enum class NestingVerdict {
    WithinLimit,  // the toolkit's parse stays within the limit (the file may still be refused by it)
    TooDeep,      // a sequence nested deeper than the limit
    Unreadable,   // not a regular file, or the scan could not follow it and the bytes left could nest past the limit
};

// How the toolkit's own parse of the file ends, as the scan foresees it.
enum class ToolkitParseEnd {
    Loads,
    Refuses,
    Undetermined,  // the scan stopped before the end, or the deflate data break off
};

struct NestingScan {
    NestingVerdict verdict = NestingVerdict::Unreadable;
    // The deepest nesting of sequences seen (limit + 1 when too deep).
    std::uint32_t deepest = 0;
    // False when the scan stopped at what it does not follow, before the
    // toolkit's parse ends or passes the limit.
    bool followed = false;
    // The deepest nesting that the toolkit's parse can reach, up to limit + 1:
    // the deepest seen when followed; otherwise the deepest seen, or the levels
    // open where the scan stopped plus one for every kMinNestingLevelBytes of
    // the bytes left from there, whichever is deeper.
    std::uint32_t reachable = 0;
    ToolkitParseEnd parseEnd = ToolkitParseEnd::Undetermined;
    // The stream position where the scan stopped (when not followed, the
    // start of the element it did not follow, or 0 before the first): an
    // offset in the file, or when inflated, the offset of the deflated data
    // plus the inflated bytes.
    std::uint64_t stoppedAt = 0;
    bool inflated = false;
    // Why the parse ends early, or why the file was not followed; empty when
    // the toolkit loads the whole file.
    const char* reason = "";
};

// Walks a DICOM Part 10 stream (a 128-byte preamble, "DICM", the file meta
// information, then the data set in the meta's transfer syntax: implicit or
// explicit VR, little or big endian, or deflated) exactly as the toolkit's
// parser will, without recursing and without reading values, and finds the
// deepest nesting of sequences that the parser will reach, up to limit + 1.
//
// A stream that the toolkit refuses part way (cut short, lengths past its
// end, broken delimiters) is followed to the point where the toolkit stops:
// its parse cannot go deeper than the scan saw, so such a file is within the
// limit and goes to the toolkit, which refuses it as it always did. A file
// that holds what the scan does not follow (no DICM prefix, a sequence inside
// the file meta information, a private creator or meta value longer than
// 64 KiB, reading options of the toolkit changed from those it follows), or
// whose bytes cannot be read, is within the limit too when the bytes left
// from there cannot hold the levels that would pass it (see reachable);
// otherwise it is unreadable.
NestingScan scanNestingDepth(const NestingByteSource& source, std::uint32_t limit);

// The same for a file: opened without blocking, and unreadable unless it is a
// regular file.
NestingScan scanFileNestingDepth(const std::string& path, std::uint32_t limit);

}  // namespace slicegraft

#endif
