/*
 * Finds the group of a protected install and words the advice for joining it. The group of a
 * setgid exam beside the running program comes first; a lookup by name in the group list is used
 * only when there is no such exam. Ids without a name are shown as numbers, so a message can still
 * be made.
 */
#include "tools/common/installed_group.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>

#include "core/lesson_protection.h"
#include "core/version.h"
#include "tools/common/files.h"

namespace tools {

std::optional<gid_t> InstalledLabGroup() {
    if (const std::optional<gid_t> group = SetgidExamGroup()) return group;
    if (const group* entry = ::getgrnam(std::string(exam::LabGroupName).c_str())) return entry->gr_gid;
    return std::nullopt;
}

std::optional<gid_t> SetgidExamGroup() {
    std::array<char, 4096> self{};
    // readlink adds no terminating zero, so the path is taken by the returned length. A tool at
    // "/opt/lab/tool" looks for "/opt/lab/exam".
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) {
        const std::string_view program(self.data(), static_cast<std::size_t>(length));
        const std::string exam = InFolder(FolderOf(program), "exam");
        struct stat info {};
        // The file's group says something about the install only with the setgid bit; without it,
        // any ordinary file has a group too.
        if (::stat(exam.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_ISGID) != 0)
            return info.st_gid;
    }
    return std::nullopt;
}

bool InGroup(gid_t group) { return ::getegid() == group || exam::SessionInGroup(group); }

std::string GroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) return entry->gr_name;
    return std::to_string(gid);
}

std::string UserName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) return entry->pw_name;
    return std::to_string(uid);
}

std::string AddUserCommand(const std::string& group) { return "sudo adduser " + UserName(::getuid()) + " " + group; }

std::string JoinLabGroupAdvice(const std::string& group) {
    return "попросите администратора добавить вас в группу командой «" + AddUserCommand(group) +
           "», затем выйдите из системы и войдите снова";
}

}  // namespace tools
