// Who holds a file's lock, from the system's table of locks (/proc/locks,
// readable by all) and each holder's own entries in /proc: so that a
// teacher whose archive cannot have the journal learns which program keeps
// it, whose it is, and whether it is stopped.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace examjournal {

struct LockHolder {
    pid_t pid = 0;
    std::string program;  // as the process names itself, e.g. "exam"
    std::string user;     // its owner's name, or number
    bool stopped = false;
    bool shared = false;  // a shared lock (LOCK_SH): one that appends straight into the file takes it
};

// The processes holding a lock of any kind on the file `file` (its device
// and inode) in the table `locks` (the text of /proc/locks).
std::vector<LockHolder> LockHolders(const struct stat& file, std::string_view locks);

// The same from the running system.
std::vector<LockHolder> LockHolders(const struct stat& file);

// "программа exam (процесс 4321, пользователь ivanov, остановлена)", the
// holders joined by commas.
std::string HoldersText(const std::vector<LockHolder>& holders);

}  // namespace examjournal
