// Every way out of the real program: "Выход", the run-time error reports of
// missing and unusable files, the break key and the ending signals in the
// middle of a test. Each must end with the right status and output, give the
// pane's terminal back as it was, and leave the journal with whole lines only.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/error_places.h"
#include "tests/e2e/exam_fixture.h"
#include "tests/support/child_process.h"
#include "base/cp866.h"

namespace e2e {
namespace {

// The folder's files once the test has ended without a result: the pending
// folder the journal's open made (ball.d) holds no committed result, and
// is left out; at most the test's own temporary and its status file (which
// shows the teacher the test was cut off), and the merge's next intent file
// (made with its room), stay in it, for the teacher's archive to clear.
std::string FilesWithoutAResult(const fs::path& folder) {
    std::string listed = ListFolder(folder);
    if (!fs::exists(folder / "ball.d")) return listed;
    for (const auto& entry : fs::directory_iterator(folder / "ball.d"))
        EXPECT_TRUE(entry.path().extension() == ".tmp" || entry.path().extension() == ".now" ||
                    entry.path().filename() == "merge.new")
            << "left in the pending folder: " << entry.path();
    listed.erase(listed.find("ball.d "), 7);
    return listed;
}

// A line of an earlier test; a way out in the middle of a test must leave
// the journal exactly so.
constexpr auto EarlierLine = tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n");

class WaysOut : public ExamFixture {
protected:
    void Begin(ExamSeat& seat, int section) {
        ASSERT_TRUE(seat.Identify("Орлов", "11а"));
        seat.Press(SectionButton(section));
    }
};

TEST_F(WaysOut, ExitInAFolderWithoutFiles) {
    ExamSeat& seat = StartSeat();
    ASSERT_TRUE(seat.Identify("Орлов", "11а"));
    seat.Press(ExitButton);
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), 0);
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    EXPECT_EQ(seat.Run().StandardError(), "");
    EXPECT_EQ(ListFolder(Work()), "") << "Выход creates no file";
    EXPECT_TRUE(seat.Run().TerminalRestored());
}

// The break key works in the line input too, before any file is touched.
TEST_F(WaysOut, BreakKeyWhileTypingTheSurname) {
    ExamSeat& seat = StartSeat();
    ASSERT_TRUE(seat.Pane().WaitForText("Фамилия:"));
    seat.Pane().SendLiteral("Орл");
    ASSERT_TRUE(seat.Pane().WaitForText("Орл"));
    seat.Pane().SendKey("C-c");
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), 255);
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    EXPECT_EQ(ListFolder(Work()), "");
    EXPECT_TRUE(seat.Run().TerminalRestored());
}

// In a window smaller than 80x25 the program shows, in its own words, that
// the window must grow, and takes nothing typed meanwhile but the break key.
TEST_F(WaysOut, BreakKeyWhileTheWindowIsTooSmall) {
    ProgramRun run(ProgramPath, Work(), Records(), 60, 20);
    ASSERT_TRUE(run.Started()) << "tmux did not start a session";
    ASSERT_TRUE(run.Pane().WaitForText("Увеличьте окно терминала: нужно не меньше 80×25"));
    run.Pane().SendLiteral("Орлов\r");
    run.Pane().SendKey("C-c");
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.Status(), 255);
    EXPECT_EQ(run.StandardOutput(), "");
    EXPECT_EQ(ListFolder(Work()), "");
    EXPECT_TRUE(run.TerminalRestored());
}

// The places the reports below name.
static_assert(exam::places::BankOpen.segment == 0x0001 && exam::places::BankOpen.offset == 0x0010);
static_assert(exam::places::JournalOpen.segment == 0x0002 && exam::places::JournalOpen.offset == 0x0010);
static_assert(exam::places::BankRefused.segment == 0x0001 && exam::places::BankRefused.offset == 0x0030);

struct FileError {
    const char* name;
    bool bank;     // vopros5.txt is there
    bool journal;  // ball.txt is there (with an earlier line)
    std::string bankBytes;  // empty: the sample file
    int status;
    std::string report;
    std::vector<std::string> messageParts;  // what standard error must name; empty: nothing at all
    bool namesFolder = false;                // standard error also names the folder
};

void PrintTo(const FileError& error, std::ostream* out) { *out << error.name; }

std::string Crlf(const std::string& line) { return line + "\r\n"; }

// A first question of 3 lines, then one of 17 text lines before its
// terminator: one more than a question can hold. Its 17th text line is line
// 20 of the file.
std::string OverlongQuestionBank() {
    std::string bytes = Crlf("2 + 2 = ?") + Crlf("1) 4  2) 5") + Crlf("#1");
    for (int line = 1; line <= 17; ++line) bytes += Crlf("line " + std::to_string(line));
    bytes += Crlf("#2");
    return bytes;
}

class FileErrors : public WaysOut, public ::testing::WithParamInterface<FileError> {};

TEST_P(FileErrors, EndWithTheReport) {
    const FileError& error = GetParam();
    if (error.bank && error.bankBytes.empty()) CopySamples({"vopros5.txt"});
    if (error.bank && !error.bankBytes.empty()) WriteBytes(Work() / "vopros5.txt", error.bankBytes);
    if (error.journal) WriteBytes(Journal(), EarlierLine.view());
    const std::string filesBefore = ListFolder(Work());

    ExamSeat& seat = StartSeat();
    Begin(seat, 5);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), error.status);
    EXPECT_EQ(seat.Run().StandardOutput(), error.report);
    const std::string message = seat.Run().StandardError();
    if (error.messageParts.empty()) {
        EXPECT_EQ(message, "");
    }
    for (const std::string& part : error.messageParts)
        EXPECT_NE(message.find(part), std::string::npos) << "\"" << part << "\" not in: " << message;
    if (error.namesFolder) {
        EXPECT_NE(message.find(" в папке " + Work().string() + " — "), std::string::npos) << message;
    }
    EXPECT_TRUE(seat.Run().TerminalRestored());
    EXPECT_EQ(FilesWithoutAResult(Work()), filesBefore);
    if (error.journal) {
        EXPECT_EQ(ReadBytes(Journal()), std::string(EarlierLine.view()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFile, FileErrors,
    ::testing::Values(
        FileError{"MissingBank", false, true, "", 2, "Runtime error 002 at 0001:0010!\n",
                  {"vopros5.txt: файла вопросов нет"}, true},
        FileError{"MissingJournal", true, false, "", 2, "Runtime error 002 at 0002:0010!\n",
                  {"ball.txt: журнала нет", "создайте пустой файл ball.txt\n"}, true},
        FileError{"OverlongQuestion",
                  true,
                  true,
                  OverlongQuestionBank(),
                  120,
                  "Runtime error 120 at 0001:0030!\n",
                  {"vopros5.txt", "вопрос 2", "строка 20"}}),
    [](const ::testing::TestParamInfo<FileError>& info) { return std::string(info.param.name); });

// Ends a test at question 2, after one answer is in.
struct Interruption {
    const char* name;
    const char* key;  // typed into the pane, or
    int signal;       // sent to the program
    int status;
    bool restores;    // the program gets the chance to give the terminal back
};

void PrintTo(const Interruption& way, std::ostream* out) { *out << way.name; }

class Interruptions : public WaysOut, public ::testing::WithParamInterface<Interruption> {};

TEST_P(Interruptions, LeaveTheJournalAsItWas) {
    const Interruption& way = GetParam();
    CopySamples({"vopros7.txt"});
    WriteBytes(Journal(), EarlierLine.view());

    ExamSeat& seat = StartSeat();
    Begin(seat, 7);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(seat.WaitForQuestion(1, 10));
    seat.Press(AnswerButton(3));
    ASSERT_TRUE(seat.WaitForConfirmation(3));
    seat.Press(YesButton);
    ASSERT_TRUE(seat.WaitForQuestion(2, 10));
    EXPECT_EQ(seat.Pane().TerminalModes(), "1 1 0") << "the program does not hold the terminal";

    if (way.key) {
        seat.Pane().SendKey(way.key);
    } else {
        ASSERT_TRUE(seat.Run().Signal(way.signal));
    }
    ASSERT_TRUE(seat.Run().WaitForEnd());
    EXPECT_EQ(seat.Run().Status(), way.status);
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    if (way.restores) {
        EXPECT_TRUE(seat.Run().TerminalRestored());
    }
    EXPECT_EQ(ReadBytes(Journal()), std::string(EarlierLine.view()));
    EXPECT_EQ(FilesWithoutAResult(Work()), "ball.txt vopros7.txt ");
    EXPECT_TRUE(fs::exists(Work() / "ball.d")) << "the pending folder is made at the journal's open";
}

INSTANTIATE_TEST_SUITE_P(
    AtAQuestion, Interruptions,
    ::testing::Values(Interruption{"BreakKey", "C-c", 0, 255, true},
                      Interruption{"Sigterm", nullptr, SIGTERM, 128 + SIGTERM, true},
                      Interruption{"Sighup", nullptr, SIGHUP, 128 + SIGHUP, true},
                      Interruption{"Sigquit", nullptr, SIGQUIT, 128 + SIGQUIT, true},
                      Interruption{"Sigkill", nullptr, SIGKILL, 128 + SIGKILL, false}),
    [](const ::testing::TestParamInfo<Interruption>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// All that comes from `fd` until its other side is closed (or, for a
// pseudo-terminal, its program has ended); `fd` is closed then.
std::string ReadToTheEnd(int fd) {
    std::string bytes;
    char chunk[256];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
    ::close(fd);
    return bytes;
}

// Started where there is no terminal at all (a service, a cron job), the
// program says so on standard error and ends with status 1, touching nothing;
// an argument other than --help and --version changes nothing in that.
TEST(NoTerminal, SaysSoAndEndsWithStatusOne) {
    for (const char* argument : {static_cast<const char*>(nullptr), "lesson"}) {
        SCOPED_TRACE(argument != nullptr ? argument : "(no argument)");
        const ScratchFolder folder("no-terminal");
        const test_support::ChildEnd end = test_support::RunInChild([&](int out) {
            ::setsid();  // no controlling terminal from here on
            ::dup2(out, 1);
            ::dup2(out, 2);
            if (::chdir(folder.Path().c_str()) != 0) return 99;
            ::execl(EXAM_PROGRAM_PATH, EXAM_PROGRAM_PATH, argument, static_cast<char*>(nullptr));
            return 98;
        });
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.written.find("/dev/tty"), std::string::npos) << end.written;
        EXPECT_EQ(ListFolder(folder.Path()), "");
    }
}

// A terminal that cannot place the cursor is as good as none: TERM=dumb (an
// editor's shell window), or a terminal whose terminfo description has no
// cursor address. The same message and status, and not one byte written to
// it.
TEST(NoTerminal, TerminalThatCannotPlaceTheCursorIsNone) {
    const ScratchFolder folder("dumb-terminal");
    // A description of a glass terminal without a cursor address: the
    // legacy header, names, no booleans or numbers, eleven absent strings.
    const fs::path database = folder.Path() / "terminfo";
    fs::create_directories(database / "g");
    std::string glass = std::string("\x1a\x01\x06\x00\x00\x00\x00\x00\x0b\x00\x00\x00", 12) + "glass" + '\0';
    for (int i = 0; i < 11; ++i) glass += "\xff\xff";
    WriteBytes(database / "g" / "glass", glass);
    for (const char* term : {"dumb", "glass"}) {
        SCOPED_TRACE(term);
        int err[2];
        ASSERT_EQ(::pipe(err), 0);
        const test_support::ChildOnTerminal child = test_support::StartChildOnTerminal([&] {
            ::dup2(err[1], 2);
            ::setenv("TERM", term, 1);
            ::setenv("TERMINFO", database.c_str(), 1);
            if (::chdir(folder.Path().c_str()) != 0) return 99;
            ::execl(EXAM_PROGRAM_PATH, EXAM_PROGRAM_PATH, static_cast<char*>(nullptr));
            return 98;
        });
        ASSERT_GT(child.pid, 0);
        ::close(err[1]);
        const std::string said = ReadToTheEnd(err[0]);
        const test_support::ChildEnd end = test_support::WaitForChild(child.pid);
        const std::string shown = ReadToTheEnd(child.master);
        ASSERT_TRUE(end.exited);
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(said.rfind("exam: нет терминала, в котором можно работать (", 0), 0u) << said;
        EXPECT_NE(said.find("курсор"), std::string::npos) << said;
        EXPECT_EQ(shown, "") << "nothing reaches the terminal";
    }
    EXPECT_EQ(ListFolder(folder.Path()), "terminfo ") << "nothing made in the folder";
}

}  // namespace
}  // namespace e2e
