// A model of a network share's appends, put into a program with LD_PRELOAD
// (this shared library is built for the tests only). An NFS or SMB client
// cannot append atomically: it places each O_APPEND write at the file's
// size as it saw it a moment before. Here every write() to a regular file
// open with O_APPEND reads the size, waits EXAM_SHARE_APPEND_DELAY_MS
// milliseconds (60 by default) and writes at that size, over whatever
// another process appended meanwhile. Locks work as on the share: flock()
// is left as it is.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using WriteCall = ssize_t (*)(int, const void*, size_t);

WriteCall RealWrite() {
    static const auto call = reinterpret_cast<WriteCall>(::dlsym(RTLD_NEXT, "write"));
    return call;
}

unsigned DelayMs() {
    const char* given = std::getenv("EXAM_SHARE_APPEND_DELAY_MS");
    return given == nullptr ? 60U : static_cast<unsigned>(std::strtoul(given, nullptr, 10));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat info {};
    if (flags < 0 || (flags & O_APPEND) == 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return RealWrite()(fd, bytes, count);
    const off_t seen = info.st_size;
    ::usleep(DelayMs() * 1000U);
    // Linux appends a pwrite on an O_APPEND descriptor whatever its offset:
    // the flag goes off for the write, as the client's write carries an offset.
    if (::fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0) return RealWrite()(fd, bytes, count);
    const ssize_t written = ::pwrite(fd, bytes, count, seen);
    const int err = errno;
    ::fcntl(fd, F_SETFL, flags);
    if (written >= 0) ::lseek(fd, seen + written, SEEK_SET);
    errno = err;
    return written;
}
