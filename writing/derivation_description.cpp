/*
 * Composes the sentence that tells how a derived series was made. One of the two phrase functions
 * first words the value mapping; the caller stores that phrase in DerivationFacts, and
 * derivationDescription sets it after the file name and the mode. The functions share only the
 * number format and keep no state.
 */
#include "writing/derivation_description.h"

#include <cstdio>

namespace slicegraft {

namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
constexpr char kUnprintable = '?';

std::string number(double value)
{
    // %g keeps six significant digits, so 1234567 reads 1.23457e+06; even the longest such text
    // fits.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The volume's file name as a Short Text may hold it in any character set.
std::string printableFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name)
        if (c < kFirstPrintable || c > kLastPrintable)
            c = kUnprintable;
    return name;
}

}  // namespace

std::string linearMappingPhrase(double sourceMin, double sourceMax, double low, double high)
{
    if (sourceMin == sourceMax)
        return "values all " + number(sourceMin) + ", written as " + number(low);
    return "values " + number(sourceMin) + " to " + number(sourceMax) + " mapped linearly onto " + number(low) +
        " to " + number(high);
}

std::string keptValuesPhrase(const IntensityRange& range, const KeptValues& kept)
{
    const std::string extremes = number(range.minValue) + " to " + number(range.maxValue);
    std::string phrase;
    if (kept.exact) {
        // Takes precedence over the single-value case, so a constant volume kept exactly reads
        // "values 5 to 5 stored as they are".
        phrase = "values " + extremes + " stored as they are (rescale slope 1, intercept 0)";
    } else if (range.minValue == range.maxValue) {
        phrase = "values all " + number(range.minValue) + ", stored as 0 with rescale intercept " + kept.interceptText;
        if (kept.largestError > 0.0)
            phrase += ", largest error " + number(kept.largestError);
    } else {
        // Slope and intercept go in as their ready-made texts, since number() would cut them to
        // six digits.
        phrase = "values " + extremes + " mapped linearly onto " + number(kept.lowest) + " to " + number(kept.highest) +
            " with rescale slope " + kept.slopeText + " and intercept " + kept.interceptText + ", largest error " +
            number(kept.largestError);
    }
    if (range.nonFinite)
        phrase +=
            "; NaN and -infinity stored as " + number(range.minValue) + ", +infinity as " + number(range.maxValue);
    return phrase;
}

std::string derivationDescription(const DerivationFacts& facts)
{
    std::string text = "Pixel data replaced by slicegraft from the volume " + printableFileName(facts.sourcePath);
    // The closing comma sets the insertion off from " in <mode> mode", which follows in both
    // cases.
    if (facts.resampled)
        text += ", resampled (nearest neighbour) to the reference's size,";
    text += " in ";
    text += facts.mode;
    text += " mode; ";
    text += facts.valueMapping;
    text += '.';
    return text;
}

}  // namespace slicegraft
