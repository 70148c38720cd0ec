#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include "reference/candidate_prefetch.h"

namespace {

// A stand-in loader: a file whose Patient ID is its path, or none for paths
// that end in "x".
std::unique_ptr<DcmFileFormat> fakeLoad(const std::string& path, std::atomic<int>& calls)
{
    ++calls;
    if (!path.empty() && path.back() == 'x') return nullptr;
    std::unique_ptr<DcmFileFormat> file(new DcmFileFormat);
    file->getDataset()->putAndInsertString(DCM_PatientID, path.c_str());
    return file;
}

}  // namespace

// Whatever runs ahead, take(i) hands over what the loader gave for path i,
// and every path is loaded exactly once.
TEST(CandidatePrefetch, HandsOverEachFileInListingOrder)
{
    for (std::size_t count : {0u, 1u, 7u, 200u}) {
        SCOPED_TRACE(count);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < count; ++i)
            paths.push_back("f" + std::to_string(i) + (i % 5 == 3 ? "x" : ""));
        std::atomic<int> calls{0};
        CandidatePrefetch prefetch(paths, [&](const std::string& path) { return fakeLoad(path, calls); });
        for (std::size_t i = 0; i < count; ++i) {
            std::unique_ptr<DcmFileFormat> file = prefetch.take(i);
            if (i % 5 == 3) {
                EXPECT_EQ(file, nullptr) << i;
                continue;
            }
            ASSERT_NE(file, nullptr) << i;
            OFString id;
            file->getDataset()->findAndGetOFString(DCM_PatientID, id);
            EXPECT_EQ(std::string(id.c_str()), paths[i]);
        }
        EXPECT_EQ(calls.load(), static_cast<int>(count));
        EXPECT_EQ(prefetch.take(count), nullptr) << "past the listing";
    }
}
