// Preparing a lesson folder: the checks first, then the copies, the journal,
// the folder's own group and mode, and a last look at what students could
// still read.
#include "tools/exam-lesson/lesson.h"
#include "tools/exam-lesson/preparation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "core/lesson_name_match.h"
#include "core/shell_word.h"
#include "tools/common/files.h"
#include "tools/common/new_file.h"
#include "tools/common/students_read.h"
#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/report.h"

namespace examlesson {

// Changes Latin letters only; the bytes of Cyrillic letters in UTF-8 lie outside A to Z and pass
// as they are.
std::string LowerCase(std::string_view name) {
    std::string lower(name);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// At least four octal digits, padded with zeros: mode 0640 gives "0640". The buffer holds seven
// digits and the closing zero.
std::string ModeText(mode_t mode) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode));
    return text.data();
}

// Accepts the name in any case but hands back the lower-case form, or nothing when it is not the
// name of a question file.
std::optional<std::string> QuestionFileName(std::string_view name) {
    std::string lower = LowerCase(name);
    if (exam::SectionOfQuestionFile(lower)) return lower;
    return std::nullopt;
}

// Tells the lesson's own files, in any case of Latin letters, from the rest of the folder.
// WarnAboutLeftovers relies on it to give each entry to one of its two loops.
bool IsLessonName(std::string_view name) {
    return QuestionFileName(name) || LowerCase(name) == exam::JournalName || LowerCase(name) == exam::AnswersName;
}

// Each step runs only when the ones before it succeeded, and the first false ends the run with
// StatusRefused. Faulty questions are another matter: the folder is still set up and listed, and
// the status is StatusFaulty.
int Preparation::Run() {
    // A folder students cannot reach is refused before anything changes.
    if (!FindGroup() || !CheckMembership() || !CollectSources() || !CheckPassage() || !OpenFolder() ||
        !CheckTargets() || !CheckPendingFolder())
        return StatusRefused;
    for (const Source& source : sources_)
        if (!PlaceQuestionFile(source)) return StatusRefused;
    // The answers record is placed only on request; without one its step is skipped and does not
    // count as a failure.
    if (!PlaceAppendedFile(exam::JournalName) || (request_.answers && !PlaceAppendedFile(exam::AnswersName)) ||
        !PlacePendingFolder() || !ProtectFolder())
        return StatusRefused;
    // The files are in place and closed to students either way; a file
    // the program would not take as it should is no ready lesson.
    const std::size_t faulty = CheckPlacedFiles();
    // CheckPlacedFiles has already written its findings by now, which is why the text below can
    // speak of errors listed above.
    out_ << (faulty == 0 ? "Папка урока готова: " : "Папка урока подготовлена, но не готова к уроку: ")
         << request_.folder << " (группа " << request_.group << ", права "
         << ModeText(request_.listable ? ListableFolderMode : FolderMode) << ")\n";
    for (const Source& source : sources_) out_ << "  " << source.target << "  " << ModeText(QuestionMode) << "\n";
    out_ << "  " << exam::JournalName << "  " << ModeText(JournalMode) << "\n";
    if (request_.answers)
        out_ << "  " << exam::AnswersName << "  " << ModeText(JournalMode)
             << "  (запись ответов для exam-journal --questions)\n";
    out_ << "  " << exam::PendingFolderName << "/  " << ModeText(PendingFolderMode)
         << "  (результаты тестов, ещё не перенесённые в журнал)\n";
    if (faulty == 0)
        out_ << "Ученики запускают exam в этой папке. Результаты: "
             << tools::InFolder(request_.folder, exam::JournalName) << "\n";
    else
        out_ << "В файлах вопросов есть ошибки (они перечислены выше): исправьте их, проверьте папку командой "
                "«exam-check " << exam::ShellWord(request_.folder) << "», и только тогда урок можно начинать.\n";
    SaySamplesArePublic();
    WarnAboutLeftovers();
    return faulty == 0 ? StatusDone : StatusFaulty;
}

// The result is false whatever the message, so a step can report and fail in one return statement.
bool Preparation::Refuse(const std::string& message) {
    err_ << "exam-lesson: " << message << "\n";
    return false;
}

// A sample is known by its bytes, compared with the file of the same target name in each samples
// folder. One changed byte makes it a file of its own. It is the source that is read here, not its
// copy in the lesson folder, and a source that cannot be read counts as no sample.
bool Preparation::IsSample(const Source& source) const {
    const tools::FileRead placed = tools::ReadWholeFile(source.path, tools::LargestQuestionFile);
    if (placed.error != 0) return false;
    for (const std::string_view folder : {std::string_view(exam::SamplesFolder), std::string_view(request_.samples)}) {
        if (folder.empty()) continue;
        const tools::FileRead sample =
            tools::ReadWholeFile(tools::InFolder(folder, source.target), tools::LargestQuestionFile);
        if (sample.error == 0 && sample.bytes == placed.bytes) return true;
    }
    return false;
}

// Gathers the names into one notice, parted by commas, and says nothing when no source is a
// sample. It does not affect the status of the run.
void Preparation::SaySamplesArePublic() {
    std::string samples;
    for (const Source& source : sources_)
        if (IsSample(source)) samples += (samples.empty() ? "" : ", ") + source.target;
    if (samples.empty()) return;
    out_ << "Внимание: " << samples
         << " — образцы из пакета exam. Их правильные ответы может прочитать любой, у кого есть пакет, "
            "какие бы права ни были у файлов в папке урока: это урок для пробы, для оценок он не годится. "
            "Для настоящего теста укажите свои файлы вопросов.\n";
}

// Looks at the folder twice: first at names of lesson files, by group, mode and case, then at
// everything else that others can open. It only warns; it changes no file and leaves the status
// alone.
void Preparation::WarnAboutLeftovers() {
    // closedir also closes the descriptor it was given, so the listing gets a duplicate and
    // folderFd_ stays open for fstatat below. The two share one read position, hence the rewind
    // before the first entry.
    const int listFd = ::dup(folderFd_);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(listFd >= 0 ? ::fdopendir(listFd) : nullptr, ::closedir);
    if (!folder) return;
    ::rewinddir(folder.get());
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (!IsLessonName(name)) continue;
        struct stat info {};
        // Looks at the entry itself and not at what a link points to. An entry that cannot be
        // examined, for instance one removed since it was listed, is passed over.
        if (::fstatat(folderFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Reachable means that others may read or write the file, or that it belongs to another
        // group than the lesson's. With the lesson's group, mode 0640 passes and 0644 is reported.
        // A name with capitals is reported even when closed, and that reason is the one given if
        // both hold.
        const bool reachable = (info.st_mode & (S_IROTH | S_IWOTH)) != 0 || info.st_gid != gid_;
        if (reachable || name != LowerCase(name))
            err_ << "exam-lesson: внимание: " << name
                 << (name != LowerCase(name) ? " — имя не в нижнем регистре, в закрытой папке урока exam его не найдёт"
                                             : " — ученики могут его прочитать или изменить")
                 << "; передайте его команде или удалите\n";
    }
    // Any other file students can read here (a backup, a report, a
    // copy) may hold questions, keys or grades.
    for (const tools::OpenEntry& open : tools::OpenToOthers(request_.folder)) {
        // Lesson names were dealt with in the loop above and would otherwise be reported twice;
        // the folder of pending results is the lesson's own.
        if (IsLessonName(open.name) || open.name == exam::PendingFolderName) continue;
        err_ << "exam-lesson: внимание: " << open.name << " — ученики могут " << (open.folder ? "открыть эту папку" : "прочитать этот файл")
             << ", а в копиях и отчётах бывают вопросы, ответы и оценки; закройте "
             << (open.folder ? "её" : "его") << " командой «"
             << tools::CloseCommand({tools::InFolder(request_.folder, open.name)}) << "»\n";
    }
}

// Reads the copies in the lesson folder, not the sources, so the verdict is on what exam will open
// there. Returns the number of files with faults, not of faults: a file with three problems adds
// one.
std::size_t Preparation::CheckPlacedFiles() {
    std::size_t faulty = 0;
    for (const Source& source : sources_) {
        const std::string path = tools::InFolder(request_.folder, source.target);
        const tools::FileRead read = tools::ReadWholeFile(path, tools::LargestQuestionFile);
        const std::optional<std::size_t> section = exam::SectionOfQuestionFile(source.target);
        if (read.error != 0 || !section) continue;
        // The number of questions a test of this section asks goes into the check, so the same
        // file could pass for one section and fail for another.
        const examcheck::BankCheck check =
            examcheck::CheckBank(read.bytes, exam::SectionQuestionCount[static_cast<std::size_t>(*section)]);
        if (check.Sound()) continue;
        ++faulty;
        // Problems outside the test get no line of their own, but the summary line follows for
        // every file that is not sound.
        for (const examcheck::Problem& problem : check.problems)
            if (problem.inTest) err_ << examcheck::ProblemLine(path, problem, check) << "\n";
        err_ << examcheck::SummaryLine(path, check) << "\n";
    }
    return faulty;
}

// The Preparation lives until Run has returned, so whatever it holds is released before the caller
// gets the status.
int PrepareLesson(const LessonRequest& request, std::ostream& out, std::ostream& err) {
    return Preparation(request, out, err).Run();
}

}  // namespace examlesson
