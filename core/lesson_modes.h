// The modes of a protected install's lesson folder: exam is setgid to the
// lab group (LabGroupName in the generated core/version.h), which alone reads
// the question files and writes the journal, so students reach them only
// through the program. exam-lesson gives a folder these, and exam-check looks
// for them.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace exam {

inline constexpr mode_t LessonFolderMode = 02751;          // students enter, cannot list
inline constexpr mode_t ListableLessonFolderMode = 02755;  // students enter and list
inline constexpr mode_t LessonQuestionMode = 0640;
inline constexpr mode_t LessonJournalMode = 0660;
// The pending results' folder: the program creates and renames files in it
// with the group; students can neither list it nor enter it.
inline constexpr mode_t LessonPendingFolderMode = 02770;

}  // namespace exam
