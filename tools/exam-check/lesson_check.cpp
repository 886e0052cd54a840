// The lesson folder's journal and protection, in the teacher's words: what
// would keep a test from starting or from writing its line, and the command
// that mends it.
#include "tools/exam-check/lesson_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/journal_format.h"
#include "core/lesson_modes.h"
#include "core/version.h"
#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "tools/common/files.h"
#include "tools/common/folder_passage.h"
#include "tools/common/installed_group.h"
#include "tools/common/lesson_results.h"
#include "tools/common/plural.h"
#include "tools/common/students_read.h"
#include "tools/exam-check/commands.h"
#include "tools/exam-check/lesson_findings.h"
#include "tools/exam-check/names.h"
#include "tools/exam-check/protection_check.h"
#include "tools/exam-check/question_files.h"
#include "tools/exam-check/status_files.h"

namespace examcheck {

namespace {

using tools::GroupName;

// A lesson file's lines, counted as exam-journal counts them: end-of-file
// marks and empty lines are none, and a mark in an unended last line ends
// it. The pending results beside a lesson's journal count as recorded: they
// are merged first where the journal's lock comes at once, else counted
// from the pending folder (tools/common/lesson_results.h).
struct LessonLines {
    std::size_t lines = 0;
    std::size_t pending = 0;  // of them still in the pending folder
};

// A file that cannot be read, or larger than exam-journal reads, is not counted.
std::optional<LessonLines> JournalLines(const std::string& path, exam::ViewOf of) {
    const tools::Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > tools::LargestJournal)
        return std::nullopt;
    const tools::LessonView view = tools::ReadLessonFile(fd.Get(), path, of, tools::LargestJournal);
    if (view.error != 0) return std::nullopt;
    LessonLines counted{0, view.pending};
    for (std::string_view rest = view.bytes; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (end == std::string_view::npos) line = line.substr(0, line.find(exam::EndOfFileMark));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (line.find_first_not_of(std::string_view("\r\x1A")) != std::string_view::npos) ++counted.lines;
    }
    return counted;
}

// " (пустой)", " (в нём 3 строки)", " (в нём 3 строки; ещё не перенесено из
// ball.d: 1)"; for the answers record, a feminine noun, " (пустая)",
// " (в ней 3 строки)".
std::string JournalContents(const std::string& path, bool feminine = false) {
    const std::optional<LessonLines> counted = JournalLines(path, feminine ? exam::ViewOf::Answers : exam::ViewOf::Journal);
    if (!counted) return "";
    if (counted->lines == 0) return feminine ? " (пустая)" : " (пустой)";
    std::string text = std::string(feminine ? " (в ней " : " (в нём ") + tools::Counted(counted->lines, tools::nouns::Line);
    if (counted->pending > 0)
        text += "; ещё не перенесено из " + std::string(exam::PendingFolderName) + ": " + std::to_string(counted->pending);
    return text + ")";
}

// How long a committed result may wait in the pending folder before it is
// named: any merge (the next test's, every report's) takes it within moments
// unless the journal is held or cannot be written.
constexpr std::time_t LongPending = 10 * 60;

// The pending results left after the counts' merge: damaged files and
// files that cannot be read, never counted, and results that have waited
// long for the journal.
void CheckPendingResults(const std::string& folder, Findings& findings) {
    const std::string pending = InFolder(folder, exam::PendingFolderName);
    const tools::Descriptor fd(::open(pending.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::vector<std::string> names;
    if (fd.Get() < 0 || exam::ListCommitted(fd.Get(), names) != 0) return;
    std::size_t waiting = 0;
    const std::time_t now = std::time(nullptr);
    for (const std::string& name : names) {
        exam::PendingResult result;
        const exam::PendingReadOutcome read = exam::ReadPendingResult(fd.Get(), name, result);
        struct stat info {};
        if (read.kind == exam::PendingRead::Damaged)
            findings.Note(InFolder(pending, name), std::string(tools::DamagedPendingText));
        else if (read.kind == exam::PendingRead::Failed)
            findings.Note(InFolder(pending, name), tools::UnreadablePendingText(read.error));
        else if (read.kind == exam::PendingRead::Whole && ::fstatat(fd.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 now - info.st_mtime > LongPending)
            ++waiting;
    }
    if (waiting > 0)
        findings.Note(pending, "результатов, которые дольше 10 минут ждут переноса в журнал: " + std::to_string(waiting) +
                                   " — журнал держит другая программа или в него "
                                   "не удаётся дописать (нет места на диске, нет права записи); результаты не потеряны — "
                                   "exam-journal и exam-check их учитывают, а перенесёт их в журнал следующий тест, "
                                   "exam-journal или «exam-journal --archive " + ShellWord(folder) + "»");
}

// Every folder above the lesson must let the students pass through it (x):
// others, or the students' group where it is the folder's own. A home of
// mode 0700, Debian's default, keeps them out of every lesson in it.
void CheckPassage(const std::string& folder, std::optional<gid_t> students, Findings& findings) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical(folder, error);
    if (error) return;
    const std::filesystem::path lesson = path;
    while (path.has_relative_path()) {
        const std::filesystem::path below = path;
        path = path.parent_path();
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) continue;
        const bool passable =
            (info.st_mode & S_IXOTH) != 0 || (students && info.st_gid == *students && (info.st_mode & S_IXGRP) != 0);
        if (passable) continue;
        // A closed folder of the teacher's own, not their home, with files
        // others could read by name is kept closed for them: the lesson moves.
        if (const auto example = info.st_uid == ::geteuid() && !tools::IsHomeFolder(path.string())
                                     ? tools::ReachableByName(path.string(), below.string())
                                     : std::nullopt) {
            const std::string lessons = tools::LessonsFolderBeside(path.string());
            findings.Error(path.string(),
                           "ученики не пройдут через эту папку в папку урока (права " + Octal(info.st_mode) +
                               ") — тест не начнётся; не открывайте её для прохода: в ней лежат файлы, которые любой "
                               "ученик сможет прочитать по имени, как только через неё можно будет пройти (например, " +
                               *example + "), — перенесите урок в отдельную папку для уроков" +
                               (below == lesson ? ": «mkdir -p " + ShellWord(lessons) + " && mv " +
                                                      ShellWord(lesson.string()) + " " + ShellWord(lessons) + "/»"
                                                : ", например " + lessons));
            continue;
        }
        // The owner mends it without root: others pass through, but cannot list.
        const bool own = info.st_uid == ::geteuid() || ::geteuid() == 0;
        findings.Error(path.string(), "ученики не пройдут через эту папку в папку урока (права " + Octal(info.st_mode) +
                                          ") — тест не начнётся; исправьте командой «" + (own ? "" : "sudo ") +
                                          "chmod o+x " + ShellWord(path.string()) +
                                          "» (через папку можно будет пройти, но не увидеть список её файлов) или "
                                          "подготовьте урок в другой папке, через которую ученики могут пройти, например /srv/exam");
    }
}

// An ordinary folder's pending results: the students' programs record each
// test in ball.d and merge it into the journal, so they must be able to make
// files in a ball.d that is there and to read the journal's end; otherwise
// the program appends its line straight into the journal, safe on one
// machine only, or its results wait in ball.d unread.
void CheckPendingWriters(const std::string& folder, const std::string& journal,
                         const struct stat& info, Findings& findings) {
    const bool everyone = (info.st_mode & S_IWOTH) != 0;
    const mode_t write = everyone ? (S_IWOTH | S_IXOTH) : (S_IWGRP | S_IXGRP);
    const std::string pending = InFolder(folder, exam::PendingFolderName);
    const std::string make = everyone ? "chmod 777 " + ShellWord(pending)
                                      : "chgrp " + GroupName(info.st_gid) + " " + ShellWord(pending) + " && chmod 2770 " +
                                            ShellWord(pending);
    const std::string oldWay = " — программа будет дописывать строки прямо в журнал, как раньше: это надёжно только "
                               "на одном компьютере, не в сетевой папке; ";
    // A folder students cannot write and without ball.d is the old way the
    // guide describes for one machine; the program makes ball.d where they can.
    struct stat folderInfo {};
    if (::lstat(pending.c_str(), &folderInfo) != 0) {
    } else if (!S_ISDIR(folderInfo.st_mode)) {
        findings.Note(pending, "это не папка, а файл или символьная ссылка" + oldWay + "удалите его и создайте папку "
                               "командой «mkdir " + ShellWord(pending) + " && " + make + "»");
    } else if ((folderInfo.st_mode & (write | (everyone ? S_IROTH : S_IRGRP))) != (write | (everyone ? S_IROTH : S_IRGRP)) ||
               (!everyone && folderInfo.st_gid != info.st_gid)) {
        findings.Note(pending, "ученики не могут создавать файлы в папке результатов (права " + Octal(folderInfo.st_mode) +
                                   ")" + oldWay + "исправьте командой «" + make + "»");
    }
    if ((info.st_mode & (everyone ? S_IROTH : S_IRGRP)) == 0)
        findings.Note(journal, "ученики могут дописывать журнал, но не читать его (права " + Octal(info.st_mode) +
                                   "): их программа пишет результаты прямо в журнал, мимо " +
                                   std::string(exam::PendingFolderName) +
                                   ", как на одном компьютере; на сетевой папке строки с разных компьютеров могут "
                                   "лечь одна на другую — для класса на сетевой папке нужна защищённая установка");
}

// An ordinary folder: the students who may write the journal are those the
// modes let, and they must be able to enter the folder as well.
void CheckJournalWriters(const std::string& folder, const struct stat& place, const std::string& journal,
                         const struct stat& info, Findings& findings) {
    const std::string owner = "владелец (" + tools::UserName(info.st_uid) + ")";
    if ((info.st_mode & 0222) == 0) {
        findings.Error(journal, "в журнал никто не может писать (права " + Octal(info.st_mode) +
                                    ") — тест не начнётся (ошибка 5); дайте право записи группе учеников: chmod 660 " +
                                    ShellWord(journal) + " (или всем: chmod 666 " + ShellWord(journal) + ")");
        return;
    }
    std::string writers;
    if (info.st_mode & S_IWOTH) {
        writers = "могут все";
        if ((place.st_mode & S_IXOTH) == 0)
            findings.Error(journal, "у папки урока нет права входа для всех (права " + Octal(place.st_mode) +
                                        "), и ученики не доберутся до журнала — тест не начнётся; исправьте командой "
                                        "«chmod o+x " + ShellWord(folder) + "»");
        else
            CheckPassage(folder, std::nullopt, findings);
    } else if (info.st_mode & S_IWGRP) {
        writers = "могут " + owner + " и группа " + GroupName(info.st_gid);
        if ((place.st_mode & (S_IXGRP | S_IXOTH)) == 0 || ((place.st_mode & S_IXOTH) == 0 && place.st_gid != info.st_gid))
            findings.Error(journal, "группа " + GroupName(info.st_gid) +
                                        " не может войти в папку урока, и ученики не доберутся до журнала — тест не "
                                        "начнётся; исправьте командой «chgrp " + GroupName(info.st_gid) + " " +
                                        ShellWord(folder) + " && chmod g+x " + ShellWord(folder) + "»");
        else
            CheckPassage(folder, info.st_gid, findings);
    } else {
        writers = "может только " + owner;
        // Beside a setgid exam a group of students is no answer: the folder
        // is named as one exam-lesson did not prepare.
        if (!tools::SetgidExamGroup())
            findings.Note(journal, "журнал может дописывать только его " + owner +
                                       "; если ученики входят в систему под своими именами, тест у них не начнётся "
                                       "(ошибка 5) — дайте право записи их группе командой «sudo chgrp ucheniki " +
                                       ShellWord(journal) + " && chmod 660 " + ShellWord(journal) +
                                       "» (вместо ucheniki — группа учеников)");
    }
    findings.out << journal << ": журнал на месте" << JournalContents(journal) << ", дописывать его " << writers << "\n";
    if (info.st_mode & (S_IWOTH | S_IWGRP)) CheckPendingWriters(folder, journal, info, findings);
}

// A folder of the lab group is a protected lesson: exam-lesson made it so.
std::optional<gid_t> LabGroupOf(const struct stat& place) {
    const std::optional<gid_t> lab = tools::InstalledLabGroup();
    if (!lab || *lab != place.st_gid) return std::nullopt;
    return lab;
}

// The command that makes an empty journal or answers record, and keeps one
// that is there: in a protected lesson of the lab group with mode 0660 (a
// new file's mode comes from the umask, 0644 as a rule, which would open it
// to every student).
std::string EmptyLessonFile(const std::string& path, std::optional<gid_t> lab) {
    const std::string name = ShellWord(path);
    if (!lab) return "touch " + name;
    return "touch " + name + " && chgrp " + GroupName(*lab) + " " + name + " && chmod " +
           Octal(exam::LessonJournalMode).substr(1) + " " + name;
}

// Every other file of a protected lesson that others may read, and every
// folder in it they may open: a backup, an editor's swap file, a name in
// another case, a report or a copy holds question text, keys or results as
// well as the lesson's own files do.
void CheckOtherFiles(const std::string& folder, const std::vector<std::string>& checked, Findings& findings) {
    for (const tools::OpenEntry& entry : tools::OpenToStudents(folder)) {
        if (std::find(checked.begin(), checked.end(), entry.name) != checked.end()) continue;
        const std::string path = InFolder(folder, entry.name);
        const std::string close = "закройте " + std::string(entry.folder ? "её" : "его") + " командой «" +
                                  tools::CloseCommand({path}) + "»";
        if (entry.folder)
            findings.Error(path, "эту папку в папке защищённого урока может открыть любой ученик (права " +
                                     Octal(entry.mode) + "), а в ней могут быть копии вопросов, ответы и оценки; " +
                                     close);
        else
            findings.Error(path, "этот файл в папке защищённого урока может прочитать любой ученик (права " +
                                     Octal(entry.mode) +
                                     "), а в копиях, резервных копиях и отчётах бывают вопросы, ответы и оценки; " +
                                     close);
    }
}

void CheckProtectedFolder(const std::string& folder, const struct stat& place, gid_t lab, Findings& findings) {
    CheckLessonFolderItself(folder, place, lab, findings);
    if (place.st_mode & S_IXOTH) CheckPassage(folder, std::nullopt, findings);
    std::ostream quiet(nullptr);  // the names were noted with the check of each file
    // The files the program takes have their own findings; every other one
    // students can read is an error of its own.
    std::vector<std::string> checked = {std::string(exam::PendingFolderName)};  // looked at on its own
    for (const std::string_view name : {exam::JournalName, exam::AnswersName})
        checked.emplace_back(tools::BaseName(LessonFilePath(folder, name, quiet)));
    for (int section = 1; section <= static_cast<int>(exam::SectionCount); ++section) {
        const std::string path = LessonFilePath(folder, SectionFileName(section), quiet);
        checked.emplace_back(tools::BaseName(path));
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) CheckProtectedFile(path, info, lab, false, findings);
    }
    CheckPendingFolder(folder, lab, findings);
    CheckOtherFiles(folder, checked, findings);
}

// The answers record, when the folder has one: the program keeps it only
// then, and a record it cannot write costs the answers of a test, never its
// result. In a protected lesson it shows the right options, so it is a
// lesson file like the journal.
void CheckAnswersRecord(const std::string& folder, const struct stat& place, Findings& findings) {
    const std::string record = LessonFilePath(folder, exam::AnswersName, findings.out);
    struct stat info {};
    if (::lstat(record.c_str(), &info) != 0) return;
    const std::string lost(RecordLost);
    if (!S_ISREG(info.st_mode)) {
        findings.Note(record, tools::NotRegularFileText() + lost + "удалите его и создайте пустой файл: " +
                                  EmptyLessonFile(record, LabGroupOf(place)));
        return;
    }
    if (const std::optional<gid_t> lab = LabGroupOf(place)) {
        if (CheckProtectedRecord(record, info, *lab, findings))
            findings.out << record << ": запись ответов на месте" << JournalContents(record, true) << "\n";
        return;
    }
    if ((info.st_mode & 0222) == 0)
        findings.Note(record, "в запись ответов никто не может писать (права " + Octal(info.st_mode) + ")" + lost +
                                  "дайте право записи тем же, кто может дописывать журнал");
    else
        findings.out << record << ": запись ответов на месте" << JournalContents(record, true) << "\n";
}

}  // namespace

std::optional<gid_t> ProtectedLessonFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return LabGroupOf(info);
}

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

FolderVerdict CheckLessonFolder(const std::string& folder, std::ostream& out, std::ostream& err) {
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0) {
        err << ShownFolder(folder) << ": не удаётся проверить папку: " << tools::FileErrorText(errno) << "\n";
        return {StatusUnreadable, 1, std::nullopt};
    }
    Findings findings{out};
    const std::string journal = LessonFilePath(folder, exam::JournalName, out);
    const std::string create = "создайте пустой журнал: " + EmptyLessonFile(journal, LabGroupOf(place));
    struct stat info {};
    if (::stat(journal.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            err << journal << ": не удаётся проверить журнал: " << tools::FileErrorText(errno) << "\n";
            return {StatusUnreadable, 1, std::nullopt};
        }
        findings.Error(journal, "журнала нет — ни один тест не начнётся (ошибка 2); " + create);
    } else if (S_ISDIR(info.st_mode)) {
        findings.Error(journal, "это папка, а не журнал — ни один тест не начнётся (ошибка 5); уберите папку и " + create);
    } else if (!S_ISREG(info.st_mode)) {
        findings.Error(journal, tools::NotRegularFileText("канал или устройство") +
                                    " — ни один тест не запишет в него свою строку; удалите его и " + create);
    } else if (const std::optional<gid_t> lab = LabGroupOf(place)) {
        CheckProtectedFile(journal, info, *lab, true, findings);
        if (findings.errors == 0)
            out << journal << ": журнал на месте" << JournalContents(journal)
                << ", дописывать его может только программа exam (группа " << GroupName(*lab) << ")\n";
    } else {
        CheckJournalWriters(folder, place, journal, info, findings);
    }
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > tools::LargestJournal)
        findings.Note(journal, "журнал больше " + std::to_string(tools::LargestJournal / (1024 * 1024)) +
                                   " МБ — exam-journal не составит по нему отчёт; перенесите его строки в архив "
                                   "командой «exam-journal --archive " + ShellWord(journal) + "»");
    CheckAnswersRecord(folder, place, findings);
    const std::string pending = InFolder(folder, exam::PendingFolderName);
    if (const std::size_t stale = UnaccountedStatusFiles(pending, std::time(nullptr)); stale > 0)
        findings.Note(pending, tools::Counted(stale, tools::nouns::File) +
                                   " состояния тестов, которые уже не идут (время теста вышло, а результата нет): "
                                   "их показывает «exam-journal --now», удаляет «exam-journal --archive»");
    // A folder of another group beside a setgid exam: one the program does not take.
    if (const std::optional<gid_t> lab = tools::SetgidExamGroup(); lab && !LabGroupOf(place))
        CheckLessonFolderItself(folder, place, *lab, findings);
    FolderVerdict verdict;
    if (const std::optional<gid_t> lab = LabGroupOf(place)) {
        CheckProtectedFolder(folder, place, *lab, findings);
        verdict.protectedGroup = GroupName(*lab);
    }
    CheckPendingResults(folder, findings);
    verdict.errors = static_cast<std::size_t>(findings.errors);
    verdict.status = findings.errors == 0 ? StatusSound : StatusFaulty;
    return verdict;
}

std::string PrepareCommand(const std::string& folder) {
    std::string command = "exam-lesson ";
    // exam-lesson takes the group the install is named for unless told another.
    if (const std::optional<gid_t> lab = tools::InstalledLabGroup(); lab && GroupName(*lab) != exam::LabGroupName)
        command += "--group " + GroupName(*lab) + " ";
    command += ShellWord(folder);
    std::ostream quiet(nullptr);
    for (int section = 1; section <= static_cast<int>(exam::SectionCount); ++section) {
        const std::string path = LessonFilePath(folder, SectionFileName(section), quiet);
        if (Exists(path)) command += " " + ShellWord(path);
    }
    return command;
}

std::string VerdictLine(const std::string& folder, const FolderVerdict& verdict) {
    std::string line = ShownFolder(folder) + ": ";
    line += verdict.protectedGroup ? "папка защищённого урока (группа " + *verdict.protectedGroup + ")" : "папка урока";
    if (verdict.errors == 0 && verdict.status == StatusSound)
        return line + " — в порядке: тест в ней начнётся и запишет результат в журнал";
    line += " — ";
    line += verdict.errors > 0 ? tools::Counted(verdict.errors, tools::nouns::Error) : "есть ошибки";
    // The pronoun agrees with the count: "1 ошибка: исправьте её".
    return line + (verdict.errors == 1 ? ": исправьте её" : ": исправьте их") + " и проверьте папку ещё раз до урока";
}

}  // namespace examcheck
