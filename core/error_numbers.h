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
};

inline constexpr std::array ErrnoNumbers = {
    ErrnoNumber{ENOENT, FileNotFound},    ErrnoNumber{ENOTDIR, PathNotFound},
    ErrnoNumber{ELOOP, PathNotFound},  // a link that leads round to itself
    ErrnoNumber{EMFILE, TooManyOpenFiles}, ErrnoNumber{ENFILE, TooManyOpenFiles},
    ErrnoNumber{EACCES, AccessDenied},    ErrnoNumber{EPERM, AccessDenied},
    ErrnoNumber{EISDIR, AccessDenied},    ErrnoNumber{ENOSPC, DiskFull},
    ErrnoNumber{EDQUOT, DiskFull},        ErrnoNumber{EFBIG, DiskFull},
    ErrnoNumber{EROFS, WriteProtected},
};

constexpr std::uint16_t ErrorNumber(int err, Transfer transfer) {
    if (err == EIO) return transfer == Transfer::Write ? WriteFault : ReadFault;
    for (const ErrnoNumber& entry : ErrnoNumbers)
        if (entry.err == err) return entry.number;
    return HardwareFailure;
}

}  // namespace exam
