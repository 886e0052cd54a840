// The Russian line of each run-time error of a file operation: it names the
// file and the folder, says what happened and what to do, and shows nothing
// of a folder's name that could act on the terminal.
#include "core/file_failure_line.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/error_numbers.h"
#include "core/error_places.h"
#include "core/journal.h"
#include "core/question_bank.h"
#include "core/version.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "tests/support/scripted_backend.h"
#include "tui/backend.h"

namespace {

using exam::FileErrorLine;
namespace places = exam::places;

constexpr std::string_view Folder = "/home/u/lesson";

struct ErrorCase {
    const char* name;
    std::uint16_t number;
    exam::ErrorPlace place;
    const char* file;
    std::vector<std::string> parts;  // what the line must say, besides the file and the folder
};

TEST(FileErrorLine, EveryErrorNamesTheFileTheFolderAndWhatToDo) {
    const std::vector<ErrorCase> cases = {
        {"MissingBank", exam::FileNotFound, places::BankOpen, "vopros3.txt",
         {"файла вопросов нет", "положите его в эту папку", std::string(exam::SamplesFolder)}},
        {"MissingJournal", exam::FileNotFound, places::JournalOpen, "ball.txt",
         {"журнала нет", "создайте пустой файл ball.txt"}},
        {"JournalDeletedDuringTheTest", exam::FileNotFound, places::JournalTail, "ball.txt",
         {"журнала нет", "удалили во время теста", "результат теста не записан", "создайте пустой файл ball.txt",
          "пройдите тест снова"}},
        {"PathNotFound", exam::PathNotFound, places::BankOpen, "vopros3.txt",
         {"путь не найден", "ссылка", "положите на её место сам файл vopros3.txt"}},
        {"TooManyOpenFiles", exam::TooManyOpenFiles, places::JournalOpen, "ball.txt",
         {"слишком много файлов", "закройте лишние программы", "ulimit -n"}},
        {"BankAccessDenied", exam::AccessDenied, places::BankOpen, "vopros3.txt",
         {"нет доступа к файлу вопросов", "chmod a+r vopros3.txt", "exam-lesson", "если vopros3.txt — папка, канал или устройство"}},
        {"JournalAccessDenied", exam::AccessDenied, places::JournalOpen, "ball.txt",
         {"нет доступа к журналу", "группе учеников, chmod 620 ball.txt", "exam-lesson", "если ball.txt — папка, канал или устройство"}},
        {"DiskFull", exam::DiskFull, places::JournalTail, "ball.txt",
         {"диск заполнен", "результат теста не записан", "освободите место", "журнал остался прежним"}},
        {"WriteProtected", exam::WriteProtected, places::JournalOpen, "ball.txt",
         {"защищён от записи", "перенесите урок"}},
        {"WriteFault", exam::WriteFault, places::JournalClose, "ball.txt",
         {"ошибка записи на устройство", "проверьте диск или сетевую папку"}},
        {"ReadFault", exam::ReadFault, places::BankRead, "vopros6.txt",
         {"ошибка чтения с устройства", "проверьте диск или сетевую папку"}},
        {"OtherSystemError", exam::HardwareFailure, places::JournalTail, "ball.txt",
         {"непредвиденная ошибка системы", "запустите exam снова"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = FileErrorLine(c.number, c.place, c.file, Folder);
        EXPECT_TRUE(line.starts_with(std::string(c.file) + ": ")) << line;
        EXPECT_NE(line.find("папк"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string(Folder)), std::string::npos) << line;
        EXPECT_NE(line.find(" — "), std::string::npos) << "what to do follows the dash: " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        for (const std::string& part : c.parts) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
    EXPECT_EQ(FileErrorLine(exam::FileNotFound, places::JournalOpen, "ball.txt", Folder),
              "ball.txt: журнала нет в папке /home/u/lesson — создайте пустой файл ball.txt");
}

struct SystemAnswerCase {
    std::uint16_t number;
    int systemError;
    std::string ending;  // of the line; empty: the line without the system's answer
    exam::ErrorPlace place = places::BankRead;
    const char* file = "vopros1.txt";
};

// Error 162 says nothing of what the system answered: its line names it in
// Russian, from the one table of the tools and the program. So does the line
// of a full disk where the system spoke of a quota or a size limit; a line
// that says what the system answered does not repeat it.
TEST(FileErrorLine, AnUnexpectedErrorNamesTheSystemsAnswerInRussian) {
    const std::vector<SystemAnswerCase> cases = {
        {exam::HardwareFailure, ENOLCK, " (ответ системы: в системе не хватает блокировок файлов)"},
        {exam::HardwareFailure, ESTALE, " (ответ системы: файл на сетевом диске больше недоступен — откройте его снова)"},
        {exam::HardwareFailure, 4000, " (ответ системы: системная ошибка 4000)"},
        {exam::HardwareFailure, 0, ""},
        {exam::FileNotFound, ENOENT, ""},  // the number's own line says it all
        // At the journal's append and sync.
        {exam::HardwareFailure, ESTALE, " (ответ системы: файл на сетевом диске больше недоступен — откройте его снова)",
         places::JournalClose, "ball.txt"},
        {exam::HardwareFailure, ENXIO, " (ответ системы: устройство недоступно)", places::JournalTail, "ball.txt"},
        {exam::DiskFull, EDQUOT, " (ответ системы: исчерпана квота на диске)", places::JournalClose, "ball.txt"},
        {exam::DiskFull, EFBIG, " (ответ системы: файл больше, чем разрешено)", places::JournalTail, "ball.txt"},
        {exam::DiskFull, ENOSPC, "", places::JournalTail, "ball.txt"},
        {exam::DiskFull, 0, "", places::JournalTail, "ball.txt"},  // a short write
        {exam::WriteFault, EIO, "", places::JournalClose, "ball.txt"},
        {exam::AccessDenied, EPERM, "", places::JournalTail, "ball.txt"},
        {exam::WriteProtected, EROFS, "", places::JournalOpen, "ball.txt"},
    };
    for (const SystemAnswerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " " + std::to_string(c.systemError) + " " + c.file);
        const std::string bare = FileErrorLine(c.number, c.place, c.file, Folder);
        const std::string line = FileErrorLine(c.number, c.place, c.file, Folder, false, c.systemError);
        EXPECT_EQ(line, bare + c.ending);
        EXPECT_EQ(line.find("No locks"), std::string::npos);
        EXPECT_EQ(line.find("Disk quota"), std::string::npos);
    }
}

// In a protected install the advice keeps the lesson closed: no file is
// opened to all, and the modes come back through exam-lesson.
TEST(FileErrorLine, AProtectedInstallKeepsTheLessonClosed) {
    const std::vector<ErrorCase> cases = {
        {"MissingJournal", exam::FileNotFound, places::JournalOpen, "ball.txt",
         {"журнала нет", "touch ball.txt && chmod 660 ball.txt", "exam-lesson"}},
        {"JournalDeletedDuringTheTest", exam::FileNotFound, places::JournalTail, "ball.txt",
         {"журнала нет", "результат теста не записан", "touch ball.txt && chmod 660 ball.txt", "пройдите тест снова"}},
        {"BankAccessDenied", exam::AccessDenied, places::BankOpen, "vopros3.txt",
         {"нет доступа к файлу вопросов", "0640", "exam-lesson /home/u/lesson /home/u/lesson/vopros*.txt",
          "если vopros3.txt — папка"}},
        {"JournalAccessDenied", exam::AccessDenied, places::JournalTail, "ball.txt",
         {"нет доступа к журналу", "0660", "exam-lesson /home/u/lesson /home/u/lesson/vopros*.txt",
          "если ball.txt — папка"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = FileErrorLine(c.number, c.place, c.file, Folder, true);
        EXPECT_NE(line, FileErrorLine(c.number, c.place, c.file, Folder)) << line;
        EXPECT_TRUE(line.starts_with(std::string(c.file) + ": ")) << line;
        EXPECT_NE(line.find(" — "), std::string::npos) << line;
        EXPECT_EQ(line.find("chmod a+r"), std::string::npos) << line;
        EXPECT_EQ(line.find("группе учеников"), std::string::npos) << line;
        for (const std::string& part : c.parts) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    }
    // Other errors read as in any install.
    EXPECT_EQ(FileErrorLine(exam::DiskFull, places::JournalTail, "ball.txt", Folder, true),
              FileErrorLine(exam::DiskFull, places::JournalTail, "ball.txt", Folder));
}

// Every number the error table can give has a line of its own for both
// files; only 162 and numbers outside the table read as a system error.
TEST(FileErrorLine, EveryNumberOfTheTableHasItsOwnLine) {
    const std::string systemError = FileErrorLine(exam::HardwareFailure, places::BankOpen, "f", "d");
    std::vector<std::uint16_t> numbers = {exam::WriteFault, exam::ReadFault};
    for (const exam::ErrnoNumber& entry : exam::ErrnoNumbers) numbers.push_back(entry.number);
    for (const std::uint16_t number : numbers) {
        for (const exam::ErrorPlace place : {places::BankOpen, places::JournalTail}) {
            SCOPED_TRACE(std::to_string(number) + " at segment " + std::to_string(place.segment));
            EXPECT_NE(FileErrorLine(number, place, "f", "d"), systemError);
        }
    }
    EXPECT_EQ(FileErrorLine(999, places::BankOpen, "f", "d"), systemError);
}

// An error at the append or the sync after it costs the result the student
// is about to see: every line there says it was not recorded, in either
// install, and a line at the start (when no result is at stake) does not.
TEST(FileErrorLine, EveryErrorAtTheAppendSaysTheResultIsNotRecorded) {
    std::vector<std::uint16_t> numbers = {exam::WriteFault, exam::ReadFault, exam::HardwareFailure};
    for (const exam::ErrnoNumber& entry : exam::ErrnoNumbers) numbers.push_back(entry.number);
    for (const std::uint16_t number : numbers) {
        for (const bool protectedInstall : {false, true}) {
            SCOPED_TRACE(std::to_string(number) + (protectedInstall ? ", protected" : ""));
            for (const exam::ErrorPlace place : {places::JournalTail, places::JournalClose}) {
                const std::string line = FileErrorLine(number, place, "ball.txt", Folder, protectedInstall);
                EXPECT_NE(line.find("результат теста не записан"), std::string::npos) << line;
                EXPECT_TRUE(line.starts_with("ball.txt: ")) << line;
            }
            if (number != exam::DiskFull) {
                const std::string atTheStart = FileErrorLine(number, places::JournalOpen, "ball.txt", Folder, protectedInstall);
                EXPECT_EQ(atTheStart.find("результат теста не записан"), std::string::npos) << atTheStart;
            }
        }
    }
}

// A link that leads round to itself is a name that cannot be used, as a link
// through a file is: error 3 with the same advice, not the system error.
TEST(FileErrorLine, ALinkLoopIsAPathThatCannotBeFollowed) {
    EXPECT_EQ(exam::ErrorNumber(ELOOP, exam::Transfer::Read), exam::PathNotFound);
    EXPECT_EQ(exam::ErrorNumber(ELOOP, exam::Transfer::Write), exam::PathNotFound);
    const std::string line = FileErrorLine(exam::PathNotFound, places::BankOpen, "vopros2.txt", Folder);
    EXPECT_NE(line.find("сама на себя"), std::string::npos) << line;
    EXPECT_NE(line.find("положите на её место сам файл vopros2.txt"), std::string::npos) << line;
}

// The command a protected install's line gives the teacher runs as printed
// in any folder: a shell splits it into exam-lesson, the folder and the
// folder's question files, whatever signs the folder's name holds.
TEST(FileErrorLine, TheCommandToCopyRunsAsPrintedInAnyFolder) {
    const std::vector<std::string> folders = {"/home/u/lesson", "/home/u/урок 7а", "/home/u/it's $HOME",
                                              "/home/u/a;b`c`", "/home/u/*"};
    for (const std::string& folder : folders) {
        for (const exam::ErrorPlace place : {places::BankOpen, places::JournalTail}) {
            SCOPED_TRACE(folder + " at segment " + std::to_string(place.segment));
            const std::string line = FileErrorLine(exam::AccessDenied, place, "ball.txt", folder, true);
            const std::size_t start = line.find("exam-lesson ");
            ASSERT_NE(start, std::string::npos) << line;
            const std::string command = line.substr(start, line.find(';', line.rfind("/vopros")) - start);
            const test_support::ToolRun words =
                test_support::RunShellLine("set -- " + command + "; printf '%s\\n' \"$@\"");
            EXPECT_EQ(words.status, 0) << command << ": " << words.err;
            EXPECT_EQ(words.out, "exam-lesson\n" + folder + "\n" + folder + "/vopros*.txt\n") << command;
        }
    }
}

TEST(FileErrorLine, AFolderNameCannotReachTheTerminalAsControls) {
    struct NameCase {
        std::string folder;
        std::string shown;
    };
    const std::vector<NameCase> cases = {
        {"/home/u/урок 7а", "/home/u/урок 7а"},
        {"/tmp/\x1b]0;title\x07x", "/tmp/?]0;title?x"},
        {"/tmp/\x1b[2J", "/tmp/?[2J"},
        {"/tmp/a\nb\rc\td\x7f", "/tmp/a?b?c?d?"},
        {"/tmp/\xc2\x9b" "31m", "/tmp/??31m"},           // a C1 control written in UTF-8
        {"/tmp/\x9b" "31m\xff", "/tmp/?31m?"},           // raw C1 and a byte never in UTF-8
        {"/tmp/\xd0", "/tmp/?"},                          // a cut sequence at the end
        {"/tmp/\xe0\x80\xaf", "/tmp/???"},                // an overlong '/'
        {"/tmp/\xf0\x9f\x93\x9a", "/tmp/\xf0\x9f\x93\x9a"},  // a four-byte character stays
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string line = FileErrorLine(exam::FileNotFound, places::JournalOpen, "ball.txt", c.folder);
        EXPECT_EQ(line, "ball.txt: журнала нет в папке " + c.shown + " — создайте пустой файл ball.txt");
    }
}

// The program's way out: the report as always on standard output, the line
// for the file the outcome names and the current folder on standard error.
TEST(FileErrorLine, StopOnFileErrorReportsAndExplains) {
    test_support::ResetEverything();
    scripted::ScriptedBackend backend;
    tui::UseBackend(backend);
    const test_support::TempFolder folder;
    const exam::FileOutcome missingBank = exam::OpenQuestionBank(4);
    ASSERT_EQ(missingBank.error, exam::FileNotFound);
    const exam::FileOutcome missingJournal = exam::OpenJournal();
    ASSERT_EQ(missingJournal.error, exam::FileNotFound);
    struct StopCase {
        const exam::FileOutcome& outcome;
        exam::ErrorPlace place;
        std::string file;
    };
    for (const StopCase& c : {StopCase{missingBank, places::BankOpen, "vopros4.txt"},
                              StopCase{missingJournal, places::JournalOpen, "ball.txt"}}) {
        SCOPED_TRACE(c.file);
        try {
            exam::StopOnFileError(c.outcome, c.place);
            ADD_FAILURE() << "StopOnFileError returned";
        } catch (const scripted::ProgramEnded& end) {
            EXPECT_EQ(end.status, 2);
            EXPECT_EQ(end.report, exam::FormatRunError(exam::FileNotFound, c.place));
            EXPECT_EQ(end.message, FileErrorLine(exam::FileNotFound, c.place, c.file, folder.Path()) + "\n");
        }
    }
    test_support::ResetEverything();
}

// A journal copied from a DOS disk is named as it stands in the folder: the
// name the journal's step found it under, not the name the program asks for.
TEST(FileErrorLine, TheJournalIsNamedAsItStandsInTheFolder) {
    test_support::ResetEverything();
    scripted::ScriptedBackend backend;
    tui::UseBackend(backend);
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("BALL.TXT", 0755), 0);  // no journal that may be written
    const exam::FileOutcome prepared = exam::OpenJournal();
    ASSERT_EQ(prepared.error, exam::AccessDenied);
    EXPECT_EQ(prepared.file.View(), "BALL.TXT");
    try {
        exam::StopOnFileError(prepared, places::JournalOpen);
        ADD_FAILURE() << "StopOnFileError returned";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_NE(end.message.find("BALL.TXT: нет доступа к журналу в папке " + folder.Path()), std::string::npos)
            << end.message;
    }
    test_support::ResetEverything();
}

}  // namespace
