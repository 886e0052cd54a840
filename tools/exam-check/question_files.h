// The checker's reading and writing of question files, on the tools' common
// whole-file reading and writing.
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

using tools::FileWrite;
using tools::WriteOutcome;

// Writes a converted file in one piece (tools::WriteWholeFile). An existing
// file is replaced only when `replace` is set (keeping its permissions);
// otherwise it is left alone and AlreadyExists answered. Only a regular file
// is ever replaced: a name that is a folder, a symbolic link, a device or a
// FIFO is left as it is (NotRegularFile).
// Into a protected lesson folder (`lessonGroup` given) the file goes with
// that group and mode 0640 whatever the umask and the file it replaces: the
// answers stay closed to students.
FileWrite WriteQuestionFile(const std::string& path, std::string_view bytes, bool replace,
                            std::optional<gid_t> lessonGroup = std::nullopt);

}  // namespace examcheck
