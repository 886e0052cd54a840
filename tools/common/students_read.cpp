#include "tools/common/students_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "core/shell_word.h"
#include "tools/common/installed_group.h"

namespace tools {

std::vector<OpenEntry> OpenToStudents(const std::string& folder) {
    std::vector<OpenEntry> open;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return open;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    if (!listing) {
        ::close(fd);
        return open;
    }
    struct stat place {};
    const std::optional<gid_t> lab = InstalledLabGroup();
    if (::fstat(fd, &place) != 0 || !lab || place.st_gid != *lab) return open;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool readable = S_ISREG(info.st_mode) && (info.st_mode & S_IROTH) != 0;
        const bool enterable = S_ISDIR(info.st_mode) && (info.st_mode & (S_IROTH | S_IXOTH)) != 0;
        if (readable || enterable) open.push_back({name, info.st_mode & 07777, S_ISDIR(info.st_mode)});
    }
    std::sort(open.begin(), open.end(), [](const OpenEntry& a, const OpenEntry& b) { return a.name < b.name; });
    return open;
}

std::string CloseCommand(const std::vector<std::string>& paths) {
    std::string command = "chmod o-rwx";
    for (const std::string& path : paths) command += " " + exam::ShellWord(path);
    return command;
}

}  // namespace tools
