// exam-check holds a protected lesson's folders and files to what the
// program holds them to: for each place a table of owners, groups and modes,
// run through the program's refusal (with what the system refuses the open
// itself) and through exam-check's finding. Whatever the program refuses to
// some student exam-check must report, and it must not complain of what
// the program takes unless it gives the answers or the grades away. And the
// one check of a session's groups, which all of them use.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lab_group.h"
#include "core/lesson_protection.h"
#include "tests/support/child_process.h"
#include "tools/common/installed_group.h"
#include "tools/exam-check/protection_check.h"

namespace {

using exam::LessonPlace;

// Who owns a place: root; a member of the lab group by its own group; the
// student who sits down to the test; another account outside the group.
enum class Owner { Root, Member, Student, Stranger };

// What exam-check says of it.
enum class Said { Nothing, Note, Error };

std::ostream& operator<<(std::ostream& out, Said said) {
    constexpr const char* names[] = {"nothing", "a note", "an error"};
    return out << names[static_cast<int>(said)];
}

struct Row {
    const char* name;
    LessonPlace place;
    Owner owner;
    bool labGroup;
    mode_t mode;  // with the file type: S_IFDIR for folders unless the row says otherwise
    bool refused;  // to some student, by the program or by the system under it
    Said said;
};

constexpr mode_t Dir = S_IFDIR;
constexpr mode_t File = S_IFREG;
constexpr auto LessonFolder = LessonPlace::LessonFolder;
constexpr auto Pending = LessonPlace::PendingFolder;
constexpr auto Questions = LessonPlace::QuestionFile;
constexpr auto Journal = LessonPlace::Journal;
constexpr auto Record = LessonPlace::AnswersRecord;

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"exam-lesson's folder", LessonFolder, Owner::Member, true, Dir | 02751, false, Said::Nothing},
        {"listable folder", LessonFolder, Owner::Root, true, Dir | 02755, false, Said::Nothing},
        {"group may write the folder", LessonFolder, Owner::Member, true, Dir | 02775, false, Said::Nothing},
        {"students cannot enter", LessonFolder, Owner::Member, true, Dir | 02770, true, Said::Error},
        {"folder open to all", LessonFolder, Owner::Member, true, Dir | 0777, true, Said::Error},
        {"sticky folder open to all", LessonFolder, Owner::Member, true, Dir | 03777, true, Said::Error},
        {"no setgid bit", LessonFolder, Owner::Member, true, Dir | 0751, false, Said::Note},
        {"folder of another group", LessonFolder, Owner::Member, false, Dir | 02751, true, Said::Error},
        {"the student's own folder", LessonFolder, Owner::Student, true, Dir | 02751, true, Said::Error},
        {"folder of an account outside the group", LessonFolder, Owner::Stranger, true, Dir | 02751, true, Said::Error},

        {"exam-lesson's ball.d", Pending, Owner::Member, true, Dir | 02770, false, Said::Nothing},
        {"ball.d without setgid", Pending, Owner::Root, true, Dir | 0770, false, Said::Nothing},
        {"students may list ball.d", Pending, Owner::Member, true, Dir | 02775, false, Said::Note},
        {"students may enter ball.d", Pending, Owner::Member, true, Dir | 02771, false, Said::Note},
        {"group cannot create in ball.d", Pending, Owner::Member, true, Dir | 02750, true, Said::Error},
        {"ball.d open to all", Pending, Owner::Member, true, Dir | 02777, true, Said::Error},
        {"sticky ball.d open to all", Pending, Owner::Member, true, Dir | 03777, true, Said::Error},
        {"ball.d of another group", Pending, Owner::Member, false, Dir | 02770, true, Said::Error},
        {"the student's own ball.d", Pending, Owner::Student, true, Dir | 02770, true, Said::Error},
        {"ball.d of an account outside the group", Pending, Owner::Stranger, true, Dir | 02770, true, Said::Error},
        {"a file named ball.d", Pending, Owner::Member, true, File | 0660, true, Said::Error},

        {"exam-lesson's question file", Questions, Owner::Member, true, File | 0640, false, Said::Nothing},
        {"question file read-only", Questions, Owner::Root, true, File | 0440, false, Said::Nothing},
        {"key file others may read", Questions, Owner::Member, true, File | 0644, false, Said::Error},
        {"group cannot read the questions", Questions, Owner::Member, true, File | 0600, true, Said::Error},
        {"question file others may change", Questions, Owner::Member, true, File | 0642, true, Said::Error},
        {"question file of another group", Questions, Owner::Member, false, File | 0640, true, Said::Error},
        {"the student's own question file", Questions, Owner::Student, true, File | 0640, true, Said::Error},
        {"question file of an account outside the group", Questions, Owner::Stranger, true, File | 0640, true,
         Said::Error},

        {"exam-lesson's journal", Journal, Owner::Member, true, File | 0660, false, Said::Nothing},
        {"grades others may read", Journal, Owner::Member, true, File | 0664, false, Said::Error},
        {"group cannot write the journal", Journal, Owner::Member, true, File | 0640, true, Said::Error},
        {"journal others may change", Journal, Owner::Member, true, File | 0662, true, Said::Error},
        {"journal of another group", Journal, Owner::Member, false, File | 0660, true, Said::Error},
        {"the student's own journal", Journal, Owner::Student, true, File | 0660, true, Said::Error},

        {"exam-lesson's record", Record, Owner::Member, true, File | 0660, false, Said::Nothing},
        {"answers others may read", Record, Owner::Member, true, File | 0664, false, Said::Error},
        {"group cannot write the record", Record, Owner::Member, true, File | 0640, true, Said::Note},
        {"record others may change", Record, Owner::Member, true, File | 0662, true, Said::Note},
        {"record open to all", Record, Owner::Member, true, File | 0666, true, Said::Error},
        {"record of another group", Record, Owner::Member, false, File | 0660, true, Said::Note},
        {"the student's own record", Record, Owner::Student, true, File | 0660, true, Said::Note},
    };
    return rows;
}

// Accounts no system has: neither is a teacher.
constexpr uid_t StudentUid = 61'001;
constexpr uid_t StrangerUid = 61'002;
constexpr uid_t ClassmateUid = 61'003;  // a student who owns nothing

// An account other than root with its own group, which serves as the lab
// group: its owner is a member of it.
struct Lab {
    uid_t member = 0;
    gid_t group = 0;
};

std::optional<Lab> FindLab() {
    ::setpwent();
    std::optional<Lab> lab;
    while (const passwd* entry = ::getpwent())
        if (entry->pw_uid != 0 && entry->pw_gid != 0) {
            lab = Lab{entry->pw_uid, entry->pw_gid};
            break;
        }
    ::endpwent();
    return lab;
}

struct stat StatOf(const Row& row, const Lab& lab) {
    struct stat info {};
    info.st_mode = row.mode;
    info.st_gid = row.labGroup ? lab.group : lab.group + 1;
    switch (row.owner) {
        case Owner::Root: info.st_uid = 0; break;
        case Owner::Member: info.st_uid = lab.member; break;
        case Owner::Student: info.st_uid = StudentUid; break;
        case Owner::Stranger: info.st_uid = StrangerUid; break;
    }
    return info;
}

// What the permission bits give `user` (who holds the lab group as the
// program does where it opens lesson files): the owner's, the group's or
// everyone else's.
mode_t BitsFor(const struct stat& info, uid_t user, gid_t lab) {
    if (info.st_uid == user) return (info.st_mode >> 6) & 7;
    if (info.st_gid == lab) return (info.st_mode >> 3) & 7;
    return info.st_mode & 7;
}

// Whether the program, run by `student`, does not take the place: its own
// refusal, or the system's where the student cannot enter the folder to
// start the test, or the program with the lab group cannot open the file
// as it does (the questions to read, the journal and the record to read
// and append to).
bool ProgramRefuses(const Row& row, const struct stat& info, uid_t student, gid_t lab) {
    switch (row.place) {
        case LessonPlace::LessonFolder: {
            const mode_t entering = info.st_uid == student ? (info.st_mode >> 6) & 1 : info.st_mode & S_IXOTH;
            return !exam::FolderRefusalOf(info, row.place, lab, student).empty() || entering == 0;
        }
        case LessonPlace::PendingFolder: return !exam::FolderRefusalOf(info, row.place, lab, student).empty();
        case LessonPlace::QuestionFile:
        case LessonPlace::Journal:
        case LessonPlace::AnswersRecord: break;
    }
    const mode_t opening = row.place == LessonPlace::QuestionFile ? 4 : 6;
    return !exam::LabFileRefusalOf(info, "vopros1.txt", row.place, lab, student).empty() ||
           (BitsFor(info, student, lab) & opening) != opening;
}

// Refused to any student who may sit down to the test: its owner, when the
// owner is no teacher, and a classmate who owns nothing.
bool RefusedToSomeStudent(const Row& row, const struct stat& info, gid_t lab) {
    std::vector<uid_t> students = {ClassmateUid};
    if (!exam::TeacherAccount(info.st_uid, lab)) students.push_back(info.st_uid);
    for (const uid_t student : students)
        if (ProgramRefuses(row, info, student, lab)) return true;
    return false;
}

Said CheckerSays(const Row& row, const struct stat& info, gid_t lab) {
    std::ostringstream out;
    examcheck::Findings findings{out};
    switch (row.place) {
        case LessonPlace::LessonFolder: examcheck::CheckLessonFolderItself("/srv/exam/9a", info, lab, findings); break;
        case LessonPlace::PendingFolder: examcheck::CheckPendingFolderInfo("/srv/exam/9a/ball.d", info, lab, findings); break;
        case LessonPlace::QuestionFile: examcheck::CheckProtectedFile("/srv/exam/9a/vopros1.txt", info, lab, false, findings); break;
        case LessonPlace::Journal: examcheck::CheckProtectedFile("/srv/exam/9a/ball.txt", info, lab, true, findings); break;
        case LessonPlace::AnswersRecord: examcheck::CheckProtectedRecord("/srv/exam/9a/otvety.txt", info, lab, findings); break;
    }
    if (findings.errors > 0) return Said::Error;
    return out.str().find("замечание") != std::string::npos ? Said::Note : Said::Nothing;
}

TEST(ProtectionAgreementTest, ExamCheckReportsWhatTheProgramRefuses) {
    const std::optional<Lab> lab = FindLab();
    if (!lab) GTEST_SKIP() << "no account but root to stand for a teacher";
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const struct stat info = StatOf(row, *lab);
        const bool refused = RefusedToSomeStudent(row, info, lab->group);
        const Said said = CheckerSays(row, info, lab->group);
        EXPECT_EQ(refused, row.refused) << "the program";
        EXPECT_EQ(said, row.said) << "exam-check";
        // A refusal that costs the test is an error; one that costs only
        // the answers record's lines, a note at least.
        if (refused) {
            EXPECT_GE(said, row.place == LessonPlace::AnswersRecord ? Said::Note : Said::Error);
        }
    }
}

// A teacher in many groups is in the lab group wherever it stands among
// them: the program, exam-check and exam-lesson ask for all of a session's
// groups, not a table's worth (a table of 256 missed every one).
TEST(LabGroupMembershipTest, ASessionInMoreGroupsThanATableHoldsEachOfThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a session its groups";
    const test_support::ChildEnd end = test_support::RunInChild([](int) {
        std::vector<gid_t> groups;
        for (gid_t group = 70'000; group < 71'500; ++group) groups.push_back(group);
        if (::setgroups(groups.size(), groups.data()) != 0) return 2;
        for (const gid_t group : {gid_t{70'000}, gid_t{70'255}, gid_t{70'256}, gid_t{71'023}, gid_t{71'499}})
            if (!exam::SessionInGroup(group) || !tools::InGroup(group)) return 1;
        return exam::SessionInGroup(71'500) || tools::InGroup(71'500) ? 3 : 0;
    });
    ASSERT_TRUE(end.exited);
    EXPECT_NE(end.status, 2) << "setgroups failed";
    EXPECT_NE(end.status, 1) << "a group of the session was not found";
    EXPECT_NE(end.status, 3) << "a group outside the session was found";
    EXPECT_EQ(end.status, 0);
}

}  // namespace
