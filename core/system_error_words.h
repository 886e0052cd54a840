// The Russian words for what the system answers a file operation with (an
// errno value), for the tools' messages and the program's error lines: one
// table, so that the system's own English text is never shown to a teacher.
#pragma once

#include <array>
#include <cerrno>
#include <string>
#include <string_view>

namespace exam {

struct SystemErrorWord {
    int err;
    std::string_view words;
};

// Every errno a file, its folder, its lock or a disk under it can give,
// ordinary or network disk.
inline constexpr std::array SystemErrorWords = {
    SystemErrorWord{ENOENT, "нет такого файла"},
    SystemErrorWord{EACCES, "нет права доступа"},
    SystemErrorWord{EPERM, "нет права доступа"},
    SystemErrorWord{EISDIR, "это папка, а не файл"},
    SystemErrorWord{ENOTDIR, "в пути не папка"},
    SystemErrorWord{ELOOP, "ссылки в пути идут по кругу, или их слишком много"},
    SystemErrorWord{ENAMETOOLONG, "слишком длинное имя файла или пути"},
    SystemErrorWord{ENOSPC, "диск заполнен"},
    SystemErrorWord{EDQUOT, "исчерпана квота на диске"},
    SystemErrorWord{EFBIG, "файл больше, чем разрешено"},
    SystemErrorWord{EROFS, "диск только для чтения"},
    SystemErrorWord{EMFILE, "программой открыто слишком много файлов"},
    SystemErrorWord{ENFILE, "в системе открыто слишком много файлов"},
    SystemErrorWord{EIO, "ошибка чтения или записи на устройстве"},
    SystemErrorWord{ENXIO, "устройство недоступно"},
    SystemErrorWord{ENODEV, "нет такого устройства"},
    SystemErrorWord{ENOMEDIUM, "в устройстве нет носителя"},
    SystemErrorWord{EUCLEAN, "файловая система повреждена — нужна проверка диска"},
    SystemErrorWord{EBUSY, "файл или устройство заняты"},
    SystemErrorWord{ETXTBSY, "файл занят: это выполняемая программа"},
    SystemErrorWord{EAGAIN, "файл временно недоступен — повторите"},
    SystemErrorWord{EINTR, "операция прервана сигналом"},
    SystemErrorWord{EINVAL, "эта операция с таким файлом невозможна"},
    SystemErrorWord{EEXIST, "файл уже есть"},
    SystemErrorWord{ENOTEMPTY, "папка не пуста"},
    SystemErrorWord{EMLINK, "у файла слишком много ссылок"},
    SystemErrorWord{EXDEV, "файлы на разных дисках"},
    SystemErrorWord{EBADF, "файл не открыт для этой операции"},
    SystemErrorWord{ESPIPE, "это канал, а не файл"},
    SystemErrorWord{EPIPE, "канал закрыт с другой стороны"},
    SystemErrorWord{EOVERFLOW, "файл слишком большой для этой операции"},
    SystemErrorWord{ENOMEM, "не хватает памяти"},
    SystemErrorWord{ENOBUFS, "системе не хватает памяти"},
    SystemErrorWord{ENOLCK, "в системе не хватает блокировок файлов"},
    SystemErrorWord{EDEADLK, "блокировка файла невозможна: программы ждали бы друг друга"},
    SystemErrorWord{EOPNOTSUPP, "файловая система не поддерживает эту операцию"},
    SystemErrorWord{ESTALE, "файл на сетевом диске больше недоступен — откройте его снова"},
    SystemErrorWord{ETIMEDOUT, "сетевой диск не отвечает"},
    SystemErrorWord{ENOTCONN, "сетевой диск не подключён"},
    SystemErrorWord{EHOSTDOWN, "сервер сетевого диска недоступен"},
    SystemErrorWord{EHOSTUNREACH, "сервер сетевого диска недоступен"},
    SystemErrorWord{ECONNRESET, "связь с сетевым диском прервана"},
    SystemErrorWord{EREMOTEIO, "ошибка чтения или записи на удалённом устройстве"},
    SystemErrorWord{ECANCELED, "операция отменена"},
};

// Each errno once: the first entry would hide a second.
constexpr bool EachErrnoOnce() {
    for (std::size_t i = 0; i < SystemErrorWords.size(); ++i)
        for (std::size_t j = i + 1; j < SystemErrorWords.size(); ++j)
            if (SystemErrorWords[i].err == SystemErrorWords[j].err) return false;
    return true;
}
static_assert(EachErrnoOnce());

// The words for `err`; empty for a value the table does not hold.
constexpr std::string_view SystemErrorWordsOf(int err) {
    for (const SystemErrorWord& entry : SystemErrorWords)
        if (entry.err == err) return entry.words;
    return {};
}

// The words for `err`, or "системная ошибка N" for one the table does not
// hold: never the system's own text.
inline std::string SystemErrorText(int err) {
    const std::string_view words = SystemErrorWordsOf(err);
    if (!words.empty()) return std::string(words);
    return "системная ошибка " + std::to_string(err);
}

}  // namespace exam
