/*
 * Runs writePngFile against real files and checks the returned status, the names left in the
 * folder and the bytes of the files. Each test works in its own scratch folder, so a leftover
 * temporary file shows up as an extra entry. Failures are provoked through the file system itself:
 * missing folders, permissions, and a lowered file size limit.
 */
#include "preview/png_image.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_folder.h"

namespace slicegraft {

namespace fs = std::filesystem;

namespace {

// A folder of its own for each test, removed afterwards.
class PngFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    // Lists files, links and subfolders of the top level only. The order of a directory iteration
    // is unspecified, so the tests compare at most one name or just the count.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchFolder folder_{"png_file"};
};

// A file that cannot be opened reads as an empty string, so whether it exists has to be checked
// through entries().
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pixels that deflate poorly, so that the file is about as large as the picture.
RgbImage noisyPicture(int width, int height)
{
    RgbImage picture(width, height, Rgb());
    // The fixed start value makes the pixels depend on the size alone, so two pictures of one size
    // are equal.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Unsigned arithmetic wraps by definition. The lowest byte of the state is left out of
            // the colours, because the low bits of such a generator repeat after few steps.
            state = state * 1664525u + 1013904223u;
            picture.set(x, y,
                        {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
                         static_cast<std::uint8_t>(state >> 8)});
        }
    return picture;
}

// The array also holds a terminating zero, hence the explicit length of 8 where it is compared.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

TEST_F(PngFileTest, WritesAPngUnderItsNameAndNothingElse)
{
    ASSERT_TRUE(writePngFile(path("preview.png"), noisyPicture(40, 30)).ok());
    EXPECT_EQ(entries(), std::vector<std::string>{"preview.png"});
    EXPECT_EQ(contentsOf(path("preview.png")).substr(0, 8), std::string(kPngSignature, 8));

    // A second write replaces the file whole.
    ASSERT_TRUE(writePngFile(path("preview.png"), noisyPicture(4, 3)).ok());
    EXPECT_EQ(entries(), std::vector<std::string>{"preview.png"});
    // The first picture has 3600 bytes of poorly compressible pixels and the second only 36, so a
    // tail left over from the first would exceed this bound.
    EXPECT_LT(contentsOf(path("preview.png")).size(), 200u);
}

TEST_F(PngFileTest, AFolderThatCannotBeWrittenGivesTheReasonAndNoFile)
{
    const PreviewStatus missing = writePngFile(path("absent/preview.png"), noisyPicture(4, 3));
    EXPECT_EQ(missing.kind(), PreviewFailure::WriteFailed);
    EXPECT_EQ(missing.reason(), "cannot create a file in " + path("absent") + ": No such file or directory");

    // A plain file in the place of a folder gives a different system error than a missing one.
    std::ofstream(path("plain")) << "x";
    const PreviewStatus underFile = writePngFile(path("plain/preview.png"), noisyPicture(4, 3));
    EXPECT_EQ(underFile.reason(), "cannot create a file in " + path("plain") + ": Not a directory");
    // Also shows that the missing folder was not created along the way.
    EXPECT_EQ(entries(), std::vector<std::string>{"plain"});

    // Root writes into any folder; the read-only mount case is in preview_png_checks.py.
    if (::geteuid() != 0) {
        fs::create_directories(path("locked"));
        // Reading and entering stay allowed, so creating a file is the step that fails.
        fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        const PreviewStatus locked = writePngFile(path("locked/preview.png"), noisyPicture(4, 3));
        EXPECT_EQ(locked.reason(), "cannot create a file in " + path("locked") + ": Permission denied");
        // Given back so that anything left inside could still be deleted with the scratch folder.
        fs::permissions(path("locked"), fs::perms::owner_all);
        EXPECT_TRUE(fs::is_empty(path("locked")));
    }
}

// Only an empty file, a PNG file or a link is replaced: a mistyped path
// leaves a folder, a volume or a reference file as it was.
TEST_F(PngFileTest, WhatThePathNamesIsReplacedOnlyWhenNothingIsLost)
{
    fs::create_directories(path("taken"));
    const PreviewStatus folder = writePngFile(path("taken"), noisyPicture(4, 3));
    EXPECT_EQ(folder.kind(), PreviewFailure::PathRefused);
    EXPECT_EQ(folder.reason(), path("taken") + " is a folder");
    EXPECT_TRUE(fs::is_empty(path("taken")));

    std::ofstream(path("volume.img"), std::ios::binary) << std::string(64, '\0');
    // Only the first three bytes of the signature: a file too short to hold all of it counts as no
    // PNG file.
    std::ofstream(path("short.png"), std::ios::binary) << "\x89PN";
    for (const char* name : {"volume.img", "short.png"}) {
        const std::string before = contentsOf(path(name));
        const PreviewStatus refused = writePngFile(path(name), noisyPicture(4, 3));
        EXPECT_EQ(refused.kind(), PreviewFailure::PathRefused);
        EXPECT_EQ(refused.reason(), path(name) + " exists and is not a PNG file, which is all a preview replaces");
        EXPECT_EQ(contentsOf(path(name)), before) << name;
    }

    std::ofstream(path("empty.png")).close();
    ASSERT_TRUE(writePngFile(path("old.png"), noisyPicture(2, 2)).ok());
    // The link leads to the very file that was refused under its own name above, so success here
    // depends on the link itself being replaced.
    fs::create_symlink(path("volume.img"), path("link.png"));
    for (const char* name : {"empty.png", "old.png", "link.png"}) {
        EXPECT_TRUE(writePngFile(path(name), noisyPicture(4, 3)).ok()) << name;
        // All three names receive the same picture, so their bytes have to agree.
        EXPECT_EQ(contentsOf(path(name)), contentsOf(path("empty.png"))) << name;
    }
    // The name is now a regular file; had the write followed the link, volume.img would have
    // changed.
    EXPECT_FALSE(fs::is_symlink(path("link.png")));
    EXPECT_EQ(contentsOf(path("volume.img")), std::string(64, '\0'));
    // The folder taken, volume.img, short.png, empty.png, old.png and link.png: no temporary file
    // remains.
    EXPECT_EQ(entries().size(), 6u);
}

// Holds the process's file size limit at bytes (writing past it fails with
// EFBIG instead of raising SIGXFSZ) until the guard goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit is lowered, because the signal's default action ends the
        // process.
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Only the soft limit changes; an unprivileged process may raise that again up to the hard
        // limit, which the destructor relies on.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse: the limit is lifted before the old handler returns, so the signal cannot
    // strike in between.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    // A copy would restore the limit when it went, while the original still counted on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

TEST_F(PngFileTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporaryOne)
{
    ASSERT_TRUE(writePngFile(path("preview.png"), noisyPicture(4, 3)).ok());
    const std::string before = contentsOf(path("preview.png"));
    // Declared outside the block so that it outlives the limit; the checks below run with the
    // normal file size limit again.
    PreviewStatus status = PreviewStatus::done();
    {
        // About 360 KB of incompressible pixels against a limit of 64 KB: the
        // write fails inside libpng, which jumps back out of it.
        FileSizeLimit limit(64 * 1024);
        status = writePngFile(path("preview.png"), noisyPicture(400, 300));
    }
    EXPECT_EQ(status.kind(), PreviewFailure::WriteFailed);
    EXPECT_EQ(status.reason(), "cannot write " + path("preview.png") + ": File too large");
    EXPECT_EQ(entries(), std::vector<std::string>{"preview.png"});
    // Equal bytes mean that the old picture was not truncated or partly overwritten by the failed
    // attempt.
    EXPECT_EQ(contentsOf(path("preview.png")), before);
}

TEST_F(PngFileTest, NoPathOrNoPictureIsRefused)
{
    EXPECT_EQ(writePngFile("", noisyPicture(4, 3)).kind(), PreviewFailure::PathRefused);
    EXPECT_EQ(writePngFile("", noisyPicture(4, 3)).reason(), "the preview path \"\" names no file");
    // A path that ends in a slash has no last component to name the file.
    EXPECT_EQ(writePngFile(path("folder/"), noisyPicture(4, 3)).reason(),
              "the preview path \"" + path("folder/") + "\" names no file");
    EXPECT_EQ(writePngFile(path("preview.png"), RgbImage()).kind(), PreviewFailure::Inconsistent);
    EXPECT_EQ(writePngFile(path("preview.png"), RgbImage()).reason(), "the preview picture is empty");
    // The refused calls created nothing, not even the folder named in the second path.
    EXPECT_TRUE(entries().empty());
}

}  // namespace

}  // namespace slicegraft
