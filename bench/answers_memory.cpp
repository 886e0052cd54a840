// Time and peak memory of exam-journal's item analysis over a large answers
// record: a record of 100,000 lines (a school's year) is made in a
// temporary folder in the form the program writes, with the question files
// it was made from (so that their checksums match and the questions' lines
// are read), and exam-journal makes each form of the analysis; then, with
// the journal of the same tests and one answer of section 2's file put
// right, the regrading in its table and CSV forms. The figures come from
// wait4 of the child (wall time, peak resident memory).
//
//   exam_answers_memory EXAM_JOURNAL [LINES]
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
#include "core/answers_format.h"
#include "core/checksum.h"
#include "core/grading.h"
#include "core/journal_format.h"
#include "core/limits.h"
#include "base/cp866.h"
#include "base/text.h"

namespace {

constexpr auto Surname = tui::Cp866("Ученик");
constexpr auto Question = tui::Cp866("Вопрос ");
constexpr auto Letters = tui::Cp866("АБВГ");

// The head of a line (surname, class, section), made with the journal's own form.
using LineHead = tui::Text<128>;

std::string Padded(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

struct Section {
    std::vector<int> keys;  // per block
    std::uint32_t checksum = 0;
};

// The question file of each section: its number of blocks, keys 1 to 5.
std::vector<Section> MakeQuestionFiles(const std::filesystem::path& folder) {
    std::vector<Section> sections(exam::SectionCount + 1);
    for (int s = 1; s <= exam::SectionCount; ++s) {
        std::string file;
        const int count = exam::SectionQuestionCount[static_cast<std::size_t>(s)];
        for (int block = 1; block <= count; ++block) {
            const int key = 1 + (block * 7 + s) % 5;
            sections[static_cast<std::size_t>(s)].keys.push_back(key);
            file += std::string(Question.view()) + std::to_string(block) + "\r\n#" + std::to_string(key) + "\r\n";
        }
        exam::Crc32 crc;
        crc.Add(file);
        sections[static_cast<std::size_t>(s)].checksum = crc.Value();
        std::ofstream(folder / ("vopros" + std::to_string(s) + ".txt"), std::ios::binary) << file;
    }
    return sections;
}

// `lines` tests of about 3,000 students; a student's strength decides how
// often the answer is right, a wrong one spread over the other options.
// `journal` gets the journal's line of each.
std::string MakeRecord(std::size_t lines, const std::vector<Section>& sections, std::string& journal) {
    std::mt19937 random(2026);
    std::string bytes;
    for (std::size_t n = 0; n < lines; ++n) {
        const unsigned student = random() % 3000;
        const int section = static_cast<int>(random() % exam::SectionCount) + 1;
        const Section& file = sections[static_cast<std::size_t>(section)];
        const int count = static_cast<int>(file.keys.size());
        std::vector<int> order(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), random);
        const bool timeUp = random() % 10 == 0;
        const int reached = timeUp ? count - static_cast<int>(random() % 4) : count;
        bytes += Padded(1 + random() % 28) + "." + Padded(1 + random() % 12) + ".2026 " + Padded(8 + random() % 8) +
                 ":" + Padded(random() % 60) + ":" + Padded(random() % 60) + std::string(exam::AnswersStampGap);
        std::string className = std::to_string(5 + student % 7);
        className += Letters.view().substr(student / 7 % 4, 1);
        LineHead head;
        exam::AppendJournalHead(head, std::string(Surname.view()) + std::to_string(student), className,
                                static_cast<std::int16_t>(section));
        bytes += head.View();
        bytes += exam::AnswersListLabel.view();
        int correct = 0;
        for (int i = 0; i < count; ++i) {
            const int block = order[static_cast<std::size_t>(i)];
            bytes += " " + std::to_string(block) + ":";
            if (i >= reached) {
                bytes += "-";
                continue;
            }
            const int key = file.keys[static_cast<std::size_t>(block - 1)];
            const bool right = random() % 100 < 30 + student % 60;
            const int answer = right ? key : 1 + (key + static_cast<int>(random() % 4)) % 5;
            bytes += std::to_string(answer) + (right ? "+" : "-");
            correct += right ? 1 : 0;
        }
        const std::string score = std::to_string(correct);
        journal += std::string(head.View()) + std::string(exam::JournalCorrectLabel.view()) +
                   std::string(exam::JournalCorrectWidth - score.size(), ' ') + score +
                   std::string(exam::JournalGradeLabel.view()) +
                   std::to_string(exam::GradeFor(static_cast<std::int16_t>(correct), static_cast<std::int16_t>(count))) +
                   std::string(exam::JournalLineEnd);
        bytes += exam::AnswersTimeUpLabel.view();
        bytes += timeUp ? exam::AnswersTimeUpYes.view() : exam::AnswersTimeUpNo.view();
        bytes += exam::AnswersTimeUsedLabel.view();
        bytes += std::to_string(random() % 30) + ":" + Padded(random() % 60);
        bytes += exam::AnswersChecksumLabel.view();
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", file.checksum);
        bytes += hex;
        bytes += exam::JournalLineEnd;
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s EXAM_JOURNAL [LINES]\n", argv[0]);
        return 2;
    }
    const std::string program = argv[1];
    const std::size_t lines = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100'000;
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "exam-answers-bench-XXXXXX").string();
    if (::mkdtemp(folderTemplate.data()) == nullptr) return 2;
    const std::filesystem::path folder = folderTemplate;
    std::string journal;
    const std::string bytes = MakeRecord(lines, MakeQuestionFiles(folder), journal);
    std::ofstream(folder / "otvety.txt", std::ios::binary) << bytes;
    const std::string csv = (folder / "razbor.csv").string();
    const std::string regradeCsv = (folder / "peresschet.csv").string();

    struct Form {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Form> forms = {
        {"questions", {program, "--questions", folder.string()}},
        {"csv", {program, "--questions", "--csv", csv, folder.string()}},
        {"class", {program, "--questions", "--class", "9А", folder.string()}},
        {"student", {program, "--student", "Ученик42", folder.string()}},
        {"regrade", {program, "--regrade", folder.string()}},
        {"regrade-csv", {program, "--regrade", "--csv", regradeCsv, folder.string()}},
    };
    std::printf("%9s %8s %-11s %9s %10s %8s %6s\n", "lines", "MiB", "form", "seconds", "peak MiB", "× input", "status");
    const double inputMib = static_cast<double>(bytes.size()) / (1024 * 1024);
    for (const Form& form : forms) {
        if (std::string_view(form.name) == "regrade") {
            // The journal of the same tests, and block 2 of section 2 with another answer.
            std::ofstream(folder / "ball.txt", std::ios::binary) << journal;
            const std::filesystem::path second = folder / "vopros2.txt";
            std::string file;
            std::getline(std::ifstream(second, std::ios::binary), file, '\0');
            const std::size_t digit = file.find('#', file.find('#') + 1) + 1;
            file[digit] = static_cast<char>('1' + (file[digit] - '0') % 5);
            std::ofstream(second, std::ios::binary | std::ios::trunc) << file;
        }
        const bench::Figures figures = bench::RunMeasured(form.args);
        const double peakMib = static_cast<double>(figures.peakKib) / 1024;
        std::printf("%9zu %8.1f %-11s %9.2f %10.1f %8.2f %6d\n", lines, inputMib, form.name, figures.seconds, peakMib,
                    peakMib / inputMib, figures.status);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
