// Preparing a lesson folder: the question files copied in, the journal and
// the answers record kept or made, the folder of pending results, and the
// folder's own group and mode.
#include "tools/exam-lesson/preparation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "core/lesson_name_match.h"
#include "tools/common/files.h"
#include "tools/common/installed_group.h"
#include "tools/common/new_file.h"

namespace examlesson {

// Puts the lesson's files in place and hands them to the lab group. The steps work through
// folderFd_ and gid_, so the folder must be open and the group found before any of them runs.
// Question files are copied or, if they already are the lesson's own, just given their rights; the
// journal, the answers record and the pending folder are kept when present and made when missing.
// Protect is the shared last step for what is already open, and it gives the lesson folder its
// final mode too.
bool Preparation::Protect(int fd, const std::string& name, mode_t mode) {
    // The owner stays as it is (-1). The group goes first: with the mode set first, the file's old
    // group would have the new group rights for a moment, and a change of group may clear the
    // setgid bit.
    if (::fchown(fd, static_cast<uid_t>(-1), gid_) != 0 || ::fchmod(fd, mode) != 0)
        return Refuse(name + ": не удаётся сменить группу или права: " + tools::FileErrorText(errno));
    return true;
}

// An empty result means the refusal has already been reported, so the caller just stops.
std::optional<std::string> Preparation::ReadQuestionFile(const std::string& path) {
    tools::FileRead read = tools::ReadWholeFile(path, tools::LargestQuestionFile);
    if (read.error == 0) return std::move(read.bytes);
    const std::string largest = std::to_string(tools::LargestQuestionFile / (1024 * 1024));
    Refuse(path + ": " +
           (read.error == tools::FileTooLarge ? "больше " + largest + " МБ — это не файл вопросов"
                                               : "не удаётся прочитать: " + tools::FileErrorText(read.error)));
    return std::nullopt;
}

bool Preparation::PlaceQuestionFile(const Source& source) {
    // The source may be the lesson's own file, as when a command names files in the folder to mend
    // their modes. There is nothing to copy then, and the contents are left alone.
    if (SameFile(folderFd_, source.target, source.path)) {
        const tools::Descriptor fd(::openat(folderFd_, source.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        return fd.Get() >= 0 ? Protect(fd.Get(), source.target, QuestionMode)
                          : Refuse(source.target + ": " + tools::FileErrorText(errno));
    }
    const auto bytes = ReadQuestionFile(source.path);
    if (!bytes) return false;
    tools::NewFile form;
    form.replace = tools::NewFile::Replace::Anything;  // what stood there was refused or allowed before
    form.rights = tools::FileRights{QuestionMode, gid_};
    const tools::FileWrite write = tools::WriteWholeFile(folderFd_, source.target, *bytes, form);
    if (write.outcome == tools::WriteOutcome::Written) return true;
    if (write.outcome == tools::WriteOutcome::OtherUsersFile)
        return Refuse(source.target + ": " + tools::OtherUsersFileText(write.owner, "файл вопросов"));
    const std::string error = tools::WriteErrorText(write.error);
    if (write.step == tools::WriteStep::Create)
        return Refuse(source.target + ": не удаётся записать в папку: " + error);
    // A failure to set rights or to write gives two messages, the cause here and then the line
    // that the file was not written; a failure to create the file has returned with one.
    if (write.step == tools::WriteStep::Protect)
        Refuse(source.target + ": не удаётся сменить группу или права: " + error);
    if (write.step == tools::WriteStep::Write) Refuse(source.target + ": ошибка записи: " + error);
    return Refuse(source.target + ": не записан: " + error);
}

bool Preparation::PlaceAppendedFile(std::string_view lessonName) {
    const std::string name(lessonName);
    // Without O_TRUNC or O_CREAT an existing journal keeps its contents. O_NONBLOCK and O_NOCTTY
    // matter if something else has the name: opening a device should not wait or take over the
    // terminal.
    int fd = ::openat(folderFd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A file is made only when the name is free. A symbolic link, even a dangling one, fails with
    // ELOOP because of O_NOFOLLOW and goes on to the refusal below.
    if (fd < 0 && errno == ENOENT) fd = tools::CreateClosedFile(folderFd_, name, {JournalMode, gid_}, O_RDWR);
    const tools::Descriptor journal(fd);
    if (fd < 0) return Refuse(name + ": не удаётся открыть или создать: " + tools::FileErrorText(errno));
    struct stat info {};
    // The checks look at the opened file, not at the name again, so what is checked is exactly
    // what Protect changes.
    if (::fstat(fd, &info) != 0) return Refuse(name + ": " + tools::FileErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return Refuse(name + ": " + tools::NotRegularFileText("устройство, канал или сокет") +
                      " — группа и права ему не назначаются; удалите его и повторите команду");
    // An owner can change a file's mode back at will, so a journal owned by somebody else could
    // not be kept closed.
    if (info.st_uid != ::geteuid())
        return Refuse(name + ": файл принадлежит другому пользователю (" + tools::UserName(info.st_uid) +
                      ") — группа и права ему не назначаются; удалите его и повторите команду");
    return Protect(fd, name, JournalMode);
}

bool Preparation::PlacePendingFolder() {
    const std::string name(exam::PendingFolderName);
    // EEXIST is no proof of a folder, as a file or link gives it too. The open below tells them
    // apart, which also covers an entry that changed after CheckPendingFolder.
    if (::mkdirat(folderFd_, name.c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(name + ": не удаётся создать папку: " + tools::FileErrorText(errno));
    const tools::Descriptor pending(
        ::openat(folderFd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (pending.Get() < 0) {
        if (errno == ENOTDIR || errno == ELOOP) return NoPendingFolder(name);
        return Refuse(name + ": не удаётся открыть папку: " + tools::FileErrorText(errno));
    }
    return Protect(pending.Get(), name, PendingFolderMode);
}

// Uses the descriptor from OpenFolder, so the mode lands on the folder the files went into; the
// path serves for the message.
bool Preparation::ProtectFolder() {
    return Protect(folderFd_, request_.folder, request_.listable ? ListableFolderMode : FolderMode);
}

}  // namespace examlesson
