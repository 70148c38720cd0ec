#include "writing/series_attributes.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

#include "writing/image_type.h"

namespace slicegraft {

namespace {

std::string textOf(DcmItem* dataset, const DcmTagKey& tag)
{
    OFString text;
    if (dataset->findAndGetOFStringArray(tag, text, OFFalse).bad())
        return std::string();
    return std::string(text.c_str(), text.length());
}

OFCondition putText(DcmItem* item, const DcmTagKey& tag, const std::string& value)
{
    return item->putAndInsertOFStringArray(tag, value.c_str(), OFTrue);
}

// One item naming the source: a new sequence in place of any the reference had.
OFCondition putSourceImageSequence(DcmItem* dataset, const SourceInstance& source)
{
    dataset->findAndDeleteElement(DCM_SourceImageSequence);
    if (source.sopClassUid.empty() || source.sopInstanceUid.empty())
        return EC_Normal;
    DcmItem* item = nullptr;
    OFCondition put = dataset->findOrCreateSequenceItem(DCM_SourceImageSequence, item);
    if (put.good() && item == nullptr)
        put = EC_MemoryExhausted;
    if (put.good())
        put = putText(item, DCM_ReferencedSOPClassUID, source.sopClassUid);
    if (put.good())
        put = putText(item, DCM_ReferencedSOPInstanceUID, source.sopInstanceUid);
    return put;
}

OFCondition putDerivation(DcmItem* dataset, const SeriesAttributes& attributes, const SourceInstance& source)
{
    ImageTypeChange change;
    change.derived = true;
    OFCondition put = putText(dataset, DCM_ImageType, changedImageType(textOf(dataset, DCM_ImageType), change));
    if (put.good())
        put = putText(dataset, DCM_DerivationDescription, attributes.derivationDescription);
    if (put.good())
        put = putSourceImageSequence(dataset, source);
    return put;
}

}  // namespace

SourceInstance sourceInstanceOf(DcmItem* dataset)
{
    SourceInstance source;
    if (dataset != nullptr) {
        source.sopClassUid = textOf(dataset, DCM_SOPClassUID);
        source.sopInstanceUid = textOf(dataset, DCM_SOPInstanceUID);
    }
    return source;
}

bool applySeriesAttributes(DcmItem* dataset, const SeriesAttributes& attributes, const SourceInstance& source,
                           std::string& reason)
{
    OFCondition put = EC_Normal;
    if (attributes.description)
        put = putText(dataset, DCM_SeriesDescription, *attributes.description);
    if (put.good() && attributes.number)
        put = putText(dataset, DCM_SeriesNumber, std::to_string(*attributes.number));
    if (put.good() && attributes.derived)
        put = putDerivation(dataset, attributes, source);
    if (put.bad())
        reason = put.text();
    return put.good();
}

}  // namespace slicegraft
