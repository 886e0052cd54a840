// The report as one self-contained web page: no scripts, no outside files.
// It holds the table of tests, the summary with the retakes, and per class
// a bar chart of its grades drawn as inline SVG; where an answers record
// was read, it ends with the item analysis; it prints on A4.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/journal_lines.h"
#include "tools/exam-journal/summary.h"

namespace examjournal {

struct PageFacts {
    std::vector<std::string> journals;  // the files read
    std::string madeAt;                 // when the report was made, e.g. "24.12.2026 09:15"
};

// The item analysis the results page ends with, and the answers records it
// comes from.
struct PageAnalysis {
    std::vector<std::string> records;
    std::vector<SectionAnalysis> sections;
};

// With sections in `analysis` the page ends with them, as on the item
// analysis's own page; without, it is the results alone.
void WriteResultsHtml(const std::vector<ExamResult>& results, const Summary& summary, const PageFacts& facts,
                      std::ostream& out, const PageAnalysis& analysis = {});
std::string ResultsHtml(const std::vector<ExamResult>& results, const Summary& summary, const PageFacts& facts,
                        const PageAnalysis& analysis = {});

// The item analysis as a page of its own: per section a table of its
// questions with a small bar per option (the key in a colour of its own),
// the flagged questions marked; it prints on A4.
void WriteQuestionsHtml(const std::vector<SectionAnalysis>& analyses, const PageFacts& facts, std::ostream& out);

// Text made safe inside an element or an attribute value.
std::string HtmlEscaped(std::string_view text);

// What the pages share, for the pages made elsewhere: the style sheet, a
// table's cell and its head's cell (a number right-aligned), and a list of
// names, "a, b".
std::string_view PageStyle();
std::string TableCell(std::string_view text, bool number = false);
std::string TableHeaderCell(std::string_view text, bool number = false);
std::string ListedNames(const std::vector<std::string>& names);

}  // namespace examjournal
