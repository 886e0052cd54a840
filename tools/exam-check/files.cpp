// Reading question files whole and writing converted ones atomically.
#include "tools/exam-check/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tui/system_calls.h"

namespace examcheck {

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and tells whether that worked; the descriptor is gone either way.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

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

}  // namespace

FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        result.error = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.error = EISDIR;
        return result;
    }
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(file.Get(), block.data(), block.size()); });
        if (got == 0) break;
        if (got < 0) {
            result.error = errno;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    return result;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

FileWrite WriteWholeFile(const std::string& path, std::string_view bytes, bool replace) {
    if (!replace && Exists(path)) return {WriteOutcome::AlreadyExists, EEXIST};
    std::string temporary = path + ".exam-check-XXXXXX";
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) return {WriteOutcome::Failed, errno};
    const mode_t mode = NewFileMode(path);
    const bool written = tui::WriteFully(file.Get(), bytes) && ::fchmod(file.Get(), mode) == 0 && ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!file.Close() || !written) {
        const int err = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return {WriteOutcome::Failed, err};
    }
    const int err = replace ? (::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : errno)
                            : TakeNameIfFree(temporary, path);
    if (err == 0) return {WriteOutcome::Written, 0};
    ::unlink(temporary.c_str());
    if (err == EEXIST) return {WriteOutcome::AlreadyExists, err};
    return {WriteOutcome::Failed, err};
}

std::string FileErrorText(int error) {
    switch (error) {
        case ENOENT: return "нет такого файла";
        case EACCES:
        case EPERM: return "нет права доступа";
        case EISDIR: return "это папка, а не файл";
        case ENOTDIR: return "в пути не папка";
        case ENOSPC: return "диск заполнен";
        case EROFS: return "диск только для чтения";
        default: break;
    }
    return std::strerror(error);
}

}  // namespace examcheck
