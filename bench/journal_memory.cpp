// Time and peak memory of exam-journal over large journals: journals of 1,
// 16 and 64 MiB are made in a temporary folder, in the form the program
// writes (a school's worth of surnames and classes, every section, some
// retakes), and exam-journal makes each form of its report from each; the
// figures come from wait4 of the child (wall time, peak resident memory).
//
//   exam_journal_memory EXAM_JOURNAL [MiB...]
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/peak_memory.h"
#include "core/journal_format.h"
#include "core/limits.h"
#include "base/cp866.h"
#include "base/text.h"

namespace {

// Separated by spaces.
constexpr auto Surnames = tui::Cp866(
    "Иванов Петрова Сидоров Кузнецова Смирнов Попова Васильев Соколова Михайлов Новикова Фёдоров Морозова "
    "Волков Алексеева Лебедев Римский-Корсаков");
constexpr auto Letters = tui::Cp866("АБВГ");

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// One line, made with the journal's own form.
using JournalLine = tui::Text<256>;

// A journal of about `mib` MiB: each line one test as the program writes it.
std::string MakeJournal(std::size_t mib) {
    std::mt19937 random(static_cast<unsigned>(mib));
    const std::vector<std::string> surnames = Words(Surnames.view());
    std::string bytes;
    bytes.reserve(mib * 1024 * 1024 + 128);
    while (bytes.size() < mib * 1024 * 1024) {
        // About 3,000 students: a surname and a number make one name.
        const unsigned student = random() % 3000;
        std::string surname = surnames[student % surnames.size()];
        surname += std::to_string(student / surnames.size());
        std::string className = std::to_string(5 + student % 7);
        className += Letters.view().substr(student / 7 % 4, 1);
        const int section = static_cast<int>(random() % exam::SectionCount) + 1;
        const int total = exam::SectionQuestionCount[static_cast<std::size_t>(section)];
        const int correct = static_cast<int>(random() % static_cast<unsigned>(total + 1));
        const int grade = 2 + static_cast<int>(random() % 4);
        JournalLine line;
        exam::AppendJournalHead(line, surname, className, static_cast<std::int16_t>(section));
        line.Append(exam::JournalCorrectLabel);
        exam::AppendRightAligned(line, tui::Decimal(correct), exam::JournalCorrectWidth);
        line.Append(exam::JournalGradeLabel);
        line.Append(tui::Decimal(grade));
        line.Append(exam::JournalLineEnd);
        bytes += line.View();
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXAM_JOURNAL [MiB...]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    std::vector<std::size_t> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty()) sizes = {1, 16, 64};

    std::string folderTemplate = (std::filesystem::temp_directory_path() / "exam-journal-bench-XXXXXX").string();
    if (::mkdtemp(folderTemplate.data()) == nullptr) return 2;
    const std::filesystem::path folder = folderTemplate;
    const std::string journal = (folder / "ball.txt").string();
    const std::string page = (folder / "report.html").string();
    const std::string csv = (folder / "report.csv").string();
    const std::string made = (folder / "made.txt").string();

    struct Form {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Form> forms = {
        {"table", {program, journal}},
        {"summary", {program, "--summary", journal}},
        {"html", {program, "--html", page, journal}},
        {"csv", {program, "--csv", csv, journal}},
        {"archive", {program, "--archive", journal}},
    };
    std::printf("%-6s %9s %-8s %9s %12s %8s %6s\n", "MiB", "tests", "form", "seconds", "peak MiB", "× input",
                "status");
    for (const std::size_t mib : sizes) {
        // Made once and copied for each form, so that this process holds
        // nothing of it while the child runs: the child's peak counts the
        // image it was forked from.
        std::size_t tests = 0;
        std::size_t size = 0;
        {
            const std::string bytes = MakeJournal(mib);
            tests = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
            size = bytes.size();
            std::ofstream(made, std::ios::binary | std::ios::trunc) << bytes;
        }
        for (const Form& form : forms) {
            std::filesystem::copy_file(made, journal, std::filesystem::copy_options::overwrite_existing);
            const bench::Figures figures = bench::RunMeasured(form.args);
            const double peakMib = static_cast<double>(figures.peakKib) / 1024;
            std::printf("%-6zu %9zu %-8s %9.2f %12.1f %8.2f %6d\n", mib, tests, form.name, figures.seconds, peakMib,
                        peakMib / static_cast<double>(size) * 1024 * 1024, figures.status);
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
