// The group of a protected lab install, and the only code that uses it.
//
// In a protected install `exam` is setgid to a system group (exam) that owns
// the lesson's question files (mode 0640) and its journal (0660): students
// can reach them only through the program. The program keeps that group as
// its saved group alone, takes it as its effective group just around the
// opens of those files and the steps in the folder of pending results that
// commit and merge the test's result (LabGroupTaken), and gives it up for
// good after the merge attempt. The terminal, the screens and the reading of the questions all run
// with the student's own group.
//
// An exam that is not setgid has no group to take: every call here is then a
// plain open, and no file is checked.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string_view>

#include "core/lesson_protection.h"

namespace exam {

// The very first step of the program: the effective group back to the real
// one, the lab group kept as the saved group. Ends the process (status 1,
// a line on standard error) if the system refuses.
void LeaveLabGroup();

// Whether the lesson's files are checked: the program runs with a group its
// user (not root) does not have, so that it could open what the user cannot.
// Then the lesson is the folder the program was started in and only it, and
// only when that folder is a lesson folder (LessonFolderRefusal); its files
// are opened relative to it without following a link, and each must be a
// file of the lesson (LabFileRefusal).
bool LessonFilesChecked();

// The folder the program was started in, opened anew for each lesson file
// (the process never changes its folder, so it is always the same folder,
// also when it was renamed meanwhile): the descriptor, or -1 with errno set.
int OpenLessonFolder();

// Why the folder `folder` (a descriptor of OpenLessonFolder) is no lesson
// folder, in a line for standard error; empty when it is one, and always
// empty when files are not checked. A lesson folder has the lab group, is
// owned by root or by a member of that group (a teacher), not by the user,
// and others cannot write it: no student can have put anything into it.
std::string_view LessonFolderRefusal(int folder);

// Why the folder of pending results `folder` (a descriptor of the lesson
// folder's PendingFolderName, opened without following a link) may not be
// used, in a line for standard error; empty when it may, and always empty
// when files are not checked. Checked as the lesson folder is (the lab
// group, owned by root or a teacher, not the user, not writable by others),
// and the group must be able to create files in it: the program makes each
// test's result file there with the group, and no student can reach them.
std::string_view PendingFolderRefusal(int folder);

// The refusal of LessonFolderRefusal (`place` LessonFolder) or
// PendingFolderRefusal (PendingFolder) for a folder `info` of the lab group
// `lab` to the user `user`, where files are checked: the rules of
// core/lesson_protection.h the program holds a folder to, in its words.
std::string_view FolderRefusalOf(const struct stat& info, LessonPlace place, gid_t lab, uid_t user);

// The lab group as the effective group while the object lives, where it is
// held: around the steps that create, rename and remove files in the
// pending folder (the commit of a result and its merge), which the folder's
// protection keeps from the student's own group.
class LabGroupTaken {
public:
    LabGroupTaken();
    ~LabGroupTaken();
    LabGroupTaken(const LabGroupTaken&) = delete;
    LabGroupTaken& operator=(const LabGroupTaken&) = delete;

private:
    bool taken_ = false;
};

// Opens the file `name` of the lesson folder `folder` with the lab group
// around the open, and only there; when files are checked, a link under the
// name is not followed (ELOOP). Never creates a file and never blocks on a
// FIFO or a device: the open is made without waiting and the descriptor set
// to waiting I/O afterwards. The descriptor, or -1 with errno set.
int OpenWithLabGroup(int folder, const char* name, int flags);

// Why an opened lesson file (the lesson's `place`) may not be used, in a
// line for standard error (UTF-8, beginning with `name`); empty when it
// may, and always empty when files are not checked. The file must be of the
// lab group, not the user's own, and others must not be able to write it,
// so that a student cannot hand the program files of their own making.
std::string_view LabFileRefusal(int fd, std::string_view name, LessonPlace place);

// The same for a file `info`, with the lab group `lab` and the user `user`,
// where files are checked.
std::string_view LabFileRefusalOf(const struct stat& info, std::string_view name, LessonPlace place, gid_t lab,
                                  uid_t user);

// Whether this is a protected install: the program was started setgid to a
// group other than the user's own, or its file is setgid so (run where the
// setgid bit is not applied, as under a debugger, it is the same install
// with the same lesson folders). Its lesson files have that group and the
// modes exam-lesson gives them. Stays true after the group is given up.
bool ProtectedInstall();

// Gives the lab group up for good: real, effective and saved group become the
// user's own. After it no file can be opened with the group again.
void GiveUpLabGroup();

}  // namespace exam
