// Stand-ins for the four screens: the same functions as screens/screens.h,
// answering from a script, so the driver runs a whole test without knowing
// the difference. They record what the driver asked of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scripted_backend.h"

namespace stand_in {

struct Script {
    std::int16_t section = 2;
    std::string surname;
    std::string className;
    // The answer given to the asked slot (the attempt counts from 1 per question).
    std::function<std::int16_t(std::int16_t slot, int attempt)> answer;
    // How many times "Нет" is said for a slot before "Да".
    std::function<int(std::int16_t slot)> refusals = [](std::int16_t) { return 0; };
    // Called when a question appears, e.g. to let virtual time pass.
    std::function<void(std::int16_t slot, int attempt)> whileAsked = [](std::int16_t, int) {};
};

struct Seen {
    bool pointerShownAtStart = false;
    std::vector<std::int16_t> asked;         // every AskQuestion, in order
    std::vector<std::string> askedFirstLine; // the first stored line of each asked slot
    std::vector<std::int16_t> confirmed;     // answers the confirmation was shown for
    bool resultShown = false;
    bool pointerHiddenAtResult = false;
    bool clockAttachedAtResult = true;
    int filesOpenAtResult = -1;  // question bank and journal files still open
    std::int16_t resultCorrect = -1;
    std::int16_t resultGrade = -1;
};

extern Script Current;
extern Seen Record;

// Clears the record and sets the script.
void Use(Script script);

// Answer helpers: the slot's right answer from its terminator, or one that is wrong.
std::int16_t RightAnswer(std::int16_t slot);
std::int16_t WrongAnswer(std::int16_t slot);

// How many of the test's files (question bank, journal) the process holds open.
int OpenTestFiles();

}  // namespace stand_in
