// Which answers record belongs to a journal: the lesson's journal has the
// record beside it, an archive the archive of the record made with it, any
// other journal none.
#include "tools/exam-journal/journal_record.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/folder.h"
#include "tools/exam-journal/journal_file.h"

namespace {

using test_support::WriteFile;

TEST(JournalRecordTest, EachJournalHasTheRecordOfItsOwnName) {
    const test_support::TempFolder folder;
    for (const char* file : {"ball.txt", "otvety.txt", "ball-2027-01-03.txt", "otvety-2027-01-03.txt"})
        WriteFile(file, "");
    // A lesson copied from a DOS disk, and a folder with a journal in both cases.
    ASSERT_EQ(::mkdir("dos", 0755), 0);
    for (const char* file : {"dos/BALL.TXT", "dos/OTVETY.TXT", "dos/BALL-2027-01-03.TXT", "dos/OTVETY-2027-01-03.TXT"})
        WriteFile(file, "");
    ASSERT_EQ(::mkdir("both", 0755), 0);
    for (const char* file : {"both/ball.txt", "both/BALL.TXT"}) WriteFile(file, "");

    struct Case {
        const char* journal;
        const char* record;  // whether or not it is there
    };
    const Case cases[] = {
        {"ball.txt", "otvety.txt"},
        {"./ball.txt", "otvety.txt"},
        {"ball-2027-01-03.txt", "otvety-2027-01-03.txt"},
        {"ball-2024-05-01.txt", "otvety-2024-05-01.txt"},
        {"ball-2024-05-01-2027-01-03.txt", "otvety-2024-05-01-2027-01-03.txt"},
        {"ball-2023-01-01-2024-05-01-2027-01-03.txt", "otvety-2023-01-01-2024-05-01-2027-01-03.txt"},
        {"урок/ball-2027-01-03.txt", "урок/otvety-2027-01-03.txt"},
        {"/srv/урок/ball.txt", "/srv/урок/otvety.txt"},
        {"dos/BALL.TXT", "dos/OTVETY.TXT"},
        {"dos/BALL-2027-01-03.TXT", "dos/OTVETY-2027-01-03.TXT"},
        {"both/ball.txt", "both/otvety.txt"},
        // The journal the program does not take has no record of the lesson's.
        {"both/BALL.TXT", ""},
        // Other names: no record, the lesson's live one least of all.
        {"old.txt", ""},
        {"ball", ""},
        {"ball.txt.bak", ""},
        {"ball-копия.txt", ""},
        {"ball-2027-1-3.txt", ""},
        {"ball-2027-01-03-.txt", ""},
        {"ball-2027-01-03.txt.bak", ""},
        {"xball-2027-01-03.txt", ""},
        {"otvety.txt", ""},
        {"otvety-2027-01-03.txt", ""},
    };
    for (const Case& row : cases)
        EXPECT_EQ(examjournal::RecordOfJournal(row.journal), row.record) << row.journal;

    // Beside: only a record that is there, a plain file.
    EXPECT_EQ(examjournal::RecordBeside("ball-2027-01-03.txt"), "otvety-2027-01-03.txt");
    EXPECT_EQ(examjournal::RecordBeside("ball-2024-05-01.txt"), "");
    EXPECT_EQ(examjournal::RecordBeside("both/ball.txt"), "");
    ASSERT_EQ(::mkdir("both/otvety.txt", 0755), 0);
    EXPECT_EQ(examjournal::RecordBeside("both/ball.txt"), "") << "a folder is no record";
}

// What --questions, --student and --sheet read for each name given: a
// journal named by mistake stands for its record, so that the analysis is
// of the answers and not a page of "не строка записи ответов".
TEST(JournalRecordTest, AJournalGivenForTheRecordStandsForItsRecord) {
    const test_support::TempFolder folder;
    ASSERT_EQ(::mkdir("урок", 0755), 0);
    struct Case {
        const char* given;
        const char* read;
        bool record;  // whether the given name is a record's
    };
    const Case cases[] = {
        {"урок", "урок/otvety.txt", false},
        {"ball.txt", "otvety.txt", false},
        {"урок/ball-2027-01-03.txt", "урок/otvety-2027-01-03.txt", false},
        {"otvety.txt", "otvety.txt", true},
        {"урок/OTVETY-2027-01-03.TXT", "урок/OTVETY-2027-01-03.TXT", true},
        {"старые.txt", "старые.txt", false},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(examjournal::RecordPath(row.given), row.read) << row.given;
        EXPECT_EQ(examjournal::IsRecordName(row.given), row.record) << row.given;
    }
}

}  // namespace
