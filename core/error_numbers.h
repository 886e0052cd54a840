// The error numbers the program reports (and ends with) for failed file
// operations: the small, well-known numbers of the school machines' system,
// made from the errno values of this one. One table, used by every file
// operation of the program.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>

namespace exam {

inline constexpr std::uint16_t FileNotFound = 2;
inline constexpr std::uint16_t PathNotFound = 3;
inline constexpr std::uint16_t TooManyOpenFiles = 4;
inline constexpr std::uint16_t AccessDenied = 5;
inline constexpr std::uint16_t DiskFull = 101;        // also every short write
inline constexpr std::uint16_t MalformedBank = 120;   // the program's own: a question file it cannot use
inline constexpr std::uint16_t WriteProtected = 150;
inline constexpr std::uint16_t WriteFault = 160;
inline constexpr std::uint16_t ReadFault = 161;
inline constexpr std::uint16_t HardwareFailure = 162;  // anything not in the table

// An I/O error means a different thing on the way in and on the way out.
enum class Transfer : std::uint8_t { Read, Write };

struct ErrnoNumber {
    int err;
    std::uint16_t number;
    bool saidByLine = true;  // the number's line says what the system answered
};

inline constexpr std::array ErrnoNumbers = {
    ErrnoNumber{ENOENT, FileNotFound},    ErrnoNumber{ENOTDIR, PathNotFound},
    ErrnoNumber{ELOOP, PathNotFound},  // a link that leads round to itself
    ErrnoNumber{EMFILE, TooManyOpenFiles}, ErrnoNumber{ENFILE, TooManyOpenFiles},
    ErrnoNumber{EACCES, AccessDenied},    ErrnoNumber{EPERM, AccessDenied},
    ErrnoNumber{EISDIR, AccessDenied},    ErrnoNumber{ENOSPC, DiskFull},
    ErrnoNumber{EDQUOT, DiskFull, false}, ErrnoNumber{EFBIG, DiskFull, false},  // a quota or a size limit, not a full disk
    ErrnoNumber{EROFS, WriteProtected},
};

constexpr std::uint16_t ErrorNumber(int err, Transfer transfer) {
    if (err == EIO) return transfer == Transfer::Write ? WriteFault : ReadFault;
    for (const ErrnoNumber& entry : ErrnoNumbers)
        if (entry.err == err) return entry.number;
    return HardwareFailure;
}

// Whether the line of error `number` already says what the system answered
// with `err`: an error line names the system's answer only where it does not
// (162 says nothing of it; 101 from a quota speaks of a full disk).
constexpr bool NumberSaysIt(std::uint16_t number, int err) {
    if (err == EIO) return number == WriteFault || number == ReadFault;
    for (const ErrnoNumber& entry : ErrnoNumbers)
        if (entry.err == err) return entry.number == number && entry.saidByLine;
    return false;
}

static_assert(NumberSaysIt(DiskFull, ENOSPC) && !NumberSaysIt(DiskFull, EDQUOT) && !NumberSaysIt(HardwareFailure, ESTALE));

}  // namespace exam
