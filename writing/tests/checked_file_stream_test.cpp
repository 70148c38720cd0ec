// The checked stream must hear of every failed write, above all the last one,
// which the toolkit's own file stream makes only when it closes the file.

#include "writing/checked_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcwcache.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <gtest/gtest.h>

#include "tests/support/in_memory_reference.h"

namespace slicegraft {

namespace {

// Every write to /dev/full fails with ENOSPC, as on a full disk.
constexpr const char* kFullDevice = "/dev/full";

bool writeThrough(DcmFileFormat& file, CheckedFileStream& stream, E_TransferSyntax syntax)
{
    DcmWriteCache cache;
    file.transferInit();
    const OFCondition written = file.write(stream, syntax, EET_UndefinedLength, &cache, EGL_recalcGL);
    file.transferEnd();
    return written.good() && stream.finish();
}

TEST(CheckedFileStream, HearsOfAFullDiskInEveryTransferSyntax)
{
    const E_TransferSyntax syntaxes[] = {EXS_LittleEndianExplicit, EXS_DeflatedLittleEndianExplicit};
    for (E_TransferSyntax syntax : syntaxes) {
        for (unsigned short side : {4, 512}) {
            // 4 x 4 fits the stream's buffer, so that only the last write fails.
            SCOPED_TRACE(std::string(DcmXfer(syntax).getXferName()) + " " + std::to_string(side));
            InMemoryReference reference;
            reference.rows = side;
            reference.columns = side;
            std::unique_ptr<DcmFileFormat> file = reference.make();
            ASSERT_TRUE(file->loadAllDataIntoMemory().good());
            const int descriptor = open(kFullDevice, O_WRONLY | O_CLOEXEC);
            if (descriptor < 0)
                GTEST_SKIP() << kFullDevice << " cannot be opened here";
            CheckedFileStream stream(descriptor);
            EXPECT_FALSE(writeThrough(*file, stream, syntax));
            EXPECT_EQ(stream.writeError(), ENOSPC);
            close(descriptor);
        }
    }
}

TEST(CheckedFileStream, WritesWhatTheToolkitsOwnStreamWrites)
{
    InMemoryReference reference;
    reference.rows = 300;  // 180,000 bytes of pixel data: past the buffer
    reference.columns = 300;
    std::unique_ptr<DcmFileFormat> file = reference.make();
    ASSERT_TRUE(file->loadAllDataIntoMemory().good());
    const std::string folder = freshFolder("checked");
    const std::string checked = folder + "/checked.dcm";
    const std::string plain = folder + "/plain.dcm";
    const int descriptor = open(checked.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(descriptor, 0);
    {
        CheckedFileStream stream(descriptor);
        EXPECT_TRUE(writeThrough(*file, stream, EXS_LittleEndianExplicit));
        EXPECT_EQ(stream.writeError(), 0);
    }
    ASSERT_EQ(close(descriptor), 0);
    ASSERT_TRUE(file->saveFile(plain.c_str(), EXS_LittleEndianExplicit).good());
    std::ostringstream a, b;
    a << std::ifstream(checked, std::ios::binary).rdbuf();
    b << std::ifstream(plain, std::ios::binary).rdbuf();
    EXPECT_GT(a.str().size(), 180000u);
    EXPECT_EQ(a.str(), b.str());
}

}  // namespace

}  // namespace slicegraft
