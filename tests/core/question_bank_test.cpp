// The question bank loader on small byte-level fixtures.
#include "core/question_bank.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "core/exam_state.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "base/cp866.h"
#include "tui/program_exit.h"

namespace {

using test_support::Bytes;

// Fixtures are joined from these pieces with Bytes, so every case spells out its own line endings.
// They matter: CRLF and a lone CR both end a line, a lone LF is kept as a character of the text,
// and Mark ends the data wherever it stands, even in the middle of a line.
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view CR = "\r";
constexpr std::string_view LF = "\n";
constexpr std::string_view Mark = "\x1A";
constexpr std::string_view SampleBanksDir = EXAM_SAMPLES_DIR;
// CP866 takes one byte per character, so these 18 characters are 18 bytes in the fixture and in
// the expected lines alike. Left as UTF-8 they would be longer and would not match what the table
// is compared with.
constexpr auto Question = tui::Cp866("Сколько будет 2+2?");
constexpr auto Variants = tui::Cp866("1) три  2) четыре  3) пять");
constexpr auto Other = tui::Cp866("Столица Франции?");

using Lines = std::vector<std::string>;

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The stored lines of a slot, terminator included.
Lines SlotLines(std::int16_t slot) {
    // Lines are counted from 1 and the table is indexed by line first, slot second. The views are
    // copied into strings, so the result stays valid after the table is reset or loaded again.
    Lines lines;
    for (std::int16_t line = 1; line <= exam::StoredLineCount(slot); ++line)
        lines.emplace_back(exam::QuestionBank.QuestionText[static_cast<std::size_t>(line)]
                                                          [static_cast<std::size_t>(slot)].View());
    return lines;
}

// The answers (1 to 5) that count as right for a slot.
std::vector<int> RightAnswers(std::int16_t slot) {
    // Every answer is asked about on its own, so a slot with no right answer gives an empty list
    // and one with two would give both; neither can pass for a single right answer.
    std::vector<int> right;
    for (std::int16_t answer = 1; answer <= 5; ++answer)
        if (exam::IsRightAnswer(slot, answer)) right.push_back(answer);
    return right;
}

exam::OrderTable Identity() {
    // Entry k is the slot that block k of the file goes to. Both count from 1, so entry 0 is left
    // at zero and the loop runs up to and including MaxQuestions.
    exam::OrderTable order{};
    for (std::size_t i = 1; i <= exam::MaxQuestions; ++i) order[i] = static_cast<std::int16_t>(i);
    return order;
}

class QuestionBankTest : public test_support::ProgramStateTest {
protected:
    // Writes vopros2.txt, opens and loads `count` questions in `order`.
    void Load(const std::string& bytes, std::int16_t count, const exam::OrderTable& order = Identity()) {
        // The steps have to come in this order: the file must exist before the open, and the load
        // reads from the bank that was opened. The 2 given to the open is what makes the name
        // vopros2.txt. A failed ASSERT leaves only this helper, and the calling test goes on to
        // its own checks.
        test_support::WriteFile("vopros2.txt", bytes);
        ASSERT_EQ(exam::OpenQuestionBank(2).error, 0);
        exam::LoadQuestionBank(count, order);
        EXPECT_EQ(exam::CloseQuestionBank().error, 0);
    }

    // The tests write and open files by bare names and count on this folder to hold them. As a
    // member it lasts for the whole test, so the cases of one loop share it and overwrite the same
    // file.
    test_support::TempFolder folder_;
};

// The two lists run in parallel: the test walks `slots` and uses the same index in `right`, so
// `right` needs an entry for every slot listed, an empty one where no answer is right.
struct LoadCase {
    const char* name;
    std::string file;
    std::int16_t count;
    std::vector<Lines> slots;               // slot 1, 2, ... as stored
    std::vector<std::vector<int>> right;    // the right answers of each slot
};

std::vector<LoadCase> LoadCases() {
    const std::string q(Question.view()), v(Variants.view()), o(Other.view());
    // The limit is tried from both sides: 70 bytes are kept whole, 71 lose the last one. Of the
    // 300-byte line the other 230 bytes are dropped and do not turn into further lines, so the
    // line stored after it is "next".
    const std::string line70 = Repeat('a', 70), line71 = Repeat('b', 71);
    const std::string line255 = Repeat('c', 255), line300 = Repeat('d', 300);
    // A line starting with # closes a block and is stored with it; its second character names the
    // right answer. An empty line is text inside a block or at the start of the file, but straight
    // after a terminator it is a block of its own. So q, #1, empty, o, #2 fills three slots, the
    // middle one with a single empty line. When the data ends right after a terminator, the
    // questions still asked for get such a slot too: TrailingEmptyLines has two empty lines for
    // slots 2 and 3, and slot 4 comes from the end of the data.
    return {
        {"TerminatorAlone", Bytes("#2", CRLF), 1, {{"#2"}}, {{2}}},
        {"HashAloneNoAnswerRight", Bytes(q, CRLF, "#", CRLF), 1, {{q, "#"}}, {{}}},
        {"WordsAfterTheDigit", Bytes(q, CRLF, v, CRLF, "#3 ", tui::Cp866("четыре"), CRLF), 1,
         {{q, v, Bytes("#3 ", tui::Cp866("четыре"))}}, {{3}}},
        {"DigitOutsideOneToFive",
         Bytes("A", CRLF, "#0", CRLF, "B", CRLF, "#6", CRLF, "C", CRLF, "#x", CRLF), 3,
         {{"A", "#0"}, {"B", "#6"}, {"C", "#x"}}, {{}, {}, {}}},
        {"Line70StoredWhole", Bytes(line70, CRLF, "#1", CRLF), 1, {{line70, "#1"}}, {{1}}},
        {"Line71CutTo70", Bytes(line71, CRLF, "#1", CRLF), 1, {{Repeat('b', 70), "#1"}}, {{1}}},
        {"Line255CutTo70", Bytes(line255, CRLF, "#1", CRLF), 1, {{Repeat('c', 70), "#1"}}, {{1}}},
        {"Line300RestSkipped", Bytes(line300, CRLF, "next", CRLF, "#4", CRLF), 1,
         {{Repeat('d', 70), "next", "#4"}}, {{4}}},
        {"CarriageReturnAlone", Bytes("Q1", CR, "Q2", CR, "#4", CR, "R", CR, "#5", CR), 2,
         {{"Q1", "Q2", "#4"}, {"R", "#5"}}, {{4}, {5}}},
        {"LoneLineFeedStaysInLine", Bytes("a", LF, "b", CRLF, "#1", CRLF), 1, {{"a\nb", "#1"}}, {{1}}},
        {"LineFeedAfterCarriageReturnOnlyOnce", Bytes("a", CR, LF, LF, "b", CRLF, "#2", CRLF), 1,
         {{"a", "\nb", "#2"}}, {{2}}},
        {"EndOfFileMarkEndsTheData", Bytes(q, CRLF, "#1", CRLF, Mark, o, CRLF, "#2", CRLF), 2,
         {{q, "#1"}, {""}}, {{1}, {}}},
        {"EndOfFileMarkInsideALine", Bytes(q, CRLF, "#3", Mark, "7", CRLF, o, CRLF, "#2", CRLF), 2,
         {{q, "#3"}, {""}}, {{3}, {}}},
        {"EmptyLineAfterTerminatorIsABlock", Bytes(q, CRLF, "#1", CRLF, CRLF, o, CRLF, "#2", CRLF), 3,
         {{q, "#1"}, {""}, {o, "#2"}}, {{1}, {}, {2}}},
        {"EmptyLinesInsideABlockAreText", Bytes(q, CRLF, CRLF, CRLF, v, CRLF, "#5", CRLF), 1,
         {{q, "", "", v, "#5"}}, {{5}}},
        {"EmptyLineBeforeFirstTextIsText", Bytes(CRLF, q, CRLF, "#2", CRLF), 1, {{"", q, "#2"}}, {{2}}},
        {"TrailingEmptyLines", Bytes(q, CRLF, "#1", CRLF, CRLF, CRLF), 4, {{q, "#1"}, {""}, {""}, {""}},
         {{1}, {}, {}, {}}},
        {"FewerBlocksThanQuestions", Bytes(q, CRLF, "#1"), 3, {{q, "#1"}, {""}, {""}}, {{1}, {}, {}}},
        {"SixteenTextLinesFit",
         Bytes("1", CRLF, "2", CRLF, "3", CRLF, "4", CRLF, "5", CRLF, "6", CRLF, "7", CRLF, "8", CRLF, "9", CRLF,
               "10", CRLF, "11", CRLF, "12", CRLF, "13", CRLF, "14", CRLF, "15", CRLF, "16", CRLF, "#2", CRLF),
         1,
         {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "#2"}},
         {{2}}},
    };
}

TEST_F(QuestionBankTest, LoadsEveryShapeOfBlock) {
    for (const LoadCase& c : LoadCases()) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test and the bank is global, so without a reset the lines of
        // the case before could still be there. The backend is chosen after the reset, so the
        // reset cannot undo the choice.
        test_support::ResetEverything();
        tui::UseBackend(backend);
        Load(c.file, c.count);
        for (std::size_t s = 0; s < c.slots.size(); ++s) {
            const auto slot = static_cast<std::int16_t>(s + 1);
            SCOPED_TRACE("slot " + std::to_string(slot));
            EXPECT_EQ(SlotLines(slot), c.slots[s]);
            EXPECT_EQ(RightAnswers(slot), c.right[s]);
        }
        // Slots past the test's questions stay empty.
        EXPECT_EQ(exam::QuestionBank.LineCount[static_cast<std::size_t>(c.count + 1)], 0);
    }
}

TEST_F(QuestionBankTest, MoreBlocksThanQuestionsLeavesTheRestUnread) {
    // Asking for two of three blocks is no error: loading stops once slot 2 is filled, and the
    // close still succeeds.
    Load(Bytes("A", CRLF, "#1", CRLF, "B", CRLF, "#2", CRLF, "C", CRLF, "#3", CRLF), 2);
    EXPECT_EQ(SlotLines(1), (Lines{"A", "#1"}));
    EXPECT_EQ(SlotLines(2), (Lines{"B", "#2"}));
    EXPECT_EQ(exam::QuestionBank.LineCount[3], 0);
}

TEST_F(QuestionBankTest, BlocksGoIntoTheSlotsTheOrderNames) {
    exam::OrderTable order = Identity();
    // A cycle of three tells the two readings of the table apart, which a plain swap would not.
    // Block 1 goes to slot 3, so A is there and B is in slot 1; read the other way round, slot 1
    // would hold block 3, which is C.
    order[1] = 3;
    order[2] = 1;
    order[3] = 2;
    Load(Bytes("A", CRLF, "#1", CRLF, "B", CRLF, "#2", CRLF, "C", CRLF, "#3", CRLF), 3, order);
    EXPECT_EQ(SlotLines(3), (Lines{"A", "#1"}));
    EXPECT_EQ(SlotLines(1), (Lines{"B", "#2"}));
    EXPECT_EQ(SlotLines(2), (Lines{"C", "#3"}));
    // The right answer moves with its block: slot 1 holds B, whose terminator is #2.
    EXPECT_EQ(RightAnswers(1), std::vector<int>{2});
}

TEST_F(QuestionBankTest, ATwentyQuestionFileFillsEverySlot) {
    std::string file;
    // The answers run 2, 3, 4, 5, 1 and start over: question 4 gives 5, question 5 gives 1.
    // Neighbours always differ, so a block stored one slot off would be noticed.
    for (int k = 1; k <= 20; ++k) file += Bytes("Q", std::to_string(k), CRLF, "#", std::to_string(k % 5 + 1), CRLF);
    Load(file, 20);
    for (std::int16_t slot = 1; slot <= 20; ++slot)
        EXPECT_EQ(RightAnswers(slot), std::vector<int>{slot % 5 + 1}) << "slot " << slot;
}

struct RefusedCase {
    const char* name;
    std::string file;
    std::int16_t count;
    std::string message;  // the line on standard error
};

std::vector<RefusedCase> RefusedCases() {
    // One text line more than the 16 a block may have.
    std::string seventeen;
    for (int k = 1; k <= 17; ++k) seventeen += Bytes("line ", std::to_string(k), CRLF);
    return {
        {"SeventeenTextLines", Bytes("A", CRLF, "#1", CRLF, seventeen, "#2", CRLF), 2,
         "vopros2.txt: вопрос 2, строка 19: больше 16 строк текста\n"},
        {"DataEndsInsideTheSecondQuestion", Bytes("A", CRLF, "#1", CRLF, "B", CRLF, "C", CRLF), 3,
         "vopros2.txt: вопрос 2, строка 3: файл заканчивается посреди вопроса\n"},
        {"MarkCutsTheFirstQuestion", Bytes("A", CRLF, Mark, "#1", CRLF), 1,
         "vopros2.txt: вопрос 1, строка 1: файл заканчивается посреди вопроса\n"},
        {"EmptyFile", "", 1, "vopros2.txt: вопрос 1, строка 1: файл заканчивается посреди вопроса\n"},
        // Saved by a Linux editor: the whole file is one line, and the line says why.
        {"LineFeedsOnly", "A\n#1\nB\n#2\n", 1,
         "vopros2.txt: вопрос 1, строка 1: файл заканчивается посреди вопроса: строки разделены только LF — так "
         "сохраняют редакторы Linux; исправьте командой exam-check --convert\n"},
        {"LineFeedInTheLastQuestion", Bytes("A", CRLF, "#1", CRLF, "B\n#2\n"), 2,
         "vopros2.txt: вопрос 2, строка 3: файл заканчивается посреди вопроса: строки разделены только LF — так "
         "сохраняют редакторы Linux; исправьте командой exam-check --convert\n"},
    };
}

TEST_F(QuestionBankTest, RefusesQuestionsTheTableCannotHold) {
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        test_support::ResetEverything();
        tui::UseBackend(backend);
        test_support::WriteFile("vopros2.txt", c.file);
        ASSERT_EQ(exam::OpenQuestionBank(2).error, 0);
        // The scripted backend turns the end of the program into an exception, so the exit status
        // and both texts can be checked here. The line after the load is reached only if the
        // loader returned.
        try {
            exam::LoadQuestionBank(c.count, Identity());
            ADD_FAILURE() << "the loader accepted the file";
        } catch (const scripted::ProgramEnded& end) {
            EXPECT_EQ(end.status, 120);
            EXPECT_EQ(end.report, "Runtime error 120 at 0001:0030!\n");
            EXPECT_EQ(end.message, c.message);
        }
        // Nothing was stored beyond the 17 lines of a slot.
        for (std::size_t slot = 1; slot <= exam::MaxQuestions; ++slot)
            EXPECT_LE(exam::QuestionBank.LineCount[slot], static_cast<std::int16_t>(exam::MaxBlockLines + 1));
    }
}

TEST_F(QuestionBankTest, OpenReportsMissingAndUnusableFiles) {
    EXPECT_EQ(exam::OpenQuestionBank(4).error, 2) << "no vopros4.txt";
    ASSERT_EQ(::mkdir("vopros5.txt", 0755), 0);
    EXPECT_EQ(exam::OpenQuestionBank(5).error, 5) << "a directory is no question file";
    test_support::WriteFile("vopros6.txt", "#1\r\n");
    ASSERT_EQ(::chmod("vopros6.txt", 0), 0);
    // Root reads any file, so the unreadable case runs as an ordinary user.
    const test_support::ChildEnd end = test_support::WaitForChild(test_support::StartChild([] {
        // Rights are given up in the child, so the test itself keeps its own. The 99 cannot be
        // mistaken for the expected 5 if the change of user fails.
        if (::geteuid() == 0 && ::setuid(65534) != 0) return 99;
        return static_cast<int>(exam::OpenQuestionBank(6).error);
    }));
    // The error number comes back as the child's exit status, which means something only if the
    // child ended by itself and not by a signal.
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 5) << "a file that may not be read";
}

// A link whose target has a name longer than any file system takes: the
// open fails with an answer no error number stands for (162).
void LinkWithATooLongName(const char* name) { ASSERT_EQ(::symlink(std::string(300, 'x').c_str(), name), 0); }

// A question file the system refuses to open: the error number comes with
// the system's answer it was made from, for the error line to name, and
// the name the file stands under in the folder; an open that succeeds
// gives no error, and so does its close.
TEST_F(QuestionBankTest, AFailedOpenCarriesTheSystemsAnswerAndTheFilesName) {
    struct OpenCase {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing and write the
        // file name out themselves.
        void (*arrange)();  // makes vopros3.txt, or not
        std::uint16_t number;
        int systemError;
        const char* file;
    };
    // In DirectoryFromADosDisk the name is found in capitals and reported that way, while a
    // missing file is reported in small letters. Opened has to stay last: the close after the loop
    // is for the file it leaves open.
    const std::vector<OpenCase> cases = {
        {"NameTooLong", [] { LinkWithATooLongName("vopros3.txt"); }, 162, ENAMETOOLONG, "vopros3.txt"},
        {"Missing", [] {}, 2, ENOENT, "vopros3.txt"},
        {"LinkLeadingRoundToItself", [] { ASSERT_EQ(::symlink("vopros3.txt", "vopros3.txt"), 0); }, 3, ELOOP,
         "vopros3.txt"},
        {"Directory", [] { ASSERT_EQ(::mkdir("vopros3.txt", 0755), 0); }, 5, EPERM, "vopros3.txt"},
        {"DirectoryFromADosDisk", [] { ASSERT_EQ(::mkdir("VOPROS3.TXT", 0755), 0); }, 5, EPERM, "VOPROS3.TXT"},
        {"Opened", [] { test_support::WriteFile("vopros3.txt", "#1\r\n"); }, 0, 0, ""},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The next case makes its own entry under the same name, and mkdir or symlink would fail
        // on one left behind. unlink takes files and links, rmdir takes empty directories; the
        // call that does not apply just fails, and its result is ignored.
        for (const char* name : {"vopros3.txt", "VOPROS3.TXT"}) {
            ::unlink(name);
            ::rmdir(name);
        }
        c.arrange();
        const exam::FileOutcome opened = exam::OpenQuestionBank(3);
        EXPECT_EQ(opened.error, c.number);
        EXPECT_EQ(opened.systemError, c.systemError);
        EXPECT_EQ(opened.cause, exam::FileCause::System);
        // The name is compared only after a failure, so the empty one in the Opened case is never
        // looked at.
        if (opened.Failed()) {
            EXPECT_EQ(opened.file.View(), c.file);
        }
    }
    const exam::FileOutcome closed = exam::CloseQuestionBank();
    EXPECT_EQ(closed.error, 0);
    EXPECT_EQ(closed.systemError, 0);
}

TEST_F(QuestionBankTest, FileNameCarriesTheSectionNumber) {
    test_support::WriteFile("vopros7.txt", Bytes("X", CRLF, "#3", CRLF));
    ASSERT_EQ(exam::OpenQuestionBank(7).error, 0);
    exam::LoadQuestionBank(1, Identity());
    EXPECT_EQ(SlotLines(1), (Lines{"X", "#3"}));
    EXPECT_EQ(exam::CloseQuestionBank().error, 0);
}

}  // namespace

namespace {

// The question banks shipped with the program load whole, and every question
// has exactly one right answer.
TEST(SampleBanksTest, EverySampleBankLoadsWithOneRightAnswerAQuestion) {
    // The number of questions to ask for in each bank, section 1 first. A bank with fewer would
    // leave slots without a right answer and fail below; blocks beyond the number would go unread
    // and unnoticed.
    constexpr std::array<std::int16_t, 7> questions = {20, 10, 10, 10, 10, 20, 10};
    // Declared outside the loop so that it outlives every section and is still there for the reset
    // at the end.
    scripted::ScriptedBackend backend;
    for (std::int16_t section = 1; section <= 7; ++section) {
        SCOPED_TRACE("vopros" + std::to_string(section) + ".txt");
        test_support::ResetEverything();
        tui::UseBackend(backend);
        const test_support::TempFolder folder;
        const std::string name = "vopros" + std::to_string(section) + ".txt";
        // The bank is copied into the section's own folder under the name the loader opens, so the
        // samples themselves are only read.
        test_support::WriteFile(name, test_support::ReadFile(std::string(SampleBanksDir) + "/" + name));
        ASSERT_EQ(exam::OpenQuestionBank(section).error, 0);
        const auto count = questions[static_cast<std::size_t>(section - 1)];
        try {
            exam::LoadQuestionBank(count, Identity());
        } catch (const scripted::ProgramEnded& end) {
            FAIL() << end.report << end.message;
        }
        for (std::int16_t slot = 1; slot <= count; ++slot) {
            EXPECT_EQ(RightAnswers(slot).size(), 1u) << "question " << slot;
            // More than two stored lines means at least two lines of text besides the terminator.
            EXPECT_GT(exam::QuestionBank.LineCount[static_cast<std::size_t>(slot)], 2) << "question " << slot;
        }
        EXPECT_EQ(exam::CloseQuestionBank().error, 0);
    }
    test_support::ResetEverything();
}

}  // namespace
