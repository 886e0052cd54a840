// exam-check: checks question files the way the exam program reads them, and
// converts files written in UTF-8 or Windows-1251 into code page 866.
#include <charconv>
#include <exception>
#include <iostream>
#include <new>
#include <string_view>
#include <variant>

#include "core/limits.h"
#include "core/version.h"
#include "tools/common/command_line.h"
#include "tools/exam-check/commands.h"

namespace {

using examcheck::CheckRequest;
using examcheck::ConvertRequest;
using examcheck::Encoding;

constexpr std::string_view Help = R"(Использование:
  exam-check [--questions N] [ПАПКА | ФАЙЛ ...]
  exam-check --convert ФАЙЛ [-o ВЫХОД] [--force] [--from utf-8|cp1251|cp866]
  exam-check --to-utf8 ФАЙЛ [-o ВЫХОД] [--force] [--crlf]
  exam-check --help | --version

Проверка. exam-check читает файлы вопросов так же, как программа exam, и
выводит каждую ошибку строкой «файл:строка: сообщение», а после них итог по
файлу. Без аргументов проверяется текущая папка, с ПАПКОЙ — названная:
файлы vopros1.txt … vopros7.txt и журнал ball.txt (отсутствующие файлы
вопросов отмечаются замечанием: на уроке нужны только файлы его разделов).
Число вопросов теста берётся из имени: 20 для vopros1.txt и vopros6.txt,
10 для остальных; для файлов с другими именами — 10 или --questions N.

Перевод (--convert). Файл, написанный в редакторе в UTF-8 (с меткой BOM или
без неё) или в Windows-1251, переводится в кодовую страницу 866 с концами
строк CR LF; концы строк LF, CR LF и CR годятся все. Табуляции становятся
пробелами, «ёлочки», “лапки”, длинные тире, многоточие и особые пробелы —
простыми знаками; о каждой замене выводится строка. Кодировка определяется
по тексту, --from задаёт её явно. Результат пишется в ВЫХОД (-o), лучше
всего сразу под именем раздела: exam-check --convert мой.txt -o vopros3.txt.
Без -o он пишется в ФАЙЛ.866. Готовый файл заменяется только с --force.
Если в тексте есть символ, которому нет замены в кодовой странице 866,
выводятся его строка и столбец, и ничего не записывается. Записанный файл
сразу проверяется.

Обратный перевод (--to-utf8). Файл вопросов переводится в UTF-8 для правки
в редакторе, с концами строк LF (с --crlf — CR LF, для Блокнота Windows).
Без -o результат пишется в ФАЙЛ-utf8.txt (vopros3.txt → vopros3-utf8.txt).
Кодировку файла, как и при переводе, можно задать ключом --from.

Код завершения:
  0  все файлы в порядке (при переводе: файл записан, и проверка не нашла
     ошибок);
  1  в тесте что-то пойдёт не так: программа не примет файл, есть вопросы без
     верного ответа или пустые, вопросов меньше, чем задаёт тест, строка не
     помещается в панель, кодировка не 866, журнала нет или в него нельзя
     писать (при переводе: есть символы без замены или выходной файл уже
     есть — ничего не записано; или записанный файл проверка сочла ошибочным);
  2  файл не удаётся прочитать (его нет, это папка или устройство, нет права,
     он больше 16 МБ) или записать, в папке нет ни одного файла вопросов, не
     хватило памяти, или команда написана неверно.
)";

using tools::BadCommand;
using Command = std::variant<CheckRequest, ConvertRequest, tools::ShowHelp, tools::ShowVersion, BadCommand>;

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

// The option's value, or nothing when the command line ends after it.
std::optional<std::string_view> ValueOf(int& i, int argc, char** argv) {
    if (i + 1 >= argc) return std::nullopt;
    return std::string_view(argv[++i]);
}

Command Parse(int argc, char** argv) {
    CheckRequest check;
    ConvertRequest convert;
    std::string_view mode;     // "--convert", "--to-utf8" or none: checking
    bool convertOnly = false;  // an option that only converting takes
    bool checkOnly = false;    // an option that only checking takes
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || !arg.starts_with('-') || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (const auto common = tools::CommonOption<Command>(arg)) {
            return *common;
        } else if (arg == "--convert" || arg == "--to-utf8") {
            if (!mode.empty() && mode != arg) return BadCommand{"--convert и --to-utf8 переводят в разные стороны: укажите что-то одно"};
            mode = arg;
            convert.toUtf8 = arg == "--to-utf8";
        } else if (arg == "--force") {
            convert.force = true;
            convertOnly = true;
        } else if (arg == "--crlf" || arg == "--lf") {
            convert.lineEnds = arg == "--crlf" ? examcheck::LineEndStyle::CarriageReturnLineFeed
                                               : examcheck::LineEndStyle::LineFeed;
            convertOnly = true;
        } else if (arg == "-o" || arg == "--output") {
            const auto value = ValueOf(i, argc, argv);
            if (!value) return BadCommand{"после -o нужно имя файла, в который записать перевод"};
            convert.output = *value;
            convertOnly = true;
        } else if (arg == "--from") {
            const auto value = ValueOf(i, argc, argv);
            if (value) convert.from = EncodingNamed(*value);
            if (!convert.from)
                return BadCommand{"после --from нужна кодировка файла: utf-8, cp1251 или cp866" +
                                  (value ? " (а не «" + std::string(*value) + "»)" : std::string())};
            convertOnly = true;
        } else if (arg == "--questions") {
            const auto value = ValueOf(i, argc, argv);
            if (value) check.questions = QuestionCountNamed(*value);
            if (!check.questions) return BadCommand{"после --questions нужно число вопросов теста, от 1 до 20"};
            checkOnly = true;
        } else {
            return BadCommand{"неизвестный ключ " + std::string(arg)};
        }
    }
    if (!mode.empty() && checkOnly)
        return BadCommand{"--questions нужен только для проверки; при переводе число вопросов берётся из имени файла"};
    if (mode.empty() && convertOnly)
        return BadCommand{"-o, --force, --from и --crlf относятся к переводу файла: добавьте --convert или --to-utf8"};
    if (convert.toUtf8 && convert.from == Encoding::Utf8)
        return BadCommand{"--to-utf8 переводит в UTF-8 файл в кодировке 866 или Windows-1251, а не в UTF-8"};
    if (!convert.toUtf8 && convert.lineEnds != examcheck::LineEndStyle::LineFeed)
        return BadCommand{"--crlf относится к --to-utf8: для программы концы строк всегда CR LF"};
    if (mode.empty()) {
        check.paths = std::move(files);
        return check;
    }
    if (files.size() != 1)
        return BadCommand{std::string(mode) + " переводит один файл за раз: укажите ровно один файл"};
    convert.input = files.front();
    return convert;
}

int Run(int argc, char** argv) {
    const Command command = Parse(argc, argv);
    if (const auto status = tools::AnswerCommonRequest(command, "exam-check", Help, exam::Version,
                                                       examcheck::StatusSound, examcheck::StatusUnreadable))
        return *status;
    if (const auto* check = std::get_if<CheckRequest>(&command))
        return examcheck::RunCheck(*check, std::cout, std::cerr);
    return examcheck::RunConvert(std::get<ConvertRequest>(command), std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever the files, the checker ends with a message and a status, never
    // with an abort: a file too large for the memory left is refused too.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "exam-check: не хватило памяти; закройте другие программы или проверяйте файлы по одному\n";
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "exam-check: сбой: " << error.what() << "\n";
    }
    return examcheck::StatusUnreadable;
}
