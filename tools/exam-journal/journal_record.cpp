#include "tools/exam-journal/journal_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "core/lesson_name_match.h"
#include "tools/common/files.h"
#include "tools/exam-journal/journal_file.h"

namespace examjournal {

namespace {

constexpr char Lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) { return a == Lower(b); });
}

// The stem and the extension of a lesson file's name: "ball" and ".txt".
constexpr std::string_view Stem(std::string_view name) { return name.substr(0, name.rfind('.')); }
constexpr std::string_view Extension(std::string_view name) { return name.substr(name.rfind('.')); }

// Whether `dates` is one or more of the archive's day marks, "-YYYY-MM-DD" each.
bool DayMarks(std::string_view dates) {
    constexpr std::string_view Form = "-0000-00-00";
    if (dates.empty() || dates.size() % Form.size() != 0) return false;
    for (std::size_t at = 0; at < dates.size(); ++at) {
        const char want = Form[at % Form.size()];
        const char got = dates[at];
        if (want == '-' ? got != '-' : got < '0' || got > '9') return false;
    }
    return true;
}

}  // namespace

bool IsRecordName(std::string_view path) {
    return StartsIgnoringCase(tools::BaseName(path), Stem(exam::AnswersName));
}

std::string RecordOfJournal(const std::string& journal) {
    const std::string folder = FolderOf(journal);
    const std::string_view name = tools::BaseName(journal);
    constexpr std::string_view JournalStem = Stem(exam::JournalName);
    constexpr std::string_view JournalExtension = Extension(exam::JournalName);
    // The lesson's own journal: the record the program writes beside it.
    if (name == tools::BaseName(LessonFileIn(folder, exam::JournalName)))
        return LessonFileIn(folder, exam::AnswersName);
    // An archive of it: the archive of the record of the same days.
    if (!StartsIgnoringCase(name, JournalStem) || name.size() < JournalStem.size() + JournalExtension.size() ||
        !StartsIgnoringCase(name.substr(name.size() - JournalExtension.size()), JournalExtension))
        return {};
    const std::string_view days =
        name.substr(JournalStem.size(), name.size() - JournalStem.size() - JournalExtension.size());
    if (!DayMarks(days)) return {};
    std::string record(Stem(exam::AnswersName));
    record += days;
    record += Extension(exam::AnswersName);
    // Found in another case as the program finds the lesson's files, where
    // the name is short enough to be one of theirs.
    if (record.size() <= exam::LessonFileName::MaxSize()) return LessonFileIn(folder, record);
    return tools::InFolder(folder, record);
}

std::string RecordBeside(const std::string& journal) {
    std::string record = RecordOfJournal(journal);
    struct stat info {};
    if (record.empty() || ::stat(record.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return record;
}

}  // namespace examjournal
