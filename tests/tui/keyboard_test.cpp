#include "tests/tui/console_fixture.h"
#include "tui/keys.h"

namespace {

using Keyboard = ConsoleTest;
using namespace std::chrono_literals;

TEST_F(Keyboard, KeysWithoutACharacterCodeReadAsZeroThenTheScanCode) {
    backend.Key('a').ScanKey(0x4B).ScanKey(0x51).Key(13);
    const std::uint8_t expected[] = {'a', 0, 0x4B, 0, 0x51, 13};
    for (std::uint8_t byte : expected) EXPECT_EQ(tui::ReadKey(), byte);
}

TEST_F(Keyboard, KeyTestConsumesNothing) {
    backend.Key('z');
    EXPECT_TRUE(tui::KeyWaiting());
    EXPECT_TRUE(tui::KeyWaiting());
    EXPECT_EQ(tui::ReadKey(), 'z');
    EXPECT_FALSE(tui::KeyWaiting());
}

TEST_F(Keyboard, KeyTestSeesTheScanCodeHalfToo) {
    backend.ScanKey(0x3B);
    EXPECT_EQ(tui::ReadKey(), 0);
    EXPECT_TRUE(tui::KeyWaiting());
    EXPECT_EQ(tui::ReadKey(), 0x3B);
}

TEST_F(Keyboard, DelayLetsTimePassAndKeepsTypedKeys) {
    backend.Type("ok");
    tui::Delay(500);
    EXPECT_EQ(backend.Now(), 500ms);
    EXPECT_EQ(backend.TicksDispatched(), 9U);  // 500 ms at about 18.2 ticks a second
    EXPECT_EQ(tui::MachineTickCount(), 9U);
    EXPECT_EQ(tui::ReadKey(), 'o');
    EXPECT_EQ(tui::ReadKey(), 'k');
}

TEST_F(Keyboard, AwaitInputReturnsAtTheLimitOrWhenInputArrives) {
    console_test::IdleUntilInput(10ms);
    EXPECT_EQ(backend.Now(), 10ms);
    backend.Pause(3ms).Key('k');
    console_test::IdleUntilInput(10ms);
    EXPECT_EQ(backend.Now(), 13ms);
    EXPECT_TRUE(tui::KeyWaiting());
}

// The pointer wait's sleep: with no timeout until input comes, but not at
// all when input was taken in since the count it was given, or a key waits.
TEST_F(Keyboard, SleepUntilInputSleepsOnlyWhenNothingCameSinceTheCount) {
    backend.MouseAt(8, 8).Pause(std::chrono::hours(2)).Key('k');
    const std::uint32_t seen = tui::InputDelivered();
    EXPECT_FALSE(tui::KeyWaiting());  // takes the pointer report in
    tui::SleepUntilInput(seen);
    EXPECT_EQ(backend.Now(), 0ms) << "a report came since the count";
    tui::SleepUntilInput(tui::InputDelivered());
    EXPECT_EQ(backend.Now(), std::chrono::hours(2));
    EXPECT_TRUE(tui::KeyWaiting());
    tui::SleepUntilInput(tui::InputDelivered());  // a key waits: no sleep
    EXPECT_EQ(tui::ReadKey(), 'k');
    EXPECT_THROW(tui::SleepUntilInput(tui::InputDelivered()), scripted::ScriptExhausted)
        << "nothing more comes: it sleeps for ever";
}

TEST_F(Keyboard, TheScreenIsShownBeforeEveryWaitAndOnlyWhenChanged) {
    tui::MoveCursor(3, 3);
    tui::WriteText("hello");
    backend.Key('a').Key('b').Key('c');
    tui::ReadKey();
    EXPECT_EQ(backend.PresentCount(), 1);
    EXPECT_EQ(backend.LastFrame().cells, tui::ScreenCells());
    tui::ReadKey();  // nothing changed: nothing sent
    EXPECT_EQ(backend.PresentCount(), 1);
    tui::WriteChar('!');
    tui::ReadKey();
    EXPECT_EQ(backend.PresentCount(), 2);
    EXPECT_EQ(backend.LastFrame().cells[tui::CellIndex(8, 3)].ch, '!');
}

TEST_F(Keyboard, BreakDropsWaitingKeysWritesCaretCAndEndsWith255) {
    bool released = false;
    static bool* flag = nullptr;
    flag = &released;
    tui::SetReleaseHook([]() noexcept { *flag = true; });
    tui::MoveCursor(5, 10);
    backend.Key('x').BreakKey().Key('y');
    EXPECT_EQ(tui::ReadKey(), 'x');
    try {
        tui::ReadKey();
        FAIL() << "the break did not end the program";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 255);
        EXPECT_TRUE(end.report.empty());
    }
    EXPECT_TRUE(released);
    EXPECT_EQ(RowText(10, 5, 6), "^C");
    EXPECT_EQ(tui::CursorX(), 1);
    EXPECT_EQ(tui::CursorY(), 11);
    EXPECT_EQ(backend.LastFrame().cells[tui::CellIndex(5, 10)].ch, '^');
}

TEST_F(Keyboard, TheBreakKeyActsWhenADelayEnds) {
    backend.Key('x').Pause(100ms).BreakKey();
    try {
        tui::Delay(500);
        FAIL() << "the program went on after the break key";
    } catch (const scripted::ProgramEnded& end) {
        EXPECT_EQ(end.status, 255);
    }
    EXPECT_EQ(backend.Now(), 500ms);
}

TEST_F(Keyboard, ADelayWithoutTheBreakKeyLeavesTheKeysWaiting) {
    backend.Key('x').Pause(100ms).Key('y').Pause(1s).BreakKey();
    tui::Delay(500);  // the break comes only later
    EXPECT_EQ(tui::ReadKey(), 'x');
    EXPECT_EQ(tui::ReadKey(), 'y');
}

// The keyboard buffer holds 15 keys, as a PC's: keys that come while it is
// full are dropped, a key without a character code whole (it never leaves a
// lone 0), and reading makes room again.
TEST_F(Keyboard, AFullKeyboardBufferDropsKeysWhole) {
    struct Case {
        const char* name;
        std::string before;  // typed first; an 'A' stands for the up arrow
        int read;            // keys read then
        std::string after;   // typed next
        std::string left;    // the bytes still waiting at the end
    };
    const std::string fifteen(15, 'a');
    const Case cases[] = {
        {"twenty keys", std::string(20, 'a'), 0, "", fifteen},
        {"an arrow as the fifteenth", std::string(14, 'a') + "Ab", 0, "", std::string(14, 'a') + std::string{'\0', 0x48}},
        {"an arrow after fifteen", fifteen + "A", 0, "", fifteen},
        {"reading makes room", fifteen, 2, "xyz", std::string(13, 'a') + "xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tui::ResetConsole();
        const auto type = [&](const std::string& keys) {
            for (const char key : keys) {
                if (key == 'A') backend.ScanKey(tui::scan::Up);
                else backend.Key(static_cast<std::uint8_t>(key));
            }
            while (!backend.ScriptDone()) tui::detail::PumpInput(std::chrono::nanoseconds(0));
        };
        type(c.before);
        for (int i = 0; i < c.read; ++i) tui::ReadKey();
        type(c.after);
        std::string left;
        while (tui::KeyWaiting()) left += static_cast<char>(tui::ReadKey());
        EXPECT_EQ(left, c.left);
    }
}

}  // namespace
