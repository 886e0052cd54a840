/*
 * Groups the tests by section and checksum and turns each group into counts, shares and flags per
 * question. AnalyseItems does the grouping, then Analyse weighs the tests of one group by their
 * scores, adds up their answers in a single pass, and only after that divides the sums and sets
 * the flags. Keys and first lines come through ViewQuestionFile, but they are used only when the
 * checksum of the file read now equals the one recorded with the tests; otherwise a key is known
 * only from an answer marked right.
 */
#include "tools/exam-journal/item_analysis.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "core/bank_reader.h"
#include "tools/common/utf8.h"

namespace examjournal {

namespace {

// The tests of one section and one version of its file, in record order.
struct Version {
    int section = 0;
    std::uint32_t checksum = 0;
    // Borrowed from the vector given to AnalyseItems, so a Version must not outlive it.
    std::vector<const AnsweredExam*> exams;
};

// Each test's part in the group of the `share` highest (or lowest) scores:
// 1 inside it, 0 outside, and at the border the same part for every test of
// the border's score, so that the parts add up to share × tests.
std::vector<double> GroupWeights(const std::vector<int>& scores, double size, bool highest) {
    // Positions are sorted, not the scores themselves, so that each weight lands at its test's own
    // index and `weights` stays parallel to `scores`.
    std::vector<std::size_t> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return highest ? scores[a] > scores[b] : scores[a] < scores[b];
    });
    std::vector<double> weights(scores.size(), 0.0);
    double left = size;
    // Goes through the runs of equal scores until the group is full. With ten tests and size 2.7,
    // scores 9, 8, 8, 7... give the 9 a weight of 1, which leaves 1.7; the two 8s get 0.85 each,
    // and the 7 and below get 0. The small limit keeps a rounding remainder in `left` from passing
    // to the next run.
    for (std::size_t from = 0; from < order.size() && left > 1e-12;) {
        std::size_t to = from;
        while (to < order.size() && scores[order[to]] == scores[order[from]]) ++to;
        const double tied = static_cast<double>(to - from);
        const double part = std::min(1.0, left / tied);
        for (std::size_t i = from; i < to; ++i) weights[order[i]] = part;
        left -= part * tied;
        from = to;
    }
    return weights;
}

// Needs the key, facility and discrimination in their final state. A missing key or too few
// answers is reported alone; a suspect key can stand beside a facility flag.
void SetFlags(QuestionFigures& q) {
    // Whatever the count: the file is to be mended before the figures mean anything.
    if (q.noKeyInFile) {
        q.flags.push_back(Flag::NoKeyInFile);
        return;
    }
    if (q.answered < FewAnswers) {
        q.flags.push_back(Flag::FewAnswers);
        return;
    }
    // The 1e-9 here and below lets a value that rounding has moved just off its limit still count
    // as having reached it.
    bool suspectKey = q.discrimination <= NegativeDiscrimination + 1e-9;
    // The key is still 0 here when the file is not the one tested and nobody was right. There is
    // then no option to compare with, and the discrimination is 0, so the key is not called
    // suspect.
    if (q.key >= 1) {
        const double keyChosen = q.upperChosen[static_cast<std::size_t>(q.key - 1)];
        for (int option = 1; option <= OptionCount; ++option)
            if (option != q.key && q.upperChosen[static_cast<std::size_t>(option - 1)] > keyChosen + 1e-9)
                suspectKey = true;
    }
    if (suspectKey) q.flags.push_back(Flag::WrongKey);
    if (q.facility >= EasyFacility - 1e-9) q.flags.push_back(Flag::TooEasy);
    if (q.facility <= HardFacility + 1e-9) q.flags.push_back(Flag::TooHard);
}

SectionAnalysis Analyse(const Version& version, const QuestionFileSource& source) {
    SectionAnalysis analysis;
    analysis.section = version.section;
    analysis.checksum = version.checksum;
    analysis.exams = static_cast<int>(version.exams.size());
    const int count = exam::SectionQuestionCount[static_cast<std::size_t>(version.section)];

    QuestionFileView file;
    std::string bytes;
    // An empty `source` is allowed: the figures then rest on the recorded answers alone, and
    // `fileMatches` stays false.
    if (source && source(version.section, analysis.fileName, bytes)) {
        file = ViewQuestionFile(bytes, count);
        analysis.fileRead = true;
        analysis.fileChecksum = file.checksum;
        analysis.fileMatches = file.checksum == version.checksum;
    }

    std::vector<int> scores;
    for (const AnsweredExam* exam : version.exams) scores.push_back(exam->Correct());
    // Kept as a fraction, not rounded: ten tests give 2.7, which GroupWeights shares out exactly.
    analysis.groupSize = GroupShare * static_cast<double>(scores.size());
    const std::vector<double> upper = GroupWeights(scores, analysis.groupSize, true);
    const std::vector<double> lower = GroupWeights(scores, analysis.groupSize, false);

    analysis.questions.resize(static_cast<std::size_t>(count));
    std::vector<double> upperRight(analysis.questions.size()), lowerRight(analysis.questions.size());
    for (int block = 1; block <= count; ++block) analysis.questions[static_cast<std::size_t>(block - 1)].block = block;
    // The indexing below needs `block` from 1 to `count` and `answer` from 0 to OptionCount.
    for (std::size_t t = 0; t < version.exams.size(); ++t) {
        const AnsweredExam& exam = *version.exams[t];
        for (std::size_t i = 0; i < exam.count; ++i) {
            const RecordedAnswer& a = exam.answers[i];
            const std::size_t b = static_cast<std::size_t>(a.block - 1);
            QuestionFigures& q = analysis.questions[b];
            ++q.asked;
            // Nothing is added to the weighted sums, yet the divisor stays the whole group size;
            // that is how an unreached question lowers the discrimination shares like a wrong
            // answer.
            if (a.answer == 0) {
                ++q.notReached;
                continue;
            }
            ++q.answered;
            ++q.chosen[a.answer - 1U];
            q.upperChosen[a.answer - 1U] += upper[t];
            if (!a.right) continue;
            ++q.right;
            // Tests grouped here share one checksum, so an answer marked right shows the key even
            // without the question file.
            q.key = a.answer;
            upperRight[b] += upper[t];
            lowerRight[b] += lower[t];
        }
    }
    for (std::size_t b = 0; b < analysis.questions.size(); ++b) {
        QuestionFigures& q = analysis.questions[b];
        // The file's key replaces the one learnt from answers. ViewQuestionFile was asked for
        // `count` blocks and gives one key and one first line for each, so `b` is in range.
        if (analysis.fileMatches) {
            q.key = file.keys[b];
            q.noKeyInFile = q.key == 0;
            q.firstLine = file.firstLines[b];
        }
        q.facility = q.answered > 0 ? static_cast<double>(q.right) / q.answered : 0;
        if (analysis.groupSize > 0) {
            // With a group size of 2.7, weighted right answers of 2.7 above and 0.7 below give 2.0
            // / 2.7, about 0.74.
            q.discrimination = (upperRight[b] - lowerRight[b]) / analysis.groupSize;
            for (double& share : q.upperChosen) share /= analysis.groupSize;
        }
        SetFlags(q);
    }
    return analysis;
}

}  // namespace

// With a fixed `count`, `keys` and `firstLines` get exactly that many entries, while `terminators`
// and `blocks` get one only for each block read whole and so may be shorter.
QuestionFileView ViewQuestionFile(std::string_view bytes, int count) {
    QuestionFileView view;
    exam::QuestionBlocks blocks;
    blocks.Attach(bytes);
    for (int block = 0; count == EveryBlock || block < count; ++block) {
        std::string first;
        bool whole = false;
        for (;;) {
            blocks.Next();
            const exam::BankLine& line = blocks.Line();
            // A file that ends inside a question no test could read.
            if (blocks.Kind() == exam::BlockLine::EndsInside) break;
            // Every block there is: none begins once the data has ended.
            if (count == EveryBlock && line.end == exam::LineEnd::NoLine) break;
            if (blocks.Kind() == exam::BlockLine::Terminator) {
                view.terminators.push_back({line.start, line.length});
                view.blocks.push_back({blocks.BlockStart(), blocks.Lines().Offset() - blocks.BlockStart()});
                whole = true;
                break;
            }
            // The terminator has been dealt with above, so it cannot be taken for the first line;
            // lines empty or of spaces alone are passed over.
            if (first.empty() && line.text.View().find_first_not_of(' ') != std::string_view::npos)
                first = tools::Utf8FromCp866(line.text.View());
        }
        // An unfinished block is dropped when all are wanted; with a fixed count it stays, with
        // key 0, to keep its place in the numbering.
        if (!whole && count == EveryBlock) break;
        // Nothing has been read since the terminator was found, so Line() is still that
        // terminator, which carries the key.
        view.keys.push_back(whole ? exam::AnswerKey(blocks.Line().text) : 0);
        view.firstLines.push_back(std::move(first));
    }
    view.checksum = blocks.Lines().Checksum();
    view.bytesRead = blocks.Lines().Offset();
    return view;
}

std::vector<SectionAnalysis> AnalyseItems(const std::vector<AnsweredExam>& exams, const QuestionFileSource& source) {
    std::vector<Version> versions;
    std::map<std::pair<int, std::uint32_t>, std::size_t> found;
    for (const AnsweredExam& exam : exams) {
        const auto key = std::make_pair(int{exam.section}, exam.checksum);
        // The size before the push is the index the new version will get; for a key already
        // present, the stored index is kept.
        auto [at, added] = found.try_emplace(key, versions.size());
        if (added) versions.push_back({exam.section, exam.checksum, {}});
        versions[at->second].exams.push_back(&exam);
    }
    // Moves the versions, so the indices in `found` no longer hold after this; the grouping must
    // be complete before it.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const Version& a, const Version& b) { return a.section < b.section; });
    std::vector<SectionAnalysis> analyses;
    for (const Version& version : versions) analyses.push_back(Analyse(version, source));
    return analyses;
}

std::string FlagText(Flag flag) {
    switch (flag) {
        case Flag::WrongKey: return "возможно, неверный ответ в файле";
        case Flag::TooEasy: return "слишком лёгкий";
        case Flag::TooHard: return "слишком трудный";
        case Flag::FewAnswers: return "мало ответов";
        case Flag::NoKeyInFile: return "в файле нет верного ответа";
    }
    return {};
}

bool HasFigures(const QuestionFigures& question) { return question.answered > 0 && !question.noKeyInFile; }

}  // namespace examjournal
