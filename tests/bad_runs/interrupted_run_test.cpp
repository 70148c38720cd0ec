// A run interrupted in the middle of a save of a large series, in either mode
// and whichever way it writes its files (through an unnamed file, or under a
// temporary name where the folder refuses unnamed files): SIGINT and SIGTERM
// end it by that signal with no temporary file left; SIGKILL leaves none
// either where it writes through unnamed files, and the cut temporary
// otherwise; no output name ever holds a cut file. The program stops itself
// at its first write into its second file (save_hooks.cpp), the first whole,
// most of the series still to write: never timed. At the same point, a
// source volume that changes (the program stopped while it is changed) ends
// the run with the source's error, the files before whole.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bad_runs/output_checks.h"
#include "tests/bad_runs/work_folder.h"
#include "tests/fixtures/fixture_analyze.h"
#include "tests/fixtures/fixture_series.h"
#include "tests/support/program_run.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// 512 x 512 x 200: half a megabyte a file, so that the run is still writing
// long after the first file is in place.
constexpr int kSide = 512;
constexpr int kSlices = 200;
constexpr std::int16_t kUnsignedByte = 2;

const std::regex kOutputName("[0-9]{3,}_[0-9.]+\\.dcm");
const std::regex kTemporaryName("\\.[0-9]{3,}_[0-9.]+\\.dcm\\.part");

// An Analyze pair of side x side x slices unsigned bytes, written slice by
// slice (a ramp within each slice).
bool writeByteVolume(const std::string& base, int slices)
{
    fixtures::AnalyzeOptions options;
    options.dims[0] = kSide;
    options.dims[1] = kSide;
    options.dims[2] = static_cast<std::int16_t>(slices);
    options.datatype = kUnsignedByte;
    const std::vector<unsigned char> header = fixtures::analyzeHeaderBytes(options);
    std::ofstream(base + ".hdr", std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<char> slice(static_cast<std::size_t>(kSide) * kSide);
    for (std::size_t i = 0; i < slice.size(); ++i)
        slice[i] = static_cast<char>(i % 251);
    std::ofstream image(base + ".img", std::ios::binary);
    for (int z = 0; z < slices; ++z)
        image.write(slice.data(), static_cast<std::streamsize>(slice.size()));
    return static_cast<bool>(image.flush());
}

constexpr const char* kStoppedLine = "\nsave hook: stopped in a save\n";
// The file the program stops in: its second.
constexpr const char* kStopInFile = "2";

// Whether the folder takes an unnamed file that can be given a name (through
// its link in /proc), as the program's saves need.
bool takesUnnamedFiles(const std::string& folder)
{
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    struct stat link;
    const bool linked = stat(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), &link) == 0;
    close(descriptor);
    return linked;
}

// The program, started to stop itself in its second file's save; with
// refuseUnnamed, it finds no unnamed files.
class StoppedRun {
public:
    StoppedRun(const std::vector<std::string>& arguments, const std::string& workFolder, bool refuseUnnamed)
    {
        int pipeEnds[2] = {-1, -1};
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        ProgramSetting setting;
        setting.workingFolder = workFolder;
        // The sanitizers' runtime would refuse a library loaded before it.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        setting.environment = {std::string("LD_PRELOAD=") + SAVE_HOOKS,
                               std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") +
                                   ":verify_asan_link_order=0",
                               std::string("SAVE_HOOK_STOP_IN_FILE=") + kStopInFile};
        if (refuseUnnamed)
            setting.environment.push_back("SAVE_HOOK_REFUSE_UNNAMED=1");
        child_ = startProgram(arguments, setting, pipeEnds[1], pipeEnds[1]);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }

    ~StoppedRun()
    {
        if (child_ > 0 && !waited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (output_ >= 0)
            close(output_);
    }

    // Blocks until the program has stopped itself in the save (true), or has
    // closed its output, having ended first (false).
    bool awaitStopInASave()
    {
        if (output_ < 0 || child_ <= 0)
            return false;
        char text[4096];
        while (messages_.find(kStoppedLine) == std::string::npos) {
            const ssize_t read = ::read(output_, text, sizeof text);
            if (read <= 0)
                return false;
            messages_.append(text, static_cast<std::size_t>(read));
        }
        int status = 0;
        return waitpid(child_, &status, WUNTRACED) == child_ && WIFSTOPPED(status);
    }

    // Sends the signal, continues the program so that it takes it, and waits
    // for it; its wait status.
    int interrupt(int signalNumber)
    {
        kill(child_, signalNumber);
        kill(child_, SIGCONT);
        return finish();
    }

    void resume() { kill(child_, SIGCONT); }

    // Reads the program's messages to their end and waits for it; its wait status.
    int finish()
    {
        char text[4096];
        for (ssize_t read; (read = ::read(output_, text, sizeof text)) > 0;)
            messages_.append(text, static_cast<std::size_t>(read));
        int status = 0;
        waitpid(child_, &status, 0);
        waited_ = true;
        return status;
    }

    const std::string& messages() const { return messages_; }

private:
    pid_t child_ = -1;
    int output_ = -1;
    bool waited_ = false;
    std::string messages_;
};

// The whole files and the temporaries in folder; any other file fails.
struct FolderFiles {
    int whole = 0;
    int temporary = 0;
};

FolderFiles filesLeftIn(const std::string& folder)
{
    FolderFiles files;
    for (const std::string& file : filesIn(folder)) {
        const std::string name = fs::path(file).filename().string();
        if (std::regex_match(name, kTemporaryName)) {
            ++files.temporary;
            continue;
        }
        EXPECT_TRUE(std::regex_match(name, kOutputName)) << name;
        EXPECT_EQ(misleadingOutput(file), "") << name;
        ++files.whole;
    }
    return files;
}

// The reference series of every run here: kSlices files of kSide x kSide.
void writeLargeSeries(const WorkFolder& work)
{
    fixtures::SeriesOptions options;
    options.rows = kSide;
    options.columns = kSide;
    options.sliceCount = kSlices;
    ASSERT_TRUE(fixtures::writeReferenceSeries(work.path("ref"), options));
}

class InterruptedRun : public testing::Test {
protected:
    // volumeSlices chooses the mode: kSlices for same geometry, one less for
    // resliced.
    void interruptEachWay(int volumeSlices)
    {
        WorkFolder work(testing::UnitTest::GetInstance()->current_test_info()->name());
        writeLargeSeries(work);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(writeByteVolume(work.path("vol"), volumeSlices));
        const bool unnamedHere = takesUnnamedFiles(work.root());
        if (!unnamedHere)
            std::printf("note: %s takes no unnamed files: the program writes under temporary names either way\n",
                        work.root().c_str());

        for (bool refuseUnnamed : {false, true}) {
            SCOPED_TRACE(refuseUnnamed ? "unnamed files refused" : "unnamed files where supported");
            const bool named = refuseUnnamed || !unnamedHere;
            for (int signalNumber : {SIGINT, SIGTERM, SIGKILL}) {
                SCOPED_TRACE(strsignal(signalNumber));
                const std::string out = "out_" + std::to_string(refuseUnnamed) + "_" + std::to_string(signalNumber);
                StoppedRun run({SLICEGRAFT_PROGRAM, "-R", "ref", "-S", "vol.img", "-o", out}, work.root(),
                               refuseUnnamed);
                ASSERT_TRUE(run.awaitStopInASave()) << "the run ended before its second file:\n" << run.messages();
                // In the save: the first file whole, the second cut, under its
                // temporary name or none.
                const FolderFiles saving = filesLeftIn(work.path(out));
                EXPECT_EQ(saving.whole, 1);
                EXPECT_EQ(saving.temporary, named ? 1 : 0);

                const int status = run.interrupt(signalNumber);
                ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not ended by the signal: " << status;
                EXPECT_EQ(WTERMSIG(status), signalNumber);
                const FolderFiles left = filesLeftIn(work.path(out));
                EXPECT_EQ(left.whole, 1);
                EXPECT_EQ(left.temporary, named && signalNumber == SIGKILL ? 1 : 0);
            }
        }
    }
};

TEST_F(InterruptedRun, SameGeometry)
{
    interruptEachWay(kSlices);
}

TEST_F(InterruptedRun, Resliced)
{
    interruptEachWay(kSlices - 1);
}

// The image grows by a byte while the program is stopped in its second file's
// save: the next slice it reads ends the run.
TEST(SourceChangedRun, EndsWithTheSourcesErrorInEitherMode)
{
    const std::string kChanged =
        "\nError: Error reading source volume: vol.img changed while it was being read (its size or modification "
        "time)";
    WorkFolder work(testing::UnitTest::GetInstance()->current_test_info()->name());
    writeLargeSeries(work);
    if (HasFatalFailure())
        return;
    for (int volumeSlices : {kSlices, kSlices - 1}) {
        SCOPED_TRACE(volumeSlices == kSlices ? "same geometry" : "resliced");
        ASSERT_TRUE(writeByteVolume(work.path("vol"), volumeSlices));
        const std::string out = "out_" + std::to_string(volumeSlices);
        StoppedRun run({SLICEGRAFT_PROGRAM, "-R", "ref", "-S", "vol.img", "-o", out}, work.root(), false);
        ASSERT_TRUE(run.awaitStopInASave()) << "the run ended before its second file:\n" << run.messages();
        std::ofstream(work.path("vol.img"), std::ios::binary | std::ios::app).put('\0');
        run.resume();
        const int status = run.finish();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        const std::string& messages = run.messages();
        ASSERT_GE(messages.size(), kChanged.size());
        EXPECT_EQ(messages.substr(messages.size() - kChanged.size()), kChanged) << messages;
        int whole = 0;
        for (const std::string& file : filesIn(work.path(out))) {
            const std::string name = fs::path(file).filename().string();
            EXPECT_FALSE(std::regex_match(name, kTemporaryName)) << name;
            EXPECT_EQ(misleadingOutput(file), "") << name;
            ++whole;
        }
        EXPECT_GE(whole, 2);
        EXPECT_LT(whole, volumeSlices) << "the run had written every file";
    }
}

}  // namespace

}  // namespace slicegraft
