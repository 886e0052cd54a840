// One student's tests as a page to print (--student with --html): for each
// test when it ended, the class, the section and the score, and every
// question in the order asked, with the option chosen, the right one and
// the question's first line where the question file is the one tested.
// Self-contained, no scripts; it prints on A4.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/html_report.h"
#include "tools/exam-journal/item_analysis.h"

namespace examjournal {

// `exams` are the student's, in record order; `analyses` of the whole
// record give the keys and the texts.
void WriteStudentHtml(const std::string& student, const std::vector<AnsweredExam>& exams,
                      const std::vector<SectionAnalysis>& analyses, const PageFacts& facts, std::ostream& out);

}  // namespace examjournal
