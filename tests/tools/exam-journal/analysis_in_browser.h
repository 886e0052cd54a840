// The item analysis's sections as headless Chromium drew them, for the tests
// of both pages that show them (the analysis's own page and the results
// page, which ends with them): the lesson they are made from, a probe that
// writes down what the browser drew, and the question rows read back from
// the document it built.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"

namespace analysis_in_browser {

// Section 2: the analysis fixture, its question 2's key planted wrong.
// Section 3: three tests of a file of its own, all keys right.
inline const std::vector<int> SectionThreeKeys = {3, 1, 4, 2, 5, 3, 1, 4, 2, 5};

// Writes the two sections' question files and the answers record into the
// current folder.
inline void WriteLesson() {
    using answers_testing::Crc;
    using answers_testing::RecordLine;
    test_support::WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    const std::string third = answers_testing::QuestionFile(SectionThreeKeys);
    test_support::WriteFile("vopros3.txt", third);
    std::string record = answers_testing::FixtureRecord();
    record += RecordLine("Андреев", "9Б", 3, " 1:3+ 2:1+ 3:4+ 4:2+ 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:5+", false, "9:10",
                         Crc(third));
    record += RecordLine("Борисова", "9Б", 3, " 1:3+ 2:2- 3:4+ 4:1- 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:5+", false, "11:40",
                         Crc(third));
    record += RecordLine("Волков", "9Б", 3, " 1:1- 2:2- 3:4+ 4:2+ 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:-", true, "15:00",
                         Crc(third));
    test_support::WriteFile("otvety.txt", record);
}

inline constexpr std::string_view SectionThree = "3. Основные алгоритмические структуры.";
inline constexpr std::string_view SectionTwo = "2. Алгоритмы и их запись. Исполнители. Этапы решения задач.";
inline constexpr std::string_view KeyFill = "rgb(46, 125, 50)";     // #2e7d32
inline constexpr std::string_view FlagColour = "rgb(183, 28, 28)";  // #b71c1c
inline constexpr std::string_view FewColour = "rgb(102, 102, 102)";  // #666

// Run after the browser has laid the page out: each bar gets the height it
// was drawn with and its computed fill, each flags cell its computed colour,
// weight and display, each table of questions its drawn height, as
// attributes the dumped document shows.
inline constexpr std::string_view Probe = R"(<script>
for (const bar of document.querySelectorAll("rect")) {
  bar.setAttribute("data-drawn-height", bar.getBBox().height.toFixed(2));
  bar.setAttribute("data-drawn-fill", getComputedStyle(bar).fill);
}
for (const label of document.querySelectorAll("svg text")) {
  label.setAttribute("data-drawn-width", label.getBBox().width.toFixed(2));
  label.setAttribute("data-drawn-fill", getComputedStyle(label).fill);
}
for (const cell of document.querySelectorAll("td.flags")) {
  const style = getComputedStyle(cell);
  cell.setAttribute("data-drawn", style.color + ";" + style.fontWeight + ";" + style.display);
}
for (const table of document.querySelectorAll("table.questions"))
  table.setAttribute("data-drawn-height", table.getBoundingClientRect().height.toFixed(0));
</script>
)";

// Writes `page` as the file `name` with the probe at the end of its body.
inline void WriteWithProbe(const std::string& page, const std::string& name) {
    EXPECT_EQ(page.find("<script"), std::string::npos) << "the page itself runs nothing";
    const std::size_t end = page.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    test_support::WriteFile(name, page.substr(0, end) + std::string(Probe) + page.substr(end));
}

struct OptionBar {
    bool key = false;
    int option = 0;
    int count = 0;
    double height = 0;
    std::string fill;
};

// A label of the little chart: a count above a bar, or an option's number under it.
struct Label {
    std::string text;
    double width = 0;
    std::string fill;
};

struct QuestionRow {
    std::string rowClass;
    int block = 0;
    std::vector<OptionBar> bars;
    std::vector<double> slots;  // the frames' drawn heights
    std::vector<Label> counts;
    std::vector<Label> numbers;
    std::string upper;  // the upper group's choice
    std::string flags;
    std::string flagsDrawn;
};

// The question rows of the dumped document, in order, per section heading.
inline std::map<std::string, std::vector<QuestionRow>> QuestionRows(const std::string& dom,
                                                                    std::vector<std::string>& headings) {
    const std::string flat = std::regex_replace(dom, std::regex("\n"), " ");
    const std::regex part(R"re(<h2>(.*?)</h2>(.*?)(?=<h2>|$))re");
    const std::regex row(R"re(<tr class="(question[^"]*)" data-block="(\d+)">(.*?)</tr>)re");
    const std::regex rect(R"re(<rect class="option( key)?" data-option="(\d)" data-count="(\d+)"[^>]*?data-drawn-height="([\d.]+)" data-drawn-fill="([^"]*)")re");
    const std::regex flags(R"re(<td class="flags" data-drawn="([^"]*)">(.*?)</td>)re");
    const std::regex slot(R"re(<rect class="slot"[^>]*?data-drawn-height="([\d.]+)")re");
    const std::regex label(
        R"re(<text class="(count|number|number key)"[^>]*?data-drawn-width="([\d.]+)" data-drawn-fill="([^"]*)">([^<]*)</text>)re");
    const std::regex upper(R"re(<td class="upper">([^<]*)</td>)re");
    std::map<std::string, std::vector<QuestionRow>> sections;
    for (auto p = std::sregex_iterator(flat.begin(), flat.end(), part); p != std::sregex_iterator(); ++p) {
        headings.push_back((*p)[1]);
        const std::string body = (*p)[2];
        auto& rows = sections[(*p)[1]];
        for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
            QuestionRow q{(*r)[1], std::stoi((*r)[2]), {}, {}, {}, {}, {}, {}, {}};
            const std::string cells = (*r)[3];
            for (auto b = std::sregex_iterator(cells.begin(), cells.end(), rect); b != std::sregex_iterator(); ++b)
                q.bars.push_back({(*b)[1].matched, std::stoi((*b)[2]), std::stoi((*b)[3]), std::stod((*b)[4]),
                                  (*b)[5]});
            for (auto s = std::sregex_iterator(cells.begin(), cells.end(), slot); s != std::sregex_iterator(); ++s)
                q.slots.push_back(std::stod((*s)[1]));
            for (auto l = std::sregex_iterator(cells.begin(), cells.end(), label); l != std::sregex_iterator(); ++l)
                ((*l)[1] == "count" ? q.counts : q.numbers).push_back({(*l)[4], std::stod((*l)[2]), (*l)[3]});
            std::smatch cell;
            if (std::regex_search(cells, cell, upper)) q.upper = cell[1];
            if (std::regex_search(cells, cell, flags)) {
                q.flagsDrawn = cell[1];
                q.flags = cell[2];
            }
            rows.push_back(q);
        }
    }
    return sections;
}

// A section's questions 1 to 10, each with one bar per option 1 to 5, the
// key's bar (and no other) in the key's colour, the heights in proportion
// to the counts within the row and the whole share (every answer on one
// option) `full` high.
inline void ExpectBarsAsCounted(const std::vector<QuestionRow>& rows, const std::vector<int>& keys, double full) {
    ASSERT_EQ(rows.size(), 10U);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QuestionRow& q = rows[i];
        SCOPED_TRACE("question " + std::to_string(q.block));
        EXPECT_EQ(q.block, static_cast<int>(i + 1));
        ASSERT_EQ(q.bars.size(), 5U);
        int answered = 0;
        for (const OptionBar& bar : q.bars) answered += bar.count;
        for (std::size_t o = 0; o < q.bars.size(); ++o) {
            const OptionBar& bar = q.bars[o];
            SCOPED_TRACE("option " + std::to_string(bar.option));
            EXPECT_EQ(bar.option, static_cast<int>(o + 1));
            const bool isKey = bar.option == keys[i];
            EXPECT_EQ(bar.key, isKey);
            if (isKey) {
                EXPECT_EQ(bar.fill, KeyFill);
            } else {
                EXPECT_NE(bar.fill, KeyFill);
            }
            EXPECT_NE(bar.fill, "none");
            const double share = answered > 0 ? static_cast<double>(bar.count) / answered : 0;
            EXPECT_NEAR(bar.height, full * share, 0.05) << bar.count << " of " << answered;
        }
        // On paper as on the screen: every option's place framed whole, a
        // bar nobody chose too; its count written above it; its number
        // under it, the key's marked with a tick as well as in colour.
        ASSERT_EQ(q.slots.size(), 5U);
        ASSERT_EQ(q.counts.size(), 5U);
        ASSERT_EQ(q.numbers.size(), 5U);
        for (std::size_t o = 0; o < 5; ++o) {
            SCOPED_TRACE("option " + std::to_string(o + 1));
            EXPECT_NEAR(q.slots[o], full, 0.05);
            EXPECT_EQ(q.counts[o].text, std::to_string(q.bars[o].count));
            EXPECT_GT(q.counts[o].width, 0);
            const bool isKey = static_cast<int>(o + 1) == keys[i];
            EXPECT_EQ(q.numbers[o].text, (isKey ? "✓" : "") + std::to_string(o + 1));
            EXPECT_GT(q.numbers[o].width, 0);
            EXPECT_EQ(q.numbers[o].fill == KeyFill, isKey);
        }
    }
}

// The options' counts of a row, 1 to 5.
inline std::vector<int> Counts(const QuestionRow& q) {
    std::vector<int> out;
    for (const OptionBar& bar : q.bars) out.push_back(bar.count);
    return out;
}

// The analysis of WriteLesson's record as the probe wrote down what the
// browser drew of it, from the first section's heading on: the two
// sections in order, every question's row with its bars as counted and the
// key's bar marked, the counts as answered, the flags, and each table of
// questions laid out at least as tall as its rows' bars.
inline void ExpectAnalysisAsDrawn(const std::string& dom) {
    std::vector<std::string> headings;
    auto sections = QuestionRows(dom, headings);
    ASSERT_EQ(headings, (std::vector<std::string>{std::string(SectionTwo), std::string(SectionThree)}));

    ASSERT_EQ(sections[std::string(SectionTwo)].size(), 10U);
    ASSERT_EQ(sections[std::string(SectionTwo)][0].bars.size(), 5U);
    const double full = sections[std::string(SectionTwo)][0].bars[0].height;  // ten of ten on option 1
    EXPECT_GE(full, 20);
    EXPECT_LE(full, 24);  // the little chart's height
    const std::map<std::string_view, const std::vector<int>*> keys = {{SectionThree, &SectionThreeKeys},
                                                                      {SectionTwo, &answers_testing::FixtureKeys}};
    for (const auto& [section, sectionKeys] : keys) {
        SCOPED_TRACE(section);
        ExpectBarsAsCounted(sections[std::string(section)], *sectionKeys, full);
    }

    // The counts as answered: section 2's first question everyone got right,
    // its second the five strongest answered 4; nobody reached its tenth.
    const auto& second = sections[std::string(SectionTwo)];
    EXPECT_EQ(Counts(second[0]), (std::vector<int>{10, 0, 0, 0, 0}));
    EXPECT_EQ(Counts(second[1]), (std::vector<int>{1, 3, 1, 5, 0}));
    EXPECT_EQ(Counts(second[9]), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Counts(sections[std::string(SectionThree)][0]), (std::vector<int>{1, 0, 2, 0, 0}));

    // The planted wrong key is flagged, in the flag's colour and bold; a
    // question with nothing to remark has an empty flags cell.
    const QuestionRow& planted = second[1];
    EXPECT_EQ(planted.rowClass, "question flagged");
    EXPECT_NE(planted.flags.find("возможно, неверный ответ в файле"), std::string::npos) << planted.flags;
    EXPECT_EQ(planted.flagsDrawn, std::string(FlagColour) + ";700;table-cell");
    // Too few answers to judge is no fault: grey and plain, not in the red
    // of the flags that ask for a look at the question.
    for (const auto& [section, rows] : sections)
        for (const QuestionRow& q : rows) {
            SCOPED_TRACE(std::string(section) + ", question " + std::to_string(q.block));
            const bool few = q.flags == "мало ответов";
            EXPECT_EQ(q.rowClass == "question flagged", !q.flags.empty() && !few) << q.flags;
            EXPECT_EQ(q.rowClass == "question few", few) << q.flags;
            if (few) {
                EXPECT_EQ(q.flagsDrawn, std::string(FewColour) + ";400;table-cell");
            }
            if (q.flags.empty() || few) {
                EXPECT_NE(q.flagsDrawn.substr(0, FlagColour.size()), FlagColour);
            }
        }
    EXPECT_EQ(second[9].flags, "мало ответов");
    EXPECT_EQ(sections[std::string(SectionThree)][0].flags, "мало ответов");

    // Which option the upper group (2,7 of the ten tests) chose: for the
    // planted key the five strongest chose 4; nobody reached question 10.
    EXPECT_EQ(second[0].upper, "1 (100%)");
    EXPECT_EQ(second[1].upper, "4 (100%)");
    EXPECT_EQ(second[9].upper, "—");

    const std::regex table(R"re(<table class="questions" data-drawn-height="(\d+)")re");
    std::vector<int> tables;
    for (auto t = std::sregex_iterator(dom.begin(), dom.end(), table); t != std::sregex_iterator(); ++t)
        tables.push_back(std::stoi((*t)[1]));
    ASSERT_EQ(tables.size(), 2U) << "a table of questions per section";
    for (const int height : tables) EXPECT_GT(height, 10 * full) << "ten rows of bars laid out";
}

}  // namespace analysis_in_browser
