// What the tools say of a failed file operation: Russian words for every
// answer of the system, never its English text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/system_error_words.h"
#include "tools/common/files.h"

namespace {

struct WordsCase {
    tools::FileError err;  // an errno, or one of the tools' own reasons
    std::string words;
};

TEST(FileErrorText, TheAnswersAFileMeetsHaveTheirRussianWords) {
    const std::vector<WordsCase> cases = {
        {ENOENT, "нет такого файла"},
        {EACCES, "нет права доступа"},
        {EPERM, "нет права доступа"},
        {EISDIR, "это папка, а не файл"},
        {ELOOP, "ссылки в пути идут по кругу, или их слишком много"},
        {ENAMETOOLONG, "слишком длинное имя файла или пути"},
        {ENOSPC, "диск заполнен"},
        {EROFS, "диск только для чтения"},
        {EIO, "ошибка чтения или записи на устройстве"},
        {ESTALE, "файл на сетевом диске больше недоступен — откройте его снова"},
        {ENOLCK, "в системе не хватает блокировок файлов"},
        {EWOULDBLOCK, "файл временно недоступен — повторите"},
        {tools::NotRegularFile, "это не обычный файл, а устройство, канал или сокет"},
        {tools::FileTooLarge, "файл слишком большой"},
        {4000, "системная ошибка 4000"},  // none the system has: its number
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(tools::FileErrorText(c.err), c.words);
    }
}

// A file that could not be written for want of room says which room and
// what mends it: a limit on one file's size is no full disk.
TEST(FileErrorText, AWriteThatFoundNoRoomSaysWhichRoom) {
    const std::vector<WordsCase> cases = {
        {ENOSPC, "диск заполнен — освободите место на диске и повторите"},
        {EDQUOT, "исчерпана квота на диске — удалите ненужные файлы или попросите администратора увеличить квоту"},
        {EFBIG, "файл больше, чем разрешено: для файлов задан предел размера (ulimit -f), место на диске тут ни при "
                "чём — попросите администратора поднять предел"},
        {EACCES, "нет права доступа"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(tools::WriteErrorText(c.err), c.words);
    }
}

// One wording for a name that is not a regular file, with what it is
// instead when the message knows it.
TEST(FileErrorText, ANameThatIsNoRegularFileHasOneWording) {
    EXPECT_EQ(tools::NotRegularFileText(), "это не обычный файл");
    EXPECT_EQ(tools::NotRegularFileText("канал или устройство"), "это не обычный файл, а канал или устройство");
    EXPECT_EQ(tools::FileErrorText(tools::NotRegularFile), tools::NotRegularFileText("устройство, канал или сокет"));
}

bool HasLatinLetter(const std::string& text) {
    for (const char ch : text)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
    return false;
}

// Whatever the system answers, the text is Russian: no errno, known to the
// table or not, shows the system's own (English) words.
TEST(FileErrorText, NoAnswerOfTheSystemIsShownInEnglish) {
    for (int err = 1; err < 134; ++err) {
        SCOPED_TRACE(std::to_string(err) + " " + std::strerror(err));
        const std::string text = tools::FileErrorText(err);
        EXPECT_FALSE(text.empty());
        EXPECT_FALSE(HasLatinLetter(text)) << text;
    }
    for (const exam::SystemErrorWord& entry : exam::SystemErrorWords) {
        SCOPED_TRACE(entry.err);
        EXPECT_FALSE(entry.words.empty());
        EXPECT_EQ(exam::SystemErrorText(entry.err), entry.words);
    }
}

}  // namespace
