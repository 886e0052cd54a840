/*
 * Runs the stat of each place in a protected lesson through exam::ProtectionFaults and words the
 * faults as findings, with the shell command that mends them. The faults are tested in else-if
 * chains, so where several hold at once a chain reports the first that matches and the order of
 * its branches sets the priority. The stat comes from the caller, except that CheckPendingFolder
 * takes its own and hands it to CheckPendingFolderInfo. The commands are text for the teacher to
 * run; no file is changed here.
 */
#include "tools/exam-check/protection_check.h"

#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/lesson_modes.h"
#include "core/lesson_name_match.h"
#include "core/lesson_protection.h"
#include "tools/common/files.h"
#include "tools/common/installed_group.h"
#include "tools/exam-check/lesson_check.h"
#include "tools/exam-check/names.h"

namespace examcheck {

namespace {

using exam::Fault;
using exam::LessonPlace;
using tools::GroupName;
using tools::UserName;

// The faults of a place for any student: the teacher's tools do not know
// which one will sit down to the test.
exam::Faults FaultsOf(const struct stat& info, LessonPlace place, gid_t lab) {
    return exam::ProtectionFaults(info, place, lab, std::nullopt);
}

// The command that gives the running teacher what stands at `path`.
std::string TakeOver(const std::string& path) { return "sudo chown " + UserName(::getuid()) + " " + ShellWord(path); }

// Group and mode are set together, so the same command serves whichever of the two is wrong. The
// path goes through ShellWord both times because the teacher pastes the line into a shell. The
// first character of Octal's text is dropped for chmod, while the messages show that text whole.
std::string ProtectCommand(const std::string& pending, gid_t lab) {
    return "chgrp " + GroupName(lab) + " " + ShellWord(pending) + " && chmod " +
           Octal(exam::LessonPendingFolderMode).substr(1) + " " + ShellWord(pending);
}

}  // namespace

void CheckLessonFolderItself(const std::string& folder, const struct stat& place, gid_t lab, Findings& findings) {
    const exam::Faults faults = FaultsOf(place, LessonPlace::LessonFolder, lab);
    // A folder of another group gets this one finding and the function returns: the advice is to
    // prepare the folder as a whole, so separate remarks on its mode and owner would only distract
    // from it.
    if (faults.Has(Fault::NotTheLabGroup)) {
        findings.Error(ShownFolder(folder), "exam здесь установлен с группой " + GroupName(lab) +
                                                " (защищённая установка), а эта папка не подготовлена для неё "
                                                "(например, скопирована командой cp): у учеников тест не начнётся "
                                                "(ошибка 5); подготовьте её командой «" + PrepareCommand(folder) + "»");
        return;
    }
    // Sets the whole mode and not single bits, so it answers each of the three mode faults below.
    const std::string mend =
        "исправьте командой «chmod " + Octal(exam::LessonFolderMode).substr(1) + " " + ShellWord(folder) + "»";
    // At most one finding about the mode. A folder that everybody may write and that also lacks
    // setgid gets the error alone, and the chmod it names mends both.
    if (faults.Has(Fault::WritableByAll))
        findings.Error(ShownFolder(folder), "папку урока могут менять все (права " + Octal(place.st_mode) +
                                   "): ученики могут подменить файлы урока, поэтому программа её не примет, и тест не начнётся "
                                   "(ошибка 5); " + mend);
    else if (faults.Has(Fault::ClosedToStudents))
        findings.Error(ShownFolder(folder), "ученики не могут войти в папку урока (права " + Octal(place.st_mode) +
                                   "), и тест не начнётся; " + mend);
    else if (faults.Has(Fault::NoGroupForNewFiles))
        findings.Note(ShownFolder(folder), "у папки урока нет бита setgid (права " + Octal(place.st_mode) +
                                  "), и новые файлы в ней получат не группу " + GroupName(lab) + "; " +
                                  mend);
    // Stands outside the chain above because chmod cannot change an owner: a folder with a bad
    // mode and a foreign owner gets two findings, each with its own command.
    if (faults.Has(Fault::OwnerNotATeacher))
        findings.Error(ShownFolder(folder), "владелец папки урока (" + UserName(place.st_uid) + ") не состоит в группе " +
                                                GroupName(lab) + " — программа её не примет, и тест не начнётся "
                                                "(ошибка 5); передайте её себе командой «" + TakeOver(folder) + "»");
}

// The folder of pending results of a protected lesson: the program, with
// the lab group, creates and renames the tests' result files in it, so the
// group must be able to write it and no student may: the program refuses
// it otherwise, at the start of every test (error 3), as it refuses a
// missing one. Students should not even list it.
void CheckPendingFolder(const std::string& folder, gid_t lab, Findings& findings) {
    const std::string pending = InFolder(folder, exam::PendingFolderName);
    struct stat info {};
    // With lstat a symbolic link in the folder's place is judged as a link, not by the folder it
    // points to. The branches below read errno, so no other call may come between this one and
    // them.
    if (::lstat(pending.c_str(), &info) == 0) {
        CheckPendingFolderInfo(pending, info, lab, findings);
    } else if (errno == ENOENT) {
        // A missing folder has a plain remedy. The mkdir is joined to the protecting commands by
        // &&, so if it fails they are not run on a folder that is not there.
        findings.Error(pending, "папки результатов нет — тест не начнётся (ошибка 3); создайте её командой «mkdir " +
                                    ShellWord(pending) + " && " + ProtectCommand(pending, lab) + "»");
    } else {
        // Other failures, such as no right to search the lesson folder, do not tell whether the
        // results folder exists, so the system's reason is given and no command is offered.
        findings.Error(pending, "не удаётся проверить папку результатов: " + tools::FileErrorText(errno));
    }
}

// Expects the result of lstat, as a stat that followed a link would hide it from the NotAFolder
// test. Each path through the function gives one message: an error, a note, or the line that the
// folder is in place, which goes straight to findings.out.
void CheckPendingFolderInfo(const std::string& pending, const struct stat& info, gid_t lab, Findings& findings) {
    const std::string group = GroupName(lab);
    const std::string protect = ProtectCommand(pending, lab);
    // Ends with "; ", so a remedy has to follow wherever it is used.
    const std::string refused = " — программа её не примет, и тест не начнётся (ошибка 3); ";
    const exam::Faults faults = FaultsOf(info, LessonPlace::PendingFolder, lab);
    // Comes before the rights, which mean something else on a file or a link. The advice is to
    // remove what is there first, since mkdir fails while the name is taken.
    if (faults.Has(Fault::NotAFolder)) {
        findings.Error(pending, "это не папка, а файл или символьная ссылка — тест не начнётся (ошибка 3); удалите его "
                                "и создайте папку результатов командой «mkdir " + ShellWord(pending) + " && " +
                                protect + "»");
        return;
    }
    const std::string rights = " (группа " + GroupName(info.st_gid) + ", права " + Octal(info.st_mode) + ")";
    // Two faults share a message because in both cases the lab group cannot create files here, and
    // ProtectCommand mends both. Faults that stop the test come first and are errors; a folder
    // merely open to students comes last and is a note. As one fault is named at a time, another
    // may show up only when the check is run again after mending.
    if (faults.Has(Fault::NotTheLabGroup) || faults.Has(Fault::ClosedToTheGroup))
        findings.Error(pending, "у группы " + group + " нет права создавать файлы в папке результатов" + rights +
                                    refused + "исправьте командой «" + protect + "»");
    else if (faults.Has(Fault::WritableByAll))
        findings.Error(pending, "в папку результатов могут писать все" + rights + refused + "исправьте командой «" +
                                    protect + "»");
    else if (faults.Has(Fault::OwnerNotATeacher))
        findings.Error(pending, "владелец папки результатов (" + UserName(info.st_uid) + ") не состоит в группе " +
                                    group + refused + "передайте её себе командой «" + TakeOver(pending) + "»");
    else if (faults.Has(Fault::OpenToStudents))
        findings.Note(pending, "ученики могут войти в папку результатов или увидеть список её файлов" + rights +
                                   "; закройте её командой «chmod " + Octal(exam::LessonPendingFolderMode).substr(1) +
                                   " " + ShellWord(pending) + "»");
    else
        findings.out << pending << ": папка результатов на месте\n";
}

// A protected lesson file: of the lab group, which must read it (and write
// it, for the journal), that others may not change, and a teacher's; question
// files that others may read give the answers away.
void CheckProtectedFile(const std::string& path, const struct stat& info, gid_t lab, bool journal, Findings& findings) {
    // The `journal` flag picks the mode here, the place whose rules FaultsOf applies, and the
    // words about reading or writing further down; the three have to agree, or the command would
    // not mend what the message names.
    const mode_t wanted = journal ? exam::LessonJournalMode : exam::LessonQuestionMode;
    const std::string mend = "исправьте командой «chgrp " + GroupName(lab) + " " + ShellWord(path) +
                             " && chmod " + Octal(wanted).substr(1) + " " + ShellWord(path) + "»";
    const std::string refused = " — программа его не откроет, и тест не начнётся (ошибка 5); ";
    const exam::Faults faults = FaultsOf(info, journal ? LessonPlace::Journal : LessonPlace::QuestionFile, lab);
    // The group is tested before its rights, since the group bits say nothing of the lab while the
    // file belongs to another group. OpenToStudents comes last, so it is reported for a file with
    // none of the faults above. It is an error here, unlike for the pending folder, because the
    // contents themselves can be read.
    if (faults.Has(Fault::NotTheLabGroup))
        findings.Error(path, "файл не группы " + GroupName(lab) + " (а группы " +
                                 GroupName(info.st_gid) + ")" + refused + mend);
    else if (faults.Has(Fault::ClosedToTheGroup))
        findings.Error(path, "у группы " + GroupName(lab) +
                                 (journal ? " нет права на чтение и запись этого файла" : " нет права на чтение этого файла") +
                                 " (права " + Octal(info.st_mode) + ")" + refused + mend);
    else if (faults.Has(Fault::WritableByAll))
        findings.Error(path, "файл могут менять все (права " + Octal(info.st_mode) + ")" + refused + mend);
    else if (faults.Has(Fault::OwnerNotATeacher))
        findings.Error(path, "владелец файла (" + UserName(info.st_uid) + ") не состоит в группе " + GroupName(lab) +
                                 " — он может изменить файл, а у него самого программа файл не откроет; передайте "
                                 "файл себе командой «" + TakeOver(path) + "»");
    else if (faults.Has(Fault::OpenToStudents))
        findings.Error(path, std::string(journal ? "журнал с оценками" : "файл и правильные ответы в нём") +
                                 " может прочитать любой ученик (права " + Octal(info.st_mode) +
                                 ") — защищённый урок их не скрывает; " + mend);
}

// True means that none of the faults tested here was found and nothing was added to the findings.
// Each fault branch adds one finding and then reaches the false at the end.
bool CheckProtectedRecord(const std::string& record, const struct stat& info, gid_t lab, Findings& findings) {
    // The mode is written out here as 660 and in the note below as 0660, so the two have to be
    // changed together.
    const std::string mend = "исправьте командой «chgrp " + GroupName(lab) + " " + ShellWord(record) +
                             " && chmod 660 " + ShellWord(record) + "»";
    const exam::Faults faults = FaultsOf(info, LessonPlace::AnswersRecord, lab);
    // Openness to students is tested first, unlike in CheckProtectedFile, because it is the one
    // error here: the other faults cost the saving of answers, while results still reach the
    // journal, so they are notes. A record that is both open and of the wrong group is reported as
    // open, and the same command mends both.
    if (faults.Has(Fault::OpenToStudents))
        findings.Error(record, "запись ответов, где видны верные варианты, может прочитать любой ученик (права " +
                                   Octal(info.st_mode) + "); " + mend);
    else if (faults.Has(Fault::NotTheLabGroup) || faults.Has(Fault::ClosedToTheGroup) ||
             faults.Has(Fault::WritableByAll))
        findings.Note(record, "запись ответов не группы " + GroupName(lab) + " с правами 0660 (группа " +
                                  GroupName(info.st_gid) + ", права " + Octal(info.st_mode) + ")" +
                                  std::string(RecordLost) + mend);
    else if (faults.Has(Fault::OwnerNotATeacher))
        findings.Note(record, "владелец записи ответов (" + UserName(info.st_uid) + ") не состоит в группе " +
                                  GroupName(lab) + " — он может изменить запись, а у него самого ответы тестов не "
                                  "будут сохраняться; передайте её себе командой «" + TakeOver(record) + "»");
    else
        return true;
    return false;
}

}  // namespace examcheck
