/*
 * Puts the series-level attributes into an output dataset and composes the texts that explain a
 * derived series. applySeriesAttributes works directly on the dataset and stops at the first
 * attribute that is refused; for a derived series it also rewrites Image Type, the derivation text
 * and the source reference. The Image Type rules work on plain strings, splitting at backslashes,
 * trimming and joining again, so they need no dataset. The phrase functions are plain string
 * builders too: a mapping phrase is made first and reaches derivationDescription as its
 * valueMapping.
 */
#include "writing/series_attributes.h"

#include <cstdio>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

namespace slicegraft {

namespace {

// A missing or unreadable attribute comes back as empty text, so callers cannot tell it from an
// empty one. The array form of the call returns all values joined by backslashes, which
// splitValues relies on.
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
    // Deleted before the UIDs are checked: a source without both UIDs leaves the output with no
    // sequence, not with the reference's old one. It also ensures that the item found or created
    // below is a fresh one.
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
    // The old Image Type is read while the argument is built, before putText replaces it.
    OFCondition put = putText(dataset, DCM_ImageType, changedImageType(textOf(dataset, DCM_ImageType), change));
    if (put.good())
        put = putText(dataset, DCM_DerivationDescription, attributes.derivationDescription);
    if (put.good())
        put = putSourceImageSequence(dataset, source);
    return put;
}

}  // namespace

// Call this before saveOutputInstance runs on the same dataset, because that replaces the SOP
// Instance UID and the source would then be the output itself.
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
    // An unset option leaves the reference's attribute alone, while a description that is set but
    // empty is still written. After a failure, attributes put earlier stay in the dataset; reason
    // is changed only on failure.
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

namespace {

constexpr const char* kDerivedValues[] = {"DERIVED", "SECONDARY"};
// The first two values say how the pixels came about; from the third on they
// describe the image.
constexpr std::size_t kFirstDescriptiveValue = 2;
constexpr const char* kMosaic = "MOSAIC";

// Empty values are kept so that positions hold: A\\B gives "A", "" and "B". Empty text gives no
// values at all, not one empty value.
std::vector<std::string> splitValues(const std::string& text)
{
    std::vector<std::string> values;
    if (text.empty())
        return values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t separator = text.find('\\', start);
        values.push_back(text.substr(start, separator - start));
        if (separator == std::string::npos)
            return values;
        start = separator + 1;
    }
}

std::string trimmed(const std::string& value)
{
    const std::size_t first = value.find_first_not_of(' ');
    // Text of spaces alone has no first character to start from, and substr would throw on npos.
    if (first == std::string::npos)
        return std::string();
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::string joinValues(const std::vector<std::string>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += '\\';
        text += values[i];
    }
    return text;
}

}  // namespace

std::string changedImageType(const std::string& referenceValues, ImageTypeChange change)
{
    // With nothing to change the text goes back untouched, padding included.
    if (!change.derived && !change.dropMosaic)
        return referenceValues;
    const std::vector<std::string> reference = splitValues(referenceValues);
    std::vector<std::string> values;
    std::size_t kept = 0;
    if (change.derived) {
        values.assign(std::begin(kDerivedValues), std::end(kDerivedValues));
        // Two values are put in and two skipped, so the third stays third:
        // ORIGINAL\PRIMARY\M\MOSAIC becomes DERIVED\SECONDARY\M. A reference with fewer than three
        // values yields just the two new ones.
        kept = kFirstDescriptiveValue;
    }
    for (std::size_t i = kept; i < reference.size(); ++i) {
        const std::string value = trimmed(reference[i]);
        if (value != kMosaic)
            values.push_back(value);
    }
    return joinValues(values);
}

// Trims and compares as changedImageType does, so both agree on which values count as MOSAIC.
bool holdsMosaic(const std::string& referenceValues)
{
    for (const std::string& value : splitValues(referenceValues))
        if (trimmed(value) == kMosaic)
            return true;
    return false;
}

namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
constexpr char kUnprintable = '?';

std::string number(double value)
{
    char text[32];
    // %g keeps six significant digits, so 1234567 reads 1.23457e+06; its longest form fits the 32
    // bytes with room to spare.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The volume's file name as a Short Text may hold it in any character set.
std::string printableFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Bytes above ASCII are caught whether char is signed (they are negative, below the space) or
    // unsigned (above the tilde). A two-byte UTF-8 letter therefore becomes two question marks.
    for (char& c : name)
        if (c < kFirstPrintable || c > kLastPrintable)
            c = kUnprintable;
    return name;
}

}  // namespace

std::string linearMappingPhrase(double sourceMin, double sourceMax, double low, double high)
{
    // A volume of one value has no range to map, so only low is named: 5 to 5 onto 0 to 100 gives
    // "values all 5, written as 0".
    if (sourceMin == sourceMax)
        return "values all " + number(sourceMin) + ", written as " + number(low);
    return "values " + number(sourceMin) + " to " + number(sourceMax) + " mapped linearly onto " + number(low) +
        " to " + number(high);
}

std::string keptValuesPhrase(const IntensityRange& range, const KeptValues& kept)
{
    const std::string extremes = number(range.minValue) + " to " + number(range.maxValue);
    std::string phrase;
    // Tested before the single-value case, so a constant volume that is stored exactly is
    // described as stored as it is. Slope and intercept are inserted as ready texts, without the
    // rounding that number() applies.
    if (kept.exact) {
        phrase = "values " + extremes + " stored as they are (rescale slope 1, intercept 0)";
    } else if (range.minValue == range.maxValue) {
        phrase = "values all " + number(range.minValue) + ", stored as 0 with rescale intercept " + kept.interceptText;
        if (kept.largestError > 0.0)
            phrase += ", largest error " + number(kept.largestError);
    } else {
        phrase = "values " + extremes + " mapped linearly onto " + number(kept.lowest) + " to " + number(kept.highest) +
            " with rescale slope " + kept.slopeText + " and intercept " + kept.interceptText + ", largest error " +
            number(kept.largestError);
    }
    // Added to whichever phrase was chosen, because the range printed above says nothing of the
    // non-finite voxels.
    if (range.nonFinite)
        phrase +=
            "; NaN and -infinity stored as " + number(range.minValue) + ", +infinity as " + number(range.maxValue);
    return phrase;
}

std::string derivationDescription(const DerivationFacts& facts)
{
    std::string text = "Pixel data replaced by slicegraft from the volume " + printableFileName(facts.sourcePath);
    if (facts.resampled)
        text += ", resampled (nearest neighbour) to the reference's size,";
    text += " in ";
    // mode must not be null, as it is appended as a C string. The comma that ends the resampling
    // clause above closes it before " in".
    text += facts.mode;
    text += " mode; ";
    text += facts.valueMapping;
    text += '.';
    return text;
}

}  // namespace slicegraft
