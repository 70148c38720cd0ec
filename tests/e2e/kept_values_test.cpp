// --keep-values end to end: an HU volume and a label map come back exactly,
// any other volume within half a step, in both modes, read back by pydicom
// (through its own modality LUT) and by dcm2niix (which applies the rescale)
// (check_kept_values.py); the pixel value attributes describe the stored
// pixels (check_series_attributes.py), and dciodvfy finds no new error.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/peer_tools.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kUint8 = 2;
constexpr std::int16_t kInt16 = 4;
constexpr std::int16_t kFloat32 = 16;

// The volumes, by the value of voxel (x, y, z) of nx * ny * nz.
double huValue(int x, int y, int z, int nx, int ny, int nz)
{
    if (x == nx - 1 && y == ny - 1 && z == nz - 1)
        return 709.0;  // the bone of the registered CT
    return -1024.0 + (x * 7 + y * 13 + z * 31) % 1700;
}

double labelValue(int x, int y, int z, int, int, int)
{
    return (x + 2 * y + 3 * z) % 6;
}

// Fractions, a NaN and both infinities.
double fractionValue(int x, int y, int z, int, int, int)
{
    if (x == 1 && y == 2)
        return z == 0 ? std::numeric_limits<double>::quiet_NaN()
            : z == 1  ? std::numeric_limits<double>::infinity()
                      : -std::numeric_limits<double>::infinity();
    return x * 0.37 - y * 1.21 + z * 2.5;
}

class KeptValuesRun : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (!fs::exists("/usr/bin/python3"))
            GTEST_SKIP() << "/usr/bin/python3 is not installed";
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), scannerCtSeries()));
    }

    std::string writeVolume(const std::string& name, int nx, int ny, int nz, std::int16_t datatype,
                            double (*value)(int, int, int, int, int, int))
    {
        fixtures::AnalyzeOptions options;
        options.dims[0] = static_cast<std::int16_t>(nx);
        options.dims[1] = static_cast<std::int16_t>(ny);
        options.dims[2] = static_cast<std::int16_t>(nz);
        options.datatype = datatype;
        std::vector<double> values;
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    values.push_back(value(x, y, z, nx, ny, nz));
        EXPECT_TRUE(fixtures::writeAnalyzePair(path(name), options, values));
        return name + ".img";
    }

    void convert(const std::vector<std::string>& arguments)
    {
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    }

    // A checker's verdict, its report kept beside the output.
    void expectChecked(const std::string& command, const std::string& report)
    {
        const int status = runShell(command + " >" + quoted(path(report)) + " 2>&1");
        EXPECT_EQ(status, 0) << command << "\n" << readTextFile(path(report));
    }

    // The volume's values in the output folder out (mode same or resliced),
    // by pydicom and, where it is installed, dcm2niix; the pixel value
    // attributes as the stored pixels are.
    void checkValues(const std::string& volume, const std::string& out, const char* mode, bool exact,
                     bool described = false)
    {
        std::string command = std::string("/usr/bin/python3 ") + SLICEGRAFT_CHECK_KEPT_VALUES + " " +
            quoted(path(volume)) + " " + quoted(path(out)) + " " + mode;
        if (exact)
            command += " --exact";
        if (described)
            command += " --described";
        if (haveTool("dcm2niix")) {
            const std::string nii = path(out + "_nii");
            fs::create_directories(nii);
            ASSERT_EQ(runShell("dcm2niix -b n -z n -f volume -o " + quoted(nii) + " " + quoted(path(out)) + " >" +
                               quoted(path(out + ".dcm2niix.log")) + " 2>&1"),
                      0)
                << readTextFile(path(out + ".dcm2niix.log"));
            command += " --nifti " + quoted(nii + "/volume.nii");
        }
        expectChecked(command, out + ".values.log");
        if (!described)
            expectChecked(std::string("/usr/bin/python3 ") + SLICEGRAFT_CHECK_SERIES_ATTRIBUTES + " " +
                              quoted(path("ref")) + " " + quoted(path(out)) + " " + mode,
                          out + ".attributes.log");
    }
};

TEST_F(KeptValuesRun, HounsfieldUnitsAndLabelsComeBackExactlyInBothModes)
{
    const struct {
        const char* name;
        std::int16_t datatype;
        double (*value)(int, int, int, int, int, int);
    } volumes[] = {{"hu", kInt16, huValue}, {"labels", kUint8, labelValue}};
    for (const auto& v : volumes) {
        SCOPED_TRACE(v.name);
        const std::string name = v.name;
        const std::string same = writeVolume(name + "_same", 12, 10, 6, v.datatype, v.value);
        const std::string other = writeVolume(name + "_other", 7, 5, 4, v.datatype, v.value);
        convert({"-R", "ref", "-S", same, "-o", name + "_same_out", "--keep-values"});
        convert({"-R", "ref", "-S", other, "-o", name + "_resliced_out", "-x0.5", "-z2", "--keep-values"});
        checkValues(name + "_same.img", name + "_same_out", "same", true);
        checkValues(name + "_other.img", name + "_resliced_out", "resliced", true);
    }
}

TEST_F(KeptValuesRun, OtherValuesComeBackWithinHalfAStepInBothModes)
{
    const std::string same = writeVolume("fractions_same", 12, 10, 6, kFloat32, fractionValue);
    const std::string other = writeVolume("fractions_other", 7, 5, 4, kFloat32, fractionValue);
    convert({"-R", "ref", "-S", same, "-o", "same_out", "--keep-values"});
    convert({"-R", "ref", "-S", other, "-o", "resliced_out", "-x0.5", "-z2", "--keep-values"});
    checkValues("fractions_same.img", "same_out", "same", false);
    checkValues("fractions_other.img", "resliced_out", "resliced", false);
    // Described, the series says how the values were stored.
    convert({"-R", "ref", "-S", same, "-o", "described_out", "--keep-values", "--derived"});
    checkValues("fractions_same.img", "described_out", "same", false, true);
}

// Resampled with -r, the series' pixel range comes from the written pixels
// themselves (the resample picks some voxels only).
TEST_F(KeptValuesRun, ResampledSeriesDescribeTheirOwnPixels)
{
    convert({"-R", "ref", "-S", writeVolume("hu_big", 25, 21, 13, kInt16, huValue), "-o", "resampled_out", "-r",
             "--keep-values"});
    expectChecked(std::string("/usr/bin/python3 ") + SLICEGRAFT_CHECK_SERIES_ATTRIBUTES + " " + quoted(path("ref")) +
                      " " + quoted(path("resampled_out")) + " same",
                  "resampled_out.attributes.log");
}

TEST_F(KeptValuesRun, ValidatorFindsNoNewErrors)
{
    if (!haveTool("dciodvfy"))
        GTEST_SKIP() << "dciodvfy is not installed";
    const std::set<std::string> referenceErrors = validatorErrors(filesIn(path("ref"))[0], path("ref.report"));
    convert({"-R", "ref", "-S", writeVolume("hu", 12, 10, 6, kInt16, huValue), "-o", "hu_out", "--keep-values",
             "--derived"});
    convert({"-R", "ref", "-S", writeVolume("labels", 7, 5, 4, kUint8, labelValue), "-o", "labels_out", "-x0.5", "-z2",
             "--keep-values"});
    convert({"-R", "ref", "-S", writeVolume("fractions", 12, 10, 6, kFloat32, fractionValue), "-o", "fractions_out",
             "--keep-values", "--derived"});
    for (const char* out : {"hu_out", "labels_out", "fractions_out"}) {
        const std::vector<std::string> files = filesIn(path(out));
        ASSERT_FALSE(files.empty()) << out;
        for (const std::string& file : {files.front(), files.back()})
            for (const std::string& error : validatorErrors(file, path("out.report")))
                EXPECT_TRUE(referenceErrors.count(error)) << file << ": " << error;
    }
}

}  // namespace

}  // namespace slicegraft
