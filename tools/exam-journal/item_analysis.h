// Item analysis of the answers record: for each question of a section's
// file, how many tests asked it, how many answered it and got it right
// (facility), how well it tells the strong students from the weak
// (discrimination), how often each option was chosen, and flags a teacher
// can act on.
//
// Discrimination is the upper–lower index: the share of right answers among
// the 27% of tests with the highest scores in the section, minus that share
// among the 27% with the lowest. It needs no more than counting, a teacher
// can check it by hand, and the same upper group says which option the
// strongest students chose, which is what tells a wrong key. Tests with the
// score at the border of a group count in it in part, so that the groups are
// exactly 27% and the order of the tests does not matter. A question not
// reached counts as not right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

#include "core/limits.h"
#include "tools/exam-journal/answers_lines.h"

namespace examjournal {

inline constexpr int OptionCount = exam::AnswerCount;
inline constexpr double GroupShare = 0.27;
// Below this many answers the figures mean little: only "мало ответов" is said.
inline constexpr int FewAnswers = 10;
inline constexpr double EasyFacility = 0.90;      // this share right and more: too easy
inline constexpr double HardFacility = 0.20;      // this share and less (guessing among five): too hard
inline constexpr double NegativeDiscrimination = -0.20;  // this and less: the key is suspect

enum class Flag : std::uint8_t { WrongKey, TooEasy, TooHard, FewAnswers, NoKeyInFile };

struct QuestionFigures {
    int block = 0;                       // the question's number in the file
    int asked = 0;                       // tests that asked it
    int answered = 0;                    // of them, answered before the time ran out
    int right = 0;
    int notReached = 0;
    std::array<int, OptionCount> chosen{};  // options 1 to 5
    int key = 0;                         // the right option, 1 to 5; 0 when not known
    // The question file read is the one tested and marks no option right
    // (its terminator "#" has no digit): nobody could answer right, so the
    // question has no facility and no discrimination, only its flag.
    bool noKeyInFile = false;
    double facility = 0;                 // right / answered
    double discrimination = 0;           // upper group's share right minus the lower's
    std::array<double, OptionCount> upperChosen{};  // the options the upper group chose (weighted)
    std::vector<Flag> flags;
    std::string firstLine;               // from the question file when it is the one tested, UTF-8
};

// One section with one version of its question file (one checksum).
struct SectionAnalysis {
    int section = 0;
    std::uint32_t checksum = 0;
    int exams = 0;
    double groupSize = 0;               // tests in the upper group and in the lower
    std::vector<QuestionFigures> questions;  // by block
    // The question file in the lesson folder: whether it is the one the
    // tests read, and its name; empty when it could not be read.
    std::string fileName;
    bool fileMatches = false;
    std::uint32_t fileChecksum = 0;
    bool fileRead = false;
};

// The keys and first lines of the first `count` questions of a question
// file, read as a test reads it, and the checksum of what was read; with
// EveryBlock, of every question the file holds whole.
struct QuestionFileView {
    std::uint32_t checksum = 0;
    std::vector<int> keys;              // per block, 0 when no answer is right
    std::vector<std::string> firstLines;  // per block, UTF-8; the first line with text
    // Where each block's terminator line lies in the bytes, its line end not
    // counted; of the blocks read whole.
    struct Span {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::vector<Span> terminators;
    std::vector<Span> blocks;           // each block whole, the line end after its terminator too
    std::size_t bytesRead = 0;          // the bytes the checksum is of
};
inline constexpr int EveryBlock = -1;
QuestionFileView ViewQuestionFile(std::string_view bytes, int count);

// The analysis of the tests, by section and then by the order the file
// versions first appear. `questionFile` gives the bytes of a section's
// question file in the lesson folder and its name, or false.
using QuestionFileSource = std::function<bool(int section, std::string& name, std::string& bytes)>;
std::vector<SectionAnalysis> AnalyseItems(const std::vector<AnsweredExam>& exams,
                                          const QuestionFileSource& source = {});

// Whether the question has a facility to show: it was answered, and its
// file marks a right option or is not known. (Its discrimination is shown
// unless the file marks none.)
bool HasFigures(const QuestionFigures& question);

// "возможно, неверный ответ в файле", ...
std::string FlagText(Flag flag);

}  // namespace examjournal
