// What others could open by name in a closed folder once they may pass it,
// and the folder of lessons put beside one that stays closed.
#include "tools/common/folder_passage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/folder.h"

namespace {

namespace fs = std::filesystem;

struct PassageCase {
    const char* name;
    std::function<void()> fill;            // what the folder "closed" holds besides "lesson"
    std::optional<std::string> reachable;  // the first entry others could open by name
};

TEST(FolderPassageTest, OnlyWhatOthersMayReadOrEnterCountsAndNotTheWayToTheLesson) {
    const auto file = [](const std::string& name, mode_t mode) {
        test_support::WriteFile("closed/" + name, "#1\r\n");
        // Sets the exact mode, since the umask may take bits away from a new file.
        ASSERT_EQ(::chmod(("closed/" + name).c_str(), mode), 0);
    };
    const auto folder = [](const std::string& name, mode_t mode) {
        ASSERT_EQ(::mkdir(("closed/" + name).c_str(), mode), 0);
        ASSERT_EQ(::chmod(("closed/" + name).c_str(), mode), 0);
    };
    // The last octal digit, the rights of others, decides: 0640 gives them nothing, 0604 lets them
    // read, and 0711 lets them enter without listing. In TheFirstByName b.txt is made before
    // a.txt, so the answer must follow the names and not the order of creation.
    const std::vector<PassageCase> cases = {
        {"OnlyTheLesson", [] {}, std::nullopt},
        {"FilesOfTheOwnerAlone", [&] { file("moi.txt", 0600); file("vopros2.txt", 0640); }, std::nullopt},
        {"AFileAnyoneReads", [&] { file("vopros2.txt", 0600); file("moi.txt", 0644); }, "moi.txt"},
        {"TheFirstByName", [&] { file("b.txt", 0644); file("a.txt", 0604); }, "a.txt"},
        {"AFolderOthersEnter", [&] { folder("old", 0711); }, "old"},
        {"AFolderOthersCannotEnter", [&] { folder("old", 0750); }, std::nullopt},
        {"ALinkIsNotFollowed",
         [&] {
             // Closed to others, so it cannot be the answer; a followed link would be, as anyone
             // may read /etc/passwd.
             file("target.txt", 0600);
             fs::create_symlink("/etc/passwd", "closed/link");
         },
         std::nullopt},
    };
    for (const PassageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that nothing an earlier one made is found.
        const test_support::TempFolder place;
        ASSERT_EQ(::mkdir("closed", 0700), 0);
        // Mode 02751 has the enter bit for others, so the lesson itself would be reported if it
        // were not left out by its path.
        ASSERT_EQ(::mkdir("closed/lesson", 02751), 0);
        ASSERT_EQ(::chmod("closed/lesson", 02751), 0);  // the way to the lesson: others enter it
        c.fill();
        EXPECT_EQ(tools::ReachableByName("closed", "closed/lesson"), c.reachable);
    }
    const test_support::TempFolder place;
    EXPECT_EQ(tools::ReachableByName("no-such-folder", "no-such-folder/lesson"), std::nullopt);
}

TEST(FolderPassageTest, TheFolderOfLessonsStandsBesideTheClosedOne) {
    // A trailing slash changes nothing, and a closed folder already named uroki gets a neighbour
    // with a suffix, so the two never share a name.
    EXPECT_EQ(tools::LessonsFolderBeside("/home/t/moi"), "/home/t/uroki");
    EXPECT_EQ(tools::LessonsFolderBeside("/home/t/moi/"), "/home/t/uroki");
    EXPECT_EQ(tools::LessonsFolderBeside("/home/t/uroki"), "/home/t/uroki-exam");
    EXPECT_EQ(tools::LessonsFolderBeside("/srv/voprosy"), "/srv/uroki");
}

TEST(FolderPassageTest, TheHomeIsTheOneOfTheUser) {
    const test_support::TempFolder place;
    ASSERT_EQ(::mkdir("home", 0700), 0);
    const char* before = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer from getenv; `before` is afterwards only
    // compared with null, which tells an unset HOME from an empty one.
    const std::string kept = before != nullptr ? before : "";
    ASSERT_EQ(::setenv("HOME", (place.Path() + "/home").c_str(), 1), 0);
    EXPECT_TRUE(tools::IsHomeFolder("home"));
    EXPECT_TRUE(tools::IsHomeFolder(place.Path() + "/home/"));
    EXPECT_FALSE(tools::IsHomeFolder(place.Path()));
    if (before != nullptr) ::setenv("HOME", kept.c_str(), 1);
    else ::unsetenv("HOME");
}

}  // namespace
