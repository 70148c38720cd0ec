#include "app/long_options.h"

#include <cctype>

namespace {

constexpr const char* kLongOptionPrefix = "--";
constexpr std::size_t kLongOptionPrefixLength = 2;

bool applyPlacement(const std::string& value, ConversionSettings& settings, std::string& problem)
{
    if (value == "header") {
        settings.placement = Placement::Header;
    } else if (value == "centre" || value == "center") {
        settings.placement = Placement::Centre;
    } else {
        problem = "--placement takes header or centre, not \"" + value + "\"";
        return false;
    }
    return true;
}

const std::vector<LongOption> kLongOptions = {
    {"placement", "header|centre",
     "place the volume by its own header (NIfTI default) or centred on the reference (Analyze default)",
     applyPlacement},
};

}  // namespace

const std::vector<LongOption>& longOptions()
{
    return kLongOptions;
}

const LongOption* findLongOption(const std::string& name)
{
    for (const LongOption& option : kLongOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool isLongOptionArgument(const char* argument)
{
    return argument != nullptr && std::string(argument).compare(0, kLongOptionPrefixLength, kLongOptionPrefix) == 0 &&
           std::isalpha(static_cast<unsigned char>(argument[kLongOptionPrefixLength])) != 0;
}

std::string longOptionUsage()
{
    std::string text = "long options:\n";
    for (const LongOption& option : kLongOptions) {
        text += "\t--";
        text += option.name;
        if (option.valueName != nullptr) {
            text += ' ';
            text += option.valueName;
        }
        text += "\t ";
        text += option.description;
        text += '\n';
    }
    return text;
}
