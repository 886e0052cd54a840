/*
 * Builds the answers line of a finished test from the exam state and appends it to the record
 * where lines go straight into the files. NoteAnswersRecord sets a flag at the start of the test.
 * At the end KeptAnswersLine uses that flag to choose between a composed line and an empty one,
 * and WriteAnswersRecord does nothing with an empty one. A failed append or close is not returned
 * to the caller but becomes a note shown on leaving the program.
 */
#include "core/answers_record.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>

#include "core/answers_format.h"
#include "core/error_numbers.h"
#include "core/exam_state.h"
#include "core/file_failure_line.h"
#include "core/journal_format.h"
#include "core/lesson_file_lookup.h"
#include "core/lesson_file_open.h"
#include "core/question_bank.h"
#include "tui/console.h"
#include "tui/program_exit.h"

namespace exam {

// The 400 is a fixed allowance for everything besides surname and class. It does not follow
// QuestionCount or the labels, so check it by hand when either grows.
static_assert(decltype(CandidateRecord::surname)::MaxSize() + decltype(CandidateRecord::className)::MaxSize() + 400 <=
                  LongestAppendedLine,
              "the longest line of the record fits the append");

namespace {

LessonAppend RecordFile({AnswersName, LessonFile::Answers,
                         ": файловая система не поддерживает блокировки, строка ответов записана без блокировки", false,
                         tui::Delay});
AnswersLine Line;
bool WasThere = false;

// A whole number in at least `digits` digits, zeros in front.
void AppendPadded(AnswersLine& line, int value, std::size_t digits) {
    const tui::DecimalText text = tui::Decimal(value);
    // Pads but never cuts: 7 in two digits gives "07", while 2026 in two would stay "2026".
    for (std::size_t n = text.Size(); n < digits; ++n) line.Append("0");
    line.Append(text);
}

void AppendStamp(AnswersLine& line, const std::tm& when) {
    AppendPadded(line, when.tm_mday, 2);
    line.Append(".");
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 are written as "12" and "2026".
    AppendPadded(line, when.tm_mon + 1, 2);
    line.Append(".");
    AppendPadded(line, when.tm_year + 1900, 4);
    line.Append(" ");
    AppendPadded(line, when.tm_hour, 2);
    line.Append(":");
    AppendPadded(line, when.tm_min, 2);
    line.Append(":");
    AppendPadded(line, when.tm_sec, 2);
}

void AppendHex(AnswersLine& line, std::uint32_t value) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::array<char, AnswersChecksumDigits> text{};
    // Takes the lowest four bits first and fills from the right, so 0x1A2B becomes "00001A2B",
    // with its leading zeros.
    for (std::size_t i = text.size(); i-- > 0; value >>= 4) text[i] = Digits[value & 0xFU];
    line.Append(std::string_view(text.data(), text.size()));
}

// The block of the file that the slot holds: the i-th block went into Order[i].
std::int16_t BlockOfSlot(std::int16_t slot) {
    // Order leads from block to slot, so the way back is a search: with Order[3] equal to 1, slot
    // 1 gives 3.
    for (std::int16_t i = 1; i <= QuestionCount; ++i)
        if (Order[static_cast<std::size_t>(i)] == slot) return i;
    // Blocks count from 1, so 0 cannot be mistaken for one.
    return 0;
}

// Looked at as the record would be opened: in the lesson folder, a link
// not followed where files are checked.
bool RecordIsThere() {
    struct stat info {};
    // Only ENOENT counts as absent. After any other error the line is still composed, and the
    // append gets its chance to report the trouble.
    return LessonFileIdentity(FindLessonFile(AnswersName), info) != ENOENT;
}

// Why the line is not in the record, after the name, when no other program
// kept the file too long.
std::string_view Reason(const FileOutcome& outcome) {
    if (outcome.cause == FileCause::KeptReplaced) return KeptReplacedWords;
    switch (outcome.error) {
        case FileNotFound: return "файла нет: его удалили во время теста";
        case AccessDenied: return "нет права на запись в файл, или это не обычный файл";
        case DiskFull: return "диск заполнен";
        case WriteProtected: return "диск защищён от записи";
        default: return "ошибка системы";
    }
}

void NoteNotKept(const FileOutcome& outcome) {
    // An outcome that carries no file name falls back to the record's own.
    std::string note(outcome.file.Empty() ? AnswersName : outcome.file.View());
    note += ": ответы этого теста не сохранены (результат в журнал записан) — ";
    if (outcome.cause == FileCause::LockHeld) {
        note += "файл занят другой программой дольше ";
        note += tui::Decimal(LessonLockWait / 1000).View();
        note += " с";
    } else {
        note += Reason(outcome);
        note += " (ошибка ";
        note += tui::Decimal(outcome.error).View();
        if (const std::string answer = SystemAnswer(outcome.error, outcome.systemError); !answer.empty())
            note += "; " + answer;
        note += ")";
    }
    if (!RecordFile.Refusal().empty()) {
        note += "; ";
        note += RecordFile.Refusal();
    }
    tui::NoteOnLeaving(note);
}

}  // namespace

AnswersLine ComposeAnswersLine(const AnswersEnd& end) {
    AnswersLine line;
    AppendStamp(line, end.ended);
    line.Append(AnswersStampGap);
    AppendJournalHead(line, Candidate.surname, Candidate.className, end.section);
    line.Append(AnswersListLabel);
    for (std::int16_t slot = 1; slot <= QuestionCount; ++slot) {
        const std::int16_t answer = Answers[static_cast<std::size_t>(slot)];
        // A single char has no terminating zero, so the length 1 must be given.
        line.Append(std::string_view(&AnswersItemSeparator, 1));
        line.Append(tui::Decimal(BlockOfSlot(slot)));
        line.Append(std::string_view(&AnswersBlockMark, 1));
        // Anything outside 1 to AnswerCount counts as not reached and gets the mark without a
        // digit.
        if (answer >= 1 && answer <= AnswerCount) {
            line.Append(tui::Decimal(answer));
            line.Append(std::string_view(IsRightAnswer(slot, answer) ? &AnswersRightMark : &AnswersWrongMark, 1));
        } else {
            line.Append(std::string_view(&AnswersWrongMark, 1));
        }
    }
    line.Append(AnswersTimeUpLabel);
    line.Append(end.timeUp ? AnswersTimeUpYes.view() : AnswersTimeUpNo.view());
    line.Append(AnswersTimeUsedLabel);
    line.Append(tui::Decimal(end.minutes));
    line.Append(std::string_view(&AnswersTimeSeparator, 1));
    // Only the seconds are padded: 5 minutes 7 seconds gives "5:07".
    AppendPadded(line, end.seconds, 2);
    line.Append(AnswersChecksumLabel);
    AppendHex(line, end.checksum);
    line.Append(JournalLineEnd);
    return line;
}

void NoteAnswersRecord() { WasThere = RecordIsThere(); }

AnswersLine KeptAnswersLine(const AnswersEnd& end) {
    // With the flag set the folder is not looked at again.
    if (!WasThere && !RecordIsThere()) return {};
    return ComposeAnswersLine(end);
}

void WriteAnswersRecord(std::string_view line) {
    if (line.empty()) return;
    Line.Assign(line);
    FileOutcome outcome = RecordFile.Append(Line);
    // Close runs only after a good append, and its outcome takes over, so a failure in closing is
    // noted too.
    if (!outcome.Failed()) outcome = RecordFile.Close();
    if (outcome.Failed()) NoteNotKept(outcome);
    // Must follow NoteNotKept, which still reads RecordFile.Refusal().
    RecordFile.Reset();
}

void ResetAnswersRecord() {
    RecordFile.Reset();
    Line.Clear();
    WasThere = false;
}

}  // namespace exam
