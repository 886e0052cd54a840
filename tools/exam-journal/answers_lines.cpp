/*
 * Turns the bytes of an answers record into exams, or into a Russian reason for each line that
 * does not fit. ReadRecord passes each stored line to ParseLine, which cuts labelled fields off
 * the right end, checks them and hands the answers to ParseItems and the date to ParseStamp. The
 * section has to be known before the answers, because it fixes how many questions the line must
 * list. A line is accepted whole or refused at its first failed check, and a refused line does not
 * stop the reading. IsRecordLine runs the same parse and keeps only the verdict.
 */
#include "tools/exam-journal/answers_lines.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "core/answers_format.h"
#include "core/journal_format.h"
#include "tools/common/section_words.h"
#include "tools/common/utf8.h"

namespace examjournal {

namespace {

// A line taken apart; its surname and class still in code page 866, viewed
// in the line.
struct Parsed {
    // Empty exactly when the line was refused; reason then holds the message.
    std::optional<AnsweredExam> exam;
    std::string reason;
    // These views die with the line's bytes, so a caller that keeps the names has to copy them.
    HeadNames names;
};

Parsed Failure(std::string reason) { return {std::nullopt, std::move(reason), {}}; }

// A record line with one-digit numbers and ten answers: at most one test in
// every this many bytes.
constexpr std::size_t ShortestLine = 150;

// Text from the record is in code page 866 while the messages are UTF-8, so it is converted before
// being quoted.
std::string Quoted(std::string_view cp866) { return "«" + tools::Utf8FromCp866(cp866) + "»"; }

// "ДД.ММ.ГГГГ ЧЧ:ММ:СС" into the day and its second.
bool ParseStamp(std::string_view text, AnsweredExam& exam) {
    // The width is checked first, so the fixed positions read here and below lie inside the text.
    if (text.size() != exam::AnswersStampWidth || text[2] != '.' || text[5] != '.' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':')
        return false;
    const auto day = NumberIn(text.substr(0, 2), 1, 31);
    const auto month = NumberIn(text.substr(3, 2), 1, 12);
    const auto year = NumberIn(text.substr(6, 4), 1900, 9999);
    const auto hour = NumberIn(text.substr(11, 2), 0, 23);
    const auto minute = NumberIn(text.substr(14, 2), 0, 59);
    // 60 is let through because a clock may show a leap second.
    const auto second = NumberIn(text.substr(17, 2), 0, 60);
    if (!day || !month || !year || !hour || !minute || !second) return false;
    // 25.12.2026 becomes 20261225, so that later days compare as larger numbers.
    exam.date = static_cast<std::uint32_t>(*year * 10000 + *month * 100 + *day);
    // 15:30:07 becomes 15 * 3600 + 30 * 60 + 7 = 55807; Stamp() divides it back.
    exam.time = static_cast<std::uint32_t>(*hour * 3600 + *minute * 60 + *second);
    return true;
}

std::optional<std::uint32_t> ParseChecksum(std::string_view text) {
    // Exactly the full number of digits, leading zeros included, as ChecksumText writes them;
    // small letters are refused below.
    if (text.size() != exam::AnswersChecksumDigits) return std::nullopt;
    std::uint32_t value = 0;
    for (const char ch : text) {
        int digit = 0;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        else return std::nullopt;
        // Each digit moves the earlier ones up by four bits: "1A" gives 1, then 1 * 16 + 10 = 26.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// " 4:2+ 7:1- 9:-": one item per question, each block once.
std::string ParseItems(std::string_view text, AnsweredExam& exam) {
    // Indexed by the question's number, which starts at 1, hence the extra element.
    std::array<bool, exam::MaxQuestions + 1> seen{};
    std::size_t count = 0;
    while (!text.empty()) {
        if (text.front() != exam::AnswersItemSeparator) return "ответы: " + Quoted(text) + " — нужен пробел перед ответом";
        text.remove_prefix(1);
        // For the last item find() returns npos, and substr() then takes all that remains. Two
        // separators in a row give an empty item, refused below for lack of a mark.
        const std::string_view item = text.substr(0, text.find(exam::AnswersItemSeparator));
        text.remove_prefix(item.size());
        const std::size_t mark = item.find(exam::AnswersBlockMark);
        if (mark == std::string_view::npos) return "ответ " + Quoted(item) + " — нужен вид «4:2+», «4:2-» или «4:-»";
        // Needs exam.count already set from the section. The result is looked at only after the
        // answer's form, so an item wrong in both ways is reported for its form.
        const auto block = NumberIn(item.substr(0, mark), 1, exam.count);
        const std::string_view given = item.substr(mark + 1);
        RecordedAnswer answer;
        // A mark alone, as in "9:-", is a question not reached: answer 0, and right stays false.
        if (given.size() == 1 && given[0] == exam::AnswersWrongMark) {
            answer.answer = 0;
        } else if (given.size() == 2 && given[0] >= '1' && given[0] < '1' + exam::AnswerCount &&
                   (given[1] == exam::AnswersRightMark || given[1] == exam::AnswersWrongMark)) {
            answer.answer = static_cast<std::uint8_t>(given[0] - '0');
            answer.right = given[1] == exam::AnswersRightMark;
        } else {
            return "ответ " + Quoted(item) + " — нужен вид «4:2+», «4:2-» или «4:-»";
        }
        if (!block) return "ответ " + Quoted(item) + " — номер вопроса нужен от 1 до " + std::to_string(exam.count);
        if (seen[static_cast<std::size_t>(*block)]) return "вопрос " + std::to_string(*block) + " записан дважды";
        if (count == exam.count) return "ответов больше, чем вопросов в разделе (" + std::to_string(exam.count) + ")";
        seen[static_cast<std::size_t>(*block)] = true;
        answer.block = static_cast<std::uint8_t>(*block);
        exam.answers[count++] = answer;
    }
    // The numbers are all different and within 1 to exam.count, so an equal count means that each
    // question of the section is there once.
    if (count != exam.count)
        return "ответов " + std::to_string(count) + ", а в разделе " + std::to_string(exam.count) + " вопросов";
    return {};
}

// From the right: the checksum, the time used, whether the time ran out,
// the answers, the section; then the stamp at the start and the names
// between.
Parsed ParseLine(std::string_view line) {
    // Takes the last occurrence of the label, gives what follows it to rest and leaves in line
    // what stands before it. The calls must therefore go from the line's last label to its first.
    // A label's text inside a surname does no harm, since the real label stands further right.
    const auto cut = [&](std::string_view label, std::string_view& rest) {
        const std::size_t at = line.rfind(label);
        if (at == std::string_view::npos) return false;
        rest = line.substr(at + label.size());
        line = line.substr(0, at);
        return true;
    };
    std::string_view checksumText, usedText, timeUpText, itemsText, sectionText;
    if (!cut(exam::AnswersChecksumLabel.view(), checksumText))
        return Failure("не строка записи ответов: нет «контрольная сумма:»");
    if (!cut(exam::AnswersTimeUsedLabel.view(), usedText)) return Failure("не строка записи ответов: нет «затрачено:»");
    if (!cut(exam::AnswersTimeUpLabel.view(), timeUpText))
        return Failure("не строка записи ответов: нет «время вышло:»");
    if (!cut(exam::AnswersListLabel.view(), itemsText)) return Failure("не строка записи ответов: нет «ответы:»");
    if (!cut(exam::JournalSectionLabel.view(), sectionText)) return Failure("не строка записи ответов: нет «тема:»");

    AnsweredExam exam;
    const auto checksum = ParseChecksum(checksumText);
    if (!checksum) return Failure("контрольная сумма " + Quoted(checksumText) + " — нужны 8 шестнадцатеричных цифр");
    exam.checksum = *checksum;
    const std::size_t colon = usedText.find(exam::AnswersTimeSeparator);
    const auto minutes = NumberIn(usedText.substr(0, colon), 0, 999);
    // Seconds need exactly two digits after the separator: in "12:05" it is at 2 and the size is
    // 5, while "12:5" is refused.
    const auto seconds =
        colon == std::string_view::npos || usedText.size() != colon + 3 ? std::nullopt
                                                                        : NumberIn(usedText.substr(colon + 1), 0, 59);
    if (!minutes || !seconds) return Failure("затраченное время " + Quoted(usedText) + " — нужен вид «12:05»");
    exam.minutes = static_cast<std::uint16_t>(*minutes);
    exam.seconds = static_cast<std::uint8_t>(*seconds);
    if (timeUpText == exam::AnswersTimeUpYes.view()) exam.timeUp = true;
    else if (timeUpText != exam::AnswersTimeUpNo.view())
        return Failure("«время вышло: " + tools::Utf8FromCp866(timeUpText) + "» — нужно «да» или «нет»");
    const auto section = NumberIn(sectionText, 1, exam::SectionCount);
    if (!section)
        return Failure("раздел " + Quoted(sectionText) + " — нужен номер " +
                       std::string(tools::SectionNumbersInWords.View()));
    exam.section = static_cast<std::uint8_t>(*section);
    // ParseItems checks against this count, so it is set before that call.
    exam.count = static_cast<std::uint8_t>(exam::SectionQuestionCount[static_cast<std::size_t>(*section)]);
    if (std::string reason = ParseItems(itemsText, exam); !reason.empty()) return Failure(std::move(reason));

    const std::size_t headAt = exam::AnswersStampWidth + exam::AnswersStampGap.size();
    // By now line holds only the stamp, the gap and the names. The size is tested first because
    // substr() throws when it starts past the end.
    if (line.size() < headAt || !ParseStamp(line.substr(0, exam::AnswersStampWidth), exam) ||
        line.substr(exam::AnswersStampWidth, exam::AnswersStampGap.size()) != exam::AnswersStampGap)
        return Failure("в начале строки нет даты и времени вида «25.12.2026 15:30:07»");
    const auto names = NamesFromHead(line.substr(headAt));
    if (!names) return Failure(std::string(NoNames));
    return {std::move(exam), {}, *names};
}

}  // namespace

int AnsweredExam::Correct() const {
    // Only the first count entries were filled from the line; the rest of the table is defaults.
    return static_cast<int>(std::count_if(answers.begin(), answers.begin() + count,
                                          [](const RecordedAnswer& a) { return a.right; }));
}

std::string AnsweredExam::Stamp() const {
    char text[32];
    // 20261225 splits into 25, 12 and 2026, and 55807 into 15, 30 and 7.
    std::snprintf(text, sizeof text, "%02u.%02u.%04u %02u:%02u:%02u", date % 100, date / 100 % 100, date / 10000,
                  time / 3600, time / 60 % 60, time % 60);
    return text;
}

bool IsRecordLine(std::string_view line) { return ParseLine(line).exam.has_value(); }

std::string ChecksumText(std::uint32_t checksum) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", checksum);
    return text;
}

RecordContents ReadRecord(std::string_view bytes) {
    RecordContents contents;
    // An estimate that spares regrowing: 100000 bytes reserve 667 places. A low guess costs only a
    // reallocation.
    contents.exams.reserve(bytes.size() / ShortestLine + 1);
    ForEachStoredLine(bytes, [&](const StoredLine& line) {
        Parsed parsed = ParseLine(line.bytes);
        if (!parsed.exam) {
            // Reasons are kept up to the limit, but the count below goes on, so the total stays
            // right.
            if (contents.badLines.size() < NamedBadLines)
                contents.badLines.push_back({line.number, std::move(parsed.reason)});
            ++contents.badLineCount;
            return;
        }
        AnsweredExam& exam = *parsed.exam;
        exam.line = line.number;
        // The converted names go into the store returned with the exams, since the parsed views
        // point into the line.
        exam.surname = contents.texts.Keep(tools::Utf8FromCp866(parsed.names.surname));
        exam.className = contents.texts.Keep(tools::Utf8FromCp866(parsed.names.className));
        contents.exams.push_back(exam);
    });
    return contents;
}

}  // namespace examjournal
