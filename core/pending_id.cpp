// A test's unique name and the names of its files in the pending folder.
#include <sys/random.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/pending.h"

namespace exam {

namespace {

// Builds a unique name for a test out of the clock, the pid, random digits and the host name, and
// checks candidate names against the same shape. MakePendingId writes the parts in a fixed order
// and IsPendingId takes them off the front in that order, so a change to one needs the same change
// to the other. PendingName puts a suffix after an id; CommittedId undoes that for the committed
// suffix and returns an empty view unless what remains is a valid id.
constexpr std::size_t HostLength = 32;
constexpr std::size_t MicrosecondDigits = 6;
constexpr std::size_t RandomDigits = 8;

bool HostByte(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
}
bool HexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); }
bool Digit(char ch) { return ch >= '0' && ch <= '9'; }

// The number of leading bytes of `text` that `is` accepts.
template <typename Is>
std::size_t Run(std::string_view text, Is is) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), is) - text.begin());
}

std::uint32_t RandomPart(const timeval& now) {
    std::uint32_t value = 0;
    // With GRND_NONBLOCK the call fails instead of waiting, and a short count is treated as a
    // failure too.
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
    // No entropy yet (an early boot): the pid and the time still tell two tests apart.
    return static_cast<std::uint32_t>(now.tv_usec) * 2654435761U ^ static_cast<std::uint32_t>(::getpid());
}

}  // namespace

PendingId MakePendingId() {
    timeval now{};
    ::gettimeofday(&now, nullptr);
    PendingId id;
    id.Append(tui::Decimal(static_cast<std::uint64_t>(now.tv_sec)));
    id.Append(".M");
    const tui::DecimalText micro = tui::Decimal(static_cast<std::uint64_t>(now.tv_usec));
    // Zeros in front keep the width fixed, as IsPendingId demands: 1234 microseconds become
    // "001234".
    for (std::size_t n = micro.Size(); n < MicrosecondDigits; ++n) id.Append("0");
    id.Append(micro);
    id.Append("P");
    id.Append(tui::Decimal(static_cast<std::uint64_t>(::getpid())));
    id.Append("R");
    constexpr std::string_view Hex = "0123456789abcdef";
    std::array<char, RandomDigits> random{};
    std::uint32_t value = RandomPart(now);
    // Filled from the last digit backwards, lowest four bits first, so leading zeros stay: 0x1a2b
    // becomes "00001a2b".
    for (std::size_t i = random.size(); i-- > 0; value >>= 4) random[i] = Hex[value & 0xFU];
    id.Append(std::string_view(random.data(), random.size()));
    id.Append(".");
    std::array<char, 256> host{};
    // The last byte is held back and stays zero, so a host name that is cut still ends.
    if (::gethostname(host.data(), host.size() - 1) != 0) host[0] = '\0';
    std::string_view name(host.data());
    if (name.empty()) name = "host";
    name = name.substr(0, HostLength);
    // A byte outside the accepted set becomes '_': "lab.pc" is written as "lab_pc".
    for (const char ch : name) id.Append(std::string_view(HostByte(ch) ? &ch : "_", 1));
    return id;
}

bool IsPendingId(std::string_view id) {
    std::size_t n = Run(id, Digit);
    if (n == 0 || id.substr(n, 2) != ".M") return false;
    id.remove_prefix(n + 2);
    // The digit count is tested first because substr throws when its start lies past the end of a
    // shorter text.
    if (Run(id, Digit) != MicrosecondDigits || id.substr(MicrosecondDigits, 1) != "P") return false;
    id.remove_prefix(MicrosecondDigits + 1);
    n = Run(id, Digit);
    if (n == 0 || id.substr(n, 1) != "R") return false;
    id.remove_prefix(n + 1);
    if (Run(id, HexDigit) != RandomDigits || id.substr(RandomDigits, 1) != ".") return false;
    id.remove_prefix(RandomDigits + 1);
    return !id.empty() && id.size() <= HostLength &&
           Run(id, [](char ch) { return HostByte(ch) || ch == '_'; }) == id.size();
}

PendingFileName PendingName(std::string_view id, std::string_view suffix) {
    PendingFileName name(id);
    name.Append(suffix);
    return name;
}

std::string_view CommittedId(std::string_view fileName) {
    if (fileName.size() <= PendingCommittedSuffix.size() || !fileName.ends_with(PendingCommittedSuffix)) return {};
    // The id returned is a view into `fileName` and lives no longer than its bytes.
    const std::string_view id = fileName.substr(0, fileName.size() - PendingCommittedSuffix.size());
    return IsPendingId(id) ? id : std::string_view{};
}

}  // namespace exam
