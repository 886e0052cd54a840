// Reading and writing whole files, joining paths and naming file errors in Russian.
#include "tools/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/system_error_words.h"
#include "tui/system_calls.h"

namespace tools {

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool Descriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

int ReadToEnd(int fd, std::string& bytes, std::size_t largest) {
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(fd, block.data(), block.size()); });
        if (got == 0) return 0;
        if (got < 0) return errno;
        // Looked at while reading too: a file may grow meanwhile.
        if (static_cast<std::size_t>(got) > largest - std::min(largest, bytes.size())) return FileTooLarge;
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

FileRead ReadWholeFile(const std::string& path, std::size_t largest) {
    FileRead result;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) {
        result.error = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        result.error = errno;
    else if (S_ISDIR(info.st_mode))
        result.error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        result.error = NotRegularFile;
    else if (static_cast<std::uintmax_t>(info.st_size) > largest)
        result.error = FileTooLarge;
    else
        result.error = ReadToEnd(file.Get(), result.bytes, largest);
    if (result.error != 0) result.bytes.clear();
    return result;
}

std::string FileErrorText(int error) {
    switch (error) {
        case NotRegularFile: return NotRegularFileText("устройство, канал или сокет");
        case FileTooLarge: return "файл слишком большой";
        default: return exam::SystemErrorText(error);
    }
}

std::string NotRegularFileText(std::string_view instead) {
    std::string text = "это не обычный файл";
    if (!instead.empty()) text.append(", а ").append(instead);
    return text;
}

namespace {

bool ExistsAt(int folder, const std::string& name) {
    struct stat info {};
    return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Nothing has the name yet, or a regular file has it (not a link to one).
bool NewNameOrRegularFile(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return true;  // the write fails on its own
    return S_ISREG(info.st_mode);
}

// The mode of the file `name` replaces, or what the umask allows of rw-rw-rw-.
mode_t ModeForNewFile(int folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, 0) == 0) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A hidden name beside `name` that nothing has: ".<name>.exam-<pid>-<n>",
// made and opened for writing, owner only. The descriptor, or -1 with errno.
int CreateTemporary(int folder, const std::string& name, std::string& temporary) {
    const std::size_t slash = name.rfind('/');
    const std::string before = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (unsigned n = 0;; ++n) {
        temporary = before + "." + base + ".exam-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST || n >= 100) return fd;
    }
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

}  // namespace

FileWrite WriteWholeFile(int folder, const std::string& name, std::string_view bytes, const NewFile& form) {
    using Replace = NewFile::Replace;
    if (form.replace != Replace::Anything && !NewNameOrRegularFile(folder, name))
        return {WriteOutcome::NotRegularFile, 0};
    if (form.replace == Replace::Nothing && ExistsAt(folder, name)) return {WriteOutcome::AlreadyExists, EEXIST};
    std::string temporary;
    Descriptor file(CreateTemporary(folder, name, temporary));
    if (file.Get() < 0) return {WriteOutcome::Failed, errno, WriteStep::Create};
    const auto fail = [&](int error, WriteStep step) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return FileWrite{WriteOutcome::Failed, error, step};
    };
    const mode_t mode = form.mode ? *form.mode : ModeForNewFile(folder, name);
    if ((form.group && ::fchown(file.Get(), static_cast<uid_t>(-1), *form.group) != 0) ||
        ::fchmod(file.Get(), mode) != 0)
        return fail(errno, WriteStep::Protect);
    errno = ENOSPC;  // what a write that takes nothing means
    const bool written = tui::WriteFully(file.Get(), bytes) && ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!file.Close() || !written) return fail(written ? errno : writeError, WriteStep::Write);
    // A last look right before the name is taken: rename replaces whatever
    // stands there, a link or a device as well.
    if (form.replace == Replace::RegularFile && !NewNameOrRegularFile(folder, name)) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return {WriteOutcome::NotRegularFile, 0};
    }
    const int err = form.replace == Replace::Nothing
                        ? TakeNameIfFree(folder, temporary, name)
                        : (::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno);
    if (err == 0) return {WriteOutcome::Written, 0};
    ::unlinkat(folder, temporary.c_str(), 0);
    if (err == EEXIST) return {WriteOutcome::AlreadyExists, err};
    return {WriteOutcome::Failed, err, WriteStep::Name};
}

std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path;
    if (folder != ".") {
        path = folder;
        if (!path.empty() && !path.ends_with('/')) path += '/';
    }
    path += name;
    return path;
}

std::string_view BaseName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace tools
