// NIfTI volumes placed by their header, checked by the peers that made them:
// a reference series goes through dcm2niix and comes back through the
// program onto its own grid, pixel for pixel; nibabel's re-saves in other
// orientations give the same pixels; a volume nibabel resampled onto another
// grid comes out where its affine says, as dcm2niix reads the output back.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dcmtk/dcmdata/dcdeftag.h>

#include "tests/e2e/e2e_fixture.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

constexpr int kMarkerValue = 2048;

bool havePeers()
{
    return runShell("command -v dcm2niix >/dev/null 2>&1") == 0 && fs::exists("/usr/bin/python3");
}

std::string readTextFile(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A reference series whose pixels tell where they lie: the ramp of their
// index, and 2048 in the very last, so that the map onto 0..2048 is the
// identity (through dcm2niix's scl_inter -1024 as well) and every output
// pixel must equal its reference pixel.
struct ReferenceCase {
    const char* name;
    double orientation[6];
    int files;
};

const double kCos30 = 0.8660254037844387;
const ReferenceCase kReferences[] = {
    {"axial_odd", {1, 0, 0, 0, 1, 0}, 5},
    {"axial_even", {1, 0, 0, 0, 1, 0}, 6},
    {"oblique", {kCos30, 0.5, 0, 0, 0, -1}, 7},
    {"sagittal", {0, 1, 0, 0, 0, -1}, 4},
};

fixtures::SeriesOptions seriesOf(const ReferenceCase& c)
{
    fixtures::SeriesOptions series;
    series.modality = fixtures::Modality::CT;
    series.rows = 10;
    series.columns = 12;
    series.sliceCount = c.files;
    series.pixelSpacing[0] = 0.8;
    series.pixelSpacing[1] = 0.6;
    series.sliceThickness = 1.5;
    series.sliceSpacing = 1.5;
    std::copy(c.orientation, c.orientation + 6, series.orientation);
    series.firstPosition[0] = 30.5;
    series.firstPosition[1] = -12.25;
    series.firstPosition[2] = 80.0;
    const int last = c.files * series.rows * series.columns - 1;
    const int rows = series.rows, columns = series.columns;
    series.pixelValue = [rows, columns, last](int slice, int row, int column) {
        const int index = (slice * rows + row) * columns + column;
        return static_cast<std::uint16_t>(index == last ? kMarkerValue : index);
    };
    return series;
}

struct OutputFile {
    std::string position;  // ImagePositionPatient as written
    std::vector<Uint16> pixels;
};

class HeaderPlacement : public EndToEnd {
protected:
    // dcm2niix's volume of a series folder.
    std::string dcm2niix(const std::string& folder)
    {
        const std::string out = path(folder + "_nii");
        fs::create_directories(out);
        const std::string log = path(folder + ".dcm2niix.log");
        EXPECT_EQ(runShell("dcm2niix -b n -z n -f volume -o '" + out + "' '" + path(folder) + "' >'" + log + "' 2>&1"),
                  0)
            << readTextFile(log);
        return out + "/volume.nii";
    }

    // nifti_volumes.py with arguments; its exit status.
    void volumes(const std::string& arguments, int expected = 0)
    {
        const std::string log = path("nifti_volumes.log");
        EXPECT_EQ(runShell(std::string("/usr/bin/python3 ") + SLICEGRAFT_NIFTI_VOLUMES + " " + arguments + " >'" + log +
                           "' 2>&1"),
                  expected)
            << arguments << "\n"
            << readTextFile(log);
    }

    // The program's output files, in slice order; the run must succeed and
    // say which placement it took.
    std::vector<OutputFile> convert(const std::vector<std::string>& arguments, const std::string& placement)
    {
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
        EXPECT_NE(result.standardError.find(placement), std::string::npos) << result.standardError;
        return readFiles(filesIn(path(arguments[3])));
    }

    static std::vector<OutputFile> readFiles(const std::vector<std::string>& files)
    {
        std::vector<OutputFile> read;
        for (const std::string& file : files) {
            std::unique_ptr<DcmFileFormat> format = load(file);
            EXPECT_NE(format, nullptr) << file;
            if (format == nullptr)
                continue;
            read.push_back({text(format->getDataset(), DCM_ImagePositionPatient), pixels(format->getDataset())});
        }
        return read;
    }
};

const char* const kSameGrid = "Header placement: the volume lies on the reference's grid";

// grid with its one %s replaced by counts.
std::string formatGrid(const std::string& grid, const std::string& counts)
{
    const std::size_t at = grid.find("%s");
    return grid.substr(0, at) + counts + grid.substr(at + 2);
}

}  // namespace

// Each output file is its reference file (same position, as written) with
// the reference's own pixels; re-saves of the same volume with its axes in
// other orders give the same pixels, byte for byte.
TEST_F(HeaderPlacement, TheRoundTripThroughDcm2niixLandsOnEveryReferencePixel)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    for (const ReferenceCase& c : kReferences) {
        SCOPED_TRACE(c.name);
        const std::string ref = std::string("ref_") + c.name;
        ASSERT_TRUE(fixtures::writeReferenceSeries(path(ref), seriesOf(c)));
        std::map<std::string, std::vector<Uint16>> reference;
        for (const OutputFile& file : readFiles(filesIn(path(ref))))
            reference[file.position] = file.pixels;
        const std::string volume = dcm2niix(ref);

        const std::string out = std::string("out_") + c.name;
        const std::vector<OutputFile> same = convert({"-R", ref, "-o", out, "-S", volume}, kSameGrid);
        ASSERT_EQ(same.size(), static_cast<std::size_t>(c.files));
        std::set<std::string> positions;
        for (std::size_t s = 0; s < same.size(); ++s) {
            positions.insert(same[s].position);
            ASSERT_EQ(reference.count(same[s].position), 1u) << "file " << s << " at " << same[s].position;
            EXPECT_EQ(same[s].pixels, reference[same[s].position]) << "file " << s;
        }
        EXPECT_EQ(positions.size(), same.size());

        for (const char* codes : {"LAS", "PSR", "SAL"}) {
            SCOPED_TRACE(codes);
            const std::string resaved = path(std::string(c.name) + "_" + codes + ".nii.gz");
            volumes("reorient '" + volume + "' '" + resaved + "' " + codes);
            const std::string again = out + "_" + codes;
            const std::vector<OutputFile> turned = convert({"-R", ref, "-o", again, "-S", resaved}, kSameGrid);
            ASSERT_EQ(turned.size(), same.size());
            for (std::size_t s = 0; s < same.size(); ++s) {
                EXPECT_EQ(turned[s].position, same[s].position) << "file " << s;
                EXPECT_EQ(turned[s].pixels, same[s].pixels) << "file " << s;
            }
        }
    }
}

// A NIfTI pair (magic ni1) with header placement is placed as the single
// file is.
TEST_F(HeaderPlacement, ANiftiPairIsPlacedByItsHeader)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), seriesOf(kReferences[2])));
    const std::string volume = dcm2niix("ref");
    volumes("reorient '" + volume + "' '" + path("pair.hdr") + "' PSR");
    const std::vector<OutputFile> single = convert({"-R", "ref", "-o", "single", "-S", volume}, kSameGrid);
    const std::vector<OutputFile> pair =
        convert({"-R", "ref", "-o", "pair", "-S", "pair.img", "--placement", "header"}, kSameGrid);
    ASSERT_EQ(pair.size(), single.size());
    for (std::size_t s = 0; s < pair.size(); ++s) {
        EXPECT_EQ(pair[s].position, single[s].position);
        EXPECT_EQ(pair[s].pixels, single[s].pixels);
    }
}

// nibabel resamples dcm2niix's volume to other steps, shifted, with a marker
// voxel: the program writes slices on that grid, and dcm2niix reads them
// back with the very affine of the resampled volume and the marker at its
// world position.
TEST_F(HeaderPlacement, AnotherGridComesBackWithItsOwnAffine)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    for (const ReferenceCase& c : {kReferences[0], kReferences[2]}) {
        SCOPED_TRACE(c.name);
        const std::string ref = std::string("ref_") + c.name;
        ASSERT_TRUE(fixtures::writeReferenceSeries(path(ref), seriesOf(c)));
        const std::string other = path(std::string(c.name) + "_other.nii");
        volumes("resample '" + dcm2niix(ref) + "' '" + other + "' 0.9 1.1 2.5 0.3 -0.7 1.1 2 3 1");
        const std::string out = std::string("other_") + c.name;
        const std::vector<OutputFile> files =
            convert({"-R", ref, "-o", out, "-S", other}, "Header placement: the volume is not on the reference's grid");
        ASSERT_FALSE(files.empty());
        volumes("check-grid '" + dcm2niix(out) + "' '" + other + "'");
    }
}

// -r resamples the same volume onto the reference's grid by world position:
// each file is its reference file, and the marker lies in the pixels whose
// centres are nearest to it, within half a voxel of its centre.
TEST_F(HeaderPlacement, ResamplingPutsTheMarkerWhereItLies)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), seriesOf(kReferences[0])));
    const std::string other = path("other.nii");
    volumes("resample '" + dcm2niix("ref") + "' '" + other + "' 0.9 1.1 2.5 0.3 -0.7 1.1 2 3 1");
    const ProgramRun result = run({"-R", "ref", "-o", "resampled", "-S", other, "-r"});
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_NE(result.standardError.find("resampled onto the reference's grid by world position (-r)"),
              std::string::npos);
    // The marker's world position in LPS, and the positions of the pixels
    // that took it.
    std::ofstream expected(path("marker.txt"));
    int markers = 0;
    for (const std::string& file : filesIn(path("resampled"))) {
        std::unique_ptr<DcmFileFormat> format = load(file);
        ASSERT_NE(format, nullptr);
        DcmDataset* d = format->getDataset();
        const std::vector<Uint16> words = pixels(d);
        double p[3], o[6], s[2];
        for (int k = 0; k < 3; ++k)
            d->findAndGetFloat64(DCM_ImagePositionPatient, p[k], k);
        for (int k = 0; k < 6; ++k)
            d->findAndGetFloat64(DCM_ImageOrientationPatient, o[k], k);
        for (int k = 0; k < 2; ++k)
            d->findAndGetFloat64(DCM_PixelSpacing, s[k], k);
        for (std::size_t n = 0; n < words.size(); ++n) {
            if (words[n] != kMarkerValue)
                continue;
            const double i = static_cast<double>(n / 12), j = static_cast<double>(n % 12);
            expected << p[0] + j * s[1] * o[0] + i * s[0] * o[3] << ' ' << p[1] + j * s[1] * o[1] + i * s[0] * o[4]
                     << ' ' << p[2] + j * s[1] * o[2] + i * s[0] * o[5] << '\n';
            ++markers;
        }
    }
    expected.close();
    EXPECT_GT(markers, 0);
    volumes("check-marker '" + other + "' '" + path("marker.txt") + "'");
}

// A reference pixel whose centre lies halfway between two voxel centres takes
// the higher one (-r rounds half up). The series: 4 axial files of 8 x 8
// pixels of 1 mm, file s at (-120, -110, 10 + 2s) (LPS). The volume: 8 x 8 x 4
// voxels of 1 x 1 x 2 mm, voxel (a, b, c) at LPS (-120.5 + a, -110 + b,
// 11 + 2c), so half a voxel before the pixels along x and along z. Pixel
// (i, j) of file s lies at a = j + 0.5, b = i, c = s - 0.5: it takes voxel
// (j + 1, i, s), and column 7 (a = 7.5, past the last voxel's centre by half
// a voxel, so rounded to 8) lies outside and is 0.
TEST_F(HeaderPlacement, ResamplingTakesTheHigherVoxelHalfwayBetweenTwo)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    fixtures::SeriesOptions series;
    series.rows = 8;
    series.columns = 8;
    series.sliceCount = 4;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
    // RAS rows: x = 120.5 - a, y = 110 - b, z = 11 + 2c.
    volumes("index-volume '" + path("halfway.nii") + "' 8 8 4  -1 0 0 120.5  0 -1 0 110  0 0 2 11");
    const std::vector<OutputFile> files =
        convert({"-R", "ref", "-o", "resampled", "-S", "halfway.nii", "-r"}, "by world position (-r)");
    ASSERT_EQ(files.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(files[s].pixels.size(), 64u);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j)
                EXPECT_EQ(files[s].pixels[i * 8 + j], j == 7 ? 0 : (j + 1) + 10 * i + 100 * s)
                    << "file " << s << ", pixel (" << i << ", " << j << ")";
    }
}

// --volume 2 of a file of three volumes writes the second volume's values,
// read at its offset (.nii), streamed past the first (.nii.gz) or from its
// place in an Analyze image, in both passes: the pixels are those of a file
// that holds that volume alone, with the map of its own range, and its very
// values with --keep-values.
TEST_F(HeaderPlacement, VolumeTwoOfThreeIsWrittenAsAFileOfItAlone)
{
    if (!havePeers())
        GTEST_SKIP() << "dcm2niix or /usr/bin/python3 is not installed";
    fixtures::SeriesOptions series;
    series.rows = 8;
    series.columns = 8;
    series.sliceCount = 4;
    ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
    // RAS rows: x = 120 - a, y = 110 - b, z = 10 + 2c, the reference's grid.
    const std::string grid = " 8 8 4 %s  -1 0 0 120  0 -1 0 110  0 0 2 10";
    for (const char* suffix : {".nii", ".nii.gz", ".img"}) {
        SCOPED_TRACE(suffix);
        const std::string all = std::string("all") + suffix;
        const std::string alone = std::string("alone") + suffix;
        volumes("volume-series '" + path(all) + "'" + formatGrid(grid, "3 0"));
        volumes("volume-series '" + path(alone) + "'" + formatGrid(grid, "1 1"));
        for (const bool kept : {false, true}) {
            std::vector<std::string> chosen{"-R", "ref", "-o", "chosen", "-S", all, "--volume", "2"};
            std::vector<std::string> single{"-R", "ref", "-o", "single", "-S", alone};
            if (kept) {
                chosen.push_back("--keep-values");
                single.push_back("--keep-values");
            }
            const std::vector<OutputFile> written = convert(chosen, "Writing");
            const std::vector<OutputFile> expected = convert(single, "Writing");
            ASSERT_EQ(written.size(), 4u);
            ASSERT_EQ(expected.size(), 4u);
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(written[s].position, expected[s].position) << "file " << s << (kept ? ", kept" : "");
                EXPECT_EQ(written[s].pixels, expected[s].pixels) << "file " << s << (kept ? ", kept" : "");
                ASSERT_EQ(written[s].pixels.size(), 64u);
                // Placed by its header, pixel (i, j) of file s is voxel (j, i, s).
                if (!kept || std::string(suffix) == ".img")
                    continue;
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j)
                        EXPECT_EQ(written[s].pixels[i * 8 + j], 1000 + j + 10 * i + 100 * s)
                            << "file " << s << ", pixel (" << i << ", " << j << ")";
            }
            fs::remove_all(path("chosen"));
            fs::remove_all(path("single"));
        }
    }
}

namespace {

// The Peers' oblique reference and an index volume of another size, as an
// Analyze pair with pixdim 0.5 x 0.9 x 1.25 and as NIfTI copies of it.
class CentredNifti : public HeaderPlacement {
protected:
    void SetUp() override
    {
        HeaderPlacement::SetUp();
        fixtures::SeriesOptions series = seriesOf(kReferences[2]);
        series.pixelValue = nullptr;
        ASSERT_TRUE(fixtures::writeReferenceSeries(path("ref"), series));
        fixtures::AnalyzeOptions options;
        options.dims[0] = 7;
        options.dims[1] = 5;
        options.dims[2] = 4;
        options.pixdim[0] = 0.5f;
        options.pixdim[1] = 0.9f;
        options.pixdim[2] = 1.25f;
        std::vector<double> values(140);
        for (int i = 0; i < 140; ++i)
            values[i] = indexVolumeValue(i, 140);
        ASSERT_TRUE(fixtures::writeAnalyzePair(path("vol"), options, values));
        analyze_ = convert({"-R", "ref", "-o", "analyze", "-S", "vol.img", "-x0.5", "-y0.9", "-z1.25"}, "Writing");
        ASSERT_EQ(analyze_.size(), 4u);
    }

    void expectAnalyzes(const std::vector<OutputFile>& files)
    {
        ASSERT_EQ(files.size(), analyze_.size());
        for (std::size_t s = 0; s < files.size(); ++s) {
            EXPECT_EQ(files[s].position, analyze_[s].position) << "file " << s;
            EXPECT_EQ(files[s].pixels, analyze_[s].pixels) << "file " << s;
        }
    }

    std::vector<OutputFile> analyze_;
};

}  // namespace

// --placement centre is the Analyze rule: the same voxels, the same slices.
TEST_F(CentredNifti, CentrePlacementOfANiftiFileIsTheAnalyzePairs)
{
    if (!havePeers())
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    volumes("from-analyze '" + path("vol.img") + "' '" + path("vol.nii") + "'");
    expectAnalyzes(convert(
        {"-R", "ref", "-o", "nifti", "-S", "vol.nii", "--placement", "centre", "-x0.5", "-y0.9", "-z1.25"}, "Writing"));
}

// Without sform or qform, header placement centres the volume with its
// pixdim as the voxel size; so does it an Analyze pair's header, which has
// neither.
TEST_F(CentredNifti, AHeaderWithoutTransformIsCentredWithItsPixdim)
{
    if (!havePeers())
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    volumes("from-analyze '" + path("vol.img") + "' '" + path("plain.nii") + "' 0.5 0.9 1.25");
    const char* const note = "Header placement: the volume's header has no sform or qform; centred on the reference "
                             "with its pixdim as voxel size (0.5 x 0.9 x 1.25 mm)";
    expectAnalyzes(convert({"-R", "ref", "-o", "nifti", "-S", "plain.nii"}, note));
    expectAnalyzes(convert({"-R", "ref", "-o", "pair", "-S", "vol.img", "--placement", "header"}, note));
}

}  // namespace slicegraft
