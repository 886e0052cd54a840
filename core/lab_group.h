// The group of a protected lab install, and the only code that uses it.
//
// In a protected install `exam` is setgid to a system group (exam) that owns
// the lesson's question files (mode 0640) and its journal (0660): students
// can reach them only through the program. The program keeps that group as
// its saved group alone, takes it as its effective group just around the
// opens of those two files, and gives it up for good once the journal line is
// written. The terminal, the screens and the reading of the questions all run
// with the student's own group.
//
// An exam that is not setgid has no group to take: every call here is then a
// plain open, and no file is checked.
#pragma once

#include <string_view>

namespace exam {

// The very first step of the program: the effective group back to the real
// one, the lab group kept as the saved group. Ends the process (status 1,
// a line on standard error) if the system refuses.
void LeaveLabGroup();

// Opens a file of the lesson folder with the lab group around the open, and
// only there. Never creates a file and never blocks on a FIFO or a device:
// the open is made without waiting and the descriptor set to waiting I/O
// afterwards. The descriptor, or -1 with errno set.
int OpenWithLabGroup(const char* name, int flags);

// Why an opened lesson file may not be used, in a line for standard error
// (UTF-8, beginning with `name`); empty when it may. Only a program that runs
// with a group its user (not root) does not have checks anything: the file
// must then be a regular file of that group, not the user's own, that others
// cannot write, so that a student cannot hand the program files of their own
// making.
std::string_view LabFileRefusal(int fd, std::string_view name);

// Whether the program was started setgid to a group other than the user's
// own: a protected install, whose lesson files have that group and the modes
// exam-lesson gives them. Stays true after the group is given up.
bool ProtectedInstall();

// Gives the lab group up for good: real, effective and saved group become the
// user's own. After it no file can be opened with the group again.
void GiveUpLabGroup();

}  // namespace exam
