// A file as the system tells files apart: its device and its inode. Two
// names, or a name and an open descriptor, stand for one file when their ids
// are equal; a file put in another's place under its name has another id.
// Where a file may not be known yet, std::optional<FileId> says so (an empty
// one equals no file).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace tui {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;

    // The id of the file `info` was taken of (stat, fstat, fstatat).
    static constexpr FileId Of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

    friend constexpr bool operator==(const FileId&, const FileId&) = default;
};

// Whether `a` and `b` were taken of one file.
constexpr bool SameFile(const struct stat& a, const struct stat& b) { return FileId::Of(a) == FileId::Of(b); }

}  // namespace tui
