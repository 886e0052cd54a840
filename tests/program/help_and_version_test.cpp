// --help and --version: which argument asks for what, and what is printed.
#include "program/help_and_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version.h"

namespace {

using exam::Information;

// Members are filled by position in the table below, so their order must match its rows.
struct Arguments {
    std::vector<const char*> words;
    Information wanted;
};

TEST(Information, TheFirstInformationArgumentDecidesAndOthersAreIgnored) {
    // An unrelated word before the option is skipped and does not end the search: "lesson",
    // "--version" still gives Version. The last row holds near misses (one dash, a longer word, a
    // small v), which must all count as nothing asked.
    const std::vector<Arguments> cases = {
        {{}, Information::None},
        {{"--help"}, Information::Help},
        {{"-h"}, Information::Help},
        {{"--version"}, Information::Version},
        {{"-V"}, Information::Version},
        {{"lesson", "--version"}, Information::Version},
        {{"--version", "--help"}, Information::Version},
        {{"--help", "--version"}, Information::Help},
        {{"help", "-help", "--helpme", "-v", "--", "-"}, Information::None},
    };
    for (const Arguments& c : cases) {
        std::string trace;
        for (const char* word : c.words) trace += std::string(word) + " ";
        // The trace lives for one pass of the loop, so a failure shows the words of its own row
        // only.
        SCOPED_TRACE(trace);
        EXPECT_EQ(exam::RequestedInformation(c.words), c.wanted);
    }
}

TEST(Information, TheTexts) {
    EXPECT_EQ(exam::InformationText(Information::Version), "exam " + std::string(exam::Version) + "\n");
    EXPECT_EQ(exam::InformationText(Information::None), "");
    const std::string help(exam::InformationText(Information::Help));
    for (const std::string part : {"vopros1.txt", "ball.txt", "Page Down", "Shift+Q даёт Й", "255", "Ctrl+C"})
        EXPECT_NE(help.find(part), std::string::npos) << part;
    // The line end belongs to the search: the path must close its line, so a longer path that
    // merely begins with it does not pass.
    EXPECT_NE(help.find(std::string(exam::GuidePath) + "\n"), std::string::npos) << "names the installed guide";
    EXPECT_NE(help.find(std::string(exam::GuidePagePath) + " — "), std::string::npos) << "and its page";
    EXPECT_TRUE(help.ends_with("\n"));
}

}  // namespace
