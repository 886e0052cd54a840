// The answers record as exam-journal reads it: against the program's own
// writer, lines that are not record lines, and the item analysis against a
// table computed by hand (answers_fixture.h).
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <cmath>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/answers_record.h"
#include "core/exam_state.h"
#include "core/question_bank.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/child_process.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/questions_report.h"

namespace {

using answers_testing::Cp;
using answers_testing::Crc;
using answers_testing::RecordLine;
using examjournal::Flag;
using test_support::WriteFile;

// Shared ground of the tests that follow. The program keeps its state in globals (exam::Candidate,
// Order, Answers), so that state is reset on both sides of every test; the tests then use short
// relative names such as "vopros2.txt" and "otvety.txt" for their files.
class AnswersRecordTest : public ::testing::Test {
protected:
    // Reset first, backend second: the first test keeps the same order each time round its loop,
    // so a backend is in place before a question bank is loaded.
    void SetUp() override {
        test_support::ResetEverything();
        tui::UseBackend(backend_);
    }
    // Runs while backend_ is still alive, since gtest calls TearDown before it destroys the
    // fixture. The globals are therefore reset before the backend they were given goes away.
    void TearDown() override { test_support::ResetEverything(); }
    scripted::ScriptedBackend backend_;  // the loader reads the break key between blocks
    test_support::TempFolder folder_;
};

// The program's line for a test of section 2 whose i-th question asked is
// in slot i, read back by the tool.
TEST_F(AnswersRecordTest, TheReaderTakesBackWhatTheProgramWrites) {
    // Question k has the key (k - 1) % 5 + 1, so every option from 1 to 5 is the right one twice.
    const std::string bank = answers_testing::QuestionFile({1, 2, 3, 4, 5, 1, 2, 3, 4, 5});
    WriteFile("vopros2.txt", bank);
    // Blocks 1, 2, 3 go to slots 3, 1, 2, a cycle that is not its own inverse: slot 1 holds block
    // 2, while block 1 is in slot 3. A line written with slots and blocks exchanged would be
    // caught there; blocks 4 to 10 are merely reversed and would look the same either way.
    const std::vector<std::int16_t> order = {3, 1, 2, 10, 9, 8, 7, 6, 5, 4};  // Order[i]: the slot of block i
    // Surnames that strain a line of aligned columns: empty, longer than the 20 columns of the
    // field, with a space inside, spelt like the line's own label for the section, and with the
    // three spaces that otherwise part surname from class.
    const std::vector<std::string> surnames = {"Иванов", "", "Очень-длинная-фамилия-ученика", "Ли Ань",
                                               "  тема: 9", "a   b"};
    for (const std::string& surname : surnames) {
        SCOPED_TRACE(surname);
        // Each surname starts from fresh globals; without this the answers and the loaded bank of
        // the round before would still be there.
        test_support::ResetEverything();
        tui::UseBackend(backend_);
        // The program holds its texts in CP866, so they are converted on the way in; the reader
        // gives UTF-8 back, and the comparisons below are with the plain literals.
        exam::Candidate.surname.Assign(Cp(surname));
        exam::Candidate.className.Assign(Cp("10Б"));
        exam::QuestionCount = 10;
        // exam::Order counts from 1 and the vector from 0, hence the shift by one.
        for (std::size_t i = 1; i <= 10; ++i) exam::Order[i] = order[i - 1];
        ASSERT_EQ(exam::OpenQuestionBank(2).error, 0);
        exam::LoadQuestionBank(10, exam::Order);
        // Slots 1 to 8 answered: the right answer in the odd ones; 9 and 10 not reached.
        for (std::int16_t slot = 1; slot <= 8; ++slot) {
            // Asks the loaded bank which option is right. The search has no upper bound and ends
            // only because every question of this bank has a key from 1 to 5.
            std::int16_t right = 1;
            while (!exam::IsRightAnswer(slot, right)) ++right;
            // An even slot gets the option after the key, with 5 wrapping round to 1. Slot 1 holds
            // block 2 and gets its key 2; slot 2 holds block 3, whose key is 3, and gets 4.
            exam::Answers[static_cast<std::size_t>(slot)] = slot % 2 == 1 ? right : static_cast<std::int16_t>(right % 5 + 1);
        }
        exam::AnswersEnd end;
        // The fields of tm count years from 1900 and months from 0, so 126 and 11 are December
        // 2026. Day, hour, minute and second are all below ten, which makes the stamp expected
        // below, 05.12.2026 09:07:03, show its leading zeros.
        end.ended.tm_year = 126;
        end.ended.tm_mon = 11;
        end.ended.tm_mday = 5;
        end.ended.tm_hour = 9;
        end.ended.tm_min = 7;
        end.ended.tm_sec = 3;
        end.section = 2;
        end.timeUp = true;
        end.minutes = 15;
        end.seconds = 0;
        end.checksum = exam::QuestionBankChecksum();
        // The checksum the program worked out for its bank must be that of the file's whole bytes,
        // as the tool compares it with the file lying in the lesson folder.
        EXPECT_EQ(end.checksum, Crc(bank));
        const exam::AnswersLine line = exam::ComposeAnswersLine(end);

        const examjournal::RecordContents read = examjournal::ReadRecord(line.View());
        // The message is built only when the assertion fails, so front() is not called on an empty
        // list.
        ASSERT_EQ(read.badLines.size(), 0u) << read.badLines.front().reason;
        ASSERT_EQ(read.exams.size(), 1u);
        const examjournal::AnsweredExam& exam = read.exams.front();
        // The surname is right-aligned with spaces, so its own leading spaces can't be told from
        // the padding and are lost on the way: "  тема: 9" comes back as "тема: 9". The spaces
        // inside "a   b" have to survive.
        std::string trimmed = surname;
        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
        EXPECT_EQ(exam.surname, trimmed);
        EXPECT_EQ(exam.className, "10Б");
        EXPECT_EQ(exam.section, 2);
        EXPECT_EQ(exam.Stamp(), "05.12.2026 09:07:03");
        EXPECT_TRUE(exam.timeUp);
        EXPECT_EQ(exam.minutes, 15);
        EXPECT_EQ(exam.checksum, Crc(bank));
        ASSERT_EQ(exam.count, 10);
        // The line keeps the order the questions were asked in, so answers[slot - 1] belongs to
        // the slot; the block is found by searching `order` backwards. For slot 1 the search stops
        // at block 2.
        for (std::int16_t slot = 1; slot <= 10; ++slot) {
            const examjournal::RecordedAnswer& a = exam.answers[static_cast<std::size_t>(slot - 1)];
            std::size_t block = 1;
            while (order[block - 1] != slot) ++block;
            EXPECT_EQ(a.block, block) << slot;
            // Slots 9 and 10 were given no answer, so here they are compared with what the reset
            // left in exam::Answers.
            EXPECT_EQ(a.answer, exam::Answers[static_cast<std::size_t>(slot)]) << slot;
            EXPECT_EQ(a.right, slot <= 8 && slot % 2 == 1) << slot;
        }
        // The odd slots 1, 3, 5 and 7 were answered right.
        EXPECT_EQ(exam.Correct(), 4);
    }
}

// One spoilt line. The line is kept without its line end, which the test adds when it joins the
// cases into a record.
struct BadCase {
    const char* name;
    std::string line;
    std::string reason;  // the start of it
};

// Each bad line departs from a good one in a single respect, so the reason given can only be for
// that. A good line after them all shows that the reader carries on.
TEST_F(AnswersRecordTest, LinesThatAreNotRecordLinesAreNamedAndSkipped) {
    const std::string ten = " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+";
    // Cuts the "\r\n" off, so that the last eight characters are the checksum and the edits below
    // can count from the end.
    const auto line = [&](const std::string& items, const std::string& used = "3:07") {
        std::string text = RecordLine("Иванов", "9А", 2, items, false, used, 0x1A2B3C4D);
        return text.substr(0, text.size() - 2);
    };
    // Only the day's two digits are overwritten; everything after them stays a good record line.
    std::string noStamp = line(ten);
    noStamp.replace(0, 2, "xx");
    std::string badSum = line(ten);
    // The same value in small letters: the digits are right and only their case is at fault, since
    // the record writes its checksums in capitals.
    badSum.replace(badSum.size() - 8, 8, "1a2b3c4d");
    // "Twice" still has ten answers, with question 1 in the place of question 2, so it gets past
    // the count and is caught by the repetition. "Used" has 3:7 where a good line has 3:07. Most
    // reasons quote the offending piece as it stands in the line.
    const std::vector<BadCase> cases = {
        {"Journal", Cp("              Иванов      9А  тема: 1  правильно  17 ,,балл: 5"), "не строка записи ответов"},
        {"TooFew", line(" 1:1+ 2:2+"), "ответов 2, а в разделе 10 вопросов"},
        {"Twice", line(" 1:1+ 1:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+"), "вопрос 1 записан дважды"},
        {"BlockTooHigh", line(" 11:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+"), "ответ «11:1+»"},
        {"OptionSix", line(" 1:6+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+"), "ответ «1:6+»"},
        {"Used", line(ten, "3:7"), "затраченное время «3:7»"},
        {"NoStamp", noStamp, "в начале строки нет даты"},
        {"LowerCaseChecksum", badSum, "контрольная сумма «1a2b3c4d»"},
    };
    std::string record;
    for (const BadCase& c : cases) record += c.line + "\r\n";
    record += line(ten) + "\r\n";
    const examjournal::RecordContents read = examjournal::ReadRecord(record);
    ASSERT_EQ(read.badLines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(read.badLines[i].line, static_cast<int>(i + 1));
        // Only the beginning is compared, so the wording after it may change without touching this
        // table.
        EXPECT_TRUE(read.badLines[i].reason.starts_with(cases[i].reason)) << read.badLines[i].reason;
    }
    ASSERT_EQ(read.exams.size(), 1u);
    // Lines are numbered as they stand in the file, the skipped ones included.
    EXPECT_EQ(read.exams.front().line, static_cast<int>(cases.size() + 1));
    EXPECT_EQ(read.exams.front().Correct(), 10);
}

// The figures of the fixture, computed by hand. The upper 27% of ten tests
// are 2.7 tests: T1 (score 8) and T2, T3 (7) at 0.85 each; the lower are T10
// (1) and T8, T9 (3) at 0.85 each.
struct Expected {
    // Of the ten tests that were asked the question, `answered` and `notReached` add up to all
    // ten; `right` is a part of `answered`.
    int block, answered, right, notReached;
    // Indexed from 0: chosen[0] counts option 1. The five add up to `answered`.
    std::array<int, 5> chosen;
    // The option the tests were scored by, counted from 1.
    int key;
    // Facility is right / answered. Discrimination is the right answers of the upper group less
    // those of the lower, each test counted with its weight, divided by the group's size; it runs
    // from -1 to 1.
    double facility, discrimination;
    std::vector<Flag> flags;
};

TEST_F(AnswersRecordTest, TheItemAnalysisMatchesTheFiguresWorkedOutByHand) {
    const std::string file = answers_testing::QuestionFile(answers_testing::FixtureKeys);
    const examjournal::RecordContents read = examjournal::ReadRecord(answers_testing::FixtureRecord());
    ASSERT_TRUE(read.badLines.empty());
    // The analysis asks for a section's question file through this callback, which fills in the
    // name and the bytes and returns true when it has them. The bytes have the checksum in the
    // record, so the file counts as matching.
    const auto source = [&](int section, std::string& name, std::string& bytes) {
        EXPECT_EQ(section, 2);
        name = "vopros2.txt";
        bytes = file;
        return true;
    };
    const std::vector<examjournal::SectionAnalysis> analyses = examjournal::AnalyseItems(read.exams, source);
    ASSERT_EQ(analyses.size(), 1u);
    const examjournal::SectionAnalysis& a = analyses.front();
    EXPECT_EQ(a.section, 2);
    EXPECT_EQ(a.exams, 10);
    EXPECT_DOUBLE_EQ(a.groupSize, 2.7);
    EXPECT_TRUE(a.fileMatches);
    // Question 2: none of T1 to T3 is right and of the lower group only T9, so (0 - 0.85) / 2.7.
    // Question 9: T1 and T3 give 1.85, T8 gives 0.85, so 1.0 / 2.7. Question 5: all of the upper
    // group and none of the lower, so 2.7 / 2.7 = 1.
    const std::vector<Expected> expected = {
        {1, 10, 10, 0, {10, 0, 0, 0, 0}, 1, 1.0, 0.0, {Flag::TooEasy}},
        {2, 10, 3, 0, {1, 3, 1, 5, 0}, 2, 0.3, -0.85 / 2.7, {Flag::WrongKey}},
        {3, 10, 8, 0, {0, 0, 8, 2, 0}, 3, 0.8, 1.85 / 2.7, {}},
        {4, 10, 7, 0, {0, 0, 0, 7, 3}, 4, 0.7, 1.85 / 2.7, {}},
        {5, 10, 6, 0, {4, 0, 0, 0, 6}, 5, 0.6, 1.0, {}},
        {6, 10, 5, 0, {5, 5, 0, 0, 0}, 1, 0.5, 1.0, {}},
        {7, 10, 4, 0, {0, 4, 6, 0, 0}, 2, 0.4, 1.0, {}},
        {8, 10, 2, 0, {0, 0, 2, 8, 0}, 3, 0.2, 1.85 / 2.7, {Flag::TooHard}},
        {9, 10, 3, 0, {0, 0, 0, 3, 7}, 4, 0.3, 1.0 / 2.7, {}},
        {10, 0, 0, 10, {0, 0, 0, 0, 0}, 5, 0.0, 0.0, {Flag::FewAnswers}},
    };
    ASSERT_EQ(a.questions.size(), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE("question " + std::to_string(e.block));
        // The figures stand in the order of the question file, so block k is at index k - 1.
        const examjournal::QuestionFigures& q = a.questions[static_cast<std::size_t>(e.block - 1)];
        EXPECT_EQ(q.block, e.block);
        EXPECT_EQ(q.asked, 10);
        EXPECT_EQ(q.answered, e.answered);
        EXPECT_EQ(q.right, e.right);
        EXPECT_EQ(q.notReached, e.notReached);
        EXPECT_EQ(q.chosen, e.chosen);
        EXPECT_EQ(q.key, e.key);
        // Quotients of sums such as 1 + 0.85 + 0.85 need not come out bit for bit as the literals
        // do, hence the tolerance.
        EXPECT_NEAR(q.facility, e.facility, 1e-9);
        EXPECT_NEAR(q.discrimination, e.discrimination, 1e-9);
        EXPECT_EQ(q.flags, e.flags);
        EXPECT_EQ(q.firstLine, "Вопрос " + std::to_string(e.block));
    }
    // The printed form of the same figures, with a decimal comma and a star at the key's count:
    // -0.85 / 2.7 = -0.3148 becomes -0,31, and "*3" says that three chose the key 2.
    const std::string text = examjournal::QuestionsText(analyses);
    EXPECT_NE(text.find("с худшим (в каждой группе 2,7 теста).\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nВопрос  Задан  Ответили  Верно  Доля верных  Различение  Вар. 1"), std::string::npos);
    EXPECT_NE(text.find("     2     10        10      3          30%       -0,31       1      *3       1       5       0"
                        "         0  возможно, неверный ответ в файле  Вопрос 2\n"),
              std::string::npos)
        << text;
    // Nobody answered question 10, so its share of right answers is a dash and not 0%, although
    // the figure itself is 0.0 in the table above.
    EXPECT_NE(text.find("    10     10         0      0            —        0,00       0       0       0       0      *0"
                        "        10  мало ответов                      Вопрос 10\n"),
              std::string::npos)
        << text;
}

// A question whose file marks no option right (the terminator "#" without
// a digit, or with one past the options) is the file's fault, not the
// students': it is flagged so, whatever the count of answers, and has no
// facility or discrimination. Only the file the tests read can tell it.
TEST_F(AnswersRecordTest, AQuestionWithNoRightAnswerInItsFileIsFlaggedWithoutFigures) {
    // One state of question 3's terminator, at the time of the tests and now. The record's
    // checksum is taken from the first and the analysis is handed the second.
    struct Case {
        const char* name;
        std::string tested;  // question 3's terminator in the file the tests read
        std::string now;     // and in the lesson folder now
        int tests;           // each chose option 1 everywhere
        std::vector<Flag> flags;
        // Whether facility and discrimination are to be given at all.
        bool figures;
    };
    // "FileMendedSince" is the telling case: the checksums differ, the file the tests read is
    // gone, and twelve wrong answers look like a question that is too hard. "NoDigitFewAnswers"
    // has three tests and still gets NoKeyInFile rather than the flag for few answers. "KeyOne" is
    // the ordinary question to compare with.
    const std::vector<Case> cases = {
        {"NoDigit", "#", "#", 12, {Flag::NoKeyInFile}, false},
        {"DigitPastTheOptions", "#7", "#7", 12, {Flag::NoKeyInFile}, false},
        {"NoDigitFewAnswers", "#", "#", 3, {Flag::NoKeyInFile}, false},
        {"FileMendedSince", "#", "#1", 12, {Flag::TooHard}, true},
        {"KeyOne", "#1", "#1", 12, {Flag::TooEasy}, true},
    };
    // Ten questions of two options with the key 1; only question 3's last line differs from case
    // to case.
    const auto file = [](const std::string& third) {
        std::string bytes;
        for (int q = 1; q <= 10; ++q)
            bytes += Cp("Вопрос ") + std::to_string(q) + "\r\n1) да\r\n2) нет\r\n" + (q == 3 ? third : "#1") + "\r\n";
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tested = file(c.tested);
        std::string record;
        for (int t = 0; t < c.tests; ++t) {
            std::string items;
            // Everyone chooses option 1 throughout. On question 3 that is marked right only if the
            // file of the time had "#1"; with no valid key no answer could be right.
            for (int q = 1; q <= 10; ++q)
                items += " " + std::to_string(q) + ":1" + (q != 3 || c.tested == "#1" ? "+" : "-");
            record += RecordLine("Ученик" + std::to_string(t + 1), "9А", 2, items, false, "9:00", Crc(tested));
        }
        const std::string now = file(c.now);
        const auto source = [&](int, std::string& name, std::string& bytes) {
            name = "vopros2.txt";
            bytes = now;
            return true;
        };
        // The record must read without complaint in every case: a question without a key shows
        // only as a wrong answer there, not as a bad line.
        const examjournal::RecordContents read = examjournal::ReadRecord(record);
        ASSERT_TRUE(read.badLines.empty());
        const auto analyses = examjournal::AnalyseItems(read.exams, source);
        ASSERT_EQ(analyses.size(), 1u);
        const examjournal::QuestionFigures& q = analyses.front().questions[2];
        EXPECT_EQ(q.flags, c.flags);
        EXPECT_EQ(examjournal::HasFigures(q), c.figures);
        // A key of 0 means not known. In "FileMendedSince" it stays 0 although the file now says
        // 1, because the tests were not scored by that file.
        EXPECT_EQ(q.key, c.tested == "#1" ? 1 : 0);

        // From here on the same verdict is looked for in each of the three forms: text, CSV and
        // HTML.
        const std::string text = examjournal::QuestionsText(analyses);
        const std::size_t row = text.find("\n     3     ");
        ASSERT_NE(row, std::string::npos) << text;
        // Cuts out the one row, without the line ends on either side, so that a flag or a dash in
        // another row can't answer for question 3.
        const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
        EXPECT_EQ(line.find("в файле нет верного ответа") != std::string::npos, !c.figures) << line;
        // Turned into a std::string because comparing two const char* would compare addresses, not
        // letters.
        EXPECT_EQ(line.find("слишком трудный") != std::string::npos, c.name == std::string("FileMendedSince")) << line;
        EXPECT_EQ(line.find("—") != std::string::npos, !c.figures) << line;

        std::ostringstream csv;
        examjournal::WriteQuestionsCsv(analyses, csv);
        const std::string rows = csv.str();
        // The checksum and the question's number are neighbouring cells, and together they find
        // question 3's line.
        const std::size_t third = rows.find(answers_testing::Hex(Crc(tested)) + ";3;");
        ASSERT_NE(third, std::string::npos) << rows;
        const std::string csvLine = rows.substr(third, rows.find('\n', third) - third);
        // Answered and right, then the two figures. Without figures their cells are empty, so
        // "12;0" is followed by ";;;"; with them a value comes after the first semicolon.
        const std::string figures = std::to_string(c.tests) + ";" + (c.tested == "#1" ? std::to_string(c.tests) : "0");
        EXPECT_NE(csvLine.find(figures + (c.figures ? ";" : ";;;")), std::string::npos) << csvLine;

        std::ostringstream html;
        examjournal::WriteQuestionsHtml(analyses, {{"otvety.txt"}, "03.01.2027 10:00"}, html);
        const std::string page = html.str();
        // Every case of the table carries a flag, so the row has the class "flagged" in all of
        // them.
        const std::size_t at = page.find("<tr class=\"question flagged\" data-block=\"3\">");
        ASSERT_NE(at, std::string::npos) << page;
        const std::string htmlRow = page.substr(at, page.find("</tr>", at) - at);
        EXPECT_EQ(htmlRow.find("<td class=\"flags\">в файле нет верного ответа</td>") != std::string::npos, !c.figures)
            << htmlRow;
        EXPECT_EQ(htmlRow.find("<td class=\"number\">—</td><td class=\"number\">—</td>") != std::string::npos,
                  !c.figures)
            << htmlRow;
    }
}

// The groups' size under the analysis's heading, as a number is read aloud:
// a fraction with "теста", a whole number with its own plural.
TEST_F(AnswersRecordTest, TheGroupsSizeIsSaidAsANumberIsRead) {
    // The size is 27% of the tests: 4 give 1.08 and 30 give 8.1. Only 100 and 200 give whole
    // numbers, and these take different plurals, 27 тестов but 54 теста, as Russian goes by the
    // last digits.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "в каждой группе 0,27 теста"}, {4, "в каждой группе 1,08 теста"}, {10, "в каждой группе 2,7 теста"},
        {30, "в каждой группе 8,1 теста"}, {100, "в каждой группе 27 тестов"}, {200, "в каждой группе 54 теста"}};
    for (const auto& [tests, said] : cases) {
        SCOPED_TRACE(tests);
        std::string record;
        for (int t = 0; t < tests; ++t)
            record += RecordLine("Ученик", "9А", 2, " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5-", false,
                                 "9:00", 1);
        // No callback for the question file is passed: the heading needs the count of tests only.
        // The record's contents are a temporary that lives until the whole expression is done.
        const std::string text = examjournal::QuestionsText(examjournal::AnalyseItems(examjournal::ReadRecord(record).exams));
        EXPECT_NE(text.find("с худшим (" + said + ").\n"), std::string::npos) << text.substr(0, 400);
    }
}

// The file in the folder no longer has the checksum of the record. Its keys and texts may then
// belong to other questions, so the analysis has to rely on the recorded answers alone.
TEST_F(AnswersRecordTest, AChangedQuestionFileIsNamedAndItsTextNotShown) {
    const std::string record = answers_testing::FixtureRecord();
    const examjournal::RecordContents read = examjournal::ReadRecord(record);
    std::vector<int> keys = answers_testing::FixtureKeys;
    // Index 1 is question 2, whose key goes from 2 to 4. One digit is enough to change the file's
    // checksum.
    keys[1] = 4;  // the teacher mended the key after the tests
    const std::string mended = answers_testing::QuestionFile(keys);
    const auto source = [&](int, std::string& name, std::string& bytes) {
        name = "vopros2.txt";
        bytes = mended;
        return true;
    };
    const auto analyses = examjournal::AnalyseItems(read.exams, source);
    ASSERT_EQ(analyses.size(), 1u);
    EXPECT_FALSE(analyses.front().fileMatches);
    // Taken from the answers marked right: T6, T7 and T9 chose option 2 and have a plus. The file
    // in the folder says 4.
    EXPECT_EQ(analyses.front().questions[1].key, 2) << "the key the tests were scored by";
    EXPECT_EQ(analyses.front().questions[9].key, 0) << "nobody got question 10: its key is not known";
    EXPECT_EQ(analyses.front().questions[1].firstLine, "");
    // The checksum in the note is that of the file as it is now, not the record's.
    EXPECT_EQ(examjournal::QuestionFileNote(analyses.front()),
              "Внимание: файл вопросов vopros2.txt изменён после этих тестов (контрольная сумма сейчас " +
                  answers_testing::Hex(Crc(mended)) +
                  "): текст вопросов не показан, верный вариант взят из записанных ответов.");
}

// Tests are grouped by section and checksum together, since under another version of the file the
// same question number may mean another question or key.
TEST_F(AnswersRecordTest, TwoVersionsOfAFileAreAnalysedApart) {
    std::string record = answers_testing::FixtureRecord();
    record += RecordLine("Новый", "9Б", 2, " 1:1+ 2:4+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+", false, "7:30", 0xDEADBEEF);
    const auto analyses = examjournal::AnalyseItems(examjournal::ReadRecord(record).exams);
    ASSERT_EQ(analyses.size(), 2u);
    EXPECT_EQ(analyses[0].exams, 10);
    EXPECT_EQ(analyses[1].exams, 1);
    EXPECT_EQ(analyses[1].checksum, 0xDEADBEEFU);
    // The one test of the second version has "2:4+", which makes 4 its key, while the first
    // group's answers to question 2 give 2. Mixed together the two would contradict each other.
    EXPECT_EQ(analyses[1].questions[1].key, 4);
    // No callback was given, so no file was read, which is a different thing from a file that does
    // not match.
    EXPECT_FALSE(analyses[1].fileRead);
}

// The program itself: --questions in the lesson folder, --student, the
// selection, a record that is not there.
TEST_F(AnswersRecordTest, TheProgramReportsTheQuestionsAndOneStudent) {
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("otvety.txt", answers_testing::FixtureRecord() + "rubbish\r\n");
    const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions"});
    // Exit status 1 says that lines were skipped; the report is still complete. Status 2, at the
    // end of this test, is for a record that can't be opened.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "otvety.txt:11: не строка записи ответов: нет «контрольная сумма:»\n");
    EXPECT_NE(run.out.find("2. Алгоритмы и их запись."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("возможно, неверный ответ в файле  Вопрос 2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nИтого: 10 тестов.\n"), std::string::npos) << run.out;

    // The selection ignores case and matches part of the surname, which is how "ученик1" takes two
    // tests. The folder is named here as "." instead of being left out.
    const auto some = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--surname", "ученик1", "."});
    EXPECT_NE(some.out.find("Тестов: 2;"), std::string::npos) << some.out;  // Ученик1 and Ученик10
    EXPECT_NE(some.out.find("\nИтого: 2 теста из 10.\n"), std::string::npos) << some.out;

    // Only questions that went wrong or were not reached are listed. Test 8 has 1, 3 and 9 right,
    // so seven lines follow the heading. The surname is found whatever its case, and the file may
    // be named directly.
    const auto student = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "УЧЕНИК8", "otvety.txt"});
    EXPECT_EQ(student.out,
              "25.12.2026 10:15:00  Ученик8, 9А, раздел 2: верно 3 из 10, время вышло\n"
              "  вопрос 2: выбран вариант 1, верный 2 — Вопрос 2\n"
              "  вопрос 4: выбран вариант 5, верный 4 — Вопрос 4\n"
              "  вопрос 5: выбран вариант 1, верный 5 — Вопрос 5\n"
              "  вопрос 6: выбран вариант 2, верный 1 — Вопрос 6\n"
              "  вопрос 7: выбран вариант 3, верный 2 — Вопрос 7\n"
              "  вопрос 8: выбран вариант 4, верный 3 — Вопрос 8\n"
              "  вопрос 10: не дошёл — Вопрос 10\n");

    // The CSV begins with a UTF-8 byte order mark and separates cells with semicolons.
    const auto csv = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--csv", "-"});
    EXPECT_TRUE(csv.out.starts_with("\xEF\xBB\xBFРаздел;Название раздела;Контрольная сумма;Вопрос;Задан;Ответили;Верно;"
                                    "Доля верных (%);Различение;Вариант 1;Вариант 2;Вариант 3;Вариант 4;Вариант 5;"
                                    "Верный вариант;Не дошли;Отметки;Текст\r\n"))
        << csv.out;
    // After the question's number come asked, answered, right, the share, the discrimination, the
    // five options' counts, the key and the number not reached. The flag's text has a comma and is
    // quoted; the comma in -0,31 is not.
    EXPECT_NE(csv.out.find("\r\n2;Алгоритмы и их запись. Исполнители. Этапы решения задач.;" +
                           answers_testing::Hex(Crc(answers_testing::QuestionFile(answers_testing::FixtureKeys))) +
                           ";2;10;10;3;30;-0,31;1;3;1;5;0;2;0;\"возможно, неверный ответ в файле\";Вопрос 2\r\n"),
              std::string::npos)
        << csv.out;
    // With no answers the share is an empty cell, where the text form has a dash.
    EXPECT_NE(csv.out.find(";10;10;0;0;;0,00;0;0;0;0;0;5;10;мало ответов;Вопрос 10\r\n"), std::string::npos);
    EXPECT_EQ(csv.out.find("Итого"), std::string::npos) << "nothing but the CSV on standard output";

    // The page: a section per section, a bar per option with the key's its
    // own, the flagged questions marked.
    const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--html", "-"});
    // Status 1 again: the spoilt line is still in the record, and the form asked for does not
    // change that.
    EXPECT_EQ(page.status, 1) << page.err;
    EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.out.substr(0, 200);
    EXPECT_NE(page.out.find("<h2>2. Алгоритмы и их запись. Исполнители. Этапы решения задач.</h2>"), std::string::npos);
    EXPECT_NE(page.out.find("<tr class=\"question flagged\" data-block=\"2\">"), std::string::npos);
    EXPECT_NE(page.out.find("<tr class=\"question\" data-block=\"3\">"), std::string::npos);
    EXPECT_NE(page.out.find("<rect class=\"option key\" data-option=\"2\" data-count=\"3\""), std::string::npos);
    EXPECT_NE(page.out.find("<rect class=\"option\" data-option=\"4\" data-count=\"5\""), std::string::npos);
    EXPECT_NE(page.out.find("<td class=\"flags\">возможно, неверный ответ в файле</td>"), std::string::npos);
    EXPECT_NE(page.out.find("@page { size: A4 portrait;"), std::string::npos);

    ::unlink("otvety.txt");
    // With the record gone there is nothing to analyse, and the run ends in an error that names
    // the file.
    const auto none = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions"});
    EXPECT_EQ(none.status, 2);
    EXPECT_TRUE(none.err.starts_with("otvety.txt: не удаётся открыть")) << none.err;
}

// The analysis written to files is confirmed a line each, as the results'
// forms are, and not printed as well; beside a form on standard output the
// confirmation goes to standard error and the other form is written too.
TEST_F(AnswersRecordTest, TheAnalysisWrittenToFilesIsConfirmedALineEach) {
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("otvety.txt", answers_testing::FixtureRecord());
    // What one command line must leave on each stream and in the folder.
    struct Case {
        std::vector<std::string> args;
        std::string out;  // "" where a form is on standard output
        std::string err;
        std::vector<std::string> written;
    };
    const std::string csvDone = "razbor.csv: записан файл CSV (10 тестов)\n";
    const std::string htmlDone = "razbor.html: записан отчёт HTML (10 тестов)\n";
    // Args hold either one form or two, so a case has three or five of them. "-" sends that form
    // to standard output and pushes the other form's confirmation over to standard error.
    const std::vector<Case> cases = {
        {{"--questions", "--csv", "razbor.csv"}, csvDone, "", {"razbor.csv"}},
        {{"--questions", "--html", "razbor.html"}, htmlDone, "", {"razbor.html"}},
        {{"--questions", "--csv", "razbor.csv", "--html", "razbor.html"}, csvDone + htmlDone, "",
         {"razbor.csv", "razbor.html"}},
        {{"--questions", "--csv", "-", "--html", "razbor.html"}, "", htmlDone, {"razbor.html"}},
        {{"--questions", "--html", "-", "--csv", "razbor.csv"}, "", csvDone, {"razbor.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + (c.args.size() > 3 ? c.args[4] : ""));
        ::unlink("razbor.csv");
        ::unlink("razbor.html");
        const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        // An empty `out` stands for the form itself: it is known by its first bytes, the byte
        // order mark of the CSV or the doctype of the page.
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out);
        } else {
            EXPECT_TRUE(run.out.starts_with("\xEF\xBB\xBF") || run.out.starts_with("<!DOCTYPE html>"))
                << run.out.substr(0, 100);
            EXPECT_EQ(run.out.find("Итого"), std::string::npos) << "the form alone on standard output";
        }
        // Both files were removed before the run, so one found here was written by this case and
        // not left by an earlier one.
        for (const std::string& file : c.written) EXPECT_TRUE(test_support::Exists(file)) << file;
    }
}

// The class sheet: a row per test, sorted by class in school order (9А
// before 10А) and surname, a column
// per question of the file in the file's order whatever order it was asked
// in, each cell right, wrong with the option chosen, or not reached.
TEST_F(AnswersRecordTest, TheClassSheetHasARowPerTestAndAColumnPerQuestion) {
    // The four lines are in neither the order of classes nor that of surnames, so the order of the
    // rows can't come from the record.
    std::string record;
    const auto line = [](const std::string& surname, const std::string& className, const std::string& items,
                         const std::string& stamp) {
        return RecordLine(surname, className, 2, items, false, "9:00", 1, stamp);
    };
    // Asked in the order 3, 1, 2, 4 and on, with two questions not reached. On the sheet the cells
    // go back to the file's order: неверно: 4, не дошёл, then seven right.
    record += line("Петров", "9Б", " 3:3+ 1:4- 2:- 4:1+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:-", "25.12.2026 10:15:00");
    record += line("Андреев", "9Б", " 10:5+ 9:4+ 8:3+ 7:2+ 6:1+ 5:5+ 4:4+ 3:1- 2:2+ 1:1+", "25.12.2026 10:20:30");
    // Яковлев is last by surname but belongs to 9А, so his row comes first: the class counts
    // before the surname.
    record += line("Яковлев", "9А", " 1:1+ 2:5- 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+", "26.12.2026 09:00:00");
    // Compared as plain text "10А" would come before "9А"; the sheet has to put it last.
    record += line("Борисов", "10А", " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4+ 10:5+", "26.12.2026 09:30:00");
    WriteFile("otvety.txt", record);
    const auto all = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--sheet", "-"});
    ASSERT_EQ(all.status, 0) << all.err;
    std::string header = "\xEF\xBB\xBFФамилия;Класс;Раздел;Дата и время;Верно;Вопросов";
    for (int q = 1; q <= 10; ++q) header += ";Вопрос " + std::to_string(q);
    // The time is cut to minutes, 10:20:30 becoming 10:20. The two numbers after it are the right
    // answers and the questions asked.
    EXPECT_EQ(all.out, header + "\r\n" +
                           "Яковлев;9А;2;26.12.2026 09:00;9;10;верно;неверно: 5;верно;верно;верно;верно;верно;верно;"
                           "верно;верно\r\n"
                           "Андреев;9Б;2;25.12.2026 10:20;9;10;верно;верно;неверно: 1;верно;верно;верно;верно;верно;"
                           "верно;верно\r\n"
                           "Петров;9Б;2;25.12.2026 10:15;7;10;неверно: 4;не дошёл;верно;верно;верно;верно;верно;верно;"
                           "верно;не дошёл\r\n"
                           "Борисов;10А;2;26.12.2026 09:30;10;10;верно;верно;верно;верно;верно;верно;верно;верно;верно;"
                           "верно\r\n");

    // One class, into a file: the one line of the other forms.
    const auto one = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--sheet", "9b.csv", "--class", "9б"});
    // The class is matched whatever its case: "9б" finds the two tests of 9Б.
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "9b.csv: записан лист класса CSV (2 теста)\n");
    const std::string written = test_support::ReadFile("9b.csv");
    EXPECT_EQ(written.find("Яковлев"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nАндреев;9Б;"), std::string::npos) << written;

    // The sheet is a report by itself, so beside any of these four options the program refuses
    // with status 2 and says why on standard error.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--sheet", "-", "--questions"}, {"--sheet", "-", "--html", "p.html"},
                                              {"--sheet", "-", "--student", "Петров"}, {"--sheet", "-", "--summary"}}) {
        const auto refused = test_support::RunTool(EXAM_JOURNAL_PROGRAM, args);
        EXPECT_EQ(refused.status, 2) << args[2];
        EXPECT_NE(refused.err.find("--sheet — отдельный отчёт"), std::string::npos) << refused.err;
    }
}

// One student's tests as a page to print: every question asked, in the
// order asked, the option chosen, the right one, the mark and the text.
TEST_F(AnswersRecordTest, OneStudentsTestsAsAPage) {
    // The question file has the record's checksum, so the page can show the questions' texts, and
    // the key even of a question nobody reached.
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("otvety.txt", answers_testing::FixtureRecord());
    const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "ученик8", "--html", "-"});
    ASSERT_EQ(page.status, 0) << page.err;
    EXPECT_TRUE(page.out.starts_with("<!DOCTYPE html>")) << page.out.substr(0, 200);
    // The page's title repeats the surname as it was typed, while the heading of the test has it
    // as the record does.
    EXPECT_NE(page.out.find("<h1>Тесты ученика: ученик8</h1>"), std::string::npos);
    EXPECT_NE(page.out.find("<h2>25.12.2026 10:15:00 · Ученик8, 9А · 2. Алгоритмы и их запись. Исполнители. "
                            "Этапы решения задач.</h2>\n<p class=\"facts\">Верно 3 из 10 · время вышло</p>"),
              std::string::npos)
        << page.out;
    // Collects each body row from its opening tag up to, but not including, "</tr>", which is why
    // the expected strings below have no closing tag either.
    std::vector<std::string> rows;
    for (std::size_t at = page.out.find("<tr class=\""); at != std::string::npos;
         at = page.out.find("<tr class=\"", at + 1))
        rows.push_back(page.out.substr(at, page.out.find("</tr>", at) - at));
    ASSERT_EQ(rows.size(), 10U) << "every question asked";
    // The four numeric cells in their order: place in the test, number in the file, option chosen,
    // right option. The fixture asks its questions in the file's order, so the first two are equal
    // in every row checked.
    const auto cells = [](int order, int block, const std::string& chosen, const std::string& key) {
        return "<td class=\"number\">" + std::to_string(order) + "</td><td class=\"number\">" +
               std::to_string(block) + "</td><td class=\"number\">" + chosen + "</td><td class=\"number\">" + key +
               "</td>";
    };
    EXPECT_EQ(rows[0], "<tr class=\"right\">" + cells(1, 1, "1", "1") + "<td class=\"mark\">верно</td><td>Вопрос 1</td>");
    EXPECT_EQ(rows[1],
              "<tr class=\"wrong\">" + cells(2, 2, "1", "2") + "<td class=\"mark\">неверно</td><td>Вопрос 2</td>");
    // A question not reached is classed with the wrong ones and has a dash for the option chosen;
    // the right option, 5, comes from the file.
    EXPECT_EQ(rows[9],
              "<tr class=\"wrong\">" + cells(10, 10, "—", "5") + "<td class=\"mark\">не дошёл</td><td>Вопрос 10</td>");

    const auto toFile = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "Ученик8", "--html", "u8.html"});
    EXPECT_EQ(toFile.out, "u8.html: записан отчёт HTML (1 тест)\n");
    // A student who is not in the record gets no empty page: standard output stays empty and the
    // message goes to standard error.
    const auto none = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "Никто", "--html", "-"});
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("В записи ответов нет тестов ученика Никто"), std::string::npos) << none.err;
    // There is no CSV form of one student's tests, and asking for it ends with status 2.
    EXPECT_EQ(test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--student", "Ученик8", "--csv", "-"}).status, 2);
}

// A record that is mostly no record: the first lines that are not record
// lines are named, the rest counted, and the record's tests analysed.
TEST_F(AnswersRecordTest, OfManyLinesThatAreNotRecordLinesTheFirstAreNamedAndTheRestCounted) {
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    std::string record;
    for (int i = 0; i < 105; ++i) record += "rubbish\r\n";
    WriteFile("otvety.txt", record + answers_testing::FixtureRecord());
    const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions"});
    EXPECT_EQ(run.status, 1);
    std::string named;
    for (int line = 1; line <= 100; ++line)
        named += "otvety.txt:" + std::to_string(line) + ": не строка записи ответов: нет «контрольная сумма:»\n";
    // The count stands in one closing line without a line number. Comparing the whole stream shows
    // that nothing else was written there.
    EXPECT_EQ(run.err, named + "otvety.txt: и ещё 5 строк — не строки записи ответов\n");
    EXPECT_NE(run.out.find("\nИтого: 10 тестов.\n"), std::string::npos) << run.out;
}

// The table, the CSV, the page and the summary show a test whose time ran
// out, and when each test ended, as the record beside the journal says: the
// record began after the journal's first line, so the two are matched from
// the end.
TEST_F(AnswersRecordTest, TheTableShowsTestsWhoseTimeRanOut) {
    // Three tests of the same student in the same section: only their scores and their places tell
    // them apart.
    const std::string head = Cp("              Иванов      9А  тема: 2  правильно ");
    const std::string five = head + Cp("  5 ,,балл: 3\r\n");
    const std::string eight = head + Cp("  8 ,,балл: 4\r\n");
    WriteFile("ball.txt", five + five + eight);
    const auto table = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {});
    EXPECT_EQ(table.out.find("Время вышло"), std::string::npos) << "no record, no column:\n" << table.out;

    // Nine answers, five of them right. With " 10:-" added this is the record of the journal's
    // second line, and its five right would fit the first line just as well.
    const std::string right5 = " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1- 7:2- 8:3- 9:-";
    WriteFile("otvety.txt", RecordLine("Иванов", "9А", 2, right5 + " 10:-", true, "15:00", 1) +
                                RecordLine("Иванов", "9А", 2, " 1:1+ 2:2+ 3:3+ 4:4+ 5:5+ 6:1+ 7:2+ 8:3+ 9:4- 10:5-",
                                           false, "9:12", 1, "05.01.2027 09:03:59"));
    const auto marked = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {});
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_TRUE(marked.out.starts_with("Строка  Дата и время      Фамилия")) << marked.out;
    EXPECT_NE(marked.out.find("Оценка  Время вышло\n"), std::string::npos) << marked.out;
    const std::string topic = "  2. Алгоритмы и их запись. Исполнители. Этапы решения задач.  ";
    // The date's place is filled with spaces and nothing follows the grade, so the columns after
    // the date stay in line.
    EXPECT_NE(marked.out.find("     1                    Иванов   9А   " + topic + "5 из 10  50%       3\n"),
              std::string::npos)
        << "the first line came before the record:\n" << marked.out;
    EXPECT_NE(marked.out.find("     2  25.12.2026 10:15  Иванов   9А   " + topic + "5 из 10  50%       3  да\n"),
              std::string::npos)
        << marked.out;
    // The seconds are dropped, not rounded: 09:03:59 is shown as 09:03.
    EXPECT_NE(marked.out.find("     3  05.01.2027 09:03  Иванов   9А   " + topic + "8 из 10  80%       4\n"),
              std::string::npos)
        << marked.out;

    const auto csv = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--csv", "-"});
    EXPECT_TRUE(csv.out.starts_with("\xEF\xBB\xBFСтрока;Дата и время;Фамилия;Класс;") &&
                csv.out.find(";Оценка;Время вышло\r\n") != std::string::npos)
        << csv.out;
    const std::string csvTopic = ";Иванов;9А;2;Алгоритмы и их запись. Исполнители. Этапы решения задач.;";
    // The date's cell is empty but present: csvTopic begins with a semicolon, so "1;" and it make
    // "1;;Иванов". The last cell, for the time-out, is empty too.
    EXPECT_NE(csv.out.find("\r\n1;" + csvTopic + "5;10;50;3;\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n2;25.12.2026 10:15" + csvTopic + "5;10;50;3;да\r\n"), std::string::npos) << csv.out;
    EXPECT_NE(csv.out.find("\r\n3;05.01.2027 09:03" + csvTopic + "8;10;80;4;\r\n"), std::string::npos) << csv.out;

    const auto summary = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--summary"});
    EXPECT_NE(summary.out.find("Верно в среднем  Время вышло\n"), std::string::npos) << summary.out;
    // (5 + 5 + 8) of 30 is 60%, with one time-out among the three tests.
    EXPECT_NE(summary.out.find("60%            1\n"), std::string::npos) << summary.out;

    // On the page too, in the table of tests and in the summary.
    const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-"});
    EXPECT_EQ(page.status, 0) << page.err;
    const std::string cells = "<td class=\"number\">5 из 10</td><td class=\"number\">50%</td><td class=\"number\">3</td>";
    EXPECT_NE(page.out.find("<th class=\"number\">Оценка</th><th>Время вышло</th></tr>"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find(cells + "<td></td></tr>"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find(cells + "<td>да</td></tr>"), std::string::npos) << page.out;
    EXPECT_NE(page.out.find("<th class=\"number\">Строка</th><th>Дата и время</th><th>Фамилия</th>"),
              std::string::npos)
        << page.out;
    EXPECT_NE(page.out.find("<td class=\"number\">1</td><td class=\"ended\"></td><td>Иванов</td>"), std::string::npos);
    EXPECT_NE(page.out.find("<td class=\"number\">3</td><td class=\"ended\">05.01.2027 09:03</td><td>Иванов</td>"),
              std::string::npos)
        << page.out;
    EXPECT_NE(page.out.find("<th class=\"number\">Верно в среднем</th><th class=\"number\">Время вышло</th></tr>"),
              std::string::npos)
        << page.out;
    EXPECT_NE(page.out.find("<td class=\"number\">60%</td><td class=\"number\">1</td></tr>"), std::string::npos)
        << page.out;
    ::unlink("otvety.txt");
    // With the record gone both columns disappear entirely, headings included, rather than staying
    // empty.
    const auto without = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-"});
    EXPECT_EQ(without.out.find("Время вышло"), std::string::npos) << "no record, no column:\n" << without.out;
    EXPECT_EQ(without.out.find("Дата и время"), std::string::npos) << without.out;
    const auto plainCsv = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--csv", "-"});
    EXPECT_TRUE(plainCsv.out.starts_with("\xEF\xBB\xBFСтрока;Фамилия;")) << plainCsv.out;
    EXPECT_EQ(plainCsv.out.find("Время вышло"), std::string::npos) << plainCsv.out;
}

// The results page ends with the item analysis, written as on the analysis's
// own page, where the answers record lies beside the journal; without a
// record the page is the results alone.
TEST_F(AnswersRecordTest, TheResultsPageEndsWithTheAnalysisWhereARecordIsThere) {
    // The journal's tests are of a student the record does not know. No line is matched, so no
    // date or time-out column appears, and the results can be compared with those made without a
    // record.
    const std::string line = Cp("              Иванов      9А  тема: 2  правильно   5 ,,балл: 3\r\n");
    WriteFile("ball.txt", line + line);
    // The time the page was made, blanked: two runs may fall in different minutes.
    const auto timeless = [](std::string page) {
        // Overwrites the sixteen characters after each "составлено " with as many others, so the
        // rest of the page keeps its place and can be compared exactly.
        const std::string made = "составлено ";
        for (std::size_t at = page.find(made); at != std::string::npos; at = page.find(made, at + 1))
            page.replace(at + made.size(), std::string_view("25.12.2026 10:15").size(), "dd.mm.yyyy hh:mm");
        return page;
    };
    const auto alone = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-"});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_TRUE(alone.out.ends_with("</div>\n</body>\n</html>\n")) << alone.out;
    EXPECT_EQ(alone.out.find("Разбор вопросов"), std::string::npos);

    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("otvety.txt", answers_testing::FixtureRecord());
    const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-"});
    ASSERT_EQ(page.status, 0) << page.err;
    const std::size_t analysis = page.out.find("<h2 class=\"analysis\">Разбор вопросов</h2>\n"
                                               "<p class=\"facts\">Запись ответов: otvety.txt</p>\n");
    ASSERT_NE(analysis, std::string::npos) << page.out;
    // Cutting the page at the analysis and closing it by hand must give the page made without a
    // record: the analysis goes in just before "</body>" and changes nothing above.
    EXPECT_EQ(timeless(page.out.substr(0, analysis) + "</body>\n</html>\n"), timeless(alone.out))
        << "the results come first, as without a record";
    const std::string sections = page.out.substr(analysis);
    EXPECT_NE(sections.find("<h2>2. Алгоритмы и их запись. Исполнители. Этапы решения задач.</h2>"),
              std::string::npos);
    std::vector<std::string> rows;
    // The closing quote is left out of the search, so rows marked "question flagged" are found as
    // well as plain ones.
    for (std::size_t at = sections.find("<tr class=\"question"); at != std::string::npos;
         at = sections.find("<tr class=\"question", at + 1))
        rows.push_back(sections.substr(at, sections.find("</tr>", at) - at));
    ASSERT_EQ(rows.size(), 10u) << "one row per question";
    for (const std::string& row : rows) {
        std::size_t bars = 0;
        for (std::size_t at = row.find("<rect class=\"option"); at != std::string::npos;
             at = row.find("<rect class=\"option", at + 1))
            ++bars;
        EXPECT_EQ(bars, 5u) << row;
        // First and last occurrence at the same place means that no row has two bars in the key's
        // colour.
        EXPECT_EQ(row.find("<rect class=\"option key\""), row.rfind("<rect class=\"option key\"")) << row;
    }
    EXPECT_TRUE(rows[1].starts_with("<tr class=\"question flagged\" data-block=\"2\">")) << rows[1];
    EXPECT_NE(rows[1].find("<rect class=\"option key\" data-option=\"2\" data-count=\"3\""), std::string::npos);
    EXPECT_NE(rows[1].find("<td class=\"flags\">возможно, неверный ответ в файле</td>"), std::string::npos);

    // The same sections as on the analysis's own page.
    const auto own = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--html", "-"});
    const std::size_t first = own.out.find("<h2>2. ");
    ASSERT_NE(first, std::string::npos) << own.out;
    // Compared to the very end, closing tags included, so the two pages must draw their sections
    // alike.
    EXPECT_EQ(sections.substr(sections.find("<h2>2. ")), own.out.substr(first));

    // A selection that takes none of the record's tests leaves the results alone.
    const auto other = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-", "--surname", "Петров"});
    // Neither the journal nor the record has a Петров. A selection without tests in the record
    // must leave out the heading too, not print it over nothing.
    EXPECT_EQ(other.out.find("Разбор вопросов"), std::string::npos) << other.out;

    ::unlink("otvety.txt");
    EXPECT_EQ(timeless(test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-"}).out), timeless(alone.out));
}

// An archived journal is read with the archive of its record made with it,
// as the lesson's journal is with its record: the time-outs in the table,
// the analysis on the results page. The lesson's live record is not an
// archive's.
TEST_F(AnswersRecordTest, AnArchiveIsReadWithTheArchiveOfItsRecord) {
    // Ученик1 with 8 right agrees with the first test of the fixture, whose time ran out, so a
    // record that is read shows itself by "да" in the table.
    const std::string line = Cp("             Ученик1      9А  тема: 2  правильно   8 ,,балл: 4\r\n");
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    // A journal and a record lying together, and whether their names make them a pair.
    struct Case {
        const char* journal;
        const char* record;  // written beside it
        bool read;           // the journal's own record
    };
    // What follows "ball" in the journal's name must follow "otvety" in the record's: nothing, one
    // date or two. A different date, or the live record beside an archive, is no pair, and
    // "staryi.txt" has no such name to go by.
    const Case cases[] = {
        {"ball.txt", "otvety.txt", true},
        {"ball-2027-01-03.txt", "otvety-2027-01-03.txt", true},
        {"ball-2024-05-01-2027-01-03.txt", "otvety-2024-05-01-2027-01-03.txt", true},
        {"ball-2027-01-03.txt", "otvety.txt", false},
        {"ball-2027-01-03.txt", "otvety-2027-01-04.txt", false},
        {"staryi.txt", "otvety.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " with " + c.record);
        // Both files are removed again at the end of the round; a record left behind could be
        // taken for the next journal's own.
        WriteFile(c.journal, line);
        WriteFile(c.record, answers_testing::FixtureRecord());
        const auto table = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {c.journal});
        EXPECT_EQ(table.status, 0) << table.err;
        // The comparison works both ways: where the names are no pair, the time-out must not be
        // shown, and the run still ends with status 0.
        EXPECT_EQ(table.out.find("8 из 10  80%       4  да\n") != std::string::npos, c.read) << table.out;
        const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--html", "-", c.journal});
        EXPECT_EQ(page.status, 0) << page.err;
        const std::string facts = std::string("<p class=\"facts\">Запись ответов: ") + c.record + "</p>";
        EXPECT_EQ(page.out.find(facts) != std::string::npos, c.read) << page.out;
        EXPECT_EQ(page.out.find("Разбор вопросов") != std::string::npos, c.read);
        ::unlink(c.journal);
        ::unlink(c.record);
    }
}

// How often the file `name` was opened while `run` ran, as the system
// reports its opens (each open is followed by its close, so no two reports
// of opens are merged).
int OpensDuring(const std::string& name, const std::function<void()>& run) {
    // Non-blocking, so that the last read below returns at once when no reports are left instead
    // of waiting for more. The descriptor is closed on exec and so is not passed on to the tool.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is on the file, not on a process, so it sees the opens of the child too. The file
    // must already exist, or the watch can't be set.
    if (watch < 0 || ::inotify_add_watch(watch, name.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_CLOSE_WRITE) < 0) {
        ADD_FAILURE() << "no inotify watch on " << name;
        if (watch >= 0) ::close(watch);
        // A count that no expectation of opens can equal. ASSERT macros can't be used here, as
        // they need a function returning void.
        return -1;
    }
    run();
    int opens = 0;
    std::array<char, 4096> events{};
    // The reports waited in the queue while `run` was working. Each read takes a buffer full of
    // whole events, and zero or an error, which includes an empty queue, ends the loop.
    for (ssize_t got; (got = ::read(watch, events.data(), events.size())) > 0;) {
        for (ssize_t at = 0; at < got;) {
            inotify_event event{};
            // Copied out because the buffer is an array of char and an event in it need not be
            // aligned for the struct.
            std::memcpy(&event, events.data() + at, sizeof event);
            if ((event.mask & IN_OPEN) != 0) ++opens;
            // An event is its header and then `len` bytes of name, so the step has to count both;
            // a step of the header alone would go wrong wherever a name follows.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    ::close(watch);
    return opens;
}

// The record beside the journal is read once for every form of the report,
// the results page that ends with its analysis too; the page is as before.
TEST_F(AnswersRecordTest, TheRecordBesideTheJournalIsReadOnce) {
    const std::string line = Cp("              Иванов      9А  тема: 2  правильно   5 ,,балл: 3\r\n");
    WriteFile("ball.txt", line + line);
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("otvety.txt", answers_testing::FixtureRecord());
    // The empty list is the plain table. The form with "otchet.html" and the summary makes two
    // reports in one run and must still open the record once.
    const std::vector<std::vector<std::string>> forms = {
        {}, {"--summary"}, {"--csv", "-"}, {"--html", "-"}, {"--html", "otchet.html", "--summary"}, {"--questions"}};
    for (const std::vector<std::string>& args : forms) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        // Declared outside the lambda so that the status can be checked after the opens are
        // counted.
        test_support::ToolRun run;
        // Exactly one: zero would mean that the record was not used at all, two that a second form
        // or the analysis read it again for itself.
        EXPECT_EQ(OpensDuring("otvety.txt", [&] { run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, args); }), 1);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

}  // namespace
