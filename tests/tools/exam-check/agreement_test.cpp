// The checker reads files as the program does: the shared reader's facts
// about each line, and the checker's verdicts against the real loader's;
// exam-journal's view of a question file for its item analysis too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/bank_reader.h"
#include "core/question_bank.h"
#include "core/exam_state.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/exam-check/bank_check.h"
#include "tools/exam-journal/item_analysis.h"

namespace {

using exam::LineEnd;

// The text is copied into a string, so lines gathered earlier do not depend on what the reader
// holds now. The defaulted comparison lets whole vectors be checked at once.
struct LineFacts {
    std::string text;
    // The length in the file, which can exceed the kept text: a line of 300 bytes keeps 255 of
    // them and still reports 300.
    std::size_t length;
    std::size_t start;
    std::uint32_t number;
    LineEnd end;
    friend bool operator==(const LineFacts&, const LineFacts&) = default;
};

// The NoLine entry is stored before the loop ends, so every expected list closes with one. The
// read is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<LineFacts> ReadAll(exam::BankReader& reader) {
    std::vector<LineFacts> lines;
    for (;;) {
        EXPECT_EQ(reader.ReadLine(), 0);
        const exam::BankLine& line = reader.Line();
        lines.push_back({std::string(line.text.View()), line.length, line.start, line.number, line.end});
        if (line.end == LineEnd::NoLine) return lines;
    }
}

TEST(BankReaderTest, TellsHowEachLineEndedAndHowLongItWas) {
    const std::string file = "ab\r\ncd\re\nf\r\r\n" + std::string(300, 'x') + "\r\n#1\x1Azz";
    exam::BankReader reader;
    reader.Attach(file);
    const std::vector<LineFacts> expected = {
        {"ab", 2, 0, 1, LineEnd::CarriageReturnLineFeed},
        {"cd", 2, 4, 2, LineEnd::CarriageReturn},
        {"e\nf", 3, 7, 3, LineEnd::CarriageReturn},
        {"", 0, 11, 4, LineEnd::CarriageReturnLineFeed},
        {std::string(255, 'x'), 300, 13, 5, LineEnd::CarriageReturnLineFeed},
        {"#1", 2, 315, 6, LineEnd::EndOfFileMark},
        {"", 0, 317, 0, LineEnd::NoLine},
    };
    EXPECT_EQ(ReadAll(reader), expected);
    EXPECT_TRUE(reader.StoppedAtMark());
    EXPECT_EQ(reader.Offset(), 317u) << "the mark's place";
    EXPECT_EQ(reader.LinesRead(), 6u);
    EXPECT_EQ(reader.LoneLineFeeds(), 1u) << "the LF of \"e\\nf\"; those after a CR end their lines";
    EXPECT_EQ(reader.ReadLine(), 0) << "reading on past the end gives empty lines";
    EXPECT_EQ(reader.Line().end, LineEnd::NoLine);
}

TEST(BankReaderTest, ALastLineWithoutLineEndEndsWithTheData) {
    exam::BankReader reader;
    reader.Attach(std::string_view("#3"));
    const std::vector<LineFacts> expected = {{"#3", 2, 0, 1, LineEnd::EndOfFile}, {"", 0, 2, 0, LineEnd::NoLine}};
    EXPECT_EQ(ReadAll(reader), expected);
    EXPECT_FALSE(reader.StoppedAtMark());
}

// The loader on one of the small files: whether it refuses the file, and
// for each question asked its right answer (0 for none) and its text lines.
struct LoaderVerdict {
    bool refused = false;
    std::vector<int> right;                       // by question, from 0
    std::vector<std::vector<std::string>> texts;  // by question, from 0
    int Unanswerable() const { return static_cast<int>(std::count(right.begin(), right.end(), 0)); }
};

LoaderVerdict Load(const std::string& file, int asked) {
    scripted::ScriptedBackend backend;
    test_support::ResetEverything();
    tui::UseBackend(backend);
    const test_support::TempFolder folder;
    test_support::WriteFile("vopros2.txt", file);
    exam::OrderTable order{};
    for (std::size_t i = 1; i <= exam::MaxQuestions; ++i) order[i] = static_cast<std::int16_t>(i);
    LoaderVerdict verdict;
    EXPECT_EQ(exam::OpenQuestionBank(2).error, 0);
    try {
        exam::LoadQuestionBank(static_cast<std::int16_t>(asked), order);
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 120);
        verdict.refused = true;
    }
    for (std::int16_t slot = 1; !verdict.refused && slot <= asked; ++slot) {
        int right = 0;
        for (std::int16_t answer = 1; answer <= exam::AnswerCount; ++answer)
            if (exam::IsRightAnswer(slot, answer)) right = answer;
        verdict.right.push_back(right);
        std::vector<std::string> lines;
        for (std::int16_t line = 1; line <= exam::TextLineCount(slot); ++line)
            lines.emplace_back(exam::QuestionBank.QuestionText[static_cast<std::size_t>(line)][static_cast<std::size_t>(slot)]);
        verdict.texts.push_back(std::move(lines));
    }
    exam::CloseQuestionBank();
    test_support::ResetEverything();
    return verdict;
}

// Line `number` of the file as the program reads it, cut as it stores it.
std::string FileLine(const std::string& file, std::uint32_t number) {
    exam::BankReader reader;
    reader.Attach(file);
    while (reader.ReadLine() == 0 && reader.Line().number != 0)
        if (reader.Line().number == number) return std::string(reader.Line().text.View().substr(0, exam::StoredLineLength));
    return {};
}

// A new kind of problem that leaves a question without a right answer must be added here, or the
// checker's count falls below the loader's.
bool LeavesNoAnswerRight(examcheck::ProblemKind kind) {
    using examcheck::ProblemKind;
    return kind == ProblemKind::NoAnswerDigit || kind == ProblemKind::AnswerDigitOutOfRange ||
           kind == ProblemKind::SpaceBeforeAnswerDigit ||
           kind == ProblemKind::BlankQuestion;
}

TEST(CheckerAgreesWithTheLoaderTest, OnRefusalsAndUnanswerableQuestions) {
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
        const LoaderVerdict loader = Load(c.file, c.asked);
        EXPECT_EQ(check.refused, loader.refused);
        if (loader.refused) continue;
        int unanswerable = check.Missing();
        for (const examcheck::Problem& p : check.problems)
            if (p.inTest && LeavesNoAnswerRight(p.kind)) ++unanswerable;
        EXPECT_EQ(unanswerable, loader.Unanswerable());
    }
}

// The answer each question makes right, as the loader reads it, as
// exam-journal's item analysis reads it from the file, and as the checker
// tells it (a question no answer is right in is one it names, or one the file
// does not have); and the questions a file holds, counted by the checker and
// by the item analysis's walk over every block.
TEST(CheckerAgreesWithTheLoaderTest, AndWithTheItemAnalysisOnEveryKeyAndBlock) {
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
        const LoaderVerdict loader = Load(c.file, c.asked);
        if (!check.asConverted) {
            EXPECT_EQ(examjournal::ViewQuestionFile(c.file, examjournal::EveryBlock).blocks.size(),
                      static_cast<std::size_t>(check.questions));
        }
        if (loader.refused) continue;
        EXPECT_EQ(examjournal::ViewQuestionFile(c.file, c.asked).keys, loader.right);
        std::vector<int> named(static_cast<std::size_t>(c.asked), 0);
        for (int q = check.questions; q < c.asked; ++q) named[static_cast<std::size_t>(q)] = 1;
        for (const examcheck::Problem& p : check.problems)
            if (p.inTest && LeavesNoAnswerRight(p.kind)) named[static_cast<std::size_t>(p.question - 1)] = 1;
        for (std::size_t q = 0; q < named.size(); ++q)
            EXPECT_EQ(named[q] == 1, loader.right[q] == 0) << "question " << q + 1;
    }
}

// What the checker says of the mistakes the loader takes without a word is
// what the loader does: "#10" scores the digit the message names, and the
// options of a second list stand in the first question's panel.
TEST(CheckerAgreesWithTheLoaderTest, OnTheAnswerReadAndThePanelOfTwoLists) {
    std::size_t seen = 0;
    for (const toolstest::BankCase& c : toolstest::BankCases()) {
        SCOPED_TRACE(c.name);
        const examcheck::BankCheck check = examcheck::CheckBank(c.file, c.asked);
        const LoaderVerdict loader = Load(c.file, c.asked);
        for (const examcheck::Problem& p : check.problems) {
            if (!p.inTest || loader.refused) continue;
            const auto question = static_cast<std::size_t>(p.question - 1);
            if (p.kind == examcheck::ProblemKind::AnswerNumberTooLong) {
                ASSERT_LT(question, loader.right.size());
                EXPECT_EQ(loader.right[question], p.answer - '0');
                ++seen;
            } else if (p.kind == examcheck::ProblemKind::TwoOptionLists) {
                ASSERT_LT(question, loader.texts.size());
                const std::vector<std::string>& panel = loader.texts[question];
                EXPECT_NE(std::find(panel.begin(), panel.end(), FileLine(c.file, p.line)), panel.end());
                EXPECT_NE(std::find(panel.begin(), panel.end(), FileLine(c.file, static_cast<std::uint32_t>(p.amount))),
                          panel.end())
                    << "the first list's last option";
                ++seen;
            }
        }
    }
    EXPECT_EQ(seen, 2u) << "the table's cases of both";
}

}  // namespace
