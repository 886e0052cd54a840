#include "tools/exam-journal/now_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>
#include <string_view>

#include "core/lesson_name_match.h"
#include "tools/common/files.h"
#include "tools/common/number.h"
#include "tools/common/section_words.h"
#include "tools/exam-journal/commands.h"
#include "tools/exam-journal/now_text.h"
#include "tools/exam-journal/now_view.h"
#include "tools/exam-journal/now_watch.h"

namespace examjournal {

namespace {

constexpr std::string_view NowOption = "--now";

constexpr std::array<tools::OptionForm, 4> NowOptions = {{
    {NowOption},
    {"--watch"},
    {"--class", "", true},
    {"--section", "", true},
}};

// A journal given instead of its folder stands for the folder.
std::string LessonFolderOf(const std::string& given) {
    struct stat info {};
    if (::stat(given.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return tools::FolderOf(given);
    return given;
}

}  // namespace

bool AsksForNow(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") return false;
        if (word == NowOption) return true;
    }
    return false;
}

NowCommand ParseNow(int argc, char** argv) {
    NowRequest request;
    bool folderGiven = false;
    for (const tools::CommandWord& word : tools::SplitCommandLine(argc, argv, NowOptions, false)) {
        if (const auto common = tools::CommonRequest<NowCommand>(word)) {
            if (std::holds_alternative<tools::BadCommand>(*common))
                return tools::BadCommand{std::get<tools::BadCommand>(*common).message +
                                         " (с --now сочетаются только --watch, --class и --section)"};
            return *common;
        }
        if (word.kind == tools::CommandWord::Kind::Operand) {
            if (folderGiven) return tools::BadCommand{"--now показывает одну папку урока"};
            request.folder = LessonFolderOf(std::string(word.text));
            folderGiven = true;
            continue;
        }
        const std::string_view name = word.option->name;
        if (name == NowOption) continue;
        if (name == "--watch") {
            request.watch = true;
            continue;
        }
        if (!word.value) return tools::ValueMissing(word);
        if (name == "--class") {
            request.selection.classes.emplace_back(*word.value);
        } else if (const auto section = tools::NumberInRange(*word.value, 1, exam::SectionCount)) {
            request.selection.sections.push_back(*section);
        } else {
            return tools::BadCommand{"--section: нужен номер раздела " + std::string(tools::SectionNumbersInWords.View())};
        }
    }
    return request;
}

int RunNow(const NowRequest& request, std::ostream& out, std::ostream& err) {
    struct stat folder {};
    if (::stat(request.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        err << "exam-journal: " << request.folder << ": не удаётся открыть папку урока: "
            << tools::FileErrorText(S_ISDIR(folder.st_mode) || errno != 0 ? errno : ENOTDIR) << "\n";
        return StatusFailed;
    }
    const auto compose = [&] {
        const std::int64_t now = std::time(nullptr);
        return LessonNowText(SortLessonNow(ReadLessonFiles(request.folder), request.selection, now), now);
    };
    if (request.watch)
        return WatchNow(STDOUT_FILENO, {request.folder, tools::InFolder(request.folder, exam::PendingFolderName)},
                        compose, err);
    const std::int64_t now = std::time(nullptr);
    const LessonNow lesson = SortLessonNow(ReadLessonFiles(request.folder), request.selection, now);
    out << LessonNowText(lesson, now);
    return lesson.problem.empty() ? StatusDone : StatusFailed;
}

}  // namespace examjournal
