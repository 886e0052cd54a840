#include "core/file_failure_line.h"

#include <unistd.h>

#include <array>
#include <climits>
#include <utility>

#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/lab_group.h"
#include "core/lesson_file_open.h"
#include "core/shell_word.h"
#include "core/shown_text.h"
#include "core/system_error_words.h"
#include "core/version.h"
#include "tui/program_exit.h"

namespace exam {

namespace {

// Which file a line is for; Any serves both. JournalRecording is the journal
// as the result goes in, at the tail and at the close (0002:0030, 0002:0040),
// where the failure costs the result just shown: every line there says so,
// its own lines and the journal's other lines, which serve it too.
enum class FileKind : std::uint8_t { Any, Bank, Journal, JournalRecording };

// {file}, {folder}, {samples} and {questions} stand for the file's name, the
// folder, the folder of the installed sample question files and the shell's
// word for all question files of a folder; {folder-word} is the folder as a
// word of a command the teacher copies (quoted where the shell would split
// or expand it). The file's name needs no quoting: it is one of the lesson
// names, in one case or another.
struct LineText {
    std::uint16_t number;
    FileKind kind;
    std::string_view text;
};

// The first entry that fits the number and the file is taken.
constexpr std::array LineTexts = {
    LineText{FileNotFound, FileKind::Bank,
             "{file}: файла вопросов нет в папке {folder} — положите его в эту папку "
             "(образцы вопросов — в папке {samples})"},
    LineText{FileNotFound, FileKind::JournalRecording,
             "{file}: журнала нет в папке {folder}, его удалили во время теста, результат теста не записан — "
             "создайте пустой файл {file} и пройдите тест снова"},
    LineText{FileNotFound, FileKind::Journal, "{file}: журнала нет в папке {folder} — создайте пустой файл {file}"},
    LineText{PathNotFound, FileKind::Any,
             "{file}: путь не найден — в папке {folder} это ссылка, путь которой идёт через файл, "
             "а не через папку, или ссылка, которая по кругу ведёт сама на себя; положите на её место сам файл {file}"},
    LineText{TooManyOpenFiles, FileKind::Any,
             "{file}: файл в папке {folder} не открыть, открыто слишком много файлов — "
             "закройте лишние программы и запустите exam снова; если не помогло, поднимите предел "
             "открытых файлов (ulimit -n в терминале ученика)"},
    LineText{AccessDenied, FileKind::Bank,
             "{file}: нет доступа к файлу вопросов в папке {folder} — откройте его для чтения: "
             "chmod a+r {file} (в защищённой установке урок готовит exam-lesson); "
             "если {file} — папка, канал или устройство, переименуйте его и положите на его место обычный файл"},
    LineText{AccessDenied, FileKind::Journal,
             "{file}: нет доступа к журналу в папке {folder} — ученикам нужно право дописывать "
             "его: дайте его группе учеников, chmod 620 {file} (в защищённой установке урок готовит "
             "exam-lesson); если {file} — папка, канал или устройство, переименуйте его и положите на его место обычный файл"},
    LineText{DiskFull, FileKind::JournalRecording,
             "{file}: диск заполнен, результат теста не записан в журнал в папке {folder} — "
             "освободите место на диске; журнал остался прежним"},
    LineText{DiskFull, FileKind::Journal,
             "{file}: диск заполнен, места для результата теста в папке {folder} нет, поэтому тест не начат — "
             "освободите место на диске и запустите exam снова"},
    LineText{DiskFull, FileKind::Any, "{file}: диск заполнен (папка {folder}) — освободите место на диске"},
    LineText{WriteProtected, FileKind::Any,
             "{file}: диск с папкой {folder} защищён от записи — "
             "перенесите урок в папку на диске, открытом для записи"},
    LineText{WriteFault, FileKind::Any,
             "{file}: ошибка записи на устройство в папке {folder} — проверьте диск или сетевую папку "
             "и запустите exam снова"},
    LineText{ReadFault, FileKind::Any,
             "{file}: ошибка чтения с устройства в папке {folder} — проверьте диск или сетевую папку "
             "и запустите exam снова"},
    LineText{HardwareFailure, FileKind::Any,
             "{file}: непредвиденная ошибка системы при работе с файлом в папке {folder} — "
             "запустите exam снова; если ошибка повторится, перенесите урок в другую папку"},
};

// The same errors in a protected install, where the lesson's files have the
// program's group and the modes exam-lesson gives them: opening them to all
// would show students the answers, and a group of students is no use.
constexpr std::array ProtectedLineTexts = {
    LineText{FileNotFound, FileKind::JournalRecording,
             "{file}: журнала нет в папке {folder}, его удалили во время теста, результат теста не записан — "
             "создайте пустой файл {file} с правами 0660: touch {file} && chmod 660 {file}, и пройдите тест снова"},
    LineText{FileNotFound, FileKind::Journal,
             "{file}: журнала нет в папке {folder} — создайте пустой файл {file} с правами 0660: "
             "touch {file} && chmod 660 {file} (группу ему даст папка урока, подготовленная командой exam-lesson)"},
    LineText{AccessDenied, FileKind::Bank,
             "{file}: нет доступа к файлу вопросов в папке {folder} — в защищённой установке это файл группы "
             "программы с правами 0640 (право чтения для всех открыло бы ученикам ответы); верните их командой "
             "exam-lesson {folder-word} {folder-word}/{questions}; если {file} — папка, канал или устройство, переименуйте его и положите на его место обычный файл"},
    LineText{AccessDenied, FileKind::Journal,
             "{file}: нет доступа к журналу в папке {folder} — в защищённой установке это файл группы программы "
             "с правами 0660; верните их командой exam-lesson {folder-word} {folder-word}/{questions}; если {file} — папка, "
             "канал или устройство, переименуйте его и положите на его место обычный файл"},
};

// A protected install started by a student outside a lesson folder, where
// it opens no lesson file (error 5 at the first open).
constexpr std::string_view OutsideLessonText =
    "{file}: папка {folder} — не папка урока, а в защищённой установке файлы урока берутся только из "
    "папки урока — запустите exam в папке урока, которую учитель готовит командой exam-lesson";

// The journal's lock held by another program for longer than the program
// waits for it (error 162 at the tail).
constexpr std::string_view BusyJournalText =
    "{file}: журнал в папке {folder} занят другой программой, результат теста не записан — "
    "закройте программу, которая держит журнал, и пройдите тест снова";

// A lesson whose folder of pending results is missing or not protected
// (error 3 at the journal's open): `why` says what is wrong.
constexpr std::string_view PendingFolderText =
    "{pending}: папки результатов в папке {folder} нет или её нельзя взять ({why}), поэтому тест не начат — "
    "учитель готовит папку урока командой exam-lesson {folder-word}";

constexpr std::string_view UnknownFolder = "(текущая папка удалена или недоступна)";

FileKind KindOfPlace(ErrorPlace place) {
    if (place.segment == places::BankSegment) return FileKind::Bank;
    const bool append = place.offset == places::JournalTail.offset || place.offset == places::JournalClose.offset;
    return append ? FileKind::JournalRecording : FileKind::Journal;
}

constexpr std::string_view NotRecorded = "результат теста не записан";

// The text for the kind of place: at the append, what went wrong is followed
// by the words that the result was not recorded, where they are not said yet.
std::string ForKind(std::string_view text, FileKind kind) {
    std::string line(text);
    if (kind != FileKind::JournalRecording || line.find(NotRecorded) != std::string::npos) return line;
    const std::size_t dash = line.find(" — ");
    line.insert(dash == std::string::npos ? line.size() : dash, ", " + std::string(NotRecorded));
    return line;
}

bool Fits(const LineText& entry, std::uint16_t number, FileKind kind) {
    return entry.number == number &&
           (entry.kind == FileKind::Any || entry.kind == kind || (kind == FileKind::JournalRecording && entry.kind == FileKind::Journal));
}

std::string_view TextFor(std::uint16_t number, FileKind kind, bool protectedInstall) {
    if (protectedInstall)
        for (const LineText& entry : ProtectedLineTexts)
            if (Fits(entry, number, kind)) return entry.text;
    for (const LineText& entry : LineTexts)
        if (Fits(entry, number, kind)) return entry.text;
    return LineTexts.back().text;  // numbers outside the table read as a system error
}

// `text` with its marks filled in.
std::string Filled(std::string_view text, std::string_view file, std::string_view folder) {
    const std::string folderWord = folder == UnknownFolder ? std::string(folder) : ShellWord(folder);
    const std::array<std::pair<std::string_view, std::string_view>, 5> marks = {{{"{file}", file},
                                                                                  {"{folder-word}", folderWord},
                                                                                  {"{folder}", folder},
                                                                                  {"{samples}", SamplesFolder},
                                                                                  {"{questions}", QuestionFilesPattern}}};
    std::string line;
    while (!text.empty()) {
        const std::size_t open = text.find('{');
        line.append(text.substr(0, open));
        if (open == std::string_view::npos) break;
        text.remove_prefix(open);
        bool replaced = false;
        for (const auto& [mark, value] : marks) {
            if (!text.starts_with(mark)) continue;
            AppendShown(line, value);
            text.remove_prefix(mark.size());
            replaced = true;
            break;
        }
        if (!replaced) {
            line.push_back('{');
            text.remove_prefix(1);
        }
    }
    return line;
}

// The system's answer after a line that has no words for it.
std::string WithSystemError(std::string line, std::uint16_t number, int systemError) {
    if (const std::string answer = SystemAnswer(number, systemError); !answer.empty()) line += " (" + answer + ")";
    return line;
}

// The folder the program was started in, as the lines name it.
std::string CurrentFolder() {
    std::array<char, PATH_MAX> folder{};
    return ::getcwd(folder.data(), folder.size()) != nullptr ? std::string(folder.data()) : std::string(UnknownFolder);
}

// The report of `number` at `place` with `text` filled in for `file` in the
// current folder.
[[noreturn]] void StopWithLine(std::uint16_t number, ErrorPlace place, std::string_view text,
                               std::string_view file, int systemError = 0) {
    RunError(number, place, WithSystemError(Filled(text, file, CurrentFolder()), number, systemError));
}

// The lesson's folder of pending results missing or not to be used: `why`
// says what is wrong, the line gives the command that prepares it.
[[noreturn]] void StopOnPendingFolder(std::uint16_t number, ErrorPlace place, std::string_view why) {
    std::string text(PendingFolderText);
    text.replace(text.find("{pending}"), 9, PendingFolderName);
    text.replace(text.find("{why}"), 5, why);
    StopWithLine(number, place, text, PendingFolderName);
}

}  // namespace

std::string SystemAnswer(std::uint16_t number, int systemError) {
    if (systemError == 0 || NumberSaysIt(number, systemError)) return {};
    return "ответ системы: " + SystemErrorText(systemError);
}

std::string FileErrorLine(std::uint16_t number, ErrorPlace place, std::string_view file,
                          std::string_view folder, bool protectedInstall, int systemError) {
    const FileKind kind = KindOfPlace(place);
    return WithSystemError(Filled(ForKind(TextFor(number, kind, protectedInstall), kind), file, folder), number,
                           systemError);
}

void StopOnFileError(const FileOutcome& outcome, ErrorPlace place) {
    const std::uint16_t number = outcome.error;
    const FileKind kind = KindOfPlace(place);
    switch (outcome.cause) {
        case FileCause::LockHeld:
            StopWithLine(number, place, BusyJournalText, outcome.file);
        case FileCause::PendingFolderRefused:
            StopOnPendingFolder(number, place, outcome.detail);
        case FileCause::KeptReplaced:
            tui::NoteOnLeaving(std::string(outcome.file.View()) + ": " + std::string(KeptReplacedWords));
            break;
        case FileCause::System:
            break;
    }
    if (number == AccessDenied && OutsideALessonFolder())
        StopWithLine(number, place, ForKind(OutsideLessonText, kind), outcome.file);
    StopWithLine(number, place, ForKind(TextFor(number, kind, ProtectedInstall()), kind), outcome.file,
                 outcome.systemError);
}

}  // namespace exam
