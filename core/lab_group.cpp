// The lab group: held as the saved group only, taken around two opens, given
// up for good after the journal line. This file is all of the program's code
// that runs with a group the student does not have.
#include "core/lab_group.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "tui/program_exit.h"
#include "tui/system_calls.h"
#include "tui/text.h"

namespace exam {

namespace {

struct LabGroupState {
    gid_t user = 0;       // the real group: the student's own
    gid_t lab = 0;        // the group the program is setgid to
    bool held = false;    // the lab group is the saved group
    bool foreign = false; // the user is not a member of it: files are checked
    bool setgid = false;  // started with that group: a protected install
};

LabGroupState Group;

tui::Text<256> Refusal;

bool UserIsMember(gid_t group) {
    if (::getgid() == group) return true;
    std::array<gid_t, 256> groups{};
    const int count = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    return false;
}

// Changing only the effective group: to the real group it cannot fail, and
// if it ever did the program must not go on with the lab group in force.
void SetEffectiveGroup(gid_t group) {
    if (::setresgid(static_cast<gid_t>(-1), group, static_cast<gid_t>(-1)) != 0 && group == Group.user) std::abort();
}

void AppendGroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) {
        Refusal.Append(entry->gr_name);
        return;
    }
    Refusal.Append(tui::Decimal(gid));
}

std::string_view Refuse(std::string_view name, std::string_view why) {
    Refusal.Assign(name);
    Refusal.Append(": ");
    Refusal.Append(why);
    return Refusal;
}

}  // namespace

void LeaveLabGroup() {
    gid_t real = 0, effective = 0, saved = 0;
    if (::getresgid(&real, &effective, &saved) != 0 || effective == real) return;
    if (::setresgid(static_cast<gid_t>(-1), real, static_cast<gid_t>(-1)) != 0) {
        constexpr std::string_view message = "exam: не удалось оставить группу программы\n";
        tui::WriteFully(STDERR_FILENO, message);
        ::_exit(1);
    }
    // Root could open every file without the group: there is nothing to guard.
    Group = {real, effective, true, ::getuid() != 0 && !UserIsMember(effective), true};
    // Changing the effective group leaves the process undumpable unless the
    // system says otherwise (fs.suid_dumpable = 1, for debugging): then the
    // student could read the answers out of its memory, and it must not open
    // the lesson's files at all.
    if (Group.foreign && ::prctl(PR_GET_DUMPABLE) == 1) {
        GiveUpLabGroup();
        tui::NoteOnLeaving("exam: система разрешает отладку программ с группой (fs.suid_dumpable = 1), "
                           "поэтому файлы урока не открываются");
    }
}

int OpenWithLabGroup(const char* name, int flags) {
    flags = (flags & ~(O_CREAT | O_TRUNC | O_EXCL | O_TMPFILE)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (Group.held) SetEffectiveGroup(Group.lab);
    const int fd = tui::RetryInterrupted([&] { return ::open(name, flags); });
    const int err = errno;
    if (Group.held) SetEffectiveGroup(Group.user);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string_view LabFileRefusal(int fd, std::string_view name) {
    if (!Group.held || !Group.foreign) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refuse(name, "не удалось узнать, чей это файл");
    if (!S_ISREG(info.st_mode)) return Refuse(name, "не обычный файл (ссылка на устройство, канал или папку)");
    if (info.st_gid != Group.lab) {
        Refuse(name, "файл не группы ");
        AppendGroupName(Group.lab);
        Refusal.Append(": урок готовит учитель командой exam-lesson");
        return Refusal;
    }
    if ((info.st_mode & S_IWOTH) != 0) return Refuse(name, "этот файл могут менять все; урок готовит учитель командой exam-lesson");
    if (info.st_uid == ::getuid()) return Refuse(name, "это ваш собственный файл, а не файл урока");
    return {};
}

bool ProtectedInstall() { return Group.setgid; }

void GiveUpLabGroup() {
    if (!Group.held) return;
    if (::setresgid(Group.user, Group.user, Group.user) != 0) std::abort();
    Group.held = false;
}

}  // namespace exam
