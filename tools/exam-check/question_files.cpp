// Reading question files whole and writing converted ones in one piece.
#include "tools/exam-check/question_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/lesson_modes.h"

namespace examcheck {

FileRead ReadQuestionFile(const std::string& path) { return tools::ReadWholeFile(path, LargestQuestionFile); }

std::string ReadErrorText(tools::FileError error) {
    // The reader's own refusals are worded first. None leaves this switch, and the system's error
    // code decides below.
    switch (error.Reason()) {
        case tools::FileError::Refusal::TooLarge:
            // Whole megabytes: the division drops a remainder, so a limit that is not a multiple
            // of 1024 * 1024 would be shown too low.
            return "файл больше " + std::to_string(LargestQuestionFile / (1024 * 1024)) +
                   " МБ, а файлы вопросов не бывают такими большими; проверьте, тот ли это файл";
        case tools::FileError::Refusal::NotRegularFile:
            return FileErrorText(error) + "; файл вопросов должен быть обычным файлом";
        case tools::FileError::Refusal::None: break;
    }
    switch (error.SystemError()) {
        case ENOENT: return FileErrorText(error) + "; проверьте имя файла и папку";
        case EACCES:
        case EPERM:
            return FileErrorText(error) +
                   "; проверяйте под той учётной записью, под которой готовили урок (право чтения для всех открыло "
                   "бы ответы ученикам)";
        case EISDIR: return FileErrorText(error) + "; файлу вопросов нужно имя, которое не занято папкой";
        default: break;
    }
    return FileErrorText(error);
}

// Follows symbolic links, so a link to a folder counts as a folder. A failed stat, for a missing
// path or another reason, gives false.
bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Looks at the name itself, so a link whose target is missing still exists here, though
// IsDirectory answers false for it.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileWrite WriteQuestionFile(const std::string& path, std::string_view bytes, bool replace,
                            std::optional<gid_t> lessonGroup) {
    tools::NewFile form;
    form.replace = replace ? tools::NewFile::Replace::RegularFile : tools::NewFile::Replace::Nothing;
    // Without a lesson group `rights` keeps NewFile's default.
    if (lessonGroup) form.rights = tools::FileRights{exam::LessonQuestionMode, lessonGroup};
    return tools::WriteWholeFile(AT_FDCWD, path, bytes, form);
}

}  // namespace examcheck
