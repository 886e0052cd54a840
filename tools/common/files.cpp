// Reading whole files, joining paths and naming file errors in Russian.
#include "tools/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/system_error_words.h"
#include "base/system_calls.h"

namespace tools {

Descriptor::~Descriptor() {
    // A negative number means nothing is held: a failed open, a descriptor moved away, or one that
    // Close has already closed.
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed first, since its number is lost once fd_ is overwritten.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool Descriptor::Close() {
    // fd_ is cleared whatever close answers, so the destructor cannot close the number again after
    // the system has given it to another file. With nothing held, close(-1) fails and this gives
    // false.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

// Bytes already in `bytes` count towards `largest`, and a block over the limit is refused before
// it is appended. The subtraction cannot wrap below zero: with a limit of 100 and 90 bytes held
// the room is 10, so a read of 11 fails; with 120 held the room is 0. After a failure the earlier
// blocks stay in `bytes`.
FileError ReadToEnd(int fd, std::string& bytes, std::size_t largest) {
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(fd, block.data(), block.size()); });
        if (got == 0) return {};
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
    // Asked of the open descriptor, not of the path, so the type and size are those of the file
    // being read even if the name is replaced meanwhile.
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
    // ReadToEnd may fail after some blocks, and part of a file must not pass for the whole.
    if (result.error) result.bytes.clear();
    return result;
}

std::string FileErrorText(FileError error) {
    switch (error.Reason()) {
        case FileError::Refusal::NotRegularFile: return NotRegularFileText("устройство, канал или сокет");
        case FileError::Refusal::TooLarge: return "файл слишком большой";
        case FileError::Refusal::None: break;
    }
    return exam::SystemErrorText(error.SystemError());
}

std::string WriteErrorText(FileError error) {
    const std::string words = FileErrorText(error);
    switch (error.SystemError()) {
        case ENOSPC: return words + " — освободите место на диске и повторите";
        case EDQUOT: return words + " — удалите ненужные файлы или попросите администратора увеличить квоту";
        case EFBIG:
            return words + ": для файлов задан предел размера (ulimit -f), место на диске тут ни при чём — попросите "
                           "администратора поднять предел";
        default: return words;
    }
}

std::string NotRegularFileText(std::string_view instead) {
    std::string text = "это не обычный файл";
    if (!instead.empty()) text.append(", а ").append(instead);
    return text;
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
    // "/ball.txt" has its slash at 0 and keeps it, giving "/"; "a/b.txt" gives "a".
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string ShownFolder(const std::string& folder) {
    if (folder != ".") return folder;
    std::array<char, 4096> path{};
    // getcwd fails when the path does not fit the array or the folder has been removed; "." is
    // then shown as it is.
    return ::getcwd(path.data(), path.size()) != nullptr ? std::string(path.data()) : folder;
}

}  // namespace tools
