// Helpers for the tests of the exam core and the tools: a fresh temporary
// working directory per test, whole-file reads and writes and listings, a
// child process, and byte fixtures.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace test_support {

// Makes a fresh directory under /tmp, works in it, and on destruction goes
// back to the directory it came from and removes it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string previous_;
    std::string path_;
};

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);
// Writes (or replaces) a file with `bytes`; false when that failed.
bool WriteBytes(const std::filesystem::path& file, std::string_view bytes);

// As ReadBytes and WriteBytes, but a file that cannot be read or written
// fails the test (an exception).
void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);
bool Exists(const std::string& name);
// Names of the entries of a folder (the current one by default), sorted,
// each followed by a space.
std::string ListFolder(const std::filesystem::path& folder = ".");

// A child process's end and what it wrote into the pipe it was given.
struct ChildEnd {
    bool exited = false;  // false: killed by `signal`
    int status = -1;
    int signal = 0;
    std::string written;
};

// Runs `body` in a child process, which ends with the status `body` returns;
// `body` gets the write end of a pipe whose bytes come back in `written`.
ChildEnd RunInChild(const std::function<int(int out)>& body);

// Joins byte pieces (CP866 texts and control bytes) into one fixture.
template <typename... Pieces>
std::string Bytes(const Pieces&... pieces) {
    std::string all;
    (all.append(std::string_view(pieces)), ...);
    return all;
}

}  // namespace test_support
