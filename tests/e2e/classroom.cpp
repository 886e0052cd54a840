/*
 * Makes throwaway system accounts through shell commands and reads their ids back from the user
 * database. Creation never reports failure itself: a failed lookup leaves a zero id or empty name,
 * which Ready() and the destructor test. Commands can then be run as any of these accounts.
 */
#include "tests/e2e/classroom.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"

namespace e2e {

Classroom::Classroom() {
    const std::string tag = std::to_string(::getpid());
    group_ = "exg" + tag;
    // Comes before the teacher's account, since useradd -G accepts only a group that exists.
    Run("groupadd " + group_);
    teacher_ = MakeUser("ext" + tag, "-G " + group_);
    student_ = MakeUser("exs" + tag, "");
    const struct group* entry = ::getgrnam(group_.c_str());
    gid_ = entry != nullptr ? entry->gr_gid : 0;
}

Classroom::~Classroom() {
    for (const Account* user : {&teacher_, &student_})
        if (!user->name.empty()) RunShell("userdel " + user->name + " 2>/dev/null");
    for (const Account& user : classmates_)
        if (!user.name.empty()) RunShell("userdel " + user.name + " 2>/dev/null");
    RunShell("groupdel " + group_ + " 2>/dev/null");
}

const Account& Classroom::AddClassmate() {
    // The number is the count before the push, so names run n0, n1; a failed account still takes
    // its number.
    classmates_.push_back(MakeUser("exc" + std::to_string(::getpid()) + "n" + std::to_string(classmates_.size()), ""));
    return classmates_.back();
}

int Classroom::As(const Account& user, const std::string& command, std::string* output) {
    int status = 0;
    // The redirection stands outside the quoted command, so runuser's own errors land in the
    // output too.
    const std::string out = RunShell("runuser -u " + user.name + " -- sh -c " + ShellQuoted(command) + " 2>&1", &status);
    if (output) *output = out;
    return status;
}

// Tests running side by side change the user database at once, and its
// lock may be held for a moment: a few tries.
void Classroom::Run(const std::string& command) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int status = 0;
        RunShell(command + " >/dev/null 2>&1", &status);
        // After five failures it returns silently, about a second later; callers find out by
        // lookup.
        if (status == 0) return;
        ::usleep(200'000);
    }
}

Account Classroom::MakeUser(const std::string& name, const std::string& options) {
    Run("useradd --no-create-home --home-dir /nonexistent --shell /bin/sh --user-group " + options + " " + name);
    Account user;
    if (const passwd* entry = ::getpwnam(name.c_str())) user = {name, entry->pw_uid, entry->pw_gid};
    return user;
}

}  // namespace e2e
