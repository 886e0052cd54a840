// The tools' one way to join a folder and a name, and the two ways back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/common/files.h"

namespace {

struct JoinCase {
    std::string folder;
    std::string name;
    std::string path;
};

TEST(Paths, InFolderJoinsWithOneSlashAndLeavesTheCurrentFolderOut) {
    const std::vector<JoinCase> cases = {
        {".", "ball.txt", "ball.txt"},
        {"lesson", "ball.txt", "lesson/ball.txt"},
        {"lesson/", "ball.txt", "lesson/ball.txt"},
        {"/", "ball.txt", "/ball.txt"},
        {"/home/ivanova/9a", "vopros2.txt", "/home/ivanova/9a/vopros2.txt"},
        {"./lesson", "ball.txt", "./lesson/ball.txt"},
        {"", "ball.txt", "ball.txt"},
    };
    for (const JoinCase& c : cases) EXPECT_EQ(tools::InFolder(c.folder, c.name), c.path) << c.folder << " + " << c.name;
}

struct SplitCase {
    std::string path;
    std::string base;
    std::string folder;
    bool joinsBack = true;  // InFolder(folder, base) is the path again
};

TEST(Paths, BaseNameAndFolderOfTakeAPathApart) {
    const std::vector<SplitCase> cases = {
        {"ball.txt", "ball.txt", "."},
        {"lesson/ball.txt", "ball.txt", "lesson"},
        {"/ball.txt", "ball.txt", "/"},
        {"/home/ivanova/9a/vopros2.txt", "vopros2.txt", "/home/ivanova/9a"},
        {"./ball.txt", "ball.txt", ".", false},  // the current folder is left out
        {"lesson/", "", "lesson", false},       // no last part
        {"", "", ".", true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tools::BaseName(c.path), c.base);
        EXPECT_EQ(tools::FolderOf(c.path), c.folder);
        if (c.joinsBack) {
            EXPECT_EQ(tools::InFolder(c.folder, c.base), c.path);
        }
    }
}

}  // namespace
