#include "reference/nesting/nesting_depth_scan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcobject.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include "common/files.h"
#include "reference/nesting/nesting_input.h"
#include "reference/nesting/nesting_toolkit_rules.h"

namespace slicegraft {

namespace {

constexpr std::size_t kPreambleBytes = 128;
constexpr std::uint8_t kDicomPrefix[] = {'D', 'I', 'C', 'M'};
constexpr std::size_t kPrefixedPreambleBytes = kPreambleBytes + sizeof kDicomPrefix;
// The toolkit reads the file meta information only when at least one group
// length element's worth of bytes follows the prefix.
constexpr std::size_t kGroupLengthElementBytes = 12;
// The toolkit guesses a transfer syntax from a tag and a VR.
constexpr std::size_t kSyntaxGuessBytes = 6;
constexpr std::size_t kTagBytes = 4;
constexpr std::size_t kVrBytes = 2;
constexpr std::size_t kReservedBytes = 2;
constexpr std::size_t kShortLengthBytes = 2;
constexpr std::size_t kLongLengthBytes = 4;
constexpr std::size_t kItemHeaderBytes = kTagBytes + kLongLengthBytes;
constexpr std::size_t kMaxElementHeaderBytes = kTagBytes + kVrBytes + kReservedBytes + kLongLengthBytes;
// Values the scan hands to the toolkit to read (private creators, the meta's
// group length and transfer syntax) are at most this long.
constexpr std::size_t kMaxKeptValueBytes = NestingInput::kWindowBytes;
// Private creator elements: (gggg,0010) to (gggg,00FF) of an odd group.
constexpr Uint16 kFirstReservation = 0x0010;
constexpr Uint16 kLastReservation = 0x00FF;
// Private elements from (gggg,1000) on belong to a reserved block.
constexpr Uint16 kFirstReservedElement = 0x1000;

// A transfer syntax, as the header reader needs it.
struct Syntax {
    E_TransferSyntax id = EXS_Unknown;
    bool explicitVR = false;
    bool bigEndian = false;
};

Syntax syntaxOf(E_TransferSyntax id)
{
    const DcmXfer syntax(id);
    return {id, syntax.isExplicitVR(), syntax.getByteOrder() == EBO_BigEndian};
}

std::uint16_t word(const std::uint8_t* bytes, bool bigEndian)
{
    return bigEndian ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
                     : static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

std::uint32_t doubleWord(const std::uint8_t* bytes, bool bigEndian)
{
    const std::uint32_t first = word(bytes, bigEndian);
    const std::uint32_t second = word(bytes + 2, bigEndian);
    return bigEndian ? (first << 16 | second) : (second << 16 | first);
}

bool isReservation(const DcmTagKey& tag)
{
    return (tag.getGroup() & 1) != 0 && tag.getElement() >= kFirstReservation && tag.getElement() <= kLastReservation;
}

// The toolkit tells the file meta information from the data set by the group
// of the next tag, in either byte order.
bool isMetaGroup(const std::uint8_t bytes[2])
{
    return (bytes[0] == 0x02 && bytes[1] == 0x00) || (bytes[0] == 0x00 && bytes[1] == 0x02);
}

enum class Container { Meta, Dataset, Item, DirectoryRecord };

// An open data set: the file meta information, the data set, or an item.
struct ItemLevel {
    Container container;
    Syntax syntax;
    std::uint32_t length;  // DCM_UndefinedLength for the data set and undefined-length items
    std::uint64_t start;   // stream position of its first element
    std::unique_ptr<DcmPrivateTagCache> creators;
    std::vector<DcmTagKey> reservations;  // private creator tags already met
};

// An open sequence of items.
struct SequenceLevel {
    std::uint32_t length;
    std::uint64_t start;
    Syntax itemSyntax;
    bool directoryRecords;
};

struct ElementHeader {
    DcmTag tag;
    std::uint32_t length = 0;
};

// How one step of the toolkit's reading ends.
enum class Step {
    Done,         // the element, item or sequence step was read; reading goes on
    EndOfStream,  // the stream ended where the toolkit takes it for the end of the data set or item
    ItemEnd,      // an item delimiter ends the data set or item
    Stopped,      // the scan has its outcome
};

// The toolkit counts the bytes of a container in 32 bits.
std::uint32_t bytesSince(const NestingInput& input, std::uint64_t start)
{
    return static_cast<std::uint32_t>(input.tell() - start);
}

// For the steps that return whether reading goes on: it does not once the
// scan has its outcome.
bool stop(Step)
{
    return false;
}

// Walks the stream with explicit stacks of open data sets and sequences, step
// by step as the toolkit's recursive parser reads it.
class Scanner {
public:
    Scanner(const NestingByteSource& source, std::uint32_t limit) : input_(source), limit_(limit) { }

    NestingScan run()
    {
        E_TransferSyntax named = EXS_Unknown;
        if (!toolkitReadsAsScanned())
            notFollowed("the toolkit's reading options differ from those the scan follows");
        else if (readPrefix() && readMeta(named) && startDataset(named))
            walkDataset();
        return result_;
    }

private:
    bool readPrefix()
    {
        std::uint8_t prefix[kPrefixedPreambleBytes];
        if (!input_.read(prefix, sizeof prefix) ||
            std::memcmp(prefix + kPreambleBytes, kDicomPrefix, sizeof kDicomPrefix) != 0)
            return stop(notFollowed("no DICM prefix after the preamble"));
        return true;
    }

    // The file meta information, read as the toolkit reads it: in the syntax
    // its first bytes suggest, up to the end its group length gives, or while
    // tags of group 0002 follow.
    bool readMeta(E_TransferSyntax& named)
    {
        if (!input_.has(kGroupLengthElementBytes))
            return stop(refuse("file meta information cut short"));
        std::uint8_t first[kSyntaxGuessBytes];
        input_.peek(first, sizeof first);
        ItemLevel meta{
            Container::Meta, syntaxOf(guessTransferSyntax(first)), DCM_UndefinedLength, input_.tell(), nullptr, {}};
        bool namedSeen = false;
        // The toolkit takes the first Transfer Syntax UID (its value was kept).
        const auto noteSyntax = [&](const ElementHeader& header, const std::unique_ptr<DcmElement>& element) {
            if (!namedSeen && header.tag == DCM_TransferSyntaxUID && element) {
                namedSeen = true;
                named = namedTransferSyntax(*element);
            }
        };

        // The first element gives the group length when it is one.
        enum class Start { GroupLength, NoGroupLength, NoMeta, Ended };
        Start start = Start::NoMeta;
        std::uint32_t length = DCM_UndefinedLength;
        std::uint32_t transferred = 0;
        std::uint8_t group[2];
        if (input_.peek(group, sizeof group) && isMetaGroup(group)) {
            ElementHeader header;
            std::unique_ptr<DcmElement> element;
            Step step = readHeader(meta, header);
            if (step == Step::Done) {
                const std::uint32_t headerBytes = bytesSince(input_, meta.start);
                step = readElement(meta, header, element);
                transferred = headerBytes + header.length;
            }
            if (step == Step::Stopped)
                return false;
            start = Start::Ended;
            if (step == Step::Done) {
                noteSyntax(header, element);
                start = Start::NoGroupLength;
                std::uint32_t groupLength = 0;
                if (header.tag == DCM_FileMetaInformationGroupLength && header.length > 0) {
                    if (!element || !readMetaGroupLength(*element, groupLength))
                        return stop(refuse("file meta information group length unreadable"));
                    start = Start::GroupLength;
                    length = groupLength + transferred;
                }
            }
        }

        if (length != 0 && (start == Start::GroupLength || start == Start::NoGroupLength)) {
            while (!input_.eos()) {
                if (length == DCM_UndefinedLength) {
                    if (!input_.peek(group, sizeof group))
                        return stop(refuse("file meta information cut short"));
                    if (!isMetaGroup(group))
                        break;
                } else if (transferred >= length) {
                    break;
                }
                ElementHeader header;
                std::unique_ptr<DcmElement> element;
                Step step = readHeader(meta, header);
                if (step == Step::Done)
                    step = readElement(meta, header, element);
                if (step == Step::Stopped)
                    return false;
                if (step != Step::Done)
                    break;
                noteSyntax(header, element);
                transferred = bytesSince(input_, meta.start);
            }
        }
        return true;
    }

    bool startDataset(E_TransferSyntax named)
    {
        if (input_.eos())
            return stop(datasetRead());
        E_TransferSyntax id = named;
        if (id == EXS_Unknown) {
            std::uint8_t first[kSyntaxGuessBytes];
            if (!input_.peek(first, sizeof first))
                return stop(refuse("data set cut short"));
            id = guessTransferSyntax(first);
        }
        const DcmXfer syntax(id);
        if (syntax.getStreamCompression() == ESC_zlib) {
            if (!input_.startInflating()) {
                // What the deflated bytes left hold is not known.
                return stop(notFollowed("the inflater cannot start", false));
            }
        } else if (syntax.getStreamCompression() != ESC_none) {
            return stop(refuse("stream compression the toolkit does not read"));
        }
        encapsulated_ = syntax.isEncapsulated();
        items_.push_back({Container::Dataset, syntaxOf(id), DCM_UndefinedLength, input_.tell(), nullptr, {}});
        return true;
    }

    void walkDataset()
    {
        while (!items_.empty()) {
            const bool inSequence = sequences_.size() == items_.size();
            if ((inSequence ? stepSequence() : stepItem()) == Step::Stopped)
                return;
        }
        datasetRead();
    }

    // One element of the innermost data set or item, or its end.
    Step stepItem()
    {
        ItemLevel& level = items_.back();
        if (bytesSince(input_, level.start) >= level.length)
            return closeItem();
        ElementHeader header;
        Step step = readHeader(level, header);
        if (step == Step::Done) {
            if (level.container == Container::Dataset && header.tag == DCM_PixelData && !pixelDataSeen_) {
                pixelDataSeen_ = true;
                pixelDataLength_ = header.length;
            }
            std::unique_ptr<DcmElement> element;
            step = readElement(level, header, element);
        }
        if (step == Step::EndOfStream || step == Step::ItemEnd)
            return closeItem();
        return step;
    }

    Step closeItem()
    {
        items_.pop_back();
        return Step::Done;
    }

    // One item of the innermost sequence, or its end.
    Step stepSequence()
    {
        const SequenceLevel& sequence = sequences_.back();
        if (bytesSince(input_, sequence.start) >= sequence.length) {
            sequences_.pop_back();
            return Step::Done;
        }
        if (input_.eos())
            return refuse("sequence without its delimiter at the end of the stream");
        std::uint8_t bytes[kItemHeaderBytes];
        if (!input_.read(bytes, sizeof bytes))
            return refuse("item header cut short");
        const bool bigEndian = sequence.itemSyntax.bigEndian;
        const DcmTag tag(word(bytes, bigEndian), word(bytes + 2, bigEndian));
        const std::uint32_t length = doubleWord(bytes + kTagBytes, bigEndian);
        if (tag.getEVR() != EVR_na)
            return refuse("element where a sequence needs an item");
        if (tag == DCM_SequenceDelimitationItem) {
            sequences_.pop_back();
            return Step::Done;
        }
        if (tag != DCM_Item)
            return refuse("delimiter where a sequence needs an item");
        const Container container = sequence.directoryRecords ? Container::DirectoryRecord : Container::Item;
        items_.push_back({container, sequence.itemSyntax, length, input_.tell(), nullptr, {}});
        return Step::Done;
    }

    // The tag, VR and length of the next element, with the toolkit's checks.
    Step readHeader(const ItemLevel& level, ElementHeader& header)
    {
        const Syntax& syntax = level.syntax;
        if (input_.eos())
            return Step::EndOfStream;
        elementStart_ = input_.tell();
        std::uint8_t bytes[kMaxElementHeaderBytes];
        const std::size_t got = input_.peekSome(bytes, sizeof bytes);
        if (got < (syntax.explicitVR ? kTagBytes + kVrBytes : kTagBytes))
            return refuse("element header cut short");
        header.tag.set(word(bytes, syntax.bigEndian), word(bytes + 2, syntax.bigEndian));
        header.tag.lookupVRinDictionary();
        DcmEVR vr = header.tag.getEVR();
        std::size_t at = kTagBytes;
        if (syntax.explicitVR && vr != EVR_na) {
            const char name[kVrBytes + 1] = {static_cast<char>(bytes[at]), static_cast<char>(bytes[at + 1]), '\0'};
            DcmVR stated(vrNamed(name));
            // The toolkit's own repair of a known writer's fault.
            if (!stated.isStandard() && header.tag == DCM_PixelData && std::strncmp(name, "OX", kVrBytes) == 0)
                stated.setVR(EVR_OW);
            header.tag.setVR(stated);
            vr = stated.getEVR();
            at += kVrBytes;
        }
        if ((header.tag.getGroup() & 1) != 0 && header.tag.getElement() >= kFirstReservedElement && level.creators) {
            if (const char* creator = level.creators->findPrivateCreator(header.tag)) {
                header.tag.setPrivateCreator(creator);
                if (!syntax.explicitVR) {
                    header.tag.lookupVRinDictionary();
                    vr = header.tag.getEVR();
                }
            }
        }
        const bool longLength = !syntax.explicitVR || vr == EVR_na;
        const bool reserved = !longLength && DcmVR(vr).usesExtendedLengthEncoding();
        if (reserved)
            at += kReservedBytes;
        const std::size_t field = longLength || reserved ? kLongLengthBytes : kShortLengthBytes;
        if (got < at + field)
            return refuse("element header cut short");
        header.length =
            field == kShortLengthBytes ? word(bytes + at, syntax.bigEndian) : doubleWord(bytes + at, syntax.bigEndian);
        input_.consume(at + field);
        return checkAgainstItem(level, header);
    }

    // The VR that the toolkit reads from two characters: its search of its
    // table of names, remembered for the few names a file uses.
    DcmEVR vrNamed(const char name[kVrBytes + 1])
    {
        const auto key =
            static_cast<std::uint16_t>(static_cast<std::uint8_t>(name[0]) << 8 | static_cast<std::uint8_t>(name[1]));
        for (const auto& known : vrNames_)
            if (known.first == key)
                return known.second;
        const DcmEVR vr = DcmVR(name).getEVR();
        vrNames_.emplace_back(key, vr);
        return vr;
    }

    // An item of defined length must hold its elements' values.
    Step checkAgainstItem(const ItemLevel& level, const ElementHeader& header)
    {
        if (level.container != Container::Item || level.length == DCM_UndefinedLength ||
            header.length == DCM_UndefinedLength)
            return Step::Done;
        const std::int64_t left =
            static_cast<std::int64_t>(level.length) - static_cast<std::int64_t>(input_.tell() - level.start);
        if (left < 0)
            return header.tag == DCM_SequenceDelimitationItem ? refuse("sequence delimiter inside an item")
                                                              : Step::Done;
        return static_cast<std::int64_t>(header.length) > left ? refuse("element longer than its item") : Step::Done;
    }

    // The element that the toolkit makes of the header, and its value.
    Step readElement(ItemLevel& level, ElementHeader& header, std::unique_ptr<DcmElement>& element)
    {
        const bool keep = keepsValue(level, header);
        if (!keep && isPlainValueVR(header.tag.getEVR()))
            return skipValue(header);
        bool readAsUN = false;
        const OFCondition made = makeToolkitElement(header.tag, header.length, level.creators.get(), readAsUN, element);
        if (made == EC_ItemEnd)
            return Step::ItemEnd;
        if (made.bad() || !element)
            return refuse("element the toolkit does not read here");
        const Syntax valueSyntax = readAsUN ? syntaxOf(EXS_LittleEndianImplicit) : level.syntax;
        switch (kindOf(*element)) {
        case ToolkitElementKind::Sequence:
            if (level.container == Container::Meta)
                return notFollowed("a sequence in the file meta information");
            return openSequence(header,
                                readsItemsAsUN(header, readAsUN) ? syntaxOf(EXS_LittleEndianImplicit) : valueSyntax);
        case ToolkitElementKind::PixelData:
            if (header.length == DCM_UndefinedLength)
                return readFragments(valueSyntax);
            break;
        case ToolkitElementKind::Value: break;
        }
        return keep ? keepValue(level, header, *element, valueSyntax) : skipValue(header);
    }

    // The VRs of which the toolkit makes a plain value, whatever the tag and
    // length: the scan need not ask it.
    static bool isPlainValueVR(DcmEVR vr)
    {
        switch (vr) {
        case EVR_AE:
        case EVR_AS:
        case EVR_AT:
        case EVR_CS:
        case EVR_DA:
        case EVR_DS:
        case EVR_DT:
        case EVR_FD:
        case EVR_FL:
        case EVR_IS:
        case EVR_LO:
        case EVR_LT:
        case EVR_PN:
        case EVR_SH:
        case EVR_SL:
        case EVR_SS:
        case EVR_ST:
        case EVR_TM:
        case EVR_UC:
        case EVR_UI:
        case EVR_UL:
        case EVR_UR:
        case EVR_US:
        case EVR_UT: return true;
        default: return false;
        }
    }

    // UN given its dictionary's VR, and UN of undefined length, hold items in
    // implicit VR little endian.
    static bool readsItemsAsUN(const ElementHeader& header, bool readAsUN)
    {
        const DcmEVR vr = header.tag.getEVR();
        const bool unknown = vr == EVR_UN || vr == EVR_UNKNOWN || vr == EVR_UNKNOWN2B;
        return readAsUN || (unknown && header.length == DCM_UndefinedLength && dcmEnableCP246Support.get());
    }

    // A value, as the toolkit reads one: whole, or the end of the stream
    // right before a value of length 0.
    Step skipValue(const ElementHeader& header)
    {
        if (input_.eos())
            return header.length > 0 ? refuse("value cut short") : Step::EndOfStream;
        return input_.skip(header.length) ? Step::Done : refuse("value runs past the end of the stream");
    }

    // A value that the toolkit's reading depends on, read by the toolkit from
    // its bytes.
    Step keepValue(ItemLevel& level, const ElementHeader& header, DcmElement& element, const Syntax& valueSyntax)
    {
        if (input_.eos())
            return header.length > 0 ? refuse("value cut short") : Step::EndOfStream;
        if (header.length > kMaxKeptValueBytes)
            return notFollowed("a private creator or file meta value longer than 64 KiB");
        // The toolkit reads nothing for an empty value: the element it made
        // stays empty (and an empty private creator reserves nothing).
        if (header.length > 0) {
            std::vector<std::uint8_t> value(header.length);
            if (!input_.read(value.data(), value.size()))
                return refuse("value runs past the end of the stream");
            if (!fillToolkitElement(element, value.data(), value.size(), valueSyntax.id))
                return notFollowed("a value the toolkit cannot take from memory");
        }
        if (level.container != Container::Meta) {
            if (!level.creators)
                level.creators.reset(new DcmPrivateTagCache());
            level.creators->updateCache(&element);
        }
        return Step::Done;
    }

    // The values that the toolkit's reading depends on: the meta's group
    // length and transfer syntax, and the first private creator of each
    // reservation in a data set or item (the toolkit keeps the first of two).
    static bool keepsValue(ItemLevel& level, const ElementHeader& header)
    {
        if (level.container == Container::Meta)
            return header.tag == DCM_FileMetaInformationGroupLength || header.tag == DCM_TransferSyntaxUID;
        if (!isReservation(header.tag))
            return false;
        const DcmTagKey key(header.tag.getGroup(), header.tag.getElement());
        if (std::find(level.reservations.begin(), level.reservations.end(), key) != level.reservations.end())
            return false;
        level.reservations.push_back(key);
        return true;
    }

    // Encapsulated pixel data: fragments up to a sequence delimiter, none of
    // them nested.
    Step readFragments(const Syntax& syntax)
    {
        if (input_.eos())
            return Step::EndOfStream;
        const std::uint64_t start = input_.tell();
        while (bytesSince(input_, start) < DCM_UndefinedLength) {
            if (input_.eos())
                return refuse("encapsulated pixel data without their delimiter");
            std::uint8_t bytes[kItemHeaderBytes];
            if (!input_.read(bytes, sizeof bytes))
                return refuse("fragment header cut short");
            const DcmTag tag(word(bytes, syntax.bigEndian), word(bytes + 2, syntax.bigEndian));
            const std::uint32_t length = doubleWord(bytes + kTagBytes, syntax.bigEndian);
            if (tag.getEVR() != EVR_na)
                return refuse("element among the fragments of encapsulated pixel data");
            if (tag == DCM_SequenceDelimitationItem)
                return Step::Done;
            if (tag != DCM_Item)
                return refuse("item delimiter among the fragments of encapsulated pixel data");
            if (input_.eos())
                return length > 0 ? refuse("fragment cut short") : Step::EndOfStream;
            if (!input_.skip(length))
                return refuse("fragment runs past the end of the stream");
        }
        return Step::Done;
    }

    // The toolkit enters the sequence even when the stream ends right there.
    Step openSequence(const ElementHeader& header, const Syntax& itemSyntax)
    {
        if (sequences_.size() >= limit_)
            return tooDeep();
        result_.deepest = std::max(result_.deepest, static_cast<std::uint32_t>(sequences_.size() + 1));
        if (input_.eos())
            return Step::EndOfStream;
        sequences_.push_back({header.length, input_.tell(), itemSyntax, header.tag == DCM_DirectoryRecordSequence});
        return Step::Done;
    }

    // The toolkit's last check of a data set it has read.
    Step datasetRead()
    {
        if (encapsulated_ && pixelDataSeen_ && pixelDataLength_ != DCM_UndefinedLength)
            return refuse("native pixel data in an encapsulated transfer syntax");
        noteStop();
        result_.followed = true;
        result_.reachable = result_.deepest;
        result_.verdict = NestingVerdict::WithinLimit;
        result_.parseEnd = input_.inflateFailed() ? ToolkitParseEnd::Undetermined : ToolkitParseEnd::Loads;
        result_.reason = input_.inflateFailed() ? "the deflate data break off" : "";
        return Step::Stopped;
    }

    // The toolkit stops reading here and refuses the file: within the limit,
    // unless the bytes could not be read at all.
    Step refuse(const char* why)
    {
        if (input_.readFailed())
            return notFollowed("the file could not be read");
        noteStop();
        result_.followed = true;
        result_.reachable = result_.deepest;
        result_.verdict = NestingVerdict::WithinLimit;
        if (input_.inflateFailed()) {
            result_.parseEnd = ToolkitParseEnd::Undetermined;
            result_.reason = "the deflate data break off";
        } else {
            result_.parseEnd = ToolkitParseEnd::Refuses;
            result_.reason = why;
        }
        return Step::Stopped;
    }

    // The toolkit reads on where the scan cannot follow: the file is skipped
    // only when the bytes left could still nest past the limit.
    Step notFollowed(const char* why, bool countable = true)
    {
        noteStop();
        result_.stoppedAt = std::min(elementStart_, result_.stoppedAt);
        result_.followed = false;
        result_.reachable = countable ? reachableNesting() : limit_ + 1;
        result_.verdict = result_.reachable > limit_ ? NestingVerdict::Unreadable : NestingVerdict::WithinLimit;
        result_.parseEnd = ToolkitParseEnd::Undetermined;
        result_.reason = why;
        return Step::Stopped;
    }

    // The levels open, plus one for each kMinNestingLevelBytes left from the
    // start of the element the scan stopped at (the start of the file when it
    // stopped before reading one), up to limit + 1.
    std::uint32_t reachableNesting()
    {
        const auto open = static_cast<std::uint32_t>(sequences_.size());
        const std::uint64_t levelsToPass = static_cast<std::uint64_t>(limit_) + 1 - open;
        const std::uint64_t bytesToPass = levelsToPass * kMinNestingLevelBytes;
        const std::uint64_t left = std::min(bytesLeft(bytesToPass), bytesToPass);
        return std::max(result_.deepest, open + static_cast<std::uint32_t>(left / kMinNestingLevelBytes));
    }

    // The bytes left from the element the scan stopped at, counted up to
    // enough of them; enough when they cannot be counted. Inflated bytes are
    // counted by inflating them.
    std::uint64_t bytesLeft(std::uint64_t enough)
    {
        if (!input_.inflating())
            return input_.sourceSize() > elementStart_ ? input_.sourceSize() - elementStart_ : 0;
        if (input_.readFailed())
            return enough;
        const std::uint64_t start = std::min(elementStart_, input_.tell());
        input_.skip(enough);
        return input_.readFailed() ? enough : input_.tell() - start;
    }

    // Where the scan stopped, before any counting of the bytes left.
    void noteStop()
    {
        result_.stoppedAt = input_.tell();
        result_.inflated = input_.inflating();
    }

    Step tooDeep()
    {
        noteStop();
        result_.followed = true;
        result_.reachable = limit_ + 1;
        result_.verdict = NestingVerdict::TooDeep;
        result_.parseEnd = ToolkitParseEnd::Undetermined;
        result_.deepest = limit_ + 1;
        result_.reason = "sequences nested deeper than the limit";
        return Step::Stopped;
    }

    NestingInput input_;
    std::uint32_t limit_;
    std::vector<ItemLevel> items_;
    std::vector<SequenceLevel> sequences_;
    bool encapsulated_ = false;
    bool pixelDataSeen_ = false;
    std::uint32_t pixelDataLength_ = 0;
    NestingScan result_;
    // Where the element being read starts; 0 before the first one (the
    // toolkit reads a file without the DICM prefix from its start).
    std::uint64_t elementStart_ = 0;
    std::vector<std::pair<std::uint16_t, DcmEVR>> vrNames_;
};

NestingScan unreadable(const char* why, std::uint32_t limit)
{
    NestingScan scan;
    scan.reachable = limit + 1;
    scan.reason = why;
    return scan;
}

}  // namespace

NestingScan scanNestingDepth(const NestingByteSource& source, std::uint32_t limit)
{
    try {
        return Scanner(source, limit).run();
    } catch (const std::exception&) {
        // Out of memory in the scan or the toolkit's element factory.
        return unreadable("out of memory", limit);
    }
}

NestingScan scanFileNestingDepth(const std::string& path, std::uint32_t limit)
{
    const OpenDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    const int descriptor = file.get();
    if (descriptor < 0)
        return unreadable("the file cannot be opened", limit);
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable("not a regular file", limit);
    const FileByteSource source(descriptor, static_cast<std::uint64_t>(status.st_size));
    return scanNestingDepth(source, limit);
}

}  // namespace slicegraft
