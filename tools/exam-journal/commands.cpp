// Reading the journals, choosing the tests, and writing the report's forms.
#include "tools/exam-journal/commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <string_view>

#include "tools/common/files.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/archive.h"
#include "tools/exam-journal/csv_report.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_report.h"
#include "tui/system_calls.h"

namespace examjournal {

namespace {

using tools::Counted;
using tools::FileErrorText;

struct Journal {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

std::string Now() {
    std::array<char, 32> text{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(text.data(), text.size(), "%d.%m.%Y %H:%M", &local);
    return text.data();
}

// Writes a report file. It is never one of the journals read (a slip such as
// --csv ball.txt would destroy the results), and never anything but a plain
// file or a new name. Empty, or a Russian reason.
std::string WriteReport(const std::string& path, std::string_view bytes, const std::vector<Journal>& journals) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        for (const Journal& journal : journals)
            if (info.st_dev == journal.device && info.st_ino == journal.inode)
                return "это журнал, который читается, — отчёт поверх него не пишется";
        if (!S_ISREG(info.st_mode)) return "это не обычный файл — отчёт в него не пишется";
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return "не удаётся записать: " + FileErrorText(errno);
    errno = 0;
    if (!tui::WriteFully(fd, bytes)) {
        const int error = errno != 0 ? errno : ENOSPC;
        ::close(fd);
        return "не удаётся записать: " + FileErrorText(error);
    }
    if (::close(fd) != 0) return "не удаётся записать: " + FileErrorText(errno);
    return {};
}

// Where each form goes: a file, or standard output.
int Deliver(const std::string& target, std::string_view bytes, const std::vector<Journal>& journals,
            std::ostream& out, std::ostream& err, std::string_view what, std::size_t tests) {
    if (target == StandardOutput) {
        out << bytes;
        return StatusDone;
    }
    const std::string problem = WriteReport(target, bytes, journals);
    if (!problem.empty()) {
        err << target << ": " << problem << "\n";
        return StatusFailed;
    }
    out << target << ": записан " << what << " (" << Counted(tests, tools::nouns::Test) << ")\n";
    return StatusDone;
}

// The journal whole, read under a shared lock so that a line a test is
// appending at that moment is either all there or not yet. Where the lock
// cannot be had (a file system without locks, a program holding it too
// long) the journal is read all the same. Empty, or a Russian reason.
std::string ReadWhole(const std::string& name, std::string& bytes) {
    const JournalFile file = OpenJournalFile(name, false);
    if (!file.problem.empty()) return file.problem;
    LockJournalFile(file, Lock::Shared);
    if (const int error = ReadJournalFile(file, bytes); error != 0)
        return "не удаётся прочитать: " + FileErrorText(error);
    return {};
}

}  // namespace

int RunReport(const ReportRequest& request, std::ostream& out, std::ostream& err) {
    std::vector<std::string> names;
    for (const std::string& given : request.journals) names.push_back(JournalPath(given));
    if (names.empty()) names.push_back(JournalPath(std::string(ThisFolder)));
    int status = StatusDone;
    std::vector<ExamResult> all;
    std::vector<Journal> journals;
    for (const std::string& name : names) {
        std::string bytes;
        if (const std::string problem = ReadWhole(name, bytes); !problem.empty()) {
            err << name << ": " << problem << "\n";
            status = StatusFailed;
            continue;
        }
        struct stat info {};
        if (::stat(name.c_str(), &info) == 0) journals.push_back({name, info.st_dev, info.st_ino});
        JournalContents contents = ReadJournal(bytes, name);
        for (const BadLine& bad : contents.badLines) err << name << ":" << bad.line << ": " << bad.reason << "\n";
        if (!contents.badLines.empty()) status = std::max(status, StatusSkippedLines);
        all.insert(all.end(), std::make_move_iterator(contents.results.begin()),
                   std::make_move_iterator(contents.results.end()));
    }
    if (journals.empty()) return status;

    const std::vector<ExamResult> selected = Select(all, request.selection);
    const bool withFile = names.size() > 1;
    const bool exporting = request.csv || request.html;
    // Confirmations of written files must not mix with a form on standard output.
    const bool formOnStdout = request.csv == StandardOutput || request.html == StandardOutput;
    std::ostream& notes = formOnStdout ? err : out;

    const auto deliver = [&](const std::string& target, std::string_view bytes, std::string_view what) {
        status = std::max(status, Deliver(target, bytes, journals, target == StandardOutput ? out : notes, err, what,
                                          selected.size()));
    };
    if (request.csv) deliver(*request.csv, ResultsCsv(selected, withFile), "файл CSV");
    if (request.html) {
        std::vector<std::string> read;
        for (const Journal& journal : journals) read.push_back(journal.name);
        deliver(*request.html, ResultsHtml(selected, Summarize(selected), {read, Now()}), "отчёт HTML");
    }
    if (exporting && !request.summary) return status;

    if (all.empty()) {
        out << "В журнале нет ни одного теста.\n";
        return status;
    }
    if (selected.empty()) {
        out << "Ни один тест не подходит под отбор; всего в журнале: "
            << Counted(all.size(), tools::nouns::Test) << ".\n";
        return status;
    }
    out << (request.summary ? SummaryText(Summarize(selected)) : ResultsTable(selected, withFile));
    out << "\nИтого: " << Counted(selected.size(), tools::nouns::Test);
    if (!request.selection.Empty()) out << " из " << all.size();
    out << ".\n";
    return status;
}

int RunArchive(const ArchiveRequest& request, std::ostream& out, std::ostream& err) {
    return ArchiveJournal(JournalPath(request.journal.empty() ? std::string(ThisFolder) : request.journal), out, err);
}

}  // namespace examjournal
