// Regrading: the hand-computed fixture of the item analysis (answers_fixture.h)
// with its planted wrong key put right in the question file, every score and
// grade after it worked out by hand; the other corrections a teacher makes
// that can be proved from the record; the cases that cannot be regraded; and
// the program's three forms, the journal left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/regrade.h"

namespace {

using answers_testing::Cp;
using answers_testing::JournalLine;
using answers_testing::QuestionFile;
using examjournal::FileMatch;

using answers_testing::FixtureJournal;
using answers_testing::JournalGrades;
using answers_testing::RightKeys;

// One regrading of a journal and a record in memory, with the question file
// of section 2 (none: missing).
struct Regraded {
    examjournal::JournalContents journal;
    examjournal::RecordContents record;
    examjournal::Regrading regrading;
};

Regraded Regrade(const std::string& journal, const std::string& record, const std::optional<std::string>& file) {
    Regraded run;
    run.journal = examjournal::ReadJournal(journal, "ball.txt");
    run.record = examjournal::ReadRecord(record);
    EXPECT_EQ(run.journal.badLineCount + run.record.badLineCount, 0u);
    const std::vector<examjournal::JournalWithRecord> journals = {
        {"ball.txt", run.journal.results, run.record.exams, "."}};
    run.regrading = examjournal::Regrade(
        journals, [&](const std::string& folder, int section, std::string& name, std::string& bytes) {
            EXPECT_EQ(folder, ".");
            name = "vopros" + std::to_string(section) + ".txt";
            if (!file) return false;
            bytes = *file;
            return true;
        });
    return run;
}

std::vector<int> NewGrades(const examjournal::Regrading& regrading) {
    std::vector<int> grades;
    for (const examjournal::RegradedTest& test : regrading.tests) grades.push_back(test.regraded ? test.grade : 0);
    return grades;
}

TEST(RegradeTest, ThePlantedKeyPutRightGivesTheGradesWorkedOutByHand) {
    const Regraded run = Regrade(FixtureJournal(), answers_testing::FixtureRecord(), QuestionFile(RightKeys));
    ASSERT_EQ(run.regrading.versions.size(), 1u);
    const examjournal::FileVersion& version = run.regrading.versions.front();
    EXPECT_EQ(version.match, FileMatch::Proved);
    ASSERT_EQ(version.changes.size(), 1u);
    EXPECT_EQ(version.changes[0].block, 2);
    EXPECT_EQ(version.changes[0].then, 2);
    EXPECT_EQ(version.changes[0].now, 4);
    EXPECT_EQ(examjournal::FileVersionText(version),
              "в vopros2.txt изменены только верные ответы: вопрос 2 (был 2, стал 4)");

    // By hand: T1 to T5 chose 4 and gain one, T6, T7 and T9 chose 2 and lose
    // one, T8 (1) and T10 (3) keep theirs. Grades at 5, 8 and 9 of 10.
    const std::vector<int> scores = {9, 8, 8, 6, 6, 4, 3, 3, 2, 1};
    const std::vector<int> grades = {5, 4, 4, 3, 3, 2, 2, 2, 2, 2};
    const std::vector<bool> changed = {true, true, true, false, false, true, false, false, false, false};
    ASSERT_EQ(run.regrading.tests.size(), 10u);
    for (std::size_t t = 0; t < scores.size(); ++t) {
        SCOPED_TRACE("T" + std::to_string(t + 1));
        const examjournal::RegradedTest& test = run.regrading.tests[t];
        ASSERT_NE(test.result, nullptr);
        ASSERT_NE(test.exam, nullptr);
        EXPECT_EQ(test.result->line, static_cast<int>(t) + 1);
        EXPECT_EQ(test.exam->line, static_cast<int>(t) + 1);
        EXPECT_TRUE(test.regraded);
        EXPECT_EQ(test.correct, scores[t]);
        EXPECT_EQ(test.grade, grades[t]);
        EXPECT_EQ(test.GradeChanged(), changed[t]);
        EXPECT_EQ(examjournal::NotRegradedReason(test), "");
    }
}

// The record as if its tests had read `file`.
std::string WithChecksumOf(std::string record, const std::string& file) {
    const std::string was = answers_testing::Hex(answers_testing::Crc(QuestionFile(answers_testing::FixtureKeys)));
    const std::string now = answers_testing::Hex(answers_testing::Crc(file));
    for (std::size_t at = record.find(was); at != std::string::npos; at = record.find(was, at + now.size()))
        record.replace(at, was.size(), now);
    return record;
}

// A file with one line changed from the fixture's: `block`'s terminator.
std::string WithTerminator(std::vector<int> keys, int block, const std::string& terminator) {
    std::string file;
    for (std::size_t k = 0; k < keys.size(); ++k)
        file += Cp("Вопрос ") + std::to_string(k + 1) + "\r\n" +
                (static_cast<int>(k) + 1 == block ? Cp(terminator) : "#" + std::to_string(keys[k])) + "\r\n";
    return file;
}

// Questions 1 and 2 of the file with its key put right, in each other's places.
std::string Swapped() {
    std::vector<int> swapped = RightKeys;
    std::swap(swapped[0], swapped[1]);
    std::string moved = QuestionFile(swapped);
    moved.replace(moved.find(Cp("Вопрос 1")), Cp("Вопрос 1").size(), Cp("Вопрос 0"));
    moved.replace(moved.find(Cp("Вопрос 2")), Cp("Вопрос 2").size(), Cp("Вопрос 1"));
    moved.replace(moved.find(Cp("Вопрос 0")), Cp("Вопрос 0").size(), Cp("Вопрос 2"));
    return moved;
}

// Corrections proved from the record: the file rebuilt from the file now,
// with the digits the record allows, has the checksum the tests read.
TEST(RegradeTest, CorrectionsAndMovedQuestionsAreProvedFromTheRecord) {
    struct Case {
        std::string name;
        std::string file;
        FileMatch match;
        std::string said;
        std::vector<int> grades;  // worked out by hand
    };
    const std::vector<Case> cases = {
        {"the file as the tests read it", QuestionFile(answers_testing::FixtureKeys), FileMatch::Same,
         "vopros2.txt не изменился", JournalGrades},
        // Nobody reached question 10, so the record does not say its old
        // digit: it is found among those it allows, and changes no score.
        {"question 10's answer changed too", WithTerminator(RightKeys, 10, "#3"), FileMatch::Proved,
         "в vopros2.txt изменены только верные ответы: вопрос 2 (был 2, стал 4), вопрос 10 (был 5, стал 3)",
         {5, 4, 4, 3, 3, 2, 2, 2, 2, 2}},
        // Question 8's digit taken out: nobody is right there any more, so T1
        // and T2, the two who were, lose it (9 - 1 = 8: a 4; 8 - 1 = 7: a 3).
        {"question 8's answer taken out", WithTerminator(RightKeys, 8, "#"), FileMatch::Proved,
         "в vopros2.txt изменены только верные ответы: вопрос 2 (был 2, стал 4), вопрос 8 (был 3, теперь "
         "верного ответа нет)",
         {4, 3, 4, 3, 3, 2, 2, 2, 2, 2}},
        // Moved questions are found by the checksum: question 1 of the tests
        // is the second of the file now, question 2 the first.
        {"questions 1 and 2 swapped", Swapped(), FileMatch::Proved,
         "в vopros2.txt вопросы найдены на других местах (1 → 2, 2 → 1); изменены верные ответы: вопрос 2 (был 2, "
         "стал 4)",
         {5, 4, 4, 3, 3, 2, 2, 2, 2, 2}},
        {"a question put in front", Cp("Новый вопрос\r\n#3\r\n") + QuestionFile(RightKeys), FileMatch::Proved,
         "в vopros2.txt вопросы найдены на других местах (1 → 2, 2 → 3, 3 → 4, 4 → 5, 5 → 6, 6 → 7, 7 → 8, 8 → 9, "
         "9 → 10, 10 → 11); изменены верные ответы: вопрос 2 (был 2, стал 4)",
         {5, 4, 4, 3, 3, 2, 2, 2, 2, 2}},
        {"questions swapped, answers as they were", [] {
             std::string file = QuestionFile(answers_testing::FixtureKeys);
             const std::string first = file.substr(0, file.find(Cp("Вопрос 2")));
             file.erase(0, first.size());
             const std::size_t third = file.find(Cp("Вопрос 3"));
             return file.substr(0, third) + first + file.substr(third);
         }(),
         FileMatch::Proved, "в vopros2.txt вопросы найдены на других местах (1 → 2, 2 → 1), верные ответы прежние",
         JournalGrades},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Regraded run = Regrade(FixtureJournal(), answers_testing::FixtureRecord(), c.file);
        ASSERT_EQ(run.regrading.versions.size(), 1u);
        EXPECT_EQ(run.regrading.versions.front().match, c.match);
        EXPECT_EQ(examjournal::FileVersionText(run.regrading.versions.front()), c.said);
        EXPECT_EQ(NewGrades(run.regrading), c.grades);
    }

    // The tests read a file with a note after question 2's digit; the digit
    // is put right, the note kept.
    const std::string noted = WithTerminator(answers_testing::FixtureKeys, 2, "#2 см. учебник, с. 12");
    const Regraded run = Regrade(FixtureJournal(), WithChecksumOf(answers_testing::FixtureRecord(), noted),
                            WithTerminator(RightKeys, 2, "#4 см. учебник, с. 12"));
    EXPECT_EQ(examjournal::FileVersionText(run.regrading.versions.front()),
              "в vopros2.txt изменены только верные ответы: вопрос 2 (был 2, стал 4)");
    EXPECT_EQ(NewGrades(run.regrading), (std::vector<int>{5, 4, 4, 3, 3, 2, 2, 2, 2, 2}));
}

// What cannot be proved is not regraded, and the report says why; the rest
// of the journal is regraded as before.
TEST(RegradeTest, TestsThatCannotBeRegradedSayWhy) {
    const std::string record = answers_testing::FixtureRecord();
    std::string movedTwice = Swapped();  // and question 10's answer changed as well: two digits
    movedTwice.replace(movedTwice.rfind("#5"), 2, "#3");
    std::string retyped = QuestionFile(RightKeys);  // a question's text put right as well as the key
    retyped.replace(retyped.find(Cp("Вопрос 3")), Cp("Вопрос 3").size(), Cp("Вопрос 3?"));
    std::string unended = QuestionFile(RightKeys);  // the last question's terminator line lost
    unended.resize(unended.rfind("#"));
    std::string shorter = QuestionFile(RightKeys);  // the last question taken out: the program reads it empty
    shorter.resize(shorter.rfind(Cp("Вопрос 10")));
    const std::string changed = "vopros2.txt изменён не только в верных ответах и порядке вопросов (контрольная сумма была " +
                                answers_testing::Hex(answers_testing::Crc(QuestionFile(answers_testing::FixtureKeys))) +
                                ", теперь ";
    const std::string journal = FixtureJournal();
    const std::string before = JournalLine("Петров", "9Б", 2, 6, 3);  // from before the record was kept
    const std::string withoutLast = FixtureJournal(9);

    // A record whose tests disagree on question 1's answer (1 right for one,
    // 2 right for another) was not made from one file: nothing is proved.
    std::string disagreeing = record;
    disagreeing.replace(disagreeing.find(" 1:1+"), 5, " 1:2+");

    struct Case {
        std::string name;
        std::string record;
        std::string journal;
        std::optional<std::string> file;
        std::vector<int> grades;  // 0: not regraded
        std::vector<std::string> reasons;  // per test; a reason starts with its text
    };
    const std::vector<std::string> none(10, "");
    const auto all = [](const std::string& reason) { return std::vector<std::string>(10, reason); };
    const std::vector<Case> cases = {
        {"questions moved and two answers changed", record, journal, movedTwice, std::vector<int>(10, 0), all(changed)},
        {"a text changed with the key", record, journal, retyped, std::vector<int>(10, 0), all(changed)},
        {"no question file", record, journal, std::nullopt, std::vector<int>(10, 0),
         all("vopros2.txt не найден или не читается")},
        {"the last question taken out", record, journal, shorter, std::vector<int>(10, 0), all(changed)},
        {"the file now ending inside a question", record, journal, unended, std::vector<int>(10, 0),
         all("vopros2.txt заканчивается посреди вопроса: программа его не прочтёт")},
        {"a record that disagrees with itself", disagreeing, journal, QuestionFile(RightKeys), std::vector<int>(10, 0),
         all(changed)},
        {"a record line without a journal line", record, withoutLast, QuestionFile(RightKeys),
         {5, 4, 4, 3, 3, 2, 2, 2, 2, 0},
         {"", "", "", "", "", "", "", "", "", "в журнале нет строки этого теста (запись ответов, строка 10)"}},
        {"a journal line without a record line", record, before + journal, QuestionFile(RightKeys),
         {0, 5, 4, 4, 3, 3, 2, 2, 2, 2, 2},
         {"теста нет в записи ответов", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Regraded run = Regrade(c.journal, c.record, c.file);
        EXPECT_EQ(NewGrades(run.regrading), c.grades);
        ASSERT_EQ(run.regrading.tests.size(), c.reasons.size());
        for (std::size_t t = 0; t < c.reasons.size(); ++t) {
            const std::string reason = examjournal::NotRegradedReason(run.regrading.tests[t]);
            EXPECT_TRUE(reason.starts_with(c.reasons[t]) && (reason.empty() == c.reasons[t].empty()))
                << t << ": " << reason;
        }
    }
}

}  // namespace

namespace {

class RegradeProgramTest : public ::testing::Test {
protected:
    test_support::TempFolder folder_;
};

// The program's three forms of the fixture with its key put right, one line
// of the journal from before the record and one record line whose journal
// line is gone; the journal and the record stay as they were.
TEST_F(RegradeProgramTest, EveryFormShowsOldAndNewAndWhyNot) {
    const std::string journal = FixtureJournal(9) + JournalLine("Петров", "9Б", 2, 6, 3);
    const std::string record = answers_testing::FixtureRecord();
    test_support::WriteFile("ball.txt", journal);
    test_support::WriteFile("otvety.txt", record);
    test_support::WriteFile("vopros2.txt", QuestionFile(RightKeys));

    const auto table = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.err, "");
    for (const std::string& row : {
             std::string("Раздел 2, контрольная сумма ") +
                 answers_testing::Hex(answers_testing::Crc(QuestionFile(answers_testing::FixtureKeys))) +
                 ", 10 тестов: в vopros2.txt изменены только верные ответы: вопрос 2 (был 2, стал 4)\n",
             std::string("Строка  Дата и время      Фамилия   Класс  Раздел  Верно было  Оценка была  Верно стало  "
                         "Оценка стала  Примечание\n"),
             std::string("     1  25.12.2026 10:15  Ученик1   9А          2     8 из 10            4      9 из 10     "
                         "        5  оценка изменилась\n"),
             std::string("     5  25.12.2026 10:15  Ученик5   9А          2     5 из 10            3      6 из 10     "
                         "        3\n"),
             std::string("     6  25.12.2026 10:15  Ученик6   9А          2     5 из 10            3      4 из 10     "
                         "        2  оценка изменилась\n"),
             std::string("    10                    Петров    9Б          2     6 из 10            3                  "
                         "           не пересчитан: теста нет в записи ответов\n"),
             std::string("        25.12.2026 10:15  Ученик10  9А          2     1 из 10                               "
                         "           не пересчитан: в журнале нет строки этого теста (запись ответов, строка 10)\n"),
             std::string("Итого: 11 тестов; пересчитано 9, из них оценка изменилась у 4; не пересчитано 2.\n")}) {
        EXPECT_NE(table.out.find(row), std::string::npos) << row << "in:\n" << table.out;
    }

    const auto csv = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--csv", "-"});
    EXPECT_EQ(csv.status, 0) << csv.err;
    const std::string topic = ";2;Алгоритмы и их запись. Исполнители. Этапы решения задач.;10;";
    for (const std::string& row : {
             std::string("\xEF\xBB\xBFСтрока;Дата и время;Фамилия;Класс;Раздел;Название раздела;Вопросов;Верно было;Оценка была;Верно стало;"
             "Оценка стала;Примечание\r\n"),
             "\r\n1;25.12.2026 10:15;Ученик1;9А" + topic + "8;4;9;5;оценка изменилась\r\n",
             "\r\n9;25.12.2026 10:15;Ученик9;9А" + topic + "3;2;2;2;\r\n",
             "\r\n10;;Петров;9Б" + topic + "6;3;;;не пересчитан: теста нет в записи ответов\r\n",
             "\r\n;25.12.2026 10:15;Ученик10;9А" + topic +
                 "1;;;;\"не пересчитан: в журнале нет строки этого теста (запись ответов, строка 10)\"\r\n"}) {
        EXPECT_NE(csv.out.find(row), std::string::npos) << row << "in:\n" << csv.out;
    }

    const auto page = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--html", "-"});
    EXPECT_EQ(page.status, 0) << page.err;
    std::vector<std::string> kinds;
    for (std::size_t at = page.out.find("<tr class=\""); at != std::string::npos;
         at = page.out.find("<tr class=\"", at + 1))
        kinds.push_back(page.out.substr(at + 11, page.out.find('"', at + 11) - at - 11));
    EXPECT_EQ(kinds, (std::vector<std::string>{"regraded changed", "regraded changed", "regraded changed", "regraded",
                                               "regraded", "regraded changed", "regraded", "regraded", "regraded",
                                               "not-regraded", "not-regraded"}));
    EXPECT_NE(page.out.find("<td>25.12.2026 10:15</td><td>Ученик1</td><td>9А</td><td class=\"number\">2</td><td class=\"number\">8 из "
                            "10</td><td class=\"number\">4</td><td class=\"number\">9 из 10</td><td "
                            "class=\"number grade-now\">5</td><td>оценка изменилась</td>"),
              std::string::npos)
        << page.out;

    // Into a file: the table is not printed, only what was written.
    const auto written = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--html", "peresschet.html"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "peresschet.html: записан отчёт HTML (11 тестов)\n");
    EXPECT_NE(test_support::ReadFile("peresschet.html").find("<h1>Пересчёт оценок</h1>"), std::string::npos);

    const auto over = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--csv", "ball.txt"});
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(over.err, "ball.txt: это читаемый журнал; записать отчёт поверх него нельзя\n");
    EXPECT_EQ(test_support::ReadFile("ball.txt"), journal) << "the journal is never rewritten";
    EXPECT_EQ(test_support::ReadFile("otvety.txt"), record);

    // An archive is regraded with the archive of its record; a selection
    // takes its rows; two journals name theirs on every row.
    test_support::WriteFile("ball-2026-12-25.txt", journal);
    test_support::WriteFile("otvety-2026-12-25.txt", record);
    const auto archived =
        test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--class", "9б", "ball-2026-12-25.txt"});
    EXPECT_EQ(archived.status, 0) << archived.err;
    EXPECT_NE(archived.out.find("    10                Петров   9Б          2     6 из 10            3              "
                                "               не пересчитан: теста нет в записи ответов\n"),
              std::string::npos)
        << archived.out;
    EXPECT_NE(archived.out.find("Итого: 1 тест; пересчитано 0; не пересчитано 1.\n"),
              std::string::npos)
        << archived.out;
    const auto both =
        test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--csv", "-", "ball.txt", "ball-2026-12-25.txt"});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("\r\nball-2026-12-25.txt;1;25.12.2026 10:15;Ученик1;9А" + topic + "8;4;9;5;оценка изменилась\r\n"),
              std::string::npos)
        << both.out;
    EXPECT_NE(both.out.find("\r\nball.txt;1;25.12.2026 10:15;Ученик1;9А" + topic + "8;4;9;5;оценка изменилась\r\n"),
              std::string::npos)
        << both.out;
    // A journal whose record has none of its tests says so.
    test_support::WriteFile("otvety-2026-12-25.txt", "");
    const auto none = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "ball-2026-12-25.txt"});
    EXPECT_NE(none.out.find("В записи ответов нет ни одного теста этих журналов"), std::string::npos) << none.out;
    ::unlink("ball-2026-12-25.txt");
    ::unlink("otvety-2026-12-25.txt");

    const auto refused = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--summary"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--regrade не сочетается с --summary, --questions и --student"), std::string::npos)
        << refused.err;
    // The page names the answers put right: it is never written open to all.
    const auto open = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {"--regrade", "--html", "p.html", "--readable"});
    EXPECT_EQ(open.status, 2);
    EXPECT_NE(open.err.find("--readable не сочетается с --regrade"), std::string::npos) << open.err;
}

}  // namespace
