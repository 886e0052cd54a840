// The four screens of a test. Each draws its whole picture (the confirmation
// draws a dialog over the question screen), waits for the user and returns.
#pragma once

#include <cstdint>

namespace screens {

// Start screen: reads surname and class into Candidate; returns the button
// picked, 1 to 7 a section, 8 "Выход".
std::int16_t ChooseSection();

// Question screen for `slot`; returns the answer button picked, 1 to 5.
std::int16_t AskQuestion(std::int16_t slot);

// Confirmation dialog over the question screen: 1 "Да", 2 "Нет".
std::int16_t ConfirmAnswer(std::int16_t answer);

// Result screen: score and grade, until Q has been pressed twice.
void ShowResult();

}  // namespace screens
