// Why a file step of a teacher's tool failed: the one form every step keeps
// its failure in, beside what it read or made. Either the system's answer,
// an errno, or one of the tools' own reasons to leave a file alone, which
// no errno stands for; never a number of the tools' own among the errnos.
// The Russian words for it are FileErrorText's and WriteErrorText's
// (files.h).
#pragma once

#include <cstdint>

namespace tools {

class FileError {
public:
    // The tools' own reasons.
    enum class Refusal : std::uint8_t {
        None,
        NotRegularFile,  // a device, FIFO or socket
        TooLarge,        // over the size the reader was given
    };

    // No failure.
    constexpr FileError() = default;
    // The system's answer; 0 is none. An errno is a FileError as it stands,
    // so a step that only the system can fail may give its errno as an int.
    constexpr FileError(int systemError) : systemError_(systemError) {}  // NOLINT: meant to convert
    constexpr FileError(Refusal refusal) : refusal_(refusal) {}         // NOLINT: meant to convert

    // Whether the step failed.
    constexpr explicit operator bool() const { return systemError_ != 0 || refusal_ != Refusal::None; }
    // The errno; 0 for none and for the tools' own reasons.
    constexpr int SystemError() const { return systemError_; }
    constexpr Refusal Reason() const { return refusal_; }

    friend constexpr bool operator==(const FileError&, const FileError&) = default;

private:
    int systemError_ = 0;
    Refusal refusal_ = Refusal::None;
};

inline constexpr FileError NotRegularFile{FileError::Refusal::NotRegularFile};
inline constexpr FileError FileTooLarge{FileError::Refusal::TooLarge};

}  // namespace tools
