// Opening the lesson's files, the section's question file, the journal and
// the answers record: all the same way, so that the program takes each only
// as the lesson holds it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/lesson_name_match.h"

namespace exam {

enum class LessonFile : std::uint8_t { Questions, Journal, Answers };

struct OpenedLessonFile {
    int fd = -1;          // or -1 with errno set
    LessonFileName name;  // the name it stands under in the folder (BALL.TXT from a DOS disk as well)
    std::string refusal;  // why it was refused, for standard error; empty if it was not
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
// must be the lesson's; a question file that others may read is taken
// without a word to the student (the teacher's tools say it). The answers record
// is taken as the journal is, and is neither the question file nor the
// journal. The reason of a refusal
// goes to standard error at the program's end unless `noteRefusal` is
// false; it is in the result either way.
OpenedLessonFile OpenLessonFile(std::string_view wanted, LessonFile kind, int flags, bool noteRefusal = true);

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
