// A system call that fails on one file, put into a program with LD_PRELOAD
// (this shared library is built for the tests only): the tests of a tool's
// steps make each step fail in turn and look at what is left.
// EXAM_FAIL_CALLS lists the calls that fail, space-separated, each as
// "call:file": the call one of read, write, pwrite, fsync, ftruncate, open
// (any open), create (an open that may create) or rename (a rename onto
// the name); the file the
// last part of its path (the open file's, the created one's, or the
// rename's new name), a trailing '*' standing for any rest. They fail with
// EXAM_FAIL_ERRNO (EIO by default), every time; every other call is made as
// it stands.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view Setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string_view LastPart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.ends_with('*')) return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

bool FailsOn(std::string_view call, std::string_view path) {
    const std::string_view name = LastPart(path);
    std::string_view calls = Setting("EXAM_FAIL_CALLS");
    while (!calls.empty()) {
        const std::size_t end = std::min(calls.find(' '), calls.size());
        const std::string_view item = calls.substr(0, end);
        calls.remove_prefix(std::min(end + 1, calls.size()));
        const std::size_t colon = item.find(':');
        if (colon != std::string_view::npos && item.substr(0, colon) == call && Matches(item.substr(colon + 1), name))
            return true;
    }
    return false;
}

// The path an open descriptor stands for.
std::string PathOf(int fd) {
    std::array<char, 4096> path{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t got = ::readlink(link.c_str(), path.data(), path.size());
    return got > 0 ? std::string(path.data(), static_cast<std::size_t>(got)) : std::string();
}

// -1 with the chosen errno, where `call` fails on `path`.
bool Fail(std::string_view call, std::string_view path) {
    if (!FailsOn(call, path)) return false;
    const std::string_view given = Setting("EXAM_FAIL_ERRNO");
    errno = given.empty() ? EIO : std::atoi(std::string(given).c_str());
    return true;
}

template <typename Call>
Call Real(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
    static const auto real = Real<ssize_t (*)(int, void*, size_t)>("read");
    if (Fail("read", PathOf(fd))) return -1;
    return real(fd, bytes, count);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (Fail("write", PathOf(fd))) return -1;
    return real(fd, bytes, count);
}

extern "C" ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (Fail("pwrite", PathOf(fd))) return -1;
    return real(fd, bytes, count, offset);
}

extern "C" int fsync(int fd) {
    static const auto real = Real<int (*)(int)>("fsync");
    if (Fail("fsync", PathOf(fd))) return -1;
    return real(fd);
}

extern "C" int ftruncate(int fd, off_t size) {
    static const auto real = Real<int (*)(int, off_t)>("ftruncate");
    if (Fail("ftruncate", PathOf(fd))) return -1;
    return real(fd, size);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    if (Fail("rename", to)) return -1;
    return real(fromFolder, from, toFolder, to);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    if (Fail("rename", to)) return -1;
    return real(from, to);
}

namespace {

// Whether an open of `path` with `flags` is to fail.
bool OpenFails(const char* path, int flags) { return ((flags & O_CREAT) != 0 && Fail("create", path)) || Fail("open", path); }

}  // namespace

extern "C" int openat(int folder, const char* path, int flags, ...) {
    static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    va_end(rest);
    if (OpenFails(path, flags)) return -1;
    return real(folder, path, flags, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    va_end(rest);
    if (OpenFails(path, flags)) return -1;
    return real(path, flags, mode);
}
