// The answers record otvety.txt with the real program: present, absent,
// read-only, deleted or replaced by a FIFO during the test, on a share
// without locks, over the student's file size limit. In every case the exit status, standard output and the
// journal are exactly as without the record; the record holds exactly the
// answers given, or standard error says in one line that it does not. A
// record that cannot take the merge's line (the student's size limit, a
// record made read-only or replaced by a FIFO) keeps the journal's line
// pending with it: both go in together at the next merge once the record
// can take them, never one alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/e2e/answer_key.h"
#include "tests/e2e/exam_fixture.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/attribute_folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "base/cp866.h"

namespace e2e {
namespace {

using answers_testing::Cp;

constexpr int QuestionCount = 10;  // section 2
const std::vector<int> Keys = {3, 1, 4, 1, 5, 2, 2, 3, 5, 4};
const std::string Earlier(tui::Cp866("             Сидоров      9в  тема: 1  правильно  17 ,,балл: 5\r\n").view());
// Every odd question answered right, every even one wrong: 5 of 10, grade 3.
const std::string NewLine(tui::Cp866("              Иванов      7а  тема: 2  правильно   5 ,,балл: 3\r\n").view());
const std::string RecordFile = "otvety.txt";
const std::string NotKept = "otvety.txt: ответы этого теста не сохранены (результат в журнал записан) — ";

enum class Record { Absent, Present, Immutable, DeletedDuringTest, FifoDuringTest, OverTheSizeLimit };

// A file size limit the student set before starting the program (ulimit -f):
// the journal's line fits under it, the record's does not.
constexpr std::size_t SizeLimit = 2048;
const std::string LongRecord(2 * SizeLimit, '\n');

struct RecordCase {
    const char* name;
    Record record;
    std::string launcher;  // a fault put into the program
    std::string message;   // standard error, whole
    bool written;          // the record holds the test's line afterwards
    bool pending = false;  // both lines wait in the pending folder until the next merge
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

std::string WithFault(const std::string& variable, const std::string& error) {
    return "env " + variable + "=" + error + " LD_PRELOAD=" + ShellQuoted(EXAM_JOURNAL_FAULTS_PATH);
}

class AnswersRecordRun : public ExamFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(AnswersRecordRun, TheJournalIsAsWithoutTheRecordAndTheRecordHoldsTheAnswersGiven) {
    const RecordCase& c = GetParam();
    // The immutable attribute (not even root may write) needs a file system
    // that keeps it, made before anything is put in the lesson.
    std::optional<test_support::AttributeFolder> attributes;
    if (c.record == Record::Immutable) {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr +i";
        attributes.emplace(Work());
        if (!attributes->Ready()) GTEST_SKIP() << attributes->Why();
    }
    const std::string bankBytes = answers_testing::QuestionFile(Keys);
    WriteBytes(Work() / "vopros2.txt", bankBytes);
    WriteBytes(Journal(), Earlier);
    const fs::path record = Work() / RecordFile;
    if (c.record != Record::Absent) WriteBytes(record, c.record == Record::OverTheSizeLimit ? LongRecord : "");
    if (c.record == Record::Immutable) {
        ASSERT_TRUE(attributes->Set(record, 'i'));
    }

    const auto bank = ReadQuestionBank(Work() / "vopros2.txt", QuestionCount);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(QuestionCount));
    ExamSeat& seat = StartSeat(Hand::Mouse, c.launcher);
    ASSERT_TRUE(seat.Identify("Иванов", "7а"));
    seat.Press(SectionButton(2));
    std::string items;  // what the record must say of the answers, in the order asked
    for (int number = 1; number <= QuestionCount; ++number) {
        SCOPED_TRACE("question " + std::to_string(number));
        ASSERT_TRUE(seat.WaitForQuestion(number, QuestionCount));
        if (number == 2 && c.record == Record::DeletedDuringTest) fs::remove(record);
        if (number == 2 && c.record == Record::FifoDuringTest) {
            fs::remove(record);
            ASSERT_EQ(::mkfifo(record.c_str(), 0644), 0);
        }
        const auto found = FindQuestion(bank, ShownQuestionLines(seat.Screen()));
        ASSERT_TRUE(found) << seat.Screen();
        const int right = bank[*found].rightAnswer;
        const int answer = number % 2 == 1 ? right : right % 5 + 1;
        items += " " + std::to_string(*found + 1) + ":" + std::to_string(answer) + (answer == right ? "+" : "-");
        seat.Press(AnswerButton(answer));
        ASSERT_TRUE(seat.WaitForConfirmation(answer));
        seat.Press(YesButton);
    }
    ASSERT_TRUE(seat.WaitForResult());
    seat.Pane().SendKey("Q", 2);
    ASSERT_TRUE(seat.Run().WaitForEnd(20s));

    EXPECT_EQ(seat.Run().Status(), 0);
    EXPECT_EQ(seat.Run().StandardOutput(), "");
    EXPECT_EQ(seat.Run().StandardError(), c.message);
    EXPECT_TRUE(seat.Run().TerminalRestored());
    if (c.pending) {
        EXPECT_EQ(ReadBytes(Journal()), Earlier) << "the journal's line went in without the answers line";
        EXPECT_EQ(test_support::PendingResults(Work()), 1);
        if (c.record == Record::OverTheSizeLimit) {
            EXPECT_EQ(ReadBytes(record), LongRecord);
        }
        // The teacher mends the record: the next merge takes both lines.
        if (c.record == Record::Immutable) {
            ASSERT_EQ(test_support::RunShellLine("chattr -i " + ShellQuoted(record.string()) + " 2>&1").status, 0);
        }
        if (c.record == Record::FifoDuringTest) {
            fs::remove(record);
            WriteBytes(record, "");
        }
        EXPECT_EQ(test_support::MergeAsTheTeacher(Work()).merged, 1U);
    }
    EXPECT_EQ(ReadBytes(Journal()), Earlier + NewLine) << "the journal as without the record";

    if (c.record == Record::Absent || c.record == Record::DeletedDuringTest) {
        EXPECT_FALSE(fs::exists(record)) << "the record is never created";
    }
    if (!c.written) {
        if (c.record == Record::Immutable) {
            EXPECT_EQ(ReadBytes(record), "");
        }
        return;
    }
    std::string line = ReadBytes(record);
    if (c.record == Record::OverTheSizeLimit) {
        ASSERT_TRUE(line.starts_with(LongRecord));
        line.erase(0, LongRecord.size());
    }
    const std::string head = "  " + NewLine.substr(0, NewLine.find(Cp("  правильно"))) + Cp("  ответы:") + items +
                             Cp("  время вышло: нет  затрачено: ");
    ASSERT_GT(line.size(), 19 + head.size()) << line;
    EXPECT_EQ(line.substr(19, head.size()), head);
    const std::string tail = Cp("  контрольная сумма: ") + answers_testing::Hex(answers_testing::Crc(bankBytes)) + "\r\n";
    EXPECT_TRUE(line.ends_with(tail)) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    RecordStates, AnswersRecordRun,
    ::testing::Values(
        RecordCase{"Absent", Record::Absent, "", "", false},
        RecordCase{"Present", Record::Present, "", "", true},
        // A record that stands but cannot be written keeps the result
        // pending, both lines, until it is mended.
        RecordCase{"ReadOnly", Record::Immutable, "", "", true, true},
        RecordCase{"DeletedDuringTheTest", Record::DeletedDuringTest, "",
                   NotKept + "файла нет: его удалили во время теста (ошибка 2)\n", false},
        RecordCase{"ReplacedByAFifoDuringTheTest", Record::FifoDuringTest, "", "", true, true},
        RecordCase{"NoLockService", Record::Present, WithFault("EXAM_FAULT_FLOCK", "ENOLCK"),
                   "ball.txt: файловая система не поддерживает блокировки, строка журнала записана без блокировки\n"
                   "otvety.txt: файловая система не поддерживает блокировки, строка ответов записана без блокировки\n",
                   true},
        // The record beyond the student's size limit: the result is
        // committed with its answers line and waits for the next merge.
        RecordCase{"OverTheFileSizeLimit", Record::OverTheSizeLimit,
                   "prlimit --fsize=" + std::to_string(SizeLimit) + ":" + std::to_string(SizeLimit), "", true, true}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
