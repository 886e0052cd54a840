/*
 * Reduces the files read to their folders, asks for each folder what students can read in it, and
 * writes one warning line with the names and the commands to run. A folder with nothing open adds
 * no output.
 */
#include "tools/exam-journal/open_lesson.h"

#include <algorithm>

#include "core/shell_word.h"
#include "tools/common/files.h"
#include "tools/common/students_read.h"

namespace examjournal {

void WarnOfOpenLessonFiles(const std::vector<std::string>& filesRead, std::ostream& out) {
    std::vector<std::string> folders;
    for (const std::string& file : filesRead) {
        const std::string folder = tools::FolderOf(file);
        // A journal and an answers record may share a folder; keeping each folder once, in the
        // order first met, avoids repeating its warning.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
        const std::vector<tools::OpenEntry> open = tools::OpenToStudents(folder);
        if (open.empty()) continue;
        std::string names;
        std::vector<std::string> paths;
        for (const tools::OpenEntry& entry : open) {
            names += (names.empty() ? "" : ", ") + exam::ShellWord(entry.name);
            paths.push_back(tools::InFolder(folder, entry.name));
        }
        out << "Внимание: в папке защищённого урока " << tools::ShownFolder(folder)
            << " ученики могут прочитать: " << names << " — там могут быть вопросы, ответы и оценки; закройте "
            << "командой «" << tools::CloseCommand(paths) << "» и проверьте папку: exam-check "
            << exam::ShellWord(folder) << "\n";
    }
}

}  // namespace examjournal
