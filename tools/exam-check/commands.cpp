// Checking a set of files and converting one, with the messages around them.
#include "tools/exam-check/commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string>

#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/convert.h"
#include "tools/exam-check/question_files.h"
#include "tools/exam-check/lesson_check.h"
#include "tools/exam-check/names.h"
#include "core/limits.h"
#include "tools/exam-check/report.h"
#include "tools/common/installed_group.h"
#include "tools/common/plural.h"
#include "tools/common/section_words.h"

namespace examcheck {

namespace {

constexpr int Sections = exam::SectionCount;

// "из 1 вопроса", "из 10 вопросов".
constexpr tools::NounForms QuestionsAfterOf{"вопроса", "вопросов", "вопросов"};

// "для разделов 1 и 6 (20 вопросов) добавьте --questions 20": the advice
// for a file of those sections under another name.
std::string ForMostQuestions() {
    constexpr auto most = static_cast<std::int16_t>(exam::MaxQuestions);
    constexpr tools::BuiltText sections = tools::SectionsAsking(most, tools::SectionsBy::Number);
    const bool one = sections.View().find(' ') == std::string_view::npos;
    return std::string(one ? "для раздела " : "для разделов ") + std::string(sections.View()) + " (" +
           tools::Counted(exam::MaxQuestions, tools::nouns::Question) + ") добавьте --questions " +
           std::to_string(exam::MaxQuestions);
}

// A file in UTF-16 is no text either tool can read, line by line or at all.
std::string Utf16Message(const std::string& path) {
    return "файл сохранён в кодировке UTF-16 (в Блокноте Windows она называется «Юникод»), а такой файл не читают "
           "ни программа, ни exam-check --convert; сохраните файл заново в кодировке UTF-8 и переведите: " +
           ConvertCommand(path);
}

// Why a file cannot be read, and what to do. A protected lesson's file is
// not to be opened to all: that would show students the answers.
std::string ReadFailure(const std::string& path, tools::FileError error) {
    if (error == EACCES)
        if (const std::optional<std::string> group = ProtectedLessonGroup(path))
            return FileErrorText(error) + "; это файл защищённого урока (группа " + *group +
                   "): проверяет его учитель из этой группы, а право чтения для всех открыло бы ответы ученикам";
    return ReadErrorText(error);
}

// What the check of a file or folder found: its exit status and its errors.
struct Outcome {
    int status = StatusSound;
    std::size_t errors = 0;

    void Add(const Outcome& other) {
        status = std::max(status, other.status);
        errors += other.errors;
    }
};

// Checks one file and prints its findings.
Outcome CheckOne(const std::string& path, const CheckRequest& request, std::ostream& out, std::ostream& err,
                 bool sayHowManyAsked = true) {
    const FileRead file = ReadQuestionFile(path);
    if (file.error) {
        err << path << ": не удаётся прочитать: " << ReadFailure(path, file.error) << "\n";
        return {StatusUnreadable, 1};
    }
    if (LooksLikeUtf16(file.bytes)) {
        out << path << ": " << Utf16Message(path) << "\n";
        return {StatusFaulty, 1};
    }
    std::optional<int> asked = request.questions;
    if (!asked) asked = QuestionsByName(path);
    if (!asked) {
        asked = QuestionsOfOtherNames;
        if (sayHowManyAsked)
            out << path << ": имя файла не " << exam::QuestionFileNames.View()
                << ", поэтому файл проверен для теста из " << tools::Counted(QuestionsOfOtherNames, QuestionsAfterOf)
                << "; " << ForMostQuestions() << "\n";
    }
    const BankCheck check = CheckBank(file.bytes, *asked);
    for (const Problem& problem : check.problems) out << ProblemLine(path, problem, check) << "\n";
    out << SummaryLine(path, check) << "\n";
    if (check.Sound()) return {};
    return {StatusFaulty, check.Errors()};
}

// Checks a lesson folder: the question files of its sections, of which a
// lesson needs only those it uses, the journal and the way to it; the last
// line is the folder's verdict.
Outcome CheckFolder(const std::string& folder, const CheckRequest& request, std::ostream& out, std::ostream& err) {
    Outcome outcome;
    int found = 0;
    for (int section = 1; section <= Sections; ++section) {
        const std::string path = LessonFilePath(folder, SectionFileName(section), out);
        if (!Exists(path)) {
            out << path << ": замечание: файла нет — раздел " << section
                << " на этом уроке не начнётся (ошибка 2); если раздел нужен, положите в папку его файл вопросов\n";
            continue;
        }
        ++found;
        // The name may stand in another case: the count is the section's all the same.
        CheckRequest forSection = request;
        if (!forSection.questions) forSection.questions = exam::SectionQuestionCount[static_cast<std::size_t>(section)];
        outcome.Add(CheckOne(path, forSection, out, err));
    }
    if (found == 0) {
        err << ShownFolder(folder) << ": в папке нет ни одного файла вопросов (" << exam::QuestionFileNames.View()
            << ") — тест не начнётся ни в одном разделе; проверьте, та ли это папка\n";
        outcome.Add({StatusUnreadable, 1});
    }
    FolderVerdict verdict = CheckLessonFolder(folder, out, err);
    verdict.status = std::max(verdict.status, outcome.status);
    verdict.errors += outcome.errors;
    out << VerdictLine(folder, verdict) << "\n";
    return {verdict.status, verdict.errors};
}

constexpr std::size_t RefusalsShown = 20;

// The command as it was given, without --from: what to run instead when the
// encoding named does not fit the file.
std::string WithoutFrom(const ConvertRequest& request) {
    std::string command = request.toUtf8 ? "exam-check --to-utf8 " : "exam-check --convert ";
    command += ShellWord(request.input);
    if (!request.output.empty()) command += " -o " + ShellWord(request.output);
    if (request.force) command += " --force";
    if (request.toUtf8 && request.lineEnds == LineEndStyle::CarriageReturnLineFeed) command += " --crlf";
    return command;
}

// Whether the file plainly is not in the encoding: converting from it would
// fill the output with wrong letters, or the screen with refusals.
bool PlainlyNotIn(Encoding from, std::string_view bytes) {
    return from == Encoding::Utf8 ? PlainlyNotUtf8(bytes) : PlainlyUtf8(bytes);
}

// An encoding named with --from that the file plainly is not in is refused.
bool RefuseWrongFrom(const ConvertRequest& request, std::string_view bytes, std::ostream& err) {
    if (!request.from || !PlainlyNotIn(*request.from, bytes)) return false;
    if (*request.from != Encoding::Utf8) {
        err << request.input << ": файл записан в UTF-8"
            << (bytes.starts_with(Utf8ByteOrderMark) ? " (он начинается с метки BOM)" : " (русские буквы в нём — UTF-8)")
            << ", а задано --from " << FromWord(*request.from)
            << " — вместо букв получились бы непонятные знаки; уберите --from: " << WithoutFrom(request) << "\n";
    } else {
        err << request.input << ": файл не в UTF-8 (в нём нет ни одного символа UTF-8 из нескольких байтов), а задано "
               "--from utf-8; уберите --from, и кодировка определится по тексту: "
            << WithoutFrom(request) << "\n";
    }
    return true;
}

// The other encodings worth naming to the teacher whose file may have been
// guessed wrong, "--from cp1251": each one the command then takes and
// converts the whole file from. UTF-8 is never one: a file that reads as
// UTF-8 throughout is guessed so, and --to-utf8 takes none. A file of ASCII
// alone reads the same in all of them.
std::string OtherFromNames(const ConvertRequest& request, Encoding guessed, std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return "";
    const auto converts = [&](Encoding from) {
        if (PlainlyNotIn(from, bytes)) return false;
        const Conversion conversion =
            request.toUtf8 ? ConvertToUtf8(bytes, from, request.lineEnds) : ConvertToCp866(bytes, from);
        return conversion.refused.empty();
    };
    std::string names;
    for (const Encoding other : {Encoding::Windows1251, Encoding::Cp866})
        if (other != guessed && converts(other))
            names += (names.empty() ? "--from " : " или --from ") + std::string(FromWord(other));
    return names;
}

void AnnounceEncoding(const ConvertRequest& request, Encoding from, std::string_view bytes, std::ostream& out) {
    out << request.input << ": ";
    if (request.from) {
        out << "перевод из кодировки " << EncodingName(from) << " (задана ключом --from)\n";
        return;
    }
    if (bytes.empty()) {
        out << "файл пуст\n";
        return;
    }
    if (from == Encoding::Cp866) out << (request.toUtf8 ? "файл в кодовой странице 866" : "файл уже в кодовой странице 866");
    else out << "файл в кодировке " << EncodingName(from);
    if (from == Encoding::Utf8 && bytes.starts_with(Utf8ByteOrderMark)) out << " с меткой BOM";
    const std::string others = OtherFromNames(request, from, bytes);
    out << " (определено по тексту" << (others.empty() ? "" : "; если это не так, укажите кодировку: " + others) << ")";
    if (from == Encoding::Cp866 && !request.toUtf8) out << " — меняются только концы строк и табуляции";
    out << "\n";
}

// Prints the notes of a conversion in the order of the file: each character
// put in plain signs, and what could not be converted (the first ones only,
// as a file in a wrong encoding would fill the screen). Answers whether
// anything was refused.
bool ReportConversion(const ConvertRequest& request, const Conversion& conversion, Encoding from,
                      const std::string& output, std::ostream& out) {
    const std::size_t shown = std::min(conversion.refused.size(), RefusalsShown);
    std::size_t replaced = 0;
    std::size_t refused = 0;
    const auto before = [](const Replacement& r, const Unconvertible& u) {
        return r.line != u.line ? r.line < u.line : r.column < u.column;
    };
    while (replaced < conversion.replaced.size() || refused < shown) {
        if (refused == shown ||
            (replaced < conversion.replaced.size() && before(conversion.replaced[replaced], conversion.refused[refused])))
            out << ReplacementLine(request.input, conversion.replaced[replaced++]) << "\n";
        else
            out << RefusalLine(request.input, conversion.refused[refused++], from) << "\n";
    }
    if (conversion.refused.empty()) return false;
    if (conversion.refused.size() > shown)
        out << request.input << ": и ещё " << tools::Counted(conversion.refused.size() - shown, tools::nouns::Character)
            << ", которые не переводятся\n";
    out << output << ": файл не записан — исправьте указанные места в " << request.input
        << " и повторите перевод\n";
    return true;
}

// An output that is there already is replaced only with --force.
int RefuseExisting(const ConvertRequest& request, const std::string& output, std::ostream& out) {
    out << output << ": такой файл уже есть и не заменён; чтобы заменить его, добавьте --force: "
        << WithoutFrom(request) << (request.force ? "" : " --force") << "\n";
    return StatusFaulty;
}

// Writes the converted file; answers a status unless it was written.
std::optional<int> Write(const ConvertRequest& request, const std::string& output, const Conversion& conversion,
                         std::ostream& out, std::ostream& err) {
    const std::string_view folder = FolderPart(output);
    const std::optional<gid_t> lesson = ProtectedLessonFolder(folder.empty() ? "." : std::string(folder));
    const FileWrite write = WriteQuestionFile(output, conversion.bytes, request.force, lesson);
    switch (write.outcome) {
        case WriteOutcome::Written:
            if (lesson)
                out << output << ": папка защищённого урока — файл записан с группой " << tools::GroupName(*lesson)
                    << " и правами 0640, ученики его не прочитают\n";
            return std::nullopt;
        case WriteOutcome::AlreadyExists: return RefuseExisting(request, output, out);
        case WriteOutcome::OtherUsersFile:
            err << output << ": " << tools::OtherUsersFileText(write.owner, "перевод") << "\n";
            return StatusUnreadable;
        case WriteOutcome::NotRegularFile:
            err << output << ": " << tools::NotRegularFileText("папка, символьная ссылка, устройство или канал")
                << " — перевод на его место не записывается; укажите после -o имя обычного файла\n";
            return StatusUnreadable;
        case WriteOutcome::Failed: break;
    }
    err << output << ": не удаётся записать: "
        << (write.error == ENOENT ? "нет такой папки" : tools::WriteErrorText(write.error)) << "\n";
    return StatusUnreadable;
}

int ConvertToProgram(const ConvertRequest& request, const FileRead& file, Encoding from, std::ostream& out,
                     std::ostream& err) {
    const std::string output = request.output.empty() ? DefaultOutput(request) : request.output;
    // Said first, before the notes of a conversion that would not be written.
    if (!request.force && Exists(output)) return RefuseExisting(request, output, out);
    const Conversion conversion = ConvertToCp866(file.bytes, from);
    if (ReportConversion(request, conversion, from, output, out)) return StatusFaulty;
    if (const auto status = Write(request, output, conversion, out, err)) return *status;
    out << output << ": записано " << tools::Counted(conversion.lines, tools::nouns::Line)
        << " в кодовой странице 866 с концами строк CR LF\n";
    if (!SectionOfName(output))
        out << output << ": программа читает только файлы " << exam::QuestionFileNames.View()
            << "; чтобы файл попал в тест, переводите его сразу под именем раздела: "
            << ConvertCommand(request.input) << "\n";
    // The check a teacher would run next, for the section the name gives.
    return CheckOne(output, CheckRequest{}, out, err, false).status;
}

int ConvertToEditor(const ConvertRequest& request, const FileRead& file, Encoding from, std::ostream& out,
                    std::ostream& err) {
    const std::string output = request.output.empty() ? DefaultOutput(request) : request.output;
    // Said first, before the notes of a conversion that would not be written.
    if (!request.force && Exists(output)) return RefuseExisting(request, output, out);
    const Conversion conversion = ConvertToUtf8(file.bytes, from, request.lineEnds);
    if (ReportConversion(request, conversion, from, output, out)) return StatusFaulty;
    if (const auto status = Write(request, output, conversion, out, err)) return *status;
    out << output << ": записано " << tools::Counted(conversion.lines, tools::nouns::Line) << " в UTF-8 с концами строк "
        << (request.lineEnds == LineEndStyle::LineFeed ? "LF" : "CR LF")
        << "; после правки переведите файл обратно: " << ConvertBackCommand(output, request.input) << "\n";
    return StatusSound;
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
    Outcome outcome;
    for (const std::string& path : paths)
        outcome.Add(IsDirectory(path) ? CheckFolder(path, request, out, err) : CheckOne(path, request, out, err));
    // Several files: the last line speaks for all of them, not for the last.
    if (paths.size() > 1)
        out << "Итог: " << (outcome.status == StatusSound ? "всё в порядке" : tools::Counted(outcome.errors, tools::nouns::Error))
            << "\n";
    return outcome.status;
}

std::string DefaultOutput(const ConvertRequest& request) {
    if (!request.toUtf8) return request.input + ".866";
    std::string_view stem = request.input;
    if (BaseName(stem).size() > 4 && (stem.ends_with(".txt") || stem.ends_with(".TXT"))) stem.remove_suffix(4);
    return std::string(stem) + "-utf8.txt";
}

int RunConvert(const ConvertRequest& request, std::ostream& out, std::ostream& err) {
    const FileRead file = ReadQuestionFile(request.input);
    if (file.error) {
        err << request.input << ": не удаётся прочитать: " << ReadFailure(request.input, file.error) << "\n";
        return StatusUnreadable;
    }
    if (LooksLikeUtf16(file.bytes)) {
        out << request.input << ": " << Utf16Message(request.input) << "\n";
        return StatusFaulty;
    }
    if (RefuseWrongFrom(request, file.bytes, err)) return StatusUnreadable;
    const Encoding from = request.from.value_or(GuessEncoding(file.bytes));
    if (request.toUtf8 && from == Encoding::Utf8) {
        out << request.input << ": файл уже в UTF-8 — переводить его не нужно, его можно сразу открыть в редакторе\n";
        return StatusFaulty;
    }
    AnnounceEncoding(request, from, file.bytes, out);
    return request.toUtf8 ? ConvertToEditor(request, file, from, out, err)
                          : ConvertToProgram(request, file, from, out, err);
}

}  // namespace examcheck
