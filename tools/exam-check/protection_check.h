// The protection of a protected lesson's folders and files, in the
// teacher's words: each place held to the rules the program holds it to
// (core/lesson_protection.h), with the command that mends what breaks them.
// Whatever the program refuses to a student is an error here; so is what
// gives the answers or the grades away.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "tools/exam-check/lesson_findings.h"

namespace examcheck {

// The lesson folder itself, `place` its stat, in an install whose exam has
// the group `lab`: one of another group was not prepared for it.
void CheckLessonFolderItself(const std::string& folder, const struct stat& place, gid_t lab, Findings& findings);

// The folder of pending results in the lesson folder `folder`, looked at
// without following a link.
void CheckPendingFolder(const std::string& folder, gid_t lab, Findings& findings);

// The same for what stands as it at the path `pending`, `info` its lstat.
void CheckPendingFolderInfo(const std::string& pending, const struct stat& info, gid_t lab, Findings& findings);

// A question file, or the journal when `journal`, of a protected lesson.
void CheckProtectedFile(const std::string& path, const struct stat& info, gid_t lab, bool journal, Findings& findings);

// The answers record of a protected lesson: whether it is as it must be
// (nothing was found).
bool CheckProtectedRecord(const std::string& record, const struct stat& info, gid_t lab, Findings& findings);

// What is said of an answers record the program cannot keep.
inline constexpr std::string_view RecordLost = " — ответы тестов не будут сохраняться (результаты в журнал записываются); ";

}  // namespace examcheck
