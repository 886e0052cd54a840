// The holders of a journal's lock read from the system's table of locks:
// only locks of that very file (device and inode), holders not waiters,
// each process once, and a holder's name that cannot act on a terminal.
#include "tools/exam-journal/lock_holders.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The two vectors run in parallel: shared[i] tells the lock of holders[i], so a row that expects
// nobody leaves both empty.
struct TableCase {
    const char* name;
    std::string locks;
    std::vector<pid_t> holders;
    std::vector<bool> shared;  // each holder's lock: shared (READ) or not
};

// The rows use this process and its parent because both are real processes while the test runs,
// which lets it also expect a program name and no stop for each holder found. Where one process
// has two locks, the first line decides: READ, then WRITE gives a single holder marked shared.
TEST(LockHolders, OnlyTheFilesOwnHoldersAreNamed) {
    struct stat journal {};
    // Device 8, 2 is written 08:02 in the rows, and the inode follows in decimal. The near misses
    // are 1310, which starts with the same digits as 131, and 08:12, which differs in the minor
    // number alone.
    journal.st_dev = makedev(8, 2);
    journal.st_ino = 131;
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    const std::vector<TableCase> cases = {
        {"SharedHolder", "1: FLOCK  ADVISORY  READ  " + self + " 08:02:131 0 EOF\n", {::getpid()}, {true}},
        {"ExclusiveHolderAndAWaiter",
         "1: FLOCK  ADVISORY  WRITE " + self + " 08:02:131 0 EOF\n1: -> FLOCK  ADVISORY  READ  " + parent +
             " 08:02:131 0 EOF\n",
         {::getpid()}, {false}},
        {"TwoHolders",
         "1: FLOCK  ADVISORY  READ  " + self + " 08:02:131 0 EOF\n2: FLOCK  ADVISORY  READ  " + parent +
             " 08:02:131 0 EOF\n",
         {::getpid(), ::getppid()}, {true, true}},
        {"OneProcessTwice",
         "1: FLOCK  ADVISORY  READ  " + self + " 08:02:131 0 EOF\n2: POSIX  ADVISORY  WRITE " + self +
             " 08:02:131 0 EOF\n",
         {::getpid()}, {true}},
        {"AnotherInode", "1: FLOCK  ADVISORY  READ  " + self + " 08:02:1310 0 EOF\n", {}, {}},
        {"AnotherDevice", "1: FLOCK  ADVISORY  READ  " + self + " 08:12:131 0 EOF\n", {}, {}},
        {"OpenFileDescriptionLockWithoutAProcess", "1: OFDLCK ADVISORY  READ  -1 08:02:131 0 EOF\n", {}, {}},
        {"EmptyTable", "", {}, {}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<pid_t> found;
        std::vector<bool> shared;
        for (const examjournal::LockHolder& holder : examjournal::LockHolders(journal, c.locks)) {
            found.push_back(holder.pid);
            shared.push_back(holder.shared);
            EXPECT_FALSE(holder.program.empty());
            EXPECT_FALSE(holder.stopped);
        }
        EXPECT_EQ(found, c.holders);
        EXPECT_EQ(shared, c.shared);
    }
}

TEST(LockHolders, TheTextNamesProgramProcessUserAndAStop) {
    // The second holder has an empty user and is not stopped, so its brackets hold the process
    // number alone, with no stray comma.
    const std::vector<examjournal::LockHolder> holders = {{4321, "exam", "ivanov", true}, {77, "vi", "", false}};
    EXPECT_EQ(examjournal::HoldersText(holders),
              "программа exam (процесс 4321, пользователь ivanov, остановлена), программа vi (процесс 77)");
}

}  // namespace
