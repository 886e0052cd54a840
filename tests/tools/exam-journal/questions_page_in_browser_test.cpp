// The item analysis's page in a real browser: headless Chromium opens the
// page `exam-journal --questions --html` writes for a lesson folder (the
// answers record and its question files, answers_fixture.h), a copy of it
// with a probe at its end writes down what the browser drew of each bar (its
// drawn height and fill) and of each flags cell, and the document it built
// is read back; printed, the page is A4.
// Skipped, with a message, where Chromium is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/browser.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/tools/exam-journal/answers_fixture.h"

namespace {

using answers_testing::Crc;
using answers_testing::QuestionFile;
using answers_testing::RecordLine;
using test_support::ReadFile;
using test_support::RunTool;
using test_support::WriteFile;

class QuestionsPageInBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = test_support::Chromium();
        if (!browser_) GTEST_SKIP() << "Chromium is not installed (Debian package chromium): the page is not opened";
        // Section 2: the analysis fixture, its question 2's key planted wrong.
        // Section 3: three tests of a file of its own, all keys right.
        WriteFile("vopros2.txt", QuestionFile(answers_testing::FixtureKeys));
        const std::string third = QuestionFile(SectionThreeKeys);
        WriteFile("vopros3.txt", third);
        std::string record = answers_testing::FixtureRecord();
        record += RecordLine("Андреев", "9Б", 3, " 1:3+ 2:1+ 3:4+ 4:2+ 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:5+", false,
                             "9:10", Crc(third));
        record += RecordLine("Борисова", "9Б", 3, " 1:3+ 2:2- 3:4+ 4:1- 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:5+", false,
                             "11:40", Crc(third));
        record += RecordLine("Волков", "9Б", 3, " 1:1- 2:2- 3:4+ 4:2+ 5:5+ 6:3+ 7:1+ 8:4+ 9:2+ 10:-", true,
                             "15:00", Crc(third));
        WriteFile("otvety.txt", record);
        const auto made = RunTool(EXAM_JOURNAL_PROGRAM, {"--questions", "--html", "page.html"});
        ASSERT_EQ(made.status, 0) << made.err;
        page_ = ReadFile("page.html");
    }

    // A profile of its own for each run.
    test_support::ToolRun Browse(const std::vector<std::string>& what) {
        return test_support::Browse(*browser_, folder_.Path() + "/profile-" + std::to_string(++profiles_), what);
    }

    std::string Url(const std::string& name) const { return "file://" + folder_.Path() + "/" + name; }

    static inline const std::vector<int> SectionThreeKeys = {3, 1, 4, 2, 5, 3, 1, 4, 2, 5};

    test_support::TempFolder folder_;
    std::optional<std::string> browser_;
    std::string page_;
    int profiles_ = 0;
};

// Run after the browser has laid the page out: each bar gets the height it
// was drawn with and its computed fill, each flags cell its computed colour,
// weight and display, as attributes the dumped document shows.
constexpr std::string_view Probe = R"(<script>
for (const bar of document.querySelectorAll("rect")) {
  bar.setAttribute("data-drawn-height", bar.getBBox().height.toFixed(2));
  bar.setAttribute("data-drawn-fill", getComputedStyle(bar).fill);
}
for (const cell of document.querySelectorAll("td.flags")) {
  const style = getComputedStyle(cell);
  cell.setAttribute("data-drawn", style.color + ";" + style.fontWeight + ";" + style.display);
}
</script>
)";

struct OptionBar {
    bool key = false;
    int option = 0;
    int count = 0;
    double height = 0;
    std::string fill;
};

struct QuestionRow {
    std::string rowClass;
    int block = 0;
    std::vector<OptionBar> bars;
    std::string flags;
    std::string flagsDrawn;
};

// The question rows of the dumped document, in order, per section heading.
std::map<std::string, std::vector<QuestionRow>> QuestionRows(const std::string& dom,
                                                             std::vector<std::string>& headings) {
    const std::string flat = std::regex_replace(dom, std::regex("\n"), " ");
    const std::regex part(R"re(<h2>(.*?)</h2>(.*?)(?=<h2>|$))re");
    const std::regex row(R"re(<tr class="(question[^"]*)" data-block="(\d+)">(.*?)</tr>)re");
    const std::regex rect(R"re(<rect class="option( key)?" data-option="(\d)" data-count="(\d+)"[^>]*?data-drawn-height="([\d.]+)" data-drawn-fill="([^"]*)")re");
    const std::regex flags(R"re(<td class="flags" data-drawn="([^"]*)">(.*?)</td>)re");
    std::map<std::string, std::vector<QuestionRow>> sections;
    for (auto p = std::sregex_iterator(flat.begin(), flat.end(), part); p != std::sregex_iterator(); ++p) {
        headings.push_back((*p)[1]);
        const std::string body = (*p)[2];
        auto& rows = sections[(*p)[1]];
        for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
            QuestionRow q{(*r)[1], std::stoi((*r)[2]), {}, {}, {}};
            const std::string cells = (*r)[3];
            for (auto b = std::sregex_iterator(cells.begin(), cells.end(), rect); b != std::sregex_iterator(); ++b)
                q.bars.push_back({(*b)[1].matched, std::stoi((*b)[2]), std::stoi((*b)[3]), std::stod((*b)[4]),
                                  (*b)[5]});
            std::smatch cell;
            if (std::regex_search(cells, cell, flags)) {
                q.flagsDrawn = cell[1];
                q.flags = cell[2];
            }
            rows.push_back(q);
        }
    }
    return sections;
}

constexpr std::string_view SectionThree = "3. Основные алгоритмические структуры.";
constexpr std::string_view SectionTwo = "2. Алгоритмы и их запись. Исполнители. Этапы решения задач.";
constexpr std::string_view KeyFill = "rgb(46, 125, 50)";  // #2e7d32
constexpr std::string_view FlagColour = "rgb(183, 28, 28)";  // #b71c1c

TEST_F(QuestionsPageInBrowserTest, EverySectionEveryOptionAndTheFlagsAsDrawn) {
    EXPECT_EQ(page_.find("<script"), std::string::npos) << "the page itself runs nothing";
    const std::size_t end = page_.rfind("</body>");
    ASSERT_NE(end, std::string::npos);
    WriteFile("probe.html", page_.substr(0, end) + std::string(Probe) + page_.substr(end));

    const auto dump = Browse({"--dump-dom", Url("probe.html")});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::string& dom = dump.out;
    ASSERT_NE(dom.find("<h1>Разбор вопросов</h1>"), std::string::npos) << dom.substr(0, 2000);

    std::vector<std::string> headings;
    auto sections = QuestionRows(dom, headings);
    ASSERT_EQ(headings, (std::vector<std::string>{std::string(SectionTwo), std::string(SectionThree)}));

    // Each section's questions 1 to 10, each with one bar per option 1 to 5,
    // the key's bar (and no other) in the key's colour, the heights in
    // proportion to the counts within the row and the whole share (every
    // answer on one option) as tall as the little chart allows.
    ASSERT_EQ(sections[std::string(SectionTwo)].size(), 10U);
    ASSERT_EQ(sections[std::string(SectionTwo)][0].bars.size(), 5U);
    const double full = sections[std::string(SectionTwo)][0].bars[0].height;  // ten of ten on option 1
    EXPECT_GE(full, 20);
    EXPECT_LE(full, 24);  // the little chart's height
    const std::map<std::string_view, const std::vector<int>*> keys = {{SectionThree, &SectionThreeKeys},
                                                                      {SectionTwo, &answers_testing::FixtureKeys}};
    for (const auto& [section, sectionKeys] : keys) {
        SCOPED_TRACE(section);
        const auto& rows = sections[std::string(section)];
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
                const bool isKey = bar.option == (*sectionKeys)[i];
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
        }
    }

    // The counts as answered: section 2's first question everyone got right,
    // its second the five strongest answered 4; nobody reached its tenth.
    const auto& second = sections[std::string(SectionTwo)];
    const auto counts = [](const QuestionRow& q) {
        std::vector<int> out;
        for (const OptionBar& bar : q.bars) out.push_back(bar.count);
        return out;
    };
    EXPECT_EQ(counts(second[0]), (std::vector<int>{10, 0, 0, 0, 0}));
    EXPECT_EQ(counts(second[1]), (std::vector<int>{1, 3, 1, 5, 0}));
    EXPECT_EQ(counts(second[9]), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(counts(sections[std::string(SectionThree)][0]), (std::vector<int>{1, 0, 2, 0, 0}));

    // The planted wrong key is flagged, in the flag's colour and bold; a
    // question with nothing to remark has an empty flags cell.
    const QuestionRow& planted = second[1];
    EXPECT_EQ(planted.rowClass, "question flagged");
    EXPECT_NE(planted.flags.find("возможно, неверный ключ"), std::string::npos) << planted.flags;
    EXPECT_EQ(planted.flagsDrawn, std::string(FlagColour) + ";700;table-cell");
    for (const auto& [section, rows] : sections)
        for (const QuestionRow& q : rows) {
            SCOPED_TRACE(std::string(section) + ", question " + std::to_string(q.block));
            EXPECT_EQ(q.rowClass == "question flagged", !q.flags.empty()) << q.flags;
            if (q.flags.empty()) {
                EXPECT_NE(q.flagsDrawn.substr(0, FlagColour.size()), FlagColour);
            }
        }
    EXPECT_NE(second[9].flags.find("мало ответов"), std::string::npos) << second[9].flags;
}

TEST_F(QuestionsPageInBrowserTest, PrintedThePageIsA4) {
    const std::string pdf = folder_.Path() + "/page.pdf";
    const auto print = Browse({"--no-pdf-header-footer", "--print-to-pdf=" + pdf, Url("page.html")});
    ASSERT_EQ(print.status, 0) << print.err;
    const auto size = test_support::PdfPageSize(ReadFile(pdf));
    ASSERT_TRUE(size) << "no page size in the printed file";
    // A4 is 595 x 842 points (US Letter would be 612 x 792).
    EXPECT_NEAR(size->first, 595.3, 1.5);
    EXPECT_NEAR(size->second, 841.9, 1.5);
}

}  // namespace
