// The lesson folder's journal and protection, in the teacher's words: what
// would keep a test from starting or from writing its line, and the command
// that mends it.
#include "tools/exam-check/lesson_check.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>

#include "core/journal_format.h"
#include "core/lesson_modes.h"
#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "tools/common/files.h"
#include "tools/common/installed_group.h"
#include "tools/common/plural.h"
#include "tools/exam-check/commands.h"
#include "tools/exam-check/names.h"

namespace examcheck {

namespace {

std::string Octal(mode_t mode) {
    std::string text;
    mode &= 07777;
    for (int shift = mode > 0777 ? 9 : 6; shift >= 0; shift -= 3) text += static_cast<char>('0' + ((mode >> shift) & 7));
    return "0" + text;
}

using tools::GroupName;

// Findings of one folder, counted for its summary.
struct Findings {
    std::ostream& out;
    int errors = 0;

    void Error(const std::string& path, const std::string& text) {
        out << path << ": " << text << "\n";
        ++errors;
    }
    void Note(const std::string& path, const std::string& text) { out << path << ": замечание: " << text << "\n"; }
};

// The lines of a journal, when it can be read; a journal larger than any
// question file is not counted.
std::optional<std::size_t> JournalLines(const std::string& path) {
    const tools::FileRead file = tools::ReadWholeFile(path, tools::LargestQuestionFile);
    if (file.error != 0) return std::nullopt;
    return static_cast<std::size_t>(std::count(file.bytes.begin(), file.bytes.end(), '\n'));
}

std::string JournalContents(const std::string& path) {
    const std::optional<std::size_t> lines = JournalLines(path);
    if (!lines) return "";
    if (*lines == 0) return " (пустой)";
    return " (в нём " + tools::Counted(*lines, tools::nouns::Line) + ")";
}

// An ordinary folder: the students who may write the journal are those the
// modes let, and they must be able to enter the folder as well.
void CheckJournalWriters(const std::string& folder, const struct stat& place, const std::string& journal,
                         const struct stat& info, Findings& findings) {
    const std::string owner = "владелец (" + tools::UserName(info.st_uid) + ")";
    if ((info.st_mode & 0222) == 0) {
        findings.Error(journal, "в журнал никто не может писать (права " + Octal(info.st_mode) +
                                    ") — тест не начнётся (ошибка 5); дайте право записи группе учеников: chmod 620 " +
                                    ShellWord(journal) + " (или всем: chmod 622 " + ShellWord(journal) + ")");
        return;
    }
    std::string writers;
    if (info.st_mode & S_IWOTH) {
        writers = "могут все";
        if ((place.st_mode & S_IXOTH) == 0)
            findings.Note(journal, "у папки урока нет права входа для всех (права " + Octal(place.st_mode) +
                                       "), и ученики не доберутся до журнала; исправит: chmod o+x " + ShellWord(folder));
    } else if (info.st_mode & S_IWGRP) {
        writers = "могут " + owner + " и группа " + GroupName(info.st_gid);
        if ((place.st_mode & S_IXGRP) == 0 || place.st_gid != info.st_gid)
            findings.Note(journal, "группа " + GroupName(info.st_gid) +
                                       " не может войти в папку урока, и ученики не доберутся до журнала; исправит: "
                                       "chgrp " + GroupName(info.st_gid) + " " + ShellWord(folder) + " и chmod g+x " +
                                       ShellWord(folder));
    } else {
        writers = "может только " + owner;
        // Beside a setgid exam a group of students is no answer: the folder
        // is named as one exam-lesson did not prepare.
        if (!tools::SetgidExamGroup())
            findings.Note(journal, "журнал может дописывать только его " + owner +
                                       "; если ученики входят в систему под своими именами, тест у них не начнётся "
                                       "(ошибка 5) — дайте право записи их группе: chgrp ucheniki " +
                                       ShellWord(journal) + " и chmod 620 " + ShellWord(journal) +
                                       " (вместо ucheniki — группа учеников)");
    }
    findings.out << journal << ": журнал на месте" << JournalContents(journal) << ", дописывать его " << writers << "\n";
}

// A protected lesson file: of the lab group, which must read it (and write
// it, for the journal), and that others may not change; question files that
// others may read give the answers away.
void CheckProtectedFile(const std::string& path, const struct stat& info, gid_t lab, bool journal,
                        Findings& findings) {
    const mode_t wanted = journal ? exam::LessonJournalMode : exam::LessonQuestionMode;
    const std::string mend = "исправит: chgrp " + GroupName(lab) + " " + ShellWord(path) +
                             " и chmod " + Octal(wanted).substr(1) + " " + ShellWord(path);
    const std::string refused = " — программа его не откроет, и тест не начнётся (ошибка 5); ";
    if (info.st_gid != lab)
        findings.Error(path, "файл не группы " + GroupName(lab) + " (а группы " +
                                 GroupName(info.st_gid) + ")" + refused + mend);
    else if ((info.st_mode & S_IRGRP) == 0 || (journal && (info.st_mode & S_IWGRP) == 0))
        findings.Error(path, std::string("группе ") + GroupName(lab) +
                                 (journal ? " не дано право читать и писать файл" : " не дано право читать файл") +
                                 " (права " + Octal(info.st_mode) + ")" + refused + mend);
    else if (info.st_mode & S_IWOTH)
        findings.Error(path, "файл могут менять все (права " + Octal(info.st_mode) + ")" + refused + mend);
    else if (info.st_mode & S_IROTH)
        findings.Note(path, std::string(journal ? "журнал с оценками" : "файл и правильные ответы в нём") +
                                " могут прочитать все (права " + Octal(info.st_mode) + "); " + mend);
}

// A folder of the lab group is a protected lesson: exam-lesson made it so.
std::optional<gid_t> LabGroupOf(const struct stat& place) {
    const std::optional<gid_t> lab = tools::InstalledLabGroup();
    if (!lab || *lab != place.st_gid) return std::nullopt;
    return lab;
}

void CheckProtectedFolder(const std::string& folder, const struct stat& place, gid_t lab, Findings& findings) {
    const std::string mend = "исправит: chmod " + Octal(exam::LessonFolderMode).substr(1) + " " + ShellWord(folder);
    if (place.st_mode & S_IWOTH)
        findings.Error(ShownFolder(folder), "папку урока могут менять все (права " + Octal(place.st_mode) +
                                   "), и ученики могут подменить файлы урока; " + mend);
    else if ((place.st_mode & S_IXOTH) == 0)
        findings.Error(ShownFolder(folder), "ученики не могут войти в папку урока (права " + Octal(place.st_mode) +
                                   "), и тест не начнётся; " + mend);
    else if ((place.st_mode & S_ISGID) == 0)
        findings.Note(ShownFolder(folder), "у папки урока нет бита setgid (права " + Octal(place.st_mode) +
                                  "), и новые файлы в ней получат не группу " + GroupName(lab) + "; " +
                                  mend);
    std::ostream quiet(nullptr);  // the names were noted with the check of each file
    for (int section = 1; section <= static_cast<int>(exam::SectionCount); ++section) {
        const std::string path = LessonFilePath(folder, SectionFileName(section), quiet);
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) CheckProtectedFile(path, info, lab, false, findings);
    }
}

}  // namespace

std::optional<std::string> ProtectedLessonGroup(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !LabGroupOf(info)) return std::nullopt;
    return GroupName(info.st_gid);
}

std::string LessonFilePath(const std::string& folder, std::string_view name, std::ostream& out) {
    const exam::NameMatches matches = exam::MatchLessonName(folder.c_str(), name);
    const exam::LessonFileName taken = exam::TakenName(matches, name);
    if (taken.View() != name)
        out << InFolder(folder, taken) << ": замечание: файла " << name
            << " нет, и программа возьмёт этот (имя в другом регистре, как на дисках DOS)\n";
    for (std::size_t i = exam::FirstUnread(matches); i < matches.count; ++i)
        out << InFolder(folder, matches.names[i]) << ": замечание: программа не читает этот файл, она возьмёт "
            << taken.View() << "\n";
    return InFolder(folder, taken);
}

int CheckLessonFolder(const std::string& folder, std::ostream& out, std::ostream& err) {
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0) {
        err << ShownFolder(folder) << ": не удаётся проверить папку: " << tools::FileErrorText(errno) << "\n";
        return StatusUnreadable;
    }
    Findings findings{out};
    const std::string journal = LessonFilePath(folder, exam::JournalName, out);
    // In a protected lesson folder a new file takes the group from the
    // folder, but its mode from the umask: the program needs 0660.
    const std::string create = "создайте пустой журнал: touch " + ShellWord(journal) +
                               (LabGroupOf(place) ? " && chmod 660 " + ShellWord(journal) : std::string());
    struct stat info {};
    if (::stat(journal.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            err << journal << ": не удаётся проверить журнал: " << tools::FileErrorText(errno) << "\n";
            return StatusUnreadable;
        }
        findings.Error(journal, "журнала нет — ни один тест не начнётся (ошибка 2); " + create);
    } else if (S_ISDIR(info.st_mode)) {
        findings.Error(journal, "это папка, а не журнал — ни один тест не начнётся (ошибка 5); уберите папку и " + create);
    } else if (!S_ISREG(info.st_mode)) {
        findings.Error(journal, "это не обычный файл, а канал или устройство — ни один тест не запишет в него свою "
                                "строку; удалите его и " + create);
    } else if (const std::optional<gid_t> lab = LabGroupOf(place)) {
        CheckProtectedFile(journal, info, *lab, true, findings);
        if (findings.errors == 0)
            out << journal << ": журнал на месте" << JournalContents(journal)
                << ", дописывать его может только программа exam (группа " << GroupName(*lab) << ")\n";
    } else {
        CheckJournalWriters(folder, place, journal, info, findings);
    }
    if (const std::optional<gid_t> lab = tools::SetgidExamGroup(); lab && !LabGroupOf(place))
        findings.Note(ShownFolder(folder), "exam здесь установлен с группой " + GroupName(*lab) +
                                               " (защищённая установка), а эта папка не подготовлена для неё: "
                                               "у учеников не из группы тест не начнётся (ошибка 5); урок готовит "
                                               "учитель командой exam-lesson " + ShellWord(folder));
    if (const std::optional<gid_t> lab = LabGroupOf(place)) {
        CheckProtectedFolder(folder, place, *lab, findings);
        out << ShownFolder(folder) << ": папка защищённого урока (группа " << GroupName(*lab) << ") — "
            << (findings.errors == 0 ? "в порядке" : tools::Counted(static_cast<std::size_t>(findings.errors), tools::nouns::Error))
            << "\n";
    }
    return findings.errors == 0 ? StatusSound : StatusFaulty;
}

}  // namespace examcheck
