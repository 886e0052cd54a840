// exam-journal: shows the results journal ball.txt as a table, a summary, a
// CSV file for a spreadsheet or a web page, and starts a new journal.
#include <array>
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>

#include "core/limits.h"
#include "core/version.h"
#include "tools/common/command_line.h"
#include "tools/common/failure_exit.h"
#include "tools/common/number.h"
#include "tools/common/section_words.h"
#include "tools/exam-journal/commands.h"
#include "tools/exam-journal/journal_file.h"
#include "tools/exam-journal/now_command.h"

namespace {

using examjournal::ArchiveRequest;
using examjournal::ReportRequest;

constexpr auto Help = tools::Joined<12288>(R"(Использование:
  exam-journal [ОТБОР] [--summary] [--csv ФАЙЛ|-] [--html ФАЙЛ|-]
               [--readable] [ЖУРНАЛ|ПАПКА ...]
  exam-journal --questions [ОТБОР] [--csv ФАЙЛ|-] [--html ФАЙЛ|-]
               [ЗАПИСЬ|ПАПКА ...]
  exam-journal --student ФАМИЛИЯ [ОТБОР] [--html ФАЙЛ|-] [ЗАПИСЬ|ПАПКА ...]
  exam-journal --sheet ФАЙЛ|- [ОТБОР] [ЗАПИСЬ|ПАПКА ...]
  exam-journal --regrade [ОТБОР] [--csv ФАЙЛ|-] [--html ФАЙЛ|-]
               [ЖУРНАЛ|ПАПКА ...]
  exam-journal --archive [ЖУРНАЛ|ПАПКА]
  exam-journal --now [--watch] [--class КЛАСС] [--section N] [ПАПКА]
  exam-journal --help | --version

Показывает таблицей журнал результатов ball.txt текущей папки или указанные
журналы (вместо журнала можно указать папку урока): номер строки журнала,
фамилию, класс, раздел, сколько ответов верно из скольких, долю верных и
оценку. Журнал при этом не меняется.
Строка, которая не похожа на строку журнала, выводится как «ball.txt:17: …»
в поток ошибок и пропускается; остальные показываются.

Отбор (можно повторять; подходит любое из значений):
  --class КЛАСС      только этот класс, например --class 9А
  --section N        только раздел N ()", tools::SectionNumbers, R"()
  --surname ТЕКСТ    фамилии, в которых есть этот текст
Класс и фамилия сравниваются без учёта регистра, Ё и Е считаются одной буквой.

Вид отчёта:
  --summary     итоги по классам и разделам: число тестов, сколько каких
                оценок, средняя оценка, средняя доля верных ответов; и
                пересдачи — кто прошёл один раздел несколько раз
  --csv ФАЙЛ    файл для электронной таблицы (UTF-8, разделитель «;»);
                «-» — в стандартный вывод
  --html ФАЙЛ   страница с таблицей, итогами и диаграммой оценок по каждому
                классу; открывается в браузере и печатается на листах A4
  --readable    файлы --csv и --html сможет прочитать любой пользователь
                (права 0644), например для стенда класса: в них фамилии,
                классы, разделы, баллы и оценки всех отобранных тестов;
                разбора ответов на такой странице нет, а в папку
                защищённого урока такие файлы не пишутся
Файлы отчёта без --readable читает только учитель: права 0600, в папке
группы exam — 0640 с этой группой. Файл другого пользователя с тем же
именем не заменяется.

Разбор ответов (по записи ответов otvety.txt):
  --questions   по каждому разделу и каждому вопросу его файла: сколько раз
                вопрос задан, сколько ответили и сколько верно, различение,
                сколько раз выбран каждый вариант (* — верный), сколько не
                дошли до вопроса, и отметки «возможно, неверный ответ в файле»,
                «слишком лёгкий», «слишком трудный», «мало ответов»,
                «в файле нет верного ответа»
  --student ФАМИЛИЯ
                тесты одного ученика: вопросы, на которые он ответил
                неверно, и какой вариант выбрал; с --html ФАЙЛ — страница
                для печати со всеми вопросами теста
  --sheet ФАЙЛ  лист класса для электронной таблицы (CSV): строка на тест,
                столбец на вопрос файла — «верно», «неверно: 3» (выбранный
                вариант) или «не дошёл»; «-» — в стандартный вывод
С этими ключами указываются записи ответов или папки урока (в папке
читается otvety.txt); отбор ограничивает учитываемые тесты. Запись ведёт
программа exam, если в папке урока есть файл otvety.txt (хватит пустого).

Пересчёт оценок (по записи ответов рядом с журналом):
  --regrade     пересчитывает каждый тест журнала по файлам вопросов, какие
                они сейчас (например, после исправления неверного ответа в
                файле), и показывает рядом прежние и новые число верных
                ответов и оценку; журнал не меняется. Тест пересчитывается,
                если файл вопросов не изменился, в нём изменены только
                верные ответы (цифры после «#») или вопросы переставлены и
                изменено не больше одного ответа; для остальных указано,
                почему их нельзя пересчитать. Вместе с --csv и --html — в
                файл.

Новый журнал:
  --archive     переносит все строки журнала в архив ball-ГГГГ-ММ-ДД.txt
                (с сегодняшней датой) рядом с журналом, дописывая, если архив
                уже есть, и оставляет ball.txt пустым — тем же файлом, с тем же
                владельцем и правами. Тест, который заканчивается в это время,
                ничего не теряет: его строка попадёт либо в архив, либо в
                новый журнал. При любой ошибке журнал остаётся как был.
                Отметки конца файла (0x1A) в архив не переносятся. Файл, в
                котором нет ни одной строки журнала, не переносится.
                Запись ответов журнала переносится вместе с ним, обе или
                ни одна: otvety.txt рядом с ball.txt — в otvety-ГГГГ-ММ-ДД.txt,
                а у архива ball-ГГГГ-ММ-ДД.txt — архив otvety-ГГГГ-ММ-ДД.txt
                того же дня. Архивы журнала и записи читаются вместе.

Во время урока:
  --now         класс сейчас: кто проходит тест (раздел, номер вопроса,
                сколько осталось времени), кто закончил сегодня (оценка,
                затраченное время, вышло ли время) и чей тест прерван (время
                теста вышло, а результата нет: окно закрыто, компьютер
                выключен или программа прервана); вверху — сколько в каждой
                группе. Закончившие сегодня известны по записи ответов
                otvety.txt. С --now сочетаются только --class и --section.
  --watch       с --now: обновлять на месте каждую секунду до Ctrl+C

Код завершения:
  0  всё прочитано и записано (при --archive: строки перенесены или
     переносить было нечего);
  1  в журнале есть строки, которые не похожи на строки журнала: о них
     сообщается в потоке ошибок, и они пропускаются;
  2  журнал не удаётся прочитать, файл отчёта — записать, перенос не удался
     (журнал не изменён; в том числе когда журнал дольше 3 с занят другой
     программой) или команда неверна.
)");
static_assert(examjournal::ReportLockWait == std::chrono::seconds(3), "the help gives the lock wait as 3 с");

using tools::BadCommand;
using Command = std::variant<ReportRequest, ArchiveRequest, tools::ShowHelp, tools::ShowVersion, BadCommand>;

std::optional<int> SectionNamed(std::string_view text) { return tools::NumberInRange(text, 1, exam::SectionCount); }

constexpr std::array<tools::OptionForm, 12> Options = {{
    {"--archive"},
    {"--summary"},
    {"--readable"},
    {"--questions"},
    {"--regrade"},
    {"--student", "", true},
    {"--sheet", "", true},
    {"--class", "", true},
    {"--surname", "", true},
    {"--section", "", true},
    {"--csv", "", true},
    {"--html", "", true},
}};

// Takes one option of the report into `report`; a refusal when its value is
// missing or wrong.
std::optional<BadCommand> TakeReportOption(const tools::CommandWord& word, ReportRequest& report) {
    const std::string_view name = word.option->name;
    if (name == "--summary") {
        report.summary = true;
        return std::nullopt;
    }
    if (name == "--questions") {
        report.questions = true;
        return std::nullopt;
    }
    if (name == "--readable") {
        report.readable = true;
        return std::nullopt;
    }
    if (name == "--regrade") {
        report.regrade = true;
        return std::nullopt;
    }
    if (!word.value) return tools::ValueMissing(word);
    const std::string_view value = *word.value;
    if (name == "--class") {
        report.selection.classes.emplace_back(value);
    } else if (name == "--surname") {
        report.selection.surnames.emplace_back(value);
    } else if (name == "--section") {
        const auto section = SectionNamed(value);
        if (!section)
            return BadCommand{"--section: нужен номер раздела " + std::string(tools::SectionNumbersInWords.View())};
        report.selection.sections.push_back(*section);
    } else if (name == "--student") {
        report.student = value;
    } else if (name == "--sheet") {
        report.sheet = value;
    } else if (name == "--csv") {
        report.csv = value;
    } else if (name == "--html") {
        report.html = value;
    }
    return std::nullopt;
}

Command Parse(int argc, char** argv) {
    ReportRequest report;
    bool archiving = false;
    bool reportOnly = false;  // an option that only the report takes
    for (const tools::CommandWord& word : tools::SplitCommandLine(argc, argv, Options)) {
        if (const auto common = tools::CommonRequest<Command>(word)) return *common;
        if (word.kind == tools::CommandWord::Kind::Operand) {
            report.journals.emplace_back(word.text);
        } else if (word.option->name == "--archive") {
            archiving = true;
        } else if (const auto refusal = TakeReportOption(word, report)) {
            return *refusal;
        } else {
            reportOnly = true;
        }
    }
    if (archiving) {
        if (reportOnly) return BadCommand{"--archive не сочетается с отбором и видами отчёта"};
        if (report.journals.size() > 1) return BadCommand{"--archive переносит один журнал"};
        ArchiveRequest archive;
        if (!report.journals.empty()) archive.journal = report.journals.front();
        return archive;
    }
    if (report.regrade && (report.summary || report.questions || report.student))
        return BadCommand{"--regrade не сочетается с --summary, --questions и --student"};
    if ((report.questions || report.student) && report.summary)
        return BadCommand{"--summary не сочетается с --questions и --student"};
    if (report.questions && report.student) return BadCommand{"--questions и --student — что-то одно"};
    if (report.student && report.csv) return BadCommand{"--student выводится в терминал или страницей --html, без --csv"};
    if (report.sheet && (report.questions || report.student || report.summary || report.regrade || report.csv ||
                         report.html || report.readable))
        return BadCommand{"--sheet — отдельный отчёт: без --questions, --student, --summary, --regrade, --csv, "
                          "--html и --readable"};
    if (report.readable && (report.questions || report.student))
        return BadCommand{"--readable не сочетается с --questions и --student: в разборе видны правильные ответы"};
    if (report.readable && report.regrade)
        return BadCommand{"--readable не сочетается с --regrade: в пересчёте видны исправленные правильные ответы"};
    const bool csvOut = report.csv == examjournal::StandardOutput;
    const bool htmlOut = report.html == examjournal::StandardOutput;
    if (csvOut && htmlOut) return BadCommand{"--csv - и --html - вместе: в стандартный вывод идёт что-то одно"};
    if (report.readable && ((!report.csv || csvOut) && (!report.html || htmlOut)))
        return BadCommand{"--readable относится к файлам --csv и --html"};
    if ((csvOut || htmlOut) && report.summary)
        return BadCommand{"--summary вместе с «-»: в стандартный вывод идёт что-то одно"};
    return report;
}

int Run(int argc, char** argv) {
    if (examjournal::AsksForNow(argc, argv)) {
        const examjournal::NowCommand now = examjournal::ParseNow(argc, argv);
        if (const auto status = tools::AnswerCommonRequest(now, "exam-journal", Help, exam::Version,
                                                           examjournal::StatusDone, examjournal::StatusFailed))
            return *status;
        return examjournal::RunNow(std::get<examjournal::NowRequest>(now), std::cout, std::cerr);
    }
    const Command command = Parse(argc, argv);
    if (const auto status = tools::AnswerCommonRequest(command, "exam-journal", Help, exam::Version,
                                                       examjournal::StatusDone, examjournal::StatusFailed))
        return *status;
    if (const auto* archive = std::get_if<ArchiveRequest>(&command))
        return examjournal::RunArchive(*archive, std::cout, std::cerr);
    return examjournal::RunReport(std::get<ReportRequest>(command), std::cout, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Parsing stands inside the guarded call together with the work, so running out of memory
    // while the words are gathered is covered too.
    return tools::RunReportingFailures("exam-journal", "не хватает памяти", examjournal::StatusFailed,
                                       [&] { return Run(argc, argv); });
}
