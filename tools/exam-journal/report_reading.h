// Reading the files a report is made of: the journals, the answers records
// beside them or named, and the lesson's question files, each read whole,
// with what cannot be read and every line of another kind named on the
// error stream. exam-journal's commands (commands.cpp) deliver the forms of
// the report from what is read here.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/commands.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/report_file.h"

namespace examjournal {

// Every journal read, its tests in compact records.
struct Reading {
    std::vector<std::string> names;        // of the journals read
    std::vector<FileIdentity> identities;  // of the same and the records beside them, for the report files
    std::vector<TextStore> texts;          // what the results view
    std::vector<ExamResult> results;       // of all of them, in order
    int status = StatusDone;
};

// The answers records read, their tests in compact records; the folder of
// the first is where the question files are looked for.
struct RecordReading {
    Reading files;  // its results stay empty
    std::vector<AnsweredExam> exams;
    std::string lessonFolder;
};

// The journals read for regrading, each with the record that belongs to it.
struct RegradeReading {
    Reading journals;
    RecordReading records;
    std::vector<std::vector<ExamResult>> results;  // per journal read
    std::vector<std::pair<std::size_t, std::size_t>> exams;  // per journal: its record's tests in records.exams
};

// Reads each answers record in turn, naming on `err` what cannot be read and
// every line that is not a record line.
RecordReading ReadRecords(const std::vector<std::string>& names, std::ostream& err);

// Reads each journal in turn, naming on `err` what cannot be read and every
// line that is not a journal line. The answers records beside the journals
// are read once each, for the marks of the tests whose time ran out; they
// are kept in `records` where it is given (the results page ends with their
// analysis), and let go at once where not.
Reading ReadJournals(const std::vector<std::string>& names, std::ostream& err, RecordReading* records);

// The question files of the lesson in `folder`, for the analysis's texts.
QuestionFileSource QuestionFilesIn(const std::string& folder);

// The files named on the command line, as `path` takes each (a folder for
// the file in it); none named: the one in the current folder.
std::vector<std::string> GivenFiles(const ReportRequest& request, std::string (*path)(const std::string&));

// Reads each journal with the answers record beside it, naming on `err` what
// cannot be read and every line that is not a line of its kind.
RegradeReading ReadForRegrade(const std::vector<std::string>& names, std::ostream& err);

}  // namespace examjournal
