/*
 * Builds the sentence that tells how a derived series was made, from facts the caller supplies.
 * The value mapping goes in as finished text, which linearMappingPhrase can provide.
 */
#include "output/derivation_description.h"

#include <cstdio>

namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';
constexpr char kUnprintable = '?';

std::string number(double value)
{
    // %g keeps six significant digits, so 1234567 becomes 1.23457e+06.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The volume's file name as a Short Text may hold it in any character set.
std::string printableFileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Works on bytes: a two-byte UTF-8 letter becomes two question marks. Bytes above 127 fail one
    // test or the other, whether char is signed or not.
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

std::string derivationDescription(const DerivationFacts& facts)
{
    std::string text = "Pixel data replaced by slicegraft from the volume " + printableFileName(facts.sourcePath);
    // The phrase brings both of its commas, so the words after it read correctly with or without
    // it.
    if (facts.resampled)
        text += ", resampled (nearest neighbour) to the reference's size,";
    text += " in ";
    text += facts.mode;
    text += " mode; ";
    text += facts.valueMapping;
    text += '.';
    return text;
}
