/*
 * Turns the program's arguments into an optional text on standard output. The caller first maps
 * the arguments to an Information value, then passes it back to be printed, and the result of the
 * write becomes the exit status. Both texts are composed once, during static initialisation, and
 * are handed out as views, so nothing is built or copied per call.
 */
#include "program/help_and_version.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "core/version.h"
#include "base/system_calls.h"

namespace exam {

namespace {

// The help before the question files' names and after them.
constexpr std::string_view HelpBeforeFiles = R"(exam — программа тестирования с выбором ответа для уроков информатики; работает
во весь экран терминала (не меньше 80×25). Ученик вводит фамилию и класс,
выбирает раздел и отвечает на его вопросы; оценка по пятибалльной шкале
дописывается строкой в журнал.

Использование: exam
  Запускается в папке урока без аргументов. Других ключей, кроме --help или -h
  (этот текст) и --version или -V (версия), нет; прочие аргументы программа
  не учитывает.

Файлы в текущей папке (кодовая страница 866):
  )";
// Starts with two spaces because it continues the line on which the file names end.
constexpr std::string_view HelpAfterFiles = R"(  вопросы семи разделов; нужен только файл
                             выбранного раздела
  ball.txt                   журнал результатов: должен уже быть (годится и
                             пустой), и ученики должны иметь право писать
                             в него (в защищённой установке — группа @GROUP@)

Клавиши:
  стрелки           двигают указатель мыши, Enter — щелчок под указателем
  Ctrl+C            прерывает тест; журнал не меняется
  Q или Page Down   дважды — закрыть экран результата. Нужна латинская
                    заглавная Q: в русской раскладке Shift+Q даёт Й, поэтому
                    проще нажать Page Down

Код завершения:
  0        тест окончен или выбран «Выход»
  1        программа запущена без терминала
  255      тест прерван (Ctrl+C)
  2–162    ошибка работы с файлом: номер ошибки. На стандартный вывод идёт
           строка «Runtime error NNN at SSSS:OOOO!», на стандартный поток
           ошибок — что случилось и что сделать, по-русски

Проверка файлов вопросов: exam-check. Подробнее: man exam и руководство учителя
)";

// The help names the sections' count in a word, as the program has it.
static_assert(SectionCount == 7 && HelpAfterFiles.find("семи разделов") != std::string_view::npos);

// The help with the question files' names and the lab group of the build in
// their places, and the guide's paths.
std::string ComposeHelp() {
    std::string help = std::string(HelpBeforeFiles) + std::string(QuestionFileNames.View()) + std::string(HelpAfterFiles);
    constexpr std::string_view Group = "@GROUP@";
    // Replaces the first marker only, so the help may hold just one. With none, find gives npos
    // and replace throws std::out_of_range during static initialisation, before main can catch it.
    help.replace(help.find(Group), Group.size(), LabGroupName);
    return help + "  " + std::string(GuidePath) + "\n  " + std::string(GuidePagePath) +
           " — страница для браузера и печати\n";
}

// Must stay at namespace scope: InformationText returns a view into this string, which would
// dangle if the text were a local.
const std::string Help = ComposeHelp();
const std::string VersionLine = "exam " + std::string(Version) + "\n";

}  // namespace

Information RequestedInformation(std::span<const char* const> arguments) {
    // The first match wins and unknown words are skipped: "x -V --help" gives Version. Comparison
    // is exact, so "--helpme" counts as unknown. Each pointer must be a non-null, terminated
    // string; main leaves out argv's closing null.
    for (const char* argument : arguments) {
        const std::string_view arg = argument;
        if (arg == "--help" || arg == "-h") return Information::Help;
        if (arg == "--version" || arg == "-V") return Information::Version;
    }
    return Information::None;
}

std::string_view InformationText(Information information) {
    // Without a default label, compilers that check enum switches can point out a new enumerator
    // that has no text here.
    switch (information) {
        case Information::Help: return Help;
        case Information::Version: return VersionLine;
        case Information::None: break;
    }
    return {};
}

int PrintInformation(Information information) {
    return tui::WriteFully(STDOUT_FILENO, InformationText(information)) ? 0 : 1;
}

}  // namespace exam
