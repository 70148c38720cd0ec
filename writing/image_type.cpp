/*
 * Edits an Image Type as a list of values: the backslash-separated text is split, its values are
 * trimmed and filtered, and the rest is joined again. The MOSAIC test and the change share the
 * same splitting and trimming, so they agree on what counts as that value.
 */
#include "writing/image_type.h"

#include <vector>

namespace slicegraft {

namespace {

constexpr const char* kDerivedValues[] = {"DERIVED", "SECONDARY"};
// The first two values say how the pixels came about; from the third on they
// describe the image.
constexpr std::size_t kFirstDescriptiveValue = 2;
constexpr const char* kMosaic = "MOSAIC";

std::vector<std::string> splitValues(const std::string& text)
{
    // Without this, empty text would yield one empty value instead of none.
    std::vector<std::string> values;
    if (text.empty())
        return values;
    std::size_t start = 0;
    for (;;) {
        const std::size_t separator = text.find('\\', start);
        // At the last value separator is npos, and substr cuts the oversized count at the end of
        // the text. A trailing backslash yields a final empty value.
        values.push_back(text.substr(start, separator - start));
        if (separator == std::string::npos)
            return values;
        start = separator + 1;
    }
}

std::string trimmed(const std::string& value)
{
    const std::size_t first = value.find_first_not_of(' ');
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
    // Returned untouched, padding spaces included.
    if (!change.derived && !change.dropMosaic)
        return referenceValues;
    const std::vector<std::string> reference = splitValues(referenceValues);
    std::vector<std::string> values;
    std::size_t kept = 0;
    if (change.derived) {
        values.assign(std::begin(kDerivedValues), std::end(kDerivedValues));
        kept = kFirstDescriptiveValue;
    }
    // Starts past the values that were replaced; a derived type with a shorter reference keeps
    // just DERIVED\SECONDARY. ORIGINAL\PRIMARY\M\MOSAIC becomes DERIVED\SECONDARY\M. Empty values
    // stay, so later ones keep their place.
    for (std::size_t i = kept; i < reference.size(); ++i) {
        const std::string value = trimmed(reference[i]);
        if (value != kMosaic)
            values.push_back(value);
    }
    return joinValues(values);
}

bool holdsMosaic(const std::string& referenceValues)
{
    for (const std::string& value : splitValues(referenceValues))
        if (trimmed(value) == kMosaic)
            return true;
    return false;
}

}  // namespace slicegraft
