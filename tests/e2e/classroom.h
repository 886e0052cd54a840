// The real users of a lab's root tests: a group of its own (the lab group),
// a teacher in it and a student outside it, all made for the test (names
// tagged with the process id) and removed with the object.
#pragma once

#include <sys/types.h>

#include <deque>
#include <string>

namespace e2e {

struct Account {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};

class Classroom {
public:
    Classroom();
    ~Classroom();
    Classroom(const Classroom&) = delete;
    Classroom& operator=(const Classroom&) = delete;

    bool Ready() const { return gid_ != 0 && teacher_.uid != 0 && student_.uid != 0; }
    const std::string& Group() const { return group_; }
    gid_t Gid() const { return gid_; }
    const Account& Teacher() const { return teacher_; }
    const Account& Student() const { return student_; }

    // Another student outside the group; empty name if useradd failed.
    const Account& AddClassmate();

    // A shell command run as `user`; its exit status.
    static int As(const Account& user, const std::string& command, std::string* output = nullptr);

private:
    static void Run(const std::string& command);
    Account MakeUser(const std::string& name, const std::string& options);

    std::string group_;
    gid_t gid_ = 0;
    Account teacher_;
    Account student_;
    std::deque<Account> classmates_;  // stay where they are as more come
};

}  // namespace e2e
