// The group of a protected install, as the teacher's tools find it: the
// group the exam beside them is setgid to, or else the group named as the
// install names it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tools {

std::optional<gid_t> InstalledLabGroup();

// The group of the exam beside the running tool when that exam is setgid:
// the install is a protected one for sure.
std::optional<gid_t> SetgidExamGroup();

// Whether the running user is in `group` now (the session's groups: one
// added since the login is not there yet).
bool InGroup(gid_t group);

// A group's name, or its number when the system has no name for it.
std::string GroupName(gid_t gid);

// The user's own name, for the commands a message tells them to run.
std::string UserName(uid_t uid);

// The command with which the administrator adds the running user to `group`:
// "sudo adduser <user> <group>".
std::string AddUserCommand(const std::string& group);

// The advice for a teacher outside the lab group who meets a lesson file of
// it: to ask the administrator to add them, and to log in again.
std::string JoinLabGroupAdvice(const std::string& group);

}  // namespace tools
