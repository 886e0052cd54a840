// A computer lab: thirty students take a test at once on one machine, all
// from one folder with one journal. Each program runs in its own tmux pane;
// the seats are driven round-robin from this one thread, each round waiting
// until every seat has reached the next screen.
//
// Afterwards the journal must hold thirty whole lines, one per student, and
// nothing else: no line lost, none split or interleaved with another. A
// second lab does the same while the teacher saves the journal from an
// editor and clears it into an archive as the last answers come in.
// While all thirty wait at a question their summed CPU use is measured and
// printed; it is a figure for the record, not a condition of the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/exam_seat.h"
#include "tests/e2e/program_run.h"
#include "tests/support/teacher_merge.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/child_process.h"
#include "base/cp866.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int SeatCount = 30;
constexpr int LargeLabSeats = 40;  // the lab whose teacher archives the journal
constexpr int QuestionsPerTest = 10;  // sections 2 to 5 and 7 ask ten questions
constexpr std::array<int, 5> TenQuestionSections = {2, 3, 4, 5, 7};
constexpr std::size_t JournalLineLength = 62;  // before CR LF, for short names
constexpr auto Deadline = 60s;                 // a seat waits for its next screen at most this long
constexpr auto MeasuredRest = 3s;

constexpr const char* ProgramPath = EXAM_PROGRAM_PATH;
constexpr const char* JournalProgram = EXAM_JOURNAL_PROGRAM;
constexpr const char* SampleBanks = EXAM_SAMPLES_DIR;

constexpr auto SurnameStem = tui::Cp866("Ученик");
constexpr std::string_view SurnameStemUtf8 = "Ученик";

constexpr auto Class5 = tui::Cp866("5А");
constexpr auto Class6 = tui::Cp866("6Б");
constexpr auto Class7 = tui::Cp866("7В");
constexpr auto Class11 = tui::Cp866("11Г");
struct ClassName {
    std::string_view utf8;
    std::string_view cp866;
};
constexpr std::array<ClassName, 4> Classes = {{
    {"5А", Class5.view()}, {"6Б", Class6.view()}, {"7В", Class7.view()}, {"11Г", Class11.view()},
}};

constexpr auto TopicLabel = tui::Cp866("  тема: ");
constexpr auto RightLabel = tui::Cp866("  правильно ");
constexpr auto GradeLabel = tui::Cp866(" ,,балл: ");
constexpr auto AnswersLabel = tui::Cp866("  ответы:");
constexpr auto TimeUpLabel = tui::Cp866("  время вышло: ");

std::string TwoDigits(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

std::string RightAligned(std::string_view text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

// One student and the program they sit at.
struct Student {
    int number = 0;  // 1 to the number of seats
    std::string surnameUtf8;
    std::string surname;  // code page 866, as the journal holds it
    const ClassName* className = nullptr;
    int section = 0;
    std::unique_ptr<e2e::ExamSeat> seat;

    // What each of the student's answers is: spread over 1 to 5.
    int AnswerTo(int question) const { return 1 + (number + question) % 5; }

    // Fields 1 to 5 of the student's journal line.
    std::string JournalHead() const {
        return RightAligned(surname, 20) + "   " + RightAligned(className->cp866, 5) +
               std::string(TopicLabel.view()) + std::to_string(section);
    }
};

// User and system time of a process, and the run time of all its threads as
// the scheduler counts it (finer than the clock ticks), in nanoseconds.
struct CpuUse {
    double seconds = 0;
    double scheduledSeconds = 0;
};

CpuUse CpuOf(pid_t pid) {
    CpuUse use;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto afterName = text.rfind(')');
    if (afterName == std::string::npos) return use;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    // After the name: state is field 3, utime 14 and stime 15.
    long long utime = 0, stime = 0;
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::stoll(field);
        if (index == 15) stime = std::stoll(field);
    }
    use.seconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator(tasks, ignored)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long runNs = 0;
        if (schedstat >> runNs) use.scheduledSeconds += static_cast<double>(runNs) / 1e9;
    }
    return use;
}

// The CR LF ended lines of `bytes`; fails when they end inside a line.
::testing::AssertionResult SplitWholeLines(const std::string& bytes, std::vector<std::string>& lines) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos)
            return ::testing::AssertionFailure() << "ends inside a line: \"" << bytes.substr(at) << "\"";
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return ::testing::AssertionSuccess();
}

// A teacher at the journal while the last answers come in, in turns:
// - saves it from an editor: reads it, writes a new file and renames that
//   over it, without the lock (as sed -i and most editors do);
// - clears it as the results archive does: under the lock, keeps what it
//   holds and truncates it in place.
// What each clearing kept, and what reached each file after the editor had
// read it (lines the save would drop), are kept for the count.
class Teacher {
public:
    explicit Teacher(fs::path journal) : journal_(std::move(journal)) {}
    ~Teacher() { Stop(); }
    Teacher(const Teacher&) = delete;
    Teacher& operator=(const Teacher&) = delete;

    void Start() {
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                SaveFromAnEditor();
                std::this_thread::sleep_for(15ms);
                ClearIntoTheArchive();
                std::this_thread::sleep_for(15ms);
            }
        });
    }

    // Stops, and reads what came into the saved-over files after their copy.
    void Stop() {
        if (!thread_.joinable()) return;
        stop_.store(true);
        thread_.join();
        for (const SavedOver& file : savedOver_) {
            std::string rest;
            std::array<char, 4096> chunk{};
            for (off_t at = static_cast<off_t>(file.copied);;) {
                const ssize_t n = ::pread(file.fd, chunk.data(), chunk.size(), at);
                if (n <= 0) break;
                rest.append(chunk.data(), static_cast<std::size_t>(n));
                at += n;
            }
            ::close(file.fd);
            if (!rest.empty()) afterTheCopy_.push_back(rest);
        }
        savedOver_.clear();
    }

    int Saves() const { return saves_; }
    int Clearings() const { return static_cast<int>(archive_.size()); }
    const std::vector<std::string>& Archive() const { return archive_; }
    const std::vector<std::string>& AfterTheCopy() const { return afterTheCopy_; }

private:
    struct SavedOver {
        int fd;              // the old file, still open after the rename
        std::size_t copied;  // how much of it the editor had read
    };

    static std::string ReadAll(int fd) {
        std::string bytes;
        std::array<char, 4096> chunk{};
        for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;)
            bytes.append(chunk.data(), static_cast<std::size_t>(n));
        return bytes;
    }

    void SaveFromAnEditor() {
        const int fd = ::open(journal_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        const std::string copy = ReadAll(fd);
        const fs::path saved = journal_.string() + ".new";
        e2e::WriteBytes(saved, copy);
        std::error_code failed;
        fs::rename(saved, journal_, failed);
        savedOver_.push_back({fd, copy.size()});
        ++saves_;
    }

    void ClearIntoTheArchive() {
        const int fd = ::open(journal_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX) == 0) {
            archive_.push_back(ReadAll(fd));
            if (::ftruncate(fd, 0) != 0) archive_.back() += "(not truncated)";
        }
        ::close(fd);
    }

    fs::path journal_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::vector<SavedOver> savedOver_;
    std::vector<std::string> archive_;
    std::vector<std::string> afterTheCopy_;
    int saves_ = 0;
};

class ManySeatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!e2e::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        for (const auto& entry : fs::directory_iterator(SampleBanks)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("vopros", 0) == 0) fs::copy_file(entry.path(), lab_.Path() / name);
        }
        e2e::WriteBytes(lab_.Path() / "ball.txt", "");
    }

    // Every seat, in turn, checked with `step`; the first seat that fails
    // stops the test with its number and screen.
    template <typename Step>
    void EachSeat(const char* what, Step step) {
        for (Student& student : students_) {
            const ::testing::AssertionResult done = step(student);
            ASSERT_TRUE(done) << "seat " << student.number << " (" << what << ")";
        }
    }

    void SeatStudents(int count) {
        for (int n = 1; n <= count; ++n) {
            Student student;
            student.number = n;
            student.surnameUtf8 = std::string(SurnameStemUtf8) + TwoDigits(n);
            student.surname = std::string(SurnameStem.view()) + TwoDigits(n);
            student.className = &Classes[static_cast<std::size_t>(n) % Classes.size()];
            student.section = TenQuestionSections[static_cast<std::size_t>(n) % TenQuestionSections.size()];
            student.seat = std::make_unique<e2e::ExamSeat>(ProgramPath, lab_.Path(), records_.Path() / TwoDigits(n));
            students_.push_back(std::move(student));
        }
    }

    // Summed CPU use of all programs while they wait; printed and recorded.
    void MeasureWaitingCpu() {
        std::vector<pid_t> pids;
        for (Student& student : students_) {
            const auto pid = student.seat->Run().Pid();
            ASSERT_TRUE(pid) << "seat " << student.number << " has no process id";
            pids.push_back(*pid);
        }
        const auto sum = [&] {
            CpuUse total;
            for (const pid_t pid : pids) {
                const CpuUse one = CpuOf(pid);
                total.seconds += one.seconds;
                total.scheduledSeconds += one.scheduledSeconds;
            }
            return total;
        };
        const CpuUse before = sum();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(MeasuredRest);
        const CpuUse after = sum();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double ticks = after.seconds - before.seconds;
        const double scheduled = after.scheduledSeconds - before.scheduledSeconds;
        std::printf("%d programs waiting at a question for %.2f s: %.3f s of CPU by clock ticks, "
                    "%.4f s by the scheduler (%.3f%% of one core in all)\n",
                    SeatCount, wall, ticks, scheduled, 100.0 * scheduled / wall);
        RecordProperty("waiting_cpu_percent_of_one_core", std::to_string(100.0 * scheduled / wall));
    }

    std::string JournalText() const { return e2e::ReadBytes(lab_.Path() / "ball.txt"); }

    // Every seat started, identified, in its section at question 1.
    void BeginTests(int count = SeatCount) {
        SeatStudents(count);
        EachSeat("start", [](Student& s) {
            return s.seat->Run().Started() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no pane";
        });
        EachSeat("typing surname and class", [](Student& s) {
            return s.seat->Identify(s.surnameUtf8, std::string(s.className->utf8));
        });
        for (Student& s : students_) s.seat->Press(e2e::SectionButton(s.section));
        EachSeat("the first question", [](Student& s) {
            return s.seat->Pane().WaitForScreen("question 1", [](const std::string& screen) {
                return screen.find(e2e::QuestionHeader(1, QuestionsPerTest)) != std::string::npos &&
                       screen.find("Вариант 5") != std::string::npos;
            }, Deadline);
        });
    }

    // Every question answered and confirmed, round by round; `beforeLastYes`
    // runs when all seats show the confirmation of their last answer.
    template <typename BeforeLastYes>
    void AnswerEverything(BeforeLastYes beforeLastYes) {
        for (int question = 1; question <= QuestionsPerTest; ++question) {
            for (Student& s : students_) s.seat->Press(e2e::AnswerButton(s.AnswerTo(question)));
            EachSeat("the confirmation", [&](Student& s) { return s.seat->WaitForConfirmation(s.AnswerTo(question)); });
            if (question == QuestionsPerTest) beforeLastYes();
            for (Student& s : students_) s.seat->Press(e2e::YesButton);
            if (question < QuestionsPerTest)
                EachSeat("the next question", [&](Student& s) { return s.seat->WaitForQuestion(question + 1, QuestionsPerTest); });
        }
    }

    // Every seat, its result shown, left with Q: each program ends with
    // status 0.
    void EndEverySeat() {
        for (Student& s : students_) s.seat->Pane().SendKey("Q", 2);
        EachSeat("the end", [](Student& s) { return s.seat->Run().WaitForEnd(Deadline); });
        EachSeat("exit status", [](Student& s) {
            const int status = s.seat->Run().Status();
            if (status == 0) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "ended with " << status << " after showing its result: "
                                                 << s.seat->Run().StandardOutput() << s.seat->Run().StandardError();
        });
    }

    // A journal line as this student's test must write it: 62 characters,
    // the student's head, right answers 0 to 10 and a grade 2 to 5.
    static void ExpectLineOf(const Student& s, const std::string& line) {
        SCOPED_TRACE("seat " + std::to_string(s.number));
        ASSERT_EQ(line.size(), JournalLineLength);
        EXPECT_EQ(line.substr(0, 37), s.JournalHead());
        EXPECT_EQ(line.substr(37, RightLabel.size()), RightLabel.view());
        const std::string right = line.substr(49, 3);
        const bool oneDigit = right.substr(0, 2) == "  " && right[2] >= '0' && right[2] <= '9';
        EXPECT_TRUE(oneDigit || right == " 10") << "right answers \"" << right << "\"";
        EXPECT_EQ(line.substr(52, GradeLabel.size()), GradeLabel.view());
        EXPECT_GE(line[61], '2');
        EXPECT_LE(line[61], '5');
    }

    e2e::ScratchFolder lab_{"seats-lab"};
    e2e::ScratchFolder records_{"seats-records"};
    std::vector<Student> students_;
};

// With the answers record in the folder as well: its line goes in after
// the journal's by the same rules, so it holds thirty whole lines too, one
// per result, each with the answers the student gave.
TEST_F(ManySeatsTest, ThirtyExamsAtOnceLeaveThirtyWholeJournalLines) {
    e2e::WriteBytes(lab_.Path() / "otvety.txt", "");
    BeginTests();
    if (HasFatalFailure()) return;

    MeasureWaitingCpu();

    AnswerEverything([] {});
    if (HasFatalFailure()) return;
    EachSeat("the result", [](Student& s) { return s.seat->WaitForResult(); });
    EndEverySeat();

    // A result whose merge found the lock taken by a classmate's merge
    // waits in the pending folder: the teacher's tools merge it first.
    test_support::MergeAsTheTeacher(lab_.Path());
    EXPECT_EQ(test_support::PendingResults(lab_.Path()), 0);

    // Thirty lines, each CR LF ended, nothing before, between or after.
    const std::string journal = JournalText();
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitWholeLines(journal, lines)) << "the journal";
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(SeatCount)) << journal;

    for (const Student& s : students_) {
        int found = 0;
        for (const std::string& line : lines) {
            if (line.find(s.surname) == std::string::npos) continue;
            ++found;
            ExpectLineOf(s, line);
        }
        EXPECT_EQ(found, 1) << "seat " << s.number << " in the journal:\n" << journal;
    }

    const std::string record = e2e::ReadBytes(lab_.Path() / "otvety.txt");
    std::vector<std::string> answers;
    ASSERT_TRUE(SplitWholeLines(record, answers)) << "the record";
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(SeatCount)) << record;
    for (const Student& s : students_) {
        SCOPED_TRACE("seat " + std::to_string(s.number));
        std::vector<const std::string*> own;
        for (const std::string& line : answers)
            if (line.find(s.JournalHead() + std::string(AnswersLabel.view())) != std::string::npos) own.push_back(&line);
        ASSERT_EQ(own.size(), 1u) << record;
        // Question k was answered AnswerTo(k): " B:A+" or " B:A-" in place k.
        const std::string& line = *own.front();
        std::size_t at = line.find(AnswersLabel.view()) + AnswersLabel.size();
        int right = 0;
        for (int question = 1; question <= QuestionsPerTest; ++question) {
            ASSERT_EQ(line[at], ' ') << line;
            const std::size_t colon = line.find(':', at);
            ASSERT_NE(colon, std::string::npos) << line;
            EXPECT_EQ(line[colon + 1], static_cast<char>('0' + s.AnswerTo(question))) << line;
            ASSERT_TRUE(line[colon + 2] == '+' || line[colon + 2] == '-') << line;
            right += line[colon + 2] == '+';
            at = colon + 3;
        }
        EXPECT_TRUE(line.substr(at).starts_with(TimeUpLabel.view())) << line;
        // The journal's count of right answers for this student agrees.
        for (const std::string& journalLine : lines) {
            if (journalLine.find(s.surname) == std::string::npos) continue;
            EXPECT_EQ(std::stoi(journalLine.substr(49, 3)), right) << journalLine << "\n" << line;
        }
    }
}

// The teacher saves and clears the journal while the thirty lines come in.
// Clearing under the lock loses nothing: what it removes is in the archive.
// Saving from an editor races the program and no count can be exact:
// - a line written after the editor read the file and before its rename
//   goes into the old file only; the program looks again once its line is
//   on disk and writes it into the new file, unless the rename came later
//   still, and then it is lost to the teacher's own save;
// - the program writes again only a line the new file lacks, but a clearing
//   may have taken the copied line into the archive before it looks: the
//   line then stands twice, once in the archive.
// So the test checks the weaker promise, and prints how often the race hit:
// no partial line anywhere, and every result shown has its line in the
// journal or the archive, or at least in a file the editor saved over.
TEST_F(ManySeatsTest, ThirtyExamsWhileTheTeacherSavesAndClearsTheJournal) {
    BeginTests();
    if (HasFatalFailure()) return;
    Teacher teacher(lab_.Path() / "ball.txt");
    AnswerEverything([&] { teacher.Start(); });
    if (HasFatalFailure()) return;
    EachSeat("the result", [](Student& s) { return s.seat->WaitForResult(); });
    teacher.Stop();
    EndEverySeat();
    ASSERT_GT(teacher.Saves(), 0);
    ASSERT_GT(teacher.Clearings(), 0);
    // What waits in the pending folder (a merge that found the lock taken)
    // goes in as the teacher's tools put it, before they read.
    test_support::MergeAsTheTeacher(lab_.Path());
    EXPECT_EQ(test_support::PendingResults(lab_.Path()), 0);

    std::vector<std::string> kept;  // the journal and the archive
    ASSERT_TRUE(SplitWholeLines(JournalText(), kept)) << "the journal";
    for (const std::string& cleared : teacher.Archive()) ASSERT_TRUE(SplitWholeLines(cleared, kept)) << "a clearing";
    std::vector<std::string> savedOver;
    for (const std::string& rest : teacher.AfterTheCopy())
        ASSERT_TRUE(SplitWholeLines(rest, savedOver)) << "a saved-over file";

    const auto count = [](const std::vector<std::string>& lines, const Student& s) {
        int found = 0;
        for (const std::string& line : lines) {
            if (line.find(s.surname) == std::string::npos) continue;
            ++found;
            ExpectLineOf(s, line);
        }
        return found;
    };
    int twice = 0;
    int lostToTheSave = 0;
    int writtenAgain = 0;
    for (const Student& s : students_) {
        const int inKept = count(kept, s);
        const int inSavedOver = count(savedOver, s);
        EXPECT_TRUE(inKept > 0 || inSavedOver > 0) << "seat " << s.number << " showed its result, its line is nowhere";
        EXPECT_LE(inKept, 2) << "seat " << s.number;
        if (inKept == 2) ++twice;
        if (inKept == 0) ++lostToTheSave;
        if (inKept > 0 && inSavedOver > 0) ++writtenAgain;
    }
    for (const std::string& line : kept) {
        const bool known = std::any_of(students_.begin(), students_.end(),
                                       [&](const Student& s) { return line.find(s.surname) != std::string::npos; });
        EXPECT_TRUE(known) << "a line of no seat: \"" << line << "\"";
    }
    std::printf("teacher: %d saves, %d clearings; lines written again into the new file %d, "
                "twice %d, lost to the editor's save %d\n",
                teacher.Saves(), teacher.Clearings(), writtenAgain, twice, lostToTheSave);
}

// Forty students with the answers record, while the teacher runs the real
// `exam-journal --archive` over and over as the last answers come in (with
// the pending results of ball.d merged by whoever holds the journal's lock,
// and the archive merging first): every result shown is in the journal or
// an archive exactly once, whole, and so is its answers line in the record
// or the record's archive; nothing is left pending once exam-journal has
// run.
TEST_F(ManySeatsTest, FortyExamsWithTheRecordWhileTheTeacherArchives) {
    e2e::WriteBytes(lab_.Path() / "otvety.txt", "");
    BeginTests(LargeLabSeats);
    if (HasFatalFailure()) return;
    std::atomic<bool> stop{false};
    std::vector<test_support::ToolRun> archives;
    std::thread teacher;
    AnswerEverything([&] {
        teacher = std::thread([&] {
            while (!stop.load()) {
                archives.push_back(test_support::RunTool(JournalProgram, {"--archive", lab_.Path().string()}));
                std::this_thread::sleep_for(50ms);
            }
        });
    });
    if (HasFatalFailure()) {
        stop.store(true);
        if (teacher.joinable()) teacher.join();
        return;
    }
    EachSeat("the result", [](Student& s) { return s.seat->WaitForResult(); });
    stop.store(true);
    teacher.join();
    EndEverySeat();
    ASSERT_FALSE(archives.empty());
    for (const test_support::ToolRun& run : archives) EXPECT_EQ(run.status, 0) << run.out << run.err;
    const test_support::ToolRun report = test_support::RunTool(JournalProgram, {lab_.Path().string()});
    EXPECT_EQ(report.status, 0) << report.err;

    // The journal and its archives, the record and its archives.
    std::vector<std::string> lines;
    std::vector<std::string> answers;
    std::size_t archiveFiles = 0;
    for (const auto& entry : fs::directory_iterator(lab_.Path())) {
        const std::string name = entry.path().filename().string();
        const bool journal = name == "ball.txt" || (name.starts_with("ball-") && name.ends_with(".txt"));
        const bool record = name == "otvety.txt" || (name.starts_with("otvety-") && name.ends_with(".txt"));
        if (journal) {
            ASSERT_TRUE(SplitWholeLines(e2e::ReadBytes(entry.path()), lines)) << name;
        }
        if (record) {
            ASSERT_TRUE(SplitWholeLines(e2e::ReadBytes(entry.path()), answers)) << name;
        }
        archiveFiles += (journal || record) && name.find('-') != std::string::npos;
    }
    EXPECT_GT(archiveFiles, 0U) << "no archive was made";
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(LargeLabSeats));
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(LargeLabSeats));
    for (const Student& s : students_) {
        SCOPED_TRACE("seat " + std::to_string(s.number));
        const auto own = [&](const std::vector<std::string>& all, const std::string& head) {
            return std::count_if(all.begin(), all.end(), [&](const std::string& line) { return line.find(head) != std::string::npos; });
        };
        EXPECT_EQ(own(lines, s.JournalHead()), 1);
        EXPECT_EQ(own(answers, s.JournalHead() + std::string(AnswersLabel.view())), 1);
        for (const std::string& line : lines)
            if (line.find(s.surname) != std::string::npos) ExpectLineOf(s, line);
    }
    std::size_t pending = 0;
    if (fs::exists(lab_.Path() / "ball.d"))
        for (const auto& entry : fs::directory_iterator(lab_.Path() / "ball.d"))
            pending += entry.path().extension() == ".txt";
    EXPECT_EQ(pending, 0U) << "results left pending after exam-journal";
    std::printf("teacher: %zu archives while %d results came in\n", archives.size(), LargeLabSeats);
}

}  // namespace
