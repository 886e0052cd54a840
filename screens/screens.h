// The four screens of a test. Each draws its whole picture (the confirmation
// draws a dialog over the question screen), waits for the user and returns.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace screens {

// What the numbers of the buttons picked mean (screens/button_sets.h holds
// the buttons themselves).
inline constexpr std::int16_t ExitButton = exam::SectionCount + 1;  // of the start screen, after the sections
inline constexpr std::int16_t YesButton = 1;   // of the confirmation
inline constexpr std::int16_t NoButton = 2;

// Start screen: reads surname and class into Candidate; returns the button
// picked, 1 to SectionCount a section, ExitButton for "Выход".
std::int16_t ChooseSection();

// Question screen for `slot`; returns the answer button picked, 1 to AnswerCount.
std::int16_t AskQuestion(std::int16_t slot);

// Confirmation dialog over the question screen: YesButton for "Да", NoButton
// for "Нет".
std::int16_t ConfirmAnswer(std::int16_t answer);

// Result screen: score and grade, until Q has been pressed twice.
void ShowResult();

}  // namespace screens
