#include "tools/exam-journal/regrade.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "core/bank_reader.h"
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
int KeyOf(int byte) { return byte < 0 ? 0 : exam::AnswerOfDigit(static_cast<char>(byte)); }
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
    std::vector<std::string> then;  // what stood there: the bytes now first where they fit
    bool nowFits = false;           // the bytes now are among them
};

DigitPlace PlaceOf(std::string_view bytes, QuestionFileView::Span line, const Evidence& e) {
    const std::string_view text = bytes.substr(line.start, line.length);
    DigitPlace place;
    if (text.empty()) {  // an empty line that ends a block has no answer, then or now
        place.at = line.start;
        place.nowFits = Fits(0, e);
        if (place.nowFits) place.then.emplace_back();
        return place;
    }
    place.at = line.start + 1;
    place.length = text.size() >= 2 ? 1 : 0;
    const int now = text.size() >= 2 ? static_cast<unsigned char>(text[1]) : NoByte;
    const int after = text.size() >= 3 ? static_cast<unsigned char>(text[2]) : NoByte;
    const std::string current = place.length == 1 ? std::string(1, text[1]) : std::string();
    place.nowFits = Fits(now == NoByte ? 0 : KeyOf(now), e);
    if (place.nowFits) place.then.push_back(current);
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

// What stands at the digit's place of a block in the file as it was: which
// block of the file now, and the bytes there.
struct Choice {
    std::size_t block = 0;   // of the file now, from 0
    std::size_t variant = 0; // of its place's `then`
};

// The file as it was, tried block by block: for each block the tests read,
// a block of the file now (its own place first) with one of the digits its
// place allows; the checksum is carried along, so each try costs the bytes
// of one block. The first arrangement with the checksum `wanted` is kept.
class VersionSearch {
public:
    struct Limits {
        bool ownPlaces = true;  // each block in its own place only
        int digitsChanged = 0;  // at most this many digits other than now, where blocks move
        long tries = 0;         // blocks added at most
    };

    VersionSearch(std::string_view bytes, const QuestionFileView& now, const std::vector<std::vector<DigitPlace>>& places,
                  std::uint32_t wanted, Limits limits)
        : bytes_(bytes), now_(now), places_(places), wanted_(wanted), limits_(limits),
          used_(now.blocks.size()), choice_(places.size()) {}

    std::optional<std::vector<Choice>> Find() {
        if (Try(0, exam::Crc32{}, 0)) return choice_;
        return std::nullopt;
    }

private:
    bool Try(std::size_t position, const exam::Crc32& crc, int changed) {
        if (position == places_.size()) return crc.Value() == wanted_;
        const std::size_t blocks = limits_.ownPlaces ? 1 : now_.blocks.size();
        for (std::size_t n = 0; n < blocks; ++n) {
            // Its own place first, then the others in order.
            const std::size_t block = n == 0 ? position : n <= position ? n - 1 : n;
            if (block >= now_.blocks.size() || used_[block]) continue;
            const DigitPlace& place = places_[position][block];
            const QuestionFileView::Span whole = now_.blocks[block];
            for (std::size_t v = 0; v < place.then.size(); ++v) {
                const bool other = v != 0 || !place.nowFits;
                if (!limits_.ownPlaces && other && changed == limits_.digitsChanged) continue;
                if (--limits_.tries < 0) return false;
                exam::Crc32 next = crc;
                next.Add(bytes_.substr(whole.start, place.at - whole.start));
                next.Add(place.then[v]);
                next.Add(bytes_.substr(place.at + place.length, whole.start + whole.length - place.at - place.length));
                used_[block] = true;
                choice_[position] = {block, v};
                if (Try(position + 1, next, changed + (other ? 1 : 0))) return true;
                used_[block] = false;
            }
        }
        return false;
    }

    std::string_view bytes_;
    const QuestionFileView& now_;
    const std::vector<std::vector<DigitPlace>>& places_;
    std::uint32_t wanted_;
    Limits limits_;
    std::vector<bool> used_;
    std::vector<Choice> choice_;
};

// Blocks added at most, each costing the checksum of its bytes: with every
// block in its own place and any digits the record allows, and with blocks
// moved and at most one digit changed. A teacher's correction of a few
// answers, or a question moved with its answer put right, is found among the
// first few hundred; a file changed otherwise is given up in a fraction of a
// second (20 questions of which every answer is 1, a text changed: under 0.1 s).
constexpr long OwnPlaceTries = 1L << 16;
constexpr long MovedTries = 1L << 18;

// The bytes of the file as the choices rebuild it.
std::string Rebuilt(std::string_view bytes, const QuestionFileView& now,
                    const std::vector<std::vector<DigitPlace>>& places, const std::vector<Choice>& choices) {
    std::string out;
    for (std::size_t position = 0; position < choices.size(); ++position) {
        const Choice& c = choices[position];
        const DigitPlace& place = places[position][c.block];
        const QuestionFileView::Span whole = now.blocks[c.block];
        out += bytes.substr(whole.start, place.at - whole.start);
        out += place.then[c.variant];
        out += bytes.substr(place.at + place.length, whole.start + whole.length - place.at - place.length);
    }
    return out;
}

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
    if (file.checksum == checksum) {
        version.match = FileMatch::Same;
        version.keysNow = file.keys;
        for (int block = 1; block <= count; ++block) version.blocksNow.push_back(block);
        return version;
    }
    version.match = FileMatch::Changed;
    // Every block of the file now, at every place of the file the tests read.
    const QuestionFileView whole = ViewQuestionFile(*bytes, EveryBlock);
    const std::vector<Evidence> evidence = EvidenceOf(exams, count);
    std::vector<std::vector<DigitPlace>> places(evidence.size());
    for (std::size_t position = 0; position < evidence.size(); ++position)
        for (const QuestionFileView::Span terminator : whole.terminators)
            places[position].push_back(PlaceOf(*bytes, terminator, evidence[position]));
    std::optional<std::vector<Choice>> found =
        VersionSearch(*bytes, whole, places, checksum, {true, 0, OwnPlaceTries}).Find();
    if (!found) found = VersionSearch(*bytes, whole, places, checksum, {false, 1, MovedTries}).Find();
    if (!found) return version;
    // The file rebuilt is read as the tests read it: the blocks it is made of.
    const std::string was = Rebuilt(*bytes, whole, places, *found);
    const QuestionFileView then = ViewQuestionFile(was, count);
    if (then.checksum != checksum || then.blocks.size() != found->size()) return version;
    for (std::size_t position = 0; position < found->size(); ++position) {
        const std::size_t block = (*found)[position].block;
        const DigitPlace& place = places[position][block];
        const std::size_t length =
            whole.blocks[block].length - place.length + place.then[(*found)[position].variant].size();
        if (then.blocks[position].length != length) return version;
        version.blocksNow.push_back(static_cast<int>(block) + 1);
        version.keysNow.push_back(whole.keys[block]);
        if (then.keys[position] != whole.keys[block])
            version.changes.push_back({static_cast<int>(position) + 1, then.keys[position], whole.keys[block]});
    }
    version.match = FileMatch::Proved;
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
    // By section, and in a section as the versions first appear.
    std::stable_sort(order.begin(), order.end(),
                     [](const VersionKey& a, const VersionKey& b) { return std::get<1>(a) < std::get<1>(b); });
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
        case FileMatch::Proved: {
            std::string moves;
            for (std::size_t b = 0; b < version.blocksNow.size(); ++b)
                if (version.blocksNow[b] != static_cast<int>(b) + 1)
                    moves += (moves.empty() ? "" : ", ") + std::to_string(b + 1) + " → " +
                             std::to_string(version.blocksNow[b]);
            std::string changes;
            for (const AnswerChange& change : version.changes)
                changes += (changes.empty() ? " " : ", ") + ChangeText(change);
            if (moves.empty()) return "в " + file + " изменены только верные ответы:" + changes;
            return "в " + file + " вопросы найдены на других местах (" + moves + ")" +
                   (changes.empty() ? ", верные ответы прежние" : "; изменены верные ответы:" + changes);
        }
        case FileMatch::Changed:
            return file + " изменён не только в верных ответах и порядке вопросов (контрольная сумма была " +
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
