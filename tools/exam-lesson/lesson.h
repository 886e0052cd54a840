// exam-lesson: prepares a lesson folder for a protected install of exam,
// where the program is setgid to the lab group and students are not in it.
// The question files become readable and the journal writable by that group
// alone, so students reach them only through the program.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/lesson_modes.h"
#include "core/version.h"

namespace examlesson {

inline constexpr int StatusDone = 0;
inline constexpr int StatusFaulty = 1;   // placed and protected, but a question file would fail a test
inline constexpr int StatusRefused = 2;  // nothing was changed, or a file could not be made

struct LessonRequest {
    std::string folder;
    std::vector<std::string> files;  // vopros<N>.txt in any case; empty: the sample banks, when asked
    std::string samples;             // the folder of the sample banks; empty: none asked for
    std::string group = std::string(exam::LabGroupName);
    bool listable = false;           // 2755: students may list the folder
    bool force = false;              // question files already there are replaced
    bool answers = true;             // the answers record otvety.txt is kept or made as well
};

// Copies the question files (or, asked for, the samples) into the folder
// (made if missing) under their lower-case names, keeps or makes an empty
// ball.txt (and otvety.txt unless `answers` is off) and the folder of
// pending results ball.d (kept with what it holds), and gives them and the
// folder the group and the modes of a lesson: folder 2751 (2755 when
// listable), vopros<N>.txt 0640, ball.txt and otvety.txt 0660, ball.d 2770.
// Refuses before changing
// anything when the user is not in the group, a file is missing or would be
// replaced without `force`, or no question file is named and no samples
// are asked for. The package's samples make a lesson for trying the
// program out only: anyone who has the package reads their answers, and
// `out` says so when a file placed is one of them. What was done goes to
// `out`, every refusal and warning to `err`, in Russian.
int PrepareLesson(const LessonRequest& request, std::ostream& out, std::ostream& err);

}  // namespace examlesson
