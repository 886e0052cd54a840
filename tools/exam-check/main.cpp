// exam-check: checks question files the way the exam program reads them, and
// converts files written in UTF-8 or Windows-1251 into code page 866.
#include <charconv>
#include <iostream>
#include <string_view>
#include <variant>

#include "core/limits.h"
#include "core/version.h"
#include "tools/exam-check/commands.h"

namespace {

using examcheck::CheckRequest;
using examcheck::ConvertRequest;
using examcheck::Encoding;

constexpr std::string_view Help = R"(Использование:
  exam-check [--questions N] [ПАПКА | ФАЙЛ ...]
  exam-check --convert ФАЙЛ [-o ВЫХОД] [--force] [--from utf-8|cp1251|cp866]
  exam-check --help | --version

Проверка. Читает файлы вопросов так же, как программа exam, и печатает каждую
найденную ошибку строкой «файл:строка: сообщение», а после неё итог по файлу.
Без аргументов проверяются vopros1.txt … vopros7.txt текущей папки, с ПАПКОЙ —
эти семь файлов в ней (отсутствующие отмечаются, но ошибкой не считаются).
Число вопросов теста берётся из имени: 20 для vopros1.txt и vopros6.txt,
10 для остальных; для файлов с другими именами — 10 или --questions N.

Перевод (--convert). Переводит файл из UTF-8 (с меткой BOM или без неё) или
Windows-1251 в кодовую страницу 866 с концами строк CR LF; концы строк LF,
CR LF и CR годятся все. Кодировка определяется по тексту, --from задаёт её
явно. Результат пишется в ФАЙЛ.866 или в ВЫХОД (-o). Уже существующий файл
перезаписывается только с --force (так можно записать и поверх самого ФАЙЛА).
Если в тексте есть символ, которого нет в кодовой странице 866, выводятся его
строка и столбец, и ничего не записывается.

Код завершения:
  0  все файлы в порядке (при переводе: файл записан);
  1  что-то в тесте пойдёт не так: программа не примет файл, есть вопросы без
     верного ответа или пустые, вопросов меньше, чем задаёт тест, строка не
     помещается в панель или обрезается, кодировка не 866 (при переводе: есть
     символы не из 866 или выходной файл уже есть — ничего не записано);
  2  файл не удаётся прочитать (нет его, это папка, нет права) или записать,
     или неверная команда.
)";

struct ShowHelp {};
struct ShowVersion {};
struct BadCommand {
    std::string message;
};
using Command = std::variant<CheckRequest, ConvertRequest, ShowHelp, ShowVersion, BadCommand>;

std::optional<Encoding> EncodingNamed(std::string_view name) {
    if (name == "utf-8" || name == "utf8" || name == "UTF-8") return Encoding::Utf8;
    if (name == "cp1251" || name == "windows-1251" || name == "Windows-1251") return Encoding::Windows1251;
    if (name == "cp866" || name == "866") return Encoding::Cp866;
    return std::nullopt;
}

std::optional<int> QuestionCountNamed(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > static_cast<int>(exam::MaxQuestions)) return std::nullopt;
    return value;
}

Command Parse(int argc, char** argv) {
    CheckRequest check;
    ConvertRequest convert;
    bool converting = false;
    bool convertOnly = false;  // an option that only converting takes
    bool checkOnly = false;    // an option that only checking takes
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (optionsEnded || !arg.starts_with('-') || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            return ShowHelp{};
        } else if (arg == "--version" || arg == "-V") {
            return ShowVersion{};
        } else if (arg == "--convert") {
            converting = true;
        } else if (arg == "--force") {
            convert.force = true;
            convertOnly = true;
        } else if ((arg == "-o" || arg == "--output") && hasValue) {
            convert.output = argv[++i];
            convertOnly = true;
        } else if (arg == "--from" && hasValue) {
            convert.from = EncodingNamed(argv[++i]);
            if (!convert.from) return BadCommand{"неизвестная кодировка: " + std::string(argv[i])};
            convertOnly = true;
        } else if (arg == "--questions" && hasValue) {
            check.questions = QuestionCountNamed(argv[++i]);
            if (!check.questions) return BadCommand{"--questions: нужно число от 1 до 20"};
            checkOnly = true;
        } else {
            return BadCommand{"неизвестный параметр: " + std::string(arg)};
        }
    }
    if (converting && checkOnly) return BadCommand{"--questions не относится к --convert"};
    if (!converting && convertOnly) return BadCommand{"-o, --force и --from — только вместе с --convert"};
    if (!converting) {
        check.paths = std::move(files);
        return check;
    }
    if (files.size() != 1) return BadCommand{"--convert переводит один файл"};
    convert.input = files.front();
    return convert;
}

}  // namespace

int main(int argc, char** argv) {
    const Command command = Parse(argc, argv);
    if (std::holds_alternative<ShowHelp>(command)) {
        std::cout << Help;
        return examcheck::StatusSound;
    }
    if (std::holds_alternative<ShowVersion>(command)) {
        std::cout << "exam-check " << exam::Version << "\n";
        return examcheck::StatusSound;
    }
    if (const auto* bad = std::get_if<BadCommand>(&command)) {
        std::cerr << "exam-check: " << bad->message << "\n(подробнее: exam-check --help)\n";
        return examcheck::StatusUnreadable;
    }
    if (const auto* check = std::get_if<CheckRequest>(&command))
        return examcheck::RunCheck(*check, std::cout, std::cerr);
    return examcheck::RunConvert(std::get<ConvertRequest>(command), std::cout, std::cerr);
}
