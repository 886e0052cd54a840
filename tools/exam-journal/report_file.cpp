/*
 * Opens a report's destination, refusing it before anything is opened if it is one of the files
 * read or, for a readable report, lies in a protected folder. The first obstacle stays in problem_
 * and ends construction, so Stream() may be used only while Problem() is empty.
 */
#include "tools/exam-journal/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace examjournal {

namespace {

// Why the report may not go to `path`, in Russian: it is a file read. Empty
// when it may.
std::string ReadFileProblem(const std::string& path, const std::vector<FileIdentity>& read) {
    // Files are compared by identity, not by name, so another path or a link to a journal is
    // caught too.
    struct stat info {};
    // A path that cannot be examined, such as a new name, matches nothing here; opening it reports
    // any real trouble.
    if (::stat(path.c_str(), &info) != 0) return {};
    for (const FileIdentity& file : read)
        if (tui::FileId::Of(info) == file.id)
            return file.record ? "это читаемая запись ответов; записать отчёт поверх неё нельзя"
                               : "это читаемый журнал; записать отчёт поверх него нельзя";
    return {};
}

std::string WriteProblem(const tools::FileWrite& write) {
    switch (write.outcome) {
        case tools::WriteOutcome::Written: return {};
        case tools::WriteOutcome::NotRegularFile:
        case tools::WriteOutcome::AlreadyExists: return tools::NotRegularFileText() + " — отчёт в него не пишется";
        case tools::WriteOutcome::OtherUsersFile: return tools::OtherUsersFileText(write.owner, "отчёт");
        // Leaves the switch for the system error text below.
        case tools::WriteOutcome::Failed: break;
    }
    return "не удаётся записать: " + tools::FileErrorText(write.error);
}

}  // namespace

ReportFile::ReportFile(const std::string& path, const std::vector<FileIdentity>& read, bool readable)
    : problem_(ReadFileProblem(path, read)) {
    if (!problem_.empty()) return;
    tools::NewFile form;
    form.replace = tools::NewFile::Replace::RegularFile;
    if (readable) {
        // The folder of a protected lesson keeps nothing students may read.
        if (tools::InLabGroupFolder(AT_FDCWD, path)) {
            problem_ = "это папка защищённого урока, а в ней не должно быть файлов, которые могут прочитать ученики — "
                       "отчёт для всех (--readable) запишите в другую папку";
            return;
        }
        form.rights = tools::ReadableRights(AT_FDCWD, path);
    }
    file_.emplace(AT_FDCWD, path, form);
    problem_ = WriteProblem(file_->Opened());
}

std::string ReportFile::Finish() {
    // file_ may never have been made in this case, so it must not be touched.
    if (!problem_.empty()) return problem_;
    return WriteProblem(file_->Finish());
}

}  // namespace examjournal
