// exam-lesson: prepares a lesson folder for a protected install of exam.
#include <iostream>
#include <string_view>

#include "core/version.h"
#include "tools/exam-lesson/lesson.h"

namespace {

constexpr std::string_view Help = R"(Использование:
  exam-lesson [--force] [--listable] [--group ГРУППА] [--samples ПАПКА]
              ПАПКА [ФАЙЛ ...]
  exam-lesson --help | --version

Готовит папку урока для защищённой установки exam, в которой ученики не могут
прочитать ответы и изменить оценки. ПАПКА создаётся, если её нет (вместе с
папками над ней). В неё копируются ФАЙЛЫ вопросов (vopros1.txt … vopros7.txt,
имя в любом регистре; в папке оно будет в нижнем), а без них — образцы тем
из ПАПКИ образцов.
Журнал ball.txt создаётся пустым; уже существующий сохраняется со всеми
результатами. Затем файлам и папке даются группа exam и права:
  папка          2751 (2755 с --listable: ученики видят список файлов);
  vopros<N>.txt  0640: ученики не могут их прочитать;
  ball.txt       0660: ученики не могут ни прочитать, ни изменить журнал.
Тест и журнал ученикам доступны только через программу exam.

Команду выполняет учитель, состоящий в группе exam; иначе она объясняет, как
администратор добавит его в группу.

  --force         заменить файлы вопросов, которые уже есть в папке и
                  отличаются от данных (такие же только получают права)
  --listable      папка 2755 вместо 2751
  --group ГРУППА  группа программы exam, если она не exam
  --samples ПАПКА откуда брать образцы (по умолчанию @SAMPLES@)

Код завершения: 0 — папка готова; 2 — ничего не сделано или файл не записан
(причина в строке exam-lesson: …).
)";

void PrintHelp() {
    std::string help(Help);
    const std::string_view marker = "@SAMPLES@";
    help.replace(help.find(marker), marker.size(), exam::SamplesFolder);
    std::cout << help;
}

}  // namespace

int main(int argc, char** argv) {
    examlesson::LessonRequest request;
    request.samples = exam::SamplesFolder;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (optionsEnded || !arg.starts_with('-')) {
            if (request.folder.empty())
                request.folder = arg;
            else
                request.files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return examlesson::StatusDone;
        } else if (arg == "--version" || arg == "-V") {
            std::cout << "exam-lesson " << exam::Version << "\n";
            return examlesson::StatusDone;
        } else if (arg == "--force") {
            request.force = true;
        } else if (arg == "--listable") {
            request.listable = true;
        } else if (arg == "--group" && hasValue) {
            request.group = argv[++i];
        } else if (arg == "--samples" && hasValue) {
            request.samples = argv[++i];
        } else {
            std::cerr << "exam-lesson: неизвестный параметр: " << arg << "\n(подробнее: exam-lesson --help)\n";
            return examlesson::StatusRefused;
        }
    }
    if (request.folder.empty()) {
        std::cerr << "exam-lesson: не указана папка урока\n(подробнее: exam-lesson --help)\n";
        return examlesson::StatusRefused;
    }
    return examlesson::PrepareLesson(request, std::cout, std::cerr);
}
