// Checking a set of files and converting one, with the messages around them.
#include "tools/exam-check/commands.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/convert.h"
#include "tools/exam-check/files.h"
#include "core/limits.h"
#include "tools/exam-check/report.h"
#include "tui/cp866.h"

namespace examcheck {

namespace {

constexpr int Sections = exam::SectionCount;
constexpr int QuestionsOfOtherNames = 10;

// One file to check: where it is, how it is shown, and whether it is one of
// a folder's seven, which need not all be there.
struct Target {
    std::string path;
    int section = 0;  // 1 to 7 for a folder's vopros<N>.txt, else 0
};

std::string SectionFileName(int section) { return "vopros" + std::to_string(section) + ".txt"; }

std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder == ".") return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<Target> Targets(const CheckRequest& request) {
    std::vector<std::string> paths = request.paths;
    if (paths.empty()) paths.emplace_back(".");
    std::vector<Target> targets;
    for (const std::string& path : paths) {
        if (!IsDirectory(path)) {
            targets.push_back({path, 0});
            continue;
        }
        for (int section = 1; section <= Sections; ++section)
            targets.push_back({InFolder(path, SectionFileName(section)), section});
    }
    return targets;
}

// Checks one file and prints its findings; answers its exit status.
int CheckOne(const Target& target, const CheckRequest& request, std::ostream& out, std::ostream& err) {
    const FileRead file = ReadWholeFile(target.path);
    if (file.error != 0) {
        err << target.path << ": не удаётся прочитать: " << FileErrorText(file.error) << "\n";
        return StatusUnreadable;
    }
    std::optional<int> asked = request.questions;
    if (!asked) asked = QuestionsByName(target.path);
    if (!asked) {
        asked = QuestionsOfOtherNames;
        out << target.path << ": имя не vopros1.txt … vopros7.txt — считаю, что тест задаёт "
            << QuestionsOfOtherNames << " вопросов (другое число: --questions N)\n";
    }
    const BankCheck check = CheckBank(file.bytes, *asked);
    for (const Problem& problem : check.problems) out << ProblemLine(target.path, problem, check) << "\n";
    out << SummaryLine(target.path, check) << "\n";
    return check.Sound() ? StatusSound : StatusFaulty;
}

std::string Utf8(char32_t ch) {
    std::array<char, 4> bytes{};
    return {bytes.data(), tui::EncodeUtf8(ch, bytes.data())};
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
    const std::string name = BaseName(path);
    for (int section = 1; section <= Sections; ++section)
        if (name == SectionFileName(section)) return exam::SectionQuestionCount[static_cast<std::size_t>(section)];
    return std::nullopt;
}

int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err) {
    int status = StatusSound;
    int folderFilesFound = 0;
    int folderFilesLooked = 0;
    for (const Target& target : Targets(request)) {
        if (target.section > 0) {
            ++folderFilesLooked;
            // A lesson needs the files of its sections only.
            if (!Exists(target.path)) {
                out << target.path << ": замечание: файла нет — раздел " << target.section
                    << " не начнётся (ошибка 2)\n";
                continue;
            }
            ++folderFilesFound;
        }
        status = std::max(status, CheckOne(target, request, out, err));
    }
    if (folderFilesLooked > 0 && folderFilesFound == 0) {
        err << "нет ни одного файла вопросов vopros1.txt … vopros7.txt\n";
        status = StatusUnreadable;
    }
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
