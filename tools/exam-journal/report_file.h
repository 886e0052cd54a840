// A report file written as the report is made, so that no form of it is
// ever held whole in memory, through the tools' one writer (closed to
// students unless the teacher asks for a report everyone may read). It is
// never one of the files read, journals and answers records (a slip such as
// --csv ball.txt would destroy the results), and never anything but a
// regular file of the user's or a new name.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/file_id.h"
#include "tools/common/new_file.h"

namespace examjournal {

// A file by its device and inode: a journal or an answers record read, as a
// report file must not be.
struct FileIdentity {
    tui::FileId id;
    bool record = false;  // an answers record, not a journal
};

class ReportFile {
public:
    // Opens `path` for writing, readable by all when `readable`; Problem()
    // says why not.
    ReportFile(const std::string& path, const std::vector<FileIdentity>& read, bool readable = false);

    // Where the report goes; what cannot be written is noted, not thrown.
    std::ostream& Stream() { return file_->Stream(); }

    // Writes the rest and gives the file its name: empty, or a Russian
    // reason (also for any write that failed before).
    std::string Finish();

    const std::string& Problem() const { return problem_; }

private:
    std::string problem_;
    std::optional<tools::NewFileStream> file_;
};

}  // namespace examjournal
