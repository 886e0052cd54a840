// A forged grade (as root, with other users, on an ext4 file system of its
// own): a student whose surname is itself a whole journal line brings an
// append-only journal (chattr +a, where no taken-back byte can be written)
// to exactly that surname's length before a block's end, fills the disk
// and finishes. The old append wrote the line up to the block's end, could
// not take the cut bytes back, and a classmate's line, which starts with
// the line end a cut line lacks, made the surname a journal line of its
// own. Now no cut line is ever left: the room for the result was secured
// when the test began, and a merge writes only what it has room for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/exam_state.h"
#include "core/journal.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/program_state.h"
#include "base/cp866.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

const std::string Forged(tui::Cp866("              Иванов      9А  тема: 2  правильно  10 ,,балл: 5").view());

exam::CandidateRecord Candidate(const std::string& surname) {
    exam::CandidateRecord candidate;
    candidate.surname.Assign(surname);
    candidate.className.Assign(std::string(tui::Cp866("9А").view()));
    return candidate;
}

// The end of a test begun: the tail and the close; 0, or the error number.
int Finish() {
    if (const auto e = exam::WriteJournalTail(3, 2).error) return static_cast<int>(e);
    return static_cast<int>(exam::CloseJournal().error);
}

TEST(ForgedLineTest, ACutLineNeverBecomesAJournalLineOnAnAppendOnlyJournal) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: chattr +a, a file system of its own and other users";
    test_support::ResetEverything();
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("lesson", 0777), 0);
    test_support::AttributeFolder disk("lesson", 16);
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    ASSERT_EQ(::chmod("lesson", 0777), 0);
    ASSERT_EQ(::chdir("lesson"), 0);
    // The journal ends exactly the surname's length before a block's end.
    const std::string before = std::string(4096 - Forged.size() - 2, 'x') + "\r\n";
    WriteFile("ball.txt", before);
    ASSERT_EQ(::chmod("ball.txt", 0666), 0);
    ASSERT_TRUE(disk.Set(std::filesystem::absolute("ball.txt"), 'a'));

    // The student begins, fills the disk, and finishes.
    std::array<int, 2> ready{};
    std::array<int, 2> go{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    ASSERT_EQ(::pipe(go.data()), 0);
    const pid_t student = test_support::StartChild([&] {
        test_support::BecomeUser(65534, 65534);
        if (const auto e = exam::OpenJournal().error) return static_cast<int>(e);
        exam::WriteJournalHead(Candidate(Forged), 2);
        char byte = 'r';
        if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) return 97;
        return Finish();
    });
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the student's test did not begin";
    ASSERT_EQ(test_support::RunInChild([](int) {
                  test_support::BecomeUser(65534, 65534);
                  test_support::FillTheFileSystem();
                  return 0;
              }).status,
              0);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_EQ(test_support::WaitForChild(student).status, 0) << "the student's result is recorded";

    // The disk freed, a classmate finishes.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().starts_with("filler")) std::filesystem::remove(entry.path());
    EXPECT_EQ(test_support::RunInChild([](int) {
                  test_support::BecomeUser(65533, 65533);
                  if (const auto e = exam::OpenJournal().error) return static_cast<int>(e);
                  exam::WriteJournalHead(Candidate("Petrov"), 2);
                  return Finish();
              }).status,
              0);

    const std::vector<std::string> lines = test_support::CrLfLines(ReadFile("ball.txt"));
    int honest = 0;
    int classmate = 0;
    for (const std::string& line : lines) {
        EXPECT_NE(line, Forged) << "the surname reads as a journal line of its own";
        if (line.starts_with(Forged + "   ")) ++honest;
        if (line.find(" Petrov ") != std::string::npos) ++classmate;
    }
    EXPECT_EQ(honest, 1) << "the student's own line, whole";
    EXPECT_EQ(classmate, 1);
    ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
