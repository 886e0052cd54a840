// A test's own pending file: made with its room at the start, written and
// committed by rename at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/pending.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

bool NoReservationHere(int err) { return err == EOPNOTSUPP || err == ENOSYS || err == EINVAL || err == ENODEV; }

}  // namespace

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

int CommitPending(int pendingFolder, int temporary, std::string_view id, std::string_view bytes) {
    const ssize_t written = RetryInterrupted([&] { return ::pwrite(temporary, bytes.data(), bytes.size(), 0); });
    if (written < 0) return errno;
    // A write that came up short leaves a file that is never committed.
    if (static_cast<std::size_t>(written) != bytes.size()) return ENOSPC;
    if (RetryInterrupted([&] { return ::fsync(temporary); }) != 0) return errno;
    const std::string from(PendingName(id, PendingTemporarySuffix).View());
    const std::string to(PendingName(id, PendingCommittedSuffix).View());
    if (::renameat(pendingFolder, from.c_str(), pendingFolder, to.c_str()) != 0) return errno;
    // The rename is the commit; the folder's sync makes it last. A sync the
    // folder refuses (some shares) leaves the commit made all the same.
    RetryInterrupted([&] { return ::fsync(pendingFolder); });
    return 0;
}

}  // namespace exam
