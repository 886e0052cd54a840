/*
 * Turns finished item analyses and recorded tests into Russian UTF-8 text for the terminal. One
 * path prints, for each analysed version of a question file, a heading and a table with a row per
 * question, then one legend under all the tables. The other lists a student's tests with the
 * questions not answered right, and looks each one up in the same analyses by section, checksum
 * and block to add the right option and the question's first line. The code keeps no state between
 * calls and computes no figures of its own.
 */
#include "tools/exam-journal/questions_report.h"

#include <sstream>

#include "core/lesson_name_match.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/summary.h"
#include "tools/exam-journal/text_table.h"

namespace examjournal {

namespace {

// Stands before the count of the right option in the table. The legend in QuestionsText spells the
// same sign out in its own text, so the two have to change together.
constexpr std::string_view KeyMark = "*";
constexpr std::size_t ShownTextLength = 60;  // characters of a question's first line in the table

// The first characters of a UTF-8 text, "…" where it is cut.
std::string Shortened(const std::string& text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t n = 0; at < text.size(); ++n) {
        // Tested only while bytes remain, so a text of exactly `characters` characters comes back
        // whole, without the ellipsis.
        if (n == characters) return text.substr(0, at) + "…";
        // Steps over one whole character: its first byte, then each continuation byte (bits
        // 10xxxxxx). A cut therefore never falls inside a Cyrillic letter, which takes two bytes.
        do ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0U) == 0x80U);
    }
    return text;
}


// "в каждой группе 8,1 теста", "в каждой группе 27 тестов": the size of the
// upper and the lower group, to a hundredth, without zeros at its end.
std::string GroupSizeText(double size) {
    // The zeros are stripped only as far as the comma: "8,10" becomes "8,1", while "30,00" becomes
    // "30," and then "30", keeping its own zero. Without a comma in the number the loop would eat
    // zeros of the whole part.
    std::string number = DecimalComma(size);
    while (number.back() == '0') number.pop_back();
    if (number.back() != ',') return "в каждой группе " + number + " теста";  // a fraction: genitive singular
    number.pop_back();
    return "в каждой группе " + tools::Counted(std::stoull(number), tools::nouns::Test);
}

std::string Heading(const SectionAnalysis& analysis) {
    std::string out = SectionName(analysis.section) + "\n";
    out += "Тестов: " + std::to_string(analysis.exams) + "; контрольная сумма файла вопросов в записи: " +
           ChecksumText(analysis.checksum) + ".\n";
    // Empty when the file now is the one the tests read; the heading then has no line about it.
    const std::string note = QuestionFileNote(analysis);
    if (!note.empty()) out += note + "\n";
    out += "Различение: доля верных ответов у 27% тестов с лучшим результатом минус доля у 27% с худшим (" +
           GroupSizeText(analysis.groupSize) + ").\n";
    return out;
}

}  // namespace

const QuestionFigures* QuestionOf(const std::vector<SectionAnalysis>& analyses, const AnsweredExam& exam, int block) {
    for (const SectionAnalysis& analysis : analyses)
        if (analysis.section == exam.section && analysis.checksum == exam.checksum &&
            block >= 1 && static_cast<std::size_t>(block) <= analysis.questions.size())
            return &analysis.questions[static_cast<std::size_t>(block - 1)];
    return nullptr;
}

std::string QuestionFileNote(const SectionAnalysis& analysis) {
    const std::string name = analysis.fileName.empty()
                                 ? std::string(exam::QuestionFileName(static_cast<std::size_t>(analysis.section)).View())
                                 : analysis.fileName;
    // Asked before fileMatches, so that a file that could not be read is not reported as changed.
    if (!analysis.fileRead) return "Файл вопросов " + name + " не прочитан: текст вопросов не показан.";
    if (analysis.fileMatches) return {};
    return "Внимание: файл вопросов " + name + " изменён после этих тестов (контрольная сумма сейчас " +
           ChecksumText(analysis.fileChecksum) + "): текст вопросов не показан, верный вариант взят из записанных ответов.";
}

std::string FlagsText(const QuestionFigures& question) {
    std::string text;
    for (const Flag flag : question.flags) text += (text.empty() ? "" : "; ") + FlagText(flag);
    return text;
}

std::string QuestionsText(const std::vector<SectionAnalysis>& analyses) {
    std::string out;
    for (const SectionAnalysis& analysis : analyses) {
        if (!out.empty()) out += "\n";
        out += Heading(analysis) + "\n";
        // The titles and the cells of a row are built apart and must keep the same order: six
        // fixed columns, one per option, then three more.
        std::vector<Column> columns = {{"Вопрос", Align::Right},   {"Задан", Align::Right},
                                       {"Ответили", Align::Right}, {"Верно", Align::Right},
                                       {"Доля верных", Align::Right}, {"Различение", Align::Right}};
        for (int option = 1; option <= OptionCount; ++option)
            columns.push_back({"Вар. " + std::to_string(option), Align::Right});
        columns.insert(columns.end(), {{"Не дошли", Align::Right}, {"Отметки", Align::Left}, {"Текст", Align::Left}});
        TextTable table(std::move(columns));
        // The rows are held back until each has passed through Fit, because the titles are written
        // first and need the final column widths.
        std::vector<std::vector<std::string>> rows;
        for (const QuestionFigures& q : analysis.questions) {
            std::vector<std::string> cells = {std::to_string(q.block),    std::to_string(q.asked),
                                              std::to_string(q.answered), std::to_string(q.right),
                                              HasFigures(q) ? PercentOf(q.facility) : "—",
                                              q.noKeyInFile ? "—" : DecimalComma(q.discrimination)};
            // Options count from 1 and `chosen` from 0. A key of 0 equals no option, so such a row
            // has no mark.
            for (int option = 1; option <= OptionCount; ++option)
                cells.push_back((option == q.key ? std::string(KeyMark) : "") +
                                std::to_string(q.chosen[static_cast<std::size_t>(option - 1)]));
            cells.insert(cells.end(), {std::to_string(q.notReached), FlagsText(q), Shortened(q.firstLine, ShownTextLength)});
            // Has to come before the move below, which empties `cells`.
            table.Fit(cells);
            rows.push_back(std::move(cells));
        }
        std::ostringstream written;
        table.WriteTitles(written);
        for (const std::vector<std::string>& row : rows) table.WriteRow(row, written);
        out += std::move(written).str();
    }
    // The limits come from the constants, so the legend follows when they change. With no analyses
    // the whole text stays empty.
    if (!out.empty())
        out += "\n* — верный вариант. Отметки: «мало ответов» — меньше " + std::to_string(FewAnswers) +
               " ответов, остальные отметки тогда не ставятся; «слишком лёгкий» — верно " +
               PercentOf(EasyFacility) + " и больше; «слишком трудный» — верно " + PercentOf(HardFacility) +
               " и меньше; «возможно, неверный ответ в файле» — лучшие чаще выбирают другой вариант или различение " +
               DecimalComma(NegativeDiscrimination) + " и меньше; «в файле нет верного ответа» — в строке «#» после "
               "вопроса нет номера верного варианта, ответить верно нельзя: исправьте файл.\n";
    return out;
}

std::string StudentText(const std::vector<AnsweredExam>& exams, const std::vector<SectionAnalysis>& analyses) {
    std::string out;
    for (const AnsweredExam& exam : exams) {
        out += exam.Stamp() + "  " + std::string(exam.surname) + ", " + std::string(exam.className) + ", раздел " +
               std::to_string(exam.section) +
               ": верно " + std::to_string(exam.Correct()) + " из " + std::to_string(exam.count);
        if (exam.timeUp) out += ", время вышло";
        out += "\n";
        bool allRight = true;
        for (std::size_t i = 0; i < exam.count; ++i) {
            const RecordedAnswer& a = exam.answers[i];
            if (a.right) continue;
            allRight = false;
            // nullptr when no analysis covers this version of the file; the line then shows just
            // the block number and the choice.
            const QuestionFigures* q = QuestionOf(analyses, exam, a.block);
            out += "  вопрос " + std::to_string(a.block) + ": ";
            // An answer of 0 means the question was not reached, so no right option is given for
            // it. A wrong choice reads, for example, "вопрос 3: выбран вариант 2, верный 4",
            // followed by the question's first line where it is known.
            if (a.answer == 0) {
                out += "не дошёл";
            } else {
                out += "выбран вариант " + std::to_string(a.answer);
                if (q != nullptr && q->key >= 1) out += ", верный " + std::to_string(q->key);
                if (q != nullptr && q->noKeyInFile) out += ", " + FlagText(Flag::NoKeyInFile);
            }
            if (q != nullptr && !q->firstLine.empty()) out += " — " + Shortened(q->firstLine, ShownTextLength);
            out += "\n";
        }
        if (allRight) out += "  все ответы верны\n";
    }
    return out;
}

}  // namespace examjournal
