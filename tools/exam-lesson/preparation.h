// The preparation of one lesson folder, the steps of PrepareLesson
// (lesson.h) as one object: the checks before anything changes
// (lesson_checks.cpp), the placing of the files and the folder's group and
// modes (lesson_placing.cpp), and the run with what is said at its end
// (lesson.cpp).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/lesson_modes.h"
#include "core/lesson_protection.h"
#include "tools/exam-lesson/lesson.h"

namespace examlesson {

namespace fs = std::filesystem;

inline constexpr mode_t QuestionMode = exam::LessonQuestionMode;
inline constexpr mode_t JournalMode = exam::LessonJournalMode;
inline constexpr mode_t FolderMode = exam::LessonFolderMode;
inline constexpr mode_t ListableFolderMode = exam::ListableLessonFolderMode;
inline constexpr mode_t PendingFolderMode = exam::LessonPendingFolderMode;

// What exam-lesson gives its folders and files breaks none of the rules the
// program and exam-check hold a protected lesson to.
static_assert(exam::ModeFaults(FolderMode, exam::LessonPlace::LessonFolder).None());
static_assert(exam::ModeFaults(ListableFolderMode, exam::LessonPlace::LessonFolder).None());
static_assert(exam::ModeFaults(PendingFolderMode, exam::LessonPlace::PendingFolder).None());
static_assert(exam::ModeFaults(QuestionMode, exam::LessonPlace::QuestionFile).None());
static_assert(exam::ModeFaults(JournalMode, exam::LessonPlace::Journal).None());
static_assert(exam::ModeFaults(JournalMode, exam::LessonPlace::AnswersRecord).None());

std::string LowerCase(std::string_view name);

// A mode as chmod takes it: 02751 is "2751", 0640 "0640".
std::string ModeText(mode_t mode);

// "vopros3.txt" for any case of it, nothing for another name.
std::optional<std::string> QuestionFileName(std::string_view name);

bool IsLessonName(std::string_view name);

struct Source {
    std::string path;
    std::string target;  // lower-case name in the folder
};

class Preparation {
public:
    Preparation(const LessonRequest& request, std::ostream& out, std::ostream& err)
        : request_(request), out_(out), err_(err) {}

    int Run();

private:
    bool Refuse(const std::string& message);

    bool FindGroup();

    // Only a member of the group can give a file to it (chgrp); root can too.
    bool CheckMembership();

    bool CollectSources();

    bool OpenFolder();

    // Whether `path` is the very file `there` describes.
    static bool IsFile(const struct stat& there, const std::string& path);

    bool SameFile(int dirFd, const std::string& name, const std::string& path) const;

    // A copy already there with the same bytes, as when the same lesson is
    // prepared again to mend its modes.
    bool SameContents(const Source& source) const;

    // Nothing is replaced unless asked: a teacher's own questions may stand there.
    bool CheckTargets();

    // This request's command line with `extra` options, up to the folder:
    // what a suggestion must repeat to run as printed.
    std::string CommandFor(const std::string& extra) const { return CommandFor(extra, request_.folder); }
    std::string CommandFor(const std::string& extra, const std::string& folder) const;

    // Gives an opened file the lesson's group and mode.
    bool Protect(int fd, const std::string& name, mode_t mode);

    std::optional<std::string> ReadQuestionFile(const std::string& path);

    // A copy under a temporary name that takes the target's place whole, with
    // the group and mode set before anyone could open it.
    bool PlaceQuestionFile(const Source& source);

    // The journal and the answers record are never emptied: what is already
    // in them stays.
    bool PlaceAppendedFile(std::string_view lessonName);

    bool NoPendingFolder(const std::string& name);

    // Something else under the pending folder's name is refused before
    // anything changes.
    bool CheckPendingFolder();

    // The folder of pending results: the program, with the group, creates
    // and renames files in it; students can neither list nor enter it. Made
    // where missing; one already there (with results not yet merged into
    // the journal, perhaps) keeps what it holds.
    bool PlacePendingFolder();

    bool ProtectFolder();

    // Whether the file is one of the package's samples, or a copy of one:
    // its bytes are those of the sample of its section.
    bool IsSample(const Source& source) const;

    // The package is anyone's to unpack: a lesson of its samples has its
    // answers open to all, whatever the modes given here.
    void SaySamplesArePublic();

    // Lesson files left from before, or in another case from a DOS disk, that
    // students could still read or change.
    void WarnAboutLeftovers();

    // Students must be able to pass through every folder above the lesson
    // (a home of mode 0700, Debian's default, keeps them out). Folders made
    // here get their modes from the umask; those already there are looked at.
    // A closed folder of the teacher's own that is not their home and holds
    // files others could read by name is not to be opened: such a folder is
    // kept closed for what is in it, their question files as a rule, and
    // the lesson goes into a folder of its own beside it.
    bool CheckPassage();

    // Why the closed folder stays closed, and the command that prepares the
    // lesson in a folder of lessons beside it instead.
    std::string KeepClosed(const fs::path& closed, const std::string& example) const;

    // Each question file in the lesson, read as the program reads it for its
    // section: what is wrong, in exam-check's words. Answers the faulty files.
    std::size_t CheckPlacedFiles();

    const LessonRequest& request_;
    std::ostream& out_;
    std::ostream& err_;
    gid_t gid_ = 0;
    std::vector<std::string> members_;
    std::vector<Source> sources_;
    int folderFd_ = -1;

public:
    ~Preparation() {
        if (folderFd_ >= 0) ::close(folderFd_);
    }
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;
};

}  // namespace examlesson
