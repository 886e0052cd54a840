// exam-check: checks question files the way the exam program reads them, and
// converts files written in UTF-8 or Windows-1251 into code page 866.
#include <array>
#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "core/version.h"
#include "tools/common/command_line.h"
#include "tools/common/failure_exit.h"
#include "tools/common/files.h"
#include "tools/common/number.h"
#include "tools/common/section_words.h"
#include "tools/exam-check/commands.h"

namespace {

using examcheck::CheckRequest;
using examcheck::ConvertRequest;
using examcheck::Encoding;

// The help names the question files and the questions a test of each asks,
// as the program and the checker take them.
constexpr auto MostQuestions = static_cast<std::int16_t>(exam::MaxQuestions);

// Joined at compile time, so the static_asserts below can search the finished text. The numbers
// and file names that may change are put in from the constants of the program and the checker;
// what stands in the raw strings by hand follows no constant and must be kept in step by hand or
// by an assert.
constexpr auto Help = tools::Joined<8192>(R"(Использование:
  exam-check [--questions N] [ПАПКА | ФАЙЛ ...]
  exam-check --convert ФАЙЛ [-o ФАЙЛ] [--force] [--from utf-8|cp1251|cp866]
  exam-check --to-utf8 ФАЙЛ [-o ФАЙЛ] [--force] [--crlf]
                       [--from cp866|cp1251]
  exam-check --help | --version

Проверка. exam-check читает файлы вопросов так же, как программа exam, и
выводит каждую ошибку строкой «файл:строка: сообщение», а после них итог по
файлу. Без аргументов проверяется текущая папка, а если указана ПАПКА — она:
файлы )", exam::QuestionFileNames, R"(, журнал ball.txt и путь учеников к папке
(отсутствующие файлы вопросов отмечаются замечанием: на уроке нужны только
файлы его разделов). Последняя строка — итог по папке: «в порядке» только
тогда, когда тест ученика в ней начнётся и запишет строку в журнал.
Число вопросов теста берётся из имени: )", tui::Decimal(MostQuestions), " для ",
    tools::SectionsAsking(MostQuestions, tools::SectionsBy::FileName), ",\n", tui::Decimal(tools::FewestSectionQuestions()),
    " для остальных; для файлов с другими именами — ", tui::Decimal(examcheck::QuestionsOfOtherNames),
    R"( или --questions N.

Перевод (--convert). Файл, написанный в редакторе в UTF-8 (с меткой BOM или
без неё) или в Windows-1251, переводится в кодовую страницу 866 с концами
строк CR LF; подходят любые концы строк: LF, CR LF и CR. Табуляции
становятся пробелами, «ёлочки», “лапки”, длинные тире, многоточие и особые
пробелы — простыми знаками; о каждой замене выводится строка. Кодировка
определяется по тексту, --from задаёт её явно. Результат пишется в ФАЙЛ,
указанный после -o, лучше всего сразу под именем раздела:
exam-check --convert мой.txt -o vopros3.txt. Без -o он пишется в ФАЙЛ.866.
Существующий файл заменяется только с --force. В папку защищённого урока
файл записывается с группой урока и правами 0640. Если в тексте есть символ,
которому нет замены в кодовой странице 866, выводятся его строка и столбец,
и ничего не записывается. Записанный файл сразу проверяется.

Обратный перевод (--to-utf8). Файл вопросов переводится в UTF-8 для правки
в редакторе, с концами строк LF (с --crlf — CR LF, для Блокнота Windows).
Без -o результат пишется в ФАЙЛ-utf8.txt (vopros3.txt → vopros3-utf8.txt).
Кодировку файла, как и при переводе, можно задать ключом --from.

Код завершения:
  0  всё в порядке: тест ученика начнётся и запишет строку в журнал (при
     переводе: файл записан, и проверка не нашла ошибок);
  1  в тесте что-то пойдёт не так: программа не примет файл, есть вопросы без
     верного ответа или пустые, варианты, которые нельзя выбрать, два вопроса
     без строки-окончания между ними, вопросов меньше, чем задаёт тест, строка
     не помещается в панель, кодировка не 866, журнала нет или в него нельзя
     писать, ученики не пройдут в папку, в защищённой установке папка не
     подготовлена или её файлы может прочитать любой ученик (при переводе:
     есть символы без замены или выходной файл уже есть — ничего не
     записано; или при проверке записанного файла найдены ошибки);
  2  файл не удаётся прочитать (его нет, это папка или устройство, нет права
     на чтение, он больше 16 МБ) или записать, в папке нет ни одного файла
     вопросов, не хватило памяти или команда написана неверно.
)");
// The size stands in the help as plain text, so a change of the limit stops the build here until
// the text and this line are changed together.
static_assert(tools::LargestQuestionFile == 16 * 1024 * 1024, "the help gives the largest question file as 16 МБ");

// The examples of the help name a section's file as the program has it.
static_assert(tools::Says(Help, tools::Joined("-o ", exam::QuestionFileName(3))) &&
              tools::Says(Help, tools::Joined("(", exam::QuestionFileName(3), " → ")));

using tools::BadCommand;
using Command = std::variant<CheckRequest, ConvertRequest, tools::ShowHelp, tools::ShowVersion, BadCommand>;

// Gives an empty result for a number outside the range, so 0 and MaxQuestions + 1 are both turned
// down; TakeOption makes the refusal of it. The upper bound is the same constant that its message
// prints.
std::optional<int> QuestionCountNamed(std::string_view text) {
    return tools::NumberInRange(text, 1, static_cast<int>(exam::MaxQuestions));
}

// The second field is the short form, empty where there is none, and true marks an option that
// takes a value. TakeOption tells the options apart by the long names here: a name added without a
// branch there would be accepted as a converting option and change nothing else. The array's size
// has to grow with the list.
constexpr std::array<tools::OptionForm, 8> Options = {{
    {"--convert"},
    {"--to-utf8"},
    {"--force"},
    {"--crlf"},
    {"--lf"},
    {"--output", "-o", true},
    {"--from", "", true},
    {"--questions", "", true},
}};

// What the words ask for, before the checks of what goes together.
struct Asked {
    // Both requests are filled side by side because the mode may come after the options that
    // belong to it, as in "-o a.txt --convert b.txt". Parse hands on just one of them.
    CheckRequest check;
    ConvertRequest convert;
    std::string_view mode;     // "--convert", "--to-utf8" or none: checking
    bool convertOnly = false;  // an option that only converting takes
    bool checkOnly = false;    // an option that only checking takes
    // The operands in the order given. A check takes any number of them, none included; a
    // conversion takes exactly one.
    std::vector<std::string> files;
};

// Takes one option into `asked`; a refusal when its value is missing or wrong.
std::optional<BadCommand> TakeOption(const tools::CommandWord& word, Asked& asked) {
    const std::string_view name = word.option->name;
    const auto& value = word.value;
    ConvertRequest& convert = asked.convert;
    if (name == "--convert" || name == "--to-utf8") {
        // Repeating the same mode is allowed; only the other one after it is refused. This has to
        // be caught here, since the assignment below would overwrite the first mode and
        // CheckCombination could no longer see it.
        if (!asked.mode.empty() && asked.mode != name)
            return BadCommand{"--convert и --to-utf8 переводят в разные стороны: укажите что-то одно"};
        asked.mode = name;
        convert.toUtf8 = name == "--to-utf8";
        return std::nullopt;
    }
    if (name == "--questions") {
        // A number out of range empties the field even when an earlier --questions had filled it,
        // so the test below refuses "--questions 20 --questions 0" too.
        if (value) asked.check.questions = QuestionCountNamed(*value);
        if (!asked.check.questions)
            return BadCommand{"после --questions нужно число вопросов теста, от 1 до " +
                              std::to_string(exam::MaxQuestions)};
        asked.checkOnly = true;
        return std::nullopt;
    }
    // The modes and --questions have returned by now, so whatever gets here belongs to converting.
    // The mark is set even when the value equals the default, which is how a lone --lf is noticed
    // without a mode.
    asked.convertOnly = true;
    if (name == "--force") {
        convert.force = true;
    } else if (name == "--crlf" || name == "--lf") {
        // The last of the two wins: "--crlf --lf" ends with LF.
        convert.lineEnds = name == "--crlf" ? examcheck::LineEndStyle::CarriageReturnLineFeed
                                            : examcheck::LineEndStyle::LineFeed;
    } else if (name == "--output") {
        if (!value) return BadCommand{"после -o нужно имя файла, в который записать перевод"};
        convert.output = *value;
    } else if (name == "--from") {
        // An unknown word leaves the field empty and is quoted in the refusal.
        if (value) convert.from = examcheck::EncodingOfFromWord(*value);
        if (!convert.from)
            return BadCommand{"после --from нужна кодировка файла: utf-8, cp1251 или cp866" +
                              (value ? " (а не «" + std::string(*value) + "»)" : std::string())};
    }
    return std::nullopt;
}

// The options that do not go together, or a conversion of other than one file.
std::optional<BadCommand> CheckCombination(const Asked& asked) {
    // These tests wait until all the words are read, because the order of options is free and a
    // mode may follow what depends on it.
    const ConvertRequest& convert = asked.convert;
    if (!asked.mode.empty() && asked.checkOnly)
        return BadCommand{"--questions нужен только для проверки; при переводе число вопросов берётся из имени файла"};
    // After this test a command without a mode has set no field of the conversion, so the tests
    // below matter to conversions alone.
    if (asked.mode.empty() && asked.convertOnly)
        return BadCommand{"-o, --force, --from и --crlf относятся к переводу файла: добавьте --convert или --to-utf8"};
    // With no --from the optional is empty and equals no encoding, so leaving the choice to
    // detection passes.
    if (convert.toUtf8 && convert.from == Encoding::Utf8)
        return BadCommand{"--to-utf8 переводит в UTF-8 файл в кодировке 866 или Windows-1251, а не в UTF-8"};
    // The value is tested, not the option: "--convert --crlf" is refused, but "--convert --crlf
    // --lf" passes because --lf has put LineFeed back.
    if (!convert.toUtf8 && convert.lineEnds != examcheck::LineEndStyle::LineFeed)
        return BadCommand{"--crlf относится к --to-utf8: для программы концы строк всегда CR LF"};
    // Refuses none as well as several; Parse relies on this when it takes the first file.
    if (!asked.mode.empty() && asked.files.size() != 1)
        return BadCommand{std::string(asked.mode) + " переводит один файл за раз: укажите ровно один файл"};
    return std::nullopt;
}

// Words are taken from left to right and the first one that settles the matter ends the reading.
// "--convert --help" therefore shows the help, as combinations are tested after the loop, while
// "--questions 0 --help" is refused at the 0.
Command Parse(int argc, char** argv) {
    Asked asked;
    for (const tools::CommandWord& word : tools::SplitCommandLine(argc, argv, Options)) {
        if (const auto common = tools::CommonRequest<Command>(word)) return *common;
        if (word.kind == tools::CommandWord::Kind::Operand) {
            asked.files.emplace_back(word.text);
        } else if (const auto refusal = TakeOption(word, asked)) {
            // TakeOption reads word.option, so operands and common requests must be sorted out
            // before it is called.
            return *refusal;
        }
    }
    if (const auto refusal = CheckCombination(asked)) return *refusal;
    if (asked.mode.empty()) {
        // An empty list is passed on as it is; the help promises the current folder for it.
        asked.check.paths = std::move(asked.files);
        return asked.check;
    }
    // front() needs a file in the list, and CheckCombination has made sure of exactly one when a
    // mode is set.
    asked.convert.input = asked.files.front();
    return asked.convert;
}

// The common requests must be answered first: after that the command can hold only a check or a
// conversion, and std::get at the end would throw for anything else.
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

// Running out of memory shares its exit status with unreadable files, as the help's list of codes
// says.
int main(int argc, char** argv) {
    // Whatever the files, the checker ends with a message and a status: a
    // file too large for the memory left is refused too.
    return tools::RunReportingFailures("exam-check",
                                       "не хватило памяти; закройте другие программы или проверяйте файлы по одному",
                                       examcheck::StatusUnreadable, [&] { return Run(argc, argv); });
}
