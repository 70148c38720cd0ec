// Independent readers check the output: dciodvfy validates it against the
// standard, dcmdump reads it, dcm2niix converts it back to a volume whose
// voxels must lie where the output says.
#include <filesystem>
#include <fstream>
#include <set>

#include <dcmtk/dcmdata/dcdeftag.h>

#include "tests/e2e/e2e_fixture.h"
#include "tests/e2e/peer_tools.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// Reads value after value until the index runs past the last one. An absent element gives an empty
// vector, so callers check the size before they index.
std::vector<double> decimals(DcmItem* item, const DcmTagKey& tag)
{
    std::vector<double> values;
    OFString text;
    for (unsigned long i = 0; item->findAndGetOFString(tag, text, i).good(); ++i)
        values.push_back(std::stod(text.c_str()));
    return values;
}

// For every output file: each pixel value and the LPS position of its pixel.
void writeExpectedPositions(const std::vector<std::string>& files, const std::string& expected)
{
    // Writes one line per pixel, the stored value followed by x, y and z, as input for the
    // comparison script. The asserts below return from this function alone: the caller goes on
    // with a partial file, but the test is already marked as failed.
    std::ofstream out(expected);
    // The default of six significant digits would round 31.01961524 to 31.0196 and add an error of
    // its own to the comparison.
    out.precision(10);
    for (const std::string& file : files) {
        std::unique_ptr<DcmFileFormat> format = EndToEnd::load(file);
        ASSERT_NE(format, nullptr);
        DcmDataset* d = format->getDataset();
        const std::vector<double> p = decimals(d, DCM_ImagePositionPatient);
        const std::vector<double> o = decimals(d, DCM_ImageOrientationPatient);
        const std::vector<double> s = decimals(d, DCM_PixelSpacing);
        Uint16 rows = 0, columns = 0;
        d->findAndGetUint16(DCM_Rows, rows);
        d->findAndGetUint16(DCM_Columns, columns);
        ASSERT_EQ(p.size(), 3u);
        ASSERT_EQ(o.size(), 6u);
        ASSERT_EQ(s.size(), 2u);
        const std::vector<Uint16> words = EndToEnd::pixels(d);
        // Guards the indexing below, which takes the words as rows * columns values in row order.
        ASSERT_EQ(words.size(), std::size_t(rows) * columns);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                out << words[i * columns + j];
                // PixelSpacing holds the row distance first, so the column index j goes with s[1]
                // and the first orientation triple, and the row index i with s[0] and the second.
                // For a slice at (30.5, -12.25, 80) with the fixture's geometry, i = 0 and j = 1
                // give (31.0196, -11.95, 80), while i = 1 and j = 0 give (30.5, -12.25, 79.2).
                for (int k = 0; k < 3; ++k)
                    out << ' ' << p[k] + j * s[1] * o[k] + i * s[0] * o[3 + k];
                out << '\n';
            }
    }
}

// The tests share one cycle: write or reuse a reference series, convert a volume against it, then
// hand the output to an outside program. Where a tool is missing, the check that needs it is
// skipped instead of failing.
class Peers : public EndToEnd {
protected:
    // An oblique CT series with unequal spacings, and a matching and a
    // non-matching index volume.
    void SetUp() override
    {
        EndToEnd::SetUp();
        series_.modality = fixtures::Modality::CT;
        // Rows, columns and slices all differ, as do the two pixel spacings, so an exchange of
        // axes shows up as a wrong size or position.
        series_.rows = 10;
        series_.columns = 12;
        series_.sliceCount = 6;
        series_.pixelSpacing[0] = 0.8;
        series_.pixelSpacing[1] = 0.6;
        series_.sliceThickness = 1.5;
        series_.sliceSpacing = 1.5;
        // Cosine and sine of 30 degrees, so the row direction (c, s, 0) has unit length: 0.75 +
        // 0.25 = 1. The column direction (0, 0, -1) is perpendicular to it, and the slice normal
        // becomes (-0.5, 0.866, 0).
        const double c = 0.8660254037844387, s = 0.5;
        const double orientation[6] = {c, s, 0.0, 0.0, 0.0, -1.0};
        std::copy(orientation, orientation + 6, series_.orientation);
        series_.firstPosition[0] = 30.5;
        series_.firstPosition[1] = -12.25;
        series_.firstPosition[2] = 80.0;
        series_.firstSliceLocation = -4.0;
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series_));
    }

    // Each call needs its own out folder, because the result is whatever files lie in that folder
    // afterwards. Tests that write a variant of the series pass its folder as reference.
    std::vector<std::string> convert(const std::vector<std::string>& extra, const std::string& out,
                                     const std::string& reference = "ref")
    {
        std::vector<std::string> arguments{"-R", reference, "-o", out};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        return filesIn(path(out));
    }

    // dcm2niix's volume of a series folder.
    std::string convertBack(const std::string& folder)
    {
        // The volume goes into a sibling folder, created first, so the series folder keeps holding
        // nothing but its own files. The path is returned even if the conversion failed; that
        // failure is already recorded by then.
        fs::create_directories(path(folder + "_nii"));
        EXPECT_EQ(runShell("dcm2niix -b n -z n -f volume -o '" + path(folder + "_nii") + "' '" + path(folder) + "' >'" +
                           path(folder + ".dcm2niix.log") + "' 2>&1"),
                  0)
            << readTextFile(path(folder + ".dcm2niix.log"));
        return path(folder + "_nii/volume.nii");
    }

    // With sameAffine, the volume must also have the reference series' affine.
    void checkWithConverter(const std::vector<std::string>& files, const std::string& out, bool sameAffine)
    {
        // The skip leaves this helper and not the test, so the tests call it last, after their own
        // checks.
        if (!haveTool("dcm2niix") || !fs::exists("/usr/bin/python3"))
            GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
        // The expected positions come from the output's own attributes, and the converter's volume
        // is then compared with them. This shows that an independent reader places the voxels
        // where the files say, not that the place is the right one; sameAffine or the caller's own
        // checks cover that.
        writeExpectedPositions(files, path(out + ".expected"));
        std::string command = std::string("/usr/bin/python3 ") + SLICEGRAFT_COMPARE_NIFTI + " '" + convertBack(out) +
            "' '" + path(out + ".expected") + "'";
        if (sameAffine)
            command += " '" + convertBack("ref") + "'";
        const std::string report = path(out + ".compare.log");
        EXPECT_EQ(runShell(command + " >'" + report + "' 2>&1"), 0) << readTextFile(report);
    }

    // Tests copy this to derive variants with the same geometry, and the reslicing test takes the
    // orientation from it. Changing it after SetUp does not alter the series already written to
    // ref.
    fixtures::SeriesOptions series_;
};

TEST_F(Peers, DumpReadsEveryOutputFile)
{
    if (!haveTool("dcmdump"))
        GTEST_SKIP() << "dcmdump is not installed";
    // 7 x 5 x 4 differs from the reference's 12 x 10 x 6, so the volume is resliced with the
    // spacings given, one file for each of its four slices.
    const std::string volume = writeIndexVolume("vol", 7, 5, 4);
    const std::vector<std::string> files = convert({"-S", volume, "-x0.5", "-y0.9", "-z1.25"}, "out");
    ASSERT_EQ(files.size(), 4u);
    for (const std::string& file : files)
        EXPECT_EQ(runShell("dcmdump -q +E '" + file + "' >/dev/null 2>&1"), 0) << file;
}

TEST_F(Peers, ValidatorFindsNoNewErrors)
{
    if (!haveTool("dciodvfy"))
        GTEST_SKIP() << "dciodvfy is not installed";
    const std::string same = writeIndexVolume("same", 12, 10, 6);
    const std::string other = writeIndexVolume("other", 7, 5, 4);
    const std::vector<std::string> reference = filesIn(path("ref"));
    // The reference's own errors are the measure: an output may repeat them or lack some, but may
    // not add one.
    const std::set<std::string> referenceErrors = validatorErrors(reference[0], path("ref.report"));
    // Both conversions finish before the first pass of the loop. Inside the body the name run
    // hides the fixture's run(), so the program cannot be started from there by that name.
    for (const auto& run : {convert({"-S", same}, "same"), convert({"-S", other, "-x0.5", "-z2"}, "other")}) {
        ASSERT_FALSE(run.empty());
        // The first and last files stand for the series, which keeps the number of validator runs
        // low while covering both ends.
        for (const std::string& file : {run.front(), run.back()}) {
            for (const std::string& error : validatorErrors(file, path("out.report")))
                EXPECT_TRUE(referenceErrors.count(error)) << file << ": " << error;
        }
    }
}

// Placed by its header: dcm2niix's volume of the reference (its grid) and
// nibabel's resample of it (another grid, written on its own).
TEST_F(Peers, ValidatorFindsNoNewErrorsInHeaderPlacedSeries)
{
    if (!haveTool("dciodvfy") || !haveTool("dcm2niix") || !fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "dciodvfy, dcm2niix or /usr/bin/python3 is not installed";
    const std::set<std::string> referenceErrors = validatorErrors(filesIn(path("ref"))[0], path("ref.report"));
    // Converted back from the reference, this volume has the reference's grid and carries the
    // placement in its NIfTI header.
    const std::string volume = convertBack("ref");
    const std::string other = path("other.nii");
    ASSERT_EQ(runShell(std::string("/usr/bin/python3 ") + SLICEGRAFT_NIFTI_VOLUMES + " resample '" + volume + "' '" +
                       other + "' 0.9 1.1 2.5 0.3 -0.7 1.1 2 3 1"),
              0);
    // No spacing options are given, unlike for the index volumes, since the placement is to come
    // from the header.
    for (const auto& run : {convert({"-S", volume}, "same"), convert({"-S", other}, "other")}) {
        ASSERT_FALSE(run.empty());
        for (const std::string& file : {run.front(), run.back()}) {
            for (const std::string& error : validatorErrors(file, path("out.report")))
                EXPECT_TRUE(referenceErrors.count(error)) << file << ": " << error;
        }
    }
}

// The attributes that the options and the mends write are valid where they
// stand: a derived CT of a scanner's header that names its pixel values.
TEST_F(Peers, ValidatorFindsNoNewErrorsInADescribedDerivedSeries)
{
    if (!haveTool("dciodvfy"))
        GTEST_SKIP() << "dciodvfy is not installed";
    // A copy keeps the geometry of series_, so the same 12 x 10 x 6 volume still matches while the
    // header gains the extra attributes.
    fixtures::SeriesOptions described = series_;
    described.realisticExtras = true;
    described.pixelValueAttributes = true;
    described.imagesInAcquisition = true;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("refd"), described));
    // Measured on refd and not on ref, because the added attributes may bring validator errors of
    // their own, which must not be blamed on the conversion.
    const std::set<std::string> referenceErrors = validatorErrors(filesIn(path("refd"))[0], path("ref.report"));
    const std::vector<std::string> options = {
        "--series-description",     "Registered CT", "--series-number", "901", "--derived", "--uid-root",
        "1.2.826.0.1.3680043.10.99"};
    std::vector<std::string> same = {"-S", writeIndexVolume("same", 12, 10, 6)};
    std::vector<std::string> other = {"-S", writeIndexVolume("other", 7, 5, 4), "-x0.5", "-z2"};
    // Both runs get identical options, so the written attributes are validated in the
    // same-geometry output as well as in the resliced one.
    same.insert(same.end(), options.begin(), options.end());
    other.insert(other.end(), options.begin(), options.end());
    for (const auto& run : {convert(same, "same", "refd"), convert(other, "other", "refd")}) {
        ASSERT_FALSE(run.empty());
        for (const std::string& file : {run.front(), run.back()})
            for (const std::string& error : validatorErrors(file, path("out.report")))
                EXPECT_TRUE(referenceErrors.count(error)) << file << ": " << error;
    }
}

TEST_F(Peers, WordsStoredAsOBComeOutAsOW)
{
    if (!haveTool("dciodvfy") || !haveTool("dcmdump"))
        GTEST_SKIP() << "dciodvfy or dcmdump is not installed";
    fixtures::SeriesOptions asBytes = series_;
    // Only the way the pixel words are stored differs from ref, so ref can serve as the measure
    // for the output.
    asBytes.wordsAsOB = true;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("refob"), asBytes));
    // The same series with its words stored as OW is the measure.
    const std::set<std::string> wordErrors = validatorErrors(filesIn(path("ref"))[0], path("ref.report"));
    const std::string same = writeIndexVolume("same", 12, 10, 6);
    const std::string other = writeIndexVolume("other", 7, 5, 4);
    for (const auto& run :
         {convert({"-S", same}, "same", "refob"), convert({"-S", other, "-x0.5", "-z2"}, "other", "refob")}) {
        ASSERT_FALSE(run.empty());
        // Every file is examined here, not just the two ends, since the VR is written anew in each
        // one.
        for (const std::string& file : run) {
            const std::string dump = path("dump.txt");
            ASSERT_EQ(runShell("dcmdump -q +P PixelData '" + file + "' >'" + dump + "' 2>&1"), 0) << file;
            // rfind with position 0 tests for a prefix: it returns 0 when the dump begins with
            // this text and npos otherwise, as it would for "(7fe0,0010) OB ". Error output goes
            // into the same dump, so a message printed ahead of the element fails the check too.
            EXPECT_EQ(readTextFile(dump).rfind("(7fe0,0010) OW ", 0), 0u) << file << ": " << readTextFile(dump);
            for (const std::string& error : validatorErrors(file, path("out.report")))
                EXPECT_TRUE(wordErrors.count(error)) << file << ": " << error;
        }
    }
}

TEST_F(Peers, ConverterPlacesSameGeometryVoxelsAsTheReference)
{
    // Equal in size to the reference, so six files come out, and the volume converted from them
    // must have the affine of the one converted from ref.
    const std::string volume = writeIndexVolume("vol", 12, 10, 6);
    const std::vector<std::string> files = convert({"-S", volume}, "same");
    ASSERT_EQ(files.size(), 6u);
    checkWithConverter(files, "same", true);
}

TEST_F(Peers, ConverterPlacesReslicedVoxelsAlongTheNormal)
{
    const std::string volume = writeIndexVolume("vol", 7, 5, 4);
    const std::vector<std::string> files = convert({"-S", volume, "-x0.5", "-y0.9", "-z1.25"}, "resliced");
    ASSERT_EQ(files.size(), 4u);
    // Consecutive slices lie vz apart along the normal of the reference.
    std::vector<std::vector<double>> positions;
    // The files are taken in the order of filesIn, and the check below depends on that being the
    // slice order.
    for (const std::string& file : files) {
        std::unique_ptr<DcmFileFormat> format = load(file);
        positions.push_back(decimals(format->getDataset(), DCM_ImagePositionPatient));
    }
    const double* u = series_.orientation;
    const double* w = series_.orientation + 3;
    // The cross product of the row and column directions, here (-0.5, 0.866, 0). With a spacing of
    // 1.25 each slice must move by (-0.625, 1.0825, 0).
    const double normal[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    // Starts at 1 because each slice is compared with the one before it. The differences are
    // signed, so slices stacked in the opposite direction fail even at the right distance.
    for (std::size_t b = 1; b < positions.size(); ++b)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(positions[b][k] - positions[b - 1][k], 1.25 * normal[k], 1e-6);
    // The resliced grid has its own spacings and size, so its affine is not compared with the
    // reference's; the voxel positions are still checked.
    checkWithConverter(files, "resliced", false);
}

}  // namespace

}  // namespace slicegraft
