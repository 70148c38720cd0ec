#include "app/man_page.h"

#include "app/long_options.h"
#include "app/usage_text.h"

namespace slicegraft {

namespace {

constexpr const char* kProgram = "slicegraft";

// text with what roff reads as markup escaped: backslashes, a leading dot or
// quote, and, in an option's syntax, dashes (minus signs, not hyphens).
std::string roffText(const std::string& text, bool dashesAreMinus)
{
    std::string escaped;
    if (!text.empty() && (text[0] == '.' || text[0] == '\''))
        escaped += "\\&";
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-' && dashesAreMinus)
            escaped += "\\-";
        else
            escaped += c;
    }
    return escaped;
}

// An option's paragraph: its syntax in bold on the tag line, its description
// indented below.
std::string optionParagraph(const std::string& syntax, const std::string& description)
{
    return ".TP\n\\fB" + roffText(syntax, true) + "\\fR\n" + roffText(description, false) + "\n";
}

}  // namespace

std::string manPage(const std::string& version)
{
    std::string page;
    page +=
        ".TH SLICEGRAFT 1 \"\" \"" + roffText(std::string(kProgram) + " " + version, false) + "\" \"User Commands\"\n";
    // Options and their words are looked up as written: no hyphenation, no
    // stretched spaces.
    page += ".nh\n.ad l\n";
    page += ".SH NAME\n" + std::string(kProgram) + " \\- " + roffText(usageSummary(), false) + "\n";
    page += ".SH SYNOPSIS\n\\fB" + std::string(kProgram) + "\\fR " + roffText(usageSynopsis(), true) + "\n";
    page += ".SH OPTIONS\n";
    for (const LetterOption& option : letterOptions())
        page += optionParagraph(option.syntax, option.description);
    page += ".SH LONG OPTIONS\n";
    page += "A long option is written \\fB\\-\\-name value\\fR or \\fB\\-\\-name=value\\fR; "
            "one without a value name takes no value.\n";
    for (const LongOption& option : longOptions()) {
        std::string syntax = std::string("--") + option.name;
        if (option.valueName != nullptr)
            syntax += std::string(" ") + option.valueName;
        page += optionParagraph(syntax, option.description);
    }
    return page;
}

}  // namespace slicegraft
