/*
 * Removes files that ended programs left in the pending folder. ClearLeftovers lists the folder
 * and examines its regular files; IsLeftover decides from the name, the age and the process named
 * in the id. It takes the host, the clock and the process check as arguments, so the rule can be
 * tried without real processes.
 */
#include "tools/exam-journal/pending_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include "core/pending.h"
#include "base/system_calls.h"

namespace examjournal {

namespace {

// The parts of an id the leftovers are told by: its process number and its
// computer ("<seconds>.M<microseconds>P<pid>R<random>.<host>").
struct IdParts {
    long pid = 0;
    std::string_view host;
};

IdParts PartsOf(std::string_view id) {
    IdParts parts;
    const std::size_t p = id.find('P');
    const std::size_t r = id.find('R', p);
    const std::size_t dot = id.find('.', r);
    // A failed find makes the later ones fail too, so one check here is enough. "100.M5P321R9.pc7"
    // gives pid 321 and host "pc7"; the search for the dot starts at the R and so passes over the
    // one after the seconds.
    if (p == std::string_view::npos || r == std::string_view::npos || dot == std::string_view::npos) return parts;
    std::from_chars(id.data() + p + 1, id.data() + r, parts.pid);
    parts.host = id.substr(dot + 1);
    return parts;
}

// Signal 0 only checks, and EPERM means the process exists under another user. kill takes 0 and
// negative numbers as process groups, hence the test for pid > 0.
bool ProcessAlive(long pid) { return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

}  // namespace

bool IsLeftover(std::string_view name, std::time_t changed, std::time_t now, std::string_view host,
                bool (*alive)(long pid)) {
    std::string_view id;
    for (const std::string_view suffix : {exam::PendingTemporarySuffix, exam::PendingStatusSuffix})
        if (name.size() > suffix.size() && name.ends_with(suffix)) id = name.substr(0, name.size() - suffix.size());
    if (id.empty() || !exam::IsPendingId(id)) return false;
    if (now - changed > LeftoverAge) return true;
    const IdParts parts = PartsOf(id);
    // A process number means something only on its own computer, so files from other hosts wait
    // for the age limit above.
    return parts.host == host && !alive(parts.pid);
}

std::size_t ClearLeftovers(int pendingFolder) {
    // closedir closes the descriptor it works on, so the listing gets its own and the caller's
    // `pendingFolder` stays open.
    const int listed = tui::RetryInterrupted([&] { return ::openat(pendingFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (listed < 0) return 0;
    DIR* folder = ::fdopendir(listed);
    if (folder == nullptr) {
        ::close(listed);
        return 0;
    }
    // Collected before anything is removed, so that unlinking does not disturb the listing.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
    ::closedir(folder);
    // This computer's part of an id, as the program makes it.
    const exam::PendingId own = exam::MakePendingId();
    const std::string host(PartsOf(own.View()).host);
    const std::time_t now = std::time(nullptr);
    std::size_t cleared = 0;
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(pendingFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!IsLeftover(name, info.st_mtime, now, host, ProcessAlive)) continue;
        if (::unlinkat(pendingFolder, name.c_str(), 0) == 0) ++cleared;
    }
    // Syncing the folder itself is what makes the removal of names last through a power loss.
    if (cleared > 0) ::fsync(pendingFolder);
    return cleared;
}

}  // namespace examjournal
