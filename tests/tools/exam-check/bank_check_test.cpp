// The checker's findings on small faulty question files, and on the sample banks.
#include "tools/exam-check/bank_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/folder.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/exam-check/commands.h"
#include "tools/exam-check/report.h"

namespace {

using toolstest::ExpectedProblem;

// Runs the bank check over the shared table of faulty files and over the sample banks, and
// compares what it finds with what is written down. Found cuts a check's problems down to kind,
// line, question and inTest, so a plain vector comparison covers order and count too, and an extra
// finding fails as a lost one does. Two tests walk the same table, one for findings and one for
// amounts. The rest pin the summary wording and the number of questions a file name implies.
std::vector<ExpectedProblem> Found(const examcheck::BankCheck& check) {
    std::vector<ExpectedProblem> found;
    for (const examcheck::Problem& p : check.problems) found.push_back({p.kind, p.line, p.question, p.inTest});
    return found;
}

TEST(BankCheckTest, FindsEachFaultAtItsLine) {
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
        EXPECT_EQ(Found(check), c.problems);
        EXPECT_EQ(check.questions, c.questions);
        EXPECT_EQ(check.Sound(), c.sound);
        // An empty phrase means the row pins no wording. Otherwise the phrase is looked for in the
        // first problem's message, and the assertion before it keeps front() off an empty vector.
        if (!c.phrase.empty()) {
            ASSERT_FALSE(check.problems.empty());
            EXPECT_NE(examcheck::ProblemLine("f", check.problems.front(), check).find(c.phrase), std::string::npos)
                << examcheck::ProblemLine("f", check.problems.front(), check);
        }
    }
}

TEST(BankCheckTest, AnswersTheAmountsInItsMessages) {
    std::size_t measured = 0;
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
        for (const toolstest::ExpectedAmount& expected : c.amounts) {
            ASSERT_LT(expected.problem, check.problems.size());
            const examcheck::Problem& problem = check.problems[expected.problem];
            // Zero in the table stands for "not stated", so an expected amount or answer of 0
            // cannot be checked through these two lines.
            if (expected.amount != 0) { EXPECT_EQ(problem.amount, expected.amount); }
            if (expected.answer != 0) { EXPECT_EQ(problem.answer, expected.answer); }
            ++measured;
        }
        if (c.missing) { EXPECT_EQ(check.Missing(), *c.missing); }
        if (c.refused) { EXPECT_EQ(check.refused, *c.refused); }
        // Each has_value() adds 0 or 1, so a row with both fields set counts two more measures.
        measured += c.missing.has_value() + c.refused.has_value();
    }
    // The fixed total fails when rows lose their amounts unnoticed. Adding a measure to the table
    // means raising it here.
    EXPECT_EQ(measured, 13u) << "every measure of the table is looked at";
}

TEST(BankCheckTest, SummaryCountsQuestionsAgainstTheExam) {
    const auto summary = [](const std::string& file, int asked) {
        return examcheck::SummaryLine("vopros2.txt", examcheck::CheckBank(file, asked));
    };
    const std::string block = "Q\r\n#1\r\n";
    EXPECT_EQ(summary(block + block, 2), "vopros2.txt: в файле 2 вопроса, тест задаёт 2 — в порядке");
    EXPECT_EQ(summary(block, 3),
              "vopros2.txt: в файле 1 вопрос, а тест задаёт 3: вместо недостающих вопросов ученик увидит пустые "
              "панели, ответить на них правильно нельзя; допишите вопросы — 1 ошибка");
    // The blank line after the second block counts as question 3. The test asks 1, so the fault
    // lies beyond what is asked and is a remark that leaves the file in order.
    EXPECT_EQ(summary(block + block + "\r\n", 1),
              "vopros2.txt: в файле 3 вопроса, тест задаёт 1: вопросы после 1-го тест не читает — в порядке "
              "(1 замечание)");
    EXPECT_EQ(summary("Q\r\n", 1),
              "vopros2.txt: в файле 0 вопросов, тест задаёт 1; программа не примет файл (ошибка 120) — 1 ошибка");
    // Four questions: #1, the blank line, #9 and #2. Four errors: the bare LF line ends, the blank
    // line, the digit 9, and 4 questions where 5 are asked.
    EXPECT_EQ(summary("Q\n#1\n\nQ\n#9\nQ\n#2\n", 5),
              "vopros2.txt: после перевода в файле 4 вопроса, а тест задаёт 5: вместо недостающих вопросов ученик "
              "увидит пустые панели, ответить на них правильно нельзя; допишите вопросы; в нынешнем виде программа "
              "не примет файл (ошибка 120) — 4 ошибки");
    EXPECT_EQ(summary("Q\n#1\n", 1),
              "vopros2.txt: после перевода в файле 1 вопрос, тест задаёт 1; в нынешнем виде программа не примет "
              "файл (ошибка 120) — 1 ошибка");
    EXPECT_EQ(summary("Q\n", 1),
              "vopros2.txt: после перевода в файле 0 вопросов, тест задаёт 1; программа не примет файл (ошибка 120) "
              "— 2 ошибки");
    EXPECT_EQ(summary(block + "\x01\r\n#1\r\n" + block, 20),
              "vopros2.txt: в файле 3 вопроса, а тест задаёт 20: вместо недостающих вопросов ученик увидит пустые "
              "панели, ответить на них правильно нельзя; допишите вопросы — 2 ошибки");
    // Two blocks, the #0 question, the blank line and three blocks make 7. The faults sit in
    // questions 3 and 4, past the 2 asked, hence two remarks and no error.
    EXPECT_EQ(summary(block + block + "Q\r\n#0\r\n\r\n" + block + block + block, 2),
              "vopros2.txt: в файле 7 вопросов, тест задаёт 2: вопросы после 2-го тест не читает — в порядке "
              "(2 замечания)");
}

TEST(BankCheckTest, EverySampleBankIsSound) {
    for (int section = 1; section <= 7; ++section) {
        const std::string name = "vopros" + std::to_string(section) + ".txt";
        SCOPED_TRACE(name);
        const std::string bytes = test_support::ReadFile(std::string(EXAM_SAMPLES_DIR) + "/" + name);
        const auto asked = examcheck::QuestionsByName(name);
        ASSERT_TRUE(asked.has_value());
        const examcheck::BankCheck check = examcheck::CheckBank(bytes, *asked);
        EXPECT_TRUE(check.Sound()) << examcheck::SummaryLine(name, check);
        EXPECT_EQ(check.encoding, examcheck::Encoding::Cp866);
        // A sample may hold more questions than its test asks, but not fewer.
        EXPECT_GE(check.questions, *asked);
    }
}

TEST(BankCheckTest, QuestionsComeFromTheSectionInTheName) {
    EXPECT_EQ(examcheck::QuestionsByName("vopros1.txt"), 20);
    EXPECT_EQ(examcheck::QuestionsByName("/srv/exam/9a/vopros6.txt"), 20);
    EXPECT_EQ(examcheck::QuestionsByName("lesson/vopros3.txt"), 10);
    EXPECT_EQ(examcheck::QuestionsByName("vopros7.txt"), 10);
    EXPECT_EQ(examcheck::QuestionsByName("vopros8.txt"), std::nullopt);
    EXPECT_EQ(examcheck::QuestionsByName("vopros01.txt"), std::nullopt) << "the program writes no leading zero";
    // The converter's default output name ends in .866, so it gives no section.
    EXPECT_EQ(examcheck::QuestionsByName("vopros1.txt.866"), std::nullopt);
}

}  // namespace
