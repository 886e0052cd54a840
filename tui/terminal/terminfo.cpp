#include "tui/terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/system_calls.h"

namespace tui::terminal {

namespace {

// A compiled description: a header of six 16-bit little-endian numbers (the
// magic, the sizes of the names, the booleans, the numbers, the string
// offsets and the string table), then the names, the booleans, a pad byte
// to an even offset, the numbers (16-bit, or 32-bit in the extended form)
// and the string offsets, one per capability in the fixed order; an offset
// of -1 or -2 means the capability is absent.
constexpr std::uint16_t LegacyMagic = 0432;
constexpr std::uint16_t ExtendedMagic = 01036;  // 32-bit numbers
constexpr std::size_t HeaderSize = 12;
constexpr std::size_t CursorAddress = 10;  // cup, the eleventh string
constexpr std::size_t LargestEntry = 64 * 1024;

std::uint16_t Short(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// The whole of a regular file of at most LargestEntry bytes; empty for
// anything else. Opened without blocking, so a FIFO cannot hold the start up.
std::optional<std::string> ReadEntry(const std::string& path) {
    const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> entry;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= static_cast<off_t>(LargestEntry)) {
        std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
        const ssize_t n = RetryInterrupted([&] { return ::read(fd, bytes.data(), bytes.size()); });
        if (n == static_cast<ssize_t>(bytes.size())) entry = std::move(bytes);
    }
    ::close(fd);
    return entry;
}

// The folders the database is looked for in, in the order of ncurses.
std::string SearchPath() {
    if (const char* own = std::getenv("TERMINFO"); own && *own) return own;
    std::string path;
    if (const char* home = std::getenv("HOME"); home && *home) path = std::string(home) + "/.terminfo:";
    if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs && *dirs) path += std::string(dirs) + ":";
    return path + "/etc/terminfo:/lib/terminfo:/usr/share/terminfo";
}

}  // namespace

std::optional<bool> CompiledEntryCanPlaceCursor(std::string_view entry) {
    if (entry.size() < HeaderSize) return std::nullopt;
    const std::uint16_t magic = Short(entry, 0);
    if (magic != LegacyMagic && magic != ExtendedMagic) return std::nullopt;
    const std::size_t names = Short(entry, 2);
    const std::size_t booleans = Short(entry, 4);
    const std::size_t numbers = Short(entry, 6);
    const std::size_t strings = Short(entry, 8);
    std::size_t at = HeaderSize + names + booleans;
    at += at % 2;
    at += numbers * (magic == ExtendedMagic ? 4 : 2);
    if (strings <= CursorAddress) return false;
    at += 2 * CursorAddress;
    if (at + 2 > entry.size()) return std::nullopt;
    const std::uint16_t offset = Short(entry, at);
    return offset != 0xFFFF && offset != 0xFFFE;
}

std::optional<bool> TerminfoCanPlaceCursor(std::string_view term) {
    if (term.empty() || term.find('/') != std::string_view::npos || term.front() == '.') return std::nullopt;
    const std::string path = SearchPath();
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        const std::string folder = path.substr(from, to - from);
        from = to + 1;
        if (folder.empty()) continue;
        // By the name's first character, or its code in hexadecimal.
        constexpr std::string_view hex = "0123456789abcdef";
        const auto first = static_cast<unsigned char>(term.front());
        for (const std::string& sub : {std::string(1, term.front()), std::string{hex[first >> 4], hex[first & 15]}}) {
            if (const auto entry = ReadEntry(folder + "/" + sub + "/" + std::string(term)))
                return CompiledEntryCanPlaceCursor(*entry);
        }
    }
    return std::nullopt;
}

}  // namespace tui::terminal
