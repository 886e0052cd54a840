#include "tests/tui/console_fixture.h"
#include "tui/cp866.h"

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
