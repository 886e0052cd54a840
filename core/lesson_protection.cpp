/*
 * Judges a lesson's place in two layers: group, mode and student ownership come straight from the
 * stat, and the owner's standing is then added from the account databases. SessionInGroup asks the
 * running process instead, so its answer can differ from TeacherAccount's.
 */
#include "core/lesson_protection.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace exam {

Faults FaultsBesidesTheOwner(const struct stat& info, LessonPlace place, gid_t lab, std::optional<uid_t> student) {
    const bool folder = place == LessonPlace::LessonFolder || place == LessonPlace::PendingFolder;
    if (folder && !S_ISDIR(info.st_mode)) {
        Faults faults;
        faults.Add(Fault::NotAFolder);
        return faults;
    }
    Faults faults = ModeFaults(info.st_mode, place);
    if (info.st_gid != lab) faults.Add(Fault::NotTheLabGroup);
    if (student && info.st_uid == *student) faults.Add(Fault::TheStudentsOwn);
    return faults;
}

Faults ProtectionFaults(const struct stat& info, LessonPlace place, gid_t lab, std::optional<uid_t> student) {
    Faults faults = FaultsBesidesTheOwner(info, place, lab, student);
    // A non-folder keeps its single fault, and the account lookup is skipped.
    if (!faults.Has(Fault::NotAFolder) && !TeacherAccount(info.st_uid, lab)) faults.Add(Fault::OwnerNotATeacher);
    return faults;
}

bool TeacherAccount(uid_t account, gid_t lab) {
    if (account == 0) return true;
    const passwd* entry = ::getpwuid(account);
    // A uid without an account, such as a deleted user's, counts as no teacher.
    if (entry == nullptr) return false;
    // Checked apart because a group's member list usually omits accounts that have it as their
    // primary group.
    if (entry->pw_gid == lab) return true;
    const std::string_view name = entry->pw_name;
    const group* members = ::getgrgid(lab);
    if (members == nullptr) return false;
    for (char* const* member = members->gr_mem; *member != nullptr; ++member)
        if (name == *member) return true;
    return false;
}

bool SessionInGroup(gid_t group) {
    if (::getgid() == group) return true;
    // Asked for their number first: a session may hold more groups than any fixed table.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    // Only the first `got` entries are filled: with count 3 and got 2, searching the zeroed third
    // would falsely match group 0.
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

}  // namespace exam
