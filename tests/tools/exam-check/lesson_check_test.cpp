// exam-check on a lesson folder: the journal, files under DOS names, and the
// group and modes of a protected lesson.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/test_status_format.h"
#include "tests/support/folder.h"
#include "tests/support/child_process.h"
#include "tests/support/lock_holder.h"
#include "tools/common/files.h"
#include "base/cp866.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;

// Ten sound questions: what section 2 asks.
std::string TenQuestions() {
    // The same question ten times over: a question line, one answer and the line #1 that closes
    // it, each ended by CR LF. The check counts repeats as separate questions, so the file gives
    // exactly 10. That is enough for section 2 and too few for section 1, which asks 20.
    std::string all;
    for (int k = 0; k < 10; ++k) all += Bytes(tui::Cp866("Столица Франции?"), "\r\n", tui::Cp866("1) Париж"), "\r\n#1\r\n");
    return all;
}

// The paths in the output begin with the folder as it was given on the command line. Every run
// here names it by the relative path lesson, so the expected text is the same wherever the test's
// folder lies.
constexpr std::string_view SoundSection = "lesson/vopros2.txt: в файле 10 вопросов, тест задаёт 10 — в порядке\n";

// The folder's last line for a check with no error or with one.
std::string Verdict(const std::string& folder, int errors) {
    // The text fits 0 or 1 errors only, since the word after the number is in the singular.
    // CheckEach passes a case's exit status here as the number of errors, so each of its failing
    // cases must contain exactly one error.
    return folder + " — " +
           (errors == 0 ? "в порядке: тест в ней начнётся и запишет результат в журнал\n"
                        : std::to_string(errors) + " ошибка: исправьте её и проверьте папку ещё раз до урока\n");
}

// The lines of the output that are not about the sections the folder lacks.
std::string WithoutMissingSections(const std::string& out) {
    // Keeps the output line by line, newlines included, so that the result can be compared byte
    // for byte with the expected text.
    std::string kept;
    std::size_t at = 0;
    while (at < out.size()) {
        // One past the newline, so that the line taken below carries its own newline and the next
        // search starts at the following line.
        const std::size_t end = out.find('\n', at) + 1;
        const std::string line = out.substr(at, end - at);
        // The lesson folders here hold the questions of one or two sections, and the check remarks
        // on each of the others. Those remarks are dropped by a piece of their wording; if the
        // tool changes it, they stay in and the exact comparisons fail.
        if (line.find(": замечание: файла нет — раздел") == std::string::npos) kept += line;
        at = end;
    }
    return kept;
}

// One state of an ordinary lesson folder and what the check must say of it. CheckEach runs a list
// of these.
struct JournalCase {
    // Shown in the trace when a case fails. One test also picks a case by this name, so renaming
    // AFileInItsPlace means changing that test too.
    const char* name;
    std::function<void()> prepare;  // in the test's folder, with lesson/vopros2.txt there
    // The exit status: 0 when there are at most remarks, 1 when there is an error. It also chooses
    // the verdict line.
    int status;
    std::string expected;  // the output after the section's line
};

// Gives each test a lesson folder with sound questions for section 2 and no journal. The journal,
// ball.d and the rest are made by the tests, since they are what the cases vary.
class LessonCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Students pass through the test's folder as through /srv.
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
        // The mode of an ordinary lesson: everyone may enter and list it. The protected lesson's
        // test sets the group and modes over this.
        ASSERT_EQ(::mkdir("lesson", 0755), 0);
        test_support::WriteFile("lesson/vopros2.txt", TenQuestions());
    }

    // Checks the lesson once a case: after `reset`, which undoes what the
    // case before did, and the case's own preparation, the output after the
    // section's line, the status and the verdict are the case's.
    static void CheckEach(const std::vector<JournalCase>& cases, const std::function<void()>& reset) {
        // The cases share one folder, so their independence rests wholly on the reset: whatever a
        // case changes, the reset must put back.
        for (const JournalCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Runs before the first case as well, so a reset must also work when there is nothing
            // to undo.
            reset();
            c.prepare();
            const test_support::ToolRun run = test_support::RunTool(EXAM_CHECK_PROGRAM, {"lesson"});
            // EXPECT and not ASSERT, so that one failing case does not hide the results of those
            // after it.
            EXPECT_EQ(run.status, c.status) << run.out << run.err;
            // The whole output is compared, in order: the section's line, the case's own lines,
            // the verdict. A remark too many fails the case just as a lost one does.
            EXPECT_EQ(WithoutMissingSections(run.out),
                      std::string(SoundSection) + c.expected + Verdict("lesson: папка урока", c.status));
            // Findings, errors among them, belong to standard output; in a check of a folder that
            // could be read nothing goes to standard error.
            EXPECT_EQ(run.err, "");
        }
    }

    // GoogleTest builds a new fixture object for each test, so no test sees the folder of another.
    test_support::TempFolder folder_;
};

// Goes through the states of ball.txt from absent to too large. A journal that stops tests or
// takes no lines from them is an error; one that only its owner can write, or that is too large
// for a report, is a remark and leaves the status 0.
TEST_F(LessonCheckTest, TheJournalMustBeThereAndWritableTheWayTheLessonIsSetUp) {
    // The files made here belong to the account that runs the test, and the check prints the names
    // of their owner and group. They are looked up, so the test does not depend on who runs it.
    const std::string owner = "владелец (" + std::string(::getpwuid(::getuid())->pw_name) + ")";
    const std::string group = ::getgrgid(::getgid())->gr_name;
    const std::vector<JournalCase> cases = {
        {"Missing", [] {}, 1,
         "lesson/ball.txt: журнала нет — ни один тест не начнётся (ошибка 2); создайте пустой журнал: touch "
         "lesson/ball.txt\n"},
        {"Folder", [] { ::mkdir("lesson/ball.txt", 0755); }, 1,
         "lesson/ball.txt: это папка, а не журнал — ни один тест не начнётся (ошибка 5); уберите папку и создайте "
         "пустой журнал: touch lesson/ball.txt\n"},
        {"Fifo", [] { ::mkfifo("lesson/ball.txt", 0666); }, 1,
         "lesson/ball.txt: это не обычный файл, а канал или устройство — ни один тест не запишет в него свою строку; "
         "удалите его и создайте пустой журнал: touch lesson/ball.txt\n"},
        {"NobodyWrites",
         [] {
             // The file is made first and its mode set afterwards: chmod sets the bits exactly,
             // while a mode given at creation loses those in the umask. The messages print the
             // mode, so it must be exact.
             test_support::WriteFile("lesson/ball.txt", "");
             ::chmod("lesson/ball.txt", 0444);
         },
         1,
         "lesson/ball.txt: в журнал никто не может писать (права 0444) — тест не начнётся (ошибка 5); дайте право "
         "записи группе учеников: chmod 660 lesson/ball.txt (или всем: chmod 666 lesson/ball.txt)\n"},
        {"OwnerAlone",
         [] {
             // With 0644 the owner alone can write. That is enough where the students share the
             // owner's account, hence a remark and status 0; the line on the journal's state still
             // follows the remark.
             test_support::WriteFile("lesson/ball.txt", "");
             ::chmod("lesson/ball.txt", 0644);
         },
         0,
         "lesson/ball.txt: замечание: журнал может дописывать только его " + owner +
             "; если ученики входят в систему под своими именами, тест у них не начнётся (ошибка 5) — дайте право "
             "записи их группе командой «sudo chgrp ucheniki lesson/ball.txt && chmod 660 lesson/ball.txt» (вместо ucheniki — "
             "группа учеников)\n"
             "lesson/ball.txt: журнал на месте (пустой), дописывать его может только " + owner + "\n"},
        {"Group",
         [] {
             // Two lines ended by CR LF give the count 2, and the write bits in 0664 give the two
             // named writers, the owner and the group.
             test_support::WriteFile("lesson/ball.txt", "a\r\nb\r\n");
             ::chmod("lesson/ball.txt", 0664);
         },
         0, "lesson/ball.txt: журнал на месте (в нём 2 строки), дописывать его могут " + owner + " и группа " + group + "\n"},
        {"EveryoneButTheFolderIsClosed",
         [] {
             // The journal itself is open to all, but 0750 on the folder lets nobody outside its
             // group through. The two are judged apart: the folder gives the error, and the
             // journal's line still says that everyone may write.
             test_support::WriteFile("lesson/ball.txt", "a\r\n");
             ::chmod("lesson/ball.txt", 0666);
             ::chmod("lesson", 0750);
         },
         1,
         "lesson/ball.txt: у папки урока нет права входа для всех (права 0750), и ученики не доберутся до журнала — "
         "тест не начнётся; исправьте командой «chmod o+x lesson»\n"
         "lesson/ball.txt: журнал на месте (в нём 1 строка), дописывать его могут все\n"},
        {"MarksAndEmptyLinesAreNoLines",
         [] {
             // Counted as two lines: the one with a, in spite of the mark before it, and the last
             // one, which has marks inside and no line end. The line with a mark alone and the
             // empty line are not counted. The literal is split after \x1A because a hex escape
             // takes in every hex digit that follows, and the letter a is one.
             test_support::WriteFile("lesson/ball.txt", "\x1A" "a\r\n\x1A\r\n\r\nb\x1A\x1A" "rest");
             ::chmod("lesson/ball.txt", 0664);
         },
         0, "lesson/ball.txt: журнал на месте (в нём 2 строки), дописывать его могут " + owner + " и группа " + group + "\n"},
        {"OverWhatTheReportReads",
         [] {
             // truncate stretches the empty file to one byte over the limit, so the test need not
             // write out its content. The expected line on the journal's state then gives no
             // number of lines, only who may write.
             test_support::WriteFile("lesson/ball.txt", "");
             ::chmod("lesson/ball.txt", 0666);
             ::truncate("lesson/ball.txt", static_cast<off_t>(tools::LargestJournal) + 1);
         },
         0,
         "lesson/ball.txt: журнал на месте, дописывать его могут все\n"
         "lesson/ball.txt: замечание: журнал больше 64 МБ — exam-journal не составит по нему отчёт; перенесите его "
         "строки в архив командой «exam-journal --archive lesson/ball.txt»\n"},
    };
    // The folder's mode is restored too, because the case EveryoneButTheFolderIsClosed changes it.
    CheckEach(cases, [] {
        ::chmod("lesson", 0755);
        // Takes a file, a fifo or a folder alike, and is no error when nothing is there, as before
        // the first case.
        fs::remove_all("lesson/ball.txt");
    });
}

// The pending results of an ordinary lesson: a ball.d that is no folder, or
// one students cannot make files in, sends the program the old way (safe on
// one machine only); a journal students may write but not read leaves their
// results in ball.d. Each a remark with the command that mends it, which
// run as printed makes the folder sound.
TEST_F(LessonCheckTest, PendingResultsNeedAFolderStudentsWriteAndAJournalTheyRead) {
    // Stands in all three cases, the one with mode 0622 included: who may add lines is judged by
    // the write bits, and 0622 has them for all.
    const std::string journal = "lesson/ball.txt: журнал на месте (пустой), дописывать его могут все\n";
    // The part the two remarks on ball.d share, between what is wrong and the command that mends
    // it.
    const std::string oldWay = " — программа будет дописывать строки прямо в журнал, как раньше: это надёжно только на "
                               "одном компьютере, не в сетевой папке; ";
    // All three leave the status 0. In the third case there is no ball.d at all, and the check
    // says nothing of that: in an ordinary lesson its absence is no finding.
    const std::vector<JournalCase> cases = {
        {"AFileInItsPlace", [] { test_support::WriteFile("lesson/ball.d", ""); }, 0,
         journal + "lesson/ball.d: замечание: это не папка, а файл или символьная ссылка" + oldWay +
             "удалите его и создайте папку командой «mkdir lesson/ball.d && chmod 777 lesson/ball.d»\n"},
        {"StudentsCannotWriteIt", [] { ::mkdir("lesson/ball.d", 0755); }, 0,
         journal + "lesson/ball.d: замечание: ученики не могут создавать файлы в папке результатов (права 0755)" +
             oldWay + "исправьте командой «chmod 777 lesson/ball.d»\n"},
        {"AJournalStudentsCannotRead", [] { ::chmod("lesson/ball.txt", 0622); }, 0,
         journal + "lesson/ball.txt: замечание: ученики могут дописывать журнал, но не читать его (права 0622): их "
                   "программа пишет результаты прямо в журнал, мимо ball.d, как на одном компьютере; на сетевой папке строки "
                   "с разных компьютеров могут лечь одна на другую — для класса на сетевой папке нужна защищённая "
                   "установка\n"},
    };
    // Named, and not written in the call as in other tests, because the second pass below needs
    // the same start.
    const auto reset = [] {
        fs::remove_all("lesson/ball.d");
        // Empties the journal; the mode is then set again because the last case takes the right to
        // read away.
        test_support::WriteFile("lesson/ball.txt", "");
        ::chmod("lesson/ball.txt", 0666);
    };
    CheckEach(cases, reset);
    // A second pass for the commands themselves. CheckEach has left the folder as the last case
    // made it, so each case is set up again here.
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected.find("командой «") == std::string::npos) continue;  // a note with nothing to run
        reset();
        c.prepare();
        // The offset just past the opening quote. Both find and size count bytes, so the Russian
        // letters, two bytes each in UTF-8, need no special care.
        const std::size_t at = c.expected.find("командой «") + std::string_view("командой «").size();
        // Searching from the command's own start finds the quote that closes it and not one
        // earlier in the text.
        std::string command = c.expected.substr(at, c.expected.find("»", at) - at);
        // The message asks for the file to be deleted in words, ahead of the quoted command.
        // Without this step mkdir would fail on the name already taken.
        if (std::string_view(c.name) == "AFileInItsPlace") command = "rm lesson/ball.d && " + command;
        // ASSERT, because a check after a command that failed would say nothing about the advice.
        ASSERT_EQ(test_support::RunShellLine(command).status, 0) << command;
        const test_support::ToolRun run = test_support::RunTool(EXAM_CHECK_PROGRAM, {"lesson"});
        // No remark may be left: after the section's line come only the sound journal and the
        // verdict without errors.
        EXPECT_EQ(WithoutMissingSections(run.out),
                  std::string(SoundSection) + journal + Verdict("lesson: папка урока", 0))
            << "after " << command;
    }
}

// The answers record is looked at only where it is, and a record the
// program could not write is a remark, not an error: it costs answers,
// never a result.
TEST_F(LessonCheckTest, TheAnswersRecordIsLookedAtWhereItIs) {
    const std::string owner = "владелец (" + std::string(::getpwuid(::getuid())->pw_name) + ")";
    const std::string journal = "lesson/ball.txt: журнал на месте (пустой), дописывать его могут все\n";
    // The middle part of both remarks on otvety.txt, placed between the fault and the way to mend
    // it.
    const std::string lost = " — ответы тестов не будут сохраняться (результаты в журнал записываются); ";
    // A fifo and a file of mode 0444 give status 1 as the journal, but 0 here as the answers
    // record.
    const std::vector<JournalCase> cases = {
        {"Absent", [] {}, 0, journal},
        {"Present", [] { test_support::WriteFile("lesson/otvety.txt", "a\r\n"); }, 0,
         journal + "lesson/otvety.txt: запись ответов на месте (в ней 1 строка)\n"},
        {"Fifo", [] { ::mkfifo("lesson/otvety.txt", 0666); }, 0,
         journal + "lesson/otvety.txt: замечание: это не обычный файл" + lost +
             "удалите его и создайте пустой файл: touch lesson/otvety.txt\n"},
        {"NobodyWrites",
         [] {
             // The content goes in while the file can still be written; 0444 then takes the right
             // away from everybody, its owner included.
             test_support::WriteFile("lesson/otvety.txt", "");
             ::chmod("lesson/otvety.txt", 0444);
         },
         0,
         journal + "lesson/otvety.txt: замечание: в запись ответов никто не может писать (права 0444)" + lost +
             "дайте право записи тем же, кто может дописывать журнал\n"},
    };
    // The journal is made sound for each case, so only the lines on otvety.txt differ. The record
    // is removed, as Absent needs it gone and the fifo must not be there for the next case.
    CheckEach(cases, [] {
        test_support::WriteFile("lesson/ball.txt", "");
        ::chmod("lesson/ball.txt", 0666);
        fs::remove_all("lesson/otvety.txt");
    });
}

// Results still pending in ball.d count with the journal's lines: merged
// first when the journal's lock is free, else counted from the folder while
// a program holds it. A damaged pending file and results that have waited
// long for the journal are remarks: they stop no test.
TEST_F(LessonCheckTest, PendingResultsCountWithTheJournalAndOnesLeftLongAreNamed) {
    // A whole line of the journal, in code page 866 and ended by CR LF. The same bytes serve as
    // the journal's first line and as the content of a sound pending file, so a merge can be
    // checked by joining copies of it.
    const std::string line = Bytes(tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5\r\n"));
    // Names differ by n in two places, so two results do not overwrite each other. With n from 0
    // to 9 the length of the name stays the same.
    const auto pendingName = [](int n) { return "1767463200.M00000" + std::to_string(n) + "P42R0000000" + std::to_string(n) + ".pc12.txt"; };
    const auto commit = [&](int n) { test_support::WriteFile("lesson/ball.d/" + pendingName(n), line); };
    const std::string journal = "lesson/ball.txt: журнал на месте";
    const std::string writers = ", дописывать его могут все\n";
    // The journal starts with one line. Two sound results make it 1 + 2 = 3; one sound and one
    // damaged make it 1 + 1 = 2, with the damaged file named in a remark.
    const std::vector<JournalCase> cases = {
        {"MergedFirst", [&] { commit(1); commit(2); }, 0, journal + " (в нём 3 строки)" + writers},
        {"DamagedFileNamed",
         [&] {
             commit(1);
             // Neither a whole line nor ended by CR LF, as a result broken off in the writing
             // would be.
             test_support::WriteFile("lesson/ball.d/" + pendingName(2), "half a li");
         },
         0,
         journal + " (в нём 2 строки)" + writers + "lesson/ball.d/" + pendingName(2) +
             ": замечание: это не результат теста (файл повреждён) — он не учтён и в журнал не переносится; посмотрите "
             "его и удалите\n"},
    };
    // The check itself changes the folder here, since it moves results into the journal. So both
    // ball.d and the journal are made anew for each case.
    const auto reset = [&] {
        fs::remove_all("lesson/ball.d");
        // Made and then given its mode by chmod, since the umask would take the write bits for
        // others out of 0777 and the check would remark on it.
        fs::create_directory("lesson/ball.d");
        ::chmod("lesson/ball.d", 0777);
        test_support::WriteFile("lesson/ball.txt", line);
        ::chmod("lesson/ball.txt", 0666);
    };
    CheckEach(cases, reset);
    // Looks at what the last case of the list left behind: the journal's first line and the one
    // sound result. Keep DamagedFileNamed last, or change this with it.
    EXPECT_EQ(test_support::ReadFile("lesson/ball.txt"), line + line) << "the sound result merged, the damaged one not";

    // While a program holds the journal's lock the results stay pending and
    // are counted from the folder; one that has waited over ten minutes is named.
    reset();
    commit(1);
    commit(2);
    // The time of last access and of last change, both 11 minutes back, one minute over the limit
    // the remark names. Only the first result is aged, so of the two pending just one must be
    // reported as waiting long, though both names begin with the same number.
    const timespec old[2] = {{std::time(nullptr) - 11 * 60, 0}, {std::time(nullptr) - 11 * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, ("lesson/ball.d/" + pendingName(1)).c_str(), old, 0), 0);
    // Taken after the files are ready and kept to the end of the test, so the lock is held during
    // the run and still when the journal is read back.
    const test_support::LockHolder holder("lesson/ball.txt");
    // Without the lock the check would merge the results, and all that follows would test
    // something else.
    ASSERT_TRUE(holder.Locked());
    const test_support::ToolRun run = test_support::RunTool(EXAM_CHECK_PROGRAM, {"lesson"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The total counts both places, 1 line in the journal and 2 in ball.d, so 3; the brackets then
    // tell how many of them are not yet moved.
    EXPECT_EQ(WithoutMissingSections(run.out),
              std::string(SoundSection) + journal + " (в нём 3 строки; ещё не перенесено из ball.d: 2)" + writers +
                  "lesson/ball.d: замечание: результатов, которые дольше 10 минут ждут переноса в журнал: 1 — журнал держит другая "
                  "программа или в него не удаётся дописать (нет места на диске, нет права записи); результаты не "
                  "потеряны — exam-journal и exam-check их учитывают, а перенесёт их в журнал следующий тест, "
                  "exam-journal или «exam-journal --archive lesson»\n" +
                  Verdict("lesson: папка урока", 0));
    // Still the single line from the reset: counting pending results must not write them.
    EXPECT_EQ(test_support::ReadFile("lesson/ball.txt"), line) << "nothing written without the lock";
}

// Status files of tests that are no longer running are counted, those of
// running tests are not: a whole status within its time limit is a test in
// progress, an older one or one that holds no status is left from a test
// cut off.
TEST_F(LessonCheckTest, StatusFilesThatNoRunningTestAccountsForAreCounted) {
    const std::string journal = "lesson/ball.txt: журнал на месте (пустой), дописывать его могут все\n";
    // Builds the text of a status file for a test begun age seconds ago with a limit of 840. It is
    // called inside the cases' preparation, so the age is reckoned from just before the check
    // runs.
    const auto status = [](std::int64_t age) {
        exam::TestStatus running;
        running.surname.Assign("A");
        running.section = 2;
        running.question = 1;
        running.questionCount = 10;
        running.startedAt = std::time(nullptr) - age;
        // Last updated at its very start, which is why the whole limit still stands as the time
        // left below.
        running.updatedAt = running.startedAt;
        running.secondsLeft = 840;
        running.limitSeconds = 840;
        // Copied into a string of its own, because the composed status is a temporary that is gone
        // once the function returns.
        return std::string(exam::ComposeTestStatus(running).View());
    };
    // The 2 stands for b.now and c.now; a.now beside them belongs to a running test and is left
    // out.
    const std::string note = "lesson/ball.d: замечание: 2 файла состояния тестов, которые уже не идут (время теста "
                             "вышло, а результата нет): их показывает «exam-journal --now», удаляет «exam-journal "
                             "--archive»\n";
    const std::vector<JournalCase> cases = {
        {"Running", [&] { test_support::WriteFile("lesson/ball.d/a.now", status(60)); }, 0, journal},
        {"CutOffAndTorn",
         [&] {
             // 60 seconds into a limit of 840: still running, so it must not be counted even with
             // the other two beside it.
             test_support::WriteFile("lesson/ball.d/a.now", status(60));
             // 900 seconds is 60 past the limit of 840, so this test can no longer be running.
             test_support::WriteFile("lesson/ball.d/b.now", status(900));
             // As young as a.now, but cut to its first 100 characters. It is counted for not being
             // a whole status, not for its age.
             test_support::WriteFile("lesson/ball.d/c.now", status(60).substr(0, 100));
         },
         0, journal + note},
    };
    CheckEach(cases, [] {
        test_support::WriteFile("lesson/ball.txt", "");
        ::chmod("lesson/ball.txt", 0666);
        // Removes the status files of the case before with the folder; a b.now left over would
        // change the count.
        fs::remove_all("lesson/ball.d");
        fs::create_directory("lesson/ball.d");
        ::chmod("lesson/ball.d", 0777);
    });
}

// A folder copied from a DOS disk: the program takes the upper-case names,
// and so does the check, with the section's own question count.
TEST_F(LessonCheckTest, FilesUnderDosNamesAreTheOnesTheProgramTakes) {
    // Only the upper-case name is left for section 2, so this shows the fallback; section 1 below
    // has both names and shows which one wins.
    fs::rename("lesson/vopros2.txt", "lesson/VOPROS2.TXT");
    test_support::WriteFile("lesson/vopros1.txt", TenQuestions());
    // Empty on purpose: had the check read this file in place of vopros1.txt, it would not report
    // the 10 questions.
    test_support::WriteFile("lesson/VOPROS1.TXT", "");
    test_support::WriteFile("lesson/BALL.TXT", "");
    ::chmod("lesson/BALL.TXT", 0666);
    const test_support::ToolRun run = test_support::RunTool(EXAM_CHECK_PROGRAM, {"lesson"});
    // The error comes from the short section 1 alone. Names in another case give remarks, which do
    // not touch the status.
    EXPECT_EQ(run.status, 1) << "vopros1.txt has 10 of the 20 questions of section 1";
    EXPECT_EQ(WithoutMissingSections(run.out),
              "lesson/VOPROS1.TXT: замечание: программа не читает этот файл, она возьмёт vopros1.txt\n"
              "lesson/vopros1.txt: в файле 10 вопросов, а тест задаёт 20: вместо недостающих вопросов ученик увидит "
              "пустые панели, ответить на них правильно нельзя; допишите вопросы — 1 ошибка\n"
              "lesson/VOPROS2.TXT: замечание: файла vopros2.txt нет, и программа возьмёт этот (имя в другом регистре, "
              "как на дисках DOS)\n"
              "lesson/VOPROS2.TXT: в файле 10 вопросов, тест задаёт 10 — в порядке\n"
              "lesson/BALL.TXT: замечание: файла ball.txt нет, и программа возьмёт этот (имя в другом регистре, как на "
              "дисках DOS)\n"
              "lesson/BALL.TXT: журнал на месте (пустой), дописывать его могут все\n" +
                  Verdict("lesson: папка урока", 1));
}

// A protected lesson: the folder and its files of the group the installed
// exam is setgid to. Here a copy of exam-check sits beside a setgid file
// named exam of the group sys, which only root can hand out.
TEST_F(LessonCheckTest, AProtectedLessonHasTheGroupAndModesTheProgramAccepts) {
    // Points into storage of the C library that a later call to getgrnam or getgrgid may
    // overwrite. The cases below read it up to the end of the test, so make no such call in
    // between.
    const group* sys = ::getgrnam("sys");
    if (::geteuid() != 0 || sys == nullptr) GTEST_SKIP() << "needs root and the group sys";
    // The check finds out about a protected installation from the exam beside it, so it is run
    // from this folder and not from where it was built.
    ASSERT_EQ(::mkdir("bin", 0755), 0);
    fs::copy_file(EXAM_CHECK_PROGRAM, "bin/exam-check");
    // An empty file will do: its group and its setgid bit are what matters here, and it is not
    // run.
    test_support::WriteFile("bin/exam", "");
    // Group first, mode second: on Linux a change of owner or group clears the setgid bit of an
    // executable file, even for root.
    ASSERT_EQ(::chown("bin/exam", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("bin/exam", 02755), 0);
    test_support::WriteFile("lesson/ball.txt", "");
    ASSERT_EQ(::mkdir("lesson/ball.d", 0700), 0);
    for (const char* path : {"lesson", "lesson/vopros2.txt", "lesson/ball.txt", "lesson/ball.d"})
        ASSERT_EQ(::chown(path, 0, sys->gr_gid), 0);
    // 02770 shuts out everyone but the owner and the group. The setgid bit on a folder makes files
    // created in it take its group, here sys.
    ASSERT_EQ(::chmod("lesson/ball.d", 02770), 0);
    // In a protected lesson a sound ball.d gets a line of its own; in an ordinary one it is passed
    // over in silence.
    const std::string pendingSound = "lesson/ball.d: папка результатов на месте\n";
    // A protected lesson with one thing wrong in its group or modes, or none in the first case.
    // Unlike in JournalCase, the expected text includes the verdict, which is worded differently
    // for a protected folder.
    struct ModeCase {
        const char* name;
        mode_t folder, questions, journal;
        // 0, the group root, in the one case where the questions are of a foreign group.
        gid_t questionsGroup;
        int status;
        std::string expected;
    };
    // Each failing case has one error. Where the questions are both of group root and readable to
    // all, they are still reported once, and the one command printed mends both. That case also
    // has the folder at 02755, which brings no finding: students may list the folder, but not
    // change it.
    const std::vector<ModeCase> cases = {
        {"AsExamLessonMakesIt", 02751, 0640, 0660, sys->gr_gid, 0,
         "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа sys)\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — в порядке: тест в ней начнётся и запишет результат в журнал\n"},
        {"JournalEveryoneMayChange", 02751, 0640, 0666, sys->gr_gid, 1,
         "lesson/ball.txt: файл могут менять все (права 0666) — программа его не откроет, и тест не начнётся (ошибка "
         "5); исправьте командой «chgrp sys lesson/ball.txt && chmod 660 lesson/ball.txt»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
        {"QuestionsOfAnotherGroupAndReadableToAll", 02755, 0644, 0660, 0, 1,
         "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа sys)\n"
         "lesson/vopros2.txt: файл не группы sys (а группы root) — программа его не откроет, и тест не начнётся "
         "(ошибка 5); исправьте командой «chgrp sys lesson/vopros2.txt && chmod 640 lesson/vopros2.txt»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
        {"QuestionsReadableToAll", 02751, 0644, 0660, sys->gr_gid, 1,
         "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа sys)\n"
         "lesson/vopros2.txt: файл и правильные ответы в нём может прочитать любой ученик (права 0644) — защищённый "
         "урок их не скрывает; исправьте командой «chgrp sys lesson/vopros2.txt && chmod 640 lesson/vopros2.txt»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
        {"FolderEveryoneMayChange", 02777, 0640, 0660, sys->gr_gid, 1,
         "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа sys)\n"
         "lesson: папку урока могут менять все (права 02777): ученики могут подменить файлы урока, поэтому программа её "
         "не примет, и тест не начнётся (ошибка 5); исправьте командой "
         "«chmod 2751 lesson»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
        {"StudentsCannotEnter", 02750, 0640, 0660, sys->gr_gid, 1,
         "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа sys)\n"
         "lesson: ученики не могут войти в папку урока (права 02750), и тест не начнётся; исправьте "
         "командой «chmod 2751 lesson»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
        {"JournalTheGroupCannotWrite", 02751, 0640, 0640, sys->gr_gid, 1,
         "lesson/ball.txt: у группы sys нет права на чтение и запись этого файла (права 0640) — программа его не откроет, и "
         "тест не начнётся (ошибка 5); исправьте командой «chgrp sys lesson/ball.txt && chmod 660 lesson/ball.txt»\n" +
             pendingSound +
         "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и проверьте папку ещё раз до урока\n"},
    };
    // Each pass sets the group and all three modes anew, so the order of the cases does not
    // matter.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chown("lesson/vopros2.txt", 0, c.questionsGroup), 0);
        ASSERT_EQ(::chmod("lesson", c.folder), 0);
        ASSERT_EQ(::chmod("lesson/vopros2.txt", c.questions), 0);
        ASSERT_EQ(::chmod("lesson/ball.txt", c.journal), 0);
        const test_support::ToolRun run = test_support::RunTool("bin/exam-check", {"lesson"});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(WithoutMissingSections(run.out), std::string(SoundSection) + c.expected);
    }

    // The folder of pending results: missing, another file, or open to the
    // students is what the program refuses at every test's start; one they
    // can list is a remark.
    struct PendingCase {
        const char* name;
        // Makes lesson/ball.d in the state to be tested. The loop has removed the one before, so
        // it starts with nothing there.
        std::function<void()> make;
        int status;
        std::string expected;
    };
    const std::string lacks = "lesson/ball.d: у группы sys нет права создавать файлы в папке результатов";
    const std::string refused = " — программа её не примет, и тест не начнётся (ошибка 3); ";
    // The group and mode that make ball.d acceptable. The same text ends the advice for a folder
    // that must first be made with mkdir.
    const std::string mend = "chgrp sys lesson/ball.d && chmod 2770 lesson/ball.d";
    // Only StudentsMayList leaves the status 0. The link leads to the lesson folder itself, which
    // has the right group, and is refused all the same for being a link. The cases that make a
    // folder set owner, group and mode explicitly, since a folder made inside the setgid lesson
    // takes the group sys by itself.
    const std::vector<PendingCase> pendingCases = {
        {"Missing", [] {}, 1,
         "lesson/ball.d: папки результатов нет — тест не начнётся (ошибка 3); создайте её командой «mkdir lesson/ball.d "
         "&& " + mend + "»\n"},
        {"AFile", [] { test_support::WriteFile("lesson/ball.d", ""); }, 1,
         "lesson/ball.d: это не папка, а файл или символьная ссылка — тест не начнётся (ошибка 3); удалите его и "
         "создайте папку результатов командой «mkdir lesson/ball.d && " + mend + "»\n"},
        {"ALinkToAFolder", [] { ::symlink(".", "lesson/ball.d"); }, 1,
         "lesson/ball.d: это не папка, а файл или символьная ссылка — тест не начнётся (ошибка 3); удалите его и "
         "создайте папку результатов командой «mkdir lesson/ball.d && " + mend + "»\n"},
        {"OfAnotherGroup",
         [] {
             ::mkdir("lesson/ball.d", 0);
             ::chown("lesson/ball.d", 0, 0);
             ::chmod("lesson/ball.d", 02770);
         },
         1,
         lacks + " (группа root, права 02770)" + refused + "исправьте командой «" + mend + "»\n"},
        {"TheGroupCannotWrite",
         [&] {
             ::mkdir("lesson/ball.d", 0);
             ::chown("lesson/ball.d", 0, sys->gr_gid);
             ::chmod("lesson/ball.d", 02750);
         },
         1, lacks + " (группа sys, права 02750)" + refused + "исправьте командой «" + mend + "»\n"},
        {"EveryoneMayWrite",
         [&] {
             ::mkdir("lesson/ball.d", 0);
             ::chown("lesson/ball.d", 0, sys->gr_gid);
             ::chmod("lesson/ball.d", 02777);
         },
         1,
         "lesson/ball.d: в папку результатов могут писать все (группа sys, права 02777)" + refused +
             "исправьте командой «" + mend + "»\n"},
        {"OwnedByOneOutsideTheGroup",
         [&] {
             ::mkdir("lesson/ball.d", 0);
             ::chown("lesson/ball.d", 65534, sys->gr_gid);
             ::chmod("lesson/ball.d", 02770);
         },
         1,
         "lesson/ball.d: владелец папки результатов (nobody) не состоит в группе sys" + refused +
             "передайте её себе командой «sudo chown root lesson/ball.d»\n"},
        {"StudentsMayList",
         [&] {
             ::mkdir("lesson/ball.d", 0);
             ::chown("lesson/ball.d", 0, sys->gr_gid);
             ::chmod("lesson/ball.d", 02775);
         },
         0,
         "lesson/ball.d: замечание: ученики могут войти в папку результатов или увидеть список её файлов (группа sys, "
         "права 02775); закройте её командой «chmod 2770 lesson/ball.d»\n"},
    };
    // The last of the mode cases left the journal at 0640, which is an error. The lesson is made
    // sound again, so that ball.d is the one thing at fault.
    ASSERT_EQ(::chmod("lesson/ball.txt", 0660), 0);
    ASSERT_EQ(::chmod("lesson/vopros2.txt", 0640), 0);
    ASSERT_EQ(::chown("lesson/vopros2.txt", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("lesson", 02751), 0);
    for (const PendingCase& c : pendingCases) {
        SCOPED_TRACE(c.name);
        // Does not follow links: for ALinkToAFolder it removes the link and not the lesson it
        // leads to.
        fs::remove_all("lesson/ball.d");
        c.make();
        const test_support::ToolRun run = test_support::RunTool("bin/exam-check", {"lesson"});
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(WithoutMissingSections(run.out),
                  std::string(SoundSection) +
                      "lesson/ball.txt: журнал на месте (пустой), дописывать его может только программа exam (группа "
                      "sys)\n" + c.expected +
                      (c.status == 0 ? "lesson: папка защищённого урока (группа sys) — в порядке: тест в ней начнётся и "
                                       "запишет результат в журнал\n"
                                     : "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и "
                                       "проверьте папку ещё раз до урока\n"));
        // The command printed makes the folder the program takes.
        if (c.status == 0) continue;
        // Taken from what the tool printed and not from the expected text, so the advice is run
        // just as a teacher would see it.
        const std::size_t at = run.out.find("командой «") + std::string_view("командой «").size();
        const std::string command = run.out.substr(at, run.out.find("»", at) - at);
        // The advice for an owner outside the group goes through sudo; it is compared as text
        // above but not run.
        if (command.starts_with("sudo ")) continue;
        // Meant for AFile and ALinkToAFolder, where the message asks in words for the thing to be
        // deleted first. A new case whose name begins with A would be caught by this as well.
        if (std::string_view(c.name).starts_with("A")) fs::remove("lesson/ball.d");
        const test_support::ToolRun mended = test_support::RunShellLine(command);
        ASSERT_EQ(mended.status, 0) << command << "\n" << mended.err;
        const test_support::ToolRun again = test_support::RunTool("bin/exam-check", {"lesson"});
        // The status is enough here: 0 means that the command has left no error in the lesson.
        EXPECT_EQ(again.status, 0) << command << "\n" << again.out;
    }
    // The last case left the folder open to listing, which is a remark. A sound one is put back
    // for the checks that follow.
    fs::remove_all("lesson/ball.d");
    ASSERT_EQ(::mkdir("lesson/ball.d", 0), 0);
    ASSERT_EQ(::chown("lesson/ball.d", 0, sys->gr_gid), 0);
    ASSERT_EQ(::chmod("lesson/ball.d", 02770), 0);

    // Every other file of the protected lesson students could read is an
    // error: a backup, an editor's swap file, a copy under a DOS name, a
    // report left there. Closed ones and links are no finding.
    ASSERT_EQ(::chmod("lesson", 02751), 0);
    ASSERT_EQ(::chmod("lesson/vopros2.txt", 0640), 0);
    ASSERT_EQ(::chmod("lesson/ball.txt", 0660), 0);
    ASSERT_EQ(::chown("lesson/vopros2.txt", 0, sys->gr_gid), 0);
    // Another file or folder beside the lesson's own, and whether students being able to open it
    // is reported.
    struct CopyCase {
        const char* name;
        mode_t mode;
        // True for a folder, which is created with mkdir and for which the message has other
        // words.
        bool folder;
        std::string error;  // empty: the folder is in order
    };
    // Stands between the path and the path repeated in the command; each case adds both and the
    // closing quote.
    const std::string readable =
        ": этот файл в папке защищённого урока может прочитать любой ученик (права 0644), а в копиях, резервных "
        "копиях и отчётах бывают вопросы, ответы и оценки; закройте его командой «chmod o-rwx ";
    // The name ending in ~ is put in quotes in the printed command, the plain names are not. The
    // last two cases have no rights for others, 0640 and 0750, and must bring no error.
    const std::vector<CopyCase> copies = {
        {"vopros2.txt~", 0644, false, "lesson/vopros2.txt~" + readable + "'lesson/vopros2.txt~'»\n"},
        {"vopros2.bak", 0644, false, "lesson/vopros2.bak" + readable + "lesson/vopros2.bak»\n"},
        {".vopros2.txt.swp", 0644, false, "lesson/.vopros2.txt.swp" + readable + "lesson/.vopros2.txt.swp»\n"},
        {"VOPROS2.TXT", 0644, false, "lesson/VOPROS2.TXT" + readable + "lesson/VOPROS2.TXT»\n"},
        {"razbor.html", 0644, false, "lesson/razbor.html" + readable + "lesson/razbor.html»\n"},
        {"itogi.csv", 0644, false, "lesson/itogi.csv" + readable + "lesson/itogi.csv»\n"},
        {"kopii", 0755, true,
         "lesson/kopii: эту папку в папке защищённого урока может открыть любой ученик (права 0755), а в ней могут "
         "быть копии вопросов, ответы и оценки; закройте её командой «chmod o-rwx lesson/kopii»\n"},
        {"razbor-closed.html", 0640, false, ""},
        {"kopii-closed", 0750, true, ""},
    };
    for (const CopyCase& c : copies) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("lesson/") + c.name;
        if (c.folder)
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        else
            test_support::WriteFile(path, TenQuestions());
        // Set explicitly, as the message prints the mode. For a folder this also drops the setgid
        // bit it took over from the lesson, so that 0755 is what the check sees.
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const test_support::ToolRun run = test_support::RunTool("bin/exam-check", {"lesson"});
        const std::string verdict = c.error.empty()
                                        ? "lesson: папка защищённого урока (группа sys) — в порядке: тест в ней "
                                          "начнётся и запишет результат в журнал\n"
                                        : "lesson: папка защищённого урока (группа sys) — 1 ошибка: исправьте её и "
                                          "проверьте папку ещё раз до урока\n";
        EXPECT_EQ(run.status, c.error.empty() ? 0 : 1) << run.out;
        // Only the end of the output is compared: the error, if there is one, must stand right
        // before the verdict. Lines further up are left to the other cases.
        EXPECT_TRUE(run.out.ends_with(c.error + verdict)) << run.out;
        // A removal that fails must not throw and end the test here. The file has to go before the
        // next case, or the verdict would count two errors.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    // The link leads to a file that everyone can normally read, so the status would be 1 if the
    // check judged the target instead of the link.
    fs::create_symlink("/etc/passwd", "lesson/link");
    EXPECT_EQ(test_support::RunTool("bin/exam-check", {"lesson"}).status, 0) << "a link is no file of the lesson";
    fs::remove("lesson/link");

    // A folder that exam-lesson did not prepare, beside a setgid exam.
    ASSERT_EQ(::mkdir("plain", 0755), 0);
    // The folder gets a journal but no questions, and nothing in it is given the group sys. The
    // check must say that the folder was not prepared, and also end with 2 for want of questions.
    test_support::WriteFile("plain/ball.txt", "");
    const test_support::ToolRun plain = test_support::RunTool("bin/exam-check", {"plain"});
    EXPECT_EQ(plain.status, 2) << "no question file at all";
    EXPECT_NE(plain.out.find("plain: exam здесь установлен с группой sys (защищённая установка), а эта папка не "
                             "подготовлена для неё (например, скопирована командой cp): у учеников тест не начнётся "
                             "(ошибка 5); подготовьте её командой «exam-lesson --group sys plain»\n"),
              std::string::npos)
        << plain.out;
    // The remark for a journal that only its owner can write, as in the case OwnerAlone, suggests
    // a group ucheniki. Beside an exam installed for sys such advice would be wrong.
    EXPECT_EQ(plain.out.find("ucheniki"), std::string::npos) << "no group of students: " << plain.out;

    // A new journal in the folder needs the group and the mode: a new file
    // takes its mode from the umask.
    ASSERT_EQ(::chmod("lesson", 02751), 0);
    ASSERT_EQ(::unlink("lesson/ball.txt"), 0);
    const test_support::ToolRun noJournal = test_support::RunTool("bin/exam-check", {"lesson"});
    EXPECT_EQ(noJournal.status, 1);
    // In an ordinary lesson touch alone is advised; here the group and the mode must follow in the
    // same command.
    EXPECT_NE(noJournal.out.find("lesson/ball.txt: журнала нет — ни один тест не начнётся (ошибка 2); создайте пустой "
                                 "журнал: touch lesson/ball.txt && chgrp sys lesson/ball.txt && chmod 660 lesson/ball.txt\n"),
              std::string::npos)
        << noJournal.out;

    // Someone outside the group, such as a student, cannot read the questions,
    // and is not told to open them to all.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod("lesson", 02751), 0);
    // Closed to others once more, since being refused the reading is the point of this run.
    ASSERT_EQ(::chmod("lesson/vopros2.txt", 0640), 0);
    ASSERT_EQ(::chown("lesson/vopros2.txt", 0, sys->gr_gid), 0);
    // The questions are named directly and not through the folder. The function passed last gives
    // up root in the process that becomes the check, and leaves the test itself as root.
    const test_support::ToolRun outsider = test_support::RunTool("bin/exam-check", {"lesson/vopros2.txt"}, [] {
        // The order matters: once setuid has given root away, the groups can no longer be changed.
        // Dropping the extra groups first makes sure that none of them, sys for one, still opens
        // the file. _exit ends the child without running the exit handlers it has copied from the
        // test.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
    });
    // 99 lies apart from 0, 1 and 2, the statuses the check gives in these tests, so a failed
    // change of user is not taken for a finding.
    ASSERT_NE(outsider.status, 99) << "could not become nobody";
    EXPECT_EQ(outsider.err,
              "lesson/vopros2.txt: не удаётся прочитать: нет права доступа; это файл защищённого урока (группа sys): "
              "проверяет его учитель из этой группы, а право чтения для всех открыло бы ответы ученикам\n");
    // 2 and not 1: the file could not be checked at all, which is different from an error found in
    // it.
    EXPECT_EQ(outsider.status, 2);
}

}  // namespace
