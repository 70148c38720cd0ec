#ifndef SLICEGRAFT_REFERENCE_NESTING_NESTING_TOOLKIT_RULES_H
#define SLICEGRAFT_REFERENCE_NESTING_NESTING_TOOLKIT_RULES_H

// The toolkit's own reading decisions that the nesting pre-scan follows:
// which element an encoded tag becomes, how the transfer syntax of a stream
// without one is guessed, what a small value says. Each is asked of the
// toolkit itself, so that the scan walks a file exactly as its parser will.

#include <cstddef>
#include <cstdint>
#include <memory>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcpcache.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace slicegraft {

// True when every reading option of the toolkit that changes how it walks a
// stream has the value that the scan follows. The scan reads the two options
// it does follow (conversion of UN to the dictionary's VR, and reading UN of
// undefined length as an implicit little endian sequence) as they are.
bool toolkitReadsAsScanned();

// The transfer syntax that the toolkit guesses from a stream's first six
// bytes when nothing names it.
E_TransferSyntax guessTransferSyntax(const std::uint8_t firstBytes[6]);

// What the toolkit makes of an element with this tag (its VR and private
// creator as the header reader set them) and length: the element it would
// read, or the condition that ends its reading. readAsUN tells that the value
// is read as implicit VR little endian (an UN element given its dictionary's
// VR).
OFCondition makeToolkitElement(DcmTag& tag, std::uint32_t length, DcmPrivateTagCache* creators, bool& readAsUN,
                               std::unique_ptr<DcmElement>& element);

// Reads the element's value from exactly these bytes, as the toolkit would
// read it from its stream.
bool fillToolkitElement(DcmElement& element, const std::uint8_t* bytes, std::size_t count, E_TransferSyntax syntax);

// The length that a File Meta Information Group Length element gives, as the
// toolkit takes it from the element it made.
bool readMetaGroupLength(DcmElement& element, std::uint32_t& length);

// The transfer syntax that a Transfer Syntax UID element names, as the toolkit
// takes it from the file meta information; EXS_Unknown when it names none.
E_TransferSyntax namedTransferSyntax(DcmElement& element);

// The kinds of element that the scan tells apart.
enum class ToolkitElementKind {
    Value,      // a value of its length, skipped by the scan
    Sequence,   // items, each a nested data set
    PixelData,  // a value, or encapsulated fragments when of undefined length
};
ToolkitElementKind kindOf(const DcmElement& element);

}  // namespace slicegraft

#endif
