// The checker reads files as the program does: the shared reader's facts
// about each line, and the checker's verdicts against the real loader's.
#include <gtest/gtest.h>

#include <string>

#include "core/bank_reader.h"
#include "core/question_bank.h"
#include "core/exam_state.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/tools/exam-check/faulty_banks.h"
#include "tools/exam-check/bank_check.h"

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

// The loader on one of the small files: whether it refuses the file, and how
// many of the questions asked have no right answer.
struct LoaderVerdict {
    bool refused = false;
    // Stays 0 for a refused file, because the slots are then not asked.
    int unanswerable = 0;
};

// The file must be called vopros2.txt because section 2 is opened. State is reset before the
// backend is put in use and again while backend and folder still exist.
LoaderVerdict Load(const std::string& file, int asked) {
    scripted::ScriptedBackend backend;
    test_support::ResetEverything();
    tui::UseBackend(backend);
    const test_support::TempFolder folder;
    test_support::WriteFile("vopros2.txt", file);
    exam::OrderTable order{};
    // Slot n gets question n, so the first questions asked are the same ones the checker counts as
    // in the test. The table is used from index 1.
    for (std::size_t i = 1; i <= exam::MaxQuestions; ++i) order[i] = static_cast<std::int16_t>(i);
    LoaderVerdict verdict;
    EXPECT_EQ(exam::OpenQuestionBank(2), 0);
    try {
        exam::LoadQuestionBank(static_cast<std::int16_t>(asked), order);
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 120);
        verdict.refused = true;
    }
    for (std::int16_t slot = 1; !verdict.refused && slot <= asked; ++slot) {
        bool anyRight = false;
        for (std::int16_t answer = 1; answer <= 5; ++answer) anyRight = anyRight || exam::IsRightAnswer(slot, answer);
        if (!anyRight) ++verdict.unanswerable;
    }
    exam::CloseQuestionBank();
    test_support::ResetEverything();
    return verdict;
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
        // A refused file has no slots to compare, only the refusal itself.
        if (loader.refused) continue;
        // Slots beyond the file's last question have no right answer either, so they start the
        // sum. Each listed problem then adds one, which holds only while a question carries at
        // most one such problem.
        int unanswerable = check.Missing();
        for (const examcheck::Problem& p : check.problems)
            if (p.inTest && LeavesNoAnswerRight(p.kind)) ++unanswerable;
        EXPECT_EQ(unanswerable, loader.unanswerable);
    }
}

}  // namespace
