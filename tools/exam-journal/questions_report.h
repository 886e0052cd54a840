// The item analysis as text for the terminal (--questions), and one
// student's tests with the questions they got wrong (--student).
#pragma once

#include <string>
#include <vector>

#include "tools/exam-journal/answers_lines.h"
#include "tools/exam-journal/item_analysis.h"

namespace examjournal {

std::string QuestionsText(const std::vector<SectionAnalysis>& analyses);

// The tests of `exams` (one student's) in record order; `analyses` of the
// whole record give the keys and the questions' first lines.
std::string StudentText(const std::vector<AnsweredExam>& exams, const std::vector<SectionAnalysis>& analyses);

// What is said of the question file beside the tests: empty when it is the
// one the tests read.
std::string QuestionFileNote(const SectionAnalysis& analysis);

// The figures of question `block` of the file version `exam` read, or
// nothing where the analyses have not that version.
const QuestionFigures* QuestionOf(const std::vector<SectionAnalysis>& analyses, const AnsweredExam& exam, int block);

// "1, 2" for the flags; "" for none.
std::string FlagsText(const QuestionFigures& question);

}  // namespace examjournal
