// The two things exam-journal does: report on journals, and archive one.
// Each answers the exit status.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-journal/selection.h"

namespace examjournal {

// The exit statuses.
inline constexpr int StatusDone = 0;          // every line read, every file written
inline constexpr int StatusSkippedLines = 1;  // lines that are not journal lines were named and left out
inline constexpr int StatusFailed = 2;        // a file unread or unwritten, the journal busy, or a wrong command

inline constexpr std::string_view StandardOutput = "-";
inline constexpr std::string_view ThisFolder = ".";

struct ReportRequest {
    std::vector<std::string> journals;  // files, or folders for their ball.txt; none: the current folder
    Selection selection;
    bool summary = false;               // the summary instead of the table
    std::optional<std::string> csv;     // a file, or "-" for standard output
    std::optional<std::string> html;    // a file, or "-" for standard output
    bool readable = false;              // the files readable by all (0644); the page then without the analysis
    // The answers record instead of the journal: the item analysis, or one
    // student's tests. `journals` then names records or their folders.
    bool questions = false;
    std::optional<std::string> student;  // a surname; with `html`, as a page
    std::optional<std::string> sheet;    // the class sheet (class_sheet.h): a file, or "-"
    // The journal's tests regraded against the question files as they are
    // now, beside the journal's scores and grades (regrade.h).
    bool regrade = false;
};

struct ArchiveRequest {
    std::string journal;  // a file, or a folder for its ball.txt; empty: the current folder
};

int RunReport(const ReportRequest& request, std::ostream& out, std::ostream& err);
// The answers record's forms of the report (RunReport takes them there).
int RunQuestions(const ReportRequest& request, std::ostream& out, std::ostream& err);
// Regrading's forms of the report (RunReport takes them there).
int RunRegrade(const ReportRequest& request, std::ostream& out, std::ostream& err);
int RunArchive(const ArchiveRequest& request, std::ostream& out, std::ostream& err);

}  // namespace examjournal
