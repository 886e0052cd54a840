// Safe writing for the checker; files are read with the tools' common reading.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/common/files.h"

namespace examcheck {

using tools::FileErrorText;
using tools::FileRead;

using tools::LargestQuestionFile;

// Reads a question file: a regular file of at most LargestQuestionFile bytes,
// never waiting for a FIFO's writer nor reading a device.
FileRead ReadQuestionFile(const std::string& path);

// Why a question file could not be read, in Russian.
std::string ReadErrorText(int error);

bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);

enum class WriteOutcome { Written, AlreadyExists, NotRegularFile, Failed };

struct FileWrite {
    WriteOutcome outcome = WriteOutcome::Failed;
    int error = 0;  // errno when Failed
};

// Writes a new file in one piece: the bytes go to a temporary file in the same
// folder, which then takes the name, so a failure never leaves half a file.
// An existing file is replaced only when `replace` is set (keeping its
// permissions); otherwise it is left alone and AlreadyExists answered. Only a
// regular file is ever replaced: a name that is a folder, a symbolic link, a
// device or a FIFO is left as it is (NotRegularFile).
// Into a protected lesson folder (`lessonGroup` given) the file goes with
// that group and mode 0640 whatever the umask and the file it replaces: the
// answers stay closed to students.
FileWrite WriteWholeFile(const std::string& path, std::string_view bytes, bool replace,
                         std::optional<gid_t> lessonGroup = std::nullopt);

}  // namespace examcheck
