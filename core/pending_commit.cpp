// A test's own pending file: made with its room at the start, written and
// committed by rename at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "core/pending.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

bool NoReservationHere(int err) { return err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == ENODEV; }

}  // namespace

// A write past the file size limit would end the program (SIGXFSZ) or take
// only part of the bytes: the limit goes as high as it may, the signal is
// ignored, and what still does not fit fails as a whole (the reservation
// or the write says EFBIG) and is taken back.
void RaiseFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}

int ReserveAtEnd(int fd, off_t bytes) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return 0;
    if (RetryInterrupted([&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, info.st_size, bytes); }) == 0) return 0;
    return NoReservationHere(errno) ? 0 : errno;
}

int CreatePendingTemporary(int pendingFolder, std::string_view id, mode_t mode) {
    const std::string name(PendingName(id, PendingTemporarySuffix).View());
    const int fd = RetryInterrupted([&] {
        return ::openat(pendingFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                        mode);
    });
    if (fd < 0) return -1;
    // The mode as asked, whatever the umask took away.
    ::fchmod(fd, mode);
    if (const int err = ReserveAtEnd(fd, PendingReserve)) {
        ::close(fd);
        ::unlinkat(pendingFolder, name.c_str(), 0);
        errno = err;
        return -1;
    }
    return fd;
}

int WritePending(int temporary, std::string_view bytes) {
    RaiseFileSizeLimit();
    // A write that came up short leaves a file that is never committed.
    return tui::WriteFullyAt(temporary, bytes, 0) ? 0 : errno;
}

int CommitWritten(int pendingFolder, int temporary, std::string_view id) {
    if (RetryInterrupted([&] { return ::fsync(temporary); }) != 0) return errno;
    const std::string from(PendingName(id, PendingTemporarySuffix).View());
    const std::string to(PendingName(id, PendingCommittedSuffix).View());
    if (::renameat(pendingFolder, from.c_str(), pendingFolder, to.c_str()) != 0) return errno;
    // The rename is the commit; the folder's sync makes it last. A sync the
    // folder refuses (some shares) leaves the commit made all the same.
    RetryInterrupted([&] { return ::fsync(pendingFolder); });
    return 0;
}

int CommitPending(int pendingFolder, int temporary, std::string_view id, std::string_view bytes) {
    if (const int err = WritePending(temporary, bytes)) return err;
    return CommitWritten(pendingFolder, temporary, id);
}

}  // namespace exam
