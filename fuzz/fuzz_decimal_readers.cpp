#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include "common/decimal_prefix.h"
#include "dicom/attribute_readers.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "reference/reference_series.h"
#include "reference/series_order.h"

namespace slicegraft {

namespace {

// The decimal attributes that the loader and the geometry mapping read; each
// is read as one value and as 2 to kMaxValueCount values.
const DcmTagKey kDecimalTags[] = {
    DCM_SliceLocation, DCM_SliceThickness,       DCM_EchoTime,
    DCM_PixelSpacing,  DCM_ImagePositionPatient, DCM_ImageOrientationPatient,
};
constexpr int kMaxValueCount = 6;
// Only the first texts become attribute values: making a file for each of
// thousands of texts, and comparing every pair of them, says no more than a
// few dozen do, in a fraction of the time.
constexpr std::size_t kMaxFiles = 8;

// The prefix reader sees exactly the text's bytes, with nothing after them.
void readPrefix(const std::string& text)
{
    std::unique_ptr<char[]> exact(new char[text.size() + 1]);
    std::memcpy(exact.get(), text.data(), text.size());
    bool found = true;
    const double value = parseDecimalPrefix(exact.get(), text.size(), &found);
    requireThat(found || value == 0.0, "a text without a decimal prefix reads as 0");
}

// A file whose every decimal attribute holds text.
std::unique_ptr<DcmFileFormat> fileHolding(const std::string& text)
{
    auto file = std::make_unique<DcmFileFormat>();
    DcmDataset* dataset = file->getDataset();
    for (const DcmTagKey& tag : kDecimalTags)
        dataset->putAndInsertString(tag, text.c_str());
    return file;
}

void readAttributes(DcmFileFormat& file)
{
    DcmDataset* dataset = file.getDataset();
    for (const DcmTagKey& tag : kDecimalTags) {
        const double first = readDecimal(dataset, tag);
        requireThat(std::isfinite(first), "a decimal attribute reads as a finite number");
        for (int count = 2; count <= kMaxValueCount; ++count) {
            double values[kMaxValueCount];
            if (readDecimals(dataset, tag, values, count))
                for (int i = 0; i < count; ++i)
                    requireThat(std::isfinite(values[i]), "decimal values read as finite numbers");
        }
    }
}

void checkOrdering(const std::vector<std::unique_ptr<DcmFileFormat>>& files)
{
    for (const auto& a : files) {
        requireThat(compareSliceLocation(a.get(), a.get()) == 0, "a file's slice location equals itself");
        for (const auto& b : files) {
            const int ab = compareSliceLocation(a.get(), b.get());
            requireThat(ab == -compareSliceLocation(b.get(), a.get()),
                        "the slice-location comparison is antisymmetric");
            requireThat(ab == compareSliceLocationKeys(readSliceLocationKey(a.get()), readSliceLocationKey(b.get())),
                        "comparing keys read once orders as comparing the files");
        }
    }
}

// Sorts the files as a series; with every location readable the order must
// come out ascending.
// Takes the files over.
void checkSort(std::vector<std::unique_ptr<DcmFileFormat>>& files)
{
    ReferenceSeries series;
    bool allReadable = true;
    for (auto& file : files) {
        allReadable = allReadable && readSliceLocationKey(file.get()).readable;
        series.add(ReferenceFile{std::string(), FileIdentity(), std::move(file)});
    }
    sortBySliceLocation(series);
    if (!allReadable)
        return;
    for (std::int32_t i = 0; i + 1 < series.count(); ++i)
        requireThat(compareSliceLocation(series.file(i), series.file(i + 1)) <= 0,
                    "a series of readable slice locations sorts ascending");
}

}  // namespace

int fuzzDecimalReaders(const std::uint8_t* data, std::size_t size)
{
    silenceToolkitLog();
    const std::vector<std::string> texts = splitInput(data, size, '\0');
    std::vector<std::unique_ptr<DcmFileFormat>> files;
    for (const std::string& text : texts) {
        readPrefix(text);
        if (files.size() == kMaxFiles)
            continue;
        files.push_back(fileHolding(text));
        readAttributes(*files.back());
    }
    // A file without Slice Location is incomparable with every other.
    files.push_back(std::make_unique<DcmFileFormat>());
    checkOrdering(files);
    checkSort(files);
    return 0;
}

}  // namespace slicegraft
