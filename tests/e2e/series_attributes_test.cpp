// The series attributes of the output, read back by pydicom
// (check_series_attributes.py): the description, number, derivation and UID
// root that the options ask for, and the attributes that must describe what
// was written in every run (pixel values, resliced slice step and count,
// slice location across z).
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/e2e/e2e_fixture.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUidRoot = "1.2.826.0.1.3680043.10.99";

class SeriesAttributesRun : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (!fs::exists("/usr/bin/python3"))
            GTEST_SKIP() << "/usr/bin/python3 is not installed";
    }

    void convert(const std::vector<std::string>& arguments)
    {
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    }

    // The checker's verdict on the output folder out, made from reference ref.
    void check(const std::string& ref, const std::string& out, const char* mode,
               const std::vector<std::string>& options = {})
    {
        std::string command = std::string("/usr/bin/python3 ") + SLICEGRAFT_CHECK_SERIES_ATTRIBUTES + " '" + path(ref) +
            "' '" + path(out) + "' " + mode;
        for (const std::string& option : options)
            command += " '" + option + "'";
        const std::string report = path(out + ".check.log");
        const int status = runShell(command + " >'" + report + "' 2>&1");
        std::ifstream in(report);
        EXPECT_EQ(status, 0) << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(SeriesAttributesRun, TheOptionsShowInBothModes)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), scannerCtSeries()));
    const std::string same = writeIndexVolume("same", 12, 10, 6);
    const std::string other = writeIndexVolume("other", 7, 5, 4);
    const std::vector<std::string> options = {
        "--series-description", "Registered CT", "--series-number=901", "--derived", "--uid-root", kUidRoot};
    std::vector<std::string> arguments = {"-R", "ref", "-S", same, "-o", "same"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    convert(arguments);
    arguments = {"-R", "ref", "-S", other, "-o", "resliced", "-x0.5", "-z2"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    convert(arguments);
    // -r resamples the other volume into same-geometry mode, and says so.
    arguments = {"-R", "ref", "-S", other, "-o", "resampled", "-r"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    convert(arguments);
    const std::vector<std::string> expected = {"--description", "Registered CT", "--number",
                                               "901",           "--uid-root",    kUidRoot};
    std::vector<std::string> derivedFrom = expected;
    derivedFrom.insert(derivedFrom.end(), {"--derived", "same.img"});
    check("ref", "same", "same", derivedFrom);
    derivedFrom = expected;
    derivedFrom.insert(derivedFrom.end(), {"--derived", "other.img"});
    check("ref", "resliced", "resliced", derivedFrom);
    check("ref", "resampled", "same", derivedFrom);
}

TEST_F(SeriesAttributesRun, WithoutOptionsOnlyTheDescriptionsOfWhatWasWrittenChange)
{
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), scannerCtSeries()));
    convert({"-R", "ref", "-S", writeIndexVolume("same", 12, 10, 6), "-o", "same"});
    convert({"-R", "ref", "-S", writeIndexVolume("other", 7, 5, 4), "-o", "resliced", "-x0.5", "-z2"});
    check("ref", "same", "same");
    check("ref", "resliced", "resliced");
}

TEST_F(SeriesAttributesRun, SignedPixelsGetSignedValues)
{
    fixtures::SeriesOptions series = scannerCtSeries();
    series.bitsStored = 16;
    series.highBit = 15;
    series.pixelRepresentation = 1;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
    convert({"-R", "ref", "-S", writeIndexVolume("same", 12, 10, 6), "-o", "same", "--derived"});
    convert({"-R", "ref", "-S", writeIndexVolume("other", 7, 5, 4), "-o", "resliced", "-x0.5", "-z2"});
    check("ref", "same", "same", {"--derived", "same.img"});
    check("ref", "resliced", "resliced");
}

TEST_F(SeriesAttributesRun, ReslicedSagittalSlicesAreLocatedAlongTheNormal)
{
    // Rows along +y, columns along -z: the normal is (-1, 0, 0), and the
    // slice locations of the formula would all lie near one another.
    fixtures::SeriesOptions series = scannerCtSeries();
    series.modality = fixtures::Modality::MR;
    const double sagittal[6] = {0.0, 1.0, 0.0, 0.0, 0.0, -1.0};
    std::copy(sagittal, sagittal + 6, series.orientation);
    series.echoTime = 20.0;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
    convert({"-R", "ref", "-S", writeIndexVolume("other", 7, 5, 4), "-o", "resliced", "-x0.5", "-z2.5"});
    check("ref", "resliced", "resliced");
}

}  // namespace

}  // namespace slicegraft
