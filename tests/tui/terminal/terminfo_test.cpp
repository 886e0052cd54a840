// Whether a terminal can place the cursor, from compiled terminfo
// descriptions made here byte by byte, in both forms of the format, and
// found in a database folder the way ncurses looks for them.
#include "tui/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tui::terminal::CompiledEntryCanPlaceCursor;
using tui::terminal::TerminfoCanPlaceCursor;

constexpr std::uint16_t Legacy = 0432;
constexpr std::uint16_t Extended = 01036;

void PutShort(std::string& bytes, unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// A description with names of odd length (so a pad byte follows the
// booleans), one number, `strings` string capabilities of which only the
// cursor address may be present.
std::string Entry(std::uint16_t magic, bool cursorAddress, unsigned strings = 30) {
    const std::string names = std::string("t|test") + '\0';
    const std::string table = std::string("\x1b[%i%p1%d;%p2%dH") + '\0';
    std::string bytes;
    for (const unsigned n : {static_cast<unsigned>(magic), static_cast<unsigned>(names.size()), 2u, 1u, strings,
                             static_cast<unsigned>(table.size())})
        PutShort(bytes, n);
    bytes += names;
    bytes += std::string("\x01\x00", 2);  // two booleans
    bytes += '\0';                        // to an even offset
    PutShort(bytes, 80);                  // one number
    if (magic == Extended) PutShort(bytes, 0);
    for (unsigned i = 0; i < strings; ++i) PutShort(bytes, i == 10 && cursorAddress ? 0 : 0xFFFF);
    return bytes + table;
}

TEST(Terminfo, CursorAddressInACompiledDescription) {
    struct Case {
        const char* name;
        std::string entry;
        std::optional<bool> canPlace;
    };
    const Case cases[] = {
        {"legacy form with cup", Entry(Legacy, true), true},
        {"legacy form without", Entry(Legacy, false), false},
        {"extended numbers with cup", Entry(Extended, true), true},
        {"extended numbers without", Entry(Extended, false), false},
        {"fewer strings than cup's place", Entry(Legacy, false, 5), false},
        {"cut short", Entry(Legacy, true).substr(0, 40), std::nullopt},
        {"no description", "#!/bin/sh\necho hello\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CompiledEntryCanPlaceCursor(c.entry), c.canPlace) << c.name;
}

TEST(Terminfo, DescriptionsFoundInTheDatabase) {
    const fs::path database = fs::temp_directory_path() / ("exam-terminfo-" + std::to_string(::getpid()));
    fs::create_directories(database / "g");
    fs::create_directories(database / "73");  // the hexadecimal form of 's'
    std::ofstream(database / "g" / "glass", std::ios::binary) << Entry(Legacy, false);
    std::ofstream(database / "73" / "screenlike", std::ios::binary) << Entry(Extended, true);
    ::setenv("TERMINFO", database.c_str(), 1);
    EXPECT_EQ(TerminfoCanPlaceCursor("glass"), false);
    EXPECT_EQ(TerminfoCanPlaceCursor("screenlike"), true);
    EXPECT_EQ(TerminfoCanPlaceCursor("unknown-terminal"), std::nullopt);
    EXPECT_EQ(TerminfoCanPlaceCursor("../g/glass"), std::nullopt) << "a name is no path";
    EXPECT_EQ(TerminfoCanPlaceCursor(""), std::nullopt);
    ::unsetenv("TERMINFO");
    fs::remove_all(database);
}

// The system's own descriptions, where the database is installed.
TEST(Terminfo, TheSystemsDescriptions) {
    if (!fs::exists("/lib/terminfo/d/dumb") && !fs::exists("/usr/share/terminfo/d/dumb"))
        GTEST_SKIP() << "no terminfo database with dumb";
    EXPECT_EQ(TerminfoCanPlaceCursor("dumb"), false);
    if (fs::exists("/lib/terminfo/x/xterm") || fs::exists("/usr/share/terminfo/x/xterm")) {
        EXPECT_EQ(TerminfoCanPlaceCursor("xterm"), true);
    }
    if (fs::exists("/lib/terminfo/l/linux") || fs::exists("/usr/share/terminfo/l/linux")) {
        EXPECT_EQ(TerminfoCanPlaceCursor("linux"), true);
    }
}

}  // namespace
