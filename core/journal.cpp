#include "core/journal.h"

#include <cstddef>

#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_append.h"
#include "core/test_result.h"
#include "base/text.h"

namespace exam {

namespace {

constexpr std::size_t NumberLength = 6;  // "-32768"

// The longest line there can be, so that nothing of it is ever cut.
constexpr std::size_t LongestLine = decltype(CandidateRecord::surname)::MaxSize() + JournalClassGap.size() +
                                    decltype(CandidateRecord::className)::MaxSize() + JournalSectionLabel.size() +
                                    NumberLength + JournalCorrectLabel.size() + NumberLength + JournalGradeLabel.size() +
                                    NumberLength + JournalLineEnd.size();
static_assert(LongestLine <= LongestAppendedLine);
using JournalLine = tui::Text<LongestLine>;

JournalLine Line;

LessonAppend JournalFile({JournalName, LessonFile::Journal, ": файловая система не поддерживает блокировки, строка журнала записана без блокировки",
                          true});

// The system's answer behind the error the last call gave.
int SystemError = 0;

// The answers line went with the journal's into the committed result.
bool AnswersCommitted = false;

std::uint16_t Outcome(ResultOutcome outcome) {
    SystemError = outcome.systemError;
    return outcome.error;
}

// The lock held by another program all the patience long: no result may be
// shown that the holder might then remove.
std::uint16_t Checked(AppendOutcome outcome, tui::ErrorPlace place) {
    SystemError = outcome.systemError;
    if (!outcome.busy) return outcome.error;
    JournalFile.Reset();
    GiveUpLabGroup();
    StopOnBusyJournal(place);
}

}  // namespace

std::uint16_t OpenJournal() {
    ResetJournal();
    const AppendOutcome outcome = JournalFile.CheckWritable();
    SystemError = outcome.systemError;
    if (outcome.error != 0) return outcome.error;
    return Outcome(StartTestResult());
}

std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section) {
    Line.Clear();
    AppendJournalHead(Line, candidate.surname, candidate.className, section);
    return 0;
}

std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade, std::string_view answersLine) {
    Line.Append(JournalCorrectLabel);
    AppendRightAligned(Line, tui::Decimal(correct), JournalCorrectWidth);
    Line.Append(JournalGradeLabel);
    Line.Append(tui::Decimal(grade));
    Line.Append(JournalLineEnd);
    if (!ResultPending()) return Checked(JournalFile.Append(Line), places::JournalTail);
    // A journal deleted or replaced by what is no journal during the test
    // has nowhere to take the result: it is not recorded, as always.
    if (const AppendOutcome there = JournalFile.CheckWritable(); there.error != 0) {
        SystemError = there.systemError;
        ResetTestResult();
        return there.error;
    }
    return Outcome(WriteTestResult(Line, answersLine));
}

std::uint16_t CloseJournal() {
    if (ResultPending()) {
        if (const std::uint16_t error = Outcome(CommitTestResult())) return error;
        const MergeTry merged = MergeTestResult();
        AnswersCommitted = !AnswersLeftOut();
        if (merged != MergeTry::NoLocks) return 0;
        // No merge can ever run where the file system keeps no locks: the
        // line goes straight in as well (with the note), and the committed
        // file goes once it is in; the answers line follows the old way.
        AnswersCommitted = false;
        AppendOutcome appended = JournalFile.Append(Line);
        if (appended.error == 0) appended = JournalFile.Close();
        if (appended.error == 0) ForgetCommittedResult();
        JournalFile.Reset();
        return 0;  // recorded in its own file either way
    }
    // Closing may append again (to a journal saved over the old one), so the
    // lock may be waited for here too.
    return Checked(JournalFile.Close(), places::JournalClose);
}

bool JournalTookAnswers() { return AnswersCommitted; }

int JournalSystemError() { return SystemError; }

void ResetJournal() {
    JournalFile.Reset();
    ResetTestResult();
    AnswersCommitted = false;
    Line.Clear();
    SystemError = 0;
}

}  // namespace exam
