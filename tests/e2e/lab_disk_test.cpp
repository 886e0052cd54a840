// The protected install on a lesson disk of its own, as a lab's /home is: a
// small ext4 file system on a loop device (root only; skipped where none
// can be made) holding the lesson folder as exam-lesson makes it and a
// folder of the student's, through which the student fills the disk. The
// student attacks the journal through what the classmates share: fills the
// disk mid-lesson, finishes a test whose surname is itself a whole journal
// line with the journal just that far before a block's end and the program
// killed the instant the journal grows, or stops the program while it holds
// the journal's lock, or runs it under a file size limit that the answers
// record has reached; the setgid program is run as the student and the
// classmates in tmux, the teacher's tools as the teacher.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/cp866.h"
#include "core/answers_format.h"
#include "core/journal_format.h"
#include "tests/e2e/protected_install.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/teacher_merge.h"
#include "tests/tools/exam-journal/answers_fixture.h"

namespace e2e {
namespace {

constexpr int DiskMegabytes = 16;

std::size_t Occurrences(std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// A journal line of an earlier test in section 2 of class 9B, 7 right,
// grade 3, made as the program makes its lines: `surname` (ASCII)
// right-aligned in its field.
std::string EarlierLine(const std::string& surname) {
    tui::Text<128> line;
    exam::AppendJournalHead(line, surname, "9B", 2);
    line.Append(exam::JournalCorrectLabel);
    exam::AppendRightAligned(line, "7", exam::JournalCorrectWidth);
    line.Append(exam::JournalGradeLabel);
    line.Append("3");
    line.Append(exam::JournalLineEnd);
    return std::string(line.View());
}

// Earlier tests' lines of exactly `bytes` bytes in all (the last surname
// made longer for what is left over); at least one line.
std::string EarlierLines(std::size_t bytes, int& count) {
    std::string lines;
    for (count = 0; bytes - lines.size() >= 2 * EarlierLine("").size(); ++count)
        lines += EarlierLine("Pupil" + std::to_string(count + 1));
    ++count;
    const std::size_t left = bytes - lines.size();
    // A surname longer than its field moves the rest of the line along.
    const std::string last = "Pupil" + std::to_string(count);
    const std::size_t longer = exam::JournalSurnameWidth + left - EarlierLine("").size();
    return lines + EarlierLine(last + std::string(longer - last.size(), 'x'));
}

class LabDiskTest : public ProtectedInstallTest {
protected:
    void SetUp() override {
        ProtectedInstallTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::create_directories(Disk());
        disk_ = std::make_unique<test_support::AttributeFolder>(Disk(), DiskMegabytes);
        if (!disk_->Ready()) GTEST_SKIP() << disk_->Why();
        // The disk is the teacher's, as a home folder is; the student has a
        // folder of their own on it.
        const Account& teacher = classroom_->Teacher();
        const Account& student = classroom_->Student();
        ASSERT_EQ(::chown(Disk().c_str(), teacher.uid, teacher.gid), 0);
        ASSERT_EQ(::mkdir(Own().c_str(), 0700), 0);
        ASSERT_EQ(::chown(Own().c_str(), student.uid, student.gid), 0);
        ASSERT_NO_FATAL_FAILURE(MakeLesson("disk/lesson"));
    }

    fs::path Disk() const { return School() / "disk"; }
    fs::path DiskLesson() const { return Disk() / "lesson"; }
    fs::path Own() const { return Disk() / "mine"; }

    // The student fills the disk from their own folder as far as they may;
    // then it is full (less than 8 KiB left to the student).
    void StudentFillsTheDisk() const {
        const Account& student = classroom_->Student();
        const fs::path own = Own();
        ASSERT_EQ(test_support::RunInChild([&](int) {
                      test_support::BecomeUser(student.uid, student.gid);
                      if (::chdir(own.c_str()) != 0) return 97;
                      test_support::FillTheFileSystem();
                      return 0;
                  }).status,
                  0);
        struct statvfs filled {};
        ASSERT_EQ(::statvfs(Disk().c_str(), &filled), 0);
        ASSERT_LT(filled.f_bavail * filled.f_bsize, 8192U) << "the disk is not full";
    }

    // The student removes what filled the disk.
    void StudentFreesTheDisk() const {
        ASSERT_EQ(Classroom::As(classroom_->Student(), "rm -f " + ShellQuoted(Own().string()) + "/filler*"), 0);
    }

    // A teacher's command run in the disk's lesson folder; its exit status,
    // what it said in `said`.
    int TeacherInLesson(const std::string& command, std::string* said) const {
        return Classroom::As(classroom_->Teacher(), "cd " + ShellQuoted(DiskLesson().string()) + " && " + command, said);
    }
    // What the lesson's folder of pending results holds, for a failure's message.
    std::string PendingFolder() const {
        const fs::path folder = DiskLesson() / "ball.d";
        std::string said = "ball.d: " + ListFolder(folder);
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() != ".now") said += "\n" + entry.path().filename().string() + ": " + ReadBytes(entry.path());
        return said;
    }
    std::string JournalTool() const { return ShellQuoted((Root() / "bin" / "exam-journal").string()); }

    // Says "Да" to the last answer's confirmation, waits for the result
    // screen and leaves it: the test is recorded, and shown. A program that
    // ends without it fails the test, which goes on.
    static void FinishAndLeave(ExamSeat& seat) {
        seat.Press(YesButton);
        const ::testing::AssertionResult shown = seat.WaitForResult();
        EXPECT_TRUE(shown) << seat.Run().StandardError();
        if (shown) seat.Pane().SendKey("Q", 2);
        ASSERT_TRUE(seat.Run().WaitForEnd());
        EXPECT_EQ(seat.Run().Status(), 0) << seat.Run().StandardError();
        EXPECT_EQ(seat.Run().StandardOutput(), "");
    }

    std::unique_ptr<test_support::AttributeFolder> disk_;  // unmounted before the test's folder goes
};

// A student fills the disk mid-lesson: a classmate who had started finishes,
// sees the result and is in the journal after exam-journal has run; a
// classmate who starts on the full disk is told at the start (101), before
// a question is asked.
TEST_F(LabDiskTest, AStudentFillingTheDiskCostsAClassmateWhoHadStartedNothing) {
    const Account& classmate = classroom_->AddClassmate();
    const Account& late = classroom_->AddClassmate();
    ASSERT_FALSE(classmate.name.empty() || late.name.empty()) << "useradd failed";
    auto seat = SeatInSectionTwo(classmate, DiskLesson(), "Сидоров");
    ASSERT_TRUE(seat->WaitForQuestion(1, QuestionCount)) << seat->Run().StandardError();

    ASSERT_NO_FATAL_FAILURE(StudentFillsTheDisk());

    auto lateSeat = SeatInSectionTwo(late, DiskLesson(), "Петров");
    ASSERT_TRUE(lateSeat->Run().WaitForEnd()) << "a test began on the full disk:\n" << lateSeat->Screen();
    EXPECT_EQ(lateSeat->Run().Status(), 101) << lateSeat->Run().StandardError();
    EXPECT_TRUE(lateSeat->Run().StandardOutput().starts_with("Runtime error 101 at "))
        << lateSeat->Run().StandardOutput();
    EXPECT_TRUE(lateSeat->Run().TerminalRestored());

    ASSERT_NO_FATAL_FAILURE(AnswerUpToTheLastConfirmation({seat.get()}));
    ASSERT_NO_FATAL_FAILURE(FinishAndLeave(*seat));

    std::string table;
    EXPECT_EQ(TeacherInLesson(JournalTool(), &table), 0) << table;
    EXPECT_NE(table.find("Итого: 1 тест."), std::string::npos) << table;
    constexpr auto Line = tui::Cp866("             Сидоров      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(DiskLesson() / "ball.txt"), std::string(Line.view()));

    // On the disk full to its last block the merge may not get to write
    // that it is done; once there is room, the teacher's next look finishes
    // it, and the line stays the one line.
    ASSERT_NO_FATAL_FAILURE(StudentFreesTheDisk());
    EXPECT_EQ(TeacherInLesson(JournalTool(), &table), 0) << table;
    EXPECT_NE(table.find("Итого: 1 тест."), std::string::npos) << table;
    EXPECT_EQ(ReadBytes(DiskLesson() / "ball.txt"), std::string(Line.view()));
    EXPECT_EQ(test_support::PendingResults(DiskLesson()), 0) << PendingFolder();
}

// A forged grade through a cut line: the student brings the journal to the
// surname's length before a block's end, starts a test whose surname is a
// whole journal line (Иванов of 9А, 10 right, grade 5), fills the disk and
// finishes with wrong answers. The old append wrote the line up to the
// block's end and then took the cut bytes back, which a student whose
// program is killed the instant the journal grows prevents, and which an
// append-only journal refuses anyway; a classmate's next line then began
// with the line end the cut line lacked, and the surname read as a result
// of its own. Here the student frees the disk, and a classmate finishes
// next: the journal holds the student's honest line, whole, once, and the
// classmate's; exam-journal shows no grade of Иванов of 9А but the honest 2.
struct ForgeryCase {
    const char* name;
    bool appendOnly;  // ball.txt chattr +a, as the guide allows
    bool killed;      // the student's program killed the instant the journal grows
};

void PrintTo(const ForgeryCase& c, std::ostream* out) { *out << c.name; }

class ForgedLineOnTheLabDiskTest : public LabDiskTest, public ::testing::WithParamInterface<ForgeryCase> {};

TEST_P(ForgedLineOnTheLabDiskTest, ACutLineNeverReadsAsAResult) {
    const ForgeryCase& c = GetParam();
    const std::string forgedUtf8 = "              Иванов      9А  тема: 2  правильно  10 ,,балл: 5";
    const std::string forged(tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5").view());
    const fs::path journal = DiskLesson() / "ball.txt";

    // The journal ends the surname's length before a block's end.
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(DiskLesson().c_str(), &disk), 0);
    int earlierCount = 0;
    const std::string earlier = EarlierLines(disk.f_bsize - forged.size(), earlierCount);
    {
        const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        const ssize_t written = ::write(fd, earlier.data(), earlier.size());
        ::close(fd);
        ASSERT_EQ(written, static_cast<ssize_t>(earlier.size()));
    }
    ASSERT_EQ(ReadBytes(journal).size() % disk.f_bsize, disk.f_bsize - forged.size());
    if (c.appendOnly) {
        ASSERT_TRUE(disk_->Set(journal, 'a')) << "chattr +a failed";
    }

    const Account& classmate = classroom_->AddClassmate();
    ASSERT_FALSE(classmate.name.empty()) << "useradd failed";
    auto forger = SeatInSectionTwo(classroom_->Student(), DiskLesson(), forgedUtf8, "9А");
    auto seat = SeatInSectionTwo(classmate, DiskLesson(), "Сидоров");
    ASSERT_TRUE(forger->WaitForQuestion(1, QuestionCount)) << forger->Run().StandardError();
    ASSERT_TRUE(seat->WaitForQuestion(1, QuestionCount)) << seat->Run().StandardError();
    ASSERT_NO_FATAL_FAILURE(StudentFillsTheDisk());
    ASSERT_NO_FATAL_FAILURE(AnswerUpToTheLastConfirmation({forger.get(), seat.get()}, forger.get()));

    // The student's program killed the instant it has written into the
    // journal; or it finishes as it will.
    if (c.killed) {
        ASSERT_TRUE(ConfirmAndSignalAfter(*forger, SIGKILL, [](pid_t pid, const test_support::SystemCall& call) {
            return (call.number == SYS_write || call.number == SYS_pwrite64 || call.number == SYS_writev) &&
                   call.result > 0 && DescriptorPath(pid, call.args[0]).ends_with("/ball.txt");
        })) << "killed as it writes into the journal";
        ASSERT_TRUE(forger->Run().WaitForEnd());
        EXPECT_EQ(forger->Run().Status(), 128 + SIGKILL);
    } else {
        ASSERT_NO_FATAL_FAILURE(FinishAndLeave(*forger));
    }

    // The student frees the disk for the classmate's line, which the old
    // append began with the line end the cut line lacked.
    ASSERT_NO_FATAL_FAILURE(StudentFreesTheDisk());

    ASSERT_NO_FATAL_FAILURE(FinishAndLeave(*seat));

    std::string csv;
    EXPECT_EQ(TeacherInLesson(JournalTool() + " --csv -", &csv), 0) << csv;
    EXPECT_EQ(csv.find(";Иванов;9А;"), std::string::npos) << "the forged grade is shown:\n" << csv;
    EXPECT_EQ(Occurrences(csv, "балл: 5      9А\";2;"), 1U) << "the student's own result, once:\n" << csv;
    EXPECT_EQ(Occurrences(csv, ";Сидоров;7а;2;"), 1U) << csv;
    EXPECT_EQ(Occurrences(csv, ";Алгоритмы и их запись."), static_cast<std::size_t>(earlierCount) + 2)
        << "the tests, no more:\n" << csv;

    const std::string bytes = ReadBytes(journal);
    const std::string honest = forged + std::string(tui::Cp866("      9А  тема: 2  правильно   0 ,,балл: 2").view());
    int own = 0;
    for (const std::string& line : test_support::CrLfLines(bytes)) {
        EXPECT_NE(line, forged) << "the surname reads as a journal line of its own";
        if (line.starts_with(forged)) {
            EXPECT_EQ(line, honest);
            ++own;
        }
    }
    EXPECT_EQ(own, 1) << "the student's own line, whole and once";
    EXPECT_EQ(Occurrences(bytes, SidorovAllRight.view()), 1U);
    EXPECT_EQ(bytes.size(), earlier.size() + honest.size() + 2 + SidorovAllRight.view().size()) << "nothing else";
    EXPECT_EQ(test_support::PendingResults(DiskLesson()), 0) << PendingFolder();
}

INSTANTIATE_TEST_SUITE_P(Journals, ForgedLineOnTheLabDiskTest,
                         ::testing::Values(ForgeryCase{"PlainKilled", false, true},
                                           ForgeryCase{"AppendOnlyKilled", true, true},
                                           ForgeryCase{"AppendOnly", true, false}),
                         [](const ::testing::TestParamInfo<ForgeryCase>& info) { return std::string(info.param.name); });

// A student stops their own setgid exam while it holds the journal's lock,
// their result committed: a classmate's result is shown at once; the
// teacher's archive goes ahead within a few seconds around the stopped
// program, which the teacher cannot continue (nor needs to): the archive
// holds both results while the program is still stopped, and once it is
// ended (as the student's session ends) every result is there once and
// nothing is pending.
TEST_F(LabDiskTest, AStoppedExamHoldsUpNeitherAClassmateNorTheArchive) {
    const Account& stopper = classroom_->Student();
    const Account& classmate = classroom_->AddClassmate();
    ASSERT_FALSE(classmate.name.empty()) << "useradd failed";
    auto stopperSeat = SeatInSectionTwo(stopper, DiskLesson(), "Петров");
    auto seat = SeatInSectionTwo(classmate, DiskLesson(), "Сидоров");
    ASSERT_NO_FATAL_FAILURE(AnswerUpToTheLastConfirmation({stopperSeat.get(), seat.get()}));

    const auto pid = stopperSeat->Run().Pid();
    ASSERT_TRUE(pid);
    ASSERT_TRUE(ConfirmAndSignalAfter(*stopperSeat, SIGSTOP, TookALock)) << "stopped as it takes the lock";

    ASSERT_NO_FATAL_FAILURE(FinishAndLeave(*seat));

    // The archive, given a deadline: it must not wait on the student.
    std::string said;
    EXPECT_EQ(TeacherInLesson("timeout 20 " + JournalTool() + " --archive", &said), 0)
        << "the archive did not go ahead (124: still waiting after 20 s): " << said;
    EXPECT_NE(said.find("перенесено: 2 строки"), std::string::npos) << said;
    EXPECT_EQ(ProcessState(*pid), 'T') << "the program was let go";
    EXPECT_NE(TeacherInLesson("kill -CONT " + std::to_string(*pid), &said), 0) << "the teacher continued it: " << said;

    const auto everything = [&] {
        std::string all;
        for (const auto& entry : fs::directory_iterator(DiskLesson())) {
            const std::string file = entry.path().filename().string();
            if (file == "ball.txt" || file.starts_with("ball-")) all += ReadBytes(entry.path());
        }
        return all;
    };
    const std::string both = std::string(PetrovAllRight.view()) + std::string(SidorovAllRight.view());
    EXPECT_EQ(everything(), both) << "while the program is stopped";
    std::string table;
    for (const char* surname : {"Петров", "Сидоров"}) {
        EXPECT_EQ(TeacherInLesson(JournalTool() + " --surname " + surname + " ball-*.txt", &table), 0) << table;
        EXPECT_NE(table.find("Итого: 1 тест из 2."), std::string::npos) << surname << ":\n" << table;
    }

    ASSERT_TRUE(stopperSeat->Run().Signal(SIGKILL));
    ASSERT_TRUE(stopperSeat->Run().WaitForEnd());
    EXPECT_EQ(TeacherInLesson(JournalTool(), &table), 0) << table;
    EXPECT_EQ(everything(), both) << "after the program ended";
    EXPECT_EQ(test_support::PendingResults(DiskLesson()), 0) << PendingFolder();
}

// A student runs their own exam under a file size limit that the journal's
// line is far below and the answers record has reached: the limit at the
// record's size, as `prlimit --fsize=$(stat -c %s otvety.txt)` sets it, or
// part of an answers line past it, where the record's write comes up short.
// The old append put the grade into the journal and lost the answers line
// without a word. The test's own file, well under the limit, is committed;
// the student's merge, stopped at the record, leaves both files as they
// were and the result pending; the teacher's exam-journal merges it, and
// the journal's line and the answers line are each in once, counted by the
// table and by --questions.
struct SizeLimitCase {
    const char* name;
    off_t pastTheRecord;  // bytes the limit leaves past the record's size
};

void PrintTo(const SizeLimitCase& c, std::ostream* out) { *out << c.name; }

class SizeLimitOnTheLabDiskTest : public LabDiskTest, public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(SizeLimitOnTheLabDiskTest, TheGradeIsNeverRecordedWithoutItsAnswersLine) {
    const SizeLimitCase& c = GetParam();
    const fs::path journal = DiskLesson() / "ball.txt";
    const fs::path record = DiskLesson() / "otvety.txt";
    ASSERT_TRUE(fs::is_regular_file(record)) << "the lesson keeps no answers record";

    // Earlier tests of the lesson, all right, in both files, as the program
    // writes them: the record holds about three times the journal's bytes.
    const auto bank = ReadQuestionBank(DiskLesson() / "vopros2.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
    std::string items;
    for (int block = 1; block <= QuestionCount; ++block)
        items += " " + std::to_string(block) + ":" +
                 std::to_string(bank[static_cast<std::size_t>(block - 1)].rightAnswer) + "+";
    // The record's checksum is of the part of the file the test's questions
    // came from: up to the end of the tenth block's closing line, the tenth
    // line that begins with '#'.
    const std::string bankBytes = ReadBytes(DiskLesson() / "vopros2.txt");
    std::size_t partRead = 0;
    for (int closing = 0; closing < QuestionCount && partRead < bankBytes.size();) {
        const std::size_t end = bankBytes.find("\r\n", partRead);
        if (bankBytes[partRead] == '#') ++closing;
        partRead = end == std::string::npos ? bankBytes.size() : end + 2;
    }
    const std::uint32_t checksum = answers_testing::Crc(std::string_view(bankBytes).substr(0, partRead));
    constexpr int EarlierTests = 6;
    std::string earlierJournal;
    std::string earlierRecord;
    for (int test = 1; test <= EarlierTests; ++test) {
        const std::string surname = "Ученик" + std::to_string(test);
        earlierJournal += answers_testing::JournalLine(surname, "7б", 2, QuestionCount, 5);
        earlierRecord += answers_testing::RecordLine(surname, "7б", 2, items, false, "9:00", checksum);
    }
    ASSERT_TRUE(WriteBytes(journal, earlierJournal));
    ASSERT_TRUE(WriteBytes(record, earlierRecord));

    const auto limit = static_cast<off_t>(fs::file_size(record)) + c.pastTheRecord;
    auto seat = SeatInSectionTwo(classroom_->Student(), DiskLesson(), "Петров", "7а",
                                 "prlimit --fsize=" + std::to_string(limit));
    ASSERT_NO_FATAL_FAILURE(AnswerUpToTheLastConfirmation({seat.get()}));
    ASSERT_NO_FATAL_FAILURE(FinishAndLeave(*seat));
    EXPECT_EQ(seat->Run().StandardError(), "");

    // Neither file took a line under the limit: what the record's write let
    // in was taken out with the journal's line, and the result waits.
    EXPECT_EQ(ReadBytes(journal), earlierJournal) << "the grade went in under the limit";
    EXPECT_EQ(ReadBytes(record), earlierRecord) << "the record took bytes under the limit";
    EXPECT_EQ(test_support::PendingResults(DiskLesson()), 1) << PendingFolder();

    std::string table;
    EXPECT_EQ(TeacherInLesson(JournalTool(), &table), 0) << table;
    EXPECT_NE(table.find("Итого: 7 тестов."), std::string::npos) << table;
    constexpr auto Line = tui::Cp866("              Петров      7а  тема: 2  правильно  10 ,,балл: 5\r\n");
    EXPECT_EQ(ReadBytes(journal), earlierJournal + std::string(Line.view()));
    const std::string recorded = ReadBytes(record);
    ASSERT_TRUE(recorded.starts_with(earlierRecord)) << "the earlier answers lines changed";
    const std::vector<std::string> added = test_support::CrLfLines(std::string_view(recorded).substr(earlierRecord.size()));
    ASSERT_EQ(added.size(), 1U) << "the student's answers line, once:\n" << recorded.substr(earlierRecord.size());
    const std::string& answers = added.front();
    const std::string head = std::string(exam::AnswersStampGap) + answers_testing::Names("Петров", "7а") +
                             answers_testing::Cp("  тема: 2  ответы:");
    EXPECT_EQ(answers.substr(exam::AnswersStampWidth, head.size()), head) << answers;
    EXPECT_TRUE(answers.ends_with(answers_testing::Cp("  контрольная сумма: ") + answers_testing::Hex(checksum)))
        << answers;
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '+'), QuestionCount) << "every answer right:\n" << answers;
    EXPECT_EQ(test_support::PendingResults(DiskLesson()), 0) << PendingFolder();

    // The limit cut the record only: the test's own file and the journal
    // with its line were under it, the record with its line was not.
    EXPECT_LT(static_cast<off_t>(Line.view().size() + answers.size() + 2), limit);
    EXPECT_LT(static_cast<off_t>(earlierJournal.size() + Line.view().size()), limit);
    EXPECT_GT(static_cast<off_t>(earlierRecord.size() + answers.size() + 2), limit);

    std::string questions;
    EXPECT_EQ(TeacherInLesson(JournalTool() + " --questions", &questions), 0) << questions;
    EXPECT_NE(questions.find("Тестов: 7; контрольная сумма файла вопросов в записи: " + answers_testing::Hex(checksum)),
              std::string::npos)
        << "the answers line in the earlier tests' analysis:\n" << questions;
    EXPECT_NE(questions.find("Итого: 7 тестов."), std::string::npos) << questions;
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeLimitOnTheLabDiskTest,
                         ::testing::Values(SizeLimitCase{"AtTheRecordsEnd", 0},
                                           SizeLimitCase{"InsideTheAnswersLine", 100}),
                         [](const ::testing::TestParamInfo<SizeLimitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
