// Helpers for the tests of the exam core and the tools: a fresh temporary
// working directory per test, whole-file reads and writes and listings, and
// byte fixtures. Child processes: tests/support/child_process.h.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh folder exam-<label>-XXXXXX in the temporary directory, removed
// with all it holds when the object goes. By default every user may enter
// and read it, as the whole-program tests run the program as other users.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view label,
                           std::filesystem::perms mode = std::filesystem::perms::owner_all |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::group_exec |
                                                         std::filesystem::perms::others_read |
                                                         std::filesystem::perms::others_exec);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A fresh folder that is the current directory while the object lives; then
// the test goes back to the directory it came from and the folder is removed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string previous_;
    ScratchFolder folder_{"testing", std::filesystem::perms::owner_all};  // the test's user's alone
    std::string path_ = folder_.Path().string();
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

// The lines of a text whose lines end CR LF, as a journal's do, without
// their ends; the last one as it ends (a line cut short has none).
std::vector<std::string> CrLfLines(std::string_view text);

// Joins byte pieces (CP866 texts and control bytes) into one fixture.
template <typename... Pieces>
std::string Bytes(const Pieces&... pieces) {
    std::string all;
    (all.append(std::string_view(pieces)), ...);
    return all;
}

}  // namespace test_support
