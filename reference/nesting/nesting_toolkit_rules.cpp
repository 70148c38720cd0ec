/*
 * Answers a scan's questions about DICOM data by running DCMTK's own code on small pieces of it.
 * makeToolkitElement turns a tag and length into an element, and the functions below it fill that
 * element, read its value or sort it by kind. Bytes reach the toolkit through a short-lived
 * in-memory stream. Nothing is kept between calls, but results depend on DCMTK's global options.
 */
#include "reference/nesting/nesting_toolkit_rules.h"

#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcistrmz.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcobject.h>
#include <dcmtk/dcmdata/dcvr.h>

namespace slicegraft {

namespace {

// The toolkit gives classes derived from its items the two rules the scan
// needs: which element a tag becomes, and how a stream's syntax is guessed.
class ItemRules : public DcmItem {
public:
    using DcmItem::checkTransferSyntax;
    using DcmItem::newDicomElement;
};

// A buffer stream over exactly these bytes, ended after them.
class ByteStream : public DcmInputBufferStream {
public:
    ByteStream(const std::uint8_t* bytes, std::size_t count)
    {
        setBuffer(bytes, static_cast<offile_off_t>(count));
        // Without the end mark, a stream that runs dry would look like one waiting for its next
        // buffer.
        setEos();
    }
};

}  // namespace

bool toolkitReadsAsScanned()
{
    // One differing option is enough for false. Options are read on each call, so a later change
    // shows in the next answer.
    return !dcmAcceptUnexpectedImplicitEncoding.get() && !dcmPreferVRFromDataDictionary.get() &&
        !dcmPreferLengthFieldSizeFromDataDictionary.get() && !dcmReadImplPrivAttribMaxLengthAsSQ.get() &&
        !dcmIgnoreParsingErrors.get() && dcmStopParsingAfterElement.get() == DCM_UndefinedTagKey &&
        !dcmIgnoreFileMetaInformationGroupLength.get() && !dcmReplaceWrongDelimitationItem.get() &&
        !dcmConvertUndefinedLengthOBOWtoSQ.get() && !dcmConvertVOILUTSequenceOWtoSQ.get() &&
        !dcmAutoDetectDatasetXfer.get() && !dcmZlibExpectRFC1950Encoding.get() &&
        !dcmUseExplLengthPixDataForEncTS.get();
}

E_TransferSyntax guessTransferSyntax(const std::uint8_t firstBytes[6])
{
    // Six bytes hold a 4-byte tag and the 2 bytes where explicit VR puts its VR.
    ByteStream stream(firstBytes, 6);
    ItemRules rules;
    return rules.checkTransferSyntax(stream);
}

OFCondition makeToolkitElement(DcmTag& tag, std::uint32_t length, DcmPrivateTagCache* creators, bool& readAsUN,
                               std::unique_ptr<DcmElement>& element)
{
    DcmElement* made = nullptr;
    OFBool asUN = OFFalse;
    const OFCondition status = ItemRules::newDicomElement(made, tag, length, creators, asUN);
    // Ownership passes before the status is looked at; when nothing was made, the caller's pointer
    // becomes empty.
    element.reset(made);
    readAsUN = asUN;
    return status;
}

bool fillToolkitElement(DcmElement& element, const std::uint8_t* bytes, std::size_t count, E_TransferSyntax syntax)
{
    ByteStream stream(bytes, count);
    element.transferInit();
    const OFCondition status = element.read(stream, syntax, EGL_noChange, DCM_MaxReadLength);
    element.transferEnd();
    return status.good();
}

bool readMetaGroupLength(DcmElement& element, std::uint32_t& length)
{
    Uint32 value = 0;
    // On failure the caller's length keeps its old value.
    if (element.getUint32(value).bad())
        return false;
    length = value;
    return true;
}

E_TransferSyntax namedTransferSyntax(DcmElement& element)
{
    if (element.ident() != EVR_UI)
        return EXS_Unknown;
    // Starts null, so a value that yields no string is looked up as no name, not through an unset
    // pointer.
    char* uid = nullptr;
    element.getString(uid);
    return DcmXfer(uid).getXfer();
}

ToolkitElementKind kindOf(const DcmElement& element)
{
    switch (element.ident()) {
    case EVR_SQ: return ToolkitElementKind::Sequence;
    // ident() tells what the toolkit made, not the VR in the stream: pixel data written as OB or
    // OW arrives here.
    case EVR_PixelData: return ToolkitElementKind::PixelData;
    default: return ToolkitElementKind::Value;
    }
}

}  // namespace slicegraft
