/*
 * Brings the smallest and largest pixel value attributes of a dataset into line with its pixels.
 * describeWrittenPixels reads the signedness from the dataset, takes the image's range from the
 * words in memory and the series' range from the caller, and hands each to replaceRange. Pixel
 * words and Pixel Representation must therefore be final before the call.
 */
#include "writing/pixel_value_attributes.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "dicom/attribute_readers.h"

namespace slicegraft {

namespace {

constexpr unsigned short kSignedRepresentation = 1;

struct RangeTags {
    DcmTagKey smallest;
    DcmTagKey largest;
};

const RangeTags kImageTags = {DCM_SmallestImagePixelValue, DCM_LargestImagePixelValue};
const RangeTags kSeriesTags = {DCM_SmallestPixelValueInSeries, DCM_LargestPixelValueInSeries};

bool holdsEither(DcmItem* dataset, const RangeTags& tags)
{
    // Either tag will do, because replaceValue skips the one that is absent.
    return dataset->tagExists(tags.smallest) || dataset->tagExists(tags.largest);
}

// The pixel words the dataset holds in memory (the writers put them there
// before the save), as a range; empty when there are none.
PixelValueRange heldPixelRange(DcmItem* dataset)
{
    PixelValueRange range;
    DcmElement* element = nullptr;
    Uint16* words = nullptr;
    // Each test guards the next: the element is used only once found, its words only once
    // obtained. Any failure leaves the range empty, which the caller takes as nothing to describe.
    if (dataset->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || element == nullptr ||
        element->getUint16Array(words).bad() || words == nullptr)
        return range;
    range.add(words, element->getLength() / sizeof(Uint16));
    return range;
}

OFCondition replaceValue(DcmItem* dataset, const DcmTagKey& tag, std::int32_t value, bool signedPixels)
{
    if (!dataset->tagExists(tag))
        return EC_Normal;
    // Signedness picks both VR and cast, so a largest value of 40000 is stored whole as US, where
    // 16 signed bits end at 32767.
    if (signedPixels)
        return dataset->putAndInsertSint16(DcmTag(tag, EVR_SS), static_cast<Sint16>(value));
    return dataset->putAndInsertUint16(DcmTag(tag, EVR_US), static_cast<Uint16>(value));
}

bool replaceRange(DcmItem* dataset, const RangeTags& tags, const PixelValueRange& range, bool signedPixels,
                  std::string& reason)
{
    OFCondition put = replaceValue(dataset, tags.smallest, range.smallest(signedPixels), signedPixels);
    if (put.good())
        put = replaceValue(dataset, tags.largest, range.largest(signedPixels), signedPixels);
    if (put.bad())
        reason = put.text();
    return put.good();
}

}  // namespace

bool describeWrittenPixels(DcmItem* dataset, const PixelValueRange* seriesRange, std::string& reason)
{
    const bool signedPixels = readUint16(dataset, DCM_PixelRepresentation) == kSignedRepresentation;
    if (holdsEither(dataset, kImageTags)) {
        const PixelValueRange image = heldPixelRange(dataset);
        if (!image.empty() && !replaceRange(dataset, kImageTags, image, signedPixels, reason))
            return false;
    }
    // The image attributes are done by now, so a failure here leaves them updated.
    if (seriesRange != nullptr && !seriesRange->empty() && holdsEither(dataset, kSeriesTags))
        return replaceRange(dataset, kSeriesTags, *seriesRange, signedPixels, reason);
    return true;
}

}  // namespace slicegraft
