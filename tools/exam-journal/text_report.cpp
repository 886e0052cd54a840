#include "tools/exam-journal/text_report.h"

#include "tools/exam-journal/report_words.h"
#include "tools/exam-journal/text_table.h"

namespace examjournal {

std::string ResultsTable(const std::vector<ExamResult>& results, bool withFile) {
    std::vector<Column> columns;
    if (withFile) columns.push_back({std::string(FileTitle), Align::Left});
    columns.insert(columns.end(), {
                                      {std::string(LineTitle), Align::Right},
                                      {std::string(SurnameTitle), Align::Left},
                                      {std::string(ClassTitle), Align::Left},
                                      {std::string(SectionTitle), Align::Left},
                                      {std::string(RightTitle), Align::Right},
                                      {std::string(PercentTitle), Align::Right},
                                      {std::string(GradeTitle), Align::Right},
                                  });
    TextTable table(std::move(columns));
    for (const ExamResult& result : results) {
        std::vector<std::string> cells;
        if (withFile) cells.push_back(result.file);
        cells.insert(cells.end(), {std::to_string(result.line), result.surname, result.className,
                                   SectionName(result.section), RightOutOf(result),
                                   std::to_string(result.Percent()) + "%", std::to_string(result.grade)});
        table.Add(std::move(cells));
    }
    return table.Render();
}

std::string RetakeLine(const Retake& retake) {
    std::string line = retake.surname + ", " + retake.className + ", раздел " + std::to_string(retake.section) + ":";
    for (std::size_t i = 0; i < retake.grades.size(); ++i)
        line += (i == 0 ? " " : ", ") + std::to_string(retake.grades[i]);
    return line;
}

std::string SummaryText(const Summary& summary) {
    std::vector<Column> columns = {
        {std::string(ClassTitle), Align::Left}, {std::string(SectionTitle), Align::Left},
        {std::string(TestsTitle), Align::Right},
    };
    for (int grade = HighestGrade; grade >= LowestGrade; --grade) columns.push_back({GradeName(grade), Align::Right});
    columns.push_back({std::string(MeanGradeTitle), Align::Right});
    columns.push_back({std::string(MeanRightTitle), Align::Right});
    TextTable table(std::move(columns));
    for (const GroupSummary& group : summary.groups) {
        std::vector<std::string> cells = {group.className, SectionName(group.section), std::to_string(group.tests)};
        for (int grade = HighestGrade; grade >= LowestGrade; --grade)
            cells.push_back(std::to_string(group.grades[grade]));
        cells.push_back(DecimalComma(group.meanGrade));
        cells.push_back(PercentOf(group.meanShare));
        table.Add(std::move(cells));
    }
    std::string out = "Итоги по классам и разделам\n\n" + table.Render();
    if (summary.retakes.empty()) {
        out += "\nПересдач нет: каждый ученик прошёл каждый раздел один раз.\n";
        return out;
    }
    out += "\nПересдачи (раздел пройден больше одного раза; оценки по порядку):\n";
    for (const Retake& retake : summary.retakes) out += "  " + RetakeLine(retake) + "\n";
    return out;
}

}  // namespace examjournal
