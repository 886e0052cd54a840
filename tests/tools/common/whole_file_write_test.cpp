// The tools' one writer of files: what it may replace, the rights it gives
// whatever the umask, another user's file left alone, and that no temporary
// file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "tests/support/folder.h"
#include "tools/common/new_file.h"

namespace {

namespace fs = std::filesystem;
using tools::NewFile;
using tools::WriteOutcome;
using test_support::ListFolder;
using test_support::ReadFile;
using test_support::WriteFile;

NewFile Form(NewFile::Replace replace, std::optional<tools::FileRights> rights = std::nullopt) {
    NewFile form;
    form.replace = replace;
    form.rights = rights;
    return form;
}

// lstat looks at the name itself, so a link would report its own mode and not its target's. The
// mask keeps the set-ID and sticky bits along with the permissions. A name that cannot be read
// gives 0, which fails the comparison without stopping the test.
mode_t ModeOf(const char* name) {
    struct stat info {};
    return ::lstat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

class WholeFileWrite : public ::testing::Test {
protected:
    // A fresh fixture is built for each test, so ListFolder sees that test's files alone; the
    // relative names given with AT_FDCWD count on it.
    test_support::TempFolder folder_;
};

TEST_F(WholeFileWrite, WhatStandsAtTheNameGivesWayOnlyAsAsked) {
    WriteFile("kept.txt", "old");
    EXPECT_EQ(tools::WriteWholeFile(AT_FDCWD, "kept.txt", "new", Form(NewFile::Replace::Nothing)).outcome,
              WriteOutcome::AlreadyExists);
    EXPECT_EQ(ReadFile("kept.txt"), "old");

    EXPECT_EQ(tools::WriteWholeFile(AT_FDCWD, "kept.txt", "new", Form(NewFile::Replace::RegularFile)).outcome,
              WriteOutcome::Written);
    EXPECT_EQ(ReadFile("kept.txt"), "new");

    // The link leads to a regular file, so a writer that followed links would accept it and
    // overwrite kept.txt. NotRegularFile shows that the name itself is judged.
    fs::create_symlink("kept.txt", "link.txt");
    EXPECT_EQ(tools::WriteWholeFile(AT_FDCWD, "link.txt", "x", Form(NewFile::Replace::RegularFile)).outcome,
              WriteOutcome::NotRegularFile);
    EXPECT_TRUE(fs::is_symlink("link.txt"));
    EXPECT_EQ(tools::WriteWholeFile(AT_FDCWD, "link.txt", "x", Form(NewFile::Replace::Anything)).outcome,
              WriteOutcome::Written);
    EXPECT_FALSE(fs::is_symlink("link.txt"));
    EXPECT_EQ(ReadFile("link.txt"), "x");
    EXPECT_EQ(ReadFile("kept.txt"), "new") << "the file the link named is not touched";

    EXPECT_EQ(ListFolder(), "kept.txt link.txt ") << "no temporary file is left";
}

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : before_(::umask(mask)) {}
    ~Umask() { ::umask(before_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t before_;
};

// Outside a folder of the lab group a file is the user's alone, whatever the
// umask lets through and whatever the file it replaces allowed; asked
// rights are given as asked, the group with them.
TEST_F(WholeFileWrite, TheRightsAreClosedWhateverTheUmaskOrTheAskedOnesWithTheGroup) {
    for (const mode_t mask : {mode_t{022}, mode_t{0}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        const Umask umask(mask);
        fs::remove("a.txt");
        WriteFile("a.txt", "old");
        ASSERT_EQ(::chmod("a.txt", 0644), 0);
        ASSERT_EQ(tools::WriteWholeFile(AT_FDCWD, "a.txt", "new", Form(NewFile::Replace::RegularFile)).outcome,
                  WriteOutcome::Written);
        EXPECT_EQ(ModeOf("a.txt"), 0600u) << "the replaced file's rights are not taken over";
        fs::remove("new.txt");
        ASSERT_EQ(tools::WriteWholeFile(AT_FDCWD, "new.txt", "new", Form(NewFile::Replace::Nothing)).outcome,
                  WriteOutcome::Written);
        EXPECT_EQ(ModeOf("new.txt"), 0600u);
    }

    const Umask umask(0077);
    ASSERT_EQ(tools::WriteWholeFile(AT_FDCWD, "b.txt", "bytes",
                                    Form(NewFile::Replace::Nothing, tools::FileRights{0640, ::getegid()}))
                  .outcome,
              WriteOutcome::Written);
    EXPECT_EQ(ModeOf("b.txt"), 0640u) << "asked rights are given whatever the umask";
    struct stat info {};
    ASSERT_EQ(::stat("b.txt", &info), 0);
    EXPECT_EQ(info.st_gid, ::getegid());
    EXPECT_EQ(ReadFile("b.txt"), "bytes");
    EXPECT_EQ(tools::ReadableRights(AT_FDCWD, "c.txt").mode, 0644u);
}

// A file another user made under the name (a student's, in /tmp) is neither
// written through nor replaced: it stays theirs, with their bytes.
TEST_F(WholeFileWrite, AnotherUsersFileIsNeitherWrittenNorReplaced) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the file must belong to another user";
    constexpr uid_t Someone = 65534;
    WriteFile("theirs.txt", "theirs");
    ASSERT_EQ(::chown("theirs.txt", Someone, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod("theirs.txt", 0666), 0);
    for (const NewFile::Replace replace : {NewFile::Replace::RegularFile, NewFile::Replace::Anything}) {
        const tools::FileWrite write = tools::WriteWholeFile(AT_FDCWD, "theirs.txt", "report", Form(replace));
        EXPECT_EQ(write.outcome, WriteOutcome::OtherUsersFile);
        EXPECT_EQ(write.owner, Someone);
    }
    struct stat info {};
    ASSERT_EQ(::stat("theirs.txt", &info), 0);
    EXPECT_EQ(info.st_uid, Someone);
    EXPECT_EQ(ReadFile("theirs.txt"), "theirs");
    EXPECT_EQ(ListFolder(), "theirs.txt ") << "no temporary file is left";
}

// Written a piece at a time, the file has no name until it is finished,
// and one given up is gone.
TEST_F(WholeFileWrite, AStreamedFileTakesTheNameOnlyWhenFinished) {
    {
        tools::NewFileStream file(AT_FDCWD, "report.csv", Form(NewFile::Replace::RegularFile));
        ASSERT_EQ(file.Opened().outcome, WriteOutcome::Written);
        for (int line = 0; line < 20000; ++line) file.Stream() << "line " << line << "\n";
        EXPECT_FALSE(fs::exists("report.csv"));
        EXPECT_EQ(file.Finish().outcome, WriteOutcome::Written);
    }
    EXPECT_EQ(ModeOf("report.csv"), 0600u);
    std::ostringstream expected;
    for (int line = 0; line < 20000; ++line) expected << "line " << line << "\n";
    EXPECT_EQ(ReadFile("report.csv"), expected.str());
    {
        tools::NewFileStream abandoned(AT_FDCWD, "other.csv", Form(NewFile::Replace::RegularFile));
        abandoned.Stream() << "half";
    }
    EXPECT_EQ(ListFolder(), "report.csv ") << "no temporary file is left";
}

TEST_F(WholeFileWrite, AFailureSaysWhereItStoppedAndLeavesNothing) {
    const tools::FileWrite missing =
        tools::WriteWholeFile(AT_FDCWD, "no-such-folder/a.txt", "x", Form(NewFile::Replace::Nothing));
    EXPECT_EQ(missing.outcome, WriteOutcome::Failed);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.step, tools::WriteStep::Create);

    fs::create_directory("sub");
    // A file cannot take the place of a folder, so even Anything fails. The stop comes at Name,
    // later than Create, so this is the case that would show a temporary file left behind.
    const tools::FileWrite intoFolder =
        tools::WriteWholeFile(AT_FDCWD, "sub", "x", Form(NewFile::Replace::Anything));
    EXPECT_EQ(intoFolder.outcome, WriteOutcome::Failed);
    EXPECT_EQ(intoFolder.step, tools::WriteStep::Name);
    EXPECT_TRUE(fs::is_directory("sub"));
    EXPECT_EQ(ListFolder(), "sub ") << "no temporary file is left";
}

}  // namespace
