#include "tools/exam-journal/journal_lines.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "core/grading.h"
#include "core/journal_format.h"
#include "core/limits.h"  // the section table and the end-of-file mark
#include "tools/common/number.h"
#include "tools/common/section_words.h"
#include "tools/common/utf8.h"

namespace examjournal {

namespace {

using tools::Utf8FromCp866;

constexpr std::size_t GapWidth = exam::JournalClassGap.size();
constexpr std::size_t ShortestHead = exam::JournalSurnameWidth + GapWidth + exam::JournalClassWidth;
// A journal line with one digit in each number, so at most one test in
// every this many bytes of a journal, a line end counted.
constexpr std::size_t ShortestLine = ShortestHead + exam::JournalSectionLabel.size() + 1 +
                                     exam::JournalCorrectLabel.size() + 1 + exam::JournalGradeLabel.size() + 1 + 1;

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string Quoted(std::string_view cp866) { return "«" + Utf8FromCp866(cp866) + "»"; }

// Where the gap of three spaces between the surname and the class field
// stands in the head (all before "  тема: "). Both fields are padded on the
// left to their widths, so the gap is at 20 or later, and at least the 5
// characters of the class field follow it. A field longer than its width is
// written whole, so it starts with a character of its own, not a space. Where
// several places fit, the common one is taken: the class in 5 characters,
// then the surname in 20.
std::optional<std::size_t> GapIn(std::string_view head) {
    if (head.size() < ShortestHead) return std::nullopt;
    const std::size_t first = exam::JournalSurnameWidth;
    const std::size_t last = head.size() - GapWidth - exam::JournalClassWidth;
    const auto isGap = [&](std::size_t at) { return head.substr(at, GapWidth) == exam::JournalClassGap.view(); };
    const auto fits = [&](std::size_t at) {
        const bool surnameFits = at == first || head.front() != ' ';
        const bool classFits = at == last || head[at + GapWidth] != ' ';
        return isGap(at) && surnameFits && classFits;
    };
    if (fits(last)) return last;
    if (fits(first)) return first;
    for (std::size_t at = first; at <= last; ++at)
        if (fits(at)) return at;
    for (std::size_t at = first; at <= last; ++at)
        if (isGap(at)) return at;
    return std::nullopt;
}

// A journal line taken apart: the surname and class still in code page 866,
// viewed in the line.
struct Fields {
    std::string_view surname;
    std::string_view className;
    std::uint8_t section = 0;
    std::uint8_t correct = 0;
    std::uint8_t total = 0;
    std::uint8_t grade = 0;
};

struct Parsed {
    std::optional<Fields> fields;
    std::string reason;
};

Parsed Failure(std::string reason) { return {std::nullopt, std::move(reason)}; }

// The parts are found from the right: the grade after the last " ,,балл: ",
// the right answers before it after the last "  правильно ", the section
// before that after the last "  тема: ", and surname and class in what is left.
Parsed ParseLine(std::string_view line) {
    const std::size_t gradeAt = line.rfind(exam::JournalGradeLabel.view());
    if (gradeAt == std::string_view::npos) return Failure("не строка журнала: нет «,,балл:»");
    const std::string_view beforeGrade = line.substr(0, gradeAt);
    const std::size_t correctAt = beforeGrade.rfind(exam::JournalCorrectLabel.view());
    if (correctAt == std::string_view::npos) return Failure("не строка журнала: нет «правильно»");
    const std::string_view beforeCorrect = line.substr(0, correctAt);
    const std::size_t sectionAt = beforeCorrect.rfind(exam::JournalSectionLabel.view());
    if (sectionAt == std::string_view::npos) return Failure("не строка журнала: нет «тема:»");

    const std::string_view sectionText =
        beforeCorrect.substr(sectionAt + exam::JournalSectionLabel.size());
    const std::string_view correctText =
        TrimSpaces(beforeGrade.substr(correctAt + exam::JournalCorrectLabel.size()));
    const std::string_view gradeText = line.substr(gradeAt + exam::JournalGradeLabel.size());

    const auto section = NumberIn(sectionText, 1, exam::SectionCount);
    if (!section)
        return Failure("раздел " + Quoted(sectionText) + " — нужен номер " +
                       std::string(tools::SectionNumbersInWords.View()));
    const int total = exam::SectionQuestionCount[static_cast<std::size_t>(*section)];
    const auto correct = NumberIn(correctText, 0, total);
    if (!correct)
        return Failure("число верных ответов " + Quoted(correctText) + " — в разделе " +
                       std::to_string(*section) + " нужно от 0 до " + std::to_string(total));
    const auto grade = NumberIn(gradeText, exam::LowestGrade, exam::HighestGrade);
    if (!grade) return Failure("оценка " + Quoted(gradeText) + " — нужна от 2 до 5");

    const auto names = NamesFromHead(line.substr(0, sectionAt));
    if (!names) return Failure(std::string(NoNames));

    Fields fields;
    fields.surname = names->surname;
    fields.className = names->className;
    fields.section = static_cast<std::uint8_t>(*section);
    fields.correct = static_cast<std::uint8_t>(*correct);
    fields.total = static_cast<std::uint8_t>(total);
    fields.grade = static_cast<std::uint8_t>(*grade);
    return {fields, {}};
}

// A line without the marks in front and the marks and carriage returns at
// its end, in whatever order they stand there.
std::string_view WithoutMarks(std::string_view line) {
    while (!line.empty() && line.front() == exam::EndOfFileMark) line.remove_prefix(1);
    while (!line.empty() && (line.back() == exam::EndOfFileMark || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<int> NumberIn(std::string_view digits, int low, int high) {
    if (digits.size() > 4) return std::nullopt;
    return tools::NumberInRange(digits, low, high);
}

std::optional<HeadNames> NamesFromHead(std::string_view head) {
    const auto gap = GapIn(head);
    if (!gap) return std::nullopt;
    return HeadNames{TrimSpaces(head.substr(0, *gap)), TrimSpaces(head.substr(*gap + GapWidth))};
}

int ExamResult::Percent() const {
    if (total <= 0) return 0;
    return (200 * correct + total) / (2 * total);
}

std::string_view TextStore::Keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > BlockSize - used_) {
        blocks_.push_back(std::make_unique<char[]>(std::max(BlockSize, text.size())));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::copy(text.begin(), text.end(), at);
    used_ += text.size();
    // A text longer than a block has a block of its own, full.
    if (text.size() > BlockSize) used_ = BlockSize;
    return {at, text.size()};
}

void ForEachStoredLine(std::string_view bytes, const std::function<void(const StoredLine&)>& each) {
    int number = 0;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        ++number;
        // In an unended rest a mark ends the text: what follows it is no line.
        if (end == std::string_view::npos) line = line.substr(0, line.find(exam::EndOfFileMark));
        line = WithoutMarks(line);
        if (!line.empty()) each({number, line});
    }
}

bool IsJournalLine(std::string_view line) { return ParseLine(line).fields.has_value(); }

JournalContents ReadJournal(std::string_view bytes, std::string_view file) {
    JournalContents contents;
    const std::string_view fileName = contents.texts.Keep(file);
    contents.results.reserve(bytes.size() / ShortestLine + 1);
    ForEachStoredLine(bytes, [&](const StoredLine& line) {
        Parsed parsed = ParseLine(line.bytes);
        if (!parsed.fields) {
            if (contents.badLines.size() < NamedBadLines)
                contents.badLines.push_back({line.number, std::move(parsed.reason)});
            ++contents.badLineCount;
            return;
        }
        const Fields& fields = *parsed.fields;
        ExamResult result;
        result.file = fileName;
        result.line = line.number;
        result.surname = contents.texts.Keep(Utf8FromCp866(fields.surname));
        result.className = contents.texts.Keep(Utf8FromCp866(fields.className));
        result.section = fields.section;
        result.correct = fields.correct;
        result.total = fields.total;
        result.grade = fields.grade;
        contents.results.push_back(result);
    });
    return contents;
}

}  // namespace examjournal
