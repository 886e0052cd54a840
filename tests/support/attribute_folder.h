// A folder for tests of files with the attributes chattr gives (append-only,
// immutable), on a file system that keeps them.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// `folder` (an empty folder that exists) on a file system that keeps the
// attributes: the folder as it is where its own file system keeps them, or,
// where that one keeps none (tmpfs), a small ext4 file system made for the
// test, its image beside the folder, mounted on the folder from a loop device
// (root only). Make it before anything is put in the folder. When the object
// goes, every attribute given through Set is taken off again and the file
// system unmounted (lazily, where a process still works in it), so that the
// folder can be removed.
class AttributeFolder {
public:
    explicit AttributeFolder(std::filesystem::path folder);
    // The same, always on a small ext4 file system of its own (root only):
    // a disk of `megabytes` that a test may fill, with blocks of 4 KiB, a
    // memory page, as the disks of a lab have (a write then fills a
    // block's end before it needs a new block).
    AttributeFolder(std::filesystem::path folder, int megabytes);
    ~AttributeFolder();
    AttributeFolder(const AttributeFolder&) = delete;
    AttributeFolder& operator=(const AttributeFolder&) = delete;

    // Whether the folder keeps the attributes; if not, Why says why not.
    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }

    // Gives `file` the attribute `attribute` ('a' append-only, 'i'
    // immutable); false when it could not.
    bool Set(const std::filesystem::path& file, char attribute);

private:
    bool Keeps() const;

    std::filesystem::path folder_;
    std::filesystem::path image_;  // empty: nothing mounted
    bool ready_ = false;
    std::string why_;
    std::vector<std::pair<std::filesystem::path, char>> set_;
};

// Fills the file system of the current folder as far as the caller may,
// with files "filler-…" and "filler…" in it, the way a student fills a
// disk: one large reservation, then small files until nothing more fits,
// in rounds until the file system gives back no room it kept aside.
void FillTheFileSystem();

}  // namespace test_support
