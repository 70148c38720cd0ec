// A run interrupted while it writes a large series, in either mode: SIGINT and
// SIGTERM end it by that signal with no temporary file left, SIGKILL leaves
// at most one; no output name ever holds a cut file. The signal is sent when
// the first output file is in place and the second has been created (seen
// through inotify, never timed), with most of the series still to write.
// At the same point, a source volume that changes (the program stopped while
// it is changed) ends the run with the source's error, the files before
// whole.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The program, started with its output folder watched.
class WatchedRun {
public:
    WatchedRun(const std::vector<std::string>& arguments, const std::string& workFolder,
               const std::string& outputFolder)
    {
        fs::create_directories(outputFolder);
        watch_ = inotify_init1(IN_CLOEXEC);
        if (watch_ >= 0)
            inotify_add_watch(watch_, outputFolder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE);
        int pipeEnds[2] = {-1, -1};
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        ProgramSetting setting;
        setting.workingFolder = workFolder;
        child_ = startProgram(arguments, setting, pipeEnds[1], pipeEnds[1]);
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }

    ~WatchedRun()
    {
        if (child_ > 0 && !waited_) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (watch_ >= 0)
            close(watch_);
        if (output_ >= 0)
            close(output_);
    }

    // Blocks until a file of an output name is in place (renamed into the
    // folder, or closed after writing) and the next file has been created
    // (true), or until the program closes its output, having ended first
    // (false). The program is then writing that next file.
    bool awaitNextFileAfterAWholeOne()
    {
        if (watch_ < 0 || output_ < 0 || child_ <= 0)
            return false;
        alignas(inotify_event) char events[4096];
        char text[4096];
        bool wholeOne = false;
        for (;;) {
            pollfd both[2] = {{watch_, POLLIN, 0}, {output_, POLLIN, 0}};
            if (poll(both, 2, -1) < 0)
                return false;
            if (both[1].revents != 0) {
                const ssize_t read = ::read(output_, text, sizeof text);
                if (read <= 0)
                    return false;
                messages_.append(text, static_cast<std::size_t>(read));
            }
            if ((both[0].revents & POLLIN) == 0)
                continue;
            const ssize_t length = ::read(watch_, events, sizeof events);
            for (ssize_t at = 0; at < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                if (wholeOne && (event->mask & IN_CREATE) != 0)
                    return true;
                if ((event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) != 0 && event->len > 0 &&
                    std::regex_match(event->name, kOutputName))
                    wholeOne = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    // Sends the signal and waits for the program; its wait status.
    int interrupt(int signalNumber)
    {
        kill(child_, signalNumber);
        int status = 0;
        waitpid(child_, &status, 0);
        waited_ = true;
        return status;
    }

    // Stops and continues the program (SIGSTOP, SIGCONT).
    void pause() { kill(child_, SIGSTOP); }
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
    int watch_ = -1;
    int output_ = -1;
    bool waited_ = false;
    std::string messages_;
};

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

        for (int signalNumber : {SIGINT, SIGTERM, SIGKILL}) {
            SCOPED_TRACE(strsignal(signalNumber));
            const std::string out = "out_" + std::to_string(signalNumber);
            WatchedRun run({SLICEGRAFT_PROGRAM, "-R", "ref", "-S", "vol.img", "-o", out}, work.root(), work.path(out));
            ASSERT_TRUE(run.awaitNextFileAfterAWholeOne()) << "the run ended before its second file:\n"
                                                           << run.messages();
            const int status = run.interrupt(signalNumber);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the run was not ended by the signal: " << status;
            EXPECT_EQ(WTERMSIG(status), signalNumber);

            int whole = 0;
            int temporary = 0;
            for (const std::string& file : filesIn(work.path(out))) {
                const std::string name = fs::path(file).filename().string();
                if (std::regex_match(name, kTemporaryName)) {
                    ++temporary;
                    continue;
                }
                EXPECT_EQ(misleadingOutput(file), "") << name;
                ++whole;
            }
            EXPECT_GE(whole, 1);
            EXPECT_LT(whole, volumeSlices) << "the run had written every file";
            EXPECT_LE(temporary, signalNumber == SIGKILL ? 1 : 0);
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

// The image grows by a byte while the program is stopped writing its second
// file: the next slice it reads ends the run.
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
        WatchedRun run({SLICEGRAFT_PROGRAM, "-R", "ref", "-S", "vol.img", "-o", out}, work.root(), work.path(out));
        ASSERT_TRUE(run.awaitNextFileAfterAWholeOne()) << "the run ended before its second file:\n" << run.messages();
        run.pause();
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
