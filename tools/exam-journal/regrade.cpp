#include "tools/exam-journal/regrade.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "core/checksum.h"
#include "core/grading.h"
#include "core/limits.h"
#include "tools/common/files.h"
#include "tools/common/plural.h"
#include "tools/exam-journal/item_analysis.h"
#include "tools/exam-journal/time_up.h"

namespace examjournal {

namespace {

// What the record proves of the answer digit a block had in the file the
// tests read: an option recorded right was it, one recorded wrong was not.
struct Evidence {
    int right = 0;  // 0: no test got the block right
    std::array<bool, exam::AnswerCount + 1> wrong{};
    bool contradictory = false;  // two tests right with different options
};

std::vector<Evidence> EvidenceOf(std::span<const AnsweredExam* const> exams, int count) {
    std::vector<Evidence> evidence(static_cast<std::size_t>(count));
    for (const AnsweredExam* exam : exams)
        for (std::size_t i = 0; i < exam->count; ++i) {
            const RecordedAnswer& a = exam->answers[i];
            if (a.answer == 0 || a.block > count) continue;
            Evidence& e = evidence[a.block - 1U];
            if (!a.right) {
                e.wrong[a.answer] = true;
            } else {
                if (e.right != 0 && e.right != a.answer) e.contradictory = true;
                e.right = a.answer;
            }
        }
    return evidence;
}

// The option a terminator line's second byte makes right, as the program
// reads it; 0 for none.
int KeyOf(int byte) { return byte >= '1' && byte < '1' + exam::AnswerCount ? byte - '0' : 0; }
constexpr int NoByte = -1;

bool Fits(int key, const Evidence& e) {
    if (e.contradictory) return false;
    if (e.right != 0) return key == e.right;
    return key == 0 || !e.wrong[static_cast<std::size_t>(key)];
}

// The bytes that may have stood where the answer digit of a block's
// terminator line stands now, `at` and `length` bytes long: the digit now,
// another digit, a digit taken out since, or none put in since; only those
// the record allows.
struct DigitPlace {
    std::size_t at = 0;
    std::size_t length = 0;
    std::vector<std::string> then;  // what stood there, the bytes now first
};

DigitPlace PlaceOf(std::string_view bytes, QuestionFileView::Span line, const Evidence& e) {
    const std::string_view text = bytes.substr(line.start, line.length);
    DigitPlace place;
    if (text.empty()) {  // an empty line that ends a block has no answer, then or now
        place.at = line.start;
        if (Fits(0, e)) place.then.emplace_back();
        return place;
    }
    place.at = line.start + 1;
    place.length = text.size() >= 2 ? 1 : 0;
    const int now = text.size() >= 2 ? static_cast<unsigned char>(text[1]) : NoByte;
    const int after = text.size() >= 3 ? static_cast<unsigned char>(text[2]) : NoByte;
    const std::string current = place.length == 1 ? std::string(1, text[1]) : std::string();
    if (Fits(now == NoByte ? 0 : KeyOf(now), e)) place.then.push_back(current);
    for (int option = 1; option <= exam::AnswerCount; ++option) {
        if (!Fits(option, e)) continue;
        const char digit = static_cast<char>('0' + option);
        if (now != digit && place.length == 1) place.then.emplace_back(1, digit);  // changed since
        // Taken out since, leaving "#" or "# текст"; a digit now after it would
        // have made "#24", which no teacher writes for an answer.
        if (KeyOf(now) == 0) place.then.push_back(digit + current);
    }
    if (place.length == 1 && Fits(after == NoByte ? 0 : KeyOf(after), e)) place.then.emplace_back();  // put in since
    return place;
}

// At most this many versions of the file are tried: each costs a checksum
// of the file's questions; a teacher's correction of a few answers needs a
// handful.
constexpr int VersionsTried = 4096;

// Tries the versions of the file the places allow, in order, for the
// checksum `wanted`: the choice at each place of the one that has it, or
// nothing. A CRC-32 match among a few thousand tries is a proof but for a
// chance of about one in a million.
class VersionSearch {
public:
    VersionSearch(std::string_view bytes, const std::vector<DigitPlace>& places, std::uint32_t wanted)
        : bytes_(bytes), places_(places), wanted_(wanted), choice_(places.size()) {}

    std::optional<std::vector<std::size_t>> Find() {
        if (Try(0, exam::Crc32{}, 0)) return choice_;
        return std::nullopt;
    }

private:
    bool Try(std::size_t place, exam::Crc32 crc, std::size_t from) {
        if (place == places_.size()) {
            --left_;
            crc.Add(bytes_.substr(from));
            return crc.Value() == wanted_;
        }
        const DigitPlace& p = places_[place];
        crc.Add(bytes_.substr(from, p.at - from));
        for (std::size_t i = 0; i < p.then.size() && left_ > 0; ++i) {
            exam::Crc32 next = crc;
            next.Add(p.then[i]);
            choice_[place] = i;
            if (Try(place + 1, next, p.at + p.length)) return true;
        }
        return false;
    }

    std::string_view bytes_;
    const std::vector<DigitPlace>& places_;
    std::uint32_t wanted_;
    std::vector<std::size_t> choice_;
    int left_ = VersionsTried;
};

using VersionKey = std::tuple<std::string, int, std::uint32_t>;  // folder, section, checksum

int ScoreNow(const AnsweredExam& exam, const std::vector<int>& keys) {
    int correct = 0;
    for (std::size_t i = 0; i < exam.count; ++i) {
        const RecordedAnswer& a = exam.answers[i];
        if (a.answer != 0 && a.block <= keys.size() && keys[a.block - 1U] == a.answer) ++correct;
    }
    return correct;
}

// "вопрос 2 (был 2, стал 4)"
std::string ChangeText(const AnswerChange& change) {
    const std::string then = change.then == 0 ? "верного ответа не было" : "был " + std::to_string(change.then);
    const std::string now = change.now == 0 ? "теперь верного ответа нет" : "стал " + std::to_string(change.now);
    return "вопрос " + std::to_string(change.block) + " (" + then + ", " + now + ")";
}

}  // namespace

FileVersion MatchFileVersion(int section, std::uint32_t checksum, std::span<const AnsweredExam* const> exams,
                             const std::optional<std::string>& bytes) {
    FileVersion version;
    version.section = section;
    version.checksum = checksum;
    version.tests = static_cast<int>(exams.size());
    if (!bytes) return version;
    const int count = exam::SectionQuestionCount[static_cast<std::size_t>(section)];
    const QuestionFileView file = ViewQuestionFile(*bytes, count);
    version.checksumNow = file.checksum;
    if (file.terminators.size() < static_cast<std::size_t>(count)) {
        version.match = FileMatch::Unreadable;
        return version;
    }
    version.keysNow = file.keys;
    if (file.checksum == checksum) {
        version.match = FileMatch::Same;
        return version;
    }
    version.match = FileMatch::Changed;
    const std::string_view read = std::string_view(*bytes).substr(0, file.bytesRead);
    const std::vector<Evidence> evidence = EvidenceOf(exams, count);
    std::vector<DigitPlace> places;
    for (std::size_t b = 0; b < evidence.size(); ++b) {
        places.push_back(PlaceOf(read, file.terminators[b], evidence[b]));
        if (places.back().then.empty()) return version;
    }
    const std::optional<std::vector<std::size_t>> found = VersionSearch(read, places, checksum).Find();
    if (!found) return version;
    version.match = FileMatch::AnswersOnly;
    for (std::size_t b = 0; b < places.size(); ++b) {
        // The line as it was: its '#', what stood at the digit's place, the rest.
        const QuestionFileView::Span line = file.terminators[b];
        const std::string& then = places[b].then[(*found)[b]];
        const std::string_view rest =
            read.substr(places[b].at + places[b].length, line.start + line.length - places[b].at - places[b].length);
        const std::string was = line.length == 0 ? std::string() : "#" + then + std::string(rest);
        const int before = was.size() >= 2 ? KeyOf(static_cast<unsigned char>(was[1])) : 0;
        if (before != file.keys[b]) version.changes.push_back({static_cast<int>(b) + 1, before, file.keys[b]});
    }
    return version;
}

Regrading Regrade(const std::vector<JournalWithRecord>& journals, const QuestionFileIn& questionFile) {
    Regrading regrading;
    struct Pending {
        const ExamResult* result = nullptr;
        const AnsweredExam* exam = nullptr;
        std::size_t journal = 0;
    };
    std::vector<Pending> pending;
    std::map<VersionKey, std::vector<const AnsweredExam*>> members;
    std::vector<VersionKey> order;  // as the versions first appear
    for (std::size_t j = 0; j < journals.size(); ++j) {
        const JournalWithRecord& journal = journals[j];
        const std::vector<std::optional<std::size_t>> pairs = PairWithRecord(journal.results, journal.exams);
        std::vector<bool> paired(journal.exams.size());
        for (std::size_t r = 0; r < journal.results.size(); ++r) {
            pending.push_back({&journal.results[r], pairs[r] ? &journal.exams[*pairs[r]] : nullptr, j});
            if (pairs[r]) paired[*pairs[r]] = true;
        }
        for (std::size_t e = 0; e < journal.exams.size(); ++e)
            if (!paired[e]) pending.push_back({nullptr, &journal.exams[e], j});
        for (const AnsweredExam& exam : journal.exams) {
            const VersionKey key{journal.folder, exam.section, exam.checksum};
            auto [at, added] = members.try_emplace(key);
            if (added) order.push_back(key);
            at->second.push_back(&exam);
        }
    }
    std::map<VersionKey, const FileVersion*> found;
    for (const VersionKey& key : order) {
        const auto& [folder, section, checksum] = key;
        std::string name;
        std::string bytes;
        const bool read = questionFile(folder, section, name, bytes);
        FileVersion& version = regrading.versions.emplace_back(
            MatchFileVersion(section, checksum, members[key], read ? std::optional<std::string>(std::move(bytes))
                                                                     : std::nullopt));
        version.fileName = std::move(name);
        found[key] = &version;
    }
    for (const Pending& p : pending) {
        RegradedTest& test = regrading.tests.emplace_back();
        test.file = journals[p.journal].name;
        test.result = p.result;
        test.exam = p.exam;
        if (p.exam == nullptr) continue;
        test.version = found[{journals[p.journal].folder, p.exam->section, p.exam->checksum}];
        if (p.result == nullptr || !Regradable(*test.version)) continue;
        test.regraded = true;
        test.correct = ScoreNow(*p.exam, test.version->keysNow);
        test.grade = exam::GradeFor(static_cast<std::int16_t>(test.correct), static_cast<std::int16_t>(p.exam->count));
    }
    return regrading;
}

std::string FileVersionText(const FileVersion& version) {
    const std::string file(tools::BaseName(version.fileName));
    switch (version.match) {
        case FileMatch::Same: return file + " не изменился";
        case FileMatch::AnswersOnly: {
            std::string text = "в " + file + " изменены только верные ответы:";
            for (std::size_t i = 0; i < version.changes.size(); ++i)
                text += (i == 0 ? " " : ", ") + ChangeText(version.changes[i]);
            return text;
        }
        case FileMatch::Changed:
            return file + " изменён не только в верных ответах (контрольная сумма была " +
                   ChecksumText(version.checksum) + ", теперь " + ChecksumText(version.checksumNow) +
                   "): какой вопрос какой, установить нельзя";
        case FileMatch::Missing: return file + " не найден или не читается";
        case FileMatch::Unreadable:
            return file + " заканчивается посреди вопроса: программа его не прочтёт (проверьте его командой "
                          "exam-check)";
    }
    return {};
}

std::string NotRegradedReason(const RegradedTest& test) {
    if (test.regraded) return {};
    if (test.exam == nullptr) return "теста нет в записи ответов";
    if (test.result == nullptr) return "в журнале нет строки этого теста (запись ответов, строка " +
                                       std::to_string(test.exam->line) + ")";
    return FileVersionText(*test.version);
}

}  // namespace examjournal
