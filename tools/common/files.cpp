// Reading whole files and naming file errors in Russian.
#include "tools/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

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
        case ENOENT: return "нет такого файла";
        case EACCES:
        case EPERM: return "нет права доступа";
        case EISDIR: return "это папка, а не файл";
        case ENOTDIR: return "в пути не папка";
        case ENOSPC: return "диск заполнен";
        case EDQUOT: return "исчерпана квота на диске";
        case EFBIG: return "файл больше, чем разрешено";
        case EROFS: return "диск только для чтения";
        case NotRegularFile: return "это не обычный файл, а устройство, канал или сокет";
        case FileTooLarge: return "файл слишком большой";
        default: break;
    }
    return std::strerror(error);
}

}  // namespace tools
