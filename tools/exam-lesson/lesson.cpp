// Preparing a lesson folder: the checks first, then the copies, the journal,
// the folder's own group and mode, and a last look at what students could
// still read.
#include "tools/exam-lesson/lesson.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/lesson_modes.h"
#include "core/lesson_name_match.h"
#include "core/limits.h"
#include "tools/common/files.h"
#include "tools/common/folder_passage.h"
#include "tools/common/installed_group.h"
#include "tools/common/new_file.h"
#include "tools/common/students_read.h"
#include "tools/exam-check/bank_check.h"
#include "tools/exam-check/names.h"
#include "tools/exam-check/report.h"

namespace examlesson {

namespace {

namespace fs = std::filesystem;

constexpr mode_t QuestionMode = exam::LessonQuestionMode;
constexpr mode_t JournalMode = exam::LessonJournalMode;
constexpr mode_t FolderMode = exam::LessonFolderMode;
constexpr mode_t ListableFolderMode = exam::ListableLessonFolderMode;
constexpr mode_t PendingFolderMode = exam::LessonPendingFolderMode;

std::string LowerCase(std::string_view name) {
    std::string lower(name);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return lower;
}

// A mode as chmod takes it: 02751 is "2751", 0640 "0640".
std::string ModeText(mode_t mode) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%04o", static_cast<unsigned>(mode));
    return text.data();
}

// "vopros3.txt" for any case of it, nothing for another name.
std::optional<std::string> QuestionFileName(std::string_view name) {
    std::string lower = LowerCase(name);
    if (exam::SectionOfQuestionFile(lower)) return lower;
    return std::nullopt;
}

bool IsLessonName(std::string_view name) {
    return QuestionFileName(name) || LowerCase(name) == exam::JournalName || LowerCase(name) == exam::AnswersName;
}

struct Source {
    std::string path;
    std::string target;  // lower-case name in the folder
};

class Preparation {
public:
    Preparation(const LessonRequest& request, std::ostream& out, std::ostream& err)
        : request_(request), out_(out), err_(err) {}

    int Run() {
        // A folder students cannot reach is refused before anything changes.
        if (!FindGroup() || !CheckMembership() || !CollectSources() || !CheckPassage() || !OpenFolder() ||
            !CheckTargets() || !CheckPendingFolder())
            return StatusRefused;
        for (const Source& source : sources_)
            if (!PlaceQuestionFile(source)) return StatusRefused;
        if (!PlaceAppendedFile(exam::JournalName) || (request_.answers && !PlaceAppendedFile(exam::AnswersName)) ||
            !PlacePendingFolder() || !ProtectFolder())
            return StatusRefused;
        // The files are in place and closed to students either way; a file
        // the program would not take as it should is no ready lesson.
        const std::size_t faulty = CheckPlacedFiles();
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

private:
    bool Refuse(const std::string& message) {
        err_ << "exam-lesson: " << message << "\n";
        return false;
    }

    bool FindGroup() {
        const group* entry = ::getgrnam(request_.group.c_str());
        if (entry == nullptr)
            return Refuse("в системе нет группы " + request_.group +
                          ": защищённая установка exam не сделана.\n"
                          "Попросите администратора установить пакет exam или собрать программу с "
                          "-DEXAM_PROTECTED_INSTALL=ON и выполнить sudo cmake --install (см. руководство учителя, "
                          "«Защищённая установка»).");
        gid_ = entry->gr_gid;
        for (char** member = entry->gr_mem; *member != nullptr; ++member) members_.emplace_back(*member);
        return true;
    }

    // Only a member of the group can give a file to it (chgrp); root can too.
    bool CheckMembership() {
        if (::geteuid() == 0 || tools::InGroup(gid_)) return true;
        const std::string name = tools::UserName(::getuid());
        if (std::find(members_.begin(), members_.end(), name) != members_.end())
            return Refuse("вы (" + name + ") уже записаны в группу " + request_.group +
                          ", но вошли в систему раньше, чем вас записали.\n"
                          "Выйдите из системы и войдите снова (или выполните newgrp " + request_.group +
                          ") и повторите команду.");
        return Refuse("вы (" + name + ") не состоите в группе " + request_.group +
                      ", поэтому файлы урока нельзя передать этой группе и скрыть от учеников.\n"
                      "Попросите администратора добавить вас в группу командой:\n"
                      "  " + tools::AddUserCommand(request_.group) +
                      "\nзатем выйдите из системы, войдите снова и повторите команду.");
    }

    bool CollectSources() {
        std::vector<std::string> paths = request_.files;
        if (paths.empty() && request_.samples.empty())
            return Refuse("не указаны файлы вопросов урока.\n"
                          "Укажите их после папки: " + CommandFor("") + " vopros1.txt …\n"
                          "Образцы из пакета exam для оценок не годятся: их правильные ответы может прочитать "
                          "любой, у кого есть пакет. Урок для пробы из образцов: " +
                          CommandFor("--samples " + exam::ShellWord(std::string(exam::SamplesFolder)) + " "));
        if (paths.empty())
            for (std::size_t n = 1; n <= static_cast<std::size_t>(exam::SectionCount); ++n)
                paths.push_back(tools::InFolder(request_.samples, exam::QuestionFileName(n)));
        for (const std::string& path : paths) {
            const auto target = QuestionFileName(tools::BaseName(path));
            if (!target)
                return Refuse(path + ": файл вопросов должен называться " + std::string(exam::QuestionFileNames.View()) +
                              " (по номеру раздела)");
            for (const Source& other : sources_)
                if (other.target == *target) return Refuse(path + " и " + other.path + " — оба " + *target);
            sources_.push_back({path, *target});
        }
        return true;
    }

    bool OpenFolder() {
        const std::string& folder = request_.folder;
        // Folders above it are made as mkdir -p makes them (~/uroki/9a on a
        // new account), but 0711 whatever the umask: students pass through
        // them to the lesson, cannot list them, and never write in them.
        fs::path above;
        for (const fs::path& part : fs::path(folder).parent_path()) {
            above /= part;
            if (::mkdir(above.c_str(), 0700) == 0) {
                if (::chmod(above.c_str(), 0711) != 0)
                    return Refuse(above.string() + ": не удаётся сменить права: " + tools::FileErrorText(errno));
            } else if (errno != EEXIST) {
                return Refuse(above.string() + ": не удаётся создать папку: " + tools::FileErrorText(errno));
            }
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return Refuse(folder + ": не удаётся создать папку: " + tools::FileErrorText(errno));
        folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folderFd_ < 0) return Refuse(folder + ": не папка или нет доступа: " + tools::FileErrorText(errno));
        struct stat info {};
        if (::fstat(folderFd_, &info) != 0) return Refuse(folder + ": " + tools::FileErrorText(errno));
        if (info.st_uid != ::geteuid())
            return Refuse(folder + ": папка не ваша; урок готовят в своей папке");
        return true;
    }

    // Whether `path` is the very file `there` describes.
    static bool IsFile(const struct stat& there, const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && info.st_dev == there.st_dev && info.st_ino == there.st_ino;
    }

    bool SameFile(int dirFd, const std::string& name, const std::string& path) const {
        struct stat there {};
        return ::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && IsFile(there, path);
    }

    // A copy already there with the same bytes, as when the same lesson is
    // prepared again to mend its modes.
    bool SameContents(const Source& source) const {
        const tools::FileRead there =
            tools::ReadWholeFile(tools::InFolder(request_.folder, source.target), tools::LargestQuestionFile);
        const tools::FileRead given = tools::ReadWholeFile(source.path, tools::LargestQuestionFile);
        return there.error == 0 && given.error == 0 && there.bytes == given.bytes;
    }

    // Nothing is replaced unless asked: a teacher's own questions may stand there.
    bool CheckTargets() {
        std::vector<std::string> present;
        for (const Source& source : sources_) {
            struct stat info {};
            if (::fstatat(folderFd_, source.target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                !IsFile(info, source.path) && !SameContents(source))
                present.push_back(source.target);
        }
        if (present.empty() || request_.force) return true;
        std::string names;
        std::string inFolder;
        for (const std::string& name : present) {
            names += (names.empty() ? "" : ", ") + name;
            inFolder += " " + exam::ShellWord(tools::InFolder(request_.folder, name));
        }
        const bool one = present.size() == 1;
        std::string given;
        for (const std::string& file : request_.files) given += " " + exam::ShellWord(file);
        return Refuse(std::string(one ? "в папке уже есть файл " : "в папке уже есть файлы ") + names + ", и " +
                      (one ? "он отличается от " : "они отличаются от ") +
                      (request_.files.empty() ? "образцов" : one ? "указанного" : "указанных") +
                      ".\nЗаменить: " + CommandFor("--force ") + given +
                      "\nТолько заново выставить группу и права: " + CommandFor("") + inFolder);
    }

    // This request's command line with `extra` options, up to the folder:
    // what a suggestion must repeat to run as printed.
    std::string CommandFor(const std::string& extra) const { return CommandFor(extra, request_.folder); }
    std::string CommandFor(const std::string& extra, const std::string& folder) const {
        std::string command = "exam-lesson " + extra;
        if (request_.listable) command += "--listable ";
        if (request_.group != exam::LabGroupName) command += "--group " + exam::ShellWord(request_.group) + " ";
        if (request_.files.empty() && !request_.samples.empty() && extra.find("--samples") == std::string::npos)
            command += "--samples " + exam::ShellWord(request_.samples) + " ";
        return command + exam::ShellWord(folder);
    }

    // Gives an opened file the lesson's group and mode.
    bool Protect(int fd, const std::string& name, mode_t mode) {
        if (::fchown(fd, static_cast<uid_t>(-1), gid_) != 0 || ::fchmod(fd, mode) != 0)
            return Refuse(name + ": не удаётся сменить группу или права: " + tools::FileErrorText(errno));
        return true;
    }

    std::optional<std::string> ReadQuestionFile(const std::string& path) {
        tools::FileRead read = tools::ReadWholeFile(path, tools::LargestQuestionFile);
        if (read.error == 0) return std::move(read.bytes);
        const std::string largest = std::to_string(tools::LargestQuestionFile / (1024 * 1024));
        Refuse(path + ": " +
               (read.error == tools::FileTooLarge ? "больше " + largest + " МБ — это не файл вопросов"
                                                   : "не удаётся прочитать: " + tools::FileErrorText(read.error)));
        return std::nullopt;
    }

    // A copy under a temporary name that takes the target's place whole, with
    // the group and mode set before anyone could open it.
    bool PlaceQuestionFile(const Source& source) {
        if (SameFile(folderFd_, source.target, source.path)) {
            const tools::Descriptor fd(::openat(folderFd_, source.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            return fd.Get() >= 0 ? Protect(fd.Get(), source.target, QuestionMode)
                              : Refuse(source.target + ": " + tools::FileErrorText(errno));
        }
        const auto bytes = ReadQuestionFile(source.path);
        if (!bytes) return false;
        tools::NewFile form;
        form.replace = tools::NewFile::Replace::Anything;  // what stood there was refused or allowed before
        form.rights = tools::FileRights{QuestionMode, gid_};
        const tools::FileWrite write = tools::WriteWholeFile(folderFd_, source.target, *bytes, form);
        if (write.outcome == tools::WriteOutcome::Written) return true;
        if (write.outcome == tools::WriteOutcome::OtherUsersFile)
            return Refuse(source.target + ": " + tools::OtherUsersFileText(write.owner, "файл вопросов"));
        const std::string error = tools::WriteErrorText(write.error);
        if (write.step == tools::WriteStep::Create)
            return Refuse(source.target + ": не удаётся записать в папку: " + error);
        if (write.step == tools::WriteStep::Protect)
            Refuse(source.target + ": не удаётся сменить группу или права: " + error);
        if (write.step == tools::WriteStep::Write) Refuse(source.target + ": ошибка записи: " + error);
        return Refuse(source.target + ": не записан: " + error);
    }

    // The journal and the answers record are never emptied: what is already
    // in them stays.
    bool PlaceAppendedFile(std::string_view lessonName) {
        const std::string name(lessonName);
        int fd = ::openat(folderFd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) fd = tools::CreateClosedFile(folderFd_, name, {JournalMode, gid_}, O_RDWR);
        const tools::Descriptor journal(fd);
        if (fd < 0) return Refuse(name + ": не удаётся открыть или создать: " + tools::FileErrorText(errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0) return Refuse(name + ": " + tools::FileErrorText(errno));
        if (!S_ISREG(info.st_mode))
            return Refuse(name + ": " + tools::NotRegularFileText("устройство, канал или сокет") +
                          " — группа и права ему не назначаются; удалите его и повторите команду");
        if (info.st_uid != ::geteuid())
            return Refuse(name + ": файл принадлежит другому пользователю (" + tools::UserName(info.st_uid) +
                          ") — группа и права ему не назначаются; удалите его и повторите команду");
        return Protect(fd, name, JournalMode);
    }

    bool NoPendingFolder(const std::string& name) {
        return Refuse(name + ": это не папка, а файл или символьная ссылка — здесь должна быть папка результатов, "
                             "ещё не перенесённых в журнал; удалите его и повторите команду");
    }

    // Something else under the pending folder's name is refused before
    // anything changes.
    bool CheckPendingFolder() {
        const std::string name(exam::PendingFolderName);
        struct stat info {};
        if (::fstatat(folderFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) return true;
        return NoPendingFolder(name);
    }

    // The folder of pending results: the program, with the group, creates
    // and renames files in it; students can neither list nor enter it. Made
    // where missing; one already there (with results not yet merged into
    // the journal, perhaps) keeps what it holds.
    bool PlacePendingFolder() {
        const std::string name(exam::PendingFolderName);
        if (::mkdirat(folderFd_, name.c_str(), 0700) != 0 && errno != EEXIST)
            return Refuse(name + ": не удаётся создать папку: " + tools::FileErrorText(errno));
        const tools::Descriptor pending(
            ::openat(folderFd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (pending.Get() < 0) {
            if (errno == ENOTDIR || errno == ELOOP) return NoPendingFolder(name);
            return Refuse(name + ": не удаётся открыть папку: " + tools::FileErrorText(errno));
        }
        return Protect(pending.Get(), name, PendingFolderMode);
    }

    bool ProtectFolder() {
        return Protect(folderFd_, request_.folder, request_.listable ? ListableFolderMode : FolderMode);
    }

    // Whether the file is one of the package's samples, or a copy of one:
    // its bytes are those of the sample of its section.
    bool IsSample(const Source& source) const {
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

    // The package is anyone's to unpack: a lesson of its samples has its
    // answers open to all, whatever the modes given here.
    void SaySamplesArePublic() {
        std::string samples;
        for (const Source& source : sources_)
            if (IsSample(source)) samples += (samples.empty() ? "" : ", ") + source.target;
        if (samples.empty()) return;
        out_ << "Внимание: " << samples
             << " — образцы из пакета exam. Их правильные ответы может прочитать любой, у кого есть пакет, "
                "какие бы права ни были у файлов в папке урока: это урок для пробы, для оценок он не годится. "
                "Для настоящего теста укажите свои файлы вопросов.\n";
    }

    // Lesson files left from before, or in another case from a DOS disk, that
    // students could still read or change.
    void WarnAboutLeftovers() {
        const int listFd = ::dup(folderFd_);
        const std::unique_ptr<DIR, int (*)(DIR*)> folder(listFd >= 0 ? ::fdopendir(listFd) : nullptr, ::closedir);
        if (!folder) return;
        ::rewinddir(folder.get());
        while (const dirent* entry = ::readdir(folder.get())) {
            const std::string name = entry->d_name;
            if (!IsLessonName(name)) continue;
            struct stat info {};
            if (::fstatat(folderFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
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
            if (IsLessonName(open.name) || open.name == exam::PendingFolderName) continue;
            err_ << "exam-lesson: внимание: " << open.name << " — ученики могут " << (open.folder ? "открыть эту папку" : "прочитать этот файл")
                 << ", а в копиях и отчётах бывают вопросы, ответы и оценки; закройте "
                 << (open.folder ? "её" : "его") << " командой «"
                 << tools::CloseCommand({tools::InFolder(request_.folder, open.name)}) << "»\n";
        }
    }

    // Students must be able to pass through every folder above the lesson
    // (a home of mode 0700, Debian's default, keeps them out). Folders made
    // here get their modes from the umask; those already there are looked at.
    // A closed folder of the teacher's own that is not their home and holds
    // files others could read by name is not to be opened: such a folder is
    // kept closed for what is in it, their question files as a rule, and
    // the lesson goes into a folder of its own beside it.
    bool CheckPassage() {
        std::error_code error;
        fs::path path = fs::weakly_canonical(fs::absolute(request_.folder, error), error);
        if (error) return true;  // OpenFolder says what is wrong with it
        std::string closed;
        std::string mend;
        bool own = true;
        std::optional<fs::path> kept;  // the highest closed folder kept closed for its files
        std::string keptExample;
        while (path.has_relative_path()) {
            const fs::path below = path;
            path = path.parent_path();
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_IXOTH) != 0) continue;
            closed += (closed.empty() ? "" : ", ") + path.string() + " (права " + ModeText(info.st_mode & 07777) + ")";
            mend += (mend.empty() ? "chmod o+x " : " ") + exam::ShellWord(path.string());
            own = own && (info.st_uid == ::geteuid() || ::geteuid() == 0);
            if (info.st_uid != ::geteuid() || tools::IsHomeFolder(path.string())) continue;
            if (const auto example = tools::ReachableByName(path.string(), below.string())) {
                kept = path;
                keptExample = *example;
            }
        }
        if (closed.empty()) return true;
        const std::string refused = "ученики не пройдут в папку урока " + request_.folder + " через " + closed +
                                    " — тест у них не начнётся; папка урока не подготовлена.\n";
        if (kept) return Refuse(refused + KeepClosed(*kept, keptExample));
        return Refuse(refused +
                      (own ? "Откройте проход командой:\n  " + mend
                           : "Попросите администратора открыть проход командой:\n  sudo " + mend) +
                      "\n(через папку можно будет пройти, но не увидеть список её файлов) и повторите команду, "
                      "или подготовьте урок в другой папке, через которую ученики могут пройти.");
    }

    // Why the closed folder stays closed, and the command that prepares the
    // lesson in a folder of lessons beside it instead.
    std::string KeepClosed(const fs::path& closed, const std::string& example) const {
        const fs::path lessons = tools::LessonsFolderBeside(closed.string());
        const std::string folder = (lessons / fs::path(request_.folder).lexically_normal().filename()).string();
        std::string files;
        for (const std::string& file : request_.files) files += " " + exam::ShellWord(file);
        return "Не открывайте проход через " + closed.string() +
               ": в ней лежат файлы, которые любой ученик сможет прочитать по имени, как только через неё можно "
               "будет пройти (например, " + example +
               "; так открылись бы и ваши файлы вопросов с ответами). Подготовьте урок в отдельной папке для "
               "уроков, например:\n  " + CommandFor("", folder) + files;
    }

    // Each question file in the lesson, read as the program reads it for its
    // section: what is wrong, in exam-check's words. Answers the faulty files.
    std::size_t CheckPlacedFiles() {
        std::size_t faulty = 0;
        for (const Source& source : sources_) {
            const std::string path = tools::InFolder(request_.folder, source.target);
            const tools::FileRead read = tools::ReadWholeFile(path, tools::LargestQuestionFile);
            const std::optional<std::size_t> section = exam::SectionOfQuestionFile(source.target);
            if (read.error != 0 || !section) continue;
            const examcheck::BankCheck check =
                examcheck::CheckBank(read.bytes, exam::SectionQuestionCount[static_cast<std::size_t>(*section)]);
            if (check.Sound()) continue;
            ++faulty;
            for (const examcheck::Problem& problem : check.problems)
                if (problem.inTest) err_ << examcheck::ProblemLine(path, problem, check) << "\n";
            err_ << examcheck::SummaryLine(path, check) << "\n";
        }
        return faulty;
    }

    const LessonRequest& request_;
    std::ostream& out_;
    std::ostream& err_;
    gid_t gid_ = 0;
    std::vector<std::string> members_;
    std::vector<Source> sources_;
    int folderFd_ = -1;

public:
    ~Preparation() {
        if (folderFd_ >= 0) ::close(folderFd_);
    }
    Preparation(const Preparation&) = delete;
    Preparation& operator=(const Preparation&) = delete;
};

}  // namespace

int PrepareLesson(const LessonRequest& request, std::ostream& out, std::ostream& err) {
    return Preparation(request, out, err).Run();
}

}  // namespace examlesson
