// The text of exam-journal --now: the counts at the top, then the tests in
// progress (the question reached as a bar, the time left), those finished
// today (grade, score, time taken, whether the time ran out) and those cut
// off. Every text taken from a file is shown through core/shown_text.h, so
// no byte a student typed can act on the teacher's terminal.
#pragma once

#include <cstdint>
#include <string>

#include "tools/exam-journal/now_view.h"

namespace examjournal {

// "███░░░░░░░ 3 из 10": the question on the screen of the test's count, the
// questions done before it filled in.
std::string QuestionBar(int question, int count);

// "12:05" (minutes may run past 59); 0 and less is "00:00".
std::string MinutesSeconds(std::int64_t seconds);

// The whole view at `now`, in lines ending in LF.
std::string LessonNowText(const LessonNow& lesson, std::int64_t now);

}  // namespace examjournal
