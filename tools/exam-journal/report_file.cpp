/*
 * Opens a report file after checking what the path leads to, then passes stream output to it
 * through a fixed buffer of 64 KiB. Callers look at Problem() first, write to Stream() and end
 * with Finish(), which reports the first write error kept on the way.
 */
#include "tools/exam-journal/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tui/system_calls.h"

namespace examjournal {

namespace {

int OpenReport(const std::string& path, const std::vector<FileIdentity>& read, std::string& problem) {
    struct stat info {};
    // Comparing device and inode also catches a read file named by another path or a link. The
    // check must come before open, where O_TRUNC would already empty the file. If stat fails, open
    // either creates the name or supplies the reason.
    if (::stat(path.c_str(), &info) == 0) {
        for (const FileIdentity& file : read)
            if (info.st_dev == file.device && info.st_ino == file.inode) {
                problem = file.record ? "это читаемая запись ответов; записать отчёт поверх неё нельзя"
                                      : "это читаемый журнал; записать отчёт поверх него нельзя";
                return -1;
            }
        if (!S_ISREG(info.st_mode)) {
            problem = tools::NotRegularFileText() + " — отчёт в него не пишется";
            return -1;
        }
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) problem = "не удаётся записать: " + tools::FileErrorText(errno);
    return fd;
}

}  // namespace

ReportFile::Buffer::Buffer(int fd) : fd_(fd) { setp(bytes_.data(), bytes_.data() + bytes_.size()); }

bool ReportFile::Buffer::Drain() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Resetting the pointers leaves the bytes in place, so `pending` stays valid. After an error
    // later output is dropped, but the buffer still has room again.
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    if (error_ != 0 || fd_ < 0) return error_ == 0;
    // Cleared so that a failed write that sets no errno can be told apart; it is then recorded as
    // ENOSPC.
    errno = 0;
    if (!tui::WriteFully(fd_, pending)) error_ = errno != 0 ? errno : ENOSPC;
    return error_ == 0;
}

ReportFile::Buffer::int_type ReportFile::Buffer::overflow(int_type ch) {
    // Even a failed Drain empties the buffer, so there is room for `ch`.
    Drain();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int ReportFile::Buffer::sync() { return Drain() ? 0 : -1; }

ReportFile::ReportFile(const std::string& path, const std::vector<FileIdentity>& read)
    : fd_(OpenReport(path, read, problem_)), buffer_(fd_.Get()), stream_(&buffer_) {}

std::string ReportFile::Finish() {
    stream_.flush();
    const int error = buffer_.Error();
    // Closed even after a failed write, whose earlier error is the one reported.
    const bool closed = fd_.Close();
    if (error != 0) return "не удаётся записать: " + tools::FileErrorText(error);
    if (!closed) return "не удаётся записать: " + tools::FileErrorText(errno);
    return {};
}

}  // namespace examjournal
