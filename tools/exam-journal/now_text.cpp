/*
 * Turns an already sorted LessonNow into the printed view. LessonNowText writes the line of
 * counts, then any trouble met in reading, then calls the three group writers in turn. Each of
 * them prints its heading through WriteGroup and hands its rows, with a lambda that makes one
 * row's cells, to WriteTable, which sizes the columns before printing. Nothing here reads files or
 * the clock: the moment shown comes in as `now`, and the times left are already worked out in the
 * rows.
 */
#include "tools/exam-journal/now_text.h"

#include <array>
#include <ctime>
#include <sstream>
#include <string_view>

#include "core/lesson_name_match.h"
#include "core/shown_text.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/text_table.h"

namespace examjournal {

namespace {

constexpr int BarWidth = 10;
constexpr std::string_view BarDone = "█";
constexpr std::string_view BarToDo = "░";

constexpr std::string_view InProgressHeading = "Идут";
constexpr std::string_view FinishedHeading = "Закончили сегодня";
constexpr std::string_view InterruptedHeading = "Прерваны";
constexpr std::string_view InterruptedWhy = "время теста вышло, а результата нет";
constexpr std::string_view NoneOfThem = "  нет";

// Surnames and class names pass through here on their way to a table cell, since they come from
// files; the other cells are made from numbers or fixed words.
std::string Shown(std::string_view text) {
    std::string shown;
    exam::AppendShown(shown, text);
    return shown;
}

// Local time at `seconds` by the strftime form `form`.
std::string LocalTime(std::int64_t seconds, const char* form) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&time, &local);
    // Both forms used here fit with their closing zero: the date with the time makes 19
    // characters, "%H:%M" makes 5. A new form must stay under 32, as strftime leaves the contents
    // undefined when the result does not fit.
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), form, &local);
    return text.data();
}

// Only pads: 7 gives "07", 123 stays "123". A negative number would come out as "0-3", which is
// why MinutesSeconds raises its input to 0 first.
std::string TwoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void WriteGroup(std::ostream& out, std::string_view heading, std::size_t count, std::string_view note) {
    out << "\n" << heading << " (" << count << ")";
    out << ":";
    if (!note.empty()) out << " " << note;
    out << "\n";
    // WriteTable prints nothing for an empty group, so this line is what stands under the heading
    // then.
    if (count == 0) out << NoneOfThem << "\n";
}

// Goes over the rows twice, because a column's width is known only once Fit has seen every row.
// `cellsOf` therefore runs twice for a row and must give the same cells both times, in the order
// of `columns`.
template <typename Row, typename Cells>
void WriteTable(std::ostream& out, std::vector<Column> columns, const std::vector<Row>& rows, const Cells& cellsOf) {
    if (rows.empty()) return;
    TextTable table(std::move(columns));
    for (const Row& row : rows) table.Fit(cellsOf(row));
    table.WriteTitles(out);
    for (const Row& row : rows) table.WriteRow(cellsOf(row), out);
}

std::vector<Column> NameColumns() {
    return {{std::string(SurnameTitle), Align::Left},
            {std::string(ClassTitle), Align::Left},
            {std::string(SectionTitle), Align::Right}};
}

void WriteInProgress(std::ostream& out, const LessonNow& lesson) {
    WriteGroup(out, InProgressHeading, lesson.inProgress.size(), {});
    std::vector<Column> columns = NameColumns();
    columns.push_back({"Вопрос", Align::Left});
    columns.push_back({"Осталось", Align::Right});
    WriteTable(out, std::move(columns), lesson.inProgress, [](const RunningTest& test) {
        return std::vector<std::string>{Shown(test.surname), Shown(test.className), std::to_string(test.section),
                                        QuestionBar(test.question, test.count), MinutesSeconds(test.secondsLeft)};
    });
}

void WriteFinished(std::ostream& out, const LessonNow& lesson) {
    // Without the record the list is empty because nothing is known, so this leaves before
    // WriteGroup, which would print a count of 0 and claim that nobody has finished.
    if (!lesson.recordKept) {
        out << "\n" << FinishedHeading << ": неизвестно — даты законченных тестов хранит только\n"
            << "запись ответов " << exam::AnswersName << " (достаточно пустого файла в папке урока)\n";
        return;
    }
    WriteGroup(out, FinishedHeading, lesson.finished.size(), {});
    std::vector<Column> columns = NameColumns();
    columns.insert(columns.end(), {{std::string(GradeTitle), Align::Right},
                                   {std::string(RightTitle), Align::Right},
                                   {"Затрачено", Align::Right},
                                   {std::string(TimeUpTitle), Align::Left},
                                   {"Закончен", Align::Right}});
    WriteTable(out, std::move(columns), lesson.finished, [](const FinishedTest& test) {
        return std::vector<std::string>{Shown(test.surname),
                                        Shown(test.className),
                                        std::to_string(test.section),
                                        test.grade == 0 ? "?" : std::to_string(test.grade),
                                        std::to_string(test.correct) + " из " + std::to_string(test.count),
                                        TwoDigits(test.minutes) + ":" + TwoDigits(test.seconds),
                                        test.timeUp ? "да" : "нет",
                                        LocalTime(test.endedAt, "%H:%M")};
    });
}

void WriteInterrupted(std::ostream& out, const LessonNow& lesson) {
    WriteGroup(out, InterruptedHeading, lesson.interrupted.size(), InterruptedWhy);
    std::vector<Column> columns = NameColumns();
    columns.push_back({"Начат", Align::Right});
    columns.push_back({"Дошёл до вопроса", Align::Left});
    WriteTable(out, std::move(columns), lesson.interrupted, [](const RunningTest& test) {
        return std::vector<std::string>{Shown(test.surname), Shown(test.className), std::to_string(test.section),
                                        LocalTime(test.startedAt, "%H:%M"), QuestionBar(test.question, test.count)};
    });
}

}  // namespace

std::string QuestionBar(int question, int count) {
    // Whole cells only, rounded down: question 7 of 20 gives 7 * 10 / 20 = 3 filled cells. A
    // question outside the count is clamped to an empty or a full bar, and a count of 0 gives an
    // empty bar instead of a division by zero.
    const int done = count > 0 ? std::clamp(question * BarWidth / count, 0, BarWidth) : 0;
    std::string bar;
    // The two cell texts are several bytes each in UTF-8, so the bar is built by appending
    // strings, not by filling with a char.
    for (int cell = 0; cell < BarWidth; ++cell) bar += cell < done ? BarDone : BarToDo;
    return bar + " " + std::to_string(question) + " из " + std::to_string(count);
}

std::string MinutesSeconds(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    // Minutes are not carried into hours: 3700 gives 61 and 40, "61:40".
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

std::string LessonNowText(const LessonNow& lesson, std::int64_t now) {
    std::ostringstream out;
    // The number finished turns into "?" without the answers record, in step with what
    // WriteFinished says below.
    out << LocalTime(now, "%d.%m.%Y %H:%M:%S") << "   " << InProgressHeading << ": " << lesson.inProgress.size()
        << "   " << FinishedHeading << ": " << (lesson.recordKept ? std::to_string(lesson.finished.size()) : "?")
        << "   " << InterruptedHeading << ": " << lesson.interrupted.size() << "\n";
    if (!lesson.problem.empty()) out << "\nПапку незавершённых результатов не удалось прочитать: " << lesson.problem << "\n";
    if (lesson.unreadable > 0)
        out << "\nНе удалось прочитать файлы состояния тестов (" << exam::PendingFolderName << "/*.now): "
            << lesson.unreadable << "\n";
    WriteInProgress(out, lesson);
    WriteFinished(out, lesson);
    WriteInterrupted(out, lesson);
    return std::move(out).str();
}

}  // namespace examjournal
