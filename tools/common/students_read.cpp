/*
 * Lists the entries directly inside a folder whose mode bits admit others, and builds the chmod
 * command that takes those bits from given paths. Both listings share one scan; one of them first
 * requires the folder to have the lab group. A folder that cannot be opened or examined gives an
 * empty list, just like one with nothing open.
 */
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

namespace {

std::vector<OpenEntry> OpenEntries(const std::string& folder, bool onlyInALesson) {
    std::vector<OpenEntry> open;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return open;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(fd), ::closedir);
    // A failed fdopendir leaves the descriptor to be closed here; after success closedir closes it
    // with the listing.
    if (!listing) {
        ::close(fd);
        return open;
    }
    struct stat place {};
    if (::fstat(fd, &place) != 0) return open;
    if (onlyInALesson) {
        const std::optional<gid_t> lab = InstalledLabGroup();
        if (!lab || place.st_gid != *lab) return open;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // Links are not followed, so they match neither kind below and are left out.
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool readable = S_ISREG(info.st_mode) && (info.st_mode & S_IROTH) != 0;
        // Either bit is enough: 0711 hides the names, yet a known name inside can still be
        // reached.
        const bool enterable = S_ISDIR(info.st_mode) && (info.st_mode & (S_IROTH | S_IXOTH)) != 0;
        if (readable || enterable) open.push_back({name, info.st_mode & 07777, S_ISDIR(info.st_mode)});
    }
    std::sort(open.begin(), open.end(), [](const OpenEntry& a, const OpenEntry& b) { return a.name < b.name; });
    return open;
}

}  // namespace

std::vector<OpenEntry> OpenToOthers(const std::string& folder) { return OpenEntries(folder, false); }

std::vector<OpenEntry> OpenToStudents(const std::string& folder) { return OpenEntries(folder, true); }

std::string CloseCommand(const std::vector<std::string>& paths) {
    // Owner and group bits stay: 0644 becomes 0640.
    std::string command = "chmod o-rwx";
    for (const std::string& path : paths) command += " " + exam::ShellWord(path);
    return command;
}

}  // namespace tools
