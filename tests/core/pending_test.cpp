// Pending results: the unique name, the shape of a committed file, the
// commit, the merge with its end-of-file marks and its recovery from every
// state a crashed holder can leave, and the view of a reader without the lock.
#include "core/pending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "core/pending_intent.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "base/cp866.h"

namespace {

using test_support::Bytes;
using test_support::ReadFile;
using test_support::WriteFile;

constexpr std::string_view CRLF = "\r\n";

// A journal line and the answers line of the same test, as the program writes them.
std::string JournalLine(std::string_view surname, int correct) {
    const std::string count = std::to_string(correct);
    return std::string(20 - std::min<std::size_t>(20, surname.size()), ' ') + std::string(surname) + "      9" + std::string(tui::Cp866("б  тема: 5  правильно ").view()) +
           std::string(3 - count.size(), ' ') + count + std::string(tui::Cp866(" ,,балл: 3").view()) + std::string(CRLF);
}
std::string AnswersLine(std::string_view surname) {
    const std::string head = JournalLine(surname, 0).substr(0, JournalLine(surname, 0).find(tui::Cp866("  правильно").view()));
    return "03.01.2027 10:00:00  " + head + std::string(tui::Cp866("  ответы: 1:2+ 2:-  время вышло: нет  затрачено: 3:05  контрольная сумма: 0A0B0C0D").view()) +
           std::string(CRLF);
}

// The lesson folder the test works in: ball.txt, otvety.txt (optional) and ball.d.
class Lesson {
public:
    explicit Lesson(bool answers = true) : answers_(answers) {
        ::mkdir(exam::PendingFolderName.data(), 0770);
        pending_ = ::open(std::string(exam::PendingFolderName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~Lesson() {
        CloseFiles();
        ::close(pending_);
        ::close(folder_);
    }
    Lesson(const Lesson&) = delete;
    Lesson& operator=(const Lesson&) = delete;

    int Pending() const { return pending_; }

    // Commits a result under `id` as the program does.
    int Commit(std::string_view id, std::string_view bytes) const {
        const int fd = exam::CreatePendingTemporary(pending_, id, 0640);
        if (fd < 0) return errno;
        const int err = exam::CommitPending(pending_, fd, id, bytes);
        ::close(fd);
        return err;
    }

    // Opens both files as a holder does and takes the exclusive lock.
    exam::MergeFiles Locked() {
        CloseFiles();
        journal_ = ::open("ball.txt", O_RDWR | O_APPEND | O_CLOEXEC);
        if (answers_) answersFd_ = ::open("otvety.txt", O_RDWR | O_APPEND | O_CLOEXEC);
        EXPECT_EQ(::flock(journal_, LOCK_EX | LOCK_NB), 0);
        exam::MergeFiles files;
        files.pendingFolder = pending_;
        files.journal = journal_;
        files.answers = answersFd_;
        files.lessonFolder = folder_;
        files.journalName = exam::JournalName;
        return files;
    }
    exam::MergeOutcome Merge() {
        const exam::MergeOutcome outcome = exam::MergePending(Locked());
        CloseFiles();
        return outcome;
    }
    void CloseFiles() {
        if (journal_ >= 0) ::close(journal_);
        if (answersFd_ >= 0) ::close(answersFd_);
        journal_ = answersFd_ = -1;
    }

private:
    bool answers_;
    int pending_ = -1;
    int folder_ = -1;
    int journal_ = -1;
    int answersFd_ = -1;
};

// The pending folder's files but "merge.new", the next intent's file that
// stays between merges.
std::string PendingFiles() {
    std::string listed = test_support::ListFolder(std::string(exam::PendingFolderName));
    if (const std::size_t kept = listed.find("merge.new "); kept != std::string::npos) listed.erase(kept, 10);
    return listed;
}

// Ids that sort in the order given.
std::string Id(int n) { return "100000000" + std::to_string(n) + ".M000001P42R0badf00d.seat" + std::to_string(n); }

TEST(PendingIdTest, NamesAreUniqueOfTheirFormAndSortByTheStart) {
    std::set<std::string> ids;
    std::string previous;
    for (int i = 0; i < 200; ++i) {
        const std::string id(exam::MakePendingId().View());
        EXPECT_TRUE(exam::IsPendingId(id)) << id;
        EXPECT_GE(id, previous) << "made later, sorted earlier";
        previous = id;
        ids.insert(id);
        const std::string host = id.substr(id.rfind('.') + 1);
        EXPECT_LE(host.size(), 32U);
        EXPECT_EQ(host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
    }
    EXPECT_EQ(ids.size(), 200U) << "two tests got the same name";
    const std::string id = Id(1);
    EXPECT_EQ(exam::CommittedId(id + ".txt"), id);
    for (const std::string& bad : std::vector<std::string>{id + ".tmp", id + ".now", std::string("merge"), std::string("merge.new"), ".txt",
                                  "1.M1P1R0badf00d.h.txt", "1.M000001P1R0BADF00D.h.txt", "1.M000001PR0badf00d.h.txt",
                                  "1.M000001P1R0badf00d..txt", "1.M000001P1R0badf00d.a/b.txt",
                                  "1.M000001P1R0badf00d." + std::string(33, 'h') + ".txt", "../" + id + ".txt"}) {
        EXPECT_TRUE(exam::CommittedId(bad).empty()) << bad;
    }
}

TEST(PendingResultTest, OnlyAJournalLineAndItsAnswersLineAreAResult) {
    const std::string line = JournalLine("Petrov", 7);
    const std::string answers = AnswersLine("Petrov");
    struct ShapeCase {
        const char* name;
        std::string bytes;
        bool whole;
    };
    const std::vector<ShapeCase> cases = {
        {"JournalLine", line, true},
        {"WithItsAnswers", line + answers, true},
        {"LongSurnameHoldingTheWords", JournalLine(std::string(tui::Cp866("А  тема: 1  правильно  10 ,,балл: 5").view()), 3), true},
        {"Empty", "", false},
        {"NoLineEnd", line.substr(0, line.size() - 2), false},
        {"BareLineFeed", line.substr(0, line.size() - 2) + "\n", false},
        {"CutTail", line.substr(0, line.size() - 6) + std::string(CRLF), false},
        {"AnotherTestsAnswers", line + AnswersLine("Sidorov"), false},
        {"ThreeLines", line + answers + answers, false},
        {"CarriageReturnInside", "ab\rc" + line, false},
        {"TooLarge", line + std::string(3000, 'x') + std::string(CRLF), false},
        {"NotAJournalLine", "hello\r\n", false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        exam::PendingResult result;
        const std::string_view why = exam::CheckPendingBytes(c.bytes, result);
        EXPECT_EQ(why.empty(), c.whole) << why;
        if (c.whole) {
            EXPECT_EQ(result.journalLine + result.answersLine, c.bytes);
        }
    }
}

TEST(PendingCommitTest, TheCommitIsARenameOfAWholeFile) {
    const test_support::TempFolder folder;
    const Lesson lesson;
    const std::string id = Id(1);
    const int fd = exam::CreatePendingTemporary(lesson.Pending(), id, 0640);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(PendingFiles(), id + ".tmp ");
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640U) << "the umask took something";
    EXPECT_EQ(info.st_size, 0) << "the room is reserved, the size unchanged";
    EXPECT_LT(exam::CreatePendingTemporary(lesson.Pending(), id, 0640), 0) << "made twice";
    EXPECT_EQ(errno, EEXIST);
    const std::string bytes = JournalLine("Petrov", 7) + AnswersLine("Petrov");
    ASSERT_EQ(exam::CommitPending(lesson.Pending(), fd, id, bytes), 0);
    ::close(fd);
    EXPECT_EQ(PendingFiles(), id + ".txt ");
    EXPECT_EQ(ReadFile(std::string(exam::PendingFolderName) + "/" + id + ".txt"), bytes);
    // A link under a temporary's name is never followed.
    ASSERT_EQ(::symlink("../ball.txt", (std::string(exam::PendingFolderName) + "/" + Id(2) + ".tmp").c_str()), 0);
    EXPECT_LT(exam::CreatePendingTemporary(lesson.Pending(), Id(2), 0640), 0);
    EXPECT_FALSE(test_support::Exists("ball.txt"));
}

// The merge appends every committed result once, in the order of the
// names, to both files, and cuts end-of-file marks only at the very end.
TEST(PendingMergeTest, EveryResultOnceInOrderAfterTheTrailingMarksAreCut) {
    const std::string lines = Bytes("first", CRLF, "second", CRLF);
    const std::string old(200, 'x');
    struct MarkCase {
        const char* name;
        std::string before;
        std::string after;  // what stays of it
        std::string lead;   // what goes in front of the lines
    };
    const std::vector<MarkCase> cases = {
        {"MarkAfterTheLastLine", lines + "\x1A", lines, ""},
        {"MarksAfterTheLastLine", lines + "\x1A\x1A\x1A\x1A\x1A", lines, ""},
        {"MarkFurtherThanTheWindow", "\x1A" + old + "\r\n", "\x1A" + old + "\r\n", ""},
        {"MarkAndRubbish", lines + "\x1Arubbish\x1A", lines + "\x1Arubbish", "\r\n"},
        {"MoreMarksThanTheWindow", lines + std::string(200, '\x1A'), lines + std::string(72, '\x1A'), ""},
        {"OnlyMarks", "\x1A\x1A", "", ""},
        {"Empty", "", "", ""},
        {"MarksBetweenLines", Bytes("first", CRLF, "\x1A\x1A", "second", CRLF), Bytes("first", CRLF, "\x1A\x1A", "second", CRLF), ""},
        {"MarksThenAnUnendedLine", Bytes("first", CRLF, "\x1A", "teacher"), Bytes("first", CRLF, "\x1A", "teacher"), "\r\n"},
        {"UnendedLine", lines + "teacher", lines + "teacher", "\r\n"},
        {"EndedByACarriageReturn", lines + "teacher\r", lines + "teacher\r", "\n"},
    };
    for (const bool answers : {true, false}) {
        for (const MarkCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (answers ? ", with the answers record" : ", no answers record"));
            const test_support::TempFolder folder;
            WriteFile("ball.txt", c.before);
            if (answers) WriteFile("otvety.txt", c.before);
            Lesson lesson(answers);
            // Committed in another order than their names sort in.
            ASSERT_EQ(lesson.Commit(Id(3), JournalLine("C", 3) + AnswersLine("C")), 0);
            ASSERT_EQ(lesson.Commit(Id(1), JournalLine("A", 1) + AnswersLine("A")), 0);
            ASSERT_EQ(lesson.Commit(Id(2), JournalLine("B", 2)), 0);  // kept no answers
            const exam::MergeOutcome outcome = lesson.Merge();
            EXPECT_EQ(outcome.error, 0);
            EXPECT_EQ(outcome.merged, 3U);
            EXPECT_EQ(outcome.left, 0U);
            EXPECT_EQ(ReadFile("ball.txt"), c.after + c.lead + JournalLine("A", 1) + JournalLine("B", 2) + JournalLine("C", 3));
            if (answers) {
                EXPECT_EQ(ReadFile("otvety.txt"), c.after + c.lead + AnswersLine("A") + AnswersLine("C"));
            }
            EXPECT_EQ(PendingFiles(), "") << "merged files and the intent are removed";
            // Nothing pending: the files stay as they are, marks and all.
            WriteFile("ball.txt", c.before);
            EXPECT_EQ(lesson.Merge().merged, 0U);
            EXPECT_EQ(ReadFile("ball.txt"), c.before);
        }
    }
}

TEST(PendingMergeTest, ADamagedFileIsNeverMergedAndIsReported) {
    const test_support::TempFolder folder;
    WriteFile("ball.txt", "");
    Lesson lesson(false);
    ASSERT_EQ(lesson.Commit(Id(1), JournalLine("A", 1)), 0);
    const std::string cut = JournalLine("B", 2);
    ASSERT_EQ(lesson.Commit(Id(2), cut.substr(0, cut.size() - 4)), 0);
    const exam::MergeOutcome outcome = lesson.Merge();
    EXPECT_EQ(outcome.merged, 1U);
    ASSERT_EQ(outcome.damaged.size(), 1U);
    EXPECT_EQ(outcome.damaged[0], Id(2) + ".txt");
    EXPECT_EQ(outcome.left, 0U) << "a damaged file is not counted as pending";
    EXPECT_EQ(ReadFile("ball.txt"), JournalLine("A", 1));
    EXPECT_EQ(PendingFiles(), Id(2) + ".txt ");
}

// File access checked as another user (the system's "nobody") while it
// lasts, where the test runs as root, whom no file's mode keeps out.
class AccessAsAnotherUser {
public:
    AccessAsAnotherUser() {
        if (::geteuid() == 0) ::setfsuid(65534);
    }
    ~AccessAsAnotherUser() {
        if (::geteuid() == 0) ::setfsuid(0);
    }
    AccessAsAnotherUser(const AccessAsAnotherUser&) = delete;
    AccessAsAnotherUser& operator=(const AccessAsAnotherUser&) = delete;
};

// A committed file that cannot be read (mode 000 here) is named with the
// system's answer by the view and the merge, and stays where it is; the
// results before and after it count and are merged all the same.
TEST(PendingViewTest, AResultThatCannotBeReadIsNamedAndTheOthersCountAndMerge) {
    const test_support::TempFolder folder;
    WriteFile("ball.txt", JournalLine("Old", 1));
    Lesson lesson(false);
    ASSERT_EQ(::chmod(".", 0755), 0);  // the other user looks the journal up in the lesson folder
    ASSERT_EQ(::fchmod(lesson.Pending(), 0777), 0);
    for (int n = 1; n <= 3; ++n) {
        const int fd = exam::CreatePendingTemporary(lesson.Pending(), Id(n), 0644);
        ASSERT_GE(fd, 0);
        const int err = exam::CommitPending(lesson.Pending(), fd, Id(n), JournalLine(std::string(1, char('A' + n - 1)), n));
        ::close(fd);
        ASSERT_EQ(err, 0);
    }
    const std::string unreadable = Id(2) + ".txt";
    ASSERT_EQ(::fchmodat(lesson.Pending(), unreadable.c_str(), 0, 0), 0);

    const int journal = ::open("ball.txt", O_RDONLY | O_CLOEXEC);
    const exam::MergeFiles files = lesson.Locked();
    exam::PendingView view;
    exam::MergeOutcome merged;
    {
        const AccessAsAnotherUser other;
        view = exam::ReadPendingView(journal, lesson.Pending(), exam::ViewOf::Journal, 1 << 20);
        merged = exam::MergePending(files);
    }
    lesson.CloseFiles();
    ::close(journal);

    EXPECT_EQ(view.error, 0);
    EXPECT_EQ(view.bytes, JournalLine("Old", 1));
    ASSERT_EQ(view.pending.size(), 2U);
    EXPECT_EQ(view.pending[0].name, Id(1) + ".txt");
    EXPECT_EQ(view.pending[1].name, Id(3) + ".txt");
    ASSERT_EQ(view.unreadable.size(), 1U);
    EXPECT_EQ(view.unreadable[0].name, unreadable);
    EXPECT_EQ(view.unreadable[0].error, EACCES);

    EXPECT_EQ(merged.error, 0);
    EXPECT_EQ(merged.merged, 2U);
    ASSERT_EQ(merged.unreadable.size(), 1U);
    EXPECT_EQ(merged.unreadable[0].name, unreadable);
    EXPECT_EQ(merged.left, 1U) << "still pending, to be merged once it can be read";
    EXPECT_EQ(ReadFile("ball.txt"), Bytes(JournalLine("Old", 1), JournalLine("A", 1), JournalLine("C", 3)));
    EXPECT_EQ(PendingFiles(), unreadable + " ");
}

// What a holder killed at each step of a merge leaves, written by hand,
// and what the next holder makes of it: every result once, in the order,
// never a cut line completed into another.
TEST(PendingMergeTest, TheNextHolderFinishesWhatACrashedOneLeft) {
    const std::string before = Bytes("old", CRLF);
    const std::string a = JournalLine("A", 1);
    const std::string b = JournalLine("B", 2);
    struct LeftCase {
        const char* name;
        exam::IntentState state;
        std::string journalAfter;  // the journal as the crashed holder left it
        bool namedFilesThere;      // A and B still in the folder
        std::string leadPlanned;   // the lead the intent says
    };
    const std::vector<LeftCase> cases = {
        {"IntentWrittenNothingIn", exam::IntentState::Appending, before, true, ""},
        {"PartOfTheFirstLine", exam::IntentState::Appending, before + a.substr(0, 20), true, ""},
        {"FirstLineIn", exam::IntentState::Appending, before + a, true, ""},
        {"AllIn", exam::IntentState::Appending, before + a + b, true, ""},
        {"LeadOnly", exam::IntentState::Appending, "old\r\n" "teacher\r\n", true, "\r\n"},
        {"ForeignBytes", exam::IntentState::Appending, before + "junk", true, ""},
        {"AppendedFilesThere", exam::IntentState::Appended, before + a + b, true, ""},
        {"AppendedOneFileGone", exam::IntentState::Appended, before + a + b, false, ""},
    };
    for (const LeftCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempFolder folder;
        const std::string start = c.leadPlanned.empty() ? before : "old\r\nteacher";
        WriteFile("ball.txt", start);
        Lesson lesson(false);
        ASSERT_EQ(lesson.Commit(Id(1), a), 0);
        ASSERT_EQ(lesson.Commit(Id(2), b), 0);
        struct stat journal {};
        ASSERT_EQ(::stat("ball.txt", &journal), 0);
        exam::MergeIntent intent;
        intent.state = c.state;
        intent.token = "t";
        intent.journal = {true, {journal.st_dev, journal.st_ino}, journal.st_size, c.leadPlanned.empty() ? 0 : 2};
        intent.names = {Id(1) + ".txt", Id(2) + ".txt"};
        ASSERT_EQ(exam::WriteIntent(lesson.Pending(), intent, 0640), 0);
        // The crashed holder's bytes, into the same file.
        const std::string left = c.leadPlanned.empty() ? c.journalAfter : start + c.leadPlanned;
        {
            const int fd = ::open("ball.txt", O_WRONLY | O_APPEND);
            ASSERT_EQ(::write(fd, left.data() + start.size(), left.size() - start.size()),
                      static_cast<ssize_t>(left.size() - start.size()));
            ::close(fd);
        }
        if (!c.namedFilesThere) ::unlink((std::string(exam::PendingFolderName) + "/" + Id(1) + ".txt").c_str());
        // A classmate committed meanwhile: merged after the recovery.
        ASSERT_EQ(lesson.Commit(Id(3), JournalLine("C", 3)), 0);
        const exam::MergeOutcome outcome = lesson.Merge();
        EXPECT_EQ(outcome.error, 0);
        EXPECT_TRUE(outcome.recovered);
        EXPECT_FALSE(outcome.stuck);
        EXPECT_EQ(ReadFile("ball.txt"), start + c.leadPlanned + a + b + JournalLine("C", 3));
        EXPECT_EQ(PendingFiles(), "");
    }
}

// A journal replaced under its name (the archive went ahead of a stopped
// holder): its intent is stale, its files are ordinary results.
TEST(PendingMergeTest, AnIntentForAnotherJournalIsStale) {
    const test_support::TempFolder folder;
    WriteFile("ball.txt", "");
    Lesson lesson(false);
    ASSERT_EQ(lesson.Commit(Id(1), JournalLine("A", 1)), 0);
    exam::MergeIntent intent;
    intent.token = "t";
    intent.journal = {true, {1, 1}, 0, 0};
    intent.names = {Id(1) + ".txt"};
    ASSERT_EQ(exam::WriteIntent(lesson.Pending(), intent, 0640), 0);
    const exam::MergeOutcome outcome = lesson.Merge();
    EXPECT_FALSE(outcome.recovered);
    EXPECT_EQ(outcome.merged, 1U);
    EXPECT_EQ(ReadFile("ball.txt"), JournalLine("A", 1));
    EXPECT_EQ(PendingFiles(), "");

    // The locked file no longer stands under the name: nothing is merged.
    ASSERT_EQ(lesson.Commit(Id(2), JournalLine("B", 2)), 0);
    const exam::MergeFiles files = lesson.Locked();
    ASSERT_EQ(::rename("ball.txt", "ball-old.txt"), 0);
    WriteFile("ball.txt", "");
    const exam::MergeOutcome replaced = exam::MergePending(files);
    lesson.CloseFiles();
    EXPECT_TRUE(replaced.replaced);
    EXPECT_EQ(replaced.merged, 0U);
    EXPECT_EQ(ReadFile("ball-old.txt"), JournalLine("A", 1));
    EXPECT_EQ(PendingFiles(), Id(2) + ".txt ");
}

// A file size limit that the merge cannot raise: nothing goes in, the
// results stay pending, both files as they were.
TEST(PendingMergeTest, AMergeThatDoesNotFitChangesNothing) {
    const test_support::TempFolder folder;
    const std::string before = Bytes("old", CRLF, "\x1A");
    WriteFile("ball.txt", before);
    WriteFile("otvety.txt", "");
    {
        Lesson lesson;
        ASSERT_EQ(lesson.Commit(Id(1), JournalLine("A", 1) + AnswersLine("A")), 0);
    }
    const test_support::ChildEnd end = test_support::RunInChild([&](int) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before.size() + 10), static_cast<rlim_t>(before.size() + 10)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 97;
        Lesson lesson;
        const exam::MergeOutcome outcome = lesson.Merge();
        return outcome.error == EFBIG && outcome.left == 1 && !outcome.stuck ? 0 : 1;
    });
    EXPECT_TRUE(end.exited && end.status == 0) << end.status;
    EXPECT_EQ(ReadFile("otvety.txt"), "");
    EXPECT_EQ(ReadFile("ball.txt"), Bytes("old", CRLF)) << "only the trailing mark went";
    EXPECT_EQ(PendingFiles(), Id(1) + ".txt ");
    Lesson lesson;
    EXPECT_EQ(lesson.Merge().merged, 1U);
    EXPECT_EQ(ReadFile("ball.txt"), Bytes("old", CRLF) + JournalLine("A", 1));
    EXPECT_EQ(ReadFile("otvety.txt"), AnswersLine("A"));
}

// The view without the lock, in each state a merge passes through: every
// result counts once, in the file or pending.
TEST(PendingViewTest, EachResultCountsOnceInEveryStateOfAMerge) {
    const std::string before = Bytes("old", CRLF);
    const std::string a = JournalLine("A", 1);
    const std::string b = JournalLine("B", 2);
    struct StateCase {
        const char* name;
        bool intent;
        exam::IntentState state;
        std::string journal;
        bool filesThere;
        bool staleInode;
    };
    const std::vector<StateCase> cases = {
        {"NoMergeYet", false, exam::IntentState::Appending, before, true, false},
        {"IntentWritten", true, exam::IntentState::Appending, before, true, false},
        {"HalfAppended", true, exam::IntentState::Appending, before + a + b.substr(0, 9), true, false},
        {"AllAppended", true, exam::IntentState::Appending, before + a + b, true, false},
        {"SaidAppended", true, exam::IntentState::Appended, before + a + b, true, false},
        {"FilesRemoved", true, exam::IntentState::Appended, before + a + b, false, false},
        {"Done", false, exam::IntentState::Appended, before + a + b, false, false},
        {"StaleIntent", true, exam::IntentState::Appending, before, true, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test_support::TempFolder folder;
        WriteFile("ball.txt", c.journal);
        Lesson lesson(false);
        if (c.filesThere) {
            ASSERT_EQ(lesson.Commit(Id(1), a), 0);
            ASSERT_EQ(lesson.Commit(Id(2), b), 0);
        }
        ASSERT_EQ(lesson.Commit(Id(3), JournalLine("C", 3)), 0);  // committed after the merge began
        if (c.intent) {
            struct stat journal {};
            ASSERT_EQ(::stat("ball.txt", &journal), 0);
            exam::MergeIntent intent;
            intent.state = c.state;
            intent.token = "t";
            intent.journal = {true, {journal.st_dev, c.staleInode ? journal.st_ino + 1 : journal.st_ino},
                              static_cast<off_t>(before.size()), 0};
            intent.names = {Id(1) + ".txt", Id(2) + ".txt"};
            ASSERT_EQ(exam::WriteIntent(lesson.Pending(), intent, 0640), 0);
        }
        const int fd = ::open("ball.txt", O_RDONLY);
        const exam::PendingView view = exam::ReadPendingView(fd, lesson.Pending(), exam::ViewOf::Journal, 1 << 20);
        ::close(fd);
        EXPECT_EQ(view.error, 0);
        EXPECT_TRUE(view.settled);
        std::string all = view.bytes;
        for (const exam::PendingResult& result : view.pending) all += result.journalLine;
        EXPECT_EQ(all, before + a + b + JournalLine("C", 3));
    }
}

// An append-only journal (chattr +a): its marks stay, a merge left half
// done rolls forward, and bytes that are no start of the intended ones
// leave the merge stuck rather than cut or completed.
TEST(PendingMergeTest, AnAppendOnlyJournalRollsForwardOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr +a";
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("lesson", 0755), 0);
    test_support::AttributeFolder attributes("lesson");
    if (!attributes.Ready()) GTEST_SKIP() << attributes.Why();
    ASSERT_EQ(::chdir("lesson"), 0);
    const std::string before = Bytes("old", CRLF, "\x1A");
    const std::string a = JournalLine("A", 1);
    WriteFile("ball.txt", before);
    ASSERT_TRUE(attributes.Set(std::filesystem::absolute("ball.txt"), 'a'));
    {
        Lesson lesson(false);
        ASSERT_EQ(lesson.Commit(Id(1), a), 0);
        struct stat journal {};
        ASSERT_EQ(::stat("ball.txt", &journal), 0);
        exam::MergeIntent intent;
        intent.token = "t";
        intent.journal = {true, {journal.st_dev, journal.st_ino}, journal.st_size, 0};
        intent.names = {Id(1) + ".txt"};
        ASSERT_EQ(exam::WriteIntent(lesson.Pending(), intent, 0640), 0);
        const int fd = ::open("ball.txt", O_WRONLY | O_APPEND);
        ASSERT_EQ(::write(fd, a.data(), 30), 30);
        ::close(fd);
        const exam::MergeOutcome outcome = lesson.Merge();
        EXPECT_EQ(outcome.error, 0);
        EXPECT_TRUE(outcome.recovered);
        EXPECT_EQ(ReadFile("ball.txt"), before + a);
        // The next merge cannot cut the marks it does not find at the end;
        // the mark after "old" is a mark between lines now.
        ASSERT_EQ(lesson.Commit(Id(2), JournalLine("B", 2)), 0);
        EXPECT_EQ(lesson.Merge().merged, 1U);
        EXPECT_EQ(ReadFile("ball.txt"), before + a + JournalLine("B", 2));
        // Trailing marks on an append-only journal stay.
        {
            const int fd2 = ::open("ball.txt", O_WRONLY | O_APPEND);
            ASSERT_EQ(::write(fd2, "\x1A", 1), 1);
            ::close(fd2);
        }
        ASSERT_EQ(lesson.Commit(Id(3), JournalLine("C", 3)), 0);
        const exam::MergeOutcome marks = lesson.Merge();
        EXPECT_TRUE(marks.marksKept);
        EXPECT_EQ(ReadFile("ball.txt"), before + a + JournalLine("B", 2) + "\x1A" + JournalLine("C", 3));
        // Foreign bytes past an intent cannot be cut: the merge is stuck,
        // the result pending, and the view still counts it once.
        ASSERT_EQ(lesson.Commit(Id(4), JournalLine("D", 4)), 0);
        ASSERT_EQ(::stat("ball.txt", &journal), 0);
        intent.journal = {true, {journal.st_dev, journal.st_ino}, journal.st_size, 0};
        intent.names = {Id(4) + ".txt"};
        ASSERT_EQ(exam::WriteIntent(lesson.Pending(), intent, 0640), 0);
        const std::string shown = ReadFile("ball.txt");
        const int fd3 = ::open("ball.txt", O_WRONLY | O_APPEND);
        ASSERT_EQ(::write(fd3, "junk", 4), 4);
        ::close(fd3);
        const exam::MergeOutcome stuck = lesson.Merge();
        EXPECT_TRUE(stuck.stuck);
        EXPECT_EQ(ReadFile("ball.txt"), shown + "junk");
        EXPECT_EQ(PendingFiles(), Id(4) + ".txt merge ");
        const int fd4 = ::open("ball.txt", O_RDONLY);
        const exam::PendingView view = exam::ReadPendingView(fd4, lesson.Pending(), exam::ViewOf::Journal, 1 << 20);
        ::close(fd4);
        EXPECT_EQ(view.bytes, shown);
        ASSERT_EQ(view.pending.size(), 1U);
        EXPECT_EQ(view.pending[0].journalLine, JournalLine("D", 4));
    }
    ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
