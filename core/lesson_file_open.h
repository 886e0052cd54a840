// Opening the lesson's two files, the section's question file and the
// journal: both the same way, so that the program takes either only as the
// lesson holds it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string_view>

#include "core/lesson_name_match.h"

namespace exam {

enum class LessonFile : std::uint8_t { Questions, Journal };

struct OpenedLessonFile {
    int fd = -1;          // or -1 with errno set
    LessonFileName name;  // the name it stands under in the folder (BALL.TXT from a DOS disk as well)
};

// Finds `wanted` in the folder the program was started in (as FindLessonFile
// does) and opens it relative to that folder with the lab group around the
// open, never creating it. Refused, as a file that may not be used (EPERM,
// the reason noted for standard error), is what is no such file of the
// lesson: a folder or a FIFO (a FIFO would wait for a writer, or take the
// line with no one to read it); a device as the question file (it never
// ends), while a device stays a journal for a practice room that keeps no
// results (ball.txt linked to /dev/null) where files are not checked; the
// journal as the question file, or the question file as the journal. Where
// the files are checked (a protected install run by a student) the folder
// must be a lesson folder, a link under the name is refused, and the file
// must be the lesson's.
OpenedLessonFile OpenLessonFile(std::string_view wanted, LessonFile kind, int flags);

// What the name `name` of the folder the program was started in stands for
// now, as OpenLessonFile would take it (a link not followed where files are
// checked): 0, or the errno.
int LessonFileIdentity(std::string_view name, struct stat& info);

// Whether the files are checked and the folder the program was started in
// is no lesson folder: then no lesson file is opened at all.
bool OutsideALessonFolder();

// Forgets the question file of the test, as at program start.
void ForgetLessonFiles();

}  // namespace exam
