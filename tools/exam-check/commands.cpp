// Checking a set of files and converting one, with the messages around them.
#include "tools/exam-check/commands.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/convert.h"
#include "tools/exam-check/files.h"
#include "tools/exam-check/names.h"
#include "core/limits.h"
#include "tools/exam-check/report.h"
#include "tui/cp866.h"

namespace examcheck {

namespace {

constexpr int Sections = exam::SectionCount;
constexpr int QuestionsOfOtherNames = 10;

// Checks one file and prints its findings; answers its exit status.
int CheckOne(const std::string& path, const CheckRequest& request, std::ostream& out, std::ostream& err) {
    const FileRead file = ReadWholeFile(path);
    if (file.error != 0) {
        err << path << ": не удаётся прочитать: " << FileErrorText(file.error) << "\n";
        return StatusUnreadable;
    }
    std::optional<int> asked = request.questions;
    if (!asked) asked = QuestionsByName(path);
    if (!asked) {
        asked = QuestionsOfOtherNames;
        out << path << ": имя файла не vopros1.txt … vopros7.txt, поэтому файл проверен для теста из "
            << QuestionsOfOtherNames << " вопросов; для разделов 1 и 6 (20 вопросов) добавьте --questions 20\n";
    }
    const BankCheck check = CheckBank(file.bytes, *asked);
    for (const Problem& problem : check.problems) out << ProblemLine(path, problem, check) << "\n";
    out << SummaryLine(path, check) << "\n";
    return check.Sound() ? StatusSound : StatusFaulty;
}

// Checks a lesson folder: the question files of its sections, of which a
// lesson needs only those it uses.
int CheckFolder(const std::string& folder, const CheckRequest& request, std::ostream& out, std::ostream& err) {
    int status = StatusSound;
    int found = 0;
    for (int section = 1; section <= Sections; ++section) {
        const std::string path = InFolder(folder, SectionFileName(section));
        if (!Exists(path)) {
            out << path << ": замечание: файла нет — раздел " << section
                << " на этом уроке не начнётся (ошибка 2); если раздел нужен, положите в папку его файл вопросов\n";
            continue;
        }
        ++found;
        status = std::max(status, CheckOne(path, request, out, err));
    }
    if (found == 0) {
        err << folder << ": в папке нет ни одного файла вопросов (vopros1.txt … vopros7.txt) — тест не начнётся ни "
               "в одном разделе; проверьте, та ли это папка\n";
        status = StatusUnreadable;
    }
    return status;
}

std::string CodePoint(char32_t ch) {
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "U+%04X", static_cast<unsigned>(ch));
    return text.data();
}

std::string HexByte(std::uint8_t byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%02Xh", byte);
    return text.data();
}

void ReportRefused(const ConvertRequest& request, const Unconvertible& bad, Encoding from, std::ostream& out) {
    out << request.input << ":" << bad.line << ":" << bad.column << ": ";
    if (bad.malformed)
        out << "байт " << HexByte(bad.byte) << " — не символ в кодировке " << EncodingName(from) << "\n";
    else
        out << "символа «" << Utf8(bad.character) << "» (" << CodePoint(bad.character)
            << ") нет в кодовой странице 866 — замените его\n";
}

}  // namespace

std::optional<int> QuestionsByName(const std::string& path) {
    const std::optional<int> section = SectionOfName(path);
    if (!section) return std::nullopt;
    return exam::SectionQuestionCount[static_cast<std::size_t>(*section)];
}

int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths = request.paths;
    if (paths.empty()) paths.emplace_back(".");
    int status = StatusSound;
    for (const std::string& path : paths)
        status = std::max(status, IsDirectory(path) ? CheckFolder(path, request, out, err)
                                                    : CheckOne(path, request, out, err));
    return status;
}

int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err) {
    const FileRead file = ReadWholeFile(request.input);
    if (file.error != 0) {
        err << request.input << ": не удаётся прочитать: " << FileErrorText(file.error) << "\n";
        return StatusUnreadable;
    }
    const Encoding from = request.from.value_or(GuessEncoding(file.bytes));
    const std::string output = request.output.empty() ? request.input + ".866" : request.output;
    out << request.input << ": кодировка " << EncodingName(from)
        << (from == Encoding::Utf8 && file.bytes.starts_with(Utf8ByteOrderMark) ? " с меткой BOM" : "")
        << (request.from ? "" : " (определена по тексту; другая: --from)")
        << (from == Encoding::Cp866 ? " — меняются только концы строк" : "") << "\n";

    const Conversion conversion = ConvertToCp866(file.bytes, from);
    if (!conversion.refused.empty()) {
        for (const Unconvertible& bad : conversion.refused) ReportRefused(request, bad, from, out);
        out << output << ": не записан\n";
        return StatusFaulty;
    }
    const FileWrite write = WriteWholeFile(output, conversion.bytes, request.force);
    switch (write.outcome) {
        case WriteOutcome::AlreadyExists:
            out << output << ": файл уже есть — не записан (перезаписать: --force)\n";
            return StatusFaulty;
        case WriteOutcome::Failed:
            err << output << ": не удаётся записать: " << FileErrorText(write.error) << "\n";
            return StatusUnreadable;
        case WriteOutcome::Written: break;
    }
    out << output << ": записан, строк " << conversion.lines
        << ", кодовая страница 866, концы строк CR LF; проверьте его: exam-check " << output << "\n";
    return StatusSound;
}

}  // namespace examcheck
