#include "tools/exam-journal/lock_holders.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/shown_text.h"
#include "tools/common/installed_group.h"

namespace examjournal {

namespace {

// A line of /proc/locks: "1: FLOCK  ADVISORY  READ  4321 08:02:131 0 EOF";
// a waiter's has "->" after the number and holds nothing.
struct LockLine {
    pid_t pid = 0;
    std::string file;  // "MAJOR:MINOR:INODE", the device numbers in hexadecimal
    bool shared = false;
};

bool ParseLockLine(const std::string& text, LockLine& line) {
    std::istringstream in(text);
    std::string number, kind, mode, access;
    if (!(in >> number >> kind)) return false;
    if (kind == "->") return false;
    if (!(in >> mode >> access >> line.pid >> line.file) || line.pid <= 0) return false;
    line.shared = access == "READ";
    return true;
}

// The key is compared as text, so it must match the table's form exactly: major 8, minor 2 and
// inode 131 give "08:02:131". The width lasts for one output only and is set twice, while the fill
// stays; the inode needs the return to decimal.
std::string FileKey(const struct stat& file) {
    std::ostringstream key;
    key << std::hex;
    key.width(2);
    key.fill('0');
    key << major(file.st_dev) << ':';
    key.width(2);
    key << minor(file.st_dev) << ':' << std::dec << file.st_ino;
    return key.str();
}

// An entry that cannot be opened, as when the process has ended, gives an empty text.
std::string ProcEntry(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

LockHolder Describe(pid_t pid) {
    LockHolder holder;
    holder.pid = pid;
    // Any process names itself as it likes: nothing of the name may act on
    // the teacher's terminal.
    std::string name = ProcEntry(pid, "comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    exam::AppendShown(holder.program, name);
    // The state follows the program's name in parentheses, which may hold anything.
    const std::string stat = ProcEntry(pid, "stat");
    // The last parenthesis is the one that closes the name: in "4321 (a) b) T 1" it is followed by
    // a space and the state T. T is stopped by a signal, t is stopped by a tracer.
    if (const auto close = stat.rfind(')'); close != std::string::npos && close + 2 < stat.size())
        holder.stopped = stat[close + 2] == 'T' || stat[close + 2] == 't';
    std::istringstream status(ProcEntry(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("Uid:")) continue;
        uid_t uid = 0;
        // The line holds several user ids; the first, taken here, is the real one.
        if (std::istringstream(line.substr(4)) >> uid) holder.user = tools::UserName(uid);
    }
    return holder;
}

}  // namespace

std::vector<LockHolder> LockHolders(const struct stat& file, std::string_view locks) {
    const std::string key = FileKey(file);
    std::vector<LockLine> lines;
    std::istringstream in{std::string(locks)};
    for (std::string text; std::getline(in, text);) {
        LockLine line;
        if (ParseLockLine(text, line) && line.file == key &&
            std::ranges::none_of(lines, [&](const LockLine& other) { return other.pid == line.pid; }))
            lines.push_back(line);
    }
    std::vector<LockHolder> holders;
    for (const LockLine& line : lines) {
        holders.push_back(Describe(line.pid));
        holders.back().shared = line.shared;
    }
    return holders;
}

std::vector<LockHolder> LockHolders(const struct stat& file) {
    std::ifstream in("/proc/locks");
    std::ostringstream locks;
    locks << in.rdbuf();
    return LockHolders(file, locks.str());
}

std::string HoldersText(const std::vector<LockHolder>& holders) {
    std::string text;
    for (const LockHolder& holder : holders) {
        if (!text.empty()) text += ", ";
        // A holder without a readable name is shown as "?", so its process number still reaches
        // the reader.
        text += "программа " + (holder.program.empty() ? std::string("?") : holder.program) + " (процесс " +
                std::to_string(holder.pid);
        if (!holder.user.empty()) text += ", пользователь " + holder.user;
        if (holder.stopped) text += ", остановлена";
        text += ")";
    }
    return text;
}

}  // namespace examjournal
