#include "writing/slice_saving.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include "tests/support/in_memory_reference.h"

namespace slicegraft {

namespace {

constexpr const char* kName = "000_1.2.826.0.1.99.1.dcm";
constexpr const char* kTemporaryName = ".000_1.2.826.0.1.99.1.dcm.part";
constexpr mode_t kUmask = 027;
constexpr mode_t kModeUnderUmask = 0640;  // 0666 less 027

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Whether the folder takes an unnamed file that can be given a name through
// its link in /proc (not every file system has them).
bool takesUnnamedFiles(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    struct stat link;
    const bool linked = ::stat(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), &link) == 0;
    ::close(descriptor);
    return linked;
}

// Every name that appears in a folder while it lives (created, linked or
// renamed into it).
class NamesSeen {
public:
    explicit NamesSeen(const std::string& folder) : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (watch_ >= 0)
            inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~NamesSeen()
    {
        if (watch_ >= 0)
            ::close(watch_);
    }
    NamesSeen(const NamesSeen&) = delete;
    NamesSeen& operator=(const NamesSeen&) = delete;

    std::set<std::string> names()
    {
        alignas(inotify_event) char events[4096];
        ssize_t length;
        while ((length = ::read(watch_, events, sizeof events)) > 0)
            for (ssize_t at = 0; at < length;) {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0)
                    names_.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return names_;
    }

private:
    int watch_;
    std::set<std::string> names_;
};

// Sets the umask while it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) { }
    ~Umask() { ::umask(previous_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

struct Way {
    const char* name;
    TemporaryFile temporary;
};

const Way kWays[] = {{"unnamed where supported", TemporaryFile::UnnamedWhereSupported},
                     {"named", TemporaryFile::Named}};

// Whether a save of this way into folder goes through the temporary name.
bool named(const Way& way, const std::string& folder)
{
    return way.temporary == TemporaryFile::Named || !takesUnnamedFiles(folder);
}

// What the toolkit's own save writes is the reference: either way changes how
// the bytes reach the file, never which bytes; the new file's mode is the
// toolkit's too (0666 less the umask), and only its own name is left.
TEST(SaveWholeFile, WritesTheToolkitsBytesEitherWayInEveryTransferSyntax)
{
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit,
                                         EXS_DeflatedLittleEndianExplicit};
    const Umask mask(kUmask);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        for (E_TransferSyntax syntax : syntaxes) {
            SCOPED_TRACE(DcmXfer(syntax).getXferName());
            InMemoryReference reference;
            reference.rows = 64;
            reference.columns = 64;
            const std::string byTheToolkit = freshFolder("toolkit") + "/file.dcm";
            ASSERT_TRUE(reference.make()->saveFile(byTheToolkit.c_str(), syntax).good());
            DcmFileFormat file;
            ASSERT_TRUE(file.loadFile(byTheToolkit.c_str()).good());

            const std::string folder = freshFolder("out");
            NamesSeen seen(folder);
            ASSERT_TRUE(saveWholeFile(file, folder, kName, way.temporary).ok());
            const std::string path = folder + "/" + kName;
            EXPECT_EQ(bytesOf(path), bytesOf(byTheToolkit));
            EXPECT_EQ(namesIn(folder), std::set<std::string>{kName});
            const std::set<std::string> expectedNames =
                named(way, folder) ? std::set<std::string>{kTemporaryName, kName} : std::set<std::string>{kName};
            EXPECT_EQ(seen.names(), expectedNames);
            struct stat status;
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, kModeUnderUmask);
        }
    }
}

// A file of that name is replaced, as a rename replaces it; a folder of that
// name or no folder at all fails with the system's reason, nothing left.
TEST(SaveWholeFile, ReplacesAFileOfItsNameAndFailsCleanOnAFolderOrNone)
{
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        std::unique_ptr<DcmFileFormat> file = InMemoryReference().make();
        const std::string byTheToolkit = freshFolder("toolkit") + "/file.dcm";
        ASSERT_TRUE(file->saveFile(byTheToolkit.c_str()).good());

        const std::string folder = freshFolder("existing_file");
        std::ofstream(folder + "/" + kName) << "an older file";
        ASSERT_TRUE(saveWholeFile(*file, folder, kName, way.temporary).ok());
        EXPECT_EQ(bytesOf(folder + "/" + kName), bytesOf(byTheToolkit));
        EXPECT_EQ(namesIn(folder), std::set<std::string>{kName});

        const std::string holdsFolder = freshFolder("existing_folder");
        std::filesystem::create_directory(holdsFolder + "/" + kName);
        const OutputStatus onFolder = saveWholeFile(*file, holdsFolder, kName, way.temporary);
        EXPECT_EQ(onFolder.kind(), OutputFailure::SaveFailed);
        EXPECT_EQ(onFolder.reason(), "Is a directory");
        EXPECT_EQ(namesIn(holdsFolder), std::set<std::string>{kName});
        EXPECT_TRUE(std::filesystem::is_empty(holdsFolder + "/" + kName));

        const OutputStatus noFolder = saveWholeFile(*file, "/nonexistent-folder-of-slicegraft", kName, way.temporary);
        EXPECT_EQ(noFolder.kind(), OutputFailure::SaveFailed);
        EXPECT_EQ(noFolder.reason(), "No such file or directory");
    }
}

}  // namespace

}  // namespace slicegraft
