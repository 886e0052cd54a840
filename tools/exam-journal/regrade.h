// Regrading: each test's score and grade recomputed against the question
// files as they are now, once a teacher has put right an answer the item
// analysis called suspect. The answers record holds, per question asked, its
// block in the file, the option chosen and whether it was right, and the
// CRC-32 of the file as the test read it; the file now is compared with
// that. A test is regraded only where it can be proved which question of
// the file now each of its blocks is:
//
// - the file has the checksum the test read: it has not changed, and the
//   test keeps its score;
// - the file as it was can be rebuilt from the file now, and has the
//   checksum the test read: its blocks are blocks of the file now, each
//   with the answer digit after '#' as it stands or as the record proves it
//   was (an option recorded right was the digit, one recorded wrong was
//   not; the digit may have been changed, put in or taken out since). First
//   every block is tried in its own place, with any digits; then the blocks
//   in other places (questions moved, put in front, taken out), with at most
//   one digit changed, as far as a fixed number of tries goes.
//
// Each test of a version so proved is scored with the answers its
// questions have in the file now. Anything else (a question's text changed,
// the file missing or no longer read to its end) leaves the tests of that
// version unregraded, with the reason. The proof is the CRC-32 of the
// file rebuilt: each file tried has a chance of 1 in 2^32 of the checksum
// by accident, so where every try is spent (about 330,000 files at most) a
// false match has a chance below 1 in 13,000, and where the teacher changed
// only a few answers, found among the first few hundred, below 1 in
// 10 million. The journal is never changed: the report shows the old result
// and the new side by side.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/journal_lines.h"

namespace examjournal {

// How the question file now stands to the version a test read.
enum class FileMatch : std::uint8_t {
    Same,        // the checksum the test read
    Proved,      // rebuilt from the file now: each block found, its answer now known
    Changed,     // changed otherwise: which question is which is not known
    Missing,     // no question file, or one that cannot be read
    Unreadable,  // the file now ends inside one of the section's questions
};

// An answer digit the file now has in place of the one the test read.
struct AnswerChange {
    int block = 0;
    int then = 0;  // the option that was right, 1 to 5; 0: none was
    int now = 0;
};

// One section with one version of its question file, as regrading found it.
struct FileVersion {
    int section = 0;
    std::uint32_t checksum = 0;      // of the file the tests read
    std::string fileName;            // the question file now, as looked for
    FileMatch match = FileMatch::Missing;
    std::uint32_t checksumNow = 0;   // where the file was read
    // Per block of the version the tests read (1 to the section's count, at
    // [block - 1]): its number in the file now and its right option there
    // (0: none), where the match is Same or Proved.
    std::vector<int> blocksNow;
    std::vector<int> keysNow;
    std::vector<AnswerChange> changes;  // the blocks whose right option is not the one it was
    int tests = 0;                   // of this version, paired with journal lines or not
};

// Whether the tests of the version can be regraded.
inline bool Regradable(const FileVersion& version) {
    return version.match == FileMatch::Same || version.match == FileMatch::Proved;
}

// How the file now (`bytes`; none: missing or unreadable) stands to the
// version read by `exams` (of one section and one checksum), and its answers.
FileVersion MatchFileVersion(int section, std::uint32_t checksum, std::span<const AnsweredExam* const> exams,
                             const std::optional<std::string>& bytes);

// One journal line and its record line, or either alone, with the result
// regrading gives.
struct RegradedTest {
    std::string_view file;                // the journal's name
    const ExamResult* result = nullptr;   // the journal's line; none: a record line with no journal line
    const AnsweredExam* exam = nullptr;   // its record line; none: the record does not have the test
    const FileVersion* version = nullptr; // of the record line's question file
    bool regraded = false;
    int correct = 0;                      // the new score and grade, where regraded
    int grade = 0;

    bool GradeChanged() const { return regraded && grade != result->grade; }
};

// A journal and the record that belongs to it (none: `exams` empty), with
// the folder whose question files they were taken from.
struct JournalWithRecord {
    std::string_view name;
    std::span<const ExamResult> results;
    std::span<const AnsweredExam> exams;
    std::string folder;
};

// The question file of `section` in `folder`: its name as looked for, and
// its bytes; false when it cannot be read.
using QuestionFileIn = std::function<bool(const std::string& folder, int section, std::string& name,
                                          std::string& bytes)>;

// The versions met, by section (in a deque, so that the tests' pointers stay good), and
// the tests: for each journal its lines in order, then its record's lines
// that no journal line has.
struct Regrading {
    std::deque<FileVersion> versions;
    std::vector<RegradedTest> tests;
};
Regrading Regrade(const std::vector<JournalWithRecord>& journals, const QuestionFileIn& questionFile);

// Why a test was not regraded, for the report (UTF-8); empty where it was.
std::string NotRegradedReason(const RegradedTest& test);
// What is said of a version of a question file, e.g. "в vopros2.txt изменены
// только верные ответы: вопрос 2 (был 2, стал 4)".
std::string FileVersionText(const FileVersion& version);

}  // namespace examjournal
