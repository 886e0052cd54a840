// Preparing a lesson folder: the checks before anything changes, of the
// group, the files given, the passage to the folder and what stands in it.
#include "tools/exam-lesson/preparation.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/file_id.h"
#include "core/lesson_name_match.h"
#include "core/shell_word.h"
#include "core/limits.h"
#include "tools/common/files.h"
#include "tools/common/folder_passage.h"
#include "tools/common/installed_group.h"

namespace examlesson {

// Decides whether a lesson can be prepared and gathers what placing it needs: the group's number,
// the list of question files with their names in the lesson, and an open descriptor of the folder.
// A step answers true to go on, and a refusal is worded through Refuse, whose answer it returns.
// FindGroup comes before CheckMembership, which reads gid_ and members_; CollectSources and
// OpenFolder come before CheckTargets, which compares sources_ with what stands behind folderFd_.
// CheckPassage works from the path alone, so it can judge a folder that does not exist yet, while
// OpenFolder is the step here that makes folders.
bool Preparation::FindGroup() {
    const group* entry = ::getgrnam(request_.group.c_str());
    if (entry == nullptr)
        return Refuse("в системе нет группы " + request_.group +
                      ": защищённая установка exam не сделана.\n"
                      "Попросите администратора установить пакет exam или собрать программу с "
                      "-DEXAM_PROTECTED_INSTALL=ON и выполнить sudo cmake --install (см. руководство учителя, "
                      "«Защищённая установка»).");
    // The record belongs to the C library and a later group lookup may overwrite it, so the number
    // and the names are copied out now. The list ends with a null pointer, and as a rule it lacks
    // users who have the group as their primary one.
    gid_ = entry->gr_gid;
    for (char** member = entry->gr_mem; *member != nullptr; ++member) members_.emplace_back(*member);
    return true;
}

// The rights of the running process decide, not the group's list: a process gets its groups at
// login, so a teacher added a minute ago is on the list and still cannot give files away. The list
// serves to tell the two refusals apart: log in again, or ask to be added.
bool Preparation::CheckMembership() {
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

// Files named on the command line win over the samples folder, which is used when no file is
// named. Each path is paired with the name it will have in the lesson, so later steps need not
// look at the user's spelling again.
bool Preparation::CollectSources() {
    std::vector<std::string> paths = request_.files;
    if (paths.empty() && request_.samples.empty())
        return Refuse("не указаны файлы вопросов урока.\n"
                      "Укажите их после папки: " + CommandFor("") + " vopros1.txt …\n"
                      "Образцы из пакета exam для оценок не годятся: их правильные ответы может прочитать "
                      "любой, у кого есть пакет. Урок для пробы из образцов: " +
                      CommandFor("--samples " + exam::ShellWord(std::string(exam::SamplesFolder)) + " "));
    // Sections count from 1, so the samples are the files numbered 1 to SectionCount in the
    // samples folder.
    if (paths.empty())
        for (std::size_t n = 1; n <= static_cast<std::size_t>(exam::SectionCount); ++n)
            paths.push_back(tools::InFolder(request_.samples, exam::QuestionFileName(n)));
    for (const std::string& path : paths) {
        const auto target = QuestionFileName(tools::BaseName(path));
        if (!target)
            return Refuse(path + ": файл вопросов должен называться " + std::string(exam::QuestionFileNames.View()) +
                          " (по номеру раздела)");
        // Two paths may differ and still land on one name: a/vopros1.txt and b/VOPROS1.TXT both
        // become vopros1.txt, and the second would replace the first without a word.
        for (const Source& other : sources_)
            if (other.target == *target) return Refuse(path + " и " + other.path + " — оба " + *target);
        sources_.push_back({path, *target});
    }
    return true;
}

bool Preparation::OpenFolder() {
    const std::string& folder = request_.folder;
    // Folders above it are made as mkdir -p makes them (~/uroki/9a on a
    // new account), but 0711 whatever the umask: students pass through
    // them to the lesson, cannot list them, and never write in them.
    fs::path above;
    // For /home/t/uroki/9a this visits /, /home, /home/t and /home/t/uroki in turn; for a bare 9a
    // the parent is empty and nothing is visited.
    for (const fs::path& part : fs::path(folder).parent_path()) {
        above /= part;
        if (::mkdir(above.c_str(), 0700) == 0) {
            // chmod is needed because the umask cuts the mode given to mkdir. It is reached just
            // for a folder made a moment ago; one that was already there answers EEXIST and keeps
            // its mode.
            if (::chmod(above.c_str(), 0711) != 0)
                return Refuse(above.string() + ": не удаётся сменить права: " + tools::FileErrorText(errno));
        } else if (errno != EEXIST) {
            return Refuse(above.string() + ": не удаётся создать папку: " + tools::FileErrorText(errno));
        }
    }
    // Made with 0700, the folder stays closed to others while files are being placed, until
    // ProtectFolder gives it the lesson's mode.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(folder + ": не удаётся создать папку: " + tools::FileErrorText(errno));
    // Later steps name files relative to this descriptor, so they keep working on the same folder
    // even if its path is renamed meanwhile. O_NOFOLLOW refuses a symbolic link as the last part
    // of the path. The destructor closes the descriptor.
    folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd_ < 0) return Refuse(folder + ": не папка или нет доступа: " + tools::FileErrorText(errno));
    struct stat info {};
    if (::fstat(folderFd_, &info) != 0) return Refuse(folder + ": " + tools::FileErrorText(errno));
    // Changing a mode or group takes the owner or root. The comparison is strict for root as well:
    // run as root, a folder owned by user 1000 is refused.
    if (info.st_uid != ::geteuid())
        return Refuse(folder + ": папка не ваша; урок готовят в своей папке");
    return true;
}

// stat follows links, so a given path that is a link to the lesson's own file counts as that file.
// A path that cannot be looked up answers false.
bool Preparation::IsFile(const struct stat& there, const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && tui::SameFile(info, there);
}

// The entry in the folder is looked at without following it, so a symbolic link there does not
// pass for the file it points to.
bool Preparation::SameFile(int dirFd, const std::string& name, const std::string& path) const {
    struct stat there {};
    return ::fstatat(dirFd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && IsFile(there, path);
}

// A failed read on either side, a file over the size limit included, counts as different, so such
// a target is not taken for a harmless repeat and needs --force.
bool Preparation::SameContents(const Source& source) const {
    const tools::FileRead there =
        tools::ReadWholeFile(tools::InFolder(request_.folder, source.target), tools::LargestQuestionFile);
    const tools::FileRead given = tools::ReadWholeFile(source.path, tools::LargestQuestionFile);
    return there.error == 0 && given.error == 0 && there.bytes == given.bytes;
}

bool Preparation::CheckTargets() {
    std::vector<std::string> present;
    for (const Source& source : sources_) {
        struct stat info {};
        // A target stands in the way only if it exists, is not the given file itself and holds
        // other bytes. The byte comparison comes last because it reads both files whole.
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
    // Two commands are offered. The first repeats the given files with --force; the second names
    // the files already in the folder, which IsFile then recognises as themselves, so
    // PlaceQuestionFile changes just their group and mode. If CommandFor repeats --samples in the
    // second, CollectSources passes over it because files are named.
    return Refuse(std::string(one ? "в папке уже есть файл " : "в папке уже есть файлы ") + names + ", и " +
                  (one ? "он отличается от " : "они отличаются от ") +
                  (request_.files.empty() ? "образцов" : one ? "указанного" : "указанных") +
                  ".\nЗаменить: " + CommandFor("--force ") + given +
                  "\nТолько заново выставить группу и права: " + CommandFor("") + inFolder);
}

// `extra` is joined as it stands, so it must be empty or end with a space: "--force " with a
// listable request for 9a gives exam-lesson --force --listable 9a. The samples folder is added
// when no files were named, unless `extra` already brings the option.
std::string Preparation::CommandFor(const std::string& extra, const std::string& folder) const {
    std::string command = "exam-lesson " + extra;
    if (request_.listable) command += "--listable ";
    if (request_.group != exam::LabGroupName) command += "--group " + exam::ShellWord(request_.group) + " ";
    if (request_.files.empty() && !request_.samples.empty() && extra.find("--samples") == std::string::npos)
        command += "--samples " + exam::ShellWord(request_.samples) + " ";
    return command + exam::ShellWord(folder);
}

bool Preparation::NoPendingFolder(const std::string& name) {
    return Refuse(name + ": это не папка, а файл или символьная ссылка — здесь должна быть папка результатов, "
                         "ещё не перенесённых в журнал; удалите его и повторите команду");
}

bool Preparation::CheckPendingFolder() {
    const std::string name(exam::PendingFolderName);
    struct stat info {};
    // A missing entry passes, since PlacePendingFolder will make it. The link itself is examined,
    // so even a link to a real folder is refused.
    if (::fstatat(folderFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) return true;
    return NoPendingFolder(name);
}

bool Preparation::CheckPassage() {
    std::error_code error;
    // weakly_canonical resolves links in the part of the path that exists and keeps the rest as
    // written, so the folders checked are those students really pass through, even before the
    // lesson folder is made.
    fs::path path = fs::weakly_canonical(fs::absolute(request_.folder, error), error);
    if (error) return true;  // OpenFolder says what is wrong with it
    std::string closed;
    std::string mend;
    bool own = true;
    std::optional<fs::path> kept;  // the highest closed folder kept closed for its files
    std::string keptExample;
    // Walks from the lesson's parent up to the root: for /home/t/uroki/9a it looks at
    // /home/t/uroki, /home/t, /home and /. The lesson folder itself is left out, as its mode is
    // set later.
    while (path.has_relative_path()) {
        const fs::path below = path;
        path = path.parent_path();
        struct stat info {};
        // Folders still missing are skipped, because OpenFolder makes them passable. The execute
        // bit for others is what counts: 0711 lets students through, 0750 does not.
        if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & S_IXOTH) != 0) continue;
        closed += (closed.empty() ? "" : ", ") + path.string() + " (права " + ModeText(info.st_mode & 07777) + ")";
        mend += (mend.empty() ? "chmod o+x " : " ") + exam::ShellWord(path.string());
        // One closed folder of another owner is enough to turn the advice into a sudo command for
        // the administrator, as the printed chmod covers all of them at once.
        own = own && (info.st_uid == ::geteuid() || ::geteuid() == 0);
        if (info.st_uid != ::geteuid() || tools::IsHomeFolder(path.string())) continue;
        if (const auto example = tools::ReachableByName(path.string(), below.string())) {
            // The walk goes upwards, so a later find replaces an earlier one. The highest must
            // win: a folder beside a lower one would still lie inside the closed one.
            kept = path;
            keptExample = *example;
        }
    }
    if (closed.empty()) return true;
    const std::string refused = "ученики не пройдут в папку урока " + request_.folder + " через " + closed +
                                " — тест у них не начнётся; папка урока не подготовлена.\n";
    // This comes before the chmod advice: opening the passage would let students read the files
    // found there by name.
    if (kept) return Refuse(refused + KeepClosed(*kept, keptExample));
    return Refuse(refused +
                  (own ? "Откройте проход командой:\n  " + mend
                       : "Попросите администратора открыть проход командой:\n  sudo " + mend) +
                  "\n(через папку можно будет пройти, но не увидеть список её файлов) и повторите команду, "
                  "или подготовьте урок в другой папке, через которую ученики могут пройти.");
}

// The suggested lesson keeps the last part of its name, so kurs/../9a becomes 9a inside the
// lessons folder. The question files are repeated with the paths the user gave.
std::string Preparation::KeepClosed(const fs::path& closed, const std::string& example) const {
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

}  // namespace examlesson
