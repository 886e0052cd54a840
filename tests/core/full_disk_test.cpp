// A student fills the lesson's disk during the lesson (as root, on a small
// ext4 file system of its own, with real users: the classmates and the
// student who fills it are other accounts than the journal's owner).
// Classmates who started before are recorded and merged all the same: the
// room their results need was reserved when their tests began; a test that
// starts on the full disk is told so at its start (101 at the journal's
// open), not after the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "core/exam_state.h"
#include "core/journal.h"
#include "tests/support/attribute_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/folder.h"
#include "tests/support/teacher_merge.h"
#include "tests/support/program_state.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

constexpr uid_t Classmate = 65533;
constexpr uid_t Filler = 65534;
constexpr int Classmates = 3;

TEST(FullDiskTest, AStudentFillingTheDiskCostsNoClassmatesResult) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: a file system of its own and other users";
    test_support::ResetEverything();
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("lesson", 0777), 0);
    test_support::AttributeFolder disk("lesson", 16);
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    ASSERT_EQ(::chmod("lesson", 0777), 0);
    ASSERT_EQ(::chdir("lesson"), 0);
    WriteFile("ball.txt", "");
    ASSERT_EQ(::chmod("ball.txt", 0666), 0);

    // Each classmate starts a test, waits for the disk to be filled, then finishes.
    std::array<int, 2> ready{};
    std::array<int, 2> go{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    ASSERT_EQ(::pipe(go.data()), 0);
    std::vector<pid_t> seats;
    for (int seat = 1; seat <= Classmates; ++seat) {
        seats.push_back(test_support::StartChild([&, seat] {
            test_support::BecomeUser(Classmate, Classmate);
            exam::CandidateRecord candidate;
            candidate.surname.Assign("Seat" + std::to_string(seat));
            candidate.className.Assign("9");
            if (const auto e = exam::OpenJournal().error) return static_cast<int>(e);
            exam::WriteJournalHead(candidate, 1);
            char byte = 'r';
            if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) return 97;
            if (const auto e = exam::WriteJournalTail(7, 3).error) return static_cast<int>(e);
            return static_cast<int>(exam::CloseJournal().error);
        }));
    }
    for (int seat = 1; seat <= Classmates; ++seat) {
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "a classmate could not start";
    }
    ASSERT_EQ(test_support::RunInChild([](int) {
                  test_support::BecomeUser(Filler, Filler);
                  test_support::FillTheFileSystem();
                  return 0;
              }).status,
              0);
    struct statvfs filled {};
    ASSERT_EQ(::statvfs(".", &filled), 0);
    EXPECT_LT(filled.f_bavail * filled.f_bsize, 8192U) << "the disk is not full";

    // A test that starts now is told at its start.
    const test_support::ChildEnd late = test_support::RunInChild([](int) {
        test_support::BecomeUser(Classmate, Classmate);
        return static_cast<int>(exam::OpenJournal().error);
    });
    EXPECT_EQ(late.status, 101) << "a test began on a full disk";

    const std::string finish(Classmates, 'g');
    ASSERT_EQ(::write(go[1], finish.data(), finish.size()), static_cast<ssize_t>(finish.size()));
    for (const pid_t seat : seats) EXPECT_EQ(test_support::WaitForChild(seat).status, 0) << "a result was lost";
    // Seats finishing together: one whose merge found a classmate's merge
    // holding the lock waits in the pending folder, recorded; the teacher's
    // next merge takes it into the journal.
    EXPECT_EQ(test_support::MergeAsTheTeacher(".").error, 0);
    const std::string journal = ReadFile("ball.txt");
    for (int seat = 1; seat <= Classmates; ++seat)
        EXPECT_NE(journal.find(" Seat" + std::to_string(seat) + " "), std::string::npos)
            << "seat " << seat << " is not in the journal:\n" << journal;
    EXPECT_EQ(journal.size(), static_cast<std::size_t>(Classmates) * 64) << journal;
    ASSERT_EQ(::chdir(".."), 0);
}

}  // namespace
