// A share that stops answering, for the end-to-end tests: a FUSE file system
// that passes every call through to a folder, except that a write to a file
// whose name ends in ".now" (a running test's status) never returns, as a
// write to a network share whose server has gone does. Like a wait on an NFS
// or SMB server, it ends only when the writing process is killed (the
// kernel's interrupt of the request, which it answers). The first such write
// makes the file named by the third argument, so a test knows the stall
// happened.
//
//   exam_stalled_share SOURCE MOUNTPOINT STALLED_MARK
//
// Runs in the foreground until it is killed; the test unmounts it after.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string source;
std::string stalledMark;

std::string Real(const char* path) { return source + path; }

int Result(int value) { return value < 0 ? -errno : value; }

int GetAttr(const char* path, struct stat* info, fuse_file_info*) { return Result(::lstat(Real(path).c_str(), info)); }

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    DIR* folder = ::opendir(Real(path).c_str());
    if (folder == nullptr) return -errno;
    while (const dirent* entry = ::readdir(folder)) fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{});
    ::closedir(folder);
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    const int fd = ::open(Real(path).c_str(), file->flags & ~O_NOFOLLOW);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* file) {
    const int fd = ::open(Real(path).c_str(), file->flags & ~O_NOFOLLOW, mode);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* bytes, std::size_t size, off_t offset, fuse_file_info* file) {
    return Result(static_cast<int>(::pread(static_cast<int>(file->fh), bytes, size, offset)));
}

int Write(const char* path, const char* bytes, std::size_t size, off_t offset, fuse_file_info* file) {
    if (std::string_view(path).ends_with(".now")) {
        const int mark = ::open(stalledMark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (mark >= 0) ::close(mark);
        while (fuse_interrupted() == 0) ::pause();  // the server never answers
        return -EINTR;
    }
    return Result(static_cast<int>(::pwrite(static_cast<int>(file->fh), bytes, size, offset)));
}

int Release(const char*, fuse_file_info* file) { return Result(::close(static_cast<int>(file->fh))); }
int Fsync(const char*, int, fuse_file_info* file) { return Result(::fsync(static_cast<int>(file->fh))); }
int Unlink(const char* path) { return Result(::unlink(Real(path).c_str())); }
int Rename(const char* from, const char* to, unsigned int) { return Result(::rename(Real(from).c_str(), Real(to).c_str())); }
int MakeFolder(const char* path, mode_t mode) { return Result(::mkdir(Real(path).c_str(), mode)); }
int RemoveFolder(const char* path) { return Result(::rmdir(Real(path).c_str())); }
int ChangeMode(const char* path, mode_t mode, fuse_file_info*) { return Result(::chmod(Real(path).c_str(), mode)); }
int ChangeOwner(const char* path, uid_t uid, gid_t gid, fuse_file_info*) {
    return Result(::lchown(Real(path).c_str(), uid, gid));
}
int Truncate(const char* path, off_t size, fuse_file_info* file) {
    return Result(file != nullptr ? ::ftruncate(static_cast<int>(file->fh), size) : ::truncate(Real(path).c_str(), size));
}
int Times(const char* path, const timespec times[2], fuse_file_info*) {
    return Result(::utimensat(AT_FDCWD, Real(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}
int StatFs(const char* path, struct statvfs* info) { return Result(::statvfs(Real(path).c_str(), info)); }
int Access(const char* path, int mode) { return Result(::access(Real(path).c_str(), mode)); }
int Flock(const char*, fuse_file_info* file, int operation) {
    return Result(::flock(static_cast<int>(file->fh), operation));
}

// The kernel's interrupt of a request reaches the thread serving it as a
// signal, which ends its pause.
void* Init(fuse_conn_info*, fuse_config* config) {
    config->intr = 1;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    source = argv[1];
    stalledMark = argv[3];
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.release = Release;
    operations.fsync = Fsync;
    operations.unlink = Unlink;
    operations.rename = Rename;
    operations.mkdir = MakeFolder;
    operations.rmdir = RemoveFolder;
    operations.chmod = ChangeMode;
    operations.chown = ChangeOwner;
    operations.truncate = Truncate;
    operations.utimens = Times;
    operations.statfs = StatFs;
    operations.access = Access;
    operations.flock = Flock;
    // In the foreground, many threads (a stalled write holds one), other
    // users let in with the kernel's own permission checks.
    char name[] = "exam_stalled_share";
    char foreground[] = "-f";
    char options[] = "-o";
    char allow[] = "allow_other,default_permissions";
    char* arguments[] = {name, foreground, options, allow, argv[2], nullptr};
    return fuse_main(5, arguments, &operations, nullptr);
}
