// The tools' whole-file reading: what a file that cannot be read comes back
// as, the tools' own reasons kept apart from every errno, and the words the
// messages show for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "core/pending.h"
#include "tests/support/folder.h"
#include "tools/common/file_error.h"
#include "tools/common/files.h"
#include "tools/common/lesson_results.h"

namespace {

using test_support::WriteFile;
using tools::FileError;

struct ReadCase {
    const char* name;
    std::string path;
    std::size_t largest;
    FileError error;
    std::string bytes;
    std::string words;  // FileErrorText of the error; empty when read
};

TEST(WholeFileRead, EachFileThatCannotBeReadHasItsReasonAndItsWords) {
    const test_support::TempFolder folder;
    WriteFile("four.txt", "abcd");
    ASSERT_EQ(::mkdir("folder.txt", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);  // no writer: a blocking open would hang
    const std::string notRegular = "это не обычный файл, а устройство, канал или сокет";
    const std::vector<ReadCase> cases = {
        {"AsLargeAsAllowed", "four.txt", 4, {}, "abcd", ""},
        {"AnySize", "four.txt", tools::AnySize, {}, "abcd", ""},
        {"LargerThanAllowed", "four.txt", 3, tools::FileTooLarge, "", "файл слишком большой"},
        {"Missing", "none.txt", tools::AnySize, ENOENT, "", "нет такого файла"},
        {"Folder", "folder.txt", tools::AnySize, EISDIR, "", "это папка, а не файл"},
        {"FifoWithNoWriter", "fifo.txt", tools::AnySize, tools::NotRegularFile, "", notRegular},
        {"EndlessDevice", "/dev/zero", tools::AnySize, tools::NotRegularFile, "", notRegular},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tools::FileRead read = tools::ReadWholeFile(c.path, c.largest);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(static_cast<bool>(read.error), !c.words.empty());
        EXPECT_EQ(read.bytes, c.bytes);
        if (read.error) {
            EXPECT_EQ(tools::FileErrorText(read.error), c.words);
        }
    }
}

// The tools' own reasons are no errno: not the numbers that once stood for
// them, nor none.
TEST(WholeFileRead, TheToolsOwnReasonsAreNoErrno) {
    for (const FileError own : {tools::NotRegularFile, tools::FileTooLarge}) {
        EXPECT_TRUE(own);
        EXPECT_EQ(own.SystemError(), 0);
        for (const int err : {-2, -1, 0, EFBIG, EINVAL}) EXPECT_NE(own, FileError(err)) << err;
    }
    EXPECT_NE(tools::NotRegularFile, tools::FileTooLarge);
    EXPECT_FALSE(FileError(0));
    EXPECT_EQ(FileError(0), FileError());
    EXPECT_EQ(FileError(EIO).SystemError(), EIO);
}

// A file that grows past the limit while it is read is refused as too large
// too, whatever its size was when it was opened.
TEST(WholeFileRead, AFileReadPastItsLimitIsTooLarge) {
    const test_support::TempFolder folder;
    WriteFile("grown.txt", "abcdef");
    const tools::Descriptor fd(::open("grown.txt", O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.Get(), 0);
    std::string bytes;
    EXPECT_EQ(tools::ReadToEnd(fd.Get(), bytes, 5), tools::FileTooLarge);
    ASSERT_EQ(::lseek(fd.Get(), 0, SEEK_SET), 0);
    bytes.clear();
    EXPECT_FALSE(tools::ReadToEnd(fd.Get(), bytes, 6));
    EXPECT_EQ(bytes, "abcdef");
}

// A lesson's journal over the size a tool reads is too large the same way
// whether it is read whole or as the view with its pending folder (where the
// core answers EFBIG).
TEST(WholeFileRead, ALessonJournalOverTheLimitIsTooLargeWithOrWithoutItsPendingFolder) {
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("lesson", 0755), 0);
    const std::string journal = "Иванов,7а,1,20,5\r\n";
    WriteFile("lesson/ball.txt", journal);
    for (const bool pendingFolder : {false, true}) {
        SCOPED_TRACE(pendingFolder ? "with ball.d" : "without ball.d");
        if (pendingFolder) {
            ASSERT_EQ(::mkdir("lesson/ball.d", 0755), 0);
        }
        const tools::Descriptor fd(::open("lesson/ball.txt", O_RDONLY | O_CLOEXEC));
        ASSERT_GE(fd.Get(), 0);
        const tools::LessonView small =
            tools::ReadLessonView(fd.Get(), "lesson/ball.txt", exam::ViewOf::Journal, journal.size() - 1);
        EXPECT_EQ(small.error, tools::FileTooLarge);
        EXPECT_EQ(tools::FileErrorText(small.error), "файл слишком большой");
        const tools::LessonView whole =
            tools::ReadLessonView(fd.Get(), "lesson/ball.txt", exam::ViewOf::Journal, journal.size());
        EXPECT_FALSE(whole.error);
        EXPECT_EQ(whole.bytes, journal);
    }
}

}  // namespace
