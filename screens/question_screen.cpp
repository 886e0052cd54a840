// The question screen: a header naming the question and the student, the
// question's text in a blue panel, and the five answer buttons.
#include <algorithm>
#include <cstdint>

#include "screens/button_sets.h"
#include "screens/screens.h"
#include "core/question_bank.h"
#include "core/exam_state.h"
#include "tui/buttons.h"
#include "tui/colours.h"
#include "tui/console.h"
#include "base/cp866.h"
#include "tui/draw.h"
#include "tui/pointer.h"

namespace screens {
namespace {

// The fixed pieces of the header, around the numbers and the candidate:
// "Вопрос N<slot> ─ из <count> ─ Отвечает: <surname> <class> класс ─────────────"
// (the N is a Latin capital letter).
constexpr auto QuestionWord = tui::Cp866("Вопрос N");
constexpr auto OutOf = tui::Cp866(" ─ из ");
constexpr auto AnsweredBy = tui::Cp866(" ─ Отвечает: ");
constexpr auto NameSeparator = tui::Cp866(" ");
constexpr auto ClassWord = tui::Cp866(" класс ─────────────");
static_assert(QuestionWord.size() + OutOf.size() + AnsweredBy.size() + NameSeparator.size() +
                  ClassWord.size() ==
              48);

// The panel, and the question's lines in it from this column, one row under
// its top frame, up to the column before its right frame.
constexpr int PanelLeft = 5;
constexpr int PanelTop = 2;
constexpr int PanelRight = 76;
constexpr int PanelBottom = 21;
constexpr int TextColumn = 8;
constexpr int FirstTextRow = 3;
static_assert(PanelRight - TextColumn == static_cast<int>(exam::PanelLineWidth));

// The header runs on without a line end; a long one wraps onto row 2, where
// the panel drawn next covers most of it.
void WriteHeader(std::int16_t slot) {
    tui::MoveCursor(5, 1);
    tui::WriteText(QuestionWord);
    tui::WriteNumber(slot);
    tui::WriteText(OutOf);
    tui::WriteNumber(exam::QuestionCount);
    tui::WriteText(AnsweredBy);
    tui::WriteText(exam::Candidate.surname);
    tui::WriteText(NameSeparator);
    tui::WriteText(exam::Candidate.className);
    tui::WriteText(ClassWord);
}

// The slot's text lines, without the terminator line stored after them. Each
// is written whole, as stored: a line longer than the panel runs over its
// frame onto the margin.
void WriteQuestionLines(std::int16_t slot) {
    // The table holds no more than its rows, whatever the count says.
    const int lines = std::min<int>(exam::TextLineCount(slot), exam::MaxTextLines);
    for (int i = 1; i <= lines; ++i) {
        tui::MoveCursor(TextColumn, FirstTextRow + i - 1);
        tui::WriteText(exam::QuestionBank.QuestionText[i][slot]);
        tui::WriteLineEnd();
    }
}

}  // namespace

std::int16_t AskQuestion(std::int16_t slot) {
    tui::MouseCall(tui::HidePointer);
    tui::SetBackground(tui::Cyan);
    tui::SetTextColor(tui::White);
    tui::ClearScreen();
    WriteHeader(slot);
    tui::DrawPanel(PanelLeft, PanelTop, PanelRight, PanelBottom, tui::Blue, tui::White);
    WriteQuestionLines(slot);
    tui::DrawButtonSet(AnswerButtons, tui::Cyan);
    return tui::PickButton(AnswerButtons, tui::Cyan);
}

}  // namespace screens
