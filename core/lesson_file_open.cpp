#include "core/lesson_file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "core/journal_format.h"
#include "core/lab_group.h"
#include "core/lesson_file_lookup.h"
#include "tui/program_exit.h"
#include "base/file_id.h"
#include "base/text.h"

namespace exam {

namespace {

using NameAsPath = std::array<char, LessonFileName::MaxSize() + 1>;

NameAsPath AsPath(std::string_view name) {
    NameAsPath path{};
    std::copy_n(name.begin(), std::min(name.size(), LessonFileName::MaxSize()), path.begin());
    return path;
}

using tui::FileId;

// The question file of this test once it is open, so that the journal is
// never that file.
std::optional<FileId> QuestionsOpened;

// Closes `fd` (if open), keeps `line` as the reason (noted for standard
// error when `note`), and gives the refusal: -1 with errno set as for a file
// that may not be used.
OpenedLessonFile RefusedWith(OpenedLessonFile file, std::string_view line, bool note) {
    if (file.fd >= 0) ::close(file.fd);
    file.refusal = line;
    if (note) tui::NoteOnLeaving(file.refusal);
    file.fd = -1;
    errno = EPERM;
    return file;
}

// The same with `reason` after the file's name.
OpenedLessonFile Refused(OpenedLessonFile file, std::string_view reason, bool note) {
    return RefusedWith(file, std::string(file.name.View()) + ": " + std::string(reason), note);
}

// Closes the folder on every way out of OpenLessonFile.
class Folder {
public:
    Folder() : fd_(OpenLessonFolder()) {}
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int Get() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
    bool Opened() const { return fd_ >= 0; }

private:
    int fd_;
};

constexpr LessonPlace PlaceOf(LessonFile kind) {
    if (kind == LessonFile::Questions) return LessonPlace::QuestionFile;
    return kind == LessonFile::Journal ? LessonPlace::Journal : LessonPlace::AnswersRecord;
}

constexpr std::string_view NotARegularFile = "не обычный файл (папка, канал или устройство)";
constexpr std::string_view ALink = "символьная ссылка, а файлы урока лежат в папке урока сами; урок готовит учитель командой exam-lesson";
constexpr std::string_view TheJournal = "это журнал урока, а не файл вопросов";
constexpr std::string_view TheQuestions = "это файл вопросов теста, а не журнал";
constexpr std::string_view QuestionsNotAnswers = "это файл вопросов теста, а не запись ответов";
constexpr std::string_view JournalNotAnswers = "это журнал урока, а не запись ответов";

}  // namespace

OpenedLessonFile OpenLessonFile(std::string_view wanted, LessonFile kind, int flags, bool noteRefusal) {
    OpenedLessonFile file;
    file.name = FindLessonFile(wanted);
    const Folder folder;
    if (LessonFilesChecked()) {
        if (!folder.Opened()) return file;
        if (const std::string_view refusal = LessonFolderRefusal(folder.Get()); !refusal.empty())
            return RefusedWith(file, refusal, noteRefusal);
    }
    file.fd = OpenWithLabGroup(folder.Get(), AsPath(file.name).data(), flags);
    if (file.fd < 0) {
        // ELOOP: a link where links are not followed. ENXIO: a FIFO no one
        // reads, opened for writing only.
        if (errno == ELOOP && LessonFilesChecked()) return Refused(file, ALink, noteRefusal);
        if (errno == ENXIO) return Refused(file, NotARegularFile, noteRefusal);
        return file;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        const int err = errno;
        ::close(file.fd);
        file.fd = -1;
        errno = err;
        return file;
    }
    const bool deviceAllowed = kind != LessonFile::Questions && !LessonFilesChecked();
    if (!S_ISREG(info.st_mode) && !(deviceAllowed && S_ISCHR(info.st_mode)))
        return Refused(file, NotARegularFile, noteRefusal);
    if (const std::string_view refusal = LabFileRefusal(file.fd, file.name, PlaceOf(kind)); !refusal.empty())
        return RefusedWith(file, refusal, noteRefusal);
    if (kind == LessonFile::Journal) {
        if (QuestionsOpened == FileId::Of(info)) return Refused(file, TheQuestions, noteRefusal);
        return file;
    }
    struct stat journal {};
    const bool isJournal = S_ISREG(info.st_mode) && LessonFileIdentity(FindLessonFile(JournalName), journal) == 0 &&
                           tui::SameFile(journal, info);
    if (kind == LessonFile::Answers) {
        // Answer lines in the journal would be lines no journal reader takes.
        if (QuestionsOpened == FileId::Of(info)) return Refused(file, QuestionsNotAnswers, noteRefusal);
        if (isJournal) return Refused(file, JournalNotAnswers, noteRefusal);
        return file;
    }
    if (isJournal) return Refused(file, TheJournal, noteRefusal);
    QuestionsOpened = FileId::Of(info);
    // A question file open to all in a protected lesson (copied in with cp,
    // say) shows every student the answers. Refusing it would not close it,
    // only stop the class that sits down to the test: the test runs. Nor is
    // it said here: what the program leaves on the terminal is the
    // student's to read. The teacher learns of it from exam-check and
    // exam-journal, which look at the lesson folder.
    return file;
}

int LessonFileIdentity(std::string_view name, struct stat& info) {
    const Folder folder;
    const int how = LessonFilesChecked() ? AT_SYMLINK_NOFOLLOW : 0;
    return ::fstatat(folder.Get(), AsPath(name).data(), &info, how) == 0 ? 0 : errno;
}

bool OutsideALessonFolder() {
    if (!LessonFilesChecked()) return false;
    const Folder folder;
    return !folder.Opened() || !LessonFolderRefusal(folder.Get()).empty();
}

void ForgetLessonFiles() { QuestionsOpened.reset(); }

}  // namespace exam
