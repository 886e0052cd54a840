// The lab group: held as the saved group only, taken around the lesson
// files' opens and the commit and merge of the result in the pending folder,
// given up for good after the merge attempt. This file is all of the program's code
// that runs with a group the student does not have.
#include "core/lab_group.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/lesson_protection.h"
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

// The last refusal's line, whole (a group's name may be long, and not ASCII).
std::string Refusal;

// Changing only the effective group: to the real group it cannot fail, and
// if it ever did the program must not go on with the lab group in force.
void SetEffectiveGroup(gid_t group) {
    if (::setresgid(static_cast<gid_t>(-1), group, static_cast<gid_t>(-1)) != 0 && group == Group.user) std::abort();
}

void AppendGroupName(gid_t gid) {
    if (const group* entry = ::getgrgid(gid)) {
        Refusal += entry->gr_name;
        return;
    }
    Refusal += tui::Decimal(gid).View();
}

std::string_view Refuse(std::string_view name, std::string_view why) {
    Refusal = name;
    Refusal += ": ";
    Refusal += why;
    return Refusal;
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
    Group = {real, effective, true, ::getuid() != 0 && !SessionInGroup(effective), true};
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

// How a folder is named in its refusal: `what` names it ("текущая папка",
// "папка результатов ball.d"), `owner` its owner, `remedy` says who makes it.
struct FolderWords {
    std::string_view what;
    std::string_view owner;
    std::string_view remedy;
};

constexpr FolderWords LessonFolderWords{"текущая папка", "владелец текущей папки", MadeByExamLesson};
constexpr FolderWords PendingFolderWords{"папка результатов ball.d", "владелец папки результатов ball.d",
                                         ": её готовит учитель командой exam-lesson для этой папки урока"};

// A folder that cannot be looked at is refused as one that is not there.
struct stat FolderInfo(int folder) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) info.st_mode = 0;
    return info;
}

}  // namespace

std::string_view FolderRefusalOf(const struct stat& info, LessonPlace place, gid_t lab, uid_t user) {
    const FolderWords words = place == LessonPlace::LessonFolder ? LessonFolderWords : PendingFolderWords;
    const auto refuse = [&](std::string_view why) {
        Refusal = words.what;
        Refusal += why;
        Refusal += words.remedy;
        return std::string_view(Refusal);
    };
    // "<who> не принадлежит группе exam…", "<who> не состоит в группе exam…"
    const auto outsideGroup = [&](std::string_view who, std::string_view how) {
        Refusal = who;
        Refusal += how;
        AppendGroupName(lab);
        Refusal += words.remedy;
        return std::string_view(Refusal);
    };
    // What students could have put into a folder is all the program asks
    // about it; that they can enter it or list it is the teacher's to hear
    // from exam-check.
    const Faults faults = ProtectionFaults(info, place, lab, user);
    if (faults.Has(Fault::NotAFolder)) return refuse(" недоступна");
    if (faults.Has(Fault::NotTheLabGroup)) return outsideGroup(words.what, " не принадлежит группе ");
    if (faults.Has(Fault::TheStudentsOwn)) return refuse(" — ваша собственная, а не папка урока");
    if (faults.Has(Fault::WritableByAll)) return refuse(" открыта для записи всем");
    if (faults.Has(Fault::ClosedToTheGroup)) return refuse(" закрыта для группы программы");
    if (faults.Has(Fault::OwnerNotATeacher)) return outsideGroup(words.owner, " не состоит в группе ");
    return {};
}

std::string_view LessonFolderRefusal(int folder) {
    if (!LessonFilesChecked()) return {};
    return FolderRefusalOf(FolderInfo(folder), LessonPlace::LessonFolder, Group.lab, ::getuid());
}

std::string_view PendingFolderRefusal(int folder) {
    if (!LessonFilesChecked()) return {};
    return FolderRefusalOf(FolderInfo(folder), LessonPlace::PendingFolder, Group.lab, ::getuid());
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

std::string_view LabFileRefusalOf(const struct stat& info, std::string_view name, LessonPlace place, gid_t lab,
                                  uid_t user) {
    // What the group may do with the file its open has found already; that
    // others may read it, or who owns it, is the teacher's to hear from
    // exam-check.
    const Faults faults = FaultsBesidesTheOwner(info, place, lab, user);
    if (faults.Has(Fault::NotTheLabGroup)) {
        Refuse(name, "файл не группы ");
        AppendGroupName(lab);
        Refusal += ": урок готовит учитель командой exam-lesson";
        return Refusal;
    }
    if (faults.Has(Fault::WritableByAll))
        return Refuse(name, "этот файл могут менять все; урок готовит учитель командой exam-lesson");
    if (faults.Has(Fault::TheStudentsOwn)) return Refuse(name, "это ваш собственный файл, а не файл урока");
    return {};
}

std::string_view LabFileRefusal(int fd, std::string_view name, LessonPlace place) {
    if (!LessonFilesChecked()) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Refuse(name, "не удалось узнать, чей это файл");
    return LabFileRefusalOf(info, name, place, Group.lab, ::getuid());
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
