// The real program on lesson files that are no regular file or that would
// take for ever to read: a FIFO with no writer and a link to /dev/zero are
// refused at once with 5 and a line on standard error; a question file whose
// one line is a terabyte long is being read when the break key comes, and
// the break key ends the program there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <vector>

#include "tests/e2e/exam_fixture.h"
#include "base/cp866.h"

namespace e2e {
namespace {

constexpr auto EarlierLine = tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n");

struct HostileCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes vopros2.txt as this path
};

// What the process has read so far, from /proc/PID/io.
std::uint64_t BytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value)
        if (field == "rchar:") return value;
    return 0;
}

class HostileFiles : public ExamFixture {
protected:
    void Begin(ExamSeat& seat) {
        ASSERT_TRUE(seat.Identify("Орлов", "11а"));
        seat.Press(SectionButton(2));
    }
};

TEST_F(HostileFiles, NoRegularQuestionFileIsRefusedAtOnce) {
    const std::vector<HostileCase> cases = {
        {"FifoWithNoWriter", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"LinkToDevZero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Work() / "vopros2.txt");
        c.make(Work() / "vopros2.txt");
        WriteBytes(Journal(), EarlierLine.view());
        ExamSeat seat(ProgramPath, Work(), Records() / c.name);
        ASSERT_TRUE(seat.Run().Started());
        Begin(seat);
        ASSERT_TRUE(seat.Run().WaitForEnd(3s)) << "the open waited or the read went on";
        EXPECT_EQ(seat.Run().Status(), 5);
        EXPECT_EQ(seat.Run().StandardOutput(), "Runtime error 005 at 0001:0010!\n");
        EXPECT_TRUE(seat.Run().StandardError().starts_with(
            "vopros2.txt: не обычный файл (папка, канал или устройство)\n"))
            << seat.Run().StandardError();
        EXPECT_TRUE(seat.Run().TerminalRestored());
        EXPECT_EQ(ReadBytes(Journal()), std::string(EarlierLine.view()));
    }
}

TEST_F(HostileFiles, BreakKeyEndsTheReadingOfAnEndlessLine) {
    {
        const int fd = ::open((Work() / "vopros2.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, off_t{1} << 40) == 0;  // a terabyte of zero bytes, sparse
        ::close(fd);
        if (!grown) GTEST_SKIP() << "the file system takes no terabyte-long sparse file";
    }
    WriteBytes(Journal(), EarlierLine.view());
    ExamSeat& seat = StartSeat();
    Begin(seat);
    // Reading a terabyte takes minutes; the break key must not wait for it.
    const auto pid = seat.Run().Pid();
    ASSERT_TRUE(pid);
    ASSERT_TRUE(WaitUntil([&] { return BytesRead(*pid) > (std::uint64_t{64} << 20); }))
        << "the question file is not being read";
    seat.Pane().SendKey("C-c");
    ASSERT_TRUE(seat.Run().WaitForEnd(3s));
    EXPECT_EQ(seat.Run().Status(), 255);
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    EXPECT_TRUE(seat.Run().TerminalRestored());
    EXPECT_EQ(ReadBytes(Journal()), std::string(EarlierLine.view()));
}

}  // namespace
}  // namespace e2e
