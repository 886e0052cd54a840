// exam-journal --now: the lesson's tests sorted into in progress, finished
// today and cut off by their status files and the answers record; the status
// files read from a real pending folder (a torn one, a FIFO, another file);
// the text with nothing of a name reaching the terminal as a control; the
// frame drawn in place.
#include "tools/exam-journal/now_view.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/lesson_name_match.h"
#include "core/test_status_format.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/exam-journal/now_command.h"
#include "tools/exam-journal/now_text.h"
#include "tools/exam-journal/now_watch.h"

namespace examjournal {
namespace {

using answers_testing::Cp;

// Noon of 3 January 2027, local time: the tests' "now".
std::int64_t Noon() {
    std::tm local{};
    // Years count from 1900 and months from 0, so 127 and 0 give January 2027.
    local.tm_year = 127;
    local.tm_mon = 0;
    local.tm_mday = 3;
    local.tm_hour = 12;
    // A negative value makes mktime work out for itself whether summer time applies in the zone
    // the test runs in.
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Sections 1 and 6 get 20 questions and 1680 seconds, the others 10 and 840, so a case sets its
// time limit through the section alone. The seconds left are those at updatedAt, not at the test's
// "now".
exam::TestStatus Status(std::string_view surname, std::string_view className, int section, int question,
                        std::int64_t startedAt, std::int64_t updatedAt, int left) {
    exam::TestStatus status;
    status.surname.Assign(Cp(surname));
    status.className.Assign(Cp(className));
    status.section = static_cast<std::int16_t>(section);
    status.questionCount = section == 1 || section == 6 ? 20 : 10;
    status.question = static_cast<std::int16_t>(question);
    status.startedAt = startedAt;
    status.updatedAt = updatedAt;
    status.secondsLeft = left;
    status.limitSeconds = status.questionCount == 20 ? 1680 : 840;
    return status;
}

// The score and the time taken are the same for each test built here: grade 5 in 7 minutes 30
// seconds, which the text test below looks for as 07:30. Cases differ only in the student, class,
// section and end.
FinishedTest Finished(std::string_view surname, std::string_view className, int section, std::int64_t endedAt) {
    return {std::string(surname), std::string(className), section, 9, 10, 5, endedAt, 7, 30, false};
}

// A status is matched to a result by student, class and section, and only to one that ended after
// the test started. So Козлов's section 4 (started 2000 s ago, ended 1000 s ago) leaves the status
// groups, while his section 5 result from 2500 s ago cannot answer for the later start. Without a
// result the limit decides: Петров at 841 s of 840 is cut off, Сидоров at 900 s of 1680 still
// runs.
TEST(LessonNowTest, SortsTheTestsByTheirStatusesAndResults) {
    const std::int64_t now = Noon();
    LessonFiles files;
    files.statuses = {
        {"a", Status("Иванов", "9А", 2, 3, now - 300, now - 20, 500)},    // in progress: 480 s left now
        {"b", Status("Петров", "9А", 2, 10, now - 841, now - 400, 400)},  // older than 840 s: cut off
        {"c", Status("Сидоров", "9Б", 1, 7, now - 900, now - 60, 900)},   // 20 questions, 1680 s: in progress
        {"e", Status("Козлов", "9А", 4, 2, now - 2000, now - 1900, 800)}, // finished after it started
        {"f", Status("Козлов", "9А", 5, 2, now - 2000, now - 1900, 800)}, // an earlier test of another section
    };
    files.recordKept = true;
    files.finished = {
        Finished("Козлов", "9а", 4, now - 1000),        // the same student, the class in another case
        Finished("Козлов", "9А", 5, now - 2500),        // ended before "f" started: not its result
        Finished("Орлов", "9А", 2, now - 86400),        // yesterday
        Finished("Лебедев", "9Б", 2, now - 50),
    };
    files.unreadable = 2;
    const LessonNow lesson = SortLessonNow(files, {}, now);
    ASSERT_EQ(lesson.inProgress.size(), 2U);
    EXPECT_EQ(lesson.inProgress[0].surname, "Иванов");
    EXPECT_EQ(lesson.inProgress[0].secondsLeft, 480);
    EXPECT_EQ(lesson.inProgress[1].surname, "Сидоров");
    ASSERT_EQ(lesson.interrupted.size(), 2U);
    EXPECT_EQ(lesson.interrupted[0].surname, "Петров");
    EXPECT_EQ(lesson.interrupted[1].surname, "Козлов");
    EXPECT_EQ(lesson.interrupted[1].section, 5);
    ASSERT_EQ(lesson.finished.size(), 3U);  // today's, in the order they ended
    EXPECT_EQ(lesson.finished[0].section, 5);
    EXPECT_EQ(lesson.finished[1].section, 4);
    EXPECT_EQ(lesson.finished[2].surname, "Лебедев");
    EXPECT_EQ(lesson.unreadable, 2U);

    // The class is given in lower case and still finds 9Б: Сидоров in progress and Лебедев
    // finished. The selection narrows all three groups, not just the results.
    Selection nineB;
    nineB.classes = {"9б"};
    const LessonNow selected = SortLessonNow(files, nineB, now);
    EXPECT_EQ(selected.inProgress.size(), 1U);
    EXPECT_EQ(selected.interrupted.size(), 0U);
    EXPECT_EQ(selected.finished.size(), 1U);
    // Section 2 leaves Иванов in progress, Петров cut off and Лебедев finished; Орлов's result is
    // of this section too, but from yesterday.
    Selection sectionTwo;
    sectionTwo.sections = {2};
    const LessonNow second = SortLessonNow(files, sectionTwo, now);
    EXPECT_EQ(second.inProgress.size(), 1U);
    EXPECT_EQ(second.interrupted.size(), 1U);
    EXPECT_EQ(second.finished.size(), 1U);
}

TEST(LessonNowTest, TheTimeLeftCountsDownFromTheLastStateAndStopsAtNothing) {
    const std::int64_t now = Noon();
    LessonFiles files;
    // Started 830 s ago, the test is within its 840 s and stays in progress. Its last state had 30
    // s left 100 s ago, which would come to -70 and must show as 0.
    files.statuses = {{"a", Status("Иванов", "9А", 2, 10, now - 830, now - 100, 30)}};
    const LessonNow lesson = SortLessonNow(files, {}, now);
    ASSERT_EQ(lesson.inProgress.size(), 1U);
    EXPECT_EQ(lesson.inProgress[0].secondsLeft, 0);
}

// Each test gets its own folder_ on disk, and SetUp makes the pending folder in it before the test
// body runs, so Put can write there at once.
class LessonFolderNow : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(Pending()); }

    std::filesystem::path Pending() const { return folder_.Path() / exam::PendingFolderName; }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only Put: the calling
    // test is marked failed but goes on.
    void Put(const std::string& name, std::string_view bytes) const {
        ASSERT_TRUE(test_support::WriteBytes(Pending() / name, bytes));
    }

    test_support::ScratchFolder folder_{"now"};
};

// Five names end in .now or .txt and one in neither, yet only .now files count here: one is whole,
// and the torn one, the FIFO and the link make the three unreadable. The id is the file name
// without its .now ending.
TEST_F(LessonFolderNow, ReadsEveryStatusFileAndCountsThoseThatAreNotWhole) {
    const std::int64_t now = Noon();
    const exam::TestStatus running = Status("Иванов", "9А", 2, 3, now - 60, now - 5, 700);
    Put("1767430800.M000001P11R00000001.pc1.now", exam::ComposeTestStatus(running).View());
    std::string torn(exam::ComposeTestStatus(running).View());
    torn.resize(300);
    Put("1767430800.M000002P12R00000002.pc2.now", torn);
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does, so a reader that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo((Pending() / "1767430800.M000003P13R00000003.pc3.now").c_str(), 0600), 0);  // never waited for
    // The link leads to the whole status above, and still counts as unreadable: following it would
    // show the same test twice.
    std::filesystem::create_symlink(Pending() / "1767430800.M000001P11R00000001.pc1.now",
                                    Pending() / "1767430800.M000004P14R00000004.pc4.now");
    Put("1767430800.M000005P15R00000005.pc5.txt", "");  // a committed result
    Put("notes", "");
    const LessonFiles files = ReadLessonFiles(folder_.Path().string());
    ASSERT_EQ(files.statuses.size(), 1U);
    EXPECT_EQ(files.statuses[0].id, "1767430800.M000001P11R00000001.pc1");
    EXPECT_EQ(files.statuses[0].status, running);
    EXPECT_EQ(files.unreadable, 3U);
    // No answers record was written to this folder, which is told apart from a folder that could
    // not be read: problem stays empty, and bad status files do not fill it either.
    EXPECT_FALSE(files.recordKept);
    EXPECT_TRUE(files.problem.empty());
}

TEST_F(LessonFolderNow, FinishedTestsComeFromTheRecordWithTheJournalsGrades) {
    const std::string items = " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4- 10:-";
    ASSERT_TRUE(test_support::WriteBytes(
        folder_.Path() / exam::AnswersName,
        answers_testing::RecordLine("Иванов", "9А", 2, items, true, "15:00", 1, "03.01.2027 11:40:00") +
            answers_testing::RecordLine("Иванов", "9А", 2, items, false, "09:12", 1, "03.01.2027 11:55:00")));
    // The lines made here differ in the grade alone. Both tests in the record are by the same
    // student in the same section with 8 right, so only the order of the lines can give the first
    // test 3 and the second 4.
    const auto line = [](int grade) {
        return Cp("              Иванов      9А  тема: 2  правильно   8 ,,балл: ") + std::to_string(grade) + "\r\n";
    };
    ASSERT_TRUE(test_support::WriteBytes(folder_.Path() / exam::JournalName, line(3) + line(4)));
    // A third test, committed and not merged yet: it counts as recorded.
    Put("1767434400.M000001P11R0000000a.pc1.txt",
        line(5) + answers_testing::RecordLine("Иванов", "9А", 2, items, false, "07:00", 1, "03.01.2027 11:58:00"));
    const LessonFiles files = ReadLessonFiles(folder_.Path().string());
    ASSERT_TRUE(files.recordKept);
    ASSERT_EQ(files.finished.size(), 3U);
    // The pending result comes after the two from the record and takes its grade from the journal
    // line in its own file.
    EXPECT_EQ(files.finished[2].grade, 5);
    EXPECT_EQ(files.finished[2].minutes, 7);
    EXPECT_EQ(files.finished[0].grade, 3);
    EXPECT_TRUE(files.finished[0].timeUp);
    EXPECT_EQ(files.finished[1].grade, 4);
    EXPECT_EQ(files.finished[1].minutes, 9);
    EXPECT_EQ(files.finished[1].seconds, 12);
    EXPECT_EQ(files.finished[1].correct, 8);
    EXPECT_EQ(files.finished[1].endedAt - files.finished[0].endedAt, 15 * 60);
}

// The bar has ten cells and rounds down: question 1 of 20 is half a cell and fills none, while 20
// of 20 fills all ten. Times below zero are shown as zero.
TEST(NowTextTest, BarsAndTimes) {
    EXPECT_EQ(QuestionBar(3, 10), "███░░░░░░░ 3 из 10");
    EXPECT_EQ(QuestionBar(1, 20), "░░░░░░░░░░ 1 из 20");
    EXPECT_EQ(QuestionBar(20, 20), "██████████ 20 из 20");
    EXPECT_EQ(MinutesSeconds(0), "00:00");
    EXPECT_EQ(MinutesSeconds(-5), "00:00");
    EXPECT_EQ(MinutesSeconds(719), "11:59");
    EXPECT_EQ(MinutesSeconds(1680), "28:00");
}

TEST(NowTextTest, ShowsTheCountsEachGroupAndNoControlFromAName) {
    const std::int64_t now = Noon();
    LessonNow lesson;
    lesson.recordKept = true;
    // The surname carries an escape sequence that sets a terminal's title, the class a C1 control
    // in UTF-8. The escape and the bell must each turn into a question mark, with the printable
    // characters between them kept.
    lesson.inProgress = {{"Иванов\x1b]0;x\a", "9А\xc2\x9b", 2, 3, 10, now - 60, 719}};
    lesson.finished = {Finished("Петров", "9А", 3, now - 120)};
    lesson.interrupted = {{"Сидоров", "9Б", 2, 4, 10, now - 3600, 0}, {"Козлов", "9Б", 2, 1, 10, now - 3000, 0}};
    const std::string text = LessonNowText(lesson, now);
    EXPECT_TRUE(text.starts_with("03.01.2027 12:00:00   Идут: 1   Закончили сегодня: 1   Прерваны: 2\n")) << text;
    EXPECT_NE(text.find("Иванов?]0;x?"), std::string::npos) << text;
    EXPECT_NE(text.find("███░░░░░░░ 3 из 10"), std::string::npos);
    EXPECT_NE(text.find("11:59"), std::string::npos);
    EXPECT_NE(text.find("Прерваны (2): время теста вышло, а результата нет\n"), std::string::npos);
    EXPECT_NE(text.find("07:30"), std::string::npos);  // the time Петров took
    // The text is checked byte by byte: nothing under 0x20 but the line break. Bytes 0x80 to 0x9F
    // are refused only after 0xC2, where they encode a C1 control; after other lead bytes they are
    // parts of ordinary Cyrillic letters.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << i;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next < 0xA0) << i;  // a C1 control
        }
    }
    // With no record kept, the finished tests are said to be unknown rather than none, while an
    // empty group in progress does say none.
    LessonNow empty;
    const std::string nothing = LessonNowText(empty, now);
    EXPECT_NE(nothing.find("Идут (0):\n  нет\n"), std::string::npos) << nothing;
    EXPECT_NE(nothing.find("Закончили сегодня: неизвестно"), std::string::npos) << nothing;
}

// The width counts characters, not bytes: абвгд is cut to three letters. Each row clears its own
// tail and the last one everything below, so nothing of a longer earlier frame stays. No line
// break follows the last row, since in a full window it would scroll the screen. Five lines in
// three rows show two, and the last row tells of the other 3.
TEST(NowFrameTest, DrawsOverTheLastFrameCutToTheWindow) {
    EXPECT_EQ(NowFrame("ab\nабвгд\n", 3, 5), "\x1b[Hab\x1b[K\r\nабв\x1b[K\x1b[J");
    const std::string frame = NowFrame("1\n2\n3\n4\n5\n", 40, 3);
    EXPECT_EQ(frame, "\x1b[H1\x1b[K\r\n2\x1b[K\r\n… и ещё 3 (увеличьте окно)\x1b[K\x1b[J");
}

}  // namespace
}  // namespace examjournal

namespace examjournal {
namespace {

// The pointers lead into words, so the program name is inserted before they are taken: a later
// insert could move the strings. As in main, a null pointer ends the list and is not counted.
NowCommand ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "exam-journal");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return ParseNow(static_cast<int>(words.size()), argv.data());
}

// The check for --now looks past other keys and their values but stops at a bare --, after which a
// word is a name.
TEST(NowCommandTest, TakesTheWatchTheSelectionAndOneFolder) {
    std::vector<std::string> words = {"exam-journal", "--class", "9А", "--now"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    EXPECT_TRUE(AsksForNow(4, argv.data()));
    std::vector<std::string> after = {"exam-journal", "--", "--now"};
    std::vector<char*> afterArgv;
    for (std::string& word : after) afterArgv.push_back(word.data());
    EXPECT_FALSE(AsksForNow(3, afterArgv.data()));  // a file named --now

    const NowCommand full = ParseWords({"--now", "--watch", "--class", "9А", "--section", "3", "/srv/urok"});
    // get_if gives null when the command parsed to something else, so the test stops there before
    // it reads the request.
    const auto* request = std::get_if<NowRequest>(&full);
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->watch);
    EXPECT_EQ(request->selection.classes, std::vector<std::string>{"9А"});
    EXPECT_EQ(request->selection.sections, std::vector<int>{3});
    EXPECT_EQ(request->folder, "/srv/urok");
    const NowCommand bare = ParseWords({"--now"});
    const auto* plain = std::get_if<NowRequest>(&bare);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->folder, ".");
    EXPECT_FALSE(plain->watch);

    for (const auto& [words, message] : std::initializer_list<std::pair<std::vector<std::string>, std::string>>{
             {{"--now", "--summary"}, "неизвестный ключ --summary (с --now сочетаются только --watch, --class и --section)"},
             {{"--now", "--section", "8"}, "--section: нужен номер раздела от 1 до 7"},
             {{"--now", "--class"}, "--class: после него нужно значение"},
             {{"--now", "a", "b"}, "--now показывает одну папку урока"},
         }) {
        const NowCommand command = ParseWords(words);
        const auto* bad = std::get_if<tools::BadCommand>(&command);
        ASSERT_NE(bad, nullptr) << message;
        EXPECT_EQ(bad->message, message);
    }
    EXPECT_TRUE(std::holds_alternative<tools::ShowHelp>(ParseWords({"--now", "--help"})));

    // A lesson folder that is not there is said, not shown as an empty class.
    NowRequest missing;
    missing.folder = "/nonexistent-lesson";
    std::ostringstream out;
    std::ostringstream err;
    // The exit status is 2, and the reason goes to the error stream alone, leaving the output
    // empty.
    EXPECT_EQ(RunNow(missing, out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "exam-journal: /nonexistent-lesson: не удаётся открыть папку урока: нет такого файла\n");
}

}  // namespace
}  // namespace examjournal

namespace examjournal {
namespace {

// All the child wrote on its terminal, read until it is closed.
std::string DrainTerminal(int master) {
    std::string all;
    std::array<char, 4096> bytes{};
    for (;;) {
        const ssize_t n = ::read(master, bytes.data(), bytes.size());
        // On Linux, reading the master side fails once the other side is closed, so an error is
        // the usual end here, just as 0 is. While the child still holds its terminal the read
        // would wait, so this is called after the child has ended.
        if (n <= 0) break;
        all.append(bytes.data(), static_cast<std::size_t>(n));
    }
    return all;
}

// These switch to the alternate screen and hide the cursor; Leave undoes both in the opposite
// order.
constexpr std::string_view Enter = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view Leave = "\x1b[?25h\x1b[?1049l";

// The watch on a terminal of its own: drawn on the other screen, and given
// back on Ctrl+C; a second Ctrl+C ends it even while a redraw hangs.
TEST(NowWatchTest, GivesTheTerminalBackOnCtrlCAlsoWhileARedrawHangs) {
    for (const bool hangs : {false, true}) {
        SCOPED_TRACE(hangs ? "a redraw hangs" : "redraws");
        const test_support::ChildOnTerminal child = test_support::StartChildOnTerminal(
            [hangs] {
                int calls = 0;
                std::ostringstream err;
                return WatchNow(STDOUT_FILENO, {}, [&] {
                    // The first call returns, so the parent sees a frame; the second never does.
                    // pause comes back after a handled signal, hence the loop: only the watch's
                    // own handling of Ctrl+C can end the child.
                    if (hangs && ++calls > 1)
                        for (;;) ::pause();
                    return std::string("Идут: 1\n");
                }, err);
            },
            80, 25);
        ASSERT_GT(child.pid, 0);
        std::string seen;
        std::array<char, 4096> bytes{};
        // The signal must wait until the first frame is out, when the watch is surely running. The
        // text may arrive split between reads, so the search covers everything gathered so far,
        // and a child that ends early fails the check on n instead of looping.
        while (seen.find("Идут: 1") == std::string::npos) {
            const ssize_t n = ::read(child.master, bytes.data(), bytes.size());
            ASSERT_GT(n, 0);
            seen.append(bytes.data(), static_cast<std::size_t>(n));
        }
        if (hangs) std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // into the second redraw
        ::kill(child.pid, SIGINT);
        if (hangs) {
            // The pause lets the first SIGINT be delivered before the second is sent; two that are
            // pending together would merge into one.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(child.pid, SIGINT);
        }
        const test_support::ChildEnd end = test_support::WaitForChild(child.pid);
        seen += DrainTerminal(child.master);
        ::close(child.master);
        // The child must exit by itself with 0, not die of the signal, and the sequence that
        // restores the terminal must be the last thing it wrote in both runs.
        EXPECT_TRUE(end.exited);
        EXPECT_EQ(end.status, 0);
        EXPECT_TRUE(seen.starts_with(Enter)) << seen;
        EXPECT_TRUE(seen.ends_with(Leave)) << seen;
    }
}

}  // namespace
}  // namespace examjournal
