// A report file written as the report is made, so that no form of it is
// ever held whole in memory. It is never one of the files read, journals and
// answers records (a slip such as --csv ball.txt would destroy the results),
// and never anything but a plain file or a new name.
#pragma once

#include <sys/types.h>

#include <array>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tools/common/files.h"

namespace examjournal {

// A file by its device and inode: a journal or an answers record read, as a
// report file must not be.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool record = false;  // an answers record, not a journal
};

class ReportFile {
public:
    // Opens `path` for writing; Problem() says why not.
    ReportFile(const std::string& path, const std::vector<FileIdentity>& read);

    // Where the report goes; what cannot be written is noted, not thrown.
    std::ostream& Stream() { return stream_; }

    // Writes the rest and closes: empty, or a Russian reason (also for any
    // write that failed before).
    std::string Finish();

    const std::string& Problem() const { return problem_; }

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int fd);
        int Error() const { return error_; }

    protected:
        int_type overflow(int_type ch) override;
        int sync() override;

    private:
        bool Drain();
        int fd_;
        int error_ = 0;
        std::array<char, 1 << 16> bytes_{};
    };

    std::string problem_;  // set while fd_ is opened: declared first
    tools::Descriptor fd_;
    Buffer buffer_;
    std::ostream stream_;
};

}  // namespace examjournal
