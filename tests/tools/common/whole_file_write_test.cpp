// The tools' one writer of whole files: what it may replace, the mode and
// group it gives, and that no temporary file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/folder.h"
#include "tools/common/files.h"

namespace {

namespace fs = std::filesystem;
using tools::NewFile;
using tools::WriteOutcome;
using test_support::ListFolder;
using test_support::ReadFile;
using test_support::WriteFile;

// The group is left as NewFile starts it, so a test that needs one sets form.group on the result.
// With no mode given the writer chooses, and for a replaced file it keeps that file's own mode.
NewFile Form(NewFile::Replace replace, std::optional<mode_t> mode = std::nullopt) {
    NewFile form;
    form.replace = replace;
    form.mode = mode;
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

TEST_F(WholeFileWrite, TheModeIsTheReplacedFilesOrTheAskedOneAndTheGroupIsGiven) {
    WriteFile("a.txt", "old");
    // Common umasks do not produce 0604, so finding it afterwards means that it came from the
    // replaced file.
    ASSERT_EQ(::chmod("a.txt", 0604), 0);
    ASSERT_EQ(tools::WriteWholeFile(AT_FDCWD, "a.txt", "new", Form(NewFile::Replace::RegularFile)).outcome,
              WriteOutcome::Written);
    EXPECT_EQ(ModeOf("a.txt"), 0604u);

    NewFile form = Form(NewFile::Replace::Nothing, 0640);
    // A process may give a file its own effective group without being root, so this runs for an
    // ordinary user.
    form.group = ::getegid();
    ASSERT_EQ(tools::WriteWholeFile(AT_FDCWD, "b.txt", "bytes", form).outcome, WriteOutcome::Written);
    EXPECT_EQ(ModeOf("b.txt"), 0640u);
    struct stat info {};
    ASSERT_EQ(::stat("b.txt", &info), 0);
    EXPECT_EQ(info.st_gid, ::getegid());
    EXPECT_EQ(ReadFile("b.txt"), "bytes");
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
