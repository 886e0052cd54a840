// Reading question files whole and writing converted ones atomically.
#include "tools/exam-check/question_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/lesson_modes.h"
#include "tui/system_calls.h"

namespace examcheck {

namespace {

using tools::Descriptor;

// The permissions a new file gets: those of the file it replaces, or what
// the umask allows of rw-rw-rw-.
mode_t NewFileMode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary file its final name without replacing what is there: a
// hard link fails if the name is taken. Where the file system has no hard
// links, a rename after a last look has to do.
int TakeNameIfFree(const std::string& temporary, const std::string& path) {
    if (::link(temporary.c_str(), path.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return 0;
    }
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP && err != EXDEV && err != EMLINK) return err;
    if (Exists(path)) return EEXIST;
    return ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno;
}

// Nothing has the name yet, or a regular file has it (not a link to one).
bool NewNameOrRegularFile(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return true;  // nothing there, or the write fails on its own
    return S_ISREG(info.st_mode);
}

}  // namespace

FileRead ReadQuestionFile(const std::string& path) { return tools::ReadWholeFile(path, LargestQuestionFile); }

std::string ReadErrorText(int error) {
    switch (error) {
        case tools::FileTooLarge:
            return "файл больше " + std::to_string(LargestQuestionFile / (1024 * 1024)) +
                   " МБ, а файлы вопросов не бывают такими большими; проверьте, тот ли это файл";
        case ENOENT: return FileErrorText(error) + "; проверьте имя файла и папку";
        case EACCES:
        case EPERM:
            return FileErrorText(error) +
                   "; проверяйте под той учётной записью, под которой готовили урок, или дайте право чтения (chmod a+r)";
        case EISDIR: return FileErrorText(error) + "; файлу вопросов нужно имя, которое не занято папкой";
        case tools::NotRegularFile: return FileErrorText(error) + "; файл вопросов должен быть обычным файлом";
        default: break;
    }
    return FileErrorText(error);
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileWrite WriteWholeFile(const std::string& path, std::string_view bytes, bool replace,
                         std::optional<gid_t> lessonGroup) {
    if (!NewNameOrRegularFile(path)) return {WriteOutcome::NotRegularFile, 0};
    if (!replace && Exists(path)) return {WriteOutcome::AlreadyExists, EEXIST};
    std::string temporary = path + ".exam-check-XXXXXX";
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) return {WriteOutcome::Failed, errno};
    // The temporary file is the user's alone (mkstemp) until it has its group and mode.
    const mode_t mode = lessonGroup ? exam::LessonQuestionMode : NewFileMode(path);
    const bool grouped = !lessonGroup || ::fchown(file.Get(), static_cast<uid_t>(-1), *lessonGroup) == 0;
    const bool written = grouped && tui::WriteFully(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0 &&
                         ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!file.Close() || !written) {
        const int err = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return {WriteOutcome::Failed, err};
    }
    // A last look right before the name is taken: rename replaces whatever
    // stands there, a link or a device as well.
    if (replace && !NewNameOrRegularFile(path)) {
        ::unlink(temporary.c_str());
        return {WriteOutcome::NotRegularFile, 0};
    }
    const int err = replace ? (::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno)
                            : TakeNameIfFree(temporary, path);
    if (err == 0) return {WriteOutcome::Written, 0};
    ::unlink(temporary.c_str());
    if (err == EEXIST) return {WriteOutcome::AlreadyExists, err};
    return {WriteOutcome::Failed, err};
}

}  // namespace examcheck
