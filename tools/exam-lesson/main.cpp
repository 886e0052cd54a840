// exam-lesson: prepares a lesson folder for a protected install of exam.
#include <array>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/version.h"
#include "core/lesson_name_match.h"
#include "tools/common/command_line.h"
#include "tools/common/failure_exit.h"
#include "tools/common/section_words.h"
#include "tools/exam-lesson/lesson.h"

namespace {

// Turns the command line into a lesson request and runs it, with the exit status telling how it
// went. Parse yields one of four things: a request, a call for help, a call for the version, or a
// bad command; Run has the last three answered by the shared tool code and passes a request to
// PrepareLesson. The help text is joined at compile time with two markers left in it, and HelpText
// fills them in when the program runs.
constexpr auto Help = tools::Joined<8192>(R"(Использование:
  exam-lesson [--force] [--listable] [--no-answers] [--group ГРУППА]
              [--samples ПАПКА] УРОК [ФАЙЛ ...]
  exam-lesson --help | --version

Готовит папку УРОК для защищённой установки exam так, чтобы ученики не могли
ни прочитать ответы, ни изменить оценки. Папка создаётся, если её нет (вместе
с папками над ней, с правами 0711: ученики проходят через них, но не видят
их файлов). В неё копируются ФАЙЛЫ вопросов ()", exam::QuestionFileNames, R"(,
имя в любом регистре; в папке оно будет в нижнем); с ключом
--samples вместо них — образцы разделов из ПАПКИ образцов. Образцы годятся
только для пробы: их правильные ответы может прочитать любой, у кого есть
пакет exam, и команда об этом предупреждает.
Журнал ball.txt создаётся пустым; уже существующий сохраняется со всеми
результатами. Так же создаётся запись ответов otvety.txt для разбора
вопросов (exam-journal --questions). Затем файлам и папке назначаются
группа @GROUP@ и права:
  папка          2751 (2755 с --listable: ученики видят список файлов);
  vopros<N>.txt  0640: ученики не могут их прочитать;
  ball.txt       0660: ученики не могут ни прочитать, ни изменить журнал;
  otvety.txt     0660: так же закрыта от учеников;
  ball.d         2770: папка результатов, ещё не перенесённых в журнал
                 (уже существующая сохраняется); ученики её не видят.
Тест и журнал ученикам доступны только через программу exam.
Каждый файл вопросов проверяется так, как его прочтёт программа (как это
делает exam-check); об ошибках сообщается словами exam-check.
Если ученики не пройдут в папку через папки над ней (например, домашняя
папка с правами 0700), ничего не делается, а команда подсказывает, как
открыть проход (chmod o+x ~). Свою закрытую папку, в которой лежат файлы,
открытые для чтения (например, ваши файлы вопросов), команда открыть не
предлагает: ученики смогли бы прочитать их по имени. Вместо этого она
предлагает подготовить урок в отдельной папке рядом с ней.

Команду выполняет учитель, состоящий в группе @GROUP@; иначе она
объясняет, как добавить учителя в группу.

  --force         заменить файлы вопросов, которые уже есть в папке и
                  отличаются от указанных (для совпадающих заново
                  выставляются группа и права)
  --listable      папка 2755 вместо 2751
  --no-answers    не создавать запись ответов otvety.txt
  --group ГРУППА  группа, с которой установлена программа exam, если это
                  не @GROUP@
  --samples ПАПКА урок для пробы из образцов этой папки (образцы пакета
                лежат в @SAMPLES@)

Код завершения: 0 — папка готова к уроку; 1 — файлы на месте и закрыты от
учеников, но в файле вопросов есть ошибки и тест пройдёт не так; 2 — ничего
не сделано или файл не записан (причина в строке exam-lesson: …).
)");

// The help names a question file's mode as the program's names have it.
static_assert(tools::Says(Help, tools::Joined(exam::QuestionFilePrefix, "<N>", exam::QuestionFileSuffix, " 0640")));

// The help with the installed samples' folder and the lab group of the
// build in their places.
std::string HelpText() {
    std::string help(Help);
    const auto put = [&help](std::string_view marker, std::string_view what) {
        // The search goes on after the inserted text, so a value that contained its own marker
        // could not make the loop endless. @GROUP@ stands in the text several times, hence a loop
        // and not one replacement.
        for (auto at = help.find(marker); at != std::string::npos; at = help.find(marker, at + what.size()))
            help.replace(at, marker.size(), what);
    };
    put("@SAMPLES@", exam::SamplesFolder);
    put("@GROUP@", exam::LabGroupName);
    return help;
}

// The last field marks an option that takes a value. An option added here needs its own branch in
// Parse, and a plain switch needs it before the test for a missing value, or it would be reported
// as lacking one.
constexpr std::array<tools::OptionForm, 5> Options = {{
    {"--force"},
    {"--listable"},
    {"--no-answers"},
    {"--group", "", true},
    {"--samples", "", true},
}};

using Command = std::variant<examlesson::LessonRequest, tools::ShowHelp, tools::ShowVersion, tools::BadCommand>;

// A lone "-" is no folder here: it is refused as an option nobody knows.
Command Parse(int argc, char** argv) {
    examlesson::LessonRequest request;
    for (const tools::CommandWord& word : tools::SplitCommandLine(argc, argv, Options, false)) {
        // Help, version or a bad word ends the parsing at once, and whatever was gathered before
        // it is dropped.
        if (const auto common = tools::CommonRequest<Command>(word)) return *common;
        if (word.kind == tools::CommandWord::Kind::Operand) {
            // The first operand is the folder and the rest are question files in their order: 9a
            // vopros1.txt vopros2.txt gives folder 9a and two files. An empty operand leaves the
            // folder unset, so the next one takes its place.
            if (request.folder.empty())
                request.folder = word.text;
            else
                request.files.emplace_back(word.text);
            continue;
        }
        const std::string_view name = word.option->name;
        if (name == "--force") {
            request.force = true;
        } else if (name == "--listable") {
            request.listable = true;
        } else if (name == "--no-answers") {
            // Options without a value are dealt with by this point, so from the next branch on a
            // value must be there before it is read.
            request.answers = false;
        } else if (!word.value) {
            return tools::ValueMissing(word);
        } else if (name == "--group") {
            // Given twice, an option keeps its last value. The group starts as the lab group of
            // the build, so it is set even when the option is absent.
            request.group = *word.value;
        } else if (name == "--samples") {
            request.samples = *word.value;
        }
    }
    // Tested after the loop because options may come before the folder. Question files are not
    // asked for here; CollectSources refuses a request with neither files nor samples.
    if (request.folder.empty()) return tools::BadCommand{"не указана папка урока"};
    return request;
}

int Run(int argc, char** argv) {
    const Command command = Parse(argc, argv);
    // A status comes back for help, version and bad commands. Without one the variant must hold a
    // LessonRequest, which the std::get below relies on: it throws for any other alternative.
    if (const auto status = tools::AnswerCommonRequest(command, "exam-lesson", HelpText(), exam::Version,
                                                       examlesson::StatusDone, examlesson::StatusRefused))
        return *status;
    return examlesson::PrepareLesson(std::get<examlesson::LessonRequest>(command), std::cout, std::cerr);
}

}  // namespace

// Running out of memory has its own advice, and failures end with status 2, so a script can tell
// them from 1, where the files are in place but a question file has errors.
int main(int argc, char** argv) {
    return tools::RunReportingFailures("exam-lesson", "не хватило памяти; закройте другие программы и повторите команду",
                                       examlesson::StatusRefused, [&] { return Run(argc, argv); });
}
