// Reading journal lines: lines the program's own journal writes come back
// field for field; line ends, end-of-file marks and lines that are not
// journal lines.
#include "tools/exam-journal/journal_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/journal.h"
#include "core/exam_state.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;

// JournalOf turns one such record into one journal line, and the round-trip test compares what the
// reader gives back with the same record. The texts stay as typed, before padding and before the
// change of code page.
struct Written {
    std::string surname;    // UTF-8, as typed
    std::string className;  // UTF-8, as typed
    std::int16_t section;
    std::int16_t correct;
    std::int16_t grade;
};

// The code page 866 bytes of a UTF-8 text of Russian letters, spaces and ASCII.
std::string To866(std::string_view utf8) {
    std::string bytes;
    while (!utf8.empty()) {
        const tui::Utf8Step step = tui::DecodeUtf8(utf8);
        // The result of ToCp866 is dereferenced without a check, so a text passed here must hold
        // just characters that code page 866 has.
        bytes += static_cast<char>(*tui::ToCp866(step.codePoint));
        // Moves on by the bytes the character took: two for a Russian letter, one for ASCII. The
        // loop ends when the view is empty.
        utf8.remove_prefix(step.length);
    }
    return bytes;
}

class JournalLinesTest : public ::testing::Test {
protected:
    // GoogleTest builds folder_ before SetUp and destroys it after TearDown, so both resets run
    // while the test's folder still exists. The journal is written by the program's own code
    // inside this process, where state left by one test could reach the next.
    void SetUp() override { test_support::ResetEverything(); }
    void TearDown() override { test_support::ResetEverything(); }

    // The journal the program itself writes for these tests.
    std::string JournalOf(const std::vector<Written>& tests) {
        // Starting from an empty journal makes line i + 1 of the file belong to tests[i].
        test_support::WriteFile("ball.txt", "");
        for (const Written& test : tests) {
            exam::CandidateRecord candidate;
            candidate.surname.Assign(To866(test.surname));
            candidate.className.Assign(To866(test.className));
            // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not
            // compile in a function that returns a string. The journal is opened and closed once
            // per record, so the lines have to add up over separate openings.
            EXPECT_EQ(exam::OpenJournal().error, 0);
            exam::WriteJournalHead(candidate, test.section);
            EXPECT_EQ(exam::WriteJournalTail(test.correct, test.grade).error, 0);
            EXPECT_EQ(exam::CloseJournal().error, 0);
        }
        return test_support::ReadFile("ball.txt");
    }

    test_support::TempFolder folder_;
};

TEST_F(JournalLinesTest, EveryLineTheProgramWritesComesBackFieldForField) {
    // The surname is right-aligned in 20 places and the class in 5, with three spaces between
    // them. The rows try what could blur that border: empty fields, full ones, longer ones that
    // push the rest of the line to the right, inner spaces, and a surname that looks like the
    // label before the section number.
    const std::vector<Written> tests = {
        {"Иванов", "9А", 1, 17, 5},
        {"", "", 2, 0, 2},                                   // Enter in both fields
        {"Абвгдеёжзийклмнопрст", "11бвг", 7, 10, 5},         // exactly the widths
        {"Римский-Корсаков-Голенище", "10-й кл", 6, 20, 5},  // both longer than their fields
        {"Иванов Пётр", "9 А", 3, 8, 4},                     // spaces inside both
        {"Салтыков-Щедрин Михаил Евграфович", "5А", 4, 7, 3},
        {"Ли", "10 класс Б", 5, 9, 5},
        {"Тема:", "   ", 2, 3, 2},                          // a class of spaces only
        {"Ё", "7", 1, 20, 5},
    };
    const examjournal::JournalContents read = examjournal::ReadJournal(JournalOf(tests), "ball.txt");
    // badLines.front() is evaluated just when the assertion fails, that is when the list has an
    // element, so the message cannot read from an empty list.
    ASSERT_TRUE(read.badLines.empty()) << read.badLines.front().line << ": " << read.badLines.front().reason;
    ASSERT_EQ(read.results.size(), tests.size());
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const Written& test = tests[i];
        const examjournal::ExamResult& result = read.results[i];
        SCOPED_TRACE("line " + std::to_string(i + 1) + " \"" + test.surname + "\"");
        EXPECT_EQ(result.file, "ball.txt");
        EXPECT_EQ(result.line, static_cast<int>(i + 1));
        EXPECT_EQ(result.surname, test.surname);
        // Padded to its field, a class of three spaces gives the same bytes as an empty class, so
        // the reader can return nothing but an empty text.
        EXPECT_EQ(result.className, test.className == "   " ? "" : test.className);
        EXPECT_EQ(result.section, test.section);
        EXPECT_EQ(result.correct, test.correct);
        EXPECT_EQ(result.grade, test.grade);
    }
}

TEST_F(JournalLinesTest, TheTotalComesFromTheSectionTable) {
    // The journal line holds no total, so the reader has to take it from the section. Seven
    // correct answers show the difference: 7 of 20 is 35% in section 1, and 7 of 10 is 70% in
    // section 2.
    const std::vector<Written> tests = {{"А", "1", 1, 7, 2}, {"Б", "1", 2, 7, 4}, {"В", "1", 6, 17, 5},
                                        {"Г", "1", 7, 10, 5}};
    const examjournal::JournalContents read = examjournal::ReadJournal(JournalOf(tests), "ball.txt");
    ASSERT_EQ(read.results.size(), 4U);
    EXPECT_EQ(read.results[0].total, 20);
    EXPECT_EQ(read.results[0].Percent(), 35);
    EXPECT_EQ(read.results[1].total, 10);
    EXPECT_EQ(read.results[1].Percent(), 70);
    EXPECT_EQ(read.results[2].total, 20);
    EXPECT_EQ(read.results[2].Percent(), 85);
    EXPECT_EQ(read.results[3].total, 10);
    EXPECT_EQ(read.results[3].Percent(), 100);
}

// Six letters after 14 spaces fill the 20 places of the surname. The line end is left off, so that
// the cases below can put their own bytes after the grade.
const std::string Line1 = std::string(tui::Cp866("              Иванов      9А  тема: 1  правильно  17 ,,балл: 5").view());
const std::string Line2 = std::string(tui::Cp866("              Петров      9Б  тема: 2  правильно   3 ,,балл: 2").view());

struct EndsCase {
    const char* name;
    std::string journal;
    std::vector<int> lineNumbers;  // of the two results
};

TEST_F(JournalLinesTest, LineEndsAndEndOfFileMarks) {
    // The byte 0x1A is the DOS end-of-file mark. Reading cannot just stop at the first one, since
    // journal lines may follow it; yet rubbish after a mark in the unended last line is dropped. A
    // mark adds no line by itself: it counts as one when it has its own line end, hence {1, 3} for
    // AMarkOnALineOfItsOwn.
    const std::vector<EndsCase> cases = {
        {"CrLf", Bytes(Line1, "\r\n", Line2, "\r\n"), {1, 2}},
        {"LfOnly", Bytes(Line1, "\n", Line2, "\n"), {1, 2}},
        {"LastLineWithoutEnd", Bytes(Line1, "\r\n", Line2), {1, 2}},
        {"MarkAfterTheLastLine", Bytes(Line1, "\r\n", Line2, "\r\n\x1A"), {1, 2}},
        {"MarkRightAfterALine", Bytes(Line1, "\x1A\r\n", Line2, "\x1A"), {1, 2}},
        {"MarkAndRubbishAfterTheLastLine", Bytes(Line1, "\r\n", Line2, "\r\n\x1A" "rubbish"), {1, 2}},
        {"MarkInTheUnendedLastLine", Bytes(Line1, "\r\n", Line2, "\x1A" "rubbish\x1A"), {1, 2}},
        {"LinesAppendedAfterAnOldMark", Bytes(Line1, "\r\n\x1A", Line2, "\r\n"), {1, 2}},
        {"EmptyLinesPassedOver", Bytes("\r\n", Line1, "\r\n\r\n\n", Line2, "\r\n"), {2, 5}},
        // Marks another program left in place when it appended.
        {"MarksLeftAmongLines", Bytes(Line1, "\r\n\x1A\x1A\x1A", Line2, "\r\n\x1A\x1A"), {1, 2}},
        {"AMarkOnALineOfItsOwn", Bytes(Line1, "\r\n\x1A\r\n", Line2, "\r\n"), {1, 3}},
        {"AMarkBetweenTheLineEndsBytes", Bytes(Line1, "\r\x1A\n", Line2, "\x1A\r\n"), {1, 2}},
        {"AMarkAfterAnUnendedLineThenALine", Bytes(Line1, "\x1A\r\n", Line2, "\r\n"), {1, 2}},
    };
    for (const EndsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const examjournal::JournalContents read = examjournal::ReadJournal(c.journal, "ball.txt");
        // Marks, empty lines and the rubbish behind a mark must be passed over silently, not
        // reported as bad lines.
        EXPECT_TRUE(read.badLines.empty());
        ASSERT_EQ(read.results.size(), 2U);
        EXPECT_EQ(read.results[0].surname, "Иванов");
        EXPECT_EQ(read.results[0].line, c.lineNumbers[0]);
        EXPECT_EQ(read.results[1].surname, "Петров");
        // The grade is the last field, so it is the one that a mark or a stray carriage return
        // behind it would spoil.
        EXPECT_EQ(read.results[1].grade, 2);
        EXPECT_EQ(read.results[1].line, c.lineNumbers[1]);
    }
}

struct BadCase {
    std::string line;
    std::string reason;
};

TEST_F(JournalLinesTest, LinesThatAreNotJournalLinesAreReportedAndTheRestRead) {
    const auto line = [](std::string_view utf8) { return To866(utf8); };
    // The first row lacks all three labels and is reported for «,,балл:», which fixes the label
    // named first. The count is judged by the section's total, so 17 is refused in section 2 but
    // accepted in section 1. The grade is compared with its trailing space, and the space shows in
    // the message.
    const std::vector<BadCase> cases = {
        {line("Иванов 9А 17 5"), "не строка журнала: нет «,,балл:»"},
        {line("              Иванов      9А  тема: 1 ,,балл: 5"), "не строка журнала: нет «правильно»"},
        {line("              Иванов      9А  правильно  17 ,,балл: 5"), "не строка журнала: нет «тема:»"},
        {line("              Иванов      9А  тема: 8  правильно  17 ,,балл: 5"), "раздел «8» — нужен номер от 1 до 7"},
        {line("              Иванов      9А  тема: x  правильно  17 ,,балл: 5"), "раздел «x» — нужен номер от 1 до 7"},
        {line("              Иванов      9А  тема: 2  правильно  17 ,,балл: 5"),
         "число верных ответов «17» — в разделе 2 нужно от 0 до 10"},
        {line("              Иванов      9А  тема: 1  правильно  -1 ,,балл: 5"),
         "число верных ответов «-1» — в разделе 1 нужно от 0 до 20"},
        {line("              Иванов      9А  тема: 1  правильно  17 ,,балл: 6"), "оценка «6» — нужна от 2 до 5"},
        {line("              Иванов      9А  тема: 1  правильно  17 ,,балл: 5 "), "оценка «5 » — нужна от 2 до 5"},
        {line("Иванов 9А  тема: 1  правильно  17 ,,балл: 5"),
         "не разобрать фамилию и класс: перед «тема:» нет двух полей через три пробела"},
        {line("                  Иванов9А  тема: 1  правильно  17 ,,балл: 5"),
         "не разобрать фамилию и класс: перед «тема:» нет двух полей через три пробела"},
    };
    std::string journal = Line1 + "\r\n";
    for (const BadCase& c : cases) journal += c.line + "\r\n";
    journal += Line2 + "\r\n";
    const examjournal::JournalContents read = examjournal::ReadJournal(journal, "ball.txt");
    ASSERT_EQ(read.results.size(), 2U);
    EXPECT_EQ(read.results[1].line, static_cast<int>(cases.size()) + 2);
    ASSERT_EQ(read.badLines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(read.badLines[i].line, static_cast<int>(i) + 2);
        EXPECT_EQ(read.badLines[i].reason, cases[i].reason) << read.badLines[i].line;
    }
}

TEST_F(JournalLinesTest, ControlBytesInASurnameComeOutAsPictures) {
    // The journal holds what was typed; nothing of it may reach a terminal
    // as a control sequence.
    const std::string journal = Bytes("         \x1B[2J\x07", tui::Cp866("Иванов"), tui::Cp866("      9А  тема: 1  правильно  17 ,,балл: 5"), "\r\n");
    const examjournal::JournalContents read = examjournal::ReadJournal(journal, "ball.txt");
    ASSERT_EQ(read.results.size(), 1U);
    // The escape byte becomes ← and the bell byte •, while the printable [2J between them stays.
    // The five bytes and the six letters after 9 spaces still fill the 20 places, so the field is
    // split as usual.
    EXPECT_EQ(read.results[0].surname, "←[2J•Иванов");
    EXPECT_EQ(read.results[0].surname.find('\x1B'), std::string::npos);
}

}  // namespace
