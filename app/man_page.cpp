#include "app/man_page.h"

#include "app/long_options.h"
#include "app/manual_text.h"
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
// indented below, then, as sentences after it, what the manual adds (already
// man macros).
std::string optionParagraph(const std::string& syntax, const std::string& description, const char* details)
{
    std::string paragraph = ".TP\n\\fB" + roffText(syntax, true) + "\\fR\n" + roffText(description, false);
    if (details != nullptr)
        paragraph += std::string(".\n") + details;
    return paragraph + "\n";
}

std::string section(const char* title, const std::string& body)
{
    return std::string(".SH ") + title + "\n" + body;
}

// OPTIONS: the usage text's single-letter options and long options, each
// from its table, with the manual's own paragraphs around them.
std::string optionsSection()
{
    std::string body = manualOptionsIntroduction();
    for (const LetterOption& option : letterOptions())
        body += optionParagraph(option.syntax, option.description, option.details);
    body += manualUnlistedOptions();
    body += ".SS Long options\n";
    body += ".PP\nA long option is written \\fB\\-\\-name value\\fR or \\fB\\-\\-name=value\\fR; "
            "one without a value name takes no value.\n";
    for (const LongOption& option : longOptions()) {
        std::string syntax = std::string("--") + option.name;
        if (option.valueName != nullptr)
            syntax += std::string(" ") + option.valueName;
        body += optionParagraph(syntax, option.description, nullptr);
    }
    return body;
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
    page += section("NAME", std::string(kProgram) + " \\- " + roffText(manualPurpose(), false) + "\n");
    page += section("SYNOPSIS", "\\fB" + std::string(kProgram) + "\\fR " + roffText(usageSynopsis(), true) + "\n");
    page += section("DESCRIPTION", manualDescription());
    page += section("OPTIONS", optionsSection());
    page += section("EXIT STATUS", manualExitStatus());
    page += section("FILES", manualFiles());
    page += section("EXAMPLES", manualExamples());
    page += section("SEE ALSO", manualSeeAlso());
    return page;
}

}  // namespace slicegraft
