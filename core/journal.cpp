#include "core/journal.h"

#include <cstddef>

#include "core/journal_format.h"
#include "core/lesson_append.h"
#include "core/test_result.h"
#include "base/text.h"
#include "tui/console.h"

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
                          true, tui::Delay});

// The answers line went with the journal's into the committed result.
bool AnswersCommitted = false;

// `outcome` for the journal as it was opened last.
FileOutcome OfJournal(FileOutcome outcome) { return OfFile(outcome, JournalFile.OpenedName()); }

}  // namespace

FileOutcome OpenJournal() {
    ResetJournal();
    if (const FileOutcome there = JournalFile.CheckWritable(); there.Failed()) return there;
    return OfJournal(StartTestResult());
}

FileOutcome WriteJournalHead(const CandidateRecord& candidate, std::int16_t section) {
    Line.Clear();
    AppendJournalHead(Line, candidate.surname, candidate.className, section);
    return {};
}

FileOutcome WriteJournalTail(std::int16_t correct, std::int16_t grade, std::string_view answersLine) {
    Line.Append(JournalCorrectLabel);
    AppendRightAligned(Line, tui::Decimal(correct), JournalCorrectWidth);
    Line.Append(JournalGradeLabel);
    Line.Append(tui::Decimal(grade));
    Line.Append(JournalLineEnd);
    if (!ResultPending()) return JournalFile.Append(Line);
    // A journal deleted or replaced by what is no journal during the test
    // has nowhere to take the result: it is not recorded, as always.
    if (const FileOutcome there = JournalFile.CheckWritable(); there.Failed()) {
        ResetTestResult();
        return there;
    }
    return OfJournal(WriteTestResult(Line, answersLine));
}

FileOutcome CloseJournal() {
    if (ResultPending()) {
        // No merge can ever run where the file system keeps no locks: the
        // line goes straight in (with the note) and the test's own file,
        // never committed, goes after it; the answers line follows the old
        // way. Only a line that cannot go in is committed, to wait in the
        // folder: a line is never both in the journal and committed.
        if (ResultGoesStraightIn()) {
            FileOutcome appended = JournalFile.Append(Line);
            if (!appended.Failed()) appended = JournalFile.Close();
            JournalFile.Reset();
            if (!appended.Failed()) {
                DiscardTestResult();
                return {};
            }
        }
        if (const FileOutcome committed = CommitTestResult(); committed.Failed()) return OfJournal(committed);
        // Never waiting: a journal another program holds (or a lock service
        // gone since the start) leaves the result pending, recorded.
        MergeTestResult();
        AnswersCommitted = !AnswersLeftOut();
        return {};
    }
    // Closing may append again (to a journal saved over the old one), so the
    // lock may be waited for here too.
    return JournalFile.Close();
}

bool JournalTookAnswers() { return AnswersCommitted; }

void ResetJournal() {
    JournalFile.Reset();
    ResetTestResult();
    AnswersCommitted = false;
    Line.Clear();
}

}  // namespace exam
