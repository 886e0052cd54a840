// Descriptors that close themselves, reading a file whole, and the Russian words for what went wrong with a
// file: shared by the teacher's tools.
#pragma once

#include <string>

namespace tools {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and tells whether that worked; the descriptor is gone either way.
    bool Close();

private:
    int fd_;
};

struct FileRead {
    std::string bytes;
    int error = 0;  // errno when the file could not be read (EISDIR for a directory)
};

FileRead ReadWholeFile(const std::string& path);

// Everything from the descriptor's current offset to the end; errno or 0.
int ReadToEnd(int fd, std::string& bytes);

// A Russian explanation of an errno from reading or writing a file.
std::string FileErrorText(int error);

}  // namespace tools
