// Descriptors that close themselves, reading a file whole, and the Russian words for what went wrong with a
// file: shared by the teacher's tools (their one writer is new_file.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "tools/common/file_error.h"

namespace tools {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    int Get() const { return fd_; }
    // Closes now and tells whether that worked; the descriptor is gone either way.
    bool Close();

private:
    int fd_;
};

inline constexpr std::size_t AnySize = static_cast<std::size_t>(-1);

// Question files are small: a file larger than this is some other file, and
// reading it whole could exhaust the memory.
inline constexpr std::size_t LargestQuestionFile = 16 * 1024 * 1024;

// The largest journal exam-journal makes a report of (a line a test, some
// 64 bytes: a million tests), reading it whole; exam-check names a larger
// one, which only the archive moves. The program appends to any size.
inline constexpr std::size_t LargestJournal = 64 * 1024 * 1024;

struct FileRead {
    std::string bytes;
    FileError error;  // EISDIR for a directory, NotRegularFile, FileTooLarge
};

// Reads a regular file of at most `largest` bytes whole. It never waits for
// a FIFO's writer nor reads a device without end.
FileRead ReadWholeFile(const std::string& path, std::size_t largest = AnySize);

// Everything from the descriptor's current offset to the end; FileTooLarge
// past `largest` bytes in all.
FileError ReadToEnd(int fd, std::string& bytes, std::size_t largest = AnySize);

// The path of `name` in the folder, the one way every tool joins them:
// "ball.txt" in "." is "ball.txt", in "lesson" and "lesson/" "lesson/ball.txt".
std::string InFolder(std::string_view folder, std::string_view name);

// And the two ways back, for every tool: a path's last part, after its last
// '/' (empty for a path that ends in one), and the folder it stands in: "."
// for a bare name, "/" for a name right under the root.
std::string_view BaseName(std::string_view path);
std::string FolderOf(std::string_view path);

// A folder as the teacher knows it: "." is the current folder's full path.
std::string ShownFolder(const std::string& folder);

// A Russian explanation of what went wrong reading or writing a file: an
// errno, or NotRegularFile and FileTooLarge.
std::string FileErrorText(FileError error);

// The same for a file that could not be written, with what to do where the
// cause is the room for it: a full disk, a quota, or a limit on the size of
// one file (ulimit -f), which no freed space mends.
std::string WriteErrorText(FileError error);

// The tools' one wording for a name that is not a regular file where one is
// wanted, "это не обычный файл", with what it is instead when the message
// knows it: "это не обычный файл, а канал или устройство". Each message adds
// what follows for that file after " — ".
std::string NotRegularFileText(std::string_view instead = {});

}  // namespace tools
