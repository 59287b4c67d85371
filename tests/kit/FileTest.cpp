// Opening and reading files, and the kinds of entry that must not open.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "kit/storage/File.h"
#include "tests/FifoWriter.h"
#include "tests/kit/KitFixture.h"

namespace {

// The BFile tests each make a temporary folder with mkdtemp, put the entries they need in it, open
// them with SetTo, and remove the folder as their last step. Read moves a position along the file,
// while ReadAt takes an offset and leaves that position alone. The read fault is static state of
// BFile, not of one object, so the test that sets it clears it again. The entry_ref test works on
// path strings alone.
TEST(BFile, OpensOnlyRegularFiles)
{
    char pattern[] = "/tmp/vurl-file-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/text") << "hello";
    std::ofstream(folder + "/empty");
    // This FIFO gets no writer, so a plain blocking open of it for reading would wait for one and
    // hang the test; its row expects an error at once.
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);

    struct Row {
        const char* name;
        std::string path;
        status_t status;
        off_t size;
    };
    const Row rows[] = {
        { "text file", folder + "/text", B_OK, 5 },
        { "empty file", folder + "/empty", B_OK, 0 },
        { "folder", folder, B_IS_A_DIRECTORY, 0 },
        { "FIFO with no writer", folder + "/fifo", B_BAD_TYPE, 0 },
        { "character device", "/dev/null", B_BAD_TYPE, 0 },
        { "missing", folder + "/missing", B_ENTRY_NOT_FOUND, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BFile file;
        entry_ref ref(row.path);
        EXPECT_EQ(file.SetTo(&ref, B_READ_ONLY), row.status);
        // After a refused entry InitCheck gives B_NO_INIT, whatever SetTo returned. Read must then
        // be negative, since 0 would look like the end of an empty file.
        if (row.status != B_OK) {
            EXPECT_EQ(file.InitCheck(), B_NO_INIT);
            char byte;
            EXPECT_LT(file.Read(&byte, 1), 0);
            continue;
        }
        off_t size = -1;
        ASSERT_EQ(file.GetSize(&size), B_OK);
        EXPECT_EQ(size, row.size);
        // The buffer is eight bytes longer than the file, so the count shows where the read
        // stopped: for "hello" it holds 13 bytes and Read must give 5.
        std::string buffer(size_t(size) + 8, '\0');
        EXPECT_EQ(file.Read(buffer.data(), buffer.size()), ssize_t(size)) << "a read stops at the end";
    }
    std::filesystem::remove_all(folder);
}

// A process substitution or a named pipe given on a command line opens with kOpenPipes and
// reads to its writer's end; nothing else beyond regular files opens with it.
TEST(BFile, OpensPipesOnlyWhenAskedTo)
{
    char pattern[] = "/tmp/vurl-file-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing normally waits for a reader, so the writer has its own thread
    // while this one opens the reading end.
    std::thread writer = WriteToFifo(fifo, "hello");
    BFile file;
    entry_ref ref(fifo);
    EXPECT_EQ(file.SetTo(&ref, B_READ_ONLY | kOpenPipes), B_OK);
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5) << "reads on to the writer's end";
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    EXPECT_LT(file.ReadAt(0, buffer, sizeof buffer), 0) << "a pipe cannot be read again";
    writer.join();

    entry_ref device("/dev/null");
    EXPECT_EQ(file.SetTo(&device, B_READ_ONLY | kOpenPipes), B_BAD_TYPE);
    std::filesystem::remove_all(folder);
}

// A read that fails part-way, as a bad sector does: the bytes before it, then the error.
TEST(BFile, ReadFailingPartWayGivesTheBytesBeforeIt)
{
    char pattern[] = "/tmp/vurl-file-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::ofstream(folder + "/text") << "0123456789";
    entry_ref ref(folder + "/text");
    BFile file;
    ASSERT_EQ(file.SetTo(&ref, B_READ_ONLY), B_OK);
    // The fault lies at offset 4 of the ten bytes. A read that starts before it is cut short
    // there, so ReadAt from 2 gives two bytes; a read that starts at 4 gives the error.
    BFile::SetReadFaultForTesting(B_IO_ERROR, 4);
    char buffer[16] = { };
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), B_IO_ERROR) << "the next read meets the error";
    EXPECT_EQ(file.ReadAt(2, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "23");
    EXPECT_EQ(file.ReadAt(4, buffer, sizeof buffer), B_IO_ERROR);
    BFile::SetReadFaultForTesting(B_OK);
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 10);
    // Neither the failed Read nor the ReadAt calls moved the position from 4, so 10 - 4 = 6 bytes
    // are left.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6) << "Read goes on where it stopped";
    EXPECT_EQ(std::string(buffer, 6), "456789");
    std::filesystem::remove_all(folder);
}

TEST(EntryRef, NamesTheLastComponent)
{
    // The ".." steps back to /usr/share before the second "doc", so Directory gives the folded
    // path.
    entry_ref file("/usr/share/doc/../doc/readme.brn");
    EXPECT_STREQ(file.name, "readme.brn");
    EXPECT_EQ(file.Directory(), "/usr/share/doc");
    entry_ref copy = file;
    // Assigning here replaces the name in `file`; the check after it fails if the copy still
    // relies on the original's text.
    file = entry_ref("/tmp/other");
    EXPECT_STREQ(copy.name, "readme.brn") << "a copy keeps its own name";
    // A trailing slash is dropped, except for the root, where it is the whole path.
    EXPECT_EQ(entry_ref("/tmp/folder/").Path(), "/tmp/folder");
    EXPECT_EQ(entry_ref("/").Path(), "/");
}

} // namespace
