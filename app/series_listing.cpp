/*
 * Prints the series found in a reference folder as a tab-separated table. listReferenceSeries
 * lists the folder's files, has them catalogued into summaries, and hands these to seriesTable,
 * which builds the whole text in memory before a byte is written. Only the table goes to stdout;
 * skipped files and errors go through the console message functions.
 */
#include "app/series_listing.h"

#include <cstdio>

#include "app/conversion_driver.h"
#include "common/console_messages.h"
#include "reference/folder_listing.h"

namespace slicegraft {

namespace {

constexpr const char* kHeaderLine =
    "SeriesInstanceUID\tModality\tSeriesNumber\tSeriesDescription\tFiles\tEchoTimes\tOrientation\n";
constexpr char kFieldSeparator = '\t';
constexpr char kEchoTimeSeparator = '\\';
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

std::string field(const std::string& value)
{
    std::string cleaned = value;
    for (char& c : cleaned) {
        // Where char is signed, a byte of 0x80 or more would be negative and count as a control
        // character; the cast keeps UTF-8 text intact.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < kFirstPrintable || byte == kDelete)
            c = ' ';
    }
    return cleaned;
}

std::string echoTimesField(const std::vector<double>& echoTimes)
{
    std::string text;
    for (double echoTime : echoTimes) {
        if (!text.empty())
            text += kEchoTimeSeparator;
        // Twelve significant digits without trailing zeros: 2.46 and 30.0 become "2.46\30". An
        // empty list gives an empty field, so the column stays in place.
        text += formatMessage("%.12g", echoTime);
    }
    return text;
}

}  // namespace

std::string seriesTable(const std::vector<SeriesSummary>& series)
{
    std::string table = kHeaderLine;
    for (const SeriesSummary& summary : series) {
        // The order here must match kHeaderLine, column by column. The orientation is the one text
        // that does not pass through field().
        const std::string fields[] = {
            field(summary.uid),         field(summary.modality),       field(summary.seriesNumber),
            field(summary.description), std::to_string(summary.files), echoTimesField(summary.echoTimes),
            summary.orientation,
        };
        bool first = true;
        for (const std::string& value : fields) {
            if (!first)
                table += kFieldSeparator;
            table += value;
            first = false;
        }
        table += '\n';
    }
    return table;
}

int listReferenceSeries(const ConversionSettings& settings)
{
    std::vector<std::string> names;
    SkippedFiles skipped;
    if (const ReferenceStatus listed =
            listReferenceFolder(settings.referenceFolder, settings.recursive, names, skipped);
        !listed) {
        // The skipped files are printed before the error, since they may explain why nothing was
        // listed.
        printSkippedFiles(skipped);
        printError(listed.reason());
        return kExitFailure;
    }
    const std::string table =
        seriesTable(catalogueSeries(settings.referenceFolder, settings.recursive, names, skipped));
    printSkippedFiles(skipped);
    // stdout is buffered, so a full disk or a closed pipe may show up only at the flush; both
    // results are checked before success is returned.
    const bool written = std::fwrite(table.data(), 1, table.size(), stdout) == table.size();
    if (!written || std::fflush(stdout) != 0) {
        printError("Cannot write the list of series to standard output");
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace slicegraft
