#include "tests/tui/console_fixture.h"
#include "base/cp866.h"

namespace {

using LineInput = ConsoleTest;
constexpr auto Petrov = tui::Cp866("Петров");
constexpr char Bs = 8, CtrlA = 1, CtrlD = 4, CtrlF = 6, CtrlS = 19, CtrlZ = 26, Esc = 27, Tab = 9;

std::string Keys(std::initializer_list<std::string_view> parts) {
    std::string s;
    for (auto p : parts) s += p;
    return s;
}

TEST_F(LineInput, EditingKeys) {
    struct Case {
        const char* name;
        std::string previousLine;  // what the line read before left in the buffer
        std::string keys;
        std::string_view result;
    };
    const Case cases[] = {
        {"plain", "", "Ivanov\r", "Ivanov"},
        {"backspace", "", Keys({"Ivx", {&Bs, 1}, "anov\r"}), "Ivanov"},
        {"ctrl-s", "", Keys({"Ivx", {&CtrlS, 1}, "anov\r"}), "Ivanov"},
        {"backspace on empty line", "", Keys({{&Bs, 1}, "a\r"}), "a"},
        {"esc", "", Keys({"abc", {&Esc, 1}, "xy\r"}), "xy"},
        {"ctrl-a", "", Keys({"abc", {&CtrlA, 1}, "xy\r"}), "xy"},
        {"ctrl-d takes the rest of the last line", "Petrov", Keys({"Iv", {&CtrlD, 1}, "\r"}), "Ivt"},
        {"ctrl-f takes all of it", "Petrov", Keys({"Iv", {&CtrlF, 1}, "\r"}), "Ivtrov"},
        {"ctrl-f on a fresh line", "Petrov", Keys({{&CtrlF, 1}, "\r"}), "Petrov"},
        {"deleted characters come back", "", Keys({"abc", {&Bs, 1}, {&Bs, 1}, {&CtrlF, 1}, "\r"}), "abc"},
        {"ctrl-d past the held text", "ab", Keys({"ab", {&CtrlD, 1}, "\r"}), "ab"},
        {"other control keys", "", Keys({"a", {&Tab, 1}, {&CtrlZ, 1}, "\x02\x7", "b\r"}), "ab"},
        {"cyrillic bytes", "", Keys({Petrov.view(), "\r"}), Petrov.view()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tui::ResetConsole();
        if (!c.previousLine.empty()) {
            backend.Type(c.previousLine).Key(13);
            tui::ReadLine();
        }
        backend.Type(c.keys);
        EXPECT_EQ(tui::ReadLine().View(), c.result);
    }
}

TEST_F(LineInput, EchoesAtTheCursorAndEndsOnTheNextRow) {
    tui::SetBackground(1);
    tui::SetTextColor(15);
    tui::MoveCursor(20, 3);
    backend.Type("Ivanov\r");
    tui::ReadLine();
    EXPECT_EQ(RowText(3, 20, 25), "Ivanov");
    EXPECT_EQ(tui::CellAt(20, 3).attr, 0x1F);
    EXPECT_EQ(tui::CursorX(), 1);
    EXPECT_EQ(tui::CursorY(), 4);
}

TEST_F(LineInput, ADeletedCharactersCellBecomesASpace) {
    tui::MoveCursor(10, 2);
    tui::SetBackground(7);
    backend.Type("abc").Key(8).Key(13);
    tui::ReadLine();
    EXPECT_EQ(RowText(2, 10, 12), "ab ");
    EXPECT_EQ(tui::CellAt(12, 2).Background(), 7);
}

// A surname longer than the rest of the row wraps past column 80 (and in
// row 25 scrolls the screen): each deleted character's own cell must become
// a space, wherever its echo went, and the cursor go there.
TEST_F(LineInput, DeletingAfterTheEchoHasWrapped) {
    struct Case {
        const char* name;
        int row;           // where the line starts, at column 20
        int typed;         // letters typed, 'a' to 'z' over and over
        std::string keys;  // then these, before Enter
        int kept;          // letters left on the line
        int lastRow;       // the row the last of all typed letters went to
    };
    const Case cases[] = {
        {"backspace over the wrap", 3, 63, std::string(2, Bs), 61, 4},
        {"backspace to column 80", 3, 62, std::string(1, Bs), 61, 4},
        {"backspace back into the first row", 3, 64, std::string(5, Bs), 59, 4},
        {"esc clears both rows", 3, 70, std::string(1, Esc), 0, 4},
        {"ctrl-a clears both rows", 3, 70, std::string(1, CtrlA), 0, 4},
        {"the longest line", 10, 126, std::string(70, Bs), 56, 11},
        // In row 25 the letter in column 80 scrolls the screen up at once:
        // the line now starts in row 24.
        {"backspace after a scroll", 25, 63, std::string(3, Bs), 60, 25},
        {"esc after a scroll", 25, 100, std::string(1, Esc), 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tui::ResetConsole();
        tui::SetBackground(1);
        tui::MoveCursor(20, c.row);
        std::string letters;
        for (int i = 0; i < c.typed; ++i) letters += static_cast<char>('a' + i % 26);
        backend.Type(letters + c.keys + "\r");
        EXPECT_EQ(tui::ReadLine().View(), letters.substr(0, static_cast<std::size_t>(c.kept)));
        // The line's cells, row by row from its first one after any scrolling.
        const int wraps = (19 + c.typed - 1) / tui::ScreenWidth;
        const int firstRow = c.lastRow - wraps;
        for (int i = 0; i < c.typed; ++i) {
            const int x = (19 + i) % tui::ScreenWidth + 1;
            const int y = firstRow + (19 + i) / tui::ScreenWidth;
            const char shown = i < c.kept ? letters[static_cast<std::size_t>(i)] : ' ';
            EXPECT_EQ(tui::CellAt(x, y).ch, static_cast<std::uint8_t>(shown)) << "letter " << i << " at " << x << "," << y;
            EXPECT_EQ(tui::CellAt(x, y).Background(), 1);
        }
        EXPECT_EQ(tui::CursorX(), 1);  // Enter: the next row's start
    }
}

TEST_F(LineInput, TakesAtMost126Characters) {
    backend.Type(std::string(130, 'w')).Key(13);
    EXPECT_EQ(tui::ReadLine().View(), std::string(126, 'w'));
}

TEST_F(LineInput, KeysWithoutACharacterCodeDoNothing) {
    backend.Key('a').ScanKey(0x4B).ScanKey(0x3B).Key('b').Key(13);
    EXPECT_EQ(tui::ReadLine().View(), "ab");
    EXPECT_EQ(RowText(1, 1, 3), "ab ");
}

TEST_F(LineInput, TheCursorShowsOnlyWhileALineIsRead) {
    tui::MoveCursor(20, 3);
    backend.Key('a');
    backend.Pause(std::chrono::milliseconds(1)).Key(13);
    tui::ReadLine();
    // The last frame shown was the one while waiting for Enter, cursor after the 'a'.
    EXPECT_TRUE(backend.LastFrame().cursorVisible);
    EXPECT_EQ(backend.LastFrame().cursorX, 21);
    EXPECT_EQ(backend.LastFrame().cursorY, 3);
    tui::Present();
    EXPECT_FALSE(backend.LastFrame().cursorVisible);
}

}  // namespace
