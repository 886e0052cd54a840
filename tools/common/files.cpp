// Reading whole files and naming file errors in Russian.
#include "tools/common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "tui/system_calls.h"

namespace tools {

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

bool Descriptor::Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

int ReadToEnd(int fd, std::string& bytes) {
    std::array<char, 65536> block{};
    for (;;) {
        const ssize_t got = tui::RetryInterrupted([&] { return ::read(fd, block.data(), block.size()); });
        if (got == 0) return 0;
        if (got < 0) return errno;
        bytes.append(block.data(), static_cast<std::size_t>(got));
    }
}

FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        result.error = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        result.error = errno;
    else if (S_ISDIR(info.st_mode))
        result.error = EISDIR;
    else
        result.error = ReadToEnd(file.Get(), result.bytes);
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
        default: break;
    }
    return std::strerror(error);
}

}  // namespace tools
