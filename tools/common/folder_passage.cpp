// What others could reach in a folder once they may pass through it.
#include "tools/common/folder_passage.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/file_id.h"

namespace tools {

namespace {

// Two names of one folder, compared as the same folder on the disk.
bool SameFolder(const std::string& a, const std::string& b) {
    // stat follows links, so a link to a folder counts as that folder. If either name cannot be
    // looked up, the two are taken as different.
    struct stat one {};
    struct stat other {};
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 && tui::SameFile(one, other);
}

}  // namespace

std::optional<std::string> ReachableByName(const std::string& folder, const std::string& towards) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return std::nullopt;
    std::optional<std::string> first;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        // readdir promises no order, so the smallest name so far is kept: from "b", "a", "c", all
        // reachable, "b" is taken, then "a", and "c" is passed over before its lstat.
        if (name == "." || name == ".." || (first && name >= *first)) continue;
        const std::string path = (std::filesystem::path(folder) / name).string();
        struct stat info {};
        // lstat does not follow links, so a symbolic link is neither a file nor a folder below and
        // is never reported.
        if (::lstat(path.c_str(), &info) != 0) continue;
        // Only the bits for others count: a folder of mode 0711 is reachable though it cannot be
        // listed, a file of mode 0640 is not.
        const bool reachable = (S_ISREG(info.st_mode) && (info.st_mode & S_IROTH) != 0) ||
                               (S_ISDIR(info.st_mode) && (info.st_mode & S_IXOTH) != 0);
        if (reachable && !SameFolder(path, towards)) first = name;
    }
    return first;
}

std::string LessonsFolderBeside(const std::string& closed) {
    // Worked out on the text alone, so the folder need not exist. A bare "moi" has an empty parent
    // and gives "uroki".
    std::filesystem::path path = std::filesystem::path(closed).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();  // "moi/" is "moi"
    const std::filesystem::path lessons = path.parent_path() / "uroki";
    return (lessons == path ? path.parent_path() / "uroki-exam" : lessons).string();
}

bool IsHomeFolder(const std::string& folder) {
    // An unset or empty HOME, or one naming another folder, leaves the decision to the user list.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0' && SameFolder(folder, home))
        return true;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr && SameFolder(folder, entry->pw_dir);
}

}  // namespace tools
