#include "core/journal.h"

#include <cstddef>

#include "core/error_places.h"
#include "core/file_failure_line.h"
#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_append.h"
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
    return outcome.error;
}

std::uint16_t WriteJournalHead(const CandidateRecord& candidate, std::int16_t section) {
    Line.Clear();
    AppendJournalHead(Line, candidate.surname, candidate.className, section);
    return 0;
}

std::uint16_t WriteJournalTail(std::int16_t correct, std::int16_t grade) {
    Line.Append(JournalCorrectLabel);
    AppendRightAligned(Line, tui::Decimal(correct), JournalCorrectWidth);
    Line.Append(JournalGradeLabel);
    Line.Append(tui::Decimal(grade));
    Line.Append(JournalLineEnd);
    return Checked(JournalFile.Append(Line), places::JournalTail);
}

std::uint16_t CloseJournal() {
    // Closing may append again (to a journal saved over the old one), so the
    // lock may be waited for here too.
    return Checked(JournalFile.Close(), places::JournalClose);
}

int JournalSystemError() { return SystemError; }

void ResetJournal() {
    JournalFile.Reset();
    Line.Clear();
    SystemError = 0;
}

}  // namespace exam
