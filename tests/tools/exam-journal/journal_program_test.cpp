// The exam-journal program itself, run as a subprocess: its output, its exit
// statuses, the files it writes, and the journal it leaves untouched.
#include <grp.h>
#include <sys/resource.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/folder.h"
#include "tests/support/lock_holder.h"
#include "tests/support/child_process.h"
#include "tests/tools/exam-journal/answers_fixture.h"
#include "tools/common/utf8.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

// Runs the program that the build names in EXAM_JOURNAL_PROGRAM and returns its exit status, its
// output and its error text apart. The tests give file names relative to the current folder, so
// the program must run in that same folder.
test_support::ToolRun Journal(const std::vector<std::string>& args) {
    return test_support::RunTool(EXAM_JOURNAL_PROGRAM, args);
}

// These lines carry their own CRLF, so a journal is made by joining them, and the position in the
// Bytes call is the line number. The padding matters: 20 places for the surname, three spaces,
// then 5 places for the class.
constexpr auto Ivanov = tui::Cp866("              Иванов      9А  тема: 1  правильно  17 ,,балл: 5\r\n");
constexpr auto Petrova = tui::Cp866("             Петрова      9Б  тема: 2  правильно   3 ,,балл: 2\r\n");
constexpr auto Sidorov = tui::Cp866("             Сидоров      9А  тема: 1  правильно  14 ,,балл: 3\r\n");
// It has none of the labels of a journal line, but it does end in CRLF, so it takes up one line
// number and moves the lines after it down by one.
constexpr auto Rubbish = tui::Cp866("это не строка журнала\r\n");

class JournalProgramTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so files written by one test are not
    // there for the next.
    test_support::TempFolder folder_;
};

TEST_F(JournalProgramTest, ShowsTheTableOfTheJournalAndLeavesItAlone) {
    const std::string journal = Bytes(Ivanov, Petrova, Sidorov);
    WriteFile("ball.txt", journal);
    ::chmod("ball.txt", 0444);  // reading needs no more
    // Taken after the chmod, so the mode compared at the end is the read-only one.
    struct stat before {};
    ASSERT_EQ(::stat("ball.txt", &before), 0);

    const auto run = Journal({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Строка  Фамилия  Класс  Раздел"), std::string::npos) << run.out;
    // The line number is right-aligned under its heading, and the section number from the journal
    // is shown with the section's title.
    EXPECT_NE(run.out.find("     1  Иванов   9А     1. Информатика."), std::string::npos) << run.out;
    // The total of 20 comes from section 1 and not from the line itself; 17 of 20 gives 85%.
    EXPECT_NE(run.out.find("17 из 20  85%       5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("     2  Петрова  9Б     2. Алгоритмы и их запись."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nИтого: 3 теста.\n"), std::string::npos) << run.out;

    struct stat after {};
    ASSERT_EQ(::stat("ball.txt", &after), 0);
    EXPECT_EQ(ReadFile("ball.txt"), journal);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // The nanoseconds matter: if the tool wrote the same bytes back within the same second, the
    // contents and the seconds would still agree.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // ListFolder puts a space after each name. The exact match proves that the run left no lock
    // file, copy or temporary file beside the journal.
    EXPECT_EQ(test_support::ListFolder(), "ball.txt ");
}

TEST_F(JournalProgramTest, FiltersAndSummary) {
    WriteFile("ball.txt", Bytes(Ivanov, Petrova, Sidorov, Ivanov));
    // The class is typed with a small letter and the journal has a capital, so the match must
    // ignore case for Russian letters too. Both filters must hold at once: two lines of Иванов and
    // one of Сидоров pass, 3 of 4.
    const auto byClass = Journal({"--class", "9а", "--section", "1"});
    EXPECT_EQ(byClass.status, 0);
    EXPECT_EQ(byClass.out.find("Петрова"), std::string::npos);
    EXPECT_NE(byClass.out.find("Итого: 3 теста из 4."), std::string::npos) << byClass.out;

    // A part of the surname is enough, again whatever the case.
    const auto bySurname = Journal({"--surname", "ПЕТР"});
    EXPECT_NE(bySurname.out.find("Петрова"), std::string::npos);
    EXPECT_NE(bySurname.out.find("Итого: 1 тест из 4."), std::string::npos) << bySurname.out;

    const auto none = Journal({"--surname", "Кузнецов"});
    // A filter that matches nothing is a valid answer and not a failure, so the status stays 0 and
    // the message still gives the size of the journal.
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "Ни один тест не подходит под условия отбора; всего в журнале: 4 теста.\n");

    const auto summary = Journal({"--summary"});
    EXPECT_EQ(summary.status, 0);
    EXPECT_TRUE(summary.out.starts_with("Итоги по классам и разделам\n")) << summary.out;
    // The two tests of the same pupil, class and section are gathered into one row with both
    // grades.
    EXPECT_NE(summary.out.find("  Иванов, 9А, раздел 1: 5, 5\n"), std::string::npos) << summary.out;
}

TEST_F(JournalProgramTest, LinesThatAreNotJournalLinesAreNamedAndSkipped) {
    WriteFile("ball.txt", Bytes(Ivanov, Rubbish, Petrova));
    const auto run = Journal({});
    // Status 1 means that the report was made but some lines were left out. Status 2, in the tests
    // below, is for a run that was refused or failed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ball.txt:2: не строка журнала: нет «,,балл:»\n");
    EXPECT_NE(run.out.find("Иванов"), std::string::npos);
    EXPECT_NE(run.out.find("Петрова"), std::string::npos);
    EXPECT_NE(run.out.find("     3  Петрова"), std::string::npos) << run.out;
}

// A file that is mostly no journal: the first lines that are not journal
// lines are named, the rest counted, and the journal lines shown.
TEST_F(JournalProgramTest, OfManyLinesThatAreNotJournalLinesTheFirstAreNamedAndTheRestCounted) {
    std::string journal = Bytes(Ivanov);
    for (int i = 0; i < 105; ++i) journal += Bytes(Rubbish);
    journal += Bytes(Petrova);
    WriteFile("ball.txt", journal);
    const auto run = Journal({});
    EXPECT_EQ(run.status, 1);
    std::string named;
    for (int line = 2; line <= 101; ++line) named += "ball.txt:" + std::to_string(line) + ": не строка журнала: нет «,,балл:»\n";
    EXPECT_EQ(run.err, named + "ball.txt: и ещё 5 строк — не строки журнала\n");
    EXPECT_NE(run.out.find("   107  Петрова"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nИтого: 2 теста.\n"), std::string::npos) << run.out;
}

TEST_F(JournalProgramTest, SeveralJournalsShowWhereEachLineIsFrom) {
    ::mkdir("9a", 0755);
    WriteFile("9a/ball.txt", Bytes(Ivanov));
    WriteFile("ball.txt", Bytes(Petrova));
    const auto run = Journal({"9a", "ball.txt"});  // a folder stands for its ball.txt
    EXPECT_EQ(run.status, 0);
    // With several journals a file column comes first, as wide as its longest name. Here that is
    // 9a/ball.txt with 11 characters, so the four letters of the heading are followed by 7 spaces
    // of padding and 2 between the columns.
    EXPECT_NE(run.out.find("Файл         Строка  Фамилия"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("9a/ball.txt       1  Иванов"), std::string::npos) << run.out;
    // Line numbers start again at 1 in each journal, so the file name is needed to tell the rows
    // apart.
    EXPECT_NE(run.out.find("ball.txt          1  Петрова"), std::string::npos) << run.out;
}

TEST_F(JournalProgramTest, ExportsWriteFilesAndNeverOverTheJournal) {
    const std::string journal = Bytes(Ivanov, Petrova);
    WriteFile("ball.txt", journal);
    const auto run = Journal({"--csv", "results.csv", "--html", "results.html"});
    EXPECT_EQ(run.status, 0) << run.err;
    // When the reports go to files, standard output holds just one confirmation for each file and
    // no table.
    EXPECT_EQ(run.out, "results.csv: записан файл CSV (2 теста)\nresults.html: записан отчёт HTML (2 теста)\n");
    // The CSV file opens with the UTF-8 byte order mark, which must come before the heading row.
    EXPECT_TRUE(ReadFile("results.csv").starts_with("\xEF\xBB\xBF" "Строка;Фамилия;"));
    EXPECT_TRUE(ReadFile("results.html").starts_with("<!DOCTYPE html>"));

    const auto toStdout = Journal({"--csv", "-", "--section", "2"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_TRUE(toStdout.out.starts_with("\xEF\xBB\xBF"));
    // Searching from the \r\n shows that CSV rows end in CRLF. The first 2 is the line in the
    // journal, kept although the filter leaves one row; the last 2 is the section.
    EXPECT_NE(toStdout.out.find("\r\n2;Петрова;9Б;2;"), std::string::npos) << toStdout.out;
    EXPECT_EQ(toStdout.out.find("Иванов"), std::string::npos);

    for (const char* option : {"--csv", "--html"}) {
        const auto overJournal = Journal({option, "ball.txt"});
        EXPECT_EQ(overJournal.status, 2) << option;
        EXPECT_EQ(overJournal.err, "ball.txt: это читаемый журнал; записать отчёт поверх него нельзя\n");
        // The refusal has to come before the file is opened for writing. Opening it with
        // truncation first would empty the journal even though the status and the message were
        // right.
        EXPECT_EQ(ReadFile("ball.txt"), journal);
    }

    // Nor over the answers record beside the journal, which the report reads
    // too (for the tests whose time ran out, and the page's analysis), nor
    // over the record the analysis is made of.
    const std::string record = answers_testing::FixtureRecord();
    WriteFile("otvety.txt", record);
    const std::vector<std::vector<std::string>> overRecord = {
        {"--csv", "otvety.txt"}, {"--html", "otvety.txt"}, {"--questions", "--csv", "otvety.txt"},
        {"--questions", "--html", "otvety.txt"}, {"--regrade", "--csv", "otvety.txt"},
        {"--regrade", "--html", "otvety.txt"}};
    for (const std::vector<std::string>& args : overRecord) {
        // The next to last argument is the form of the report, so the trace tells the rows of one
        // mode apart. For a row without a mode it is also the first argument and appears twice, as
        // in "--csv --csv".
        SCOPED_TRACE(args.front() + " " + args[args.size() - 2]);
        const auto run = Journal(args);
        EXPECT_EQ(run.status, 2);
        // The text is searched for and not compared whole, so other messages may stand before or
        // after it.
        EXPECT_NE(run.err.find("otvety.txt: это читаемая запись ответов; записать отчёт поверх неё нельзя\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadFile("otvety.txt"), record);
    }
}

// Keeps the permission, setuid, setgid and sticky bits and drops the file type. A file that cannot
// be examined gives 0, which equals none of the expected modes, so a report that was not written
// fails the check as well.
mode_t ModeOf(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 ? info.st_mode & 07777 : 0;
}

// Report files are the teacher's alone whatever the umask, and replace an
// own file's rights too; one for all is asked for, and its page leaves out
// the analysis, which shows the keys.
TEST_F(JournalProgramTest, ReportFilesAreClosedUnlessAReportForAllIsAsked) {
    WriteFile("ball.txt", Bytes(Ivanov, Petrova));
    // The record and the question file give the page its analysis. Without them the closed page
    // would lack it too, and its absence from the page for all would prove nothing.
    WriteFile("otvety.txt", answers_testing::FixtureRecord());
    WriteFile("vopros2.txt", answers_testing::QuestionFile(answers_testing::FixtureKeys));
    WriteFile("old.csv", "old");
    // Writing into an existing file keeps its mode. Starting from 0644 therefore shows whether the
    // tool closes an old file or just creates new ones closed.
    ASSERT_EQ(::chmod("old.csv", 0644), 0);
    // The child process inherits the umask. With 0 no bits are masked out, so a mode of 0600 can
    // come from the tool alone. The umask belongs to the whole test process, and it is put back
    // before the checks, where a failed ASSERT could leave the function.
    const mode_t before = ::umask(0);
    const auto closed = Journal({"--csv", "old.csv", "--html", "page.html"});
    const auto analysis = Journal({"--questions", "--csv", "razbor.csv"});
    const auto open = Journal({"--readable", "--csv", "board.csv", "--html", "board.html"});
    ::umask(before);
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(analysis.status, 0) << analysis.err;
    for (const char* file : {"old.csv", "page.html", "razbor.csv"}) EXPECT_EQ(ModeOf(file), 0600U) << file;
    // This is the counterpart of the check on board.html below: the same phrase must be on the
    // closed page and missing from the open one.
    EXPECT_NE(ReadFile("page.html").find("возможно, неверный ответ в файле"), std::string::npos) << "the teacher's page";
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(open.out, "board.csv: записан файл CSV (2 теста); его может прочитать любой пользователь\n"
                        "board.html: записан отчёт HTML (2 теста); его может прочитать любой пользователь\n");
    // Others may read the file but not write it: with the umask at 0, a file created with 0666
    // would show here as 0666.
    for (const char* file : {"board.csv", "board.html"}) EXPECT_EQ(ModeOf(file), 0644U) << file;
    EXPECT_EQ(ReadFile("board.html").find("возможно, неверный ответ в файле"), std::string::npos) << "no keys for all";
    EXPECT_NE(ReadFile("board.html").find("Петрова"), std::string::npos);
}

// A report larger than the limit on a file's size, the limit's signal not
// ignored as a teacher's shell leaves it: the tool says so, not that the
// disk is full, and leaves no file, finished or half written.
TEST_F(JournalProgramTest, AReportOverTheFileSizeLimitIsReportedAndLeavesNoFile) {
    std::string journal;
    // 80 lines make a report well over the 1000 bytes allowed below, in CSV as well as in HTML.
    // The journal is written here, before the limit is set, and so is not held back by it.
    for (int i = 0; i < 40; ++i) journal += Bytes(Ivanov, Petrova);
    WriteFile("ball.txt", journal);
    for (const char* option : {"--csv", "--html"}) {
        SCOPED_TRACE(option);
        // The last argument is a step run in the child before the tool starts, so the limit and
        // the signal setting do not touch the test process.
        const auto run = test_support::RunTool(EXAM_JOURNAL_PROGRAM, {option, "otchet"}, [] {
            // An ignored signal stays ignored across exec, which would hide the case. With the
            // default action SIGXFSZ ends the process at the write over the limit, so the tool has
            // to deal with the signal itself to be able to print its message.
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "otchet: не удаётся записать: файл больше, чем разрешено\n");
        // The part written before the limit was reached must be gone too, under the report's name
        // or under a temporary one.
        EXPECT_EQ(test_support::ListFolder(), "ball.txt ") << "hidden files too";
        EXPECT_EQ(ReadFile("ball.txt"), journal);
    }
}

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    // Comparing just the start lets a long message be given by its first words, as in the row
    // ArchiveWithFilter.
    std::string err;  // its start
};

TEST_F(JournalProgramTest, ExitStatusesAndMessages) {
    WriteFile("ball.txt", Bytes(Ivanov));
    ::mkdir("folder", 0755);
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);  // no writer: a blocking open would hang
    WriteFile("huge.txt", "");
    // One megabyte over the limit of 64. Growing the file by truncate writes no data, so the test
    // stays quick and takes hardly any disk space.
    ASSERT_EQ(::truncate("huge.txt", 65 * 1024 * 1024), 0);
    // A folder stands for the ball.txt in it, so the message names folder/ball.txt and not the
    // argument. One journal that cannot be opened gives status 2 even when another one can be
    // read.
    const std::vector<StatusCase> cases = {
        {"Help", {"--help"}, 0, ""},
        {"Version", {"--version"}, 0, ""},
        {"MissingJournal", {"nothing.txt"}, 2, "nothing.txt: не удаётся открыть: нет такого файла\n"},
        {"FolderWithoutJournal", {"folder"}, 2, "folder/ball.txt: не удаётся открыть: нет такого файла\n"},
        {"JournalIsAFifo", {"fifo"}, 2, "fifo: это не обычный файл — отчёт по нему не составить\n"},
        {"JournalTooLarge", {"huge.txt"}, 2,
         "huge.txt: файл больше 64 МБ — отчёт по нему не составить; перенесите его строки в архив: "
         "exam-journal --archive huge.txt\n"},
        {"OneOfTwoMissing", {"ball.txt", "nothing.txt"}, 2, "nothing.txt: не удаётся открыть: нет такого файла\n"},
        {"UnknownOption", {"--colour"}, 2, "exam-journal: неизвестный ключ --colour\n(подробнее: exam-journal --help)\n"},
        {"SectionOutOfRange", {"--section", "8"}, 2, "exam-journal: --section: нужен номер раздела от 1 до 7\n"},
        {"ValueMissing", {"--class"}, 2, "exam-journal: --class: после него нужно значение\n"},
        {"ArchiveWithFilter", {"--archive", "--class", "9А"}, 2, "exam-journal: --archive не сочетается"},
        {"TwoFormsOnStdout", {"--csv", "-", "--html", "-"}, 2, "exam-journal: --csv - и --html - вместе"},
        {"ReportIntoAFolder", {"--html", "folder"}, 2, "folder: это не обычный файл — отчёт в него не пишется\n"},
        {"ReadableWithoutAFile", {"--readable"}, 2, "exam-journal: --readable относится к файлам --csv и --html\n"},
        {"ReadableOnStdout", {"--readable", "--csv", "-"}, 2,
         "exam-journal: --readable относится к файлам --csv и --html\n"},
        {"ReadableAnalysis", {"--readable", "--questions", "--csv", "r.csv"}, 2,
         "exam-journal: --readable не сочетается с --questions и --student: в разборе видны правильные ответы\n"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = Journal(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
    // The version and the help's form are tested with the other programs'.
    const auto help = Journal({"--help"});
    EXPECT_NE(help.out.find("Код завершения:"), std::string::npos);
    // An option is looked for in the help just if it is in this list, so a new one has to be added
    // here to be checked.
    for (const char* option :
         {"--class", "--section", "--surname", "--summary", "--csv", "--html", "--readable", "--archive"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// A protected lesson's journal is of the group the installed exam is setgid
// to: here a copy of exam-journal sits beside a setgid file named exam of the
// group sys. A teacher outside the group is told how to get in.
TEST_F(JournalProgramTest, ATeacherOutsideTheLabGroupIsToldHowToJoin) {
    // getgrnam may return storage that a later group lookup overwrites. The pointer is used to the
    // end of the test, so another lookup added in between should come after the gid has been
    // copied.
    const group* sys = ::getgrnam("sys");
    // Giving files to another owner and running the tool as another user both need root.
    if (::geteuid() != 0 || sys == nullptr) GTEST_SKIP() << "needs root and the group sys";
    ASSERT_EQ(::mkdir("bin", 0755), 0);
    // The tool learns the lesson's group from the file exam beside its own program, so the copy
    // and the setgid file must share one folder.
    std::filesystem::copy_file(EXAM_JOURNAL_PROGRAM, "bin/exam-journal");
    WriteFile("bin/exam", "");
    ASSERT_EQ(::chown("bin/exam", 0, sys->gr_gid), 0);
    // The mode is set after the owner, because a change of owner may clear the setgid bit.
    ASSERT_EQ(::chmod("bin/exam", 02755), 0);
    WriteFile("ball.txt", Bytes(Ivanov));
    ASSERT_EQ(::chown("ball.txt", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("ball.txt", 0660), 0);
    // The user with no rights has to pass through this folder to reach both the program and the
    // journal.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    const auto outsider = test_support::RunTool("bin/exam-journal", {"ball.txt"}, [] {
        // The order matters: setuid comes last, because after it the process may no longer change
        // its groups. On failure _exit leaves the child at once, and 99 tells a failed setup from
        // the tool's own statuses.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    });
    ASSERT_NE(outsider.status, 99) << "could not become nobody";
    const passwd* nobody = ::getpwuid(65534);
    // The advice checked below names the account that ran the tool. A system without an entry for
    // 65534 gets the number in its place.
    const std::string name = nobody != nullptr ? nobody->pw_name : "65534";
    // A student: a plain refusal, no advice on joining the teachers' group.
    EXPECT_EQ(outsider.err,
              "ball.txt: не удаётся открыть: нет права доступа; это журнал защищённого урока (группа sys), его "
              "читают только учителя из этой группы\n");
    EXPECT_EQ(outsider.status, 2);
    // The answers record is named as what it is; the journal given stands
    // for the record beside it.
    WriteFile("otvety.txt", "");
    ASSERT_EQ(::chown("otvety.txt", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("otvety.txt", 0660), 0);
    // The journal is now readable by everyone, so the refusal can come just from the answers
    // record beside it.
    ASSERT_EQ(::chmod("ball.txt", 0664), 0);
    const auto record = test_support::RunTool("bin/exam-journal", {"--questions", "ball.txt"}, [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    });
    EXPECT_EQ(record.err,
              "otvety.txt: не удаётся открыть: нет права доступа; это запись ответов защищённого урока (группа sys), её "
              "читают только учителя из этой группы\n");
    EXPECT_EQ(record.status, 2);
    // Takes the journal's right to be read by others away again before the next case.
    ASSERT_EQ(::chmod("ball.txt", 0660), 0);
    // The lesson's own teacher (it owns the journal), not yet in the group.
    ASSERT_EQ(::chown("ball.txt", 65534, sys->gr_gid), 0);
    // The system checks the owner's bits alone when the user owns the file, and here they are
    // empty. The owner is therefore refused, and owning the journal is what separates this run
    // from the first one, which got no advice on joining.
    ASSERT_EQ(::chmod("ball.txt", 0060), 0);
    const auto teacher = test_support::RunTool("bin/exam-journal", {"ball.txt"}, [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    });
    EXPECT_EQ(teacher.err,
              "ball.txt: не удаётся открыть: нет права доступа; это журнал защищённого урока (группа sys), его "
              "читают только учителя из этой группы: попросите администратора добавить вас в группу командой «sudo "
              "adduser " + name + " sys», затем выйдите из системы и войдите снова\n");
    EXPECT_EQ(teacher.status, 2);
    ASSERT_EQ(::chown("ball.txt", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("ball.txt", 0660), 0);
    // In the group, the same journal is read.
    const auto member = test_support::RunTool("bin/exam-journal", {"ball.txt"});
    EXPECT_EQ(member.status, 0) << member.err;
}

TEST_F(JournalProgramTest, ALineBeingAppendedIsWaitedFor) {
    // The journal is read under its lock: a program appending its line
    // holds it, and the report waits rather than read half a line.
    WriteFile("ball.txt", Bytes(Ivanov));
    // The lock is already held when the clock starts below, so the wait measured is a little under
    // 300 ms. The bound of 200 ms leaves room for that, while a tool that ignored the lock would
    // finish long before it.
    const test_support::LockHolder appending("ball.txt", std::chrono::milliseconds(300));
    ASSERT_TRUE(appending.Locked());
    // steady_clock is not moved when the system time is set, so such a change cannot shorten or
    // stretch the measured wait.
    const auto start = std::chrono::steady_clock::now();
    const auto run = Journal({});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Иванов"), std::string::npos);
}

TEST_F(JournalProgramTest, AJournalUnderADosNameIsFoundAsTheProgramFindsIt) {
    // On a file system that tells capitals from small letters ball.txt does not exist here, so the
    // tool has to look for the name in other cases.
    WriteFile("BALL.TXT", Bytes(Ivanov));
    const auto here = Journal({});
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_NE(here.out.find("Иванов"), std::string::npos);
    const auto archived = Journal({"--archive"});
    EXPECT_EQ(archived.status, 0) << archived.err;
    // The archive's name is built from the name found on disk, so it starts with BALL- in
    // capitals.
    EXPECT_NE(archived.out.find("BALL.TXT: в архив BALL-"), std::string::npos) << archived.out;
    // Archiving moves the lines out, and the journal then reads as empty under its old name.
    EXPECT_EQ(ReadFile("BALL.TXT"), "");
}

TEST_F(JournalProgramTest, AnEmptyJournal) {
    WriteFile("ball.txt", "");
    const auto run = Journal({});
    EXPECT_EQ(run.status, 0);
    // This message differs from the one for filters that match nothing: here the journal itself
    // has no tests, which is no error either.
    EXPECT_EQ(run.out, "В журнале нет ни одного теста.\n");
}

}  // namespace
