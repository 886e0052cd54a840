/*
 * Builds broken and sound question files in memory and pairs each with the result expected from
 * checking it. Small helpers assemble the bytes: a three-line question, a run of option lines, a
 * repeated piece, or text turned into Windows-1251. The table joins their output and states the
 * expected problems with line and question numbers, the question count, the verdict and a fragment
 * of the message. Those numbers are worked out by hand from the number of lines each helper emits,
 * so a change to a helper's line count shifts the expectations of the cases that use it.
 */
#include "tests/tools/exam-check/faulty_banks.h"

#include "tests/support/folder.h"
#include "tools/exam-check/cp1251.h"
#include "base/cp866.h"

namespace toolstest {

namespace {

using examcheck::ProblemKind;
using test_support::Bytes;

// Kept apart from the text so that a case can swap the line ending alone: some entries below put a
// bare LF or a bare CR where this would stand.
constexpr std::string_view CRLF = "\r\n";
// 18 characters long, and 45 when joined to the 26 of the options line by one separator. That
// stays below the 69 at which the table expects a panel problem, so the cases that run the two
// lines together list only their line-ending or tab problem.
constexpr auto Question = tui::Cp866("Сколько будет 2+2?");
// Three options on one line, numbered from 1, so a plain question has a single list within the
// five allowed. Answers 4 and 5 on this list are still expected to pass: the table has no problem
// for a digit above the last option shown.
constexpr auto Variants = tui::Cp866("1) три  2) четыре  3) пять");
// A single byte in CP866, so repeating it n times gives a line of n bytes and also n characters,
// which is what the length cases count on.
constexpr auto Letter = tui::Cp866("ж");

// A question of the file: its text lines, then "#<answer>".
std::string Block(char answer = '2') { return Bytes(Question, CRLF, Variants, CRLF, "#", std::string(1, answer), CRLF); }

// Option lines "from) вариант" to "to) вариант", one a line.
std::string Options(int from, int to) {
    std::string lines;
    for (int n = from; n <= to; ++n) lines += Bytes(std::to_string(n), tui::Cp866(") вариант"), CRLF);
    return lines;
}

// Counts pieces, not bytes or characters: a piece may be one letter, a two-byte UTF-8 letter or a
// whole line with its CRLF. Zero times gives an empty string.
std::string Repeated(std::string_view piece, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += piece;
    return all;
}

}  // namespace

// Encodes by searching the decoder backwards: for each code point it tries the byte values in
// rising order until one decodes to it. For example, "С" (U+0421) takes two bytes in UTF-8 and
// comes out as the single byte 0xD1. A character with no match among the 256 bytes is dropped
// without a sign, so the input should hold only characters that Windows-1251 has.
std::string Windows1251(std::string_view utf8) {
    std::string out;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const tui::Utf8Step step = tui::DecodeUtf8(utf8.substr(at));
        // The only thing that moves the loop on, so it relies on the decoder reporting a length of
        // at least 1 for non-empty input.
        at += step.length;
        // The counter is wider than a byte on purpose of the bound: an 8-bit one would wrap from
        // 255 to 0 and never reach 256, so an unmatched character would loop forever.
        for (unsigned byte = 0; byte < 256; ++byte)
            if (examcheck::FromWindows1251(static_cast<std::uint8_t>(byte)) == step.codePoint) {
                out += static_cast<char>(byte);
                // Stops at the first match, so one character never yields two bytes.
                break;
            }
    }
    return out;
}

// Makes a fresh table on each call. In a listed problem the first number is the line, counted from
// 1, and the second the question, with 0 where the problem belongs to the file as a whole. The
// verdict is true exactly when no listed problem carries true and the question count reaches the
// number asked for. So data behind the end mark passes when one question is asked for, but fails
// when two are, since only one is found.
std::vector<BankCase> BankCases() {
    std::string seventeen;
    for (int k = 1; k <= 17; ++k) seventeen += Bytes(tui::Cp866("строка "), std::to_string(k), CRLF);
    const std::string utf8Question = "Сколько будет 2+2?";
    // In a new entry, keep a digit or a letter from a to f that follows a hex escape in a separate
    // argument, as the "7" after \x1A is: within one literal the escape would take it in as a
    // further hex digit. That "7" with its CR and LF makes the 3 bytes named in the expected
    // message.
    return {
        {"Sound", Bytes(Block('3'), Block('5')), 2, {}, 2, true, ""},
        {"MoreQuestionsThanAsked", Bytes(Block(), Block(), Block()), 2, {}, 3, true, ""},
        {"FewerQuestionsThanAsked", Block(), 3, {}, 1, false, "", {}, 2},
        {"SeventeenTextLines", Bytes(Block(), seventeen, "#2", CRLF), 2,
         {{ProblemKind::TooManyTextLines, 20, 2, true}}, 2, false, "больше 16 строк текста", {},
         0 /* a refused file has no blank questions */, true},
        {"SixteenTextLinesFit", Bytes(Repeated(Bytes(Letter, CRLF), 16), "#1", CRLF), 1, {}, 1, true, ""},
        {"DataEndsInsideAQuestion", Bytes(Block(), Question, CRLF, Variants, CRLF), 2,
         {{ProblemKind::EndsInsideQuestion, 4, 2, true}}, 1, false, "нет строки-окончания (# и цифра ответа): файл заканчивается раньше"},
        {"UnfinishedQuestionNeverRead", Bytes(Block(), Question, CRLF), 1,
         {{ProblemKind::EndsInsideQuestion, 4, 2, false}}, 1, true, "замечание: вопрос 2", {}, {},
         false /* the test stops reading before it */},
        {"EmptyFile", "", 1, {{ProblemKind::EmptyFile, 1, 1, true}}, 0, false, "файл пуст"},
        {"HashAlone", Bytes(Question, CRLF, "#", CRLF), 1, {{ProblemKind::NoAnswerDigit, 2, 1, true}}, 1, false,
         "нет цифры ответа"},
        {"DigitSeven", Bytes(Block(), Question, CRLF, "#7 ", tui::Cp866("верно"), CRLF), 2,
         {{ProblemKind::AnswerDigitOutOfRange, 5, 2, true}}, 2, false, "стоит «7»", {{0, 0, '7'}}},
        {"DigitZero", Bytes(Question, CRLF, "#0", CRLF), 1, {{ProblemKind::AnswerDigitOutOfRange, 2, 1, true}}, 1,
         false, "стоит «0»"},
        {"EveryDigitFromOneToFive", Bytes(Block('1'), Block('2'), Block('3'), Block('4'), Block('5')), 5, {}, 5, true,
         ""},
        {"DigitSix", Bytes(Question, CRLF, "#6", CRLF), 1, {{ProblemKind::AnswerDigitOutOfRange, 2, 1, true}}, 1,
         false, "стоит «6»", {{0, 0, '6'}}},
        {"EmptyLineAfterTerminator", Bytes(Block(), CRLF, Block()), 3, {{ProblemKind::BlankQuestion, 4, 2, true}}, 3,
         false, "отдельный вопрос без текста"},
        {"TrailingEmptyLineNeverRead", Bytes(Block(), CRLF), 1, {{ProblemKind::BlankQuestion, 4, 2, false}}, 2, true,
         "до этого вопроса не дойдёт"},
        {"TerminatorAfterTerminator", Bytes(Block(), "#3", CRLF), 2,
         {{ProblemKind::QuestionWithoutText, 4, 2, true}}, 2, false, "вопрос без текста"},
        {"EmptyLinesInsideAQuestion", Bytes(Question, CRLF, CRLF, Variants, CRLF, "#1", CRLF), 1, {}, 1, true, ""},
        {"Line68Fits", Bytes(Repeated(Letter, 68), CRLF, "#1", CRLF), 1, {}, 1, true, ""},
        {"Line69", Bytes(Repeated(Letter, 69), CRLF, "#1", CRLF), 1, {{ProblemKind::PastThePanel, 1, 1, true}}, 1,
         false, "строка длиной 69 символов"},
        {"Line70", Bytes(Repeated(Letter, 70), CRLF, "#1", CRLF), 1, {{ProblemKind::PastThePanel, 1, 1, true}}, 1,
         false, "69-й и 70-й символы закроют рамку панели"},
        {"Line71", Bytes(Question, CRLF, Repeated(Letter, 71), CRLF, "#1", CRLF), 1,
         {{ProblemKind::CutWhenStored, 2, 1, true}}, 1, false, "а остальные ученик не увидит"},
        {"Line256", Bytes(Repeated(Letter, 256), CRLF, "#1", CRLF), 1, {{ProblemKind::RestSkipped, 1, 1, true}}, 1,
         false, "строка длиной 256", {{0, 256}}},
        {"LongTerminatorIsNeverShown", Bytes(Question, CRLF, "#1", Repeated(Letter, 300), CRLF), 1, {}, 1, true, ""},
        {"DataAfterTheEndMark", Bytes(Block(), "\x1A", Block()), 1, {{ProblemKind::DataAfterEndMark, 4, 0, false}}, 1,
         true, "после метки конца файла"},
        {"MarkInsideATerminator", Bytes(Question, CRLF, "#1\x1A", "7", CRLF), 1,
         {{ProblemKind::DataAfterEndMark, 2, 0, false}}, 1, true, "ещё 3 байта"},
        {"EndMarkAtTheEndIsHarmless", Bytes(Block(), "\x1A"), 1, {}, 1, true, ""},
        {"QuestionsBehindTheMarkAreMissing", Bytes(Block(), "\x1A", Block()), 2,
         {{ProblemKind::DataAfterEndMark, 4, 0, false}}, 1, false, "после метки конца файла"},
        // The mark makes the program's first line begin with three bytes, so
        // "#1" is no terminator there and the first question runs on.
        {"ByteOrderMark", Bytes("\xEF\xBB\xBF", "#1", CRLF, Block()), 1, {{ProblemKind::ByteOrderMark, 1, 0, true}},
         1, false, "метки BOM"},
        // The LF stays inside the line: the question's two lines are one.
        {"LoneLineFeed", Bytes(Question, "\n", Variants, CRLF, "#1", CRLF), 1,
         {{ProblemKind::LoneLineFeed, 1, 0, true}}, 1, false, "в 1 строке из 3 конец строки только LF, без CR"},
        // With LF alone throughout, the whole file is one line to the program,
        // and the rest is checked as the file will be once converted.
        {"LineFeedsOnly", Bytes(Question, "\n", Variants, "\n", "#1", "\n"), 1,
         {{ProblemKind::LoneLineFeed, 1, 0, true}}, 1, false, "строки разделены только LF"},
        // The real mistakes show in the first run, at an editor's line numbers.
        {"LineFeedsOnlyWithRealMistakes", Bytes(Block(), "\n", Question, "\n", "# 3\n", Repeated(Letter, 69), "\n#2\n"),
         3,
         {{ProblemKind::LoneLineFeed, 4, 0, true},
          {ProblemKind::BlankQuestion, 4, 2, true},
          {ProblemKind::SpaceBeforeAnswerDigit, 6, 3, true},
          {ProblemKind::PastThePanel, 7, 4, false}},
         4, false, "в 5 строках из 8 конец строки только LF"},
        {"LineFeedsOnlyUnfinished", Bytes(Question, "\n", Variants, "\n"), 1,
         {{ProblemKind::LoneLineFeed, 1, 0, true}, {ProblemKind::EndsInsideQuestion, 1, 1, true}}, 0, false,
         "строки разделены только LF"},
        {"SpaceBeforeTheDigit", Bytes(Question, CRLF, "# 3", CRLF), 1,
         {{ProblemKind::SpaceBeforeAnswerDigit, 2, 1, true}}, 1, false, "между # и цифрой ответа стоит пробел"},
        {"TabBeforeTheDigit", Bytes(Question, CRLF, "#\t3", CRLF), 1,
         {{ProblemKind::SpaceBeforeAnswerDigit, 2, 1, true}}, 1, false,
         "между # и цифрой ответа стоит знак табуляции"},
        {"Tab", Bytes(Question, "\t", Variants, CRLF, "#1", CRLF), 1,
         {{ProblemKind::ControlCharacter, 1, 1, true}}, 1, false, "в строке знак табуляции"},
        {"Backspace", Bytes(Question, CRLF, "1) \b2", CRLF, "#1", CRLF), 1,
         {{ProblemKind::ControlCharacter, 2, 1, true}}, 1, false, "«забой» (код 8)"},
        {"CarriageReturnAloneIsFine", Bytes(Question, "\r", Variants, "\r", "#1", "\r"), 1, {}, 1, true, ""},
        {"Utf8", Bytes("A", CRLF, utf8Question, CRLF, "#1", CRLF), 1, {{ProblemKind::WrongEncoding, 2, 0, true}}, 1,
         false, "в кодировке UTF-8"},
        // 69 letters are 138 bytes in UTF-8; they count as 69 characters.
        {"Utf8LengthsInCharacters", Bytes(Repeated("я", 69), CRLF, "#1", CRLF), 1,
         {{ProblemKind::WrongEncoding, 1, 0, true}, {ProblemKind::PastThePanel, 1, 1, true}}, 1, false,
         "в кодировке UTF-8", {{1, 69}}},
        // Mistakes the loader takes without a word. Ten options and "#10":
        // the buttons stop at 5, and the program reads answer 1.
        {"TenOptionsAndHashTen", Bytes(Question, CRLF, Options(1, 10), "#10", CRLF), 1,
         {{ProblemKind::TooManyOptions, 7, 1, true}, {ProblemKind::AnswerNumberTooLong, 12, 1, true}}, 1, false,
         "варианты ответа пронумерованы до 10)", {{0, 10}, {1, 10, '1'}}},
        {"SixthOption", Bytes(Block(), Question, CRLF, Options(1, 6), "#6", CRLF), 2,
         {{ProblemKind::TooManyOptions, 10, 2, true}, {ProblemKind::AnswerDigitOutOfRange, 11, 2, true}}, 2, false,
         "вариант 6) ученик выбрать не сможет", {{0, 6}}},
        {"SixOptionsOnOneLine", Bytes(Question, CRLF, tui::Cp866("  1) а  2) б  3) в  4) г  5) д  6) е"), CRLF, "#2", CRLF),
         1, {{ProblemKind::TooManyOptions, 2, 1, true}}, 1, false, "кнопок «Вариант» на экране только 5", {{0, 6}}},
        // A number with ')' that opens no option line, a long number, 0), a
        // number in brackets on an option's line and digits after a space in
        // the terminator are no mistakes.
        {"FiveOptionsAndNumbersThatAreNoOptions",
         Bytes(tui::Cp866("Что больше: 6) или 7)?"), CRLF, tui::Cp866("1812) год"), CRLF, tui::Cp866("0) нет"), CRLF,
               tui::Cp866(" 1) от (100, 50) до (30, 30)"), CRLF, Options(2, 5), "#2 ", tui::Cp866("из 10 баллов"), CRLF,
               "#12", CRLF),
         1, {{ProblemKind::QuestionWithoutText, 10, 2, false}, {ProblemKind::AnswerNumberTooLong, 10, 2, false}}, 2,
         true, "до этого вопроса не дойдёт"},
        // A terminator line left out: the next question's text and options
        // join the panel of the first.
        {"TwoOptionListsInOneQuestion",
         Bytes(Question, CRLF, Options(1, 3), Question, CRLF, Options(1, 3), "#2", CRLF, Block()), 2,
         {{ProblemKind::TwoOptionLists, 6, 1, true}}, 2, false, "допишите после строки 4 строку-окончание",
         {{0, 4}}},
        {"Windows1251", Bytes(Windows1251("Сколько будет 2+2? Столица Франции?"), CRLF, "#1", CRLF), 1,
         {{ProblemKind::WrongEncoding, 1, 0, true}}, 1, false, "в кодировке Windows-1251"},
    };
}

}  // namespace toolstest
