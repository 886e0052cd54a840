// The checker's reading and writing of question files, on the tools' common
// whole-file reading and writing.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/common/files.h"
#include "tools/common/new_file.h"

namespace examcheck {

using tools::FileErrorText;
using tools::FileRead;

using tools::LargestQuestionFile;

// Reads a question file: a regular file of at most LargestQuestionFile bytes,
// never waiting for a FIFO's writer nor reading a device.
FileRead ReadQuestionFile(const std::string& path);

// Why a question file could not be read, in Russian.
std::string ReadErrorText(tools::FileError error);

bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);

using tools::FileWrite;
using tools::WriteOutcome;

// Writes a converted file in one piece (tools::WriteWholeFile). An existing
// file is replaced only when `replace` is set, and only the user's own
// regular file (another user's is left as it is, OtherUsersFile); otherwise
// it is left alone and AlreadyExists answered. A name that is a folder, a
// symbolic link, a device or a FIFO is left as it is (NotRegularFile).
// The file is closed to students whatever the umask and the file it
// replaces: into a protected lesson folder (`lessonGroup` given) it goes
// with that group and mode 0640, the program's own; elsewhere with the
// closed rights of the folder (tools::ClosedRights).
FileWrite WriteQuestionFile(const std::string& path, std::string_view bytes, bool replace,
                            std::optional<gid_t> lessonGroup = std::nullopt);

}  // namespace examcheck
