// Twelve seats of a lab finishing together on a model of a network share
// (tests/support/share_append_shim.cpp: each O_APPEND write placed at the
// size seen a moment before, as an NFS client places it). Through the
// pending folder every result is recorded, and once exam-journal has run
// (it merges before it reads) every line is in ball.txt once, whole. The
// old way, the line appended straight into ball.txt under the shared lock
// (kept for a plain folder that cannot have a pending folder), loses lines
// on the same share: the shared lock excludes no one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/folder.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

constexpr int Seats = 12;

std::string Surname(int seat) { return "Seat" + std::to_string(seat); }

// The journal's whole lines by their count; anything else goes to `rest`.
std::map<std::string, int> WholeLines(const std::string& journal, std::string& rest) {
    std::map<std::string, int> lines;
    for (std::size_t at = 0; at < journal.size();) {
        const std::size_t end = journal.find("\r\n", at);
        const std::string line = journal.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (end == std::string::npos || line.size() != 62 || line.find(',') == std::string::npos) {
            rest += line + "|";
        } else {
            ++lines[line];
        }
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

// Runs every seat under the model of the share, all finishing together;
// each seat's exit status.
std::vector<int> SeatsFinishTogether(const std::string& folder) {
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                           (std::chrono::system_clock::now() + std::chrono::milliseconds(500)).time_since_epoch())
                           .count();
    std::vector<pid_t> seats;
    for (int seat = 1; seat <= Seats; ++seat) {
        seats.push_back(test_support::StartChild([&, seat] {
            const std::string surname = Surname(seat);
            const std::string when = std::to_string(start);
            ::setenv("LD_PRELOAD", EXAM_SHARE_APPEND_SHIM_PATH, 1);
            // Under AddressSanitizer the model's library comes before its runtime.
            const char* asan = std::getenv("ASAN_OPTIONS");
            const std::string options = std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            ::execl(EXAM_SHARE_SEAT_PATH, EXAM_SHARE_SEAT_PATH, folder.c_str(), surname.c_str(), when.c_str(),
                    static_cast<char*>(nullptr));
            return 127;
        }));
    }
    std::vector<int> statuses;
    for (const pid_t seat : seats) statuses.push_back(test_support::WaitForChild(seat).status);
    return statuses;
}

TEST(ShareModelTest, TwelveSeatsFinishingTogetherOnAShareAreEachInTheJournalOnce) {
    const test_support::TempFolder folder;
    WriteFile("ball.txt", "");
    for (const int status : SeatsFinishTogether(folder.Path())) EXPECT_EQ(status, 0) << "a seat's result was not recorded";
    const test_support::ToolRun journal = test_support::RunTool(EXAM_JOURNAL_TOOL_PATH, {});
    EXPECT_EQ(journal.status, 0) << journal.err;
    std::string rest;
    const std::map<std::string, int> lines = WholeLines(ReadFile("ball.txt"), rest);
    EXPECT_EQ(rest, "") << "bytes that are no whole line";
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(Seats));
    for (int seat = 1; seat <= Seats; ++seat) {
        int found = 0;
        for (const auto& [line, count] : lines)
            if (line.find(" " + Surname(seat) + " ") != std::string::npos) found += count;
        EXPECT_EQ(found, 1) << Surname(seat);
    }
    EXPECT_EQ(test_support::ListFolder("ball.d").find(".txt"), std::string::npos) << "left pending";
}

TEST(ShareModelTest, TheSharedLockAppendLosesLinesOnTheSameShare) {
    const test_support::TempFolder folder;
    WriteFile("ball.txt", "");
    WriteFile("ball.d", "");  // no pending folder can be made: the old way
    for (const int status : SeatsFinishTogether(folder.Path())) EXPECT_EQ(status, 0) << "every seat showed its result";
    std::string rest;
    const std::map<std::string, int> lines = WholeLines(ReadFile("ball.txt"), rest);
    EXPECT_LT(lines.size(), static_cast<std::size_t>(Seats)) << "the model of the share lost no line";
    std::printf("the shared-lock append on the model of a share: %zu of %d lines\n", lines.size(), Seats);
}

}  // namespace
