// The merge's intent: its form, reading it, replacing it atomically.
#include "core/pending_intent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

#include "core/pending.h"
#include "base/system_calls.h"

namespace exam {

namespace {

using tui::RetryInterrupted;

// Turns a merge's intent into text and back, and keeps that text in the pending folder under two
// names, a live one and a spare. WriteIntent fills the spare, synchronises it and only then
// renames it over the live name; RemoveIntent renames the live one back. ReadIntent loads the live
// file and passes it to ParseIntent, which takes the lines in the order IntentBytes writes them,
// so the two must change together. The functions that work on the folder return 0 or an errno
// value.
constexpr std::string_view Magic = "exam-merge 1 ";
constexpr std::string_view AppendingWord = "appending";
constexpr std::string_view AppendedWord = "appended";
constexpr std::string_view JournalWord = "ball";
constexpr std::string_view AnswersWord = "otvety";

// An intent lists at most a batch of names; anything far larger is no intent.
constexpr std::size_t LargestIntent = 1 << 20;

// A present file on device 2049, inode 131, with 500 bytes before and lead 2 gives "ball 2049 131
// 500 2"; an absent one gives the word and "-".
void AppendFile(std::string& out, std::string_view word, const IntendedFile& file) {
    out += word;
    if (!file.present) {
        out += " -\n";
        return;
    }
    out += ' ' + std::to_string(static_cast<std::uintmax_t>(file.id.device)) + ' ' +
           std::to_string(static_cast<std::uintmax_t>(file.id.inode)) + ' ' +
           std::to_string(static_cast<std::intmax_t>(file.before)) + ' ' + std::to_string(file.lead) + '\n';
}

// Takes the next space-separated word of `line`.
std::string_view Word(std::string_view& line) {
    // Without a space find returns npos, and min turns that into the whole rest of the line.
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    return word;
}

// The word must be digits to its end. Casting back and comparing refuses a number too large for
// the target: 4294967297 would become 1 in a 32-bit int, which no longer equals what was parsed.
template <typename Number>
bool NumberOf(std::string_view word, Number& value) {
    std::uintmax_t parsed = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), parsed);
    if (error != std::errc{} || end != word.data() + word.size() || word.empty()) return false;
    value = static_cast<Number>(parsed);
    return static_cast<std::uintmax_t>(value) == parsed;
}

bool ParseFile(std::string_view line, std::string_view word, IntendedFile& file) {
    if (Word(line) != word) return false;
    file = {};
    if (line == "-") return true;
    file.present = true;
    // Each Word call takes its word off `line`, and && runs left to right, so the order here is
    // the order of the fields. Words left over after the lead make the line invalid.
    return NumberOf(Word(line), file.id.device) && NumberOf(Word(line), file.id.inode) && NumberOf(Word(line), file.before) &&
           NumberOf(Word(line), file.lead) && line.empty() && file.lead >= 0 && file.lead <= 2;
}

// Takes the next line of `bytes`, without its LF; false when none is ended.
bool Line(std::string_view& bytes, std::string_view& line) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return false;
    line = bytes.substr(0, end);
    bytes.remove_prefix(end + 1);
    return true;
}

}  // namespace

std::string_view LeadBytes(int lead) { return lead == 1 ? "\n" : lead == 2 ? "\r\n" : ""; }

std::string IntentBytes(const MergeIntent& intent) {
    std::string out(Magic);
    out += intent.state == IntentState::Appending ? AppendingWord : AppendedWord;
    out += ' ' + intent.token + '\n';
    AppendFile(out, JournalWord, intent.journal);
    AppendFile(out, AnswersWord, intent.answers);
    for (const std::string& name : intent.names) out += name + '\n';
    return out;
}

bool ParseIntent(std::string_view bytes, MergeIntent& intent) {
    // Cleared first, then filled as lines are accepted, so after a false return it may hold a part
    // of an intent and must not be used.
    intent = {};
    std::string_view line;
    if (!Line(bytes, line) || !line.starts_with(Magic)) return false;
    line.remove_prefix(Magic.size());
    const std::string_view state = Word(line);
    if (state == AppendingWord)
        intent.state = IntentState::Appending;
    else if (state == AppendedWord)
        intent.state = IntentState::Appended;
    else
        return false;
    // All that follows the state word is the token, spaces included.
    intent.token.assign(line);
    // The journal may not be "-", unlike the answers below: an intent without a journal is
    // refused.
    if (!Line(bytes, line) || !ParseFile(line, JournalWord, intent.journal) || !intent.journal.present) return false;
    if (!Line(bytes, line) || !ParseFile(line, AnswersWord, intent.answers)) return false;
    while (Line(bytes, line)) {
        // The merge later unlinks these names, so only the exact form of a committed file is let
        // in; that form has no slash and cannot lead out of the folder.
        if (CommittedId(line).empty()) return false;
        intent.names.emplace_back(line);
    }
    // Bytes still here have no LF after them, the mark of a text cut short.
    return bytes.empty();
}

int ReadIntent(int pendingFolder, MergeIntent& intent, std::string* raw) {
    const std::string name(MergeIntentName);
    // O_NONBLOCK keeps a FIFO under this name from holding up the open, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = RetryInterrupted(
        [&] { return ::openat(pendingFolder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return errno;
    std::string bytes;
    std::array<char, 1 << 14> block{};
    int err = 0;
    for (;;) {
        const ssize_t got = RetryInterrupted([&] { return ::read(fd, block.data(), block.size()); });
        // Kept at once, since the close below may change errno.
        if (got < 0) err = errno;
        if (got <= 0) break;
        bytes.append(block.data(), static_cast<std::size_t>(got));
        if (bytes.size() > LargestIntent) {
            err = EINVAL;
            break;
        }
    }
    ::close(fd);
    // Filled even when the read or the parse fails, with whatever bytes came in.
    if (raw != nullptr) *raw = bytes;
    if (err != 0) return err;
    return ParseIntent(bytes, intent) ? 0 : EINVAL;
}

int WriteIntent(int pendingFolder, const MergeIntent& intent, mode_t mode) {
    // "merge.new" is kept between merges (RemoveIntent renames the intent
    // back to it), so that its block is written over in place: an intent
    // needs no new room on a disk a student has filled.
    const std::string name(MergeIntentNewName);
    // There is no O_TRUNC: emptying the file here would give up the room that is to be reused.
    const auto open = [&] {
        return RetryInterrupted([&] {
            return ::openat(pendingFolder, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            mode);
        });
    };
    int fd = open();
    // One left by another user that this one may not write (a student's
    // program's, for the teacher's tool, or the other way round) gives way
    // to a new one: whoever may merge may change the folder.
    if (fd < 0 && (errno == EACCES || errno == EPERM) && ::unlinkat(pendingFolder, name.c_str(), 0) == 0) fd = open();
    if (fd < 0) return errno;
    const std::string bytes = IntentBytes(intent);
    int err = 0;
    struct stat info {};
    // From here `err` keeps the first failure and the later steps are skipped, but the descriptor
    // is closed either way.
    if (::fstat(fd, &info) != 0)
        err = errno;
    else if (!S_ISREG(info.st_mode))
        err = EINVAL;
    if (err == 0) ::fchmod(fd, mode);
    if (err == 0 && !tui::WriteFullyAt(fd, bytes, 0)) err = errno;
    // Cut after the write, so that a shorter intent keeps no old tail: 300 bytes over 900 would
    // otherwise leave 600 stale ones to be parsed as names.
    if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
    // Must come before the rename, or a crash could leave the live name on contents that never
    // reached the disk.
    if (err == 0 && RetryInterrupted([&] { return ::fsync(fd); }) != 0) err = errno;
    ::close(fd);
    const std::string final(MergeIntentName);
    if (err == 0 && ::renameat(pendingFolder, name.c_str(), pendingFolder, final.c_str()) != 0) err = errno;
    if (err != 0) return err;
    RetryInterrupted([&] { return ::fsync(pendingFolder); });
    return 0;
}

int RemoveIntent(int pendingFolder) {
    const std::string name(MergeIntentName);
    const std::string kept(MergeIntentNewName);
    // ENOENT counts as done, so a second call does no harm. The rename replaces a spare that is
    // already there.
    if (::renameat(pendingFolder, name.c_str(), pendingFolder, kept.c_str()) != 0 && errno != ENOENT) return errno;
    RetryInterrupted([&] { return ::fsync(pendingFolder); });
    return 0;
}

}  // namespace exam
