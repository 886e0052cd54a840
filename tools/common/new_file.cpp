// Making files closed to students from their first byte, and giving them
// their names whole.
#include "tools/common/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tools/common/installed_group.h"
#include "tools/common/files.h"
#include "base/system_calls.h"

namespace tools {

namespace {

// The lab group when the name's folder is of it.
std::optional<gid_t> LabGroupOfFolder(int folder, const std::string& name) {
    struct stat place {};
    const std::optional<gid_t> lab = InstalledLabGroup();
    if (!lab || ::fstatat(folder, FolderOf(name).c_str(), &place, 0) != 0 || place.st_gid != *lab) return std::nullopt;
    return lab;
}

FileRights RightsIn(int folder, const std::string& name, mode_t mode) {
    FileRights rights{mode, std::nullopt};
    const std::optional<gid_t> lab = LabGroupOfFolder(folder, name);
    // Only a member of the group (or root) can give a file to it; anyone
    // else's file stays the user's alone.
    if (lab && (::geteuid() == 0 || InGroup(*lab))) {
        rights.mode = mode | S_IRGRP;
        rights.group = lab;
    }
    return rights;
}

bool ExistsAt(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Gives the temporary file its final name without replacing what is there: a
// hard link fails if the name is taken. Where the file system has no hard
// links, a rename after a last look has to do.
int TakeNameIfFree(int folder, const std::string& temporary, const std::string& name) {
    if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return 0;
    }
    const int err = errno;
    if (err != EPERM && err != EOPNOTSUPP && err != EXDEV && err != EMLINK) return err;
    if (ExistsAt(folder, name)) return EEXIST;
    return ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

FileWrite Failure(FileError error, WriteStep step) { return {WriteOutcome::Failed, error, step, 0}; }

}  // namespace

bool InLabGroupFolder(int folder, const std::string& name) { return LabGroupOfFolder(folder, name).has_value(); }

FileRights ClosedRights(int folder, const std::string& name) { return RightsIn(folder, name, 0600); }

FileRights ReadableRights(int folder, const std::string& name) { return RightsIn(folder, name, 0644); }

FileWrite LookAtName(int folder, const std::string& name, NewFile::Replace replace) {
    using Replace = NewFile::Replace;
    struct stat info {};
    // Nothing there, or what cannot be looked at: the write fails on its own then.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {WriteOutcome::Written};
    if (replace != Replace::Anything && !S_ISREG(info.st_mode)) return {WriteOutcome::NotRegularFile};
    if (replace == Replace::Nothing) return {WriteOutcome::AlreadyExists, EEXIST};
    // A file another user made under the name (in /tmp, say) is theirs to
    // read: what the tool writes never goes into it, nor in its place.
    if (info.st_uid != ::geteuid()) return {WriteOutcome::OtherUsersFile, 0, WriteStep::Name, info.st_uid};
    return {WriteOutcome::Written};
}

int CreateClosedFile(int folder, const std::string& name, const FileRights& rights, int flags, WriteStep* failedAt) {
    const auto failed = [&](WriteStep step) {
        if (failedAt != nullptr) *failedAt = step;
        return -1;
    };
    const int fd = tui::RetryInterrupted([&] {
        return ::openat(folder, name.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    });
    if (fd < 0) return failed(WriteStep::Create);
    // The group first: a file that changes group keeps its mode, and the
    // mode is set whatever the umask let through.
    if ((rights.group && ::fchown(fd, static_cast<uid_t>(-1), *rights.group) != 0) || ::fchmod(fd, rights.mode) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(folder, name.c_str(), 0);
        errno = err;
        return failed(WriteStep::Protect);
    }
    return fd;
}

NewFileWriter::NewFileWriter(int folder, std::string name, const NewFile& form)
    : folder_(folder), name_(std::move(name)), form_(form), opened_(LookAtName(folder, name_, form.replace)) {
    if (opened_.outcome != WriteOutcome::Written) return;
    const FileRights rights = form.rights ? *form.rights : ClosedRights(folder, name_);
    // A hidden name beside the name that nothing has: ".<name>.exam-<pid>-<n>".
    const std::string folderName = FolderOf(name_);
    const std::string hiddenBase = "." + std::string(BaseName(name_)) + ".exam-" + std::to_string(::getpid()) + "-";
    for (unsigned n = 0;; ++n) {
        temporary_ = InFolder(folderName, hiddenBase + std::to_string(n));
        WriteStep step = WriteStep::Create;
        const int fd = CreateClosedFile(folder, temporary_, rights, O_WRONLY, &step);
        if (fd >= 0) {
            file_ = Descriptor(fd);
            return;
        }
        if (step != WriteStep::Create || errno != EEXIST || n >= 100) {
            opened_ = Failure(errno, step);
            temporary_.clear();
            return;
        }
    }
}

NewFileWriter::~NewFileWriter() { Discard(); }

void NewFileWriter::Discard() {
    if (file_.Get() >= 0) file_.Close();
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
}

void NewFileWriter::Write(std::string_view bytes) {
    if (file_.Get() < 0 || writeError_ != 0 || bytes.empty()) return;
    errno = ENOSPC;  // what a write that takes nothing means
    if (!tui::WriteFully(file_.Get(), bytes)) writeError_ = errno;
}

FileWrite NewFileWriter::Finish() {
    if (opened_.outcome != WriteOutcome::Written) return opened_;
    if (file_.Get() < 0) return Failure(EBADF, WriteStep::Write);
    if (writeError_ == 0 && ::fsync(file_.Get()) != 0) writeError_ = errno;
    if (!file_.Close() && writeError_ == 0) writeError_ = errno;
    if (writeError_ != 0) {
        Discard();
        return Failure(writeError_, WriteStep::Write);
    }
    // A last look right before the name is taken: rename replaces whatever
    // stands there, a link or another user's file as well.
    using Replace = NewFile::Replace;
    if (form_.replace != Replace::Nothing) {
        if (const FileWrite there = LookAtName(folder_, name_, form_.replace); there.outcome != WriteOutcome::Written) {
            Discard();
            return there;
        }
    }
    const int err = form_.replace == Replace::Nothing
                        ? TakeNameIfFree(folder_, temporary_, name_)
                        : (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0 ? 0 : errno);
    if (err == 0) {
        temporary_.clear();
        return {WriteOutcome::Written};
    }
    Discard();
    if (err == EEXIST) return {WriteOutcome::AlreadyExists, err};
    return Failure(err, WriteStep::Name);
}

FileWrite WriteWholeFile(int folder, const std::string& name, std::string_view bytes, const NewFile& form) {
    NewFileWriter writer(folder, name, form);
    writer.Write(bytes);
    return writer.Finish();
}

NewFileStream::NewFileStream(int folder, std::string name, const NewFile& form)
    : writer_(folder, std::move(name), form), buffer_(writer_), stream_(&buffer_) {}

FileWrite NewFileStream::Finish() {
    stream_.flush();
    return writer_.Finish();
}

NewFileStream::Buffer::Buffer(NewFileWriter& writer) : writer_(writer) {
    setp(bytes_.data(), bytes_.data() + bytes_.size());
}

void NewFileStream::Buffer::Drain() {
    writer_.Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
    setp(bytes_.data(), bytes_.data() + bytes_.size());
}

NewFileStream::Buffer::int_type NewFileStream::Buffer::overflow(int_type ch) {
    Drain();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int NewFileStream::Buffer::sync() {
    Drain();
    return 0;
}

std::string OtherUsersFileText(uid_t owner, std::string_view what) {
    return "файл с этим именем принадлежит другому пользователю (" + UserName(owner) + ") — " + std::string(what) +
           " не записан ни в него, ни на его место; укажите имя нового файла в своей папке";
}

}  // namespace tools
