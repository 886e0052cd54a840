// The lab group: held as the saved group only, taken around the lesson
// files' opens and the commit and merge of the result in the pending folder,
// given up for good after the merge attempt. This file is all of the program's code
// that runs with a group the student does not have.
#include "core/lab_group.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tui/program_exit.h"
#include "base/system_calls.h"
#include "base/text.h"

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

tui::Text<512> Refusal;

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

// A teacher: root, or a member of the lab group (its own group or one of its
// groups in the group database).
bool TeacherAccount(uid_t owner) {
    if (owner == 0) return true;
    const passwd* account = ::getpwuid(owner);
    if (account == nullptr) return false;
    if (account->pw_gid == Group.lab) return true;
    const struct group* lab = ::getgrgid(Group.lab);
    if (lab == nullptr) return false;
    for (char* const* member = lab->gr_mem; *member != nullptr; ++member)
        if (std::strcmp(*member, account->pw_name) == 0) return true;
    return false;
}

constexpr std::string_view MadeByExamLesson = ": тест нужно запускать в папке урока, которую учитель готовит командой exam-lesson";

}  // namespace

void LeaveLabGroup() {
    gid_t real = 0, effective = 0, saved = 0;
    if (::getresgid(&real, &effective, &saved) != 0 || effective == real) return;
    if (::setresgid(static_cast<gid_t>(-1), real, static_cast<gid_t>(-1)) != 0) {
        constexpr std::string_view message = "exam: не удалось отказаться от прав группы программы\n";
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

bool LessonFilesChecked() { return Group.foreign; }

int OpenLessonFolder() {
    return tui::RetryInterrupted([] { return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); });
}

namespace {

// The checks of a folder students must not have put anything into: the
// lab group, owned by root or a teacher (not the user), not writable by
// others; `what` names it ("текущая папка", "папка результатов ball.d"),
// `remedy` says who makes it.
std::string_view FolderRefusal(int folder, std::string_view what, std::string_view owner, std::string_view remedy,
                               mode_t groupNeeds) {
    struct stat info {};
    const auto refuse = [&](std::string_view why) {
        Refusal.Assign(what);
        Refusal.Append(why);
        Refusal.Append(remedy);
        return std::string_view(Refusal);
    };
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode)) return refuse(" недоступна");
    if (info.st_gid != Group.lab) {
        Refusal.Assign(what);
        Refusal.Append(" не принадлежит группе ");
        AppendGroupName(Group.lab);
        Refusal.Append(remedy);
        return Refusal;
    }
    if (info.st_uid == ::getuid()) return refuse(" — ваша собственная, а не папка урока");
    if ((info.st_mode & S_IWOTH) != 0) return refuse(" открыта для записи всем");
    if ((info.st_mode & groupNeeds) != groupNeeds) return refuse(" закрыта для группы программы");
    if (!TeacherAccount(info.st_uid)) {
        Refusal.Assign(owner);
        Refusal.Append(" не состоит в группе ");
        AppendGroupName(Group.lab);
        Refusal.Append(remedy);
        return Refusal;
    }
    return {};
}

}  // namespace

std::string_view LessonFolderRefusal(int folder) {
    if (!LessonFilesChecked()) return {};
    return FolderRefusal(folder, "текущая папка", "владелец текущей папки", MadeByExamLesson, 0);
}

std::string_view PendingFolderRefusal(int folder) {
    if (!LessonFilesChecked()) return {};
    return FolderRefusal(folder, "папка результатов ball.d", "владелец папки результатов ball.d",
                         ": её готовит учитель командой exam-lesson для этой папки урока", S_IRWXG);
}

LabGroupTaken::LabGroupTaken() : taken_(Group.held) {
    if (taken_) SetEffectiveGroup(Group.lab);
}

LabGroupTaken::~LabGroupTaken() {
    if (taken_ && Group.held) SetEffectiveGroup(Group.user);
}

int OpenWithLabGroup(int folder, const char* name, int flags) {
    flags = (flags & ~(O_CREAT | O_TRUNC | O_EXCL | O_TMPFILE)) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (LessonFilesChecked()) flags |= O_NOFOLLOW;
    if (Group.held) SetEffectiveGroup(Group.lab);
    const int fd = tui::RetryInterrupted([&] { return ::openat(folder, name, flags); });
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
    if (!LessonFilesChecked()) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refuse(name, "не удалось узнать, чей это файл");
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

bool ProtectedInstall() {
    if (Group.setgid) return true;
    struct stat program {};
    return ::stat("/proc/self/exe", &program) == 0 && (program.st_mode & S_ISGID) != 0 &&
           program.st_gid != ::getgid();
}

void GiveUpLabGroup() {
    if (!Group.held) return;
    if (::setresgid(Group.user, Group.user, Group.user) != 0) std::abort();
    Group.held = false;
}

}  // namespace exam
