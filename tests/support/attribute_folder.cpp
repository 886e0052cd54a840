/*
 * Gives tests a folder on which chattr works and, separately, uses up the free space of a file
 * system. The constructor tries an attribute on a probe file first; when that fails, or when a
 * size was given, it mounts a fresh ext4 image over the folder. The destructor clears the
 * attributes recorded by Set, unmounts, then deletes the image, and an empty image_ tells it that
 * nothing was mounted. FillTheFileSystem shares none of this state and works on the current
 * directory.
 */
#include "tests/support/attribute_folder.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <string>

#include <system_error>
#include <utility>

#include "tests/support/child_process.h"
#include "tests/support/folder.h"

namespace test_support {

namespace {

namespace fs = std::filesystem;

bool Chattr(char sign, char attribute, const fs::path& file) {
    return RunShellLine(std::string("chattr ") + sign + attribute + " " + ShellQuoted(file.string()) + " 2>&1").status == 0;
}

}  // namespace

AttributeFolder::AttributeFolder(fs::path folder) : AttributeFolder(std::move(folder), 0) {}

AttributeFolder::AttributeFolder(fs::path folder, int megabytes) : folder_(std::move(folder)) {
    if (megabytes == 0 && Keeps()) {
        ready_ = true;
        return;
    }
    const std::string size = std::to_string(megabytes == 0 ? 16 : megabytes) + "M ";
    // Read before the mount: afterwards the same path names the root of the new file system, which
    // has a mode of its own.
    const fs::perms mode = fs::status(folder_).permissions();
    const fs::path image = folder_.string() + ".ext4";
    const std::string quotedImage = ShellQuoted(image.string());
    // The && chain stops at the first failure, so status 0 means sized, formatted and mounted.
    const ToolRun made = RunShellLine("truncate -s " + size + quotedImage + " && mkfs.ext4 -q -F -b 4096 " + quotedImage +
                                      " 2>&1 && mount -o loop " + quotedImage + " " + ShellQuoted(folder_.string()) +
                                      " 2>&1");
    if (made.status != 0) {
        std::error_code ignored;
        fs::remove(image, ignored);
        why_ = "the file system of " + folder_.string() + " keeps no file attributes (chattr), and no ext4 file "
               "system could be mounted on it from a loop device: " + made.out + made.err;
        return;
    }
    // Set only once the mount stands, so that the destructor unmounts even if the probe below
    // fails.
    image_ = image;
    // The folder as it was: its mode, and nothing in it the test did not put there.
    std::error_code ignored;
    fs::permissions(folder_, mode, ignored);
    fs::remove(folder_ / "lost+found", ignored);
    ready_ = Keeps();
    if (!ready_) why_ = "chattr fails on a new ext4 file system too";
}

AttributeFolder::~AttributeFolder() {
    // Must come first: an append-only or immutable file cannot be deleted, not even by root.
    for (const auto& [file, attribute] : set_) Chattr('-', attribute, file);
    if (image_.empty()) return;
    const std::string folder = ShellQuoted(folder_.string());
    RunShellLine("umount " + folder + " 2>/dev/null || umount -l " + folder + " 2>&1");
    std::error_code ignored;
    fs::remove(image_, ignored);
}

bool AttributeFolder::Set(const fs::path& file, char attribute) {
    // Absolute, because the current directory may have changed by the time the destructor uses the
    // path.
    const fs::path whole = fs::absolute(file);
    if (!Chattr('+', attribute, whole)) return false;
    set_.emplace_back(whole, attribute);
    return true;
}

bool AttributeFolder::Keeps() const {
    const fs::path probe = folder_ / ".attribute-probe";
    if (!WriteBytes(probe, "")) return false;
    const bool kept = Chattr('+', 'a', probe) && Chattr('-', 'a', probe);
    std::error_code ignored;
    fs::remove(probe, ignored);
    return kept;
}

void FillTheFileSystem() {
    // Counts across rounds, so that no name repeats and trips O_EXCL.
    int files = 0;
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(("filler-" + std::to_string(round)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        struct statvfs disk {};
        ::fstatvfs(fd, &disk);
        // Reserves what is free for ordinary users: 25 blocks of 4096 bytes ask for 102400 bytes.
        if (disk.f_bavail > 0) ::fallocate(fd, 0, 0, static_cast<off_t>(disk.f_bavail * disk.f_bsize));
        ::syncfs(fd);
        ::close(fd);
        for (int n = 0; n < 1000; ++n) {
            const std::string name = "filler" + std::to_string(files++);
            const int more = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (more < 0) break;
            const std::array<char, 4096> block{};
            // fsync forces the blocks to be allocated, so that a lack of space shows here and not
            // after the close.
            const bool full = ::write(more, block.data(), block.size()) != static_cast<ssize_t>(block.size()) ||
                              ::fsync(more) != 0;
            ::close(more);
            if (full) break;
        }
        struct statvfs left {};
        if (::statvfs(".", &left) == 0 && left.f_bavail == 0) break;
    }
}

}  // namespace test_support
